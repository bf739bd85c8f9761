#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace quintor {

// What IANA's root zone database calls a TLD.
enum class TldKind {
    Generic,
    GenericRestricted,
    Sponsored,
    CountryCode,
    Infrastructure,
    Test,
};
QString TldKindName(TldKind kind); // "generic", "country-code", ...
// Generic, restricted and sponsored TLDs are all "generic" to a name hunter.
inline bool IsGenericKind(TldKind kind)
{
    return kind == TldKind::Generic || kind == TldKind::GenericRestricted || kind == TldKind::Sponsored;
}

struct TldEntry
{
    QString tld;       // lower case, ASCII (xn-- form), no dot
    TldKind kind = TldKind::Generic;
    QString whoisHost; // empty: the registry runs no public whois
    QString rdapBase;  // ends with "/"; empty: no RDAP service is known
    QString rdapSource; // where an RDAP service outside IANA's bootstrap is known from
};

// The delegated top-level domains and where each answers.
class TldTable
{
public:
    // The table's own file form: "#" comment lines, then tld, kind, whois host, RDAP base URL
    // and the source of an RDAP service outside IANA's bootstrap, tab separated. False, with
    // the reason, when bytes are no such file; the table is then unchanged.
    bool parseTable(QByteArrayView bytes, QString &error);
    // A snapshot of IANA's facts as the npm package whoisserver-world publishes them: one TLD
    // record ({"tld": ..., "type": ..., "whoisServer": [...], "rdapServers": [...]}), a list of
    // them, or an object of them keyed by TLD (its whoisservers.json).
    bool parseSnapshot(const QByteArray &json, QString &error);
    QByteArray toTableBytes() const;

    // The entry of a TLD (without its leading dot, any letter case); null when not listed.
    const TldEntry *find(QStringView tld) const;
    // The entry of the TLD a name ends in; null when not listed.
    const TldEntry *forDomain(QStringView domain) const;
    const QList<TldEntry> &entries() const { return m_entries; } // sorted by TLD
    int size() const { return static_cast<int>(m_entries.size()); }

    // The whois hosts and kinds of other take the place of this table's, and TLDs only other
    // lists are added; the RDAP services stay this table's.
    void layWhoisHostsOver(const TldTable &other);

private:
    void setEntries(QList<TldEntry> entries);
    QList<TldEntry> m_entries;
    QHash<QString, qsizetype> m_index;
};

// The table that ships with the program.
const TldTable &BundledTldTable();
// Where the whois hosts of whois-config update-tlds are kept.
QString UserTldTablePath();
// The bundled table with the user's whois hosts laid over it; read again when the file changes.
std::shared_ptr<const TldTable> CurrentTldTable();

struct TldTableUpdate
{
    bool ok = false;
    int tlds = 0;    // TLDs of the snapshot
    int changed = 0; // TLDs whose whois host differs from the table in use before
    QString message; // why nothing was replaced
};
// Keeps the whois hosts of a snapshot file (parseSnapshot's forms) as the user's copy; the old
// copy stays when the file does not parse or cannot be written whole.
TldTableUpdate UpdateUserTldTableFrom(const QString &path);

// Why a name cannot be looked up at all: "no public RDAP or whois service is known for .xx".
QString NoServiceReason(const QString &tld);

} // namespace quintor
