#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quintor {

class CancelToken;

// An RDAP answer larger than this is no domain record: the transfer is cut and the lookup fails.
// It counts the body as decoded, so that a small compressed body cannot unpack past it.
inline constexpr qint64 kMaxRdapAnswerBytes = 2 * 1024 * 1024;
// Redirects followed before the chain counts as a loop.
inline constexpr int kMaxRdapRedirects = 3;

struct HttpGetRequest
{
    QString url; // http or https only
    QByteArray accept = "application/rdap+json";
    int receiveTimeoutMs = 18000; // connect, and the longest silence while the body arrives
    int deadlineMs = 0;           // the whole transfer, redirects included; 0: none
    qint64 maxBytes = kMaxRdapAnswerBytes;
};

// Why a GET gave no answer to read.
enum class HttpGetFailure {
    None,
    Unreachable, // no HTTP answer began: no address, no connection, TLS failed, silence
    Cut,         // an answer began but broke off, or was still arriving at the deadline
    BadAnswer,   // not HTTP, too large, a body that does not decode, a refused or endless redirect
    Cancelled,
};

struct HttpGetResult
{
    // False when no HTTP answer arrived whole: resolve, connect, TLS, time-out, cut, too large.
    bool transferred = false;
    bool tooLarge = false; // the body passed maxBytes and was cut
    bool cancelled = false;
    HttpGetFailure failure = HttpGetFailure::None;
    int httpStatus = 0;      // of the last answer; 0 when no status line arrived
    QByteArray body;         // what arrived (cut at maxBytes)
    int retryAfterSecs = -1; // from a Retry-After header in seconds or as an HTTP date; -1: none
    QString error;           // why the transfer failed; empty when it did not
    QString finalUrl;        // the address that gave the last answer
    int redirects = 0;       // redirects followed to reach it
};

// One GET with libcurl, on the calling thread. Follows at most kMaxRdapRedirects redirects,
// only to http or https addresses, and never from the service asked into a network it is not
// in itself (see RedirectTargetAllowed). cancel, when given, ends the transfer from another
// thread.
HttpGetResult HttpGet(const HttpGetRequest &request, CancelToken *cancel = nullptr);

// The host of an http(s) address, lower case; empty when url is not one.
QString HostOfHttpUrl(const QString &url);

// True when two http(s) addresses name the same service: the same host and port, or the same
// host moved from http on its default port to https on its default port.
bool SameHttpService(const QString &a, const QString &b);

// Seconds a Retry-After value asks to wait (a number, or an HTTP date compared with now), at
// most a day; -1 when the value is neither.
int ParseRetryAfter(const QByteArray &value, const QDateTime &now);

// Which network an address belongs to, as far as following a redirect is concerned.
enum class AddressScope {
    Public,
    Private,   // RFC 1918, shared address space, unique local IPv6, multicast and reserved blocks
    Loopback,  // 127/8, ::1, and the "this host" addresses 0/8 and ::
    LinkLocal, // 169.254/16 (the cloud metadata services' address among them), fe80::/10
};
// The scope a host names by itself: an IPv4 or IPv6 literal (IPv4-mapped IPv6 by its IPv4
// address) or localhost; none for any other name, which only its addresses place.
std::optional<AddressScope> ScopeOfHostName(const QString &host);
// A redirect may lead to a public address, or into the scope the service asked is in itself;
// never from a public service into a private, loopback or link-local network.
bool RedirectTargetAllowed(AddressScope target, AddressScope origin);

} // namespace quintor
