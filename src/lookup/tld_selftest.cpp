/*
 * Tests how each TLD's lookups are read: a plan holds two queries, one for a name that should be
 * registered and one for a random name that should be free, each routed to RDAP or whois as a real
 * lookup would be. The queries pass through SelftestServerGate, which caps open connections per
 * host and spaces questions out, and RunTldSelftest judges whether both answers read as expected.
 * TldSelftestRun calls prepare to build plans, host limits and per-server groups, and then start,
 * whose worker threads pull plans from the groups. Results and the end of each worker are posted
 * as queued calls to the owner's thread, where the threads are joined and finished is emitted.
 */
#include "lookup/tld_selftest.h"

#include "net/rdap_http.h"
#include "platform/tcp_client.h"
#include "whois/rdap_record.h"
#include "whois/whois_lookup.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

namespace quintor {

// The name stored under the self-test key for this TLD, trimmed; when none is stored, "nic." plus
// the TLD, e.g. "nic.org" for "org".
QString SelftestRegisteredName(const QString &tld)
{
    const QString stored = ReadWhoisString(kSelftestNameKey, tld).trimmed();
    return stored.isEmpty() ? QStringLiteral("nic.") + tld : stored;
}

// Twenty random letters from a to z, used as the label of the name expected to be free.
QString RandomFreeLabel()
{
    QString label;
    for (int i = 0; i < 20; ++i)
        label += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return label;
}

// Copies the RDAP plan as it stands. Whois is prepared only when the plan did not fail and either
// there is no RDAP URL or the protocol is Auto, which allows whois as a fallback. With the
// unknown-server marker, whoisRequest stays empty, and askWhois then reports a failure without
// connecting.
SelftestQuery PrepareSelftestQuery(const QString &domain)
{
    SelftestQuery q;
    q.domain = domain;
    q.receiveTimeoutMs = kWhoisLookupTimeoutMs;
    q.deadlineMs = WhoisQueryDeadlineSecs() * 1000;
    const RdapPlan plan = PlanRdapLookup(domain);
    q.failure = plan.failure;
    q.rdapUrl = plan.url;
    q.rdapHost = plan.host;
    q.whoisFallback = plan.protocol == LookupProtocol::Auto;
    q.whoisServer = GetWhoisServerForDomain(domain);
    const bool whoisAsked = q.failure.isEmpty() && (q.rdapUrl.isEmpty() || q.whoisFallback);
    if (whoisAsked && q.whoisServer.compare(kUnknownWhoisServer, Qt::CaseInsensitive) != 0) {
        q.whoisRequest =
            PrepareWhoisRequest(domain, q.whoisServer, GetWhoisCommandLine(q.whoisServer), GetWhoisPort(q.whoisServer));
        q.parseSettings = WhoisParseSettings::Read(q.whoisServer);
    }
    return q;
}

// The kind is filled in only when the TLD table has an entry. A noServiceReason is set only when
// the free query has no RDAP URL, no planned failure and no known whois server; prepare gives such
// plans no group, so they are never asked.
TldSelftestPlan PlanTldSelftest(const QString &tld)
{
    TldSelftestPlan p;
    p.tld = tld;
    if (const TldEntry *entry = CurrentTldTable()->forDomain(tld)) {
        p.kind = entry->kind;
        p.kindKnown = true;
    }
    p.registered = PrepareSelftestQuery(SelftestRegisteredName(tld));
    p.free = PrepareSelftestQuery(RandomFreeLabel() + QLatin1Char('.') + tld);
    // The free name is always under the TLD itself, whatever the registered name is.
    const SelftestQuery &q = p.free;
    // The server shown for the TLD is the one its free query would use: the RDAP host, or the
    // whois server when there is no RDAP URL.
    p.server = q.rdapUrl.isEmpty() ? q.whoisServer : q.rdapHost;
    if (q.rdapUrl.isEmpty() && q.failure.isEmpty() &&
        q.whoisServer.compare(kUnknownWhoisServer, Qt::CaseInsensitive) == 0)
        p.noServiceReason = NoServiceReason(tld);
    return p;
}

namespace {

// Nanoseconds: an interval rounded to whole milliseconds could end a little early.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr qint64 kNsPerSec = 1000LL * 1000 * 1000;

// A lookup that said nothing about the name: never read as free.
WhoisRecord failedRecord(const QString &why)
{
    // Forced to Failed and taken, so neither check in RunTldSelftest can pass: both require
    // Outcome::Answered, and the free one also requires available.
    WhoisRecord r = ReadWhoisRecord(kLookupFailedText, WhoisParseSettings{}, true);
    r.outcome = WhoisRecord::Outcome::Failed;
    r.availability = kStatusTaken;
    r.failure = why;
    r.evidence = why;
    return r;
}

const QString &stoppedText()
{
    static const QString text = QStringLiteral("the self-test was stopped");
    return text;
}

} // namespace

// The intervals are durations on the steady clock: a long run must not stall, or hurry, when
// the wall clock is set.
SelftestServerGate::Host &SelftestServerGate::hostOf(const QString &host)
{
    // Keys are lowercased so that differently cased spellings share one counter. operator[] adds a
    // default Host on first use; limitOf uses find so that it adds nothing.
    return m_hosts[host.toLower()];
}

void SelftestServerGate::setLimits(const QString &host, int maxConnections, int intervalSecs)
{
    std::lock_guard lock(m_mutex);
    Host &h = hostOf(host);
    // A hand-edited 0 would never let a question out; the settings editor allows 1 at least.
    h.limit = std::max(1, maxConnections);
    // Negative intervals clamp to 0; e.g. 2 seconds becomes 2,000,000,000 ns.
    h.intervalNs = kNsPerSec * std::max(0, intervalSecs);
}

int SelftestServerGate::limitOf(const QString &host) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_hosts.find(host.toLower());
    return it == m_hosts.end() ? 1 : it->second.limit;
}

