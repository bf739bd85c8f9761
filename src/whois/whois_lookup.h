#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "net/net_text.h"
#include "platform/tcp_client.h"

namespace quintor {

// Completion status of a lookup.
enum WhoisLookupStatus { WhoisAnswerReady = 10, WhoisQueryFailed = 11 };

// One whois lookup: created by StartWhoisLookup, run on a thread of its own, handed to the
// owner's completion handler on the owner's thread, deleted by RemoveWhoisLookup.
class CWhoisLookup
{
public:
    explicit CWhoisLookup(QString domainName);

    const QString domain;
    bool isAvailabilityCheck = false;

    // The worker may change these while the lookup is listed (a DNS pre-check that falls
    // through to whois); read them through the array, which holds the lock.
    QString server;
    int port = 43;
    QString commandLine;

    // Written by the worker before it reports; read by the handler.
    QString answer;
    QString address;
    int status = 0;

private:
    friend class CWhoisLookupArray;
    std::thread m_thread;
    CancelToken m_cancel;
};

// The running whois lookups and the last-lookup time of every whois server.
class CWhoisLookupArray
{
public:
    // Completion is called on owner's thread once per finished lookup; it must call
    // RemoveWhoisLookup for the lookup exactly once.
    using Completion = std::function<void(CWhoisLookup *lookup, int status)>;

    CWhoisLookupArray(QObject *owner, Completion completion);
    ~CWhoisLookupArray();
    CWhoisLookupArray(const CWhoisLookupArray &) = delete;
    CWhoisLookupArray &operator=(const CWhoisLookupArray &) = delete;

    // server: a host, "auto" or empty (the TLD's server), or "DNS" (pre-check first).
    bool StartWhoisLookup(const QString &domain, const QString &server, bool isAvailabilityCheck);
    bool CanStartWhoisLookup(const QString &server) const;
    int FindWhoisLookup(const QString &domain) const;
    bool RemoveWhoisLookup(CWhoisLookup *lookup);
    int GetSize() const { return static_cast<int>(m_lookups.size()); }
    // The server a listed lookup uses now (it changes when a pre-check falls through).
    QString serverOf(const CWhoisLookup *lookup) const;
    int countOnServer(const QString &server) const;

    // Ends every running lookup at once: their sockets are shut, their threads joined,
    // their results dropped. For shutting down.
    void CancelAll();

    CHttpThrottleArray throttle;

    // The fixed end of the probe name of the wildcard resolver test.
    static const QString kProbeSuffix;

private:
    void run(CWhoisLookup *lookup);
    bool isListed(const CWhoisLookup *lookup) const;
    void applyTldSettings(CWhoisLookup *lookup);

    QPointer<QObject> m_owner;
    Completion m_completion;
    mutable QMutex m_fields; // the server, port and command line of listed lookups
    std::vector<std::unique_ptr<CWhoisLookup>> m_lookups;
};

// The answer of a DNS pre-check that found an address.
QString ResolvesAnswerText(const QString &domain, const QString &address);

} // namespace quintor
