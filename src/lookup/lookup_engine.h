#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include "lookup/alert_delivery.h"
#include "lookup/alerts.h"
#include "lookup/domain_finder.h"
#include "lookup/lookup_queue.h"
#include "lookup/relookup.h"
#include "lookup/whois_alerts.h"
#include "net/http_engine.h"
#include "net/network_checks.h"
#include "whois/whois_lookup.h"

namespace quintor {

class CVelmarDoc;
class CDomainManagerData;

// Writes what a whois answer says about a registration into a portfolio row: the raw text
// (the registry's or the registrar's column, by where the answer came from), the plausible
// dates, registrar, status, name servers, availability, server and lookup time. A failed
// lookup, a DNS pre-check and an answer of the "dns" pseudo-server write nothing; false then.
bool FoldWhoisIntoDomainRow(CDomainManagerData &table, int row, const WhoisRecord &whois, const QString &server,
                            const OleDateTime &lookedUp);

// What a lookup command did with the rows it was given: rows with lookups queued, rows left
// out because they are write-protected, already queued, or were looked up within the interval
// in force (minutes).
struct LookupRequestReport
{
    int queued = 0;
    int writeProtected = 0;
    int alreadyQueued = 0;
    int notDue = 0;
    int intervalMinutes = 0;
};

namespace EngineText {
inline const QString StopAndQuit = QStringLiteral("Stop lookups and quit");
inline const QString SureToQuit = QStringLiteral("Are you sure you want to quit?\n\nSome lookups appear to be in progress!");
inline const QString StopAllQuestion = QStringLiteral("Stop All Queued Lookups?");
inline const QString LookupFailed = kLookupFailedText;
} // namespace EngineText

// The engine half of the main window: the lookup queue and its timer-driven dispatcher,
// the running whois lookups, completion routing and result storing. Lives on the thread
// that owns it (the window's thread in the desktop program, the main thread elsewhere); the
// desktop's main window owns one and only shows it.
//
// Besides the tick, the dispatcher runs a pass of its own when a lookup finishes (its slot
// is free now) and when a server that refused a start ends its interval, so that a fast
// server is never left idle until the next tick. Each such pass handles at most the tick's
// number of items, and a pass that started something is followed by another once the event
// loop has turned, until one starts nothing.
class CLookupEngine : public QObject
{
    Q_OBJECT

public:
    // A starter takes (domain, param) and returns true when it started a job, false when
    // the item must wait. Kinds without one are dropped at dispatch.
    using Starter = std::function<bool(const QString &domain, const QString &param)>;

    explicit CLookupEngine(CVelmarDoc *document, QObject *parent = nullptr);
    ~CLookupEngine() override;

    CVelmarDoc *document() const { return m_doc; }
    void setDocument(CVelmarDoc *document);

    // The queue and the running whois lookups, for reading; they change through the
    // engine's own calls.
    const CLookupQueue &queue() const { return m_queue; }
    const CWhoisLookupArray &whoisLookups() const { return m_whoisLookups; }
    // The automatic monitor's switches and ages.
    const AutoLookupSettings &automatic() const { return m_automatic; }
    void setAutomatic(const AutoLookupSettings &settings) { m_automatic = settings; }
    // Paused, the dispatcher starts nothing; the queue keeps its items.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    void setStarter(const QString &kind, Starter starter);
    // The LookupMask bits of the kinds that have a starter; the others are not queued.
    quint32 SupportedLookupMask() const;

    // Queueing.
    bool AddToLookupQueue(const QString &kind, const QString &domain, const QString &param, bool front);
    void RemoveFromLookupQueue(const QString &prefix) { m_queue.RemoveFromLookupQueue(prefix); }
    // Drops the queued items the predicate picks, (kind, domain) of each; the number dropped.
    int RemoveQueuedItems(const std::function<bool(QStringView kind, QStringView domain)> &drop)
    {
        return m_queue.RemoveItems(drop);
    }
    bool IsQueued(const QString &prefix) const { return m_queue.IsQueued(prefix); }
    // The number of items queued for the domain (none when nothing is due or all are queued).
    int QueueDomainLookups(const QString &domain, quint32 mask);
    // The Domain Manager rows named by domains (the view's rows, in its order), and what
    // became of them.
    LookupRequestReport AddDomainsToLookupQueue(const QStringList &domains, quint32 mask);
    // Starts a whois lookup now, past the queue; false when its server's limits say wait or
    // the name is being looked up already. A name given up on a server that keeps failing to
    // answer is stored as failed at once (true: nothing is left to do for it).
    bool StartWhoisLookup(const QString &domain, const QString &param, bool availability)
    {
        return startWhois(domain, param, availability);
    }
    bool QueueWhoisLookup(const QString &domain, const QString &param, bool front, bool force);
    bool QueueDnsCheck(const QString &domain, bool front);
    bool QueuePingCheck(const QString &domain, bool front);
    bool QueueMxCheck(const QString &domain, bool front);
    bool QueueHomePageCheck(const QString &domain, bool front);
    // With forced, the network, home page, web visibility and trademark lookups are queued
    // whatever the age of their stamps (a command that asks again); write protection still holds.
    void setForceNetworkChecks(bool forced) { m_forceNetworkChecks = forced; }
    // The Domain Finder's check of one name (availability-only or full whois).
    bool QueueFinderLookup(const QString &name, bool front, const FinderCheckOptions &options = {});
    // Check Selected / Check All: each name in turn, with a cancellable progress display
    // from 101 names on; the number queued.
    int QueueFinderLookups(const QStringList &names, const FinderCheckOptions &options = {});