// Loops until cancelled, which returns false, or until a slot is free and notBeforeNs has passed,
// which takes the slot. With every slot taken, it waits for a notify from leave or cancel; when it
// is only too early, it waits out the remaining nanoseconds. Each wakeup, spurious or not,
// re-checks the conditions.
bool SelftestServerGate::enter(const QString &host)
{
    std::unique_lock lock(m_mutex);
    Host &h = hostOf(host);
    for (;;) {
        if (m_cancelled)
            return false;
        const qint64 now = steadyNs();
        if (h.open < h.limit && now >= h.notBeforeNs) {
            ++h.open;
            return true;
        }
        if (h.open >= h.limit)
            m_changed.wait(lock);
        else
            m_changed.wait_for(lock, std::chrono::nanoseconds(h.notBeforeNs - now));
    }
}

void SelftestServerGate::leave(const QString &host, int holdSecs)
{
    {
        std::lock_guard lock(m_mutex);
        Host &h = hostOf(host);
        // Clamped so that an unmatched leave cannot push the count below zero.
        h.open = std::max(0, h.open - 1);
        const qint64 now = steadyNs();
        // The next question waits for the latest of three times: the existing hold, the interval,
        // and the hold asked for. E.g. an interval of 2 s and a hold of 0 put the next question 2
        // s after this one ended.
        h.notBeforeNs = std::max({h.notBeforeNs, now + h.intervalNs, now + kNsPerSec * std::max(0, holdSecs)});
    }
    // Notified after the lock is released, so woken waiters can take the mutex at once.
    m_changed.notify_all();
}

void SelftestServerGate::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a waiter in enter cannot miss the flag between its check and its
        // wait.
        m_cancelled = true;
    }
    m_changed.notify_all();
}

bool SelftestServerGate::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

