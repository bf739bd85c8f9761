#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "net/net_text.h"
#include "platform/ole_date.h"

namespace quintor {

// A URL this long or longer is refused before anything is sent.
inline constexpr int kMaxUrlLength = 2096;
// "Read to the end": what the callers pass as the byte limit.
inline constexpr quint32 kHttpNoByteLimit = 0xFFFFFFFFu;
// A redirect chain longer than this is a loop (two pages sending to each other), not a site.
inline constexpr int kMaxHttpRedirects = 20;
// A page decoded to text stops here whatever the byte limit: no home page is larger, and an
// endless or gigabyte body must not take the memory with it. The job still succeeds, marked
// as truncated, with the first part of the page.
inline constexpr qint64 kMaxHttpTextBytes = 32 * 1024 * 1024;
// The start of a page searched for a charset when the headers name none.
inline constexpr int kHttpCharsetSniffBytes = 2048;
// The body of an answer that is not read (an error page, a redirect) is dropped after this
// much; a larger one ends the transfer.
inline constexpr qint64 kMaxHttpDiscardBytes = 64 * 1024;

// The failure texts of a job. The host name text is compared by the home page check.
namespace HttpError {
inline const QString UrlTooLong = QStringLiteral("URL is too long");
inline const QString ParsingUrl = QStringLiteral("Error Parsing URL");
inline const QString NotHttp = QStringLiteral("Not an http request");
inline const QString AccessDenied = QStringLiteral("Access Denied");
inline const QString NoLocation = QStringLiteral("Site redirects with no new location");
inline const QString SameLocation = QStringLiteral("Site redirects to same location");
inline const QString SiteRedirects = QStringLiteral("Site Redirects");
inline const QString TooManyRedirects = QStringLiteral("Site redirects too many times");
inline const QString HostNotResolved = QStringLiteral("The server name or address could not be resolved");
inline const QString TimedOut = QStringLiteral("The operation timed out");
inline const QString CannotConnect = QStringLiteral("A connection with the server could not be established");
inline const QString ConnectionReset = QStringLiteral("The connection with the server was reset");
inline const QString InvalidResponse = QStringLiteral("The server returned an invalid or unrecognized response");
inline const QString SecurityError = QStringLiteral("A security error occurred");
inline const QString Cancelled = QStringLiteral("The operation was canceled");
inline QString Status(int code)
{
    return QStringLiteral("Error: %1").arg(code);
}
inline QString ContentType(const QString &wanted)
{
    return QStringLiteral("ContentType Error: Not %1").arg(wanted);
}
inline QString DiskWrite(int status)
{
    return QStringLiteral("Disk Write Error: %1").arg(status);
}
} // namespace HttpError

// The Windows code page of the first charset marker of the table found in text (without
// regard to case), or 0.
int CodePageFromCharset(QStringView text);
// The character set name of a code page of that table (and of 1252), or empty.
QByteArray CharsetOfCodePage(int codePage);
// The name after the first "charset=" in text (quotes taken off), or empty.
QByteArray CharsetNameIn(QStringView text);
// The character set to decode a page with: the one the headers name, else the one the start
// of the page names, else UTF-8. A name that no decoder knows counts as none, unless the
// code page table knows it.
QByteArray PageCharset(QStringView headers, QByteArrayView pageStart);
// Appends bytes decoded with the code page, or as UTF-8 when the code page has no decoder.
// Bytes that do not fit the character set become U+FFFD. False, with nothing appended, only
// when no text can be produced.
bool DecodeBytes(int codePage, QByteArrayView bytes, QString &out);

class HttpCookieJar;

// One request. The owner fills in the request before the worker starts; the worker writes
// only the results and the owner reads them after the worker has ended.
class CHttpGet
{
public:
    CHttpGet();
    ~CHttpGet();
    CHttpGet(const CHttpGet &) = delete;
    CHttpGet &operator=(const CHttpGet &) = delete;

    // The request.
    QString jobId;    // "domain::::key"
    QString url;      // replaced by every followed redirect target
    QString postData; // a form body, already URL-encoded; empty for GET
    bool headOnly = false;
    quint32 maxBytes = 0;                      // stop once this many body bytes were read; 0: no limit
    QString contentType = QStringLiteral("*"); // "*", or a text the response headers must hold
    QString proxyLogin;
    QString proxyPassword;
    int contextId = 1;
    int timeoutMs = 180000; // the whole request; a third of it each to connect and for a silence
    bool progressEnabled = true;
    bool noRedirect = false;
    QString outputFilePath; // empty: the body is decoded to text
    // Resolve host names through the program's resolver (a set name server) rather than
    // letting the HTTP client ask the system, except where a proxy resolves them.
    bool resolveThroughProgram = false;
    QByteArray requestHeaders;
    std::shared_ptr<HttpCookieJar> cookies; // null: cookies live for this job only

