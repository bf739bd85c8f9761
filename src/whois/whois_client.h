#pragma once

#include <QByteArray>
#include <QString>

#include "platform/tcp_client.h"

namespace quintor {

// The receive time-out of lookups, in milliseconds.
inline constexpr int kWhoisLookupTimeoutMs = 18000;
// An answer that keeps streaming is cut here instead of exhausting memory.
inline constexpr qint64 kMaxWhoisAnswerBytes = 8 * 1024 * 1024;
// The size of one receive.
inline constexpr int kWhoisChunkBytes = 2095;

QString BuildWhoisQueryLine(const QString &commandLine, const QString &domain);

// What a query would send and where: the server, port and line after the IDN conversion
// and the web-script ("Http Proxy") rewrite.
struct WhoisRequest
{
    QString domain;     // as sent (ASCII form of an IDN)
    QString server;     // host connected to
    int port = 43;
    QString line;       // the exact text sent
    bool httpMode = false; // web script or port 80/443: the answer is stripped of markup
};
WhoisRequest PrepareWhoisRequest(const QString &domain, const QString &server, const QString &commandLine, int port);

struct WhoisQueryStats
{
    int errorCode = 0;      // errno of a failed connect or send
    QString error;          // a readable text of it
    qint64 bytesReceived = 0;
    bool truncated = false; // the answer passed kMaxWhoisAnswerBytes and was cut
    bool timedOut = false;  // reading ended by the receive time-out or a socket error
    bool deadlinePassed = false; // the whole query took longer than its deadline and was cut
};

// A readable reason for what went wrong with a query ("" when nothing did): the failed
// connect, the time-out, the deadline, the cut answer.
QString DescribeQueryProblem(bool ok, const WhoisQueryStats &stats);

// One whois query. True when a connection was made and the line was sent; the answer then
// holds whatever arrived (possibly nothing). False, with an empty answer, when the server
// was not resolved or the connect or send failed.
// cancel, when given, lets another thread end the query early (it then returns false).
// deadlineMs, when above 0, bounds the whole query: an answer still arriving then is cut
// and the query counts as failed (a server that sends a byte a second would otherwise hold
// it for as long as it likes).
bool WhoisQuery(const QString &domain, const QString &server, const QString &commandLine, QString &answer,
                int port = 43, int timeoutMs = kWhoisLookupTimeoutMs, WhoisQueryStats *stats = nullptr,
                CancelToken *cancel = nullptr, int deadlineMs = 0);

// The query of a request prepared beforehand (on the thread that may read settings): the
// worker of a lookup runs it without reading any setting itself.
bool RunWhoisRequest(const WhoisRequest &request, QString &answer, int timeoutMs = kWhoisLookupTimeoutMs,
                     WhoisQueryStats *stats = nullptr, CancelToken *cancel = nullptr, int deadlineMs = 0);

// Building blocks of the query, kept for callers that speak to a server themselves.
bool ConnectTcp(const QString &host, int port, int receiveTimeoutMs, int &errorCode, TcpSocket &socket);
bool SendText(TcpSocket &socket, const QString &text, int &errorCode);
// One receive of at most kWhoisChunkBytes appended to the raw answer bytes: the count, 0 when
// the peer closed, -1 on an error or the time-out.
qint64 ReceiveWhoisChunk(TcpSocket &socket, QByteArray &answerBytes, int &errorCode);
// Resolves a host (after the IDN conversion) to its first IPv4 address as dotted text.
bool ResolveHostAddress(const QString &host, QString &address);

// Replaces every span from "<" to the next ">" by one space.
QString StripMarkup(const QString &text);

} // namespace quintor
