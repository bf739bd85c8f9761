#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace quintor {

// The DNS check of a domain: the queried name's first IPv4 address and that address's
// reverse name, each "-" when there is none.
struct DnsCheckResult
{
    QString domain; // the row the result belongs to
    QString name;   // what was resolved ("www." + domain with "Append WWW for DNS Check")
    QString address = QStringLiteral("-");
    QString reverseName = QStringLiteral("-");
};

// The MX check: exchangers in the order of the answer (not by preference) with the address
// of each ("-" for one that does not resolve). No exchangers when the domain has none or
// the query failed.
struct MxCheckResult
{
    QString domain;
    QStringList names;
    QList<int> preferences;
    QStringList addresses;
};

// A hostile or misconfigured zone can list any number of exchangers; only the first ones
// are resolved and stored, so that one answer neither holds its job for minutes nor adds
// columns to every row of the portfolio.
inline constexpr int kMaxMxRecords = 10;

// One ping job: the domain, its address and what each echo gave.
struct CNetworkTests
{
    QString target;  // the domain
    QString address; // dotted IPv4 text; empty when the name did not resolve
    int ttl = 30;
    int echoes = 3;
    // One entry per echo: round trip in ms, or -1 for a failed echo. A name that does not
    // resolve gives a single entry -1.
    QList<int> echoTimes;
    QStringList replyAddresses; // dotted text or "-"
    QStringList replyNames;     // reverse name of the reply address; empty when none, "-" on failure
    // Set when the system refused every ICMP socket: the errno, for the message to the user.
    bool notPermitted = false;
    int socketError = 0;

    int average() const;
};

// The first IPv4 address of a name (after the IDN conversion; a dotted address as it is).
// False when it does not resolve; address is then unchanged.
bool ResolveCheckAddress(const QString &name, QString &address);

// The work of each job, run on its own thread. cancel ends a ping's waits early and stops
// an MX check between the lookups of its exchangers' addresses.
DnsCheckResult RunDnsCheck(const QString &domain, const QString &name);
MxCheckResult RunMxCheck(const QString &domain, const std::atomic<bool> *cancel = nullptr);
CNetworkTests RunPing(const QString &domain, const std::atomic<bool> *cancel = nullptr);

// The running DNS, MX and ping jobs. Each job runs on a thread of its own (a ping on one
// coordinating thread and one thread per echo); its result reaches the owner's thread
// through the owner's event queue, where the job is removed and its thread joined before
// the handler is called. Used on the owner's thread only.
class CNetworkCheckArray
{
public:
    struct Handlers
    {
        std::function<void(const DnsCheckResult &)> dns;
        std::function<void(const MxCheckResult &)> mx;
        std::function<void(const CNetworkTests &)> ping;
    };

    static constexpr int kMaxPingJobs = 4;

    CNetworkCheckArray(QObject *owner, Handlers handlers);
    ~CNetworkCheckArray();
    CNetworkCheckArray(const CNetworkCheckArray &) = delete;
    CNetworkCheckArray &operator=(const CNetworkCheckArray &) = delete;

    // name is what is resolved, domain the row the result is for. Always starts.
    bool StartDnsCheck(const QString &domain, const QString &name);
    bool StartMxCheck(const QString &domain);
    // False while kMaxPingJobs pings run: the item waits in the queue.
    bool StartPing(const QString &domain);

    int dnsRunning() const { return count(Kind::Dns); }
    int mxRunning() const { return count(Kind::Mx); }
    int pingRunning() const { return count(Kind::Ping); }
    bool anyRunning() const;

    // Ends every job: pings stop waiting, MX checks stop after the query in flight, every
    // thread is joined, no result is reported. A query in flight ends at its own time-out.
    void CancelAll();

private:
    enum class Kind { Dns, Mx, Ping };
    struct Job;

    int count(Kind kind) const;
    void start(std::unique_ptr<Job> job);
    void run(Job *job);
    void finished(quint64 serial);

    QPointer<QObject> m_owner;
    Handlers m_handlers;
    mutable QMutex m_mutex; // the list, and the results the workers hand over
    std::vector<std::unique_ptr<Job>> m_jobs;
    quint64 m_lastSerial = 0;
};

} // namespace quintor
