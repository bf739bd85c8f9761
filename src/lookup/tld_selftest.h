#pragma once

#include <QHash>
#include <QString>

#include "whois/whois_record.h"

namespace quintor {

// The per-TLD value that names the registered name the self-test asks about (the whois
// settings' key, the TLD as the value name); without one it is "nic.<tld>".
inline const QString kSelftestNameKey = QStringLiteral("Selftest Name");

// One answer as the self-test saw it.
struct SelftestAnswer
{
    WhoisRecord record;
    qint64 elapsedMs = 0;
};

// Where the self-test asks about a name.
class SelftestSource
{
public:
    virtual ~SelftestSource() = default;
    // The server (or service) that answers for the TLD, as the report names it.
    virtual QString serverFor(const QString &tld) = 0;
    // Asks about one name within the server's limits; blocks until the answer is read.
    virtual SelftestAnswer ask(const QString &domain) = 0;
};

// Asks the TLD's whois server with its stored settings, one query at a time, waiting out the
// server's interval between two queries to it.
class WhoisSelftestSource : public SelftestSource
{
public:
    QString serverFor(const QString &tld) override;
    SelftestAnswer ask(const QString &domain) override;

private:
    QHash<QString, qint64> m_lastQueryMs; // by folded server: when its last query ended
};

// Asks the way a lookup would: RDAP where the TLD's protocol and the bootstrap say so (and
// whois when an "auto" TLD's RDAP service cannot be reached at all), whois otherwise. The RDAP
// host's interval is waited out between two queries to it, as the whois server's is.
class LookupSelftestSource : public WhoisSelftestSource
{
public:
    QString serverFor(const QString &tld) override;
    SelftestAnswer ask(const QString &domain) override;

private:
    QHash<QString, qint64> m_lastRdapMs; // by folded RDAP host: when its last query ended
};

struct TldSelftestResult
{
    QString tld;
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

TldSelftestResult RunTldSelftest(const QString &tld, SelftestSource &source);

} // namespace quintor
