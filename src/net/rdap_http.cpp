#include "net/rdap_http.h"

#include "net/http_engine.h"
#include "platform/tcp_client.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quintor {

namespace {

constexpr int kMaxRetryAfterSecs = 24 * 3600;

unsigned scopeBit(AddressScope scope)
{
    return 1u << static_cast<unsigned>(scope);
}

AddressScope scopeOfIpv4(quint32 a) // host order
{
    const auto in = [a](quint32 net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    if (in(0x7F000000, 8) || in(0x00000000, 8))
        return AddressScope::Loopback;
    if (in(0xA9FE0000, 16))
        return AddressScope::LinkLocal;
    if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10) || in(0xE0000000, 4) ||
        in(0xF0000000, 4))
        return AddressScope::Private;
    return AddressScope::Public;
}

AddressScope scopeOfIpv6(const unsigned char *b)
{
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(mapped, mapped + 12, b))
        return scopeOfIpv4(quint32(b[12]) << 24 | quint32(b[13]) << 16 | quint32(b[14]) << 8 | b[15]);
    if (std::all_of(b, b + 15, [](unsigned char c) { return c == 0; }) && b[15] <= 1)
        return AddressScope::Loopback; // :: and ::1
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80)
        return AddressScope::LinkLocal;
    if ((b[0] & 0xFE) == 0xFC || (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) || b[0] == 0xFF)
        return AddressScope::Private; // unique local, the old site-local, multicast
    return AddressScope::Public;
}

std::optional<AddressScope> scopeOfSocketAddress(const sockaddr *address)
{
    if (address->sa_family == AF_INET)
        return scopeOfIpv4(ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr));
    if (address->sa_family == AF_INET6)
        return scopeOfIpv6(reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr.s6_addr);
    return std::nullopt;
}

QString textOfSocketAddress(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void *bytes = address->sa_family == AF_INET6
                            ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr)
                            : static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(address)->sin_addr);
    return inet_ntop(address->sa_family, bytes, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

QString scopeName(AddressScope scope)
{
    switch (scope) {
    case AddressScope::Public:
        return QStringLiteral("a public address");
    case AddressScope::Private:
        return QStringLiteral("a private address");
    case AddressScope::Loopback:
        return QStringLiteral("a loopback address");
    case AddressScope::LinkLocal:
        return QStringLiteral("a link-local address");
    }
    return {};
}

int effectivePort(const QUrl &u)
{
    return u.port(u.scheme() == QStringLiteral("https") ? 443 : 80);
}

struct Transfer
{
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    QByteArray retryAfter;
    QByteArray location;
    CancelToken *cancel = nullptr;
    // The networks the service asked was reached in (its own addresses, or a proxy's); the
    // connections a redirect opens must keep to them or be public.
    int hop = 0;
    unsigned originScopes = 0;
    QString refusedAddress; // why a redirect's connection was refused
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (t->body.size() + static_cast<qint64>(bytes) > t->maxBytes) {
        t->body.append(data, static_cast<qsizetype>(t->maxBytes - t->body.size()));
        t->tooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
    // Interim answers (100 Continue) come first; only the last answer's headers count.
    if (line.startsWith("HTTP/")) {
        t->retryAfter.clear();
        t->location.clear();
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return bytes;
    const QByteArray name = line.left(colon).trimmed();
    if (name.compare("retry-after", Qt::CaseInsensitive) == 0)
        t->retryAfter = line.mid(colon + 1).trimmed();
    else if (name.compare("location", Qt::CaseInsensitive) == 0)
        t->location = line.mid(colon + 1).trimmed();
    return bytes;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *t = static_cast<Transfer *>(user);
    return t->cancel && t->cancel->isCancelled() ? 1 : 0;
}

// Every connection passes here with the address it is about to reach, after any name was
// resolved: a redirect's host name that resolves into a network the service asked is not in
// is refused here, however it was spelled.
curl_socket_t onOpenSocket(void *user, curlsocktype purpose, curl_sockaddr *address)
{
    auto *t = static_cast<Transfer *>(user);
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const std::optional<AddressScope> scope = scopeOfSocketAddress(&address->addr);
        if (scope && t->hop == 0) {
            t->originScopes |= scopeBit(*scope);
        } else if (scope) {
            bool allowed = false;
            for (const AddressScope origin :
                 {AddressScope::Public, AddressScope::Private, AddressScope::Loopback, AddressScope::LinkLocal}) {
                if ((t->originScopes & scopeBit(origin)) && RedirectTargetAllowed(*scope, origin))
                    allowed = true;
            }
            if (!allowed) {
                t->refusedAddress =
                    QStringLiteral("%1, %2").arg(textOfSocketAddress(&address->addr), scopeName(*scope));
                return CURL_SOCKET_BAD;
            }
        }
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a failed transfer leaves the lookup: nothing began (the service cannot be reached),
// an answer that began and broke off, or something that is no HTTP answer at all.
HttpGetFailure failureOf(CURLcode code, long status, qint64 received)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: // a reply without a status line (HTTP/0.9) lands here
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpGetFailure::BadAnswer;
    default:
        return status > 0 || received > 0 ? HttpGetFailure::Cut : HttpGetFailure::Unreachable;
    }
}

} // namespace

QString HostOfHttpUrl(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != QStringLiteral("http") && u.scheme() != QStringLiteral("https")))
        return {};
    return u.host().toLower();
}

