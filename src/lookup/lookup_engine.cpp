/*
 * Runs the lookup queue for one document. The Queue methods add an item only when the domain
 * table's stamp column says a lookup is due. A poll tick, or a pass posted as a queued call, hands
 * up to m_pollFrequency items to the starter registered for each item's kind; an item a starter
 * refuses goes back to the end of the queue. The whois, DNS, MX, ping and HTTP completion handlers
 * store results in the document, raise alerts and call slotFreed. slotFreed arms the wake timer
 * for the earliest server interval end and either posts another pass or emits lookupsDone. Passes
 * never nest: m_inTick, m_inPass and m_passPosted turn requests made during a pass into one later
 * pass. When the queue is empty, the automatic monitor feeds two table rows per tick.
 */
#include "lookup/lookup_engine.h"

#include "data/document.h"
#include "lookup/domain_finder.h"
#include "lookup/network_results.h"
#include "lookup/web_lookups.h"
#include "net/icmp_echo.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "whois/whois_date.h"
#include "whois/whois_settings.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quintor {

namespace {

// Used only to name the poll timer.
constexpr int kTimerId = 2107;

// The comparison ignores case; results from this pseudo server are kept apart from real whois
// servers throughout the engine.
bool isDns(const QString &server)
{
    return server.compare(kDnsPseudoServer, Qt::CaseInsensitive) == 0;
}

// Lower-cased, so "WHOIS.X" and "whois.x" share one retry count; the space separates server from
// domain.
QString retryKey(const QString &server, const QString &domain)
{
    return server.toLower() + QLatin1Char(' ') + domain.toLower();
}

} // namespace

// Each helper member gets a callback into this engine, so its completions arrive at the On...
// handlers.
CLookupEngine::CLookupEngine(CVelmarDoc *document, QObject *parent)
    : QObject(parent), m_doc(nullptr),
      m_whoisLookups(this, [this](CWhoisLookup *l, int status) { OnWhoisLookupDone(status, l); }),
      m_netChecks(this, {[this](const DnsCheckResult &r) { OnDnsResult(r); },
                         [this](const MxCheckResult &r) { OnMxResult(r); },
                         [this](const CNetworkTests &job) { OnPingResult(job); }}),
      m_http(this, [this](const HttpResult &r) { OnHttpResult(r); })
{
    // The number of items one pass handles; a setting of 200 gives 100 and a setting of 1 gives 4.
    m_pollFrequency = std::clamp(Setting::PollFrequency.get(), 4, 100);
    m_timer.setObjectName(QStringLiteral("lookup timer %1").arg(kTimerId));
    connect(&m_timer, &QTimer::timeout, this, &CLookupEngine::OnLookupTick);
    // Precise: a coarse timer may fire a little early, before the interval has ended.
    m_wakeTimer.setSingleShot(true);
    m_wakeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_wakeTimer, &QTimer::timeout, this, &CLookupEngine::requestDispatch);
    // Whois and Avail share startWhois; the flag makes the lookup an availability check.
    setStarter(LookupKind::Whois, [this](const QString &d, const QString &p) { return startWhois(d, p, false); });
    setStarter(LookupKind::Avail, [this](const QString &d, const QString &p) { return startWhois(d, p, true); });
    installNetworkCheckStarters();
    installHttpStarters();
    installAlertDelivery();
    // Last, so that the project connection and the cleared alerts apply to the document given.
    setDocument(document);
}

CLookupEngine::~CLookupEngine()
{
    // Stops both timers and cancels every running job before the members go away.
    Shutdown();
}

void CLookupEngine::setDocument(CVelmarDoc *document)
{
    // Only this engine's connections to the old document are cut, so that document's project
    // changes no longer clear these alerts.
    if (m_doc)
        disconnect(m_doc, &CVelmarDoc::projectChanged, this, nullptr);
    m_doc = document;
    // Alerts belong to the project they were raised for.
    m_alerts.clear();
    m_expiryAlerts.clear();
    if (m_doc)
        connect(m_doc, &CVelmarDoc::projectChanged, this, [this] {
            m_alerts.clear();
            m_expiryAlerts.clear();
        });
}

