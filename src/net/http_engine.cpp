/*
 * Fetches one HTTP or HTTPS page with libcurl, following redirects by hand, and records the
 * outcome in a CHttpGet that holds both the request and its results. RunHttpJob sets up one easy
 * handle whose callbacks all share one Transfer, then calls runHop once per address until no
 * redirect is left. Within a hop, onHeader gathers the header block and restarts it at each status
 * line. onBody first decides through setUpBody whether the body is discarded, decoded to text or
 * written to a file. runHop then turns the curl result and the status into errorText or the next
 * address. An optional HttpCookieJar shares cookies between jobs on different threads.
 */
#include "net/http_engine.h"

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/dns_resolver.h"
#include "platform/settings_keys.h"
#include "platform/tcp_client.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QTimeZone>

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace quintor {

// Cookies live in a curl share object. Share is null when curl_share_init fails, and RunHttpJob
// then attaches none. The lock callbacks find their mutexes through this, so the jar must stay
// put; copying is deleted.
class HttpCookieJar
{
public:
    HttpCookieJar()
    {
        // The library's global start must come before any other call into it, including
        // curl_share_init.
        InitHttpClient();
        share = curl_share_init();
        if (!share)
            return;
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~HttpCookieJar()
    {
        if (share)
            curl_share_cleanup(share);
    }
    HttpCookieJar(const HttpCookieJar &) = delete;
    HttpCookieJar &operator=(const HttpCookieJar &) = delete;

    CURLSH *share = nullptr;

private:
    static void lockShare(CURL *, curl_lock_data data, curl_lock_access, void *user)
    {
        static_cast<HttpCookieJar *>(user)->m_locks[index(data)].lock();
    }
    static void unlockShare(CURL *, curl_lock_data data, void *user)
    {
        static_cast<HttpCookieJar *>(user)->m_locks[index(data)].unlock();
    }
    // Any lock data kind beyond the array shares the last mutex, so an unexpected value can never
    // index past m_locks.
    static size_t index(curl_lock_data data) { return std::min<size_t>(static_cast<size_t>(data), kLocks - 1); }

    // One mutex per curl_lock_data value, so cookie locking does not wait on other kinds of shared
    // data.
    static constexpr size_t kLocks = CURL_LOCK_DATA_LAST + 1;
    std::array<std::mutex, kLocks> m_locks;
};

std::shared_ptr<HttpCookieJar> MakeHttpCookieJar()
{
    return std::make_shared<HttpCookieJar>();
}

void InitHttpClient()
{
    // curl_global_init is not safe to run on two threads at once; requests start on many.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// Sent with every job through the default requestHeaders set by the CHttpGet constructor.
const QByteArray kAgentHeader =
    QByteArrayLiteral("User-Agent: Mozilla/4.0 (compatible; Windows XP 5.1; MSIE 8.0.6001.18702)");
// A key holding this text makes PrepareHttpGet turn redirects off for the job.
const QString kNoRedirectMark = QStringLiteral("_NOREDIR");
const QString kJobIdSeparator = QStringLiteral("::::");

qint64 tickNow()
{
    return Clock::currentMSecsSinceEpoch();
}

// Only these codes send runHop after a Location. Any other code except 200, 401 and 407 ends in
// HttpError::Status.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString envText(const char *name)
{
    return qEnvironmentVariable(name).trimmed();
}

// Everything the callbacks of one job's transfer touch.
struct Transfer
{
    CHttpGet &job;
    const HttpJobEvents &events;
    // Set before curl_easy_cleanup, which can close sockets and so call onSocketClosing after the
    // job has ended.
    bool quiet = false; // the job is over: closing the handle tells nobody

    // The answer being received (redirects and proxy challenges start a new one).
    int status = 0;
    QByteArray headerBlock;
    bool statusLineSeen = false;
    // The body.
    bool bodySetUp = false;
    // True only for a 200 answer to a request that is not HEAD; everything else is counted in
    // discarded and dropped.
    bool readBody = false;
    bool stopped = false; // the body callback ended the transfer on purpose
    QString stopError;    // and why, when that is a failure
    qint64 discarded = 0;
    // Body bytes wait here until kHttpCharsetSniffBytes have arrived or the answer ends;
    // chooseDecoder then flushes them.
    QByteArray pending; // the page start, kept until its charset is known
    std::optional<QStringDecoder> decoder;
    std::unique_ptr<QFile> file;

    Transfer(CHttpGet &j, const HttpJobEvents &e) : job(j), events(e) {}

    void tell(const QString &text) const
    {
        if (!quiet && job.progressEnabled && events.status)
            events.status(text);
    }
    // Runs before each perform and at each status line. This keeps a 100 Continue, 407 challenge
    // or earlier hop from leaving its status, headers or body state behind. Dropping file destroys
    // any QFile opened for an earlier answer.
    void resetAnswer()
    {
        status = 0;
        headerBlock.clear();
        statusLineSeen = false;
        bodySetUp = false;
        readBody = false;
        stopped = false;
        stopError.clear();
        discarded = 0;
        pending.clear();
        decoder.reset();
        file.reset();
    }
};

// Latin-1 maps each header byte to one character, so no byte of the block is lost or rejected.
QString headersText(const Transfer &t)
{
    return QString::fromLatin1(t.headerBlock);
}

// The value of the first header line called name (without regard to case), without the
// blanks after the colon; nothing when there is none.
std::optional<QByteArray> headerValue(const QByteArray &block, QByteArrayView name)
{
    for (const QByteArray &raw : block.split('\n')) {
        const QByteArrayView line = QByteArrayView(raw).trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with the colon first, cannot name a header and is skipped.
        // For example, "content-length:  512" matches "Content-Length" and yields "512".
        if (colon <= 0 || line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        return line.sliced(colon + 1).trimmed().toByteArray();
    }
    return std::nullopt;
}

// Appends decoded text; the page's room grows by doubling, so that a large page is copied a
// few times in all rather than once per block.
void appendText(QString &body, const QString &piece)
{
    // For example, with 900 characters held, room for 1000 and a piece of 300, needed is 1200, so
    // 2000 is reserved.
    const qsizetype needed = body.size() + piece.size();
    if (needed > body.capacity())
        body.reserve(std::max(needed, 2 * body.capacity()));
    body += piece;
}

void chooseDecoder(Transfer &t)
{
    // The choice uses both the headers and the buffered page start. If the chosen name yields no
    // valid decoder, charset is reset to UTF-8 so it always names what actually decoded the body.
    t.job.charset = PageCharset(headersText(t), t.pending);
    t.decoder.emplace(t.job.charset.constData());
    if (!t.decoder->isValid()) {
        t.job.charset = QByteArrayLiteral("UTF-8");
        t.decoder.emplace(QStringDecoder::Utf8);
    }
    appendText(t.job.body, t.decoder->decode(t.pending));
    t.pending.clear();
}

// Called with the first bytes of a body: decides what becomes of it.
void setUpBody(Transfer &t)
{
    t.bodySetUp = true;
    // Bodies of 401, 404, redirects and so on are not read. Their headers alone decide the outcome
    // in runHop.
    t.readBody = t.status == 200 && !t.job.headOnly;
    if (!t.readBody)
        return;
    const QString &wanted = t.job.contentType;
    // The wanted text is searched in the whole header block, so "text/html" matches "Content-Type:
    // text/html; charset=utf-8". A mismatch stops the transfer at the first body bytes.
    if (wanted != QStringLiteral("*") && !headersText(t).contains(wanted, Qt::CaseInsensitive)) {
        t.stopError = HttpError::ContentType(wanted);
        return;
    }
    if (!t.job.outputFilePath.isEmpty()) {
        bool ok = false;
        // Read only in file mode. A missing or non-numeric value gives 0.
        t.job.contentLength = headerValue(t.headerBlock, "Content-Length").value_or(QByteArray()).toLongLong(&ok);
        if (!ok)
            t.job.contentLength = 0;
    }
}

// Returning a count other than the one given makes curl end the transfer with CURLE_WRITE_ERROR.
// stopped marks such an end as chosen here, so runHop does not treat it as a network failure.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto &t = *static_cast<Transfer *>(user);
    const qint64 bytes = static_cast<qint64>(size * count);
    if (!t.bodySetUp)
        setUpBody(t);
    // Any stopError set by setUpBody or an earlier block ends the transfer before anything is
    // stored.
    if (!t.stopError.isEmpty()) {
        t.stopped = true;
        return 0;
    }
    if (!t.readBody) {
        // An error page or a redirect: only its headers count.
        t.discarded += bytes;
        if (t.discarded > kMaxHttpDiscardBytes) {
            t.stopped = true;
            return 0;
        }
        return static_cast<size_t>(bytes);
    }
    CHttpGet &job = t.job;
    qint64 take = bytes;
    bool enough = false;
    // For example, with maxBytes 1000, 900 read and a block of 300, take becomes 100, and the
    // transfer stops after storing it.
    if (job.maxBytes != 0 && job.bytesRead + take >= job.maxBytes) {
        take = job.maxBytes - job.bytesRead;
        enough = true;
    }
    // The text cap applies only when decoding to text; a file download is limited by maxBytes
    // alone.
    if (job.outputFilePath.isEmpty() && job.bytesRead + take >= kMaxHttpTextBytes) {
        take = kMaxHttpTextBytes - job.bytesRead;
        job.truncated = true;
        enough = true;
    }
    if (job.outputFilePath.isEmpty()) {
        if (t.decoder) {
            appendText(job.body, t.decoder->decode(QByteArrayView(data, take)));
        } else {
            // Until the charset is known, bytes are buffered. Once 2048 are held, the decoder is
            // chosen and the buffer is decoded in one go.
            t.pending.append(data, take);
            if (t.pending.size() >= kHttpCharsetSniffBytes)
                chooseDecoder(t);
        }
        job.bytesRead += static_cast<quint32>(take);
        if (!t.quiet && job.progressEnabled && t.events.progress)
            t.events.progress(job.body.size() + t.pending.size());
    } else {
        // The file is opened at the first byte of a body that is read, so an error page or
        // redirect never creates or truncates it.
        if (!t.file) {
            t.file = std::make_unique<QFile>(job.outputFilePath);
            if (!t.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                t.stopError = HttpError::DiskWrite(t.status);
                t.stopped = true;
                return 0;
            }
        }
        if (t.file->write(data, take) != take) {
            t.stopError = HttpError::DiskWrite(t.status);
            t.stopped = true;
            return 0;
        }
        job.bytesRead += static_cast<quint32>(take);
        job.bytesWritten += static_cast<quint32>(take);
        if (!t.quiet && job.progressEnabled && t.events.progress)
            t.events.progress(job.bytesWritten);
    }
    // The partial block was already stored; returning 0 stops the transfer here.
    if (enough) {
        t.stopped = true;
        return 0;
    }
    return static_cast<size_t>(bytes);
}

// curl calls this once per header line, including the status line of every answer in one perform.
// Line ends are stripped and "\r\n" appended, so each line of headerBlock ends the same way.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto &t = *static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    QByteArray line(data, static_cast<qsizetype>(bytes));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new answer: a proxy's, a challenge's or an interim one came before.
        t.resetAnswer();
        t.statusLineSeen = true;
        const QList<QByteArray> parts = line.split(' ');
        // For example, "HTTP/1.1 404 Not Found" splits into three parts, and the second gives
        // status 404. A status line without a code gives 0.
        t.status = parts.size() > 1 ? parts.at(1).toInt() : 0;
        t.tell(QStringLiteral("Request sent to server"));
    }
    t.headerBlock += line + "\r\n";
    return bytes;
}

// A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which failureText reports as
// Cancelled.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer *>(user)->job.isCancelled() ? 1 : 0;
}