bool SameHttpService(const QString &a, const QString &b)
{
    const QUrl ua(a), ub(b);
    if (HostOfHttpUrl(a).isEmpty() || HostOfHttpUrl(a) != HostOfHttpUrl(b))
        return false;
    if (ua.scheme() == ub.scheme())
        return effectivePort(ua) == effectivePort(ub);
    // The same host sending its plain address to its secure one.
    return ua.scheme() == QStringLiteral("http") && effectivePort(ua) == 80 && effectivePort(ub) == 443;
}

int ParseRetryAfter(const QByteArray &value, const QDateTime &now)
{
    const QByteArray v = value.trimmed();
    if (v.isEmpty())
        return -1;
    if (std::all_of(v.cbegin(), v.cend(), [](char c) { return c >= '0' && c <= '9'; })) {
        // A wait of any length, however many digits, is held to the cap rather than ignored.
        bool ok = false;
        const qlonglong secs = v.toLongLong(&ok);
        return ok ? static_cast<int>(std::min<qlonglong>(secs, kMaxRetryAfterSecs)) : kMaxRetryAfterSecs;
    }
    if (v.startsWith('-'))
        return -1;
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    QString text = QString::fromLatin1(v);
    if (text.endsWith(QStringLiteral(" GMT")))
        text.chop(4);
    QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!when.isValid())
        return -1;
    when.setTimeZone(QTimeZone::utc());
    const qint64 wait = now.secsTo(when);
    return wait > 0 ? static_cast<int>(std::min<qint64>(wait, kMaxRetryAfterSecs)) : 0;
}

std::optional<AddressScope> ScopeOfHostName(const QString &host)
{
    QString h = host.trimmed().toLower();
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    if (h.endsWith(QLatin1Char('.')))
        h.chop(1);
    if (h == QStringLiteral("localhost") || h.endsWith(QStringLiteral(".localhost")))
        return AddressScope::Loopback;
    const QByteArray bytes = h.toLatin1();
    in6_addr v6{};
    if (inet_pton(AF_INET6, bytes.constData(), &v6) == 1)
        return scopeOfIpv6(v6.s6_addr);
    // inet_aton also takes the short and numeric forms ("127.1", "2852039166", "0x7f000001")
    // that HTTP clients accept as addresses.
    in_addr v4{};
    if (!bytes.isEmpty() && inet_aton(bytes.constData(), &v4) != 0)
        return scopeOfIpv4(ntohl(v4.s_addr));
    return std::nullopt;
}

bool RedirectTargetAllowed(AddressScope target, AddressScope origin)
{
    return target == AddressScope::Public || target == origin;
}

