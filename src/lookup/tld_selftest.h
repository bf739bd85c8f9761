#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/tld_table.h"
#include "whois/whois_client.h"
#include "whois/whois_record.h"

namespace quintor {

class CancelToken;

// The per-TLD value that names the registered name the self-test asks about (the whois
// settings' key, the TLD as the value name); without one it is "nic.<tld>".
inline const QString kSelftestNameKey = QStringLiteral("Selftest Name");

// One answer as the self-test saw it.
struct SelftestAnswer
{
    WhoisRecord record;
    qint64 elapsedMs = 0;
};

// Everything one question of the self-test needs, read from the settings on the thread that
// owns them, as a lookup of the name would ask: RDAP where the TLD's protocol and the bootstrap
// say so (and whois when an "auto" TLD's RDAP service cannot be reached at all), whois otherwise.
struct SelftestQuery
{
    QString domain;
    QString failure; // set: the question cannot be asked at all ("rdap" without a service)
    QString rdapUrl; // empty: whois only
    QString rdapHost;
    bool whoisFallback = false;
    QString whoisServer;
    WhoisRequest whoisRequest;
    WhoisParseSettings parseSettings;
    int receiveTimeoutMs = 0;
    int deadlineMs = 0;
};
SelftestQuery PrepareSelftestQuery(const QString &domain);

// What one TLD's self-test asks, read on the owner thread before any question goes out.
struct TldSelftestPlan
{
    QString tld;
    TldKind kind = TldKind::Generic;
    bool kindKnown = false;  // the TLD table knows the TLD (or the TLD its name ends in)
    QString server;          // where the TLD is asked: the RDAP host or the whois server
    QString noServiceReason; // set: neither RDAP nor whois is known for the TLD, nothing is asked
    SelftestQuery registered;
    SelftestQuery free;
};
TldSelftestPlan PlanTldSelftest(const QString &tld);

// Where the self-test asks a prepared question; blocks until the answer is read.
class SelftestSource
{
public:
    virtual ~SelftestSource() = default;
    virtual SelftestAnswer ask(const SelftestQuery &query) = 0;
};

// The connection limit and interval of every server the self-test asks, shared by its
// workers: a question to a host waits until the host has a free connection and its interval
// since the end of its last question has passed, as a lookup's start does.
class SelftestServerGate
{
public:
    // Set on the owner thread before any worker runs; a host not set has 1 connection and no interval.
    void setLimits(const QString &host, int maxConnections, int intervalSecs);
    // False when the run was cancelled while waiting.
    bool enter(const QString &host);
    // holdSecs: the host asked to be left alone that long (an RDAP server's Retry-After).
    void leave(const QString &host, int holdSecs = 0);
    void cancel();
    bool isCancelled() const;
    int limitOf(const QString &host) const;

private:
    struct Host
    {
        int limit = 1;
        qint64 intervalNs = 0;
        int open = 0;
        qint64 notBeforeNs = 0; // steady clock: when the next question may start
    };
    Host &hostOf(const QString &host); // under m_mutex

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<QString, Host> m_hosts; // by folded host name; nodes stay put while a worker waits on one
    bool m_cancelled = false;
};

// Asks prepared questions through the gate. One per worker thread: it reads no settings, and
// cancel (from any thread) cuts the question under way.
class GatedSelftestSource : public SelftestSource
{
public:
    GatedSelftestSource(SelftestServerGate &gate, CancelToken &cancel) : m_gate(gate), m_cancel(cancel) {}
    SelftestAnswer ask(const SelftestQuery &query) override;

private:
    SelftestAnswer askWhois(const SelftestQuery &query);
    SelftestServerGate &m_gate;
    CancelToken &m_cancel;
};

struct TldSelftestResult
{
    QString tld;
    TldKind kind = TldKind::Generic;
    bool kindKnown = false;
    QString server;
    QString registeredName;
    QString freeName;
    SelftestAnswer registered;
    SelftestAnswer free;
    bool registeredReadRight = false; // read as taken (or held back by the registry)
    bool freeReadRight = false;       // read as available
    // Fields the registered answer gave.
    bool hasExpiry = false;
    bool hasCreated = false;
    bool hasRegistrar = false;
    bool hasNameServers = false;

    bool passed() const { return registeredReadRight && freeReadRight; }
};

QString SelftestRegisteredName(const QString &tld);
// A label of 20 random letters: no registry has it.
QString RandomFreeLabel();

TldSelftestResult RunTldSelftest(const TldSelftestPlan &plan, SelftestSource &source);

// The self-test of many TLDs. Servers are asked in parallel, at most `parallel` at once; the
// TLDs of one server are asked in turn within its "Max Connections" and "Interval (secs)" (or
// the global overrides), so that a table of 1,500 TLDs does not take one server after another.
// Lives on the thread that owns the settings; results are reported there.
class TldSelftestRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultParallel = 16;

    explicit TldSelftestRun(QObject *parent = nullptr);
    ~TldSelftestRun() override; // cancels and joins the workers

    // Reads what every TLD needs and where it is asked (owner thread, before start).
    void prepare(const QStringList &tlds);
    const QList<TldSelftestPlan> &plans() const { return m_plans; }

    // Starts the workers; tldTested follows for each TLD with a service, then finished. A run
    // without any TLD to ask reports finished at once (through the event loop).
    void start(int parallel = kDefaultParallel);
    // Stops asking: questions under way are cut and their TLDs left out; finished follows.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void tldTested(const quintor::TldSelftestResult &result);
    void finished(bool completed);

private:
    struct Group
    {
        QString host;
        int limit = 1;
        QList<int> pending; // plan indices, in order
        qsizetype next = 0;
        int working = 0; // workers on one of its TLDs now
    };
    struct Worker
    {
        std::thread thread;
        std::unique_ptr<CancelToken> cancel;
        bool done = false;
    };

    void work(Worker *worker);
    // Ends the worker's turn on its group (group >= 0) and hands it the next TLD: one of the
    // server with the most TLDs left that has a connection free of other workers; -1 when there
    // is none. A worker need not wait for one: whoever frees a connection takes the next TLD.
    int takeNext(int &group);
    void workerDone(Worker *worker);

    QList<TldSelftestPlan> m_plans; // read by the workers, unchanged while they run
    SelftestServerGate m_gate;
    std::mutex m_queueMutex;
    std::vector<Group> m_groups; // under m_queueMutex
    std::vector<std::unique_ptr<Worker>> m_workers;
    bool m_running = false;
    bool m_cancelled = false;
};

} // namespace quintor
