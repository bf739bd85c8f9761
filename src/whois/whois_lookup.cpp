#include "whois/whois_lookup.h"

#include "net/rdap_http.h"
#include "net/tld_table.h"
#include "platform/log.h"
#include "platform/settings_keys.h"
#include "whois/rdap_record.h"
#include "whois/site_ips.h"
#include "whois/whois_client.h"
#include "whois/whois_date.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace quintor {

const QString CWhoisLookupArray::kProbeSuffix = QStringLiteral("-nonexistent-probe-name.net");

namespace {

// The worker's writes to its lookup reach the owner through Qt's queue of posted events,
// whose lock ThreadSanitizer cannot see (Qt is not built with it); these two marks tell it
// about that hand-over. They cost nothing in other builds.
#if defined(__SANITIZE_THREAD__)
#define QUINTOR_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUINTOR_TSAN 1
#endif
#endif
#ifdef QUINTOR_TSAN
extern "C" void __tsan_release(void *addr);
extern "C" void __tsan_acquire(void *addr);
void announceHandOver(CWhoisLookup *lookup)
{
    __tsan_release(lookup);
}
void acceptHandOver(CWhoisLookup *lookup)
{
    __tsan_acquire(lookup);
}
#else
void announceHandOver(CWhoisLookup *) {}
void acceptHandOver(CWhoisLookup *) {}
#endif

bool isDns(const QString &server)
{
    return server.compare(kDnsPseudoServer, Qt::CaseInsensitive) == 0;
}

} // namespace

int WhoisQueryDeadlineSecs()
{
    const int secs = Setting::WhoisQueryDeadlineSecs.get();
    return secs > 0 ? secs : Setting::WhoisQueryDeadlineSecs.def;
}

QString ResolvesAnswerText(const QString &domain, const QString &address)
{
    return QStringLiteral(
               "The domain %1 resolves to an IP Address [%2].\n\nSo it is most likely not available for registration "
               "unless your ISP,\nnetwork administrator or you have setup the local network to resolve all host "
               "names.\n\nYou may use the 'App Settings' and disable the \"Minimize Whois Lookups\" option\nif you want "
               "the whois data instead this quick DNS based check.\n")
        .arg(domain, address);
}

CWhoisLookup::CWhoisLookup(QString domainName) : domain(std::move(domainName)), server(kComNetRegistryServer)
{
}

CWhoisLookupArray::CWhoisLookupArray(QObject *owner, Completion completion)
    : m_owner(owner), m_completion(std::move(completion))
{
}

CWhoisLookupArray::~CWhoisLookupArray()
{
    CancelAll();
}

