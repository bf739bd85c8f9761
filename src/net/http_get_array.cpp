// The running jobs: their threads, their reports to the owner, and the admission of queued fetches.

#include "net/http_engine.h"

#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "platform/thread_handover.h"

#include <QRandomGenerator>

#include <algorithm>

namespace quintor {

namespace {

// A key that contains this mark skips the per-host wait in HostWaitIsOver. HasRoomForFetch still
// applies to it.
const QString kNoHostWaitMark = QStringLiteral("_NOHCW");

// Runs call on the thread of context, after the worker's writes so far.
template <typename Call> void postTo(QObject *context, Call call)
{
    AnnounceHandOver(context);
    QMetaObject::invokeMethod(
        context,
        [context, call = std::move(call)] {
            AcceptHandOver(context);
            call();
        },
        Qt::QueuedConnection);
}

} // namespace

CHttpGetArray::CHttpGetArray(QObject *owner, ResultHandler onResult, StatusHandler onStatus)
    : cookies(MakeHttpCookieJar()), m_owner(owner), m_onResult(std::move(onResult)), m_onStatus(std::move(onStatus))
{
    // Queued reports run on the thread that m_context lives in. Moving it to the owner's thread
    // makes every result and status callback run there. Without an owner it stays on the
    // constructing thread.
    m_context = std::make_unique<QObject>();
    if (owner)
        m_context->moveToThread(owner->thread());
}

CHttpGetArray::~CHttpGetArray()
{
    // Joins every worker thread, so no worker still uses this array once it is gone.
    CancelAll();
}

int CHttpGetArray::GetSize() const
{
    QMutexLocker lock(&m_lock);
    return static_cast<int>(m_jobs.size());
}

bool CHttpGetArray::isListed(const CHttpGet *job) const
{
    QMutexLocker lock(&m_lock);
    // Compares addresses only and never dereferences job. It can therefore test a pointer whose
    // job may already have been freed.
    return std::any_of(m_jobs.begin(), m_jobs.end(), [job](const auto &j) { return j.get() == job; });
}

bool CHttpGetArray::StartHttpGet(const QString &url, const QString &domain, const QString &key, quint32 maxBytes,
                                 const QString &contentType, bool followRedirects)
{
    return StartJob(PrepareHttpGet(url, domain, key, maxBytes, contentType, followRedirects));
}

bool CHttpGetArray::StartJob(std::unique_ptr<CHttpGet> job)
{
    if (!job)
        return false;
    // The id comes from a plain counter, so each job started through this array gets the next
    // number.
    job->contextId = m_nextContext++;
    // A job that brings no cookie jar of its own shares the array's jar.
    if (!job->cookies)
        job->cookies = cookies;
    CHttpGet *raw = job.get();
    {
        QMutexLocker lock(&m_lock);
        // The job is listed before its thread starts, so reports and finish can find it. The list
        // owns the job, and raw stays valid until finish or CancelAll takes the job out of the
        // list.
        m_jobs.push_back(std::move(job));
    }
    QObject *context = m_context.get();
    // domain and key are copied here so that reports can use them without touching the job, which
    // may already be freed by the time a report runs.
    const QString domain = raw->domain();
    const QString key = raw->key();
    raw->m_thread = std::thread([this, raw, context, domain, key] {
        HttpJobEvents events;
        // Reports reach the owner's thread through its event queue; one that arrives after
        // the job was cancelled, or the array destroyed, is dropped.
        events.status = [this, raw, context, domain, key](const QString &text) {
            postTo(context, [this, raw, domain, key, text] {
                if (m_onStatus && isListed(raw))
                    m_onStatus(domain, key, text);
            });
        };
        events.progress = [this, raw, context, domain, key](qint64 characters) {
            // A count of zero or less posts nothing.
            if (characters <= 0)
                return;
            postTo(context, [this, raw, domain, key, characters] {
                if (m_onStatus && isListed(raw))
                    m_onStatus(domain, key, QStringLiteral("%1 bytes received").arg(characters));
            });
        };
        RunHttpJob(*raw, events);
        // A cancelled job posts no finish. CancelAll, which cancelled it, joins and frees it
        // instead.
        if (raw->isCancelled())
            return;
        postTo(context, [this, raw] { finish(raw); });
    });
    return true;
}

void CHttpGetArray::finish(CHttpGet *job)
{
    std::unique_ptr<CHttpGet> owned;
    {
        // Taking the job out under the lock means that a second finish call, or one that comes
        // after CancelAll, finds nothing and returns.
        QMutexLocker lock(&m_lock);
        for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
            if (it->get() == job) {
                owned = std::move(*it);
                m_jobs.erase(it);
                break;
            }
        }
    }
    if (!owned)
        return;
    // The worker posted this as its last act: joining waits only for it to return, and makes
    // everything it wrote visible here.
    if (owned->m_thread.joinable())
        owned->m_thread.join();
    HttpResult result;
    result.domain = owned->domain();
    result.key = owned->key();
    result.job = owned.get();
    result.bodyBytes = owned->bytesRead;
    if (owned->succeeded()) {
        result.success = true;
        result.text = owned->body;
        result.headers = owned->responseHeaders;
    } else {
        // Only the first line of the error becomes the result text: "timeout\r\nmore" gives
        // "timeout". When the response carried no headers, the headers field gets the whole error
        // text.
        const qsizetype lineEnd = owned->errorText.indexOf(QStringLiteral("\r\n"));
        result.text = lineEnd < 0 ? owned->errorText : owned->errorText.left(lineEnd);
        result.headers = owned->responseHeaders.isEmpty() ? owned->errorText : owned->responseHeaders;
        result.cutShort = owned->cutShort;
    }
    if (m_onResult)
        m_onResult(result);
    // The access is recorded after the callback, on the owner's thread. HostWaitIsOver measures
    // the next wait for this host from this time.
    throttle.RecordHostAccess(GetHostFromUrl(owned->url));
}