int onSocketOpened(void *user, curl_socket_t, curlsocktype purpose)
{
    // Only sockets opened for a connection report a stage.
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const auto &t = *static_cast<Transfer *>(user);
        t.tell(QStringLiteral("Server located"));
        t.tell(QStringLiteral("Connecting to server"));
    }
    return CURL_SOCKOPT_OK;
}

// curl calls this once the connection is ready and before the request goes out.
int onRequestReady(void *user, char *, char *, int, int)
{
    const auto &t = *static_cast<Transfer *>(user);
    t.tell(QStringLiteral("Connected to server"));
    t.tell(QStringLiteral("Sending request to server"));
    return CURL_PREREQFUNC_OK;
}

// With this callback set, the callback itself must close the socket; close's result is passed back
// to curl.
int onSocketClosing(void *user, curl_socket_t fd)
{
    const auto &t = *static_cast<Transfer *>(user);
    t.tell(QStringLiteral("Closing connection"));
    const int rc = ::close(fd);
    t.tell(QStringLiteral("Connection closed"));
    return rc;
}

// The failure text of the HTTP client's error, with its own words on a second line.
QString failureText(CURLcode code, const char *detail)
{
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = HttpError::HostNotResolved;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = HttpError::TimedOut;
        break;
    case CURLE_COULDNT_CONNECT:
        text = HttpError::CannotConnect;
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        text = HttpError::ConnectionReset;
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // only an HTTP/0.9 answer gets here: the scheme was checked
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        text = HttpError::InvalidResponse;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        text = HttpError::SecurityError;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpError::Cancelled;
    default:
        return detail && detail[0] ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    }
    const QString words = detail && detail[0] ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    return text + QStringLiteral("\r\n") + words;
}