SelftestAnswer GatedSelftestSource::askWhois(const SelftestQuery &query)
{
    SelftestAnswer a;
    // An empty server means PrepareSelftestQuery prepared no whois request.
    if (query.whoisRequest.server.isEmpty()) {
        a.record = failedRecord(QStringLiteral("no whois server is known for %1").arg(query.domain));
        return a;
    }
    const QString &server = query.whoisServer;
    if (!m_gate.enter(server)) {
        a.record = failedRecord(stoppedText());
        return a;
    }
    QString text;
    WhoisQueryStats stats;
    QElapsedTimer timer;
    timer.start();
    const bool ok =
        RunWhoisRequest(query.whoisRequest, text, query.receiveTimeoutMs, &stats, &m_cancel, query.deadlineMs);
    a.elapsedMs = timer.elapsed();
    // The slot is given back before the reply is parsed, so other workers do not wait for the
    // parsing.
    m_gate.leave(server);
    if (m_cancel.isCancelled()) {
        a.record = failedRecord(stoppedText());
        return a;
    }
    // Read as a lookup reads it: an answer cut by a reset says nothing, a server silent until
    // the deadline is a server that did not answer, a refused connection a failure.
    const bool reset = ok && stats.timedOut && stats.errorCode == ECONNRESET;
    const bool silent = !ok && stats.deadlinePassed && stats.bytesReceived == 0;
    const bool answered = ok || silent;
    a.record = ReadWhoisRecord(answered && !reset ? text : kLookupFailedText, query.parseSettings, true);
    a.record.failure =
        reset ? QStringLiteral("the connection was reset mid-answer after %1 bytes").arg(stats.bytesReceived)
              : DescribeQueryProblem(ok, stats);
    if (reset || silent)
        a.record.evidence = a.record.failure;
    // A silent server keeps the outcome the parser gave to the empty text; only an unanswered or
    // reset dialogue is forced to Failed.
    if (!answered || reset)
        a.record.outcome = WhoisRecord::Outcome::Failed;
    return a;
}

// A planned failure answers at once, and a query without an RDAP URL goes to whois. Otherwise the
// RDAP host is asked through the gate. Registered and NotFound answers are used as they are.
// Unreachable falls back to whois when the plan allows it; Failed, and Unreachable without a
// fallback, keep RDAP's own record.
SelftestAnswer GatedSelftestSource::ask(const SelftestQuery &query)
{
    SelftestAnswer a;
    if (!query.failure.isEmpty()) {
        a.record = failedRecord(query.failure);
        return a;
    }
    if (query.rdapUrl.isEmpty())
        return askWhois(query);

    if (!m_gate.enter(query.rdapHost)) {
        a.record = failedRecord(stoppedText());
        return a;
    }
    HttpGetRequest request;
    request.url = query.rdapUrl;
    request.receiveTimeoutMs = query.receiveTimeoutMs;
    request.deadlineMs = query.deadlineMs;
    QElapsedTimer timer;
    timer.start();
    const HttpGetResult got = HttpGet(request, &m_cancel);
    a.elapsedMs = timer.elapsed();
    // As a lookup does: a wait the server asked for holds its next question (an hour at most).
    m_gate.leave(query.rdapHost, std::min(got.retryAfterSecs, 3600));
    if (got.cancelled || m_cancel.isCancelled()) {
        a.record = failedRecord(stoppedText());
        return a;
    }
    RdapAnswer answer = ReadRdapAnswer(got, request.url, query.domain);
    switch (answer.kind) {
    case RdapAnswer::Kind::Registered:
    case RdapAnswer::Kind::NotFound:
        a.record = std::move(answer.record);
        return a;
    case RdapAnswer::Kind::Failed:
        break;
    case RdapAnswer::Kind::Unreachable:
        if (query.whoisFallback) {
            // The whois server has limits of its own; the RDAP host's connection is given back first.
            SelftestAnswer whois = askWhois(query);
            const QString note = answer.failure + QStringLiteral("; whois asked instead");
            whois.record.failure =
                whois.record.failure.isEmpty() ? note : note + QStringLiteral("; ") + whois.record.failure;
            // The time reported covers both the RDAP attempt and the whois one.
            whois.elapsedMs += a.elapsedMs;
            return whois;
        }
        break;
    }
    a.record = std::move(answer.record);
    return a;
}

