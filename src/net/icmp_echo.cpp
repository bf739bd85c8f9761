/*
 * Sends one ICMP echo request to an IPv4 address and waits for the matching answer. SendIcmpEcho
 * first tries an unprivileged datagram ICMP socket and falls back to a raw one. It builds the
 * request from the process id, a process-wide sequence number, the fixed data and the checksum.
 * Then it polls and reads packets until the deadline or cancellation. Each read is cut down to its
 * ICMP message by icmpOf and sorted by classify and dataIsOurs. The checksum, the averaging of
 * echo times and the permission message stand apart as helpers.
 */
#include "net/icmp_echo.h"

#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace quintor {

namespace {

constexpr unsigned char kTypeEchoReply = 0;
constexpr unsigned char kTypeUnreachable = 3;
constexpr unsigned char kTypeEchoRequest = 8;
constexpr unsigned char kTypeTimeExceeded = 11;
// The ICMP header: type, code, checksum, identifier and sequence number, 8 bytes in all.
constexpr int kIcmpHeaderBytes = 8;
// Each poll waits at most this long, so the cancel flag is checked at least every 100 ms.
constexpr int kPollSliceMs = 100;

// A raw socket sees every ICMP packet of the machine, other programs' pings and our other
// echoes included: each echo of the process gets a sequence number of its own.
std::atomic<quint16> g_sequence{0};

quint16 identifier()
{
    // Keeps the low 16 bits of the process id. On a datagram ping socket the kernel puts its own
    // identifier in place of this one.
    return static_cast<quint16>(::getpid() & 0xffff);
}

bool deniedErrno(int e)
{
    return e == EACCES || e == EPERM;
}

// Owns the descriptor, so every return after the socket opens also closes it.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

quint16 read16(const unsigned char *p)
{
    // Reads two bytes as a big-endian (network order) value: bytes 0x12 0x34 give 0x1234.
    return static_cast<quint16>((p[0] << 8) | p[1]);
}

struct Packet
{
    // Points into the receive buffer and owns nothing. It is valid only while that buffer is
    // unchanged.
    const unsigned char *icmp = nullptr;
    size_t length = 0; // of the ICMP message
};

// The ICMP message inside what a socket read gave: a raw read starts with the IP header.
bool icmpOf(const unsigned char *buf, size_t n, bool raw, Packet &out)
{
    // A datagram ICMP socket delivers the ICMP message without any IP header.
    if (!raw) {
        out = {buf, n};
        return n >= kIcmpHeaderBytes;
    }
    if (n < 20 || (buf[0] >> 4) != 4)
        return false;
    // The IP header length is the low nibble in 32-bit words: a first byte of 0x45 gives 5 * 4 =
    // 20 bytes.
    const size_t ihl = static_cast<size_t>(buf[0] & 0x0f) * 4;
    // Requiring ihl plus 8 bytes guarantees a whole ICMP header. classify relies on this when it
    // takes 8 from the length.
    if (ihl < 20 || n < ihl + kIcmpHeaderBytes || buf[9] != IPPROTO_ICMP)
        return false;
    out = {buf + ihl, n - ihl};
    return true;
}

enum class Match { Other, Reply, Error };

// Whether a message answers our request: its echo reply, or an error report (unreachable,
// TTL exceeded) that quotes it. A ping socket's identifier is chosen by the kernel, which
// delivers only our own replies to it, so only the sequence number is compared there.
Match classify(const Packet &p, bool raw, quint16 id, quint16 seq)
{
    const unsigned char type = p.icmp[0];
    if (type == kTypeEchoReply && p.icmp[1] == 0) {
        // The sequence number sits at bytes 6-7 and the identifier at bytes 4-5. The identifier is
        // checked only on a raw socket.
        if (read16(p.icmp + 6) != seq || (raw && read16(p.icmp + 4) != id))
            return Match::Other;
        return Match::Reply;
    }
    if (raw && (type == kTypeUnreachable || type == kTypeTimeExceeded)) {
        // The quoted datagram: its IP header, then the first 8 bytes of our request.
        const unsigned char *inner = p.icmp + kIcmpHeaderBytes;
        const size_t innerLength = p.length - kIcmpHeaderBytes;
        if (innerLength < 20 || (inner[0] >> 4) != 4)
            return Match::Other;
        const size_t ihl = static_cast<size_t>(inner[0] & 0x0f) * 4;
        if (ihl < 20 || innerLength < ihl + kIcmpHeaderBytes || inner[9] != IPPROTO_ICMP)
            return Match::Other;
        const unsigned char *quoted = inner + ihl;
        // Only an echo request quoting our identifier and sequence number counts as an error
        // report about this echo.
        if (quoted[0] == kTypeEchoRequest && read16(quoted + 4) == id && read16(quoted + 6) == seq)
            return Match::Error;
    }
    return Match::Other;
}

bool dataIsOurs(const Packet &p)
{
    // The reply must be exactly 8 + 32 = 40 bytes, all data bytes equal to kEchoDataByte. An echo
    // reply that matches the numbers but fails this test ends the wait as a failure.
    if (p.length != static_cast<size_t>(kIcmpHeaderBytes + kEchoDataBytes))
        return false;
    return std::all_of(p.icmp + kIcmpHeaderBytes, p.icmp + p.length,
                       [](unsigned char c) { return c == kEchoDataByte; });
}

} // namespace