QStringList CHttpGetArray::RunningJobIds() const
{
    QMutexLocker lock(&m_lock);
    QStringList ids;
    for (const auto &job : m_jobs)
        ids << job->jobId;
    return ids;
}

void CHttpGetArray::CancelAll()
{
    // Swapping the list out under the lock empties it at once, so late finish calls and isListed
    // checks find no job. Every job is cancelled before any is joined, so they all wind down
    // together. They are freed when all goes out of scope.
    std::vector<std::unique_ptr<CHttpGet>> all;
    {
        QMutexLocker lock(&m_lock);
        all.swap(m_jobs);
    }
    for (auto &j : all)
        j->cancel();
    for (auto &j : all) {
        if (j->m_thread.joinable())
            j->m_thread.join();
    }
}

bool CHttpGetArray::HasRoomForFetch() const
{
    // Admitted while at most the limit run, so one more than the limit may run at once.
    return GetSize() <= Setting::MaxSimulHttpConnections.get();
}

bool CHttpGetArray::HostWaitIsOver(const QString &url, const QString &key) const
{
    if (key.contains(kNoHostWaitMark))
        return true;
    const QString host = GetHostFromUrl(url);
    const OleDateTime last = throttle.GetHostLastAccess(host);
    // A record that is not valid, or whose year falls outside 1971 to 2049, counts as no earlier
    // access, and the fetch may start.
    if (!last.isValid() || last.year() < 1971 || last.year() > 2049)
        return true;
    const int minWait = profileInt(host, QStringLiteral("Connection Min Wait"), 5);
    int maxWait = profileInt(host, QStringLiteral("Connection Max Wait"), 20);
    if (maxWait <= 0)
        maxWait = 1;
    // bounded(maxWait) gives 0 to maxWait-1, and the result is added to minWait. With the defaults
    // 5 and 20 the wait is 5 to 24 seconds, drawn afresh on every call. A max of zero or less is
    // raised to 1, so the wait is then exactly minWait.
    const qint64 wait = minWait + static_cast<qint64>(QRandomGenerator::global()->bounded(maxWait));
    return OleDateTime::now().toDateTime() >= last.toDateTime().addSecs(wait);
}

bool CHttpGetArray::TryStartHomePageFetch(const QString &url, const QString &domain, const QString &key)
{
    // Home page fetches skip the per-host wait and follow no redirects. Web fetches wait for the
    // host and follow redirects. Neither sets a byte limit.
    if (!HasRoomForFetch())
        return false;
    return StartHttpGet(url, domain, key, kHttpNoByteLimit, QStringLiteral("*"), false);
}

bool CHttpGetArray::TryStartWebFetch(const QString &url, const QString &domain, const QString &key)
{
    if (!HasRoomForFetch() || !HostWaitIsOver(url, key))
        return false;
    return StartHttpGet(url, domain, key, kHttpNoByteLimit, QStringLiteral("*"), true);
}

} // namespace quintor