bool isDottedIPv4(const QString &host)
{
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < 0 || v > 255 || p.isEmpty() || p.size() > 3)
            return false;
    }
    return true;
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") as a local OLE date; valid only when it
// converts back to the same second.
void readLastModified(CHttpGet &job, const std::optional<QByteArray> &value)
{
    // The fields are reset first, so a missing or unreadable date leaves a null, invalid value.
    job.lastModified = OleDateTime::null();
    job.lastModifiedValid = false;
    if (!value)
        return;
    QString text = QString::fromLatin1(*value).trimmed();
    if (text.endsWith(QStringLiteral(" GMT")))
        text.chop(4);
    QDateTime utc = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    if (!utc.isValid())
        return;
    utc.setTimeZone(QTimeZone::utc());
    job.lastModified = OleDateTime::fromDateTime(utc.toLocalTime());
    const QDateTime back = job.lastModified.toDateTime().toUTC();
    // The local time is converted back to UTC and must land on the same second, or the date is
    // marked invalid.
    job.lastModifiedValid = job.lastModified.isValid() && back.isValid() && std::abs(back.secsTo(utc)) == 0;
}

struct UrlParts
{
    QString scheme;
    QString host;
    QString port;   // as written; empty when the URL names none
    QString object; // path and query
};

bool crackUrl(const QString &url, UrlParts &parts)
{
    CURLU *u = curl_url();
    if (!u)
        return false;
    const QByteArray bytes = url.toUtf8();
    // Unknown schemes are allowed to parse, so runHop can answer NotHttp rather than ParsingUrl
    // for them.
    bool ok = curl_url_set(u, CURLUPART_URL, bytes.constData(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    auto get = [u](CURLUPart part, QString &out) {
        char *value = nullptr;
        if (curl_url_get(u, part, &value, 0) == CURLUE_OK && value)
            out = QString::fromUtf8(value);
        // Each value from curl_url_get is released here, whether or not it was read.
        curl_free(value);
    };
    if (ok) {
        get(CURLUPART_SCHEME, parts.scheme);
        get(CURLUPART_HOST, parts.host);
        get(CURLUPART_PORT, parts.port);
        get(CURLUPART_PATH, parts.object);
        QString query;
        get(CURLUPART_QUERY, query);
        if (!query.isEmpty())
            parts.object += u'?' + query;
        // The scheme is lowercased so runHop's "http" and "https" checks match any case.
        parts.scheme = parts.scheme.toLower();
        ok = !parts.host.isEmpty();
    }
    curl_url_cleanup(u);
    return ok;
}

// The next address of a redirect: absolute as given; relative to the current server.
QString redirectTarget(const UrlParts &current, const QString &location)
{
    // Any location starting with "http" is taken as absolute.
    if (location.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
        return location;
    const bool secure = current.scheme == QStringLiteral("https");
    const QString scheme = secure ? QStringLiteral("https:") : QStringLiteral("http:");
    if (location.startsWith(QStringLiteral("//")))
        return scheme + location;
    // The port stays: a server on its own port redirects within itself.
    QString server = scheme + QStringLiteral("//") + current.host;
    if (!current.port.isEmpty())
        server += u':' + current.port;
    if (location.startsWith(QStringLiteral("../")))
        return server + location.mid(2);
    if (location.startsWith(u'/'))
        return server + location;
    QString path =
        current.object.left(current.object.indexOf(u'?') < 0 ? current.object.size() : current.object.indexOf(u'?'));
    path = path.left(path.lastIndexOf(u'/') + 1);
    if (path.isEmpty())
        path = QStringLiteral("/");
    return server + path + location;
}

// Done covers both success and failure; the job's errorText tells them apart.
enum class HopOutcome { Done, Follow };

struct Hop
{
    HopOutcome outcome = HopOutcome::Done;
    QString next;
};

QString fail(CHttpGet &job, const QString &text)
{
    job.errorText = text;
    return text;
}

// Performs one request and judges its answer. The checks run in order: URL, time left, lookup,
// transfer, then the status.
Hop runHop(CURL *curl, Transfer &t)
{
    CHttpGet &job = t.job;
    if (job.url.size() >= kMaxUrlLength) {
        fail(job, HttpError::UrlTooLong);
        return {};
    }
    QString url = job.url;
    // Spaces are encoded before parsing, so the URL parser accepts addresses typed with blanks.
    url.replace(u' ', QStringLiteral("%20"));
    UrlParts parts;
    if (!crackUrl(url, parts)) {
        fail(job, HttpError::ParsingUrl);
        return {};
    }
    if (parts.scheme != QStringLiteral("http") && parts.scheme != QStringLiteral("https")) {
        fail(job, HttpError::NotHttp);
        return {};
    }
    const qint64 elapsed = tickNow() - job.startTick;
    // startTick is set once per job, so all hops share one time-out. With 180000 ms and 50000
    // spent, this hop gets 130000.
    const qint64 remaining = job.timeoutMs - elapsed;
    if (remaining <= 0) {
        fail(job, HttpError::TimedOut);
        return {};
    }

    t.tell(QStringLiteral("Looking up server"));
    curl_slist *resolve = nullptr;
    // A proxied host is resolved by the proxy, so the program's resolver is skipped for it, as it
    // is for a literal address.
    if (job.resolveThroughProgram && !isDottedIPv4(parts.host) && !EnvironmentProxyApplies(parts.scheme, parts.host)) {
        const QByteArray host = EncodeIdnName(parts.host).ascii.toLatin1();
        quint32 address = 0;
        if (!resolveA(host, &address)) {
            fail(job, HttpError::HostNotResolved);
            return {};
        }
        const QString port = !parts.port.isEmpty()                     ? parts.port
                             : parts.scheme == QStringLiteral("https") ? QStringLiteral("443")
                                                                       : QStringLiteral("80");
        // The client looks an international name up in its ASCII form.
        const QByteArray entry = host + ':' + port.toLatin1() + ':' + ipv4ToText(address).toLatin1();
        // Each entry has the form host:port:address, so curl connects to the address found here
        // instead of asking the system.
        resolve = curl_slist_append(resolve, entry.constData());
    }
    // Set on every hop, even when null, so a list from an earlier hop is never used again.
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);

    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    // For example, a time-out of 180000 ms allows 60000 ms to connect and 60 s below one byte per
    // second. Both values have a floor of 1.
    const long third = std::max<long>(1, job.timeoutMs / 3);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, third);
    // A server silent for a third of the time-out ends the request.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max<long>(1, third / 1000));

    t.resetAnswer();
    // The error buffer lives on this stack frame, so it is detached as soon as perform returns.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_RESOLVE, nullptr);
    // The list is freed only after the handle no longer points to it.
    curl_slist_free_all(resolve);

    if (t.statusLineSeen)
        job.responseHeaders = headersText(t);
    job.statusCode = t.status;
    // A stop chosen by a callback is reported before the curl code, which would otherwise be a
    // bare write error.
    if (!t.stopError.isEmpty()) {
        fail(job, t.stopError);
        return {};
    }
    // A write error with stopped set means a limit was reached or a discarded body grew too large.
    // The answer is then judged by its status like any other.
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && t.stopped)) {
        // The headers said all is well; only the failure tells that the page is not whole.
        job.cutShort = t.statusLineSeen && t.status >= 200 && t.status < 300;
        fail(job, failureText(code, errorText));
        return {};
    }
    if (!t.statusLineSeen) {
        fail(job, HttpError::InvalidResponse);
        return {};
    }
    const int status = t.status;
    if (status == 401 || status == 407) {
        fail(job, HttpError::AccessDenied);
        return {};
    }
    if (isRedirectStatus(status)) {
        const std::optional<QByteArray> value = headerValue(t.headerBlock, "Location");
        if (!value) {
            fail(job, HttpError::NoLocation);
            return {};
        }
        const QString location = QString::fromUtf8(*value);
        // Compared with the address as given, before spaces were encoded.
        if (location.compare(job.url, Qt::CaseInsensitive) == 0) {
            fail(job, HttpError::SameLocation);
            return {};
        }
        // Recorded even when the redirect is not followed, so the owner can see where the site
        // points.
        job.redirectLocation = location;
        if (job.noRedirect) {
            fail(job, HttpError::SiteRedirects);
            return {};
        }
        // redirects counts across the whole job: after 20 followed redirects, the next one fails.
        if (job.redirects >= kMaxHttpRedirects) {
            fail(job, HttpError::TooManyRedirects);
            return {};
        }
        ++job.redirects;
        return {HopOutcome::Follow, redirectTarget(parts, location)};
    }
    if (status != 200) {
        fail(job, HttpError::Status(status));
        return {};
    }
    readLastModified(job, headerValue(t.headerBlock, "Last-Modified"));
    // A 200 answer with no body never calls onBody; its content type is still checked here.
    if (!t.bodySetUp)
        setUpBody(t); // an empty body: its headers are checked all the same
    if (!t.stopError.isEmpty()) {
        fail(job, t.stopError);
        return {};
    }
    // A body shorter than the sniff size still sits in pending, and is decoded here.
    if (job.outputFilePath.isEmpty() && !job.headOnly && !t.decoder)
        chooseDecoder(t);
    if (t.events.progress && job.progressEnabled)
        t.events.progress(job.outputFilePath.isEmpty() ? job.body.size() : job.bytesWritten);
    return {};
}

} // namespace

