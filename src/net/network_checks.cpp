/*
 * Runs DNS, MX and ping checks for domains on worker threads and brings each result back to the
 * owner's thread. The Run functions do the blocking work: ResolveCheckAddress converts an IDN name
 * to ASCII before the IPv4 lookup, and a ping sends its echoes in parallel. CNetworkCheckArray
 * wraps each request in a Job with a new serial, lists it under the mutex and starts its thread.
 * The worker stores its result in the Job under the same mutex and queues finished(serial) on the
 * owner, which unlists the job, joins its thread and calls the matching handler. CancelAll takes
 * the whole list, sets every cancel flag and joins every thread, so none of those jobs reaches a
 * handler.
 */
#include "net/network_checks.h"

#include "net/icmp_echo.h"
#include "net/net_text.h"
#include "platform/code_page.h"
#include "platform/dns_resolver.h"
#include "platform/tcp_client.h"

#include <QMutexLocker>

#include <arpa/inet.h>

#include <array>
#include <utility>

namespace quintor {

int CNetworkTests::average() const
{
    return PingAverage(echoTimes);
}

bool ResolveCheckAddress(const QString &name, QString &address)
{
    // The Punycode form is used only when at least one label needed encoding; a plain ASCII name
    // goes to the resolver as written.
    const IdnResult idn = EncodeIdnName(name);
    quint32 addr = 0;
    if (!resolveIPv4(toAnsi(idn.encoded ? idn.ascii : name), &addr))
        return false;
    // address is written only on success, so a caller's preset "-" survives a failed lookup, which
    // RunMxCheck relies on.
    address = ipv4ToText(addr);
    return true;
}

namespace {

// The reverse name of a dotted address; fallback when it has none.
QString reverseOf(const QString &address, const QString &fallback)
{
    in_addr a{};
    // Text that is not a dotted IPv4 address gives the fallback without any query.
    if (inet_pton(AF_INET, address.toLatin1().constData(), &a) != 1)
        return fallback;
    QString host;
    return reverseName(a.s_addr, &host) ? host : fallback;
}

} // namespace

DnsCheckResult RunDnsCheck(const QString &domain, const QString &name)
{
    DnsCheckResult r;
    r.domain = domain;
    r.name = name;
    // When the name does not resolve, address and reverseName both keep their "-" defaults.
    if (ResolveCheckAddress(name, r.address))
        r.reverseName = reverseOf(r.address, QStringLiteral("-"));
    return r;
}

MxCheckResult RunMxCheck(const QString &domain, const std::atomic<bool> *cancel)
{
    MxCheckResult r;
    r.domain = domain;
    const IdnResult idn = EncodeIdnName(domain);
    QList<MxRecord> records;
    // A failed query gives a result with no exchangers, the same as a domain that has none.
    if (!lookupMx(toAnsi(idn.encoded ? idn.ascii : domain), &records))
        return r;
    for (const MxRecord &mx : records) {
        // The cap counts stored entries, so skipped empty hosts do not use it up: with 12 records
        // of which the first is empty, records 2 to 11 are kept.
        if (r.names.size() >= kMaxMxRecords || (cancel && cancel->load()))
            break;
        if (mx.host.isEmpty())
            continue;
        // Stays "-" when the exchanger does not resolve.
        QString address = QStringLiteral("-");
        ResolveCheckAddress(mx.host, address);
        // The three lists grow together, so index i of names, preferences and addresses describes
        // one exchanger.
        r.names << mx.host;
        r.preferences << mx.preference;
        r.addresses << address;
    }
    return r;
}

CNetworkTests RunPing(const QString &domain, const std::atomic<bool> *cancel)
{
    CNetworkTests job;
    job.target = domain;
    QString address;
    in_addr a{};
    // The address is parsed back to binary for SendIcmpEcho; if either step fails, the result
    // holds the single -1 entry.
    if (!ResolveCheckAddress(domain, address) || inet_pton(AF_INET, address.toLatin1().constData(), &a) != 1) {
        job.echoTimes << -1;
        job.replyAddresses << QString();
        job.replyNames << QString();
        return job;
    }
    job.address = address;
    // Each echo on a thread of its own, so that three lost echoes take one time-out, not three.
    std::array<EchoReply, 3> replies;
    std::array<QString, 3> names;
    std::array<std::thread, 3> echoes;
    // job.echoes is capped by the three slots: with 5 only three echoes are sent, and with 0 none
    // are sent and the lists stay empty.
    const int count = std::min<int>(job.echoes, static_cast<int>(replies.size()));
    for (int i = 0; i < count; ++i) {
        // Each thread writes only its own slot of replies and names, so they need no lock; the
        // joins below make the writes visible before they are read.
        echoes[static_cast<size_t>(i)] = std::thread([&, i] {
            const auto at = static_cast<size_t>(i);
            replies[at] = SendIcmpEcho(a.s_addr, job.ttl, kEchoTimeoutMs, cancel);
            // A successful echo whose reply address has no reverse name gives an empty name; a
            // failed echo gives "-".
            names[at] = replies[at].ok ? reverseOf(replies[at].replyAddress, QString()) : QStringLiteral("-");
        });
    }
    // Every started thread is joined before the arrays and job go out of scope, since each lambda
    // refers to them.
    for (int i = 0; i < count; ++i)
        echoes[static_cast<size_t>(i)].join();
    for (int i = 0; i < count; ++i) {
        const EchoReply &reply = replies[static_cast<size_t>(i)];
        job.echoTimes << (reply.ok ? reply.roundTripMs : -1);
        job.replyAddresses << reply.replyAddress;
        job.replyNames << names[static_cast<size_t>(i)];
        // Any refused echo sets notPermitted; when several are refused, the errno of the last one
        // is kept.
        if (reply.permissionDenied) {
            job.notPermitted = true;
            job.socketError = reply.socketError;
        }
    }
    return job;
}

struct CNetworkCheckArray::Job
{
    Kind kind = Kind::Dns;
    // Reports name their job by this, never by address: a cancelled job's late report must
    // not be taken for a new job that happens to live at the same address.
    quint64 serial = 0;
    QString domain;
    QString name;
    std::thread thread;
    std::atomic<bool> cancel{false};
    // Written by the worker under the array's lock as its last act but one.
    DnsCheckResult dns;
    MxCheckResult mx;
    CNetworkTests ping;
};

CNetworkCheckArray::CNetworkCheckArray(QObject *owner, Handlers handlers)
    : m_owner(owner), m_handlers(std::move(handlers))
{
}

CNetworkCheckArray::~CNetworkCheckArray()
{
    CancelAll();
}

int CNetworkCheckArray::count(Kind kind) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const auto &j : m_jobs) {
        if (j->kind == kind)
            ++n;
    }
    return n;
}