    // The timer.
    void startTimer();
    void stopTimer();
    bool isTimerActive() const { return m_timer.isActive(); }
    static int clampedPollInterval();
    int pollFrequency() const { return m_pollFrequency; }

    void OnLookupTick();
    // One pass over the queue (at most pollFrequency() items), then AfterLookupTick.
    void ProcessLookupQueue();
    void AfterLookupTick();
    bool AreLookupsRunning() const;

    // Whois completion: stores the result and queues the registrar's follow-up.
    void OnWhoisLookupDone(int status, CWhoisLookup *lookup);
    void StoreWhoisResult(const QString &domain, const WhoisRecord &record, const QString &server);
    // The same with the answer read on the spot ("Lookup Failed" for a failure).
    void StoreWhoisResult(const QString &domain, const QString &text, const QString &server);

    // The exit check: true when the program may close now (texts through the prompt).
    bool CanExit();
    // Ends every running lookup (their results are dropped) and stops the timer.
    void Shutdown();

    // How often a refused or unanswered whois lookup is put back in the queue before its
    // failure stands. A server that gives no answer at all ends its names sooner, all together
    // (CWhoisLookupArray::kNoAnswerLimit).
    static constexpr int kMaxWhoisRetries = 3;
    // Failed trademark logins in a row, and unreadable result pages of one domain, after
    // which its searches are given up rather than asked for again and again.
    static constexpr int kMaxTessAttempts = 3;

    QString statusMessage() const { return m_statusMessage; }
    int whoisRunning() const { return m_whoisLookups.GetSize(); }
    // The running network checks, for the status bar (MX jobs have no count of their own there).
    int dnsRunning() const { return m_netChecks.dnsRunning(); }
    int pingRunning() const { return m_netChecks.pingRunning(); }
    int mxRunning() const { return m_netChecks.mxRunning(); }

    // The open project's alerts, raised by the result stores; they go with the project.
    const CEventAlertArray &alerts() const { return m_alerts; }

    // The network check handlers: store the result in the domain's row and raise alerts.
    void OnDnsResult(const DnsCheckResult &result);
    void OnMxResult(const MxCheckResult &result);
    void OnPingResult(const CNetworkTests &job);

    // The lookups fetched over HTTP: the home page check, web visibility and the trademark
    // search. Their jobs count in the status bar's H.
    int httpRunning() const { return m_http.GetSize(); }
    const CHttpGetArray &httpJobs() const { return m_http; }
    // Queues the web visibility lookup named for the re-lookup rule ("Google Sitepop",
    // "Alexa", ...; any case) when it is due and its service has an address.
    bool QueueWebVisibilityLookup(const QString &domain, const QString &kind);
    // Queues the trademark search of domain when it is due, after a login when there is no session.
    bool QueueTessSearch(const QString &domain, bool front);
    // Queues a login unless one is queued or a login or search is running.
    void StartTessLogin(const QString &domain);
    bool IsTessBusy() const;
    // Empty, the session token, or "ERR" after a failed login or fetch.
    QString tessState() const { return m_tessState; }
    // A finished HTTP job: stored by its key.
    void OnHttpResult(const HttpResult &result);
    // Why the kinds of a mask bit cannot be looked up now; empty when they can.
    QString UnavailableReason(quint32 bit) const;

    // Called by the tick: delivery when the queue is empty, pending mail otherwise. The engine
    // sets them to its own delivery; a front end may wrap them.
    std::function<void()> deliverAlerts;
    // Asked by the tick before the automatic monitor queues rows; false skips that feed (the
    // headless monitor cannot have the project now). Unset: always fed.
    std::function<bool()> mayFeedAutomatic;
    std::function<void()> sendPendingEmails;