CHttpGet::CHttpGet()
{
    requestHeaders = QByteArrayLiteral("Accept: */*\r\n") + kAgentHeader + "\r\n";
}

// Cancelling before the join makes the running transfer stop at its next progress callback.
CHttpGet::~CHttpGet()
{
    if (m_thread.joinable()) {
        cancel();
        m_thread.join();
    }
}

QString CHttpGet::domain() const
{
    // For example, "site::::k1" gives "site"; an id without the separator is all domain.
    const qsizetype at = jobId.indexOf(kJobIdSeparator);
    return at < 0 ? jobId : jobId.left(at);
}

QString CHttpGet::key() const
{
    const qsizetype at = jobId.indexOf(kJobIdSeparator);
    return at < 0 ? QString() : jobId.mid(at + kJobIdSeparator.size());
}

QString HttpJobId(const QString &domain, const QString &key)
{
    // With only one part given, the id is that part without a separator, so key() later reads it
    // as empty.
    if (!domain.isEmpty() && !key.isEmpty())
        return domain + kJobIdSeparator + key;
    return domain.isEmpty() ? key : domain;
}

std::unique_ptr<CHttpGet> PrepareHttpGet(const QString &url, const QString &domain, const QString &key,
                                         quint32 maxBytes, const QString &contentType, bool followRedirects)
{
    auto job = std::make_unique<CHttpGet>();
    job->jobId = HttpJobId(domain, key);
    job->url = url;
    job->noRedirect = !followRedirects || key.contains(kNoRedirectMark);
    job->maxBytes = maxBytes;
    job->contentType = contentType;
    const int secs = Setting::HttpTimeoutSecs.get();
    // A setting of 0 or less falls back to the setting's default. For example, 30 gives 30000 ms.
    job->timeoutMs = (secs > 0 ? secs : Setting::HttpTimeoutSecs.def) * 1000;
    job->resolveThroughProgram = !dnsServerOverride().isEmpty();
    return job;
}