bool CNetworkCheckArray::anyRunning() const
{
    QMutexLocker lock(&m_mutex);
    return !m_jobs.empty();
}

bool CNetworkCheckArray::StartDnsCheck(const QString &domain, const QString &name)
{
    auto job = std::make_unique<Job>();
    job->kind = Kind::Dns;
    job->domain = domain;
    job->name = name;
    start(std::move(job));
    return true;
}

bool CNetworkCheckArray::StartMxCheck(const QString &domain)
{
    auto job = std::make_unique<Job>();
    job->kind = Kind::Mx;
    job->domain = domain;
    job->name = domain;
    start(std::move(job));
    return true;
}

bool CNetworkCheckArray::StartPing(const QString &domain)
{
    // Counted at the time of the call; a refused ping starts nothing.
    if (pingRunning() >= kMaxPingJobs)
        return false;
    auto job = std::make_unique<Job>();
    job->kind = Kind::Ping;
    job->domain = domain;
    job->name = domain;
    start(std::move(job));
    return true;
}

void CNetworkCheckArray::start(std::unique_ptr<Job> job)
{
    // raw stays valid after the move because the list owns the Job until finished or CancelAll
    // takes it, and both join the thread before the Job is destroyed.
    Job *raw = job.get();
    {
        QMutexLocker lock(&m_mutex);
        // Serials start at 1 and only grow, so a late report never matches a later job.
        job->serial = ++m_lastSerial;
        m_jobs.push_back(std::move(job));
    }
    // Assigned after the lock is released; finished runs on the owner's thread, the one calling
    // start, so it cannot reach this thread member before the assignment ends.
    raw->thread = std::thread([this, raw] { run(raw); });
}

void CNetworkCheckArray::run(Job *job)
{
    // Built in locals and moved in under the lock, so the long work holds no lock.
    DnsCheckResult dns;
    MxCheckResult mx;
    CNetworkTests ping;
    switch (job->kind) {
    case Kind::Dns:
        dns = RunDnsCheck(job->domain, job->name);
        break;
    case Kind::Mx:
        mx = RunMxCheck(job->domain, &job->cancel);
        break;
    case Kind::Ping:
        ping = RunPing(job->domain, &job->cancel);
        break;
    }
    {
        QMutexLocker lock(&m_mutex);
        // Only the member for this job's kind is filled; the other two stay default.
        job->dns = std::move(dns);
        job->mx = std::move(mx);
        job->ping = std::move(ping);
    }
    QPointer<QObject> owner = m_owner;
    // A destroyed owner or a cancelled job posts nothing; the thread just ends and is joined by
    // CancelAll, which the destructor calls.
    if (!owner || job->cancel.load())
        return;
    // Queued, never blocking: a shutdown joining this thread on the owner's thread would
    // wait for a handler that cannot run.
    QMetaObject::invokeMethod(
        owner.data(), [this, serial = job->serial] { finished(serial); }, Qt::QueuedConnection);
}

void CNetworkCheckArray::finished(quint64 serial)
{
    // The job is taken out under the lock, while the join and the handler run outside it, so a
    // handler can start new jobs without blocking on m_mutex.
    std::unique_ptr<Job> owned;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
            if ((*it)->serial == serial) {
                owned = std::move(*it);
                m_jobs.erase(it);
                break;
            }
        }
    }
    // A job cancelled after it posted its report is no longer listed: the report is dropped.
    if (!owned)
        return;
    // The worker posted this report as its last act, so the join waits at most for its return.
    if (owned->thread.joinable())
        owned->thread.join();
    // A kind with no handler set has its result dropped.
    switch (owned->kind) {
    case Kind::Dns:
        if (m_handlers.dns)
            m_handlers.dns(owned->dns);
        break;
    case Kind::Mx:
        if (m_handlers.mx)
            m_handlers.mx(owned->mx);
        break;
    case Kind::Ping:
        if (m_handlers.ping)
            m_handlers.ping(owned->ping);
        break;
    }
}

void CNetworkCheckArray::CancelAll()
{
    std::vector<std::unique_ptr<Job>> all;
    {
        QMutexLocker lock(&m_mutex);
        // The list is emptied at once, so reports already queued find no serial in finished and
        // are dropped.
        all.swap(m_jobs);
    }
    // All flags are set before any join, so the jobs wind down together rather than one after
    // another.
    for (auto &j : all)
        j->cancel.store(true);
    for (auto &j : all) {
        if (j->thread.joinable())
            j->thread.join();
    }
}

} // namespace quintor
