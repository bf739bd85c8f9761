#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quintor {

// Every name resolution of the program goes through these functions. Normally they ask the
// system resolver. When a name server is set - the environment variable QUINTOR_DNS_SERVER
// ("127.0.0.1:PORT", read at the first lookup) or setDnsServerOverride() - every query goes
// to that server alone, so tests and scripts never depend on the machine's network.
//
// All functions may be called from many threads at once; each query uses its own resolver
// state. Queries to a set server give up after kDnsOverrideAttempts attempts of
// kDnsOverrideRetransSeconds each. Queries through the system resolver keep its own settings
// but at most kDnsSystemAttempts attempts of kDnsSystemRetransSeconds per name server.

inline constexpr int kDnsOverrideRetransSeconds = 1;
inline constexpr int kDnsOverrideAttempts = 2;
inline constexpr int kDnsSystemRetransSeconds = 2;
inline constexpr int kDnsSystemAttempts = 2;

struct MxRecord
{
    int preference = 0;
    QString host;

    friend bool operator==(const MxRecord &, const MxRecord &) = default;
};

// hostPort: a dotted IPv4 address with an optional ":PORT" (53 when absent). An empty text
// restores the system resolver (and the environment variable is no longer consulted).
// False for a text of another form; lookups then fail until a valid server or the empty text
// is set, rather than silently falling back to the system.
bool setDnsServerOverride(const QString &hostPort);
// The server in force as given, or an empty text when the system resolver is used.
QString dnsServerOverride();

// The first IPv4 address of host (in network byte order). A dotted address is returned as it
// is, without a query. A CNAME chain in the answer is followed to its address record.
// error, when given, receives an EAI_* code on failure: EAI_NONAME (no such name or an
// invalid name), EAI_NODATA (the name has no address record), EAI_AGAIN (no answer in time,
// server failure or refusal), EAI_FAIL (any other failure).
bool resolveA(const QByteArray &host, quint32 *addressNetworkOrder, int *error = nullptr);

// The name that the reverse zone gives for an IPv4 address (PTR), without a trailing dot.
bool reverseName(quint32 addressNetworkOrder, QString *host);

// The MX records of domain in the order of the answer (not sorted by preference). False,
// with an empty list, when the domain has none or the query failed.
bool lookupMx(const QByteArray &domain, QList<MxRecord> *out);

} // namespace quintor