HttpGetResult HttpGet(const HttpGetRequest &request, CancelToken *cancel)
{
    HttpGetResult result;
    result.finalUrl = request.url;
    if (HostOfHttpUrl(request.url).isEmpty()) {
        result.failure = HttpGetFailure::BadAnswer;
        result.error = QStringLiteral("not an http or https address: %1").arg(request.url);
        return result;
    }
    InitHttpClient();
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.failure = HttpGetFailure::Unreachable;
        result.error = QStringLiteral("the HTTP client could not start");
        return result;
    }
    Transfer t;
    t.maxBytes = request.maxBytes;
    t.cancel = cancel;
    const QByteArray accept = "Accept: " + request.accept;
    curl_slist *headers = curl_slist_append(nullptr, accept.constData());
    char errorText[CURL_ERROR_SIZE] = {};
    const long receiveSecs = std::max(1L, static_cast<long>((request.receiveTimeoutMs + 999) / 1000));

    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed below, one at a time, each target checked before it is asked.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A proxy cannot reach this machine's own loopback services.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.receiveTimeoutMs));
    // A server that stops sending for the receive time-out ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, receiveSecs);
    // Compressed answers are welcome: the byte limit counts what they unpack to.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quintor");

    // Through a proxy every connection reaches the proxy, so the check above sees only it;
    // the addresses a proxy does not serve (the loopback ones) and address literals are
    // checked by the address itself. The service asked is placed by its own host where that
    // names its network, and counts as public otherwise.
    const AddressScope askedScope = ScopeOfHostName(QUrl(request.url).host()).value_or(AddressScope::Public);
    QElapsedTimer elapsed;
    elapsed.start();
    QString url = request.url;
    CURLcode code = CURLE_OK;
    long status = 0;
    QString loopError; // why the loop below ended a transfer that curl did not
    for (;;) {
        t.body.clear();
        t.tooLarge = false;
        t.retryAfter.clear();
        t.location.clear();
        errorText[0] = '\0';
        const QByteArray urlBytes = url.toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
        if (request.deadlineMs > 0) {
            const qint64 left = request.deadlineMs - elapsed.elapsed();
            if (left <= 0) {
                code = CURLE_OPERATION_TIMEDOUT;
                status = 0;
                loopError = QStringLiteral("the deadline passed while following redirects");
                break;
            }
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        }
        code = curl_easy_perform(curl);
        status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.finalUrl = url;
        if (code != CURLE_OK || !isRedirect(status))
            break;

        const QString location = QString::fromUtf8(t.location);
        if (location.isEmpty())
            break; // a redirect without a target is read as the answer it is
        if (result.redirects >= kMaxRdapRedirects) {
            code = CURLE_TOO_MANY_REDIRECTS;
            loopError = QStringLiteral("more than %1 redirects, the last to %2").arg(kMaxRdapRedirects).arg(location);
            break;
        }
        const QUrl next = QUrl(url).resolved(QUrl(location, QUrl::TolerantMode));
        const QString nextUrl = next.toString(QUrl::FullyEncoded);
        QString refusal;
        if (HostOfHttpUrl(nextUrl).isEmpty()) {
            refusal = QStringLiteral("a redirect to %1 was refused: only http and https addresses are followed")
                          .arg(location);
        } else if (const std::optional<AddressScope> scope = ScopeOfHostName(next.host());
                   scope && !RedirectTargetAllowed(*scope, askedScope)) {
            refusal =
                QStringLiteral("a redirect to %1 was refused: %2 is %3").arg(location, next.host(), scopeName(*scope));
        }
        if (!refusal.isEmpty()) {
            result.failure = HttpGetFailure::BadAnswer;
            result.error = refusal;
            result.httpStatus = static_cast<int>(status);
            curl_slist_free_all(headers);
            curl_easy_cleanup(curl);
            return result;
        }
        ++result.redirects;
        t.hop = result.redirects;
        url = nextUrl;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    result.httpStatus = static_cast<int>(status);
    result.body = std::move(t.body);
    result.tooLarge = t.tooLarge;
    result.retryAfterSecs = ParseRetryAfter(t.retryAfter, QDateTime::currentDateTimeUtc());
    if (t.tooLarge) {
        result.failure = HttpGetFailure::BadAnswer;
        result.error = QStringLiteral("the answer passed %1 bytes and was cut").arg(request.maxBytes);
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.cancelled = true;
        result.failure = HttpGetFailure::Cancelled;
        result.error = QStringLiteral("cancelled");
    } else if (!t.refusedAddress.isEmpty() && code == CURLE_COULDNT_CONNECT) {
        result.failure = HttpGetFailure::BadAnswer;
        result.error = QStringLiteral("a redirect to %1 was refused: it leads to %2").arg(url, t.refusedAddress);
    } else if (code != CURLE_OK) {
        const QString detail = !loopError.isEmpty() ? loopError
                               : errorText[0]       ? QString::fromUtf8(errorText)
                                                    : QString::fromUtf8(curl_easy_strerror(code));
        result.failure = failureOf(code, status, result.body.size());
        result.error = code == CURLE_OPERATION_TIMEDOUT ? QStringLiteral("timed out: %1").arg(detail) : detail;
        if (result.failure == HttpGetFailure::Cut)
            result.error =
                QStringLiteral("the answer broke off after %1 bytes: %2").arg(result.body.size()).arg(result.error);
    } else {
        result.transferred = true;
    }
    return result;
}

} // namespace quintor