    // Alert delivery (tray notice, e-mail, web script) and the monitor's own alerts.
    CAlertDelivery &delivery() { return *m_delivery; }
    const CAlertDelivery &delivery() const { return *m_delivery; }
    // The undelivered alerts go out now (what an empty queue does on the tick).
    void DeliverAlerts();
    // Reads the monitor's switches and ages from the profile.
    void LoadAutoLookupSettings();
    // The expiry alert of one Domain Manager row, once per threshold; true when raised.
    bool CheckExpiryAlert(int row);

signals:
    void tickHandled();
    // The last running lookup finished and nothing is queued.
    void lookupsDone();
    // A finished lookup was stored: the finder row (or -1) of the name.
    void whoisResultStored(const QString &domain, const QString &server, const QString &status, int finderIndex);
    void statusChanged();
    // A whois lookup failed after its retries (refused, timed out, no answer): the reason.
    void lookupFailed(const QString &domain, const QString &reason);
    // A DNS, MX or ping check was stored: its kind ("dns", "mx", "ping"), the domain and
    // the columns written into its row (none when the domain has no row).
    void networkCheckStored(const QString &kind, const QString &domain, const QStringList &columns);

private:
    bool startWhois(const QString &domain, const QString &param, bool availability);
    // Steps of a pass: hand out up to pollFrequency() items; the number of jobs started.
    int dispatchItems();
    // After any pass: wake at the next interval end, and look again while passes start work.
    void afterPass(int started);
    // A pass of its own, once the event loop turns (never inside a tick or another pass).
    void requestDispatch();
    void dispatchPass();
    void wakeAt(const QDateTime &moment);
    // A lookup ended: its slot (and its server) may take the next item.
    void slotFreed();
    void continuePreCheck(CWhoisLookup *lookup, bool rdapUnreachable);
    void updateSupportedMask();
    // A refused or unanswered lookup waits at the back of the queue for its server's
    // back-off; false when its retries are used up.
    bool retryLater(const CWhoisLookup *lookup, const QString &server);
    // Stores the failure of a name given up on its server, as a failed lookup of it would be.
    void giveUpOnSilentServer(const QString &domain, const QString &server);
    void foldIntoDomainManager(const QString &domain, const WhoisRecord &record, const QString &server);
    void installNetworkCheckStarters();
    void networkCheckDone(const QString &kind, const QString &domain, int row, const QStringList &columns);
    void installHttpStarters();
    void queueHttpLookups(const QString &domain, quint32 mask, bool beforeHomePage);
    bool startTessSearch(const QString &domain, const QString &url);
    // The trademark search's answer; false when the search is to be queued again.
    bool OnTessSearchResult(const QString &domain, const QString &page, int *row);
    void installAlertDelivery();
    // A whois answer stored into a row may have changed its registration or brought its expiry near.
    void raiseWhoisAlerts(int row, const WhoisFacts &before);

    CVelmarDoc *m_doc;
    CLookupQueue m_queue;
    CWhoisLookupArray m_whoisLookups;
    CNetworkCheckArray m_netChecks;
    CEventAlertArray m_alerts;
    CHttpGetArray m_http;
    QString m_tessState;
    int m_tessLoginFailures = 0;         // in a row; past the limit the queued searches are dropped
    QHash<QString, int> m_tessRereads;   // folded domain -> unreadable result pages so far
    std::unique_ptr<CAlertDelivery> m_delivery;
    CExpiryAlerts m_expiryAlerts;
    bool m_forceNetworkChecks = false;
    bool m_pingRefusalShown = false; // the system's refusal of ICMP is told once per session
    AutoLookupSettings m_automatic;
    bool m_paused = false;
    QTimer m_timer;
    QTimer m_wakeTimer; // the earliest end of an interval that holds back a queued item
    bool m_inTick = false;
    bool m_inPass = false;
    bool m_passPosted = false;
    bool m_passWanted = false; // asked for while a tick or a pass ran
    bool m_shutDown = false;
    int m_givenUp = 0; // names given up on their server since the last pass ended
    int m_pollFrequency = 8;
    int m_monitorRow = 0;
    QString m_statusMessage = QStringLiteral("Ready");
    QHash<QString, int> m_whoisRetries; // folded "server domain" -> retries so far
    QHash<QString, Starter> m_starters; // folded kind -> starter
    quint32 m_supportedMask = 0;
};

} // namespace quintor