// Both queries go through the same source, one after the other. The detail flags (expiry, created,
// registrar, name servers) come only from the registered name's answer, and only when it was
// answered.
TldSelftestResult RunTldSelftest(const TldSelftestPlan &plan, SelftestSource &source)
{
    TldSelftestResult r;
    r.tld = plan.tld;
    r.kind = plan.kind;
    r.kindKnown = plan.kindKnown;
    r.server = plan.server;
    r.registeredName = plan.registered.domain;
    r.freeName = plan.free.domain;
    r.registered = source.ask(plan.registered);
    r.free = source.ask(plan.free);
    const WhoisRecord &taken = r.registered.record;
    const bool answered = taken.outcome == WhoisRecord::Outcome::Answered;
    // Any form of "taken" is right for the registered name; a registry may also hold its own
    // name back as reserved.
    r.registeredReadRight =
        answered && (taken.availability.startsWith(kStatusTaken) || taken.availability == kStatusReserved);
    r.freeReadRight =
        r.free.record.outcome == WhoisRecord::Outcome::Answered && r.free.record.availability == kStatusAvailable;
    r.hasExpiry = answered && taken.expiry.isValid();
    r.hasCreated = answered && taken.created.isValid();
    r.hasRegistrar = answered && !taken.registrar.isEmpty();
    r.hasNameServers = answered && !taken.nameServers.isEmpty();
    return r;
}

TldSelftestRun::TldSelftestRun(QObject *parent) : QObject(parent) {}

TldSelftestRun::~TldSelftestRun()
{
    // Cancelling first wakes workers that are waiting in the gate or on a question, so the joins
    // can return.
    cancel();
    for (auto &w : m_workers) {
        if (w->thread.joinable())
            w->thread.join();
    }
}

// Must not run while a test is running. TLDs are deduplicated case-insensitively, keeping the
// first spelling. Each host's limits are set once: a global value above 0 overrides the host's own
// setting. Plans are grouped by their lowercased server, in the order each server is first seen.
void TldSelftestRun::prepare(const QStringList &tlds)
{
    Q_ASSERT(!m_running);
    m_plans.clear();
    m_groups.clear();
    QSet<QString> seen;
    for (const QString &tld : tlds) {
        if (seen.contains(tld.toLower()))
            continue;
        seen.insert(tld.toLower());
        m_plans << PlanTldSelftest(tld);
    }

    // Every host a question may go to, with its limits read as a lookup reads them.
    const int globalMax = GlobalWhoisMaxConnections();
    const int globalInterval = GlobalWhoisIntervalSecs();
    QSet<QString> limited;
    auto limit = [&](const QString &host) {
        if (host.isEmpty() || limited.contains(host.toLower()))
            return;
        limited.insert(host.toLower());
        m_gate.setLimits(host, globalMax > 0 ? globalMax : GetMaxConnections(host),
                         globalInterval > 0 ? globalInterval : GetIntervalSecs(host));
    };
    QHash<QString, qsizetype> groupOf;
    for (qsizetype i = 0; i < m_plans.size(); ++i) {
        const TldSelftestPlan &p = m_plans.at(i);
        if (!p.noServiceReason.isEmpty())
            continue;
        for (const SelftestQuery *q : {&p.registered, &p.free}) {
            limit(q->rdapHost);
            // The whois server gets limits only when a whois request was prepared for it.
            if (!q->whoisRequest.server.isEmpty())
                limit(q->whoisServer);
        }
        const QString key = p.server.toLower();
        auto it = groupOf.find(key);
        if (it == groupOf.end()) {
            it = groupOf.insert(key, static_cast<qsizetype>(m_groups.size()));
            // A new group takes the limit the gate now holds for its server, with nothing pending
            // and both counters at 0.
            m_groups.push_back(Group{p.server, m_gate.limitOf(p.server), {}, 0, 0});
        }
        m_groups[static_cast<size_t>(*it)].pending << static_cast<int>(i);
    }
}

