#pragma once

#include <QList>
#include <QString>

#include <atomic>

namespace quintor {

// What one echo sends and waits for.
inline constexpr int kEchoTtl = 30;
inline constexpr int kEchoDataBytes = 32;
inline constexpr unsigned char kEchoDataByte = 0x45; // 'E'
inline constexpr int kEchoTimeoutMs = 5000;

struct EchoReply
{
    bool ok = false;
    int roundTripMs = -1;
    // The address the reply came from as dotted text; "-" when there was none.
    QString replyAddress = QStringLiteral("-");
    // Set when no ICMP socket could be opened because the system does not allow it to this
    // process (errno EACCES or EPERM for both socket kinds); socketError holds the errno.
    bool permissionDenied = false;
    int socketError = 0;
};

// Sends one ICMP echo request with kEchoDataBytes bytes of kEchoDataByte and the given TTL
// to an IPv4 address (network byte order) and waits up to timeoutMs for its reply. An
// unprivileged ICMP socket is tried first, a raw socket second. The echo counts only when
// the reply carries this request's identifier and sequence number and exactly the data
// sent. cancel, when given, is polled while waiting and ends the wait as a failure.
EchoReply SendIcmpEcho(quint32 addressNetworkOrder, int ttl = kEchoTtl, int timeoutMs = kEchoTimeoutMs,
                       const std::atomic<bool> *cancel = nullptr);

// The average round trip of a ping: the integer mean of the echo times that are 0 or more;
// -1 when there is none (every echo failed, or the name did not resolve).
int PingAverage(const QList<int> &echoTimes);

// The internet checksum (RFC 1071) of bytes.
quint16 InternetChecksum(const unsigned char *bytes, size_t length);

// Why the ping check cannot work on this system, for the one message the user gets.
QString PingNotPermittedText(int socketError);

} // namespace quintor