quint16 InternetChecksum(const unsigned char *bytes, size_t length)
{
    quint32 sum = 0;
    size_t i = 0;
    // Adds big-endian 16-bit words. An odd last byte is added as the high byte of a word padded
    // with zero.
    for (; i + 1 < length; i += 2)
        sum += read16(bytes + i);
    if (i < length)
        sum += static_cast<quint32>(bytes[i]) << 8;
    // Folds the carries back in: 0x1FFFE becomes 0xFFFE + 0x1 = 0xFFFF. The complement of that is
    // 0.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum & 0xffff);
}

int PingAverage(const QList<int> &echoTimes)
{
    qint64 total = 0;
    int answered = 0;
    for (int t : echoTimes) {
        if (t >= 0) {
            total += t;
            ++answered;
        }
    }
    // Failed echoes (-1) are left out, and the division truncates: [10, -1, 21] gives 31 / 2 = 15.
    return answered > 0 ? static_cast<int>(total / answered) : -1;
}

QString PingNotPermittedText(int socketError)
{
    // The errno's system text is put in place of %1.
    return QStringLiteral("Ping checks cannot run: this system does not let the program send ICMP echo requests (%1). "
                          "Allow the user's group in net.ipv4.ping_group_range or give the program CAP_NET_RAW. "
                          "Until then every ping check stores -1.")
        .arg(QString::fromLocal8Bit(std::strerror(socketError)));
}

EchoReply SendIcmpEcho(quint32 addressNetworkOrder, int ttl, int timeoutMs, const std::atomic<bool> *cancel)
{
    EchoReply result;
    bool raw = false;
    // A datagram ICMP socket needs no privilege where the system allows ping sockets. A raw socket
    // is tried only when this one fails.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        const int dgramError = errno;
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0) {
            const int rawError = errno;
            result.socketError = rawError;
            // Counts as a refusal only when the raw socket was denied and the datagram socket was
            // also denied or its protocol is not supported. Any other errno is left in socketError
            // alone.
            result.permissionDenied =
                deniedErrno(rawError) && (deniedErrno(dgramError) || dgramError == EPROTONOSUPPORT);
            return result;
        }
        raw = true;
    }
    Socket socket(fd);
    ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    const quint16 id = identifier();
    // The atomic increment gives each concurrent echo its own number. It wraps from 65535 to 0.
    const quint16 seq = ++g_sequence;
    unsigned char request[kIcmpHeaderBytes + kEchoDataBytes] = {};
    request[0] = kTypeEchoRequest;
    request[4] = static_cast<unsigned char>(id >> 8);
    request[5] = static_cast<unsigned char>(id & 0xff);
    request[6] = static_cast<unsigned char>(seq >> 8);
    request[7] = static_cast<unsigned char>(seq & 0xff);
    std::memset(request + kIcmpHeaderBytes, kEchoDataByte, kEchoDataBytes);
    // Bytes 2-3 are still zero from the initialiser when the checksum is computed, which is what
    // the checksum of the message requires.
    const quint16 sum = InternetChecksum(request, sizeof request);
    request[2] = static_cast<unsigned char>(sum >> 8);
    request[3] = static_cast<unsigned char>(sum & 0xff);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = addressNetworkOrder;
    using SteadyClock = std::chrono::steady_clock;
    // The deadline and the round trip are both measured from just before the send.
    const auto sent = SteadyClock::now();
    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    // A failed send returns a failure with socketError left at 0.
    if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0)
        return result;

    unsigned char buf[1500];
    while (!(cancel && cancel->load())) {
        const auto now = SteadyClock::now();
        if (now >= deadline)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd pfd{fd, POLLIN, 0};
        // left is truncated to whole milliseconds. Adding 1 keeps a remainder below 1 ms from
        // turning into a zero-timeout poll that spins until the deadline.
        const int ready = ::poll(&pfd, 1, static_cast<int>(std::min<qint64>(left + 1, kPollSliceMs)));
        if (ready < 0 && errno != EINTR)
            break;
        // Timeouts and interrupted polls go back to the deadline and cancel checks.
        if (ready <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        Packet packet;
        if (!icmpOf(buf, static_cast<size_t>(n), raw, packet))
            continue;
        const Match match = classify(packet, raw, id, seq);
        // A raw socket also hears replies to echoes sent elsewhere with the same numbers.
        if (match == Match::Other || (match == Match::Reply && raw && from.sin_addr.s_addr != addressNetworkOrder))
            continue;
        if (match == Match::Error || !dataIsOurs(packet))
            break;
        result.ok = true;
        // The round trip counts from before the send to after the matching read, so it includes
        // time spent on unrelated packets.
        result.roundTripMs =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - sent).count());
        result.replyAddress = ipv4ToText(from.sin_addr.s_addr);
        break;
    }
    return result;
}

} // namespace quintor