// Lowercase http_proxy alone counts for plain HTTP; all_proxy and ALL_PROXY apply to both schemes.
bool EnvironmentProxyApplies(const QString &scheme, const QString &host)
{
    QString proxy;
    if (scheme.compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0) {
        proxy = envText("https_proxy");
        if (proxy.isEmpty())
            proxy = envText("HTTPS_PROXY");
    } else {
        // Only the lower-case name for plain HTTP: the upper-case one can be set by a web
        // server's CGI environment from a request header.
        proxy = envText("http_proxy");
    }
    if (proxy.isEmpty())
        proxy = envText("all_proxy");
    if (proxy.isEmpty())
        proxy = envText("ALL_PROXY");
    if (proxy.isEmpty())
        return false;
    QString noProxy = envText("no_proxy");
    if (noProxy.isEmpty())
        noProxy = envText("NO_PROXY");
    const QString name = host.toLower();
    for (QString entry : noProxy.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == QStringLiteral("*"))
            return false;
        while (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (entry.isEmpty())
            continue;
        if (name == entry || name.endsWith(u'.' + entry))
            return false;
    }
    return true;
}

void RunHttpJob(CHttpGet &job, const HttpJobEvents &events)
{
    // Set once here, not per hop, so redirects share one time-out.
    job.startTick = tickNow();
    job.errorText.clear();
    job.body.clear();
    job.responseHeaders.clear();
    InitHttpClient();
    CURL *curl = curl_easy_init();
    if (!curl) {
        job.errorText = QStringLiteral("The HTTP client could not start");
        job.endTick = tickNow();
        return;
    }
    Transfer t(job, events);

    curl_slist *headers = nullptr;
    // Header lines are split at LF and trimmed, so the CR of each CR LF line is dropped.
    for (const QByteArray &line : job.requestHeaders.split('\n')) {
        const QByteArray h = line.trimmed();
        if (!h.isEmpty())
            headers = curl_slist_append(headers, h.constData());
    }
    // The form body goes in the program's code page, as the server's script expects it.
    const QByteArray postBody = toAnsi(job.postData);
    if (!job.postData.isEmpty()) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        // An empty Expect header keeps curl from adding its own before posting.
        headers = curl_slist_append(headers, "Expect:");
        // curl does not copy POSTFIELDS, so postBody is declared outside this branch and lives
        // until every hop has run.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody.size()));
    } else if (job.headOnly) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Redirects to other schemes are also refused by runHop, which checks each URL before sending.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L); // redirects are followed below, one by one
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // cookies on, kept in memory
    if (job.cookies && job.cookies->share)
        curl_easy_setopt(curl, CURLOPT_SHARE, job.cookies->share);
    if (!job.proxyLogin.isEmpty()) {
        const QByteArray user = job.proxyLogin.toUtf8();
        const QByteArray password = job.proxyPassword.toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.constData()); // copied by the client
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
    // Every callback gets the same Transfer, so header, body, progress and socket events see one
    // shared state.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // The progress callback, which carries cancellation, runs only with progress switched on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, onSocketOpened);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onRequestReady);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, onSocketClosing);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &t);

    for (;;) {
        // Cancellation is checked before each hop, so a cancelled job does not follow its next
        // redirect.
        if (job.isCancelled()) {
            job.errorText = HttpError::Cancelled;
            break;
        }
        const Hop hop = runHop(curl, t);
        if (hop.outcome != HopOutcome::Follow)
            break;
        // The next hop reads its address from job.url, so the final URL is left there.
        job.url = hop.next;
    }
    t.quiet = true;
    // The handle is cleaned up before the header list it points to is freed.
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    // An open output file is closed only after the last hop, so bytes from that hop are already
    // written.
    if (t.file)
        t.file->close();
    job.endTick = tickNow();
}

} // namespace quintor
