#include "net/rdap_http.h"

#include "net/http_engine.h"
#include "platform/tcp_client.h"

#include <QLocale>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>

namespace quintor {

namespace {

struct Transfer
{
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    QByteArray retryAfter;
    CancelToken *cancel = nullptr;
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
    // A redirect's headers come first; only the last answer's Retry-After counts.
    if (line.startsWith("HTTP/"))
        t->retryAfter.clear();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare("retry-after", Qt::CaseInsensitive) == 0)
        t->retryAfter = line.mid(colon + 1).trimmed();
    return bytes;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *t = static_cast<Transfer *>(user);
    return t->cancel && t->cancel->isCancelled() ? 1 : 0;
}

} // namespace

QString HostOfHttpUrl(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != QStringLiteral("http") && u.scheme() != QStringLiteral("https")))
        return {};
    return u.host().toLower();
}

int ParseRetryAfter(const QByteArray &value, const QDateTime &now)
{
    const QByteArray v = value.trimmed();
    if (v.isEmpty())
        return -1;
    bool ok = false;
    const int secs = v.toInt(&ok);
    if (ok)
        return secs >= 0 ? secs : -1;
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    QString text = QString::fromLatin1(v);
    if (text.endsWith(QStringLiteral(" GMT")))
        text.chop(4);
    QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!when.isValid())
        return -1;
    when.setTimeZone(QTimeZone::utc());
    const qint64 wait = now.secsTo(when);
    return wait > 0 ? static_cast<int>(std::min<qint64>(wait, 24 * 3600)) : 0;
}

HttpGetResult HttpGet(const HttpGetRequest &request, CancelToken *cancel)
{
    HttpGetResult result;
    if (HostOfHttpUrl(request.url).isEmpty()) {
        result.error = QStringLiteral("not an http or https address: %1").arg(request.url);
        return result;
    }
    InitHttpClient();
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("the HTTP client could not start");
        return result;
    }
    Transfer t;
    t.maxBytes = request.maxBytes;
    t.cancel = cancel;
    const QByteArray url = request.url.toUtf8();
    const QByteArray accept = "Accept: " + request.accept;
    curl_slist *headers = curl_slist_append(nullptr, accept.constData());
    char errorText[CURL_ERROR_SIZE] = {};
    const long receiveSecs = std::max(1L, static_cast<long>((request.receiveTimeoutMs + 999) / 1000));

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A proxy cannot reach this machine's own loopback services.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.receiveTimeoutMs));
    // A server that stops sending for the receive time-out ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, receiveSecs);
    if (request.deadlineMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.deadlineMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quintor");

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    result.httpStatus = static_cast<int>(status);
    result.body = std::move(t.body);
    result.tooLarge = t.tooLarge;
    result.retryAfterSecs = ParseRetryAfter(t.retryAfter, QDateTime::currentDateTimeUtc());
    if (t.tooLarge) {
        result.error = QStringLiteral("the answer passed %1 bytes and was cut").arg(request.maxBytes);
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.cancelled = true;
        result.error = QStringLiteral("cancelled");
    } else if (code != CURLE_OK) {
        const QString detail =
            errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code));
        result.error = code == CURLE_OPERATION_TIMEDOUT ? QStringLiteral("timed out: %1").arg(detail) : detail;
    } else {
        result.transferred = true;
    }
    return result;
}

} // namespace quintor
