#pragma once

#include <QDateTime>
#include <QHash>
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
#include "whois/whois_client.h"
#include "whois/whois_record.h"

namespace quintor {

// Completion status of a lookup. A DNS pre-check that found no address (or one of the
// invalid site IPs) reports WhoisPreCheckFellThrough without asking any whois server: the
// owner then starts the whois lookup on the TLD's server under that server's own limit and
// interval, as any other lookup. An RDAP lookup of an "auto" TLD whose RDAP service cannot be
// reached reports WhoisRdapFellThrough the same way: the owner starts the whois lookup under the
// whois server's limits (the server parameter kWhoisOnlyServer), never inside the RDAP host's slot.
enum WhoisLookupStatus {
    WhoisAnswerReady = 10,
    WhoisQueryFailed = 11,
    WhoisPreCheckFellThrough = 12,
    WhoisRdapFellThrough = 13,
};

// As a lookup's server: the TLD's whois server with its settings, RDAP left out.
inline const QString kWhoisOnlyServer = QStringLiteral("whois");

// The overall time a whois query may take, connect to last byte, in seconds.
int WhoisQueryDeadlineSecs();

// One whois lookup: created by StartWhoisLookup, run on a thread of its own, handed to the
// owner's completion handler on the owner's thread, deleted by RemoveWhoisLookup.
//
// The owner fills in the whole request before the worker starts (server, port, command
// line, time limits); the worker reads no settings and writes only the result fields.
class CWhoisLookup
{
public:
    explicit CWhoisLookup(QString domainName);

    const QString domain;
    bool isAvailabilityCheck = false;

    // The request: fixed before the worker starts.
    QString server;
    int port = 43;
    QString commandLine;
    int receiveTimeoutMs = 0;
    int deadlineMs = 0;
    // What goes over the wire (IDN form, web-script rewrite): prepared with the rest.
    WhoisRequest request;
    // How to read the answer: the server's settings, and whether the server is the TLD's own
    // (only a registry answer names the registrar's server).
    WhoisParseSettings parseSettings;
    bool isRegistryServer = false;
    // RDAP, asked before whois when rdapUrl is set; server is then the RDAP host, and the
    // whois request above is sent only when whoisFallback allows it and the RDAP service
    // cannot be reached.
    QString rdapUrl;
    QString rdapHost;
    QString whoisServer;
    bool whoisFallback = false;
    // Set when the lookup cannot be made at all (RDAP chosen, no service known).
    QString planFailure;
    // Set when the TLD has neither an RDAP service nor a whois server: nothing is asked and the
    // name reads "Setup Error" with this reason.
    QString noServiceReason;
    // Set when the RDAP host asked (Retry-After) not to be asked for longer than the query
    // deadline: the lookup ends throttled without asking anybody.
    int hostHeldSecs = 0;