int CWhoisLookupArray::FindWhoisLookup(const QString &domain) const
{
    for (size_t i = 0; i < m_lookups.size(); ++i) {
        if (m_lookups[i]->domain.compare(domain, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString CWhoisLookupArray::serverOf(const CWhoisLookup *lookup) const
{
    QMutexLocker lock(&m_fields);
    return lookup->server;
}

int CWhoisLookupArray::countOnServer(const QString &server) const
{
    QMutexLocker lock(&m_fields);
    int running = 0;
    for (const auto &l : m_lookups) {
        if (l->server.compare(server, Qt::CaseInsensitive) == 0)
            ++running;
    }
    return running;
}

bool CWhoisLookupArray::CanStartWhoisLookup(const QString &server) const
{
    const int global = GlobalWhoisMaxConnections();
    // A server that stopped answering is tried one lookup at a time until it answers again.
    const int limit = NoAnswerCount(server) > 0 ? 1 : global > 0 ? global : GetMaxConnections(server);
    if (countOnServer(server) >= limit)
        return false;
    return !IntervalEnd(server).isValid();
}

QDateTime CWhoisLookupArray::IntervalEnd(const QString &server) const
{
    const OleDateTime last = throttle.GetHostLastAccess(server);
    if (!IsPlausibleDate(last))
        return {};
    const int globalInterval = GlobalWhoisIntervalSecs();
    const int interval = std::max(globalInterval > 0 ? globalInterval : GetIntervalSecs(server), BackOffSecs(server));
    const QDateTime allowed = last.toDateTime().addSecs(interval);
    return allowed > OleDateTime::now().toDateTime() ? allowed : QDateTime();
}

int CWhoisLookupArray::BackOffSecs(const QString &server) const
{
    return m_backOffSecs.value(server.toLower(), 0);
}

void CWhoisLookupArray::RecordServerAnswer(const QString &server, bool refused)
{
    const QString key = server.toLower();
    if (!refused) {
        m_backOffSecs.remove(key);
        return;
    }
    const int globalInterval = GlobalWhoisIntervalSecs();
    const int own = globalInterval > 0 ? globalInterval : GetIntervalSecs(server);
    const int current = m_backOffSecs.value(key, own);
    m_backOffSecs.insert(key, std::clamp(current * 2, 1, kMaxBackOffSecs));
}

void CWhoisLookupArray::RecordNoAnswer(const QString &server, const QString &domain, const WhoisRecord &failure)
{
    RecordServerAnswer(server, true);
    Waiting &w = m_waiting[server.toLower()];
    w.since.insert(domain.toLower(), w.since.value(domain.toLower(), w.noAnswers));
    ++w.noAnswers;
    w.failure = failure;
}

int CWhoisLookupArray::NoAnswerCount(const QString &server) const
{
    const auto it = m_waiting.constFind(server.toLower());
    return it == m_waiting.constEnd() ? 0 : it->noAnswers;
}

bool CWhoisLookupArray::IsGivenUp(const QString &server, const QString &domain) const
{
    const auto it = m_waiting.constFind(server.toLower());
    if (it == m_waiting.constEnd() || it->noAnswers < kNoAnswerLimit)
        return false;
    const auto since = it->since.constFind(domain.toLower());
    return since != it->since.constEnd() && *since < it->noAnswers;
}

WhoisRecord CWhoisLookupArray::NoAnswerRecord(const QString &server) const
{
    return m_waiting.value(server.toLower()).failure;
}

void CWhoisLookupArray::EndWaiting(const QString &server, const QString &domain)
{
    const auto it = m_waiting.find(server.toLower());
    if (it != m_waiting.end())
        it->since.remove(domain.toLower());
}

QDateTime CWhoisLookupArray::takeEarliestIntervalEnd()
{
    return std::exchange(m_earliestIntervalEnd, QDateTime());
}

void CWhoisLookupArray::prepareReading(CWhoisLookup *lookup, const QString &tldServer)
{
    // The worker reads no settings: reading a server's value may first write its defaults to
    // the settings file, which belongs to this thread. (A pre-check that falls through is
    // started again as a lookup of its own, with the TLD server's settings.)
    lookup->parseSettings = WhoisParseSettings::Read(lookup->server);
    lookup->isRegistryServer = lookup->server.compare(tldServer, Qt::CaseInsensitive) == 0;
}

void CWhoisLookupArray::applyTldSettings(CWhoisLookup *lookup)
{
    lookup->server = GetWhoisServerForDomain(lookup->domain);
    lookup->commandLine = GetWhoisCommandLine(lookup->server);
    lookup->port = GetWhoisPort(lookup->server);
}

bool CWhoisLookupArray::StartWhoisLookup(const QString &domain, const QString &server, bool isAvailabilityCheck)
{
    return TryStartWhoisLookup(domain, server, isAvailabilityCheck) == Start::Started;
}

CWhoisLookupArray::Start CWhoisLookupArray::TryStartWhoisLookup(const QString &domain, const QString &server,
                                                                bool isAvailabilityCheck, QString *serverUsed)
{
    if (FindWhoisLookup(domain) >= 0)
        return Start::Wait;
    QString chosen = server;
    const bool whoisOnly = server.compare(kWhoisOnlyServer, Qt::CaseInsensitive) == 0;
    const bool fromTldList =
        whoisOnly || server.isEmpty() || server.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0;
    RdapPlan rdap;
    if (fromTldList)
        chosen = GetWhoisServerForDomain(domain);
    if (fromTldList && !whoisOnly)
        rdap = PlanRdapLookup(domain);
    // An RDAP lookup counts against the RDAP host's limit and interval, not the whois server's.
    const QString whoisServer = chosen;
    if (!rdap.url.isEmpty())
        chosen = rdap.host;
    if (serverUsed)
        *serverUsed = chosen;
    if (!isDns(chosen)) {
        // From its first try on, the name waits on the server: the server's failures to answer
        // count for it from here.
        Waiting &w = m_waiting[chosen.toLower()];
        const QString name = domain.toLower();
        if (!w.since.contains(name))
            w.since.insert(name, w.noAnswers);
        if (IsGivenUp(chosen, domain)) {
            w.since.remove(name);
            return Start::GivenUp;
        }
    }
    // An RDAP host that asked to be left alone past the query deadline is not waited for: its
    // lookups end throttled at once, and are asked again in their next turn.
    int heldSecs = 0;
    if (!rdap.url.isEmpty()) {
        const QDateTime until = m_retryAfterEnd.value(chosen.toLower());
        if (until.isValid() && OleDateTime::now().toDateTime().secsTo(until) > WhoisQueryDeadlineSecs())
            heldSecs = static_cast<int>(OleDateTime::now().toDateTime().secsTo(until));
    }
    if (heldSecs == 0 && !CanStartWhoisLookup(chosen)) {
        const QDateTime end = IntervalEnd(chosen);
        if (end.isValid() && (!m_earliestIntervalEnd.isValid() || end < m_earliestIntervalEnd))
            m_earliestIntervalEnd = end;
        return Start::Wait;
    }

    auto lookup = std::make_unique<CWhoisLookup>(domain);
    lookup->server = chosen;
    lookup->port = 43;
    lookup->commandLine.clear();
    if (fromTldList)
        applyTldSettings(lookup.get());
    lookup->isAvailabilityCheck = isAvailabilityCheck;
    lookup->receiveTimeoutMs = kWhoisLookupTimeoutMs;
    lookup->deadlineMs = WhoisQueryDeadlineSecs() * 1000;
    if (!isDns(lookup->server))
        lookup->request = PrepareWhoisRequest(domain, lookup->server, lookup->commandLine, lookup->port);
    // The TLD's server was read above when it was chosen; only an explicit one needs it now.
    prepareReading(lookup.get(), fromTldList ? whoisServer : GetWhoisServerForDomain(domain));
    lookup->planFailure = rdap.failure;
    if (fromTldList && rdap.url.isEmpty() && rdap.failure.isEmpty() &&
        whoisServer.compare(kUnknownWhoisServer, Qt::CaseInsensitive) == 0) {
        const qsizetype dot = domain.lastIndexOf(QLatin1Char('.'));
        lookup->noServiceReason = NoServiceReason(dot < 0 ? domain : domain.mid(dot + 1).toLower());
    }
    if (!rdap.url.isEmpty()) {
        lookup->whoisServer = lookup->server;
        lookup->server = rdap.host;
        lookup->rdapHost = rdap.host;
        lookup->rdapUrl = rdap.url;
        lookup->whoisFallback = rdap.protocol == LookupProtocol::Auto;
        lookup->hostHeldSecs = heldSecs;
    }
    CWhoisLookup *raw = lookup.get();
    {
        QMutexLocker lock(&m_fields);
        m_lookups.push_back(std::move(lookup));
    }
    raw->m_thread = std::thread([this, raw] { run(raw); });
    return Start::Started;
}

void CWhoisLookupArray::run(CWhoisLookup *lookup)
{
    auto report = [&](int status) {
        lookup->status = status;
        QPointer<QObject> owner = m_owner;
        if (!owner || lookup->m_cancel.isCancelled())
            return;
        // The handler runs on the owner's thread; this thread ends right after. A lookup
        // cancelled in the meantime is no longer listed and its report is dropped.
        announceHandOver(lookup);
        QMetaObject::invokeMethod(
            owner.data(),
            [this, lookup, status] {
                acceptHandOver(lookup);
                if (isListed(lookup))
                    m_completion(lookup, status);
            },
            Qt::QueuedConnection);
    };

    const QString &domain = lookup->domain;
    if (isDns(lookup->server)) {
        QString address;
        if (ResolveHostAddress(domain, address)) {
            if (!SiteIps::contains(address)) {
                // A resolver that answers every name makes every name look taken: a name that
                // surely does not exist shows it.
                const QString probe = MakeRandomToken() + kProbeSuffix;
                QString probeAddress;
                if (ResolveHostAddress(probe, probeAddress) && probeAddress.compare(address, Qt::CaseInsensitive) == 0)
                    SiteIps::add(address);
            }
            if (!SiteIps::contains(address)) {
                lookup->answer = ResolvesAnswerText(domain, address);
                lookup->address = address;
                lookup->record = ReadWhoisRecord(lookup->answer, lookup->parseSettings, lookup->isRegistryServer);
                report(WhoisAnswerReady);
                return;
            }
        }
        // No address worth believing: the whois server decides, under its own limits.
        report(WhoisPreCheckFellThrough);
        return;
    }
    if (lookup->m_cancel.isCancelled())
        return;
    if (!lookup->noServiceReason.isEmpty()) {
        // Nothing to ask: a fault of the set-up, not of a server, so it is not retried.
        lookup->failure = lookup->noServiceReason;
        lookup->record = ReadWhoisRecord(QString(), lookup->parseSettings, lookup->isRegistryServer);
        lookup->record.availability = kStatusSetupError;
        lookup->record.outcome = WhoisRecord::Outcome::Failed;
        lookup->record.kind = WhoisAnswerKind::Ordinary;
        lookup->record.failure = lookup->noServiceReason;
        lookup->record.evidence = lookup->noServiceReason;
        // Kept as the record's whois text, so that the raw whois pane says it too.
        lookup->answer = lookup->noServiceReason;
        lookup->record.answer = lookup->noServiceReason;
        report(WhoisAnswerReady);
        return;
    }
    if (!lookup->planFailure.isEmpty()) {
        fail(lookup, lookup->planFailure);
        report(WhoisQueryFailed);
        return;
    }
    if (lookup->askedNobody()) {
        lookup->retryAfterSecs = lookup->hostHeldSecs;
        const QString why = QStringLiteral("RDAP %1 asked not to be asked for another %2 s (Retry-After), past the "
                                           "query deadline")
                                .arg(lookup->rdapHost)
                                .arg(lookup->hostHeldSecs);
        lookup->record = RdapFailureRecord(WhoisAnswerKind::Throttled, why);
        lookup->failure = lookup->record.failure;
        report(WhoisAnswerReady);
        return;
    }
    if (!lookup->rdapUrl.isEmpty() && runRdap(lookup, report))
        return;
    if (lookup->m_cancel.isCancelled())
        return;
    QString answer;
    WhoisQueryStats stats;
    const bool ok = RunWhoisRequest(lookup->request, answer, lookup->receiveTimeoutMs, &stats, &lookup->m_cancel,
                                    lookup->deadlineMs);
    // A connection reset mid-answer leaves a cut text that could read as "not found", and a
    // server silent until the deadline said nothing: both count as no answer at all, which
    // the record reads as such.
    const bool reset = ok && stats.timedOut && stats.errorCode == ECONNRESET;
    const bool silent = !ok && stats.deadlinePassed && stats.bytesReceived == 0 && !lookup->m_cancel.isCancelled();
    const bool answered = ok || silent;
    if (ok && !reset)
        lookup->answer = answer;
    lookup->failure = reset ? QStringLiteral("the connection was reset mid-answer after %1 bytes")
                                  .arg(stats.bytesReceived)
                            : DescribeQueryProblem(ok, stats);
    // Read here rather than on the owner's thread, which a large answer would hold up.
    lookup->record = ReadWhoisRecord(answered ? lookup->answer : kLookupFailedText, lookup->parseSettings,
                                     lookup->isRegistryServer);
    lookup->record.failure = lookup->failure;
    if (reset || silent)
        lookup->record.evidence = lookup->failure;
    if (!answered)
        lookup->record.outcome = WhoisRecord::Outcome::Failed;
    lookup->noAnswer = !lookup->m_cancel.isCancelled() &&
                       (lookup->record.kind == WhoisAnswerKind::NoAnswer || (!ok && stats.bytesReceived == 0));
    report(answered ? WhoisAnswerReady : WhoisQueryFailed);
}

void CWhoisLookupArray::fail(CWhoisLookup *lookup, const QString &why)
{
    lookup->failure = why;
    lookup->record = ReadWhoisRecord(kLookupFailedText, lookup->parseSettings, lookup->isRegistryServer);
    lookup->record.failure = why;
    lookup->record.outcome = WhoisRecord::Outcome::Failed;
    // A whois server's not-found token says nothing about a lookup that could not be made
    // (RDAP chosen and no service known): it must never make the name look free.
    lookup->record.availability = kStatusTaken;
}

bool CWhoisLookupArray::runRdap(CWhoisLookup *lookup, const std::function<void(int)> &report)
{
    HttpGetRequest request;
    request.url = lookup->rdapUrl;
    request.receiveTimeoutMs = lookup->receiveTimeoutMs;
    request.deadlineMs = lookup->deadlineMs;
    const HttpGetResult got = HttpGet(request, &lookup->m_cancel);
    if (got.cancelled || lookup->m_cancel.isCancelled())
        return true; // nobody waits for the report
    RdapAnswer a = ReadRdapAnswer(got, request.url, lookup->domain);
    lookup->retryAfterSecs = a.retryAfterSecs;
    lookup->failure = a.failure;
    if (a.kind == RdapAnswer::Kind::Unreachable && lookup->whoisFallback) {
        qCDebug(lcWhois).noquote() << a.failure << "- asking whois at" << lookup->whoisServer;
        // The whois server has limits of its own: the owner starts that lookup as any other.
        report(WhoisRdapFellThrough);
        return true;
    }
    // Everything else is read in full. A failure (throttled, no answer, a bad answer) is read as
    // a whois refusal is: the host backs off and the name is asked again later; it never makes
    // the name look free or taken.
    if (a.kind == RdapAnswer::Kind::Registered || a.kind == RdapAnswer::Kind::NotFound)
        lookup->answer = a.record.answer;
    lookup->record = std::move(a.record);
    report(WhoisAnswerReady);
    return true;
}

bool CWhoisLookupArray::isListed(const CWhoisLookup *lookup) const
{
    QMutexLocker lock(&m_fields);
    for (const auto &l : m_lookups) {
        if (l.get() == lookup)
            return true;
    }
    return false;
}

bool CWhoisLookupArray::RemoveWhoisLookup(CWhoisLookup *lookup)
{
    std::unique_ptr<CWhoisLookup> owned;
    {
        QMutexLocker lock(&m_fields);
        for (auto it = m_lookups.begin(); it != m_lookups.end(); ++it) {
            if (it->get() == lookup) {
                owned = std::move(*it);
                m_lookups.erase(it);
                break;
            }
        }
    }
    if (!owned)
        return false;
    // Whatever else became of it, the server did not fail to answer: its names stop counting.
    if (!owned->noAnswer)
        m_waiting.remove(owned->server.toLower());
    if (!owned->server.isEmpty())
        throttle.RecordHostAccess(owned->server);
    if (!owned->rdapHost.isEmpty()) {
        // Capped: a server asking for days would hold its TLD's lookups that long.
        const int wait = std::min(owned->retryAfterSecs, 3600);
        if (wait > 0) {
            const QDateTime until = OleDateTime::now().toDateTime().addSecs(wait);
            throttle.RecordHostAccessAt(owned->rdapHost, OleDateTime::fromDateTime(until));
            m_retryAfterEnd.insert(owned->rdapHost.toLower(), until);
        } else if (owned->rdapHost.compare(owned->server, Qt::CaseInsensitive) != 0) {
            throttle.RecordHostAccess(owned->rdapHost);
        }
    }
    // The worker posted its report as its last act: joining waits only for it to return.
    if (owned->m_thread.joinable())
        owned->m_thread.join();
    return true;
}

void CWhoisLookupArray::CancelAll()
{
    std::vector<std::unique_ptr<CWhoisLookup>> all;
    {
        QMutexLocker lock(&m_fields);
        all.swap(m_lookups);
    }
    for (auto &l : all)
        l->m_cancel.cancel();
    for (auto &l : all) {
        if (l->m_thread.joinable())
            l->m_thread.join();
    }
}

} // namespace quintor