void CLookupEngine::installNetworkCheckStarters()
{
    // The dispatcher hands a DNS item over as "www." + domain when "Append WWW for DNS
    // Check" is on; the result belongs to the domain's own row all the same.
    setStarter(LookupKind::Dns, [this](const QString &name, const QString &) {
        QString domain = name;
        if (Setting::AppendWww.isOn() && domain.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
            domain.remove(0, 4);
        return m_netChecks.StartDnsCheck(domain, name);
    });
    setStarter(LookupKind::Mx,
               [this](const QString &domain, const QString &) { return m_netChecks.StartMxCheck(domain); });
    setStarter(LookupKind::Ping,
               [this](const QString &domain, const QString &) { return m_netChecks.StartPing(domain); });
}

void CLookupEngine::OnDnsResult(const DnsCheckResult &result)
{
    int row = -1;
    if (m_doc)
        row = StoreIpResult(*m_doc, m_alerts, result.domain, result.address);
    // row is -1 without a document or a row, and networkCheckDone then reports no columns.
    networkCheckDone(LookupKind::Dns, result.domain, row, {Col::IP, StampColumn::Dns});
}

void CLookupEngine::OnMxResult(const MxCheckResult &result)
{
    int row = -1;
    QStringList columns;
    if (m_doc) {
        row = StoreMxResult(*m_doc, result.domain, result.names, result.addresses);
        // Always at least the first MX pair, even when no names came back; three names give
        // Mx(1)..Mx(3) and MxIp(1)..MxIp(3), plus the stamp column.
        const int n = std::max<int>(1, static_cast<int>(result.names.size()));
        for (int i = 1; i <= n; ++i)
            columns << NetColumn::Mx(i) << NetColumn::MxIp(i);
        columns << StampColumn::Mx;
    }
    networkCheckDone(LookupKind::Mx, result.domain, row, columns);
}

void CLookupEngine::OnPingResult(const CNetworkTests &job)
{
    // m_pingRefusalShown is set here and never cleared in this file, so the message shows at most
    // once per engine.
    if (job.notPermitted && !m_pingRefusalShown) {
        m_pingRefusalShown = true;
        showMessage(PingNotPermittedText(job.socketError), Prompt::Error);
    }
    int row = -1;
    if (m_doc)
        row = StorePingResult(*m_doc, m_alerts, job.target, job.average());
    networkCheckDone(LookupKind::Ping, job.target, row, {NetColumn::PingTime, StampColumn::Ping});
}

void CLookupEngine::networkCheckDone(const QString &kind, const QString &domain, int row, const QStringList &columns)
{
    // An empty column list tells listeners that nothing was stored; slotFreed then lets the queue
    // move on.
    emit networkCheckStored(kind, domain, row >= 0 ? columns : QStringList());
    slotFreed();
}

void CLookupEngine::setPaused(bool paused)
{
    // Setting the same value again emits nothing.
    if (paused == m_paused)
        return;
    m_paused = paused;
    // Unpausing asks for a pass at once rather than waiting for the next tick.
    if (!m_paused)
        requestDispatch();
    emit statusChanged();
}

void CLookupEngine::setStarter(const QString &kind, Starter starter)
{
    // Kinds are keyed lower-cased, and dispatch lower-cases before looking up, so kind matching
    // ignores case; a second starter for a kind replaces the first.
    m_starters.insert(kind.toLower(), std::move(starter));
    updateSupportedMask();
}

// The bits of the kinds that have starters, less the web lookups whose service is currently
// unavailable.
quint32 CLookupEngine::SupportedLookupMask() const
{
    // A service without an address is switched off for as long as its setting stays empty.
    return m_supportedMask & ~UnavailableWebLookupBits();
}

void CLookupEngine::updateSupportedMask()
{
    quint32 mask = 0;
    // A whois starter enables both the plain and the forced whois bits.
    if (m_starters.contains(LookupKind::Whois.toLower()))
        mask |= LOOKUP_WHOIS | LOOKUP_WHOIS_FORCED;
    const std::pair<const QString *, quint32> kinds[] = {{&LookupKind::Dns, LOOKUP_DNS},
                                                         {&LookupKind::Ping, LOOKUP_PING},
                                                         {&LookupKind::Mx, LOOKUP_MX},
                                                         {&LookupKind::HomePage, LOOKUP_HOMEPAGE}};
    for (const auto &[kind, bit] : kinds) {
        if (m_starters.contains(kind->toLower()))
            mask |= bit;
    }
    for (const WebLookupKind &kind : WebLookupKinds()) {
        if (m_starters.contains(kind.key.toLower()))
            mask |= kind.bit;
    }
    m_supportedMask = mask;
}

int CLookupEngine::clampedPollInterval()
{
    // Milliseconds, kept between 500 and 5000.
    return std::clamp(Setting::PollInterval.get(), 500, 5000);
}

void CLookupEngine::startTimer()
{
    // Clears the flag Shutdown set, so requestDispatch and wakeAt work again after a restart.
    m_shutDown = false;
    m_timer.start(clampedPollInterval());
}

void CLookupEngine::stopTimer()
{
    m_timer.stop();
}

bool CLookupEngine::AddToLookupQueue(const QString &kind, const QString &domain, const QString &param, bool front)
{
    return m_queue.AddToLookupQueue(kind, domain, param, front);
}

bool CLookupEngine::QueueWhoisLookup(const QString &domain, const QString &param, bool front, bool force)
{
    // No document means nothing is queued; force is handed to WhoisDueMinutes.
    if (!m_doc || !IsLookupDue(m_doc->domains(), domain, StampColumn::Whois, WhoisDueMinutes(m_automatic, force)))
        return false;
    return AddToLookupQueue(LookupKind::Whois, domain, param, front);
}

bool CLookupEngine::QueueDnsCheck(const QString &domain, bool front)
{
    // With m_forceNetworkChecks set, -1 is passed as the due interval in place of the automatic
    // one; the ping, MX and home page queues do the same.
    const int due = m_forceNetworkChecks ? -1 : DnsDueMinutes(m_automatic);
    if (!m_doc || !IsLookupDue(m_doc->domains(), domain, StampColumn::Dns, due))
        return false;
    // Network checks take no parameter; "-" fills its place and the starters ignore it.
    return AddToLookupQueue(LookupKind::Dns, domain, QStringLiteral("-"), front);
}

bool CLookupEngine::QueuePingCheck(const QString &domain, bool front)
{
    const int due = m_forceNetworkChecks ? -1 : PingDueMinutes(m_automatic);
    if (!m_doc || !IsLookupDue(m_doc->domains(), domain, StampColumn::Ping, due))
        return false;
    return AddToLookupQueue(LookupKind::Ping, domain, QStringLiteral("-"), front);
}

bool CLookupEngine::QueueMxCheck(const QString &domain, bool front)
{
    // MX has no interval of its own and uses the general lookup interval.
    const int due = m_forceNetworkChecks ? -1 : LookupIntervalMinutes();
    if (!m_doc || !IsLookupDue(m_doc->domains(), domain, StampColumn::Mx, due))
        return false;
    return AddToLookupQueue(LookupKind::Mx, domain, QStringLiteral("-"), front);
}

bool CLookupEngine::QueueHomePageCheck(const QString &domain, bool front)
{
    const int due = m_forceNetworkChecks ? -1 : HomePageDueMinutes(m_automatic);
    if (!m_doc || !IsLookupDue(m_doc->domains(), domain, StampColumn::HomePage, due))
        return false;
    QString url = QStringLiteral("http://www.%1").arg(domain);
    url.replace(QStringLiteral("www.www."), QStringLiteral("www."));
    return AddToLookupQueue(LookupKind::HomePage, domain, url, front);
}

bool CLookupEngine::QueueFinderLookup(const QString &name, bool front, const FinderCheckOptions &options)
{
    if (!m_doc)
        return false;
    // Finder names go straight to m_queue under FinderCheckPolicy, without the domain table's due
    // checks.
    return FinderCheckPolicy(options).Queue(m_doc->finder(), name, front, m_queue);
}

int CLookupEngine::QueueFinderLookups(const QStringList &names, const FinderCheckOptions &options)
{
    if (!m_doc)
        return 0;
    std::unique_ptr<Progress> progress;
    // A progress bar appears only above 100 names. The callback moves it every 256 names and stops
    // the loop when the user cancels; without a bar it always goes on.
    if (names.size() > 100) {
        progress = beginProgress(QStringLiteral("Checking Domains"));
        progress->setRange(0, static_cast<int>(names.size()));
    }
    return quintor::QueueFinderLookups(m_doc->finder(), names, false, m_queue, options, [&progress](int done) {
        if (!progress)
            return true;
        if (done % 256 == 0)
            progress->setPosition(done);
        return !progress->cancelled();
    });
}

int CLookupEngine::QueueDomainLookups(const QString &domain, quint32 mask)
{
    // The count is the growth of the queue, so lookups that are not due, or that the queue does
    // not add, count for nothing.
    const int before = m_queue.size();
    // A kind without a starter would be dropped at dispatch: it is not queued at all.
    mask &= SupportedLookupMask();
    if (mask & LOOKUP_WHOIS)
        QueueWhoisLookup(domain, QStringLiteral("auto"), false, false);
    if (mask & LOOKUP_WHOIS_FORCED)
        QueueWhoisLookup(domain, QStringLiteral("auto"), true, true);
    if (mask & LOOKUP_DNS)
        QueueDnsCheck(domain, false);
    if (mask & LOOKUP_PING)
        QueuePingCheck(domain, false);
    // queueHttpLookups runs twice, before and after the home page and MX checks, with its flag
    // telling the two calls apart; this fixes where the items sit in the queue.
    queueHttpLookups(domain, mask, true);
    if (mask & LOOKUP_HOMEPAGE)
        QueueHomePageCheck(domain, false);
    if (mask & LOOKUP_MX)
        QueueMxCheck(domain, false);
    queueHttpLookups(domain, mask, false);
    return m_queue.size() - before;
}

LookupRequestReport CLookupEngine::AddDomainsToLookupQueue(const QStringList &domains, quint32 mask)
{
    // Returns an all-zero report without a document, with an empty mask, or when the table has no
    // Domain column.
    if (!m_doc || mask == 0 || m_doc->domains().FindHeading(Col::Domain) < 0)
        return {};
    std::unique_ptr<Progress> progress;
    if (domains.size() > 100) {
        progress = beginProgress(QStringLiteral("Adding Domains To Lookup Queue"));
        progress->setRange(0, static_cast<int>(domains.size()));
    }
    LookupRequestReport report;
    // The reported interval is the whois one when plain whois is asked for, else the general
    // interval.
    report.intervalMinutes = (mask & LOOKUP_WHOIS) ? WhoisDueMinutes(m_automatic, false) : LookupIntervalMinutes();
    const CDomainManagerData &table = m_doc->domains();
    for (qsizetype i = 0; i < domains.size(); ++i) {
        const QString &domain = domains.at(i);
        // Each name lands in one bucket: queued, on a write-protected row, already queued, or not
        // due. A name with no row counts in none of them.
        if (QueueDomainLookups(domain, mask) > 0) {
            ++report.queued;
        } else if (const int row = table.FindDomainRow(domain); row >= 0 && IsWriteProtected(table, row)) {
            ++report.writeProtected;
        } else if (row >= 0) {
            bool queued = false;
            // Only these five kinds are looked at, so a name queued only for a web lookup counts
            // as not due.
            for (const QString &kind :
                 {LookupKind::Whois, LookupKind::Dns, LookupKind::Ping, LookupKind::Mx, LookupKind::HomePage})
                queued = queued || m_queue.IsQueued(kind + QStringLiteral("::") + domain + QStringLiteral("::"));
            ++(queued ? report.alreadyQueued : report.notDue);
        }
        if (progress) {
            progress->setPosition(static_cast<int>(i + 1));
            // Cancelling stops after the current name; items already queued stay.
            if (progress->cancelled())
                break;
        }
    }
    return report;
}

bool CLookupEngine::startWhois(const QString &domain, const QString &param, bool availability)
{
    QString server;
    // Wait returns false, so the dispatcher puts the item back; GivenUp ends the item here.
    switch (m_whoisLookups.TryStartWhoisLookup(domain, param, availability, &server)) {
    case CWhoisLookupArray::Start::Started:
        return true;
    case CWhoisLookupArray::Start::Wait:
        return false;
    case CWhoisLookupArray::Start::GivenUp:
        break;
    }
    // The name waited while its server failed to answer again and again: it ends with the
    // server's failure rather than open a connection of its own. The item is done with.
    giveUpOnSilentServer(domain, server);
    // True so that the dispatcher does not put the item back.
    return true;
}

void CLookupEngine::giveUpOnSilentServer(const QString &domain, const QString &server)
{
    ++m_givenUp;
    // The retry count is dropped, so a later lookup of the name starts afresh.
    m_whoisRetries.remove(retryKey(server, domain));
    WhoisRecord record = m_whoisLookups.NoAnswerRecord(server);
    const int failures = m_whoisLookups.NoAnswerCount(server);
    // After five silent lookups the text reads "not asked: the server gave no answer to its last 5
    // lookups (…)", with the record's failure text in brackets, or its availability when there is
    // no failure text.
    record.failure = QStringLiteral("not asked: the server gave no answer to its last %1 lookups (%2)")
                         .arg(failures)
                         .arg(record.failure.isEmpty() ? record.availability : record.failure);
    qCDebug(lcWhois).noquote() << "whois" << domain << "at" << server << ":" << record.failure;
    if (!m_doc)
        return;
    StoreWhoisResult(domain, record, server);
    m_doc->setLookupFailure(domain, record.failure);
    emit lookupFailed(domain, record.failure);
}

void CLookupEngine::OnLookupTick()
{
    // A tick that arrives while one is handled (a dialog pumping messages inside it) is ignored.
    if (m_inTick)
        return;
    m_inTick = true;
    // Only whois lookups are counted in the status text.
    const int running = m_whoisLookups.GetSize();
    m_statusMessage = running > 0 ? QStringLiteral("%1 lookups in progress").arg(running) : QStringLiteral("Ready");
    if (!m_paused)
        ProcessLookupQueue();
    m_inTick = false;
    // A pass asked for while the tick ran is posted now that m_inTick is clear.
    if (std::exchange(m_passWanted, false))
        requestDispatch();
    emit statusChanged();
    emit tickHandled();
}

void CLookupEngine::ProcessLookupQueue()
{
    // AfterLookupTick may add monitor items after the dispatch; afterPass then posts a pass if
    // items remain.
    const int started = dispatchItems();
    AfterLookupTick();
    afterPass(started);
}

int CLookupEngine::dispatchItems()
{
    // A starter that pumps events could let a finished lookup ask for a pass inside this one.
    if (m_inPass) {
        // The request is kept in m_passWanted, and the outer pass's afterPass or the tick posts
        // it.
        m_passWanted = true;
        return 0;
    }
    m_inPass = true;
    int handled = 0;
    int started = 0;
    // At most m_pollFrequency items are handled per pass, counting refused, unknown and malformed
    // ones. This bounds the loop even when every item is refused and put back: with three refused
    // items and a limit of 10, the pass cycles through them until ten have been handled. An item
    // that does not split, or whose kind has no starter, is dropped.
    while (!m_queue.isEmpty()) {
        const QString item = m_queue.takeFirst();
        QString kind, domain, param;
        if (CLookupQueue::SplitItem(item, kind, domain, param)) {
            const auto starter = m_starters.constFind(kind.toLower());
            if (starter != m_starters.constEnd()) {
                QString name = domain;
                if (kind.compare(LookupKind::Dns, Qt::CaseInsensitive) == 0 && Setting::AppendWww.isOn())
                    name = QStringLiteral("www.") + domain;
                if ((*starter)(name, param))
                    ++started;
                else
                    m_queue.AddItem(item, false); // refused: to the back, never lost
            }
        }
        if (++handled >= m_pollFrequency)
            break;
    }
    m_inPass = false;
    return started;
}

void CLookupEngine::afterPass(int started)
{
    const QDateTime end = m_whoisLookups.takeEarliestIntervalEnd();
    if (end.isValid())
        wakeAt(end);
    // Names given up on their server end without a job whose end would say so.
    if (std::exchange(m_givenUp, 0) > 0 && m_queue.isEmpty() && !AreLookupsRunning())
        emit lookupsDone();
    // Slots may still be free after a pass that started something; a pass that started
    // nothing waits for a lookup to finish, an interval to end or the tick.
    const bool wanted = std::exchange(m_passWanted, false);
    if ((started > 0 || wanted) && !m_queue.isEmpty())
        requestDispatch();
}

void CLookupEngine::requestDispatch()
{
    // At most one pass is posted at a time, and none after Shutdown.
    if (m_passPosted || m_shutDown)
        return;
    m_passPosted = true;
    // Queued, never direct: a completion handler runs inside a tick when a dialog pumps
    // events there, and the pass must not nest in it.
    QMetaObject::invokeMethod(this, &CLookupEngine::dispatchPass, Qt::QueuedConnection);
}

void CLookupEngine::dispatchPass()
{
    m_passPosted = false;
    // A posted pass may find the engine paused, shut down or the queue emptied since it was
    // posted.
    if (m_shutDown || m_paused || m_queue.isEmpty())
        return;
    // A pass posted while a tick or pass is running only records the wish.
    if (m_inTick || m_inPass) {
        m_passWanted = true;
        return;
    }
    afterPass(dispatchItems());
}

void CLookupEngine::wakeAt(const QDateTime &moment)
{
    if (m_shutDown)
        return;
    // Kept between 1 ms and INT_MAX: a moment already past fires after 1 ms, and one 30 s ahead
    // gives 30000.
    const qint64 ms = std::clamp<qint64>(Clock::now().msecsTo(moment), 1, std::numeric_limits<int>::max());
    // The wake only moves earlier: a running timer due sooner is left alone.
    if (!m_wakeTimer.isActive() || m_wakeTimer.remainingTime() > ms)
        m_wakeTimer.start(static_cast<int>(ms));
}

void CLookupEngine::AfterLookupTick()
{
    if (!m_doc)
        return;
    // Alerts are delivered only once the queue is empty; while items remain, pending emails are
    // sent instead. Either hook may be unset.
    if (m_queue.isEmpty()) {
        if (deliverAlerts)
            deliverAlerts();
    } else if (sendPendingEmails) {
        sendPendingEmails();
    }
    // The monitor feeds only an empty queue, with an automatic mask set and mayFeedAutomatic unset
    // or agreeing. It takes two rows per tick and wraps to row 0: with 3 rows and m_monitorRow at
    // 2, this tick visits rows 2 and 0, and the next starts at row 1.
    if (m_queue.isEmpty() && m_automatic.mask != 0 && (!mayFeedAutomatic || mayFeedAutomatic())) {
        const CDomainManagerData &t = m_doc->domains();
        for (int i = 0; i < 2; ++i) {
            if (m_monitorRow >= t.GetSize())
                m_monitorRow = 0;
            const QString domain = t.GetText(m_monitorRow, Col::Domain);
            if (!domain.isEmpty()) {
                QueueDomainLookups(domain, m_automatic.mask);
                // The expiry alert is checked for every visited row, whether or not a lookup was
                // queued.
                CheckExpiryAlert(m_monitorRow);
            }
            ++m_monitorRow;
        }
    }
}

bool CLookupEngine::AreLookupsRunning() const
{
    return m_whoisLookups.GetSize() > 0 || m_netChecks.anyRunning() || m_http.GetSize() > 0;
}

void CLookupEngine::OnWhoisLookupDone(int status, CWhoisLookup *lookup)
{
    // continuePreCheck removes the lookup itself, so nothing below may touch it.
    if (status == WhoisPreCheckFellThrough || status == WhoisRdapFellThrough) {
        continuePreCheck(lookup, status == WhoisRdapFellThrough);
        return;
    }
    if (!lookup->failure.isEmpty())
        qCDebug(lcWhois).noquote() << "whois" << lookup->domain << "at" << lookup->server << ":" << lookup->failure;
    bool secondary = Setting::SecondaryWhois.isOn();
    const QString domain = lookup->domain;
    // Read before RemoveWhoisLookup, which the array needs to know the server.
    const QString server = m_whoisLookups.serverOf(lookup);
    // The worker read the answer (or the failure text) before it reported.
    WhoisRecord record = std::move(lookup->record);
    bool retrying = false;
    // A real server's silence is recorded against the server. The name is retried only when the
    // failure is retryable and the server is not given up; otherwise its waiting ends and its
    // retry count is dropped.
    if (lookup->noAnswer && !isDns(server)) {
        // The server's failure as much as the name's: it counts for every name waiting on it.
        m_whoisLookups.RecordNoAnswer(server, domain, record);
        if (record.isRetryableFailure() && !m_whoisLookups.IsGivenUp(server, domain))
            retrying = retryLater(lookup, server);
        if (retrying) {
            qCDebug(lcWhois).noquote() << "whois" << domain << "at" << server << ": no answer - backing off"
                                       << m_whoisLookups.BackOffSecs(server) << "s, to be tried again";
        } else {
            m_whoisLookups.EndWaiting(server, domain);
            m_whoisRetries.remove(retryKey(server, domain));
        }
    } else if (status == WhoisAnswerReady && !isDns(server)) {
        const bool refused = record.isRetryableFailure();
        // The answer counts for the server only when the lookup actually asked one; a retryable
        // refusal backs off like silence.
        if (!lookup->askedNobody())
            m_whoisLookups.RecordServerAnswer(server, refused);
        // The count is cleared on a real answer, or when the lookup asks to wait past the
        // deadline, which gets no retry.
        if (!refused || lookup->asksToWaitPastDeadline())
            m_whoisRetries.remove(retryKey(server, domain));
        else if ((retrying = retryLater(lookup, server)))
            qCDebug(lcWhois).noquote() << "whois" << domain << "at" << server << ":" << record.availability
                                       << "- backing off" << m_whoisLookups.BackOffSecs(server)
                                       << "s, to be tried again";
    }
    QString referral;
    if (m_doc) {
        referral = record.referral;
        // An availability check never follows the referral.
        if (lookup->isAvailabilityCheck)
            secondary = false;
        StoreWhoisResult(domain, record, server);
        // A failure is told once the retries are spent; the next answer clears it.
        if (!isDns(server) && !retrying) {
            const bool failed = record.outcome != WhoisRecord::Outcome::Answered;
            // An empty reason falls back to EngineText::LookupFailed for the stored failure, while
            // the signal carries the reason as it is; an empty string clears an earlier failure.
            const QString reason = record.failure.isEmpty() ? record.availability : record.failure;
            m_doc->setLookupFailure(domain,
                                    failed ? (reason.isEmpty() ? EngineText::LookupFailed : reason) : QString());
            if (failed)
                emit lookupFailed(domain, reason);
        }
    }
    m_whoisLookups.RemoveWhoisLookup(lookup); // exactly once: starts the server's interval
    // A registry that names itself as the registrar's server would be asked again and again.
    if (secondary && !referral.isEmpty() && !isDns(server) && referral.compare(server, Qt::CaseInsensitive) != 0)
        QueueWhoisLookup(domain, referral, true, true);
    // Always last, after the slot has been given back.
    slotFreed();
}

bool CLookupEngine::retryLater(const CWhoisLookup *lookup, const QString &server)
{
    const QString key = retryKey(server, lookup->domain);
    // A retry is queued while the count is below kMaxWhoisRetries, so a name gets that many
    // retries per server; then the entry is removed and false is returned.
    const int done = m_whoisRetries.value(key, 0);
    if (done >= kMaxWhoisRetries) {
        m_whoisRetries.remove(key);
        return false;
    }
    m_whoisRetries.insert(key, done + 1);
    // A registry lookup goes through "auto" again so that it takes the TLD's port and query
    // line; a registrar's server is named as it was.
    const QString param = lookup->isRegistryServer ? QStringLiteral("auto") : server;
    // Retries go to the back of the queue, behind the names waiting already.
    AddToLookupQueue(lookup->isAvailabilityCheck ? LookupKind::Avail : LookupKind::Whois, lookup->domain, param, false);
    return true;
}

void CLookupEngine::continuePreCheck(CWhoisLookup *lookup, bool rdapUnreachable)
{
    const QString domain = lookup->domain;
    const bool availability = lookup->isAvailabilityCheck;
    // Removed first, so that its slot is free for the whois start below.
    m_whoisLookups.RemoveWhoisLookup(lookup);
    // The whois lookup is admitted like any other: under the TLD server's connection limit
    // and interval. When they refuse it now, it waits at the front of the queue. After an RDAP
    // service that could not be reached, whois alone is asked.
    if (rdapUnreachable)
        qCDebug(lcLookup).noquote() << "RDAP for" << domain << "unreachable; asking whois";
    else
        qCDebug(lcLookup).noquote() << "pre-check of" << domain << "found no address; asking whois";
    const QString &kind = availability ? LookupKind::Avail : LookupKind::Whois;
    const QString server = rdapUnreachable ? kWhoisOnlyServer : QStringLiteral("auto");
    // When the server's limit or interval refuses the start now, the item waits at the front of
    // the queue.
    if (!startWhois(domain, server, availability))
        AddToLookupQueue(kind, domain, server, true);
    slotFreed();
}

void CLookupEngine::slotFreed()
{
    // A whois start refused above for its server's interval is tried again when it ends.
    const QDateTime end = m_whoisLookups.takeEarliestIntervalEnd();
    if (end.isValid())
        wakeAt(end);
    // Posts a pass when items remain; lookupsDone only when nothing is queued or running.
    if (!m_queue.isEmpty())
        requestDispatch();
    else if (!AreLookupsRunning())
        emit lookupsDone();
}

void CLookupEngine::StoreWhoisResult(const QString &domain, const QString &text, const QString &server)
{
    if (!m_doc)
        return;
    // The text is parsed against both the server that answered and the domain's own whois server.
    StoreWhoisResult(domain, ReadWhoisRecord(text, server, GetWhoisServerForDomain(domain)), server);
}

void CLookupEngine::StoreWhoisResult(const QString &domain, const WhoisRecord &record, const QString &server)
{
    if (!m_doc)
        return;
    // Index -1 when the finder does not hold the name; the signal carries it as it is.
    const int index = m_doc->finder().FindRecord(domain);
    if (index >= 0)
        m_doc->editFinderRecord(index).finder().UpdateFinderRecordAt(index, record, server);
    foldIntoDomainManager(domain, record, server);
    emit whoisResultStored(domain, server, record.availability, index);
}

// Fails without writing for a failure or a DNS result. Otherwise the answer and the expiry go to
// the registry or the registrar columns. Dates are written only when plausible, and an empty
// registrar or status keeps the old value. Any name servers rewrite all four columns: two names
// set NS1 and NS2 and blank NS3 and NS4. Availability, server and lookup time are always written.
bool FoldWhoisIntoDomainRow(CDomainManagerData &table, int row, const WhoisRecord &whois, const QString &server,
                            const OleDateTime &lookedUp)
{
    const bool registryAnswer = whois.fromRegistry;
    // A failure or a DNS pre-check says nothing about the registration itself.
    if (whois.outcome != WhoisRecord::Outcome::Answered || isDns(server))
        return false;
    table.SetString(row, registryAnswer ? Col::RegistryWhois : Col::RegistrarWhois, whois.answer);
    if (IsPlausibleDate(whois.expiry))
        table.SetDate(row, registryAnswer ? Col::RegistryExpiry : Col::RegistrarExpiry, whois.expiry.value);
    if (IsPlausibleDate(whois.created))
        table.SetDate(row, Col::CreatedOn, whois.created.value);
    if (IsPlausibleDate(whois.updated))
        table.SetDate(row, Col::LastUpdate, whois.updated.value);
    if (!whois.registrar.isEmpty())
        table.SetString(row, Col::Registrar, whois.registrar);
    if (!whois.status.isEmpty())
        table.SetString(row, Col::Status, whois.status);
    if (!whois.nameServers.isEmpty()) {
        const QString *cols[] = {&Col::NS1, &Col::NS2, &Col::NS3, &Col::NS4};
        for (int i = 0; i < 4; ++i)
            table.SetString(row, *cols[i], whois.nameServers.value(i));
    }
    table.SetString(row, Col::Availability, whois.availability);
    table.SetString(row, Col::WhoisServer, server);
    table.SetDate(row, Col::Lookedup, lookedUp.value);
    return true;
}

void CLookupEngine::foldIntoDomainManager(const QString &domain, const WhoisRecord &record, const QString &server)
{
    const int row = m_doc->domains().FindDomainRow(domain);
    // Write-protected rows are never changed by a whois result.
    if (row < 0 || IsWriteProtected(m_doc->domains(), row))
        return;
    // One row changed: the lists redraw it and keep their selection.
    const WhoisFacts before = WhoisFacts::OfRow(m_doc->domains(), row);
    {
        CVelmarDoc::Edit edit = m_doc->editDomainRow(row);
        if (!FoldWhoisIntoDomainRow(edit.domains(), row, record, server, OleDateTime::now())) {
            // Nothing was written, so the edit is closed as unchanged.
            edit.setUnchanged();
            return;
        }
    }
    // Runs after the inner block has closed the edit, comparing the row with its snapshot from
    // before.
    raiseWhoisAlerts(row, before);
}

bool CLookupEngine::CanExit()
{
    if (!AreLookupsRunning() && m_queue.isEmpty())
        return true;
    // One question with the two ways out, rather than a refusal to dismiss first.
    if (askConfirm(EngineText::SureToQuit, EngineText::StopAndQuit)) {
        // Only the queue is cleared here; running lookups are cancelled by Shutdown.
        m_queue.clear();
        return true;
    }
    return false;
}

void CLookupEngine::Shutdown()
{
    // Set first, so that nothing a cancellation triggers can arm a timer or post a pass.
    m_shutDown = true;
    m_timer.stop();
    m_wakeTimer.stop();
    m_whoisLookups.CancelAll();
    m_netChecks.CancelAll();
    m_http.CancelAll();
    // m_delivery is always set, since the constructor calls installAlertDelivery.
    m_delivery->Shutdown();
}

void CLookupEngine::installAlertDelivery()
{
    m_delivery = std::make_unique<CAlertDelivery>(nullptr);
    // The monitor's switches as the profile holds them when the window is built.
    m_automatic = quintor::LoadAutoLookupSettings();
    // AfterLookupTick calls these hooks only when they are set; here both route to this engine's
    // delivery.
    deliverAlerts = [this] { DeliverAlerts(); };
    sendPendingEmails = [this] { m_delivery->SendPendingEmails(); };
}

void CLookupEngine::DeliverAlerts()
{
    m_delivery->DeliverAlerts(m_alerts);
    m_delivery->CheckMailOutcomes();
}

void CLookupEngine::LoadAutoLookupSettings()
{
    setAutomatic(quintor::LoadAutoLookupSettings());
}

bool CLookupEngine::CheckExpiryAlert(int row)
{
    // False without a document.
    return m_doc && m_expiryAlerts.Check(*m_doc, m_alerts, row);
}

void CLookupEngine::raiseWhoisAlerts(int row, const WhoisFacts &before)
{
    // The change alert compares the row with its snapshot from before the edit; the expiry alert
    // is checked after it.
    RaiseWhoisChangeAlert(*m_doc, m_alerts, row, before);
    CheckExpiryAlert(row);
}

} // namespace quintor
