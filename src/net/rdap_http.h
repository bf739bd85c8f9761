#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quintor {

class CancelToken;

// An RDAP answer larger than this is no domain record: the transfer is cut and the lookup fails.
inline constexpr qint64 kMaxRdapAnswerBytes = 2 * 1024 * 1024;

struct HttpGetRequest
{
    QString url; // http or https only
    QByteArray accept = "application/rdap+json";
    int receiveTimeoutMs = 18000; // connect, and the longest silence while the body arrives
    int deadlineMs = 0;           // the whole transfer; 0: none
    qint64 maxBytes = kMaxRdapAnswerBytes;
};

struct HttpGetResult
{
    // False when no HTTP answer arrived whole: resolve, connect, TLS, time-out, cut, too large.
    bool transferred = false;
    bool tooLarge = false; // the body passed maxBytes and was cut
    bool cancelled = false;
    int httpStatus = 0;      // 0 when no status line arrived
    QByteArray body;         // what arrived (cut at maxBytes)
    int retryAfterSecs = -1; // from a Retry-After header in seconds or as an HTTP date; -1: none
    QString error;           // why the transfer failed; empty when it did not
};

// One GET with libcurl, on the calling thread. Follows at most a few redirects, and only to
// http or https addresses. cancel, when given, ends the transfer from another thread.
HttpGetResult HttpGet(const HttpGetRequest &request, CancelToken *cancel = nullptr);

// The host of an http(s) address, lower case; empty when url is not one.
QString HostOfHttpUrl(const QString &url);

// Seconds a Retry-After value asks to wait (a number, or an HTTP date compared with now);
// -1 when the value is neither.
int ParseRetryAfter(const QByteArray &value, const QDateTime &now);

} // namespace quintor