void TldSelftestRun::start(int parallel)
{
    Q_ASSERT(!m_running && m_workers.empty());
    m_running = true;
    qsizetype toAsk = 0;
    for (const Group &g : m_groups)
        toAsk += g.pending.size();
    // At least one worker, and never more than the number of plans: parallel 8 with 3 plans gives
    // 3 workers, and parallel 0 gives 1.
    const int workers = static_cast<int>(std::min<qsizetype>(std::max(1, parallel), toAsk));
    if (workers == 0) {
        // Queued, so that finished is emitted after start returns, just as it is when workers end.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_running = false;
                emit finished(!m_cancelled);
            },
            Qt::QueuedConnection);
        return;
    }
    // Every worker exists before the first starts, so that cancel reaches all of them.
    for (int i = 0; i < workers; ++i) {
        auto w = std::make_unique<Worker>();
        w->cancel = std::make_unique<CancelToken>();
        m_workers.push_back(std::move(w));
    }
    for (auto &w : m_workers) {
        Worker *raw = w.get();
        // The Worker stays owned by m_workers until destruction, so the raw pointer outlives the
        // thread.
        raw->thread = std::thread([this, raw] { work(raw); });
    }
}

void TldSelftestRun::cancel()
{
    // The flag is read by workerDone to decide what finished reports.
    m_cancelled = true;
    // The tokens first: a worker the gate wakes must find its question cut.
    for (auto &w : m_workers)
        w->cancel->cancel();
    m_gate.cancel();
}

// Gives back the slot of the group the caller just finished, then picks the group with the most
// plans left among those below their limit; on a tie, the earlier group wins. E.g. A with 5 left
// at its limit of 1 loses to B with 2 left, 0 working and a limit of 2. Returns -1 when the run is
// cancelled or no group qualifies, and the worker then ends.
int TldSelftestRun::takeNext(int &group)
{
    std::lock_guard lock(m_queueMutex);
    if (group >= 0)
        --m_groups[static_cast<size_t>(group)].working;
    group = -1;
    if (m_gate.isCancelled())
        return -1;
    qsizetype mostLeft = 0;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        const Group &g = m_groups[i];
        const qsizetype left = g.pending.size() - g.next;
        if (left > mostLeft && g.working < g.limit) {
            mostLeft = left;
            group = static_cast<int>(i);
        }
    }
    if (group < 0)
        return -1;
    Group &g = m_groups[static_cast<size_t>(group)];
    ++g.working;
    return g.pending.at(g.next++);
}

void TldSelftestRun::work(Worker *worker)
{
    GatedSelftestSource source(m_gate, *worker->cancel);
    int group = -1;
    // Passing group back into takeNext releases that group's slot before the next plan is taken.
    for (int index = takeNext(group); index >= 0; index = takeNext(group)) {
        TldSelftestResult result = RunTldSelftest(m_plans.at(index), source);
        // A TLD whose question was cut says nothing about its settings.
        if (worker->cancel->isCancelled() || m_gate.isCancelled())
            break;
        // The result is moved into the call and emitted on the owner's thread.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { emit tldTested(result); }, Qt::QueuedConnection);
    }
    // Only a break leaves a group still held; a normal end has already released it in takeNext,
    // which set group to -1.
    if (group >= 0) {
        std::lock_guard lock(m_queueMutex);
        --m_groups[static_cast<size_t>(group)].working;
    }
    // The last act of the thread: the owner joins it.
    QMetaObject::invokeMethod(
        this, [this, worker] { workerDone(worker); }, Qt::QueuedConnection);
}

// Runs on the owner's thread after the worker posted its last call, so the join does not wait on
// work. finished is emitted once, when the last worker is done, and reports true unless cancel was
// called.
void TldSelftestRun::workerDone(Worker *worker)
{
    if (worker->thread.joinable())
        worker->thread.join();
    worker->done = true;
    const bool all = std::all_of(m_workers.cbegin(), m_workers.cend(), [](const auto &w) { return w->done; });
    if (!all)
        return;
    m_running = false;
    emit finished(!m_cancelled);
}

} // namespace quintor