    // The results.
    QString errorText; // empty on success
    int statusCode = 0;
    QString responseHeaders; // of the last answer, lines ending with CR LF
    QString body;
    QString redirectLocation; // the last Location seen
    int redirects = 0;
    bool truncated = false; // the text stopped at kMaxHttpTextBytes
    bool cutShort = false;  // a successful answer's headers came, but its body broke off
    QByteArray charset;     // what the body was decoded with
    quint32 bytesRead = 0;
    quint32 bytesWritten = 0;
    qint64 contentLength = 0;
    OleDateTime lastModified;
    bool lastModifiedValid = false;
    qint64 startTick = 0;
    qint64 endTick = 0;

    QString domain() const; // the job id before "::::"
    QString key() const;    // after it
    bool succeeded() const { return errorText.isEmpty(); }
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class CHttpGetArray;
    std::thread m_thread;
    std::atomic<bool> m_cancelled{false};
};

// "domain::::key", or whichever of the two is not empty.
QString HttpJobId(const QString &domain, const QString &key);

// A job for one request as the program starts it: "HTTP Timeout" from the settings, the
// resolver of the program when a name server is set, followRedirects false or a key holding
// "_NOREDIR" ending a redirect with "Site Redirects".
std::unique_ptr<CHttpGet> PrepareHttpGet(const QString &url, const QString &domain, const QString &key,
                                         quint32 maxBytes, const QString &contentType, bool followRedirects);

// What a running job tells while it works; called on the worker's thread.
struct HttpJobEvents
{
    std::function<void(const QString &text)> status; // connection stages
    std::function<void(qint64 characters)> progress; // the decoded text so far (bytes in file mode)
};

// Performs the job on the calling thread: the request, redirects, the body. Every failure
// ends with errorText set.
void RunHttpJob(CHttpGet &job, const HttpJobEvents &events = {});

// True when the environment sends a request for this scheme and host through a proxy
// (http_proxy, https_proxy, all_proxy and no_proxy as the HTTP client reads them).
bool EnvironmentProxyApplies(const QString &scheme, const QString &host);

// What a finished job hands to its owner.
struct HttpResult
{
    QString domain;
    QString key;
    QString text;    // the page, or the first line of the error text
    QString headers; // the response headers, or the error text when there are none
    bool success = false;
    bool cutShort = false;         // failed in the body of a successful answer (headers holds its 200)
    qint64 bodyBytes = 0;          // body bytes received (before the break, when cut short)
    const CHttpGet *job = nullptr; // valid during the call only
};

// The running jobs. Jobs run on threads of their own; the handlers are called on the owner's
// thread, and the job is removed and deleted after its result was handled.
class CHttpGetArray
{
public:
    using ResultHandler = std::function<void(const HttpResult &result)>;
    using StatusHandler = std::function<void(const QString &domain, const QString &key, const QString &text)>;

    CHttpGetArray(QObject *owner, ResultHandler onResult, StatusHandler onStatus = {});
    ~CHttpGetArray();
    CHttpGetArray(const CHttpGetArray &) = delete;
    CHttpGetArray &operator=(const CHttpGetArray &) = delete;

    bool StartHttpGet(const QString &url, const QString &domain, const QString &key, quint32 maxBytes,
                      const QString &contentType, bool followRedirects);
    // Starts a job prepared by the caller (a POST, proxy credentials); it gets the array's
    // context id and cookies.
    bool StartJob(std::unique_ptr<CHttpGet> job);
    // The admission rules of queued fetches; false: the item stays queued.
    bool TryStartHomePageFetch(const QString &url, const QString &domain, const QString &key);
    bool TryStartWebFetch(const QString &url, const QString &domain, const QString &key);
    // True when no job limit holds a new fetch back ("Max Simul Http Connections").
    bool HasRoomForFetch() const;
    // True when the host of url has waited out its politeness wait (or key holds "_NOHCW").
    bool HostWaitIsOver(const QString &url, const QString &key) const;

    int GetSize() const;
    // The ids ("domain::::key") of the jobs running now; a job whose result is being handled
    // is no longer among them.
    QStringList RunningJobIds() const;
    // Ends every running job: their transfers are stopped, threads joined, results dropped.
    void CancelAll();

    CHttpThrottleArray throttle;
    // Cookies of this session, shared by its jobs.
    std::shared_ptr<HttpCookieJar> cookies;

private:
    void finish(CHttpGet *job);
    bool isListed(const CHttpGet *job) const;

    QPointer<QObject> m_owner;
    ResultHandler m_onResult;
    StatusHandler m_onStatus;
    mutable QMutex m_lock; // the list: workers' reports look up their job in it
    std::vector<std::unique_ptr<CHttpGet>> m_jobs;
    quint16 m_nextContext = 1;
    std::unique_ptr<QObject> m_context; // lives on the owner's thread; reports are posted to it
};

// Starts the HTTP client library once per process, from any thread.
void InitHttpClient();

// A cookie store shared by the jobs of one session, safe for their threads.
std::shared_ptr<HttpCookieJar> MakeHttpCookieJar();

} // namespace quintor