    // Written by the worker before it reports; read by the handler.
    QString answer;
    QString address;
    int status = 0;
    // Why a query failed, or was cut ("" when it ended normally).
    QString failure;
    // The answer read, or kLookupFailedText read for a failed query; empty for a pre-check
    // that fell through.
    WhoisRecord record;
    // The wait an RDAP server asked for (Retry-After), in seconds; -1 when none.
    int retryAfterSecs = -1;
    // Nothing came from the server at all: the connection was refused or failed, or the server
    // kept silent (until the receive time-out or the deadline), closed or reset it without a
    // word. A failure of the server rather than of the name (CWhoisLookupArray::RecordNoAnswer).
    bool noAnswer = false;
    // The server asked for a wait past the query deadline: the lookup ends throttled now and
    // is not tried again before its next turn; nothing waits that long for it.
    bool asksToWaitPastDeadline() const
    {
        return retryAfterSecs > 0 && deadlineMs > 0 && qint64(retryAfterSecs) * 1000 > deadlineMs;
    }
    // Ended by its host's wait before anything was sent: says nothing of how the host answers.
    bool askedNobody() const { return hostHeldSecs > 0; }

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
    // The same, telling a start that must wait from a name given up on its server (see
    // RecordNoAnswer); serverUsed, when given, is set to the server the lookup would go to.
    enum class Start {
        Started,
        Wait,    // the name runs already, or the server's limit or interval holds it back
        GivenUp, // no connection made: the server failed to answer while the name waited
    };
    Start TryStartWhoisLookup(const QString &domain, const QString &server, bool isAvailabilityCheck,
                              QString *serverUsed = nullptr);
    bool CanStartWhoisLookup(const QString &server) const;
    // The moment the server's interval after its last lookup ends, by the program's clock;
    // invalid when it is not waiting out an interval now.
    QDateTime IntervalEnd(const QString &server) const;
    // Back-off of a server that refused a query or stayed silent: its interval doubles with
    // every such answer (from its own interval, at least 1 s) up to kMaxBackOffSecs; any
    // other answer of the server ends it.
    static constexpr int kMaxBackOffSecs = 600;
    void RecordServerAnswer(const QString &server, bool refused);
    int BackOffSecs(const QString &server) const; // 0 when the server is not backed off
    // A lookup of domain on server got no answer at all (CWhoisLookup::noAnswer): the server
    // backs off as for a refusal, and the failure counts for every name waiting on the server,
    // not only for the one asked. Once the server has failed kNoAnswerLimit times in a row, a
    // name that waited through one of those failures is given up (IsGivenUp) instead of opening
    // a connection of its own; a name that comes later waits for the server's next try. While
    // the server has failed to answer it takes one lookup at a time. Any other end of a lookup
    // on it ends all this.
    static constexpr int kNoAnswerLimit = 2;
    void RecordNoAnswer(const QString &server, const QString &domain, const WhoisRecord &failure);
    int NoAnswerCount(const QString &server) const; // failures to answer in a row
    bool IsGivenUp(const QString &server, const QString &domain) const;
    // The failure of the server's last lookup without an answer, to store for the names given up.
    WhoisRecord NoAnswerRecord(const QString &server) const;
    // domain no longer waits on server (its failure stands, or it was given up).
    void EndWaiting(const QString &server, const QString &domain);
    // The earliest interval end among the servers that refused a start for their interval
    // since the last call (invalid when none did), so that the owner can try again then.
    QDateTime takeEarliestIntervalEnd();
    int FindWhoisLookup(const QString &domain) const;
    bool RemoveWhoisLookup(CWhoisLookup *lookup);
    int GetSize() const { return static_cast<int>(m_lookups.size()); }
    // The server a listed lookup uses.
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
    void prepareReading(CWhoisLookup *lookup, const QString &tldServer);
    // Asks RDAP; true when that settled the lookup (and it reported), false to ask whois.
    bool runRdap(CWhoisLookup *lookup, const std::function<void(int)> &report);
    void fail(CWhoisLookup *lookup, const QString &why);

    QPointer<QObject> m_owner;
    Completion m_completion;
    mutable QMutex m_fields; // the list itself: workers' reports look up their lookup in it
    std::vector<std::unique_ptr<CWhoisLookup>> m_lookups;
    QDateTime m_earliestIntervalEnd;
    QHash<QString, int> m_backOffSecs; // by folded server name
    // A server's failures to answer in a row, the last one's record, and the names waiting on
    // it (started or held back) with the count of failures when each began to wait.
    struct Waiting
    {
        int noAnswers = 0;
        WhoisRecord failure;
        QHash<QString, int> since; // by folded domain
    };
    QHash<QString, Waiting> m_waiting; // by folded server name
    QHash<QString, QDateTime> m_retryAfterEnd; // by folded RDAP host: until when it asked to be left alone
};

// The answer of a DNS pre-check that found an address.
QString ResolvesAnswerText(const QString &domain, const QString &address);

} // namespace quintor
