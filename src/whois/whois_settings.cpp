/*
 * Stores whois settings in the whois settings tree: the TLD-to-server list, per-server values,
 * registrar aliases, the TLD check list and global overrides. The TLD list is kept under
 * kTldListKey as a "Count" plus entries numbered from 1: the TLD under its number and its server
 * under "Whois Server-N". ensureTldList writes the default list when the count is missing or not
 * positive, so public readers call it before reading. The per-server Get* readers call the
 * matching Restore*Defaults when a value is empty and then read again. Those functions write the
 * built-in table rows for that server, or for every server when given an empty name, inside one
 * batch. UpgradeStoredWhoisDefaults replaces stored values that still equal an older default, once
 * per defaults version.
 */
#include "whois/whois_settings.h"

#include "net/tld_table.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "whois/whois_defaults.h"
#include "whois/whois_generic.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quintor {

// Also the host whose missing command line falls back to "domain" in GetWhoisCommandLine.
const QString kComNetRegistryServer = QStringLiteral("whois.internic.net");

namespace {

namespace wd = whois_defaults;

const QString kCountName = QStringLiteral("Count");
const QString kUserAppendName = QStringLiteral("User Append");

// Example: entry 3 gives "Whois Server-3".
QString serverValueName(int entry)
{
    return QStringLiteral("Whois Server-%1").arg(entry);
}

bool sameHost(const char *rowHost, const QString &server)
{
    return server.compare(QLatin1String(rowHost), Qt::CaseInsensitive) == 0;
}

// Every host named in any default table: a server outside it has nothing to restore, which
// the lazy defaults ask about on every read.
bool hasDefaultRows(const QString &server)
{
    // Built once, lower-cased, from the rows of all five default tables.
    static const QSet<QString> hosts = [] {
        QSet<QString> h;
        for (const auto &r : whois_defaults::queryRows())
            h.insert(QString::fromLatin1(r.server).toLower());
        for (const auto &r : whois_defaults::referralRows())
            h.insert(QString::fromLatin1(r.server).toLower());
        for (const auto &r : whois_defaults::cleanupRows())
            h.insert(QString::fromLatin1(r.server).toLower());
        for (const auto &r : whois_defaults::dateFormatRows())
            h.insert(QString::fromLatin1(r.server).toLower());
        for (const auto &r : whois_defaults::connectionRows())
            h.insert(QString::fromLatin1(r.server).toLower());
        return h;
    }();
    // An empty server stands for all servers, so it always has rows to restore.
    return server.isEmpty() || hosts.contains(server.toLower());
}

QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

// The stored list as it is, without creating the defaults.
int readStoredTldList(QStringList *tlds, QStringList *servers)
{
    SettingsTree &tree = whoisTree();
    const int count = tree.readNumber(kTldListKey, kCountName, 0);
    if (count <= 0)
        return 0;
    for (int i = 1; i <= count; ++i) {
        const QString tld = tree.readString(kTldListKey, QString::number(i), QString());
        if (tld.isEmpty())
            continue;
        if (tlds)
            *tlds << tld;
        if (servers)
            *servers << tree.readString(kTldListKey, serverValueName(i), QString());
    }
    return count;
}

// The stored count, creating the default list first when there is none.
int ensureTldList()
{
    const int count = whoisTree().readNumber(kTldListKey, kCountName, 0);
    if (count > 0)
        return count;
    return WriteDefaultTldList();
}

// Entry number (1-based) of the first entry whose TLD matches, or 0.
int findEntry(const QString &tld)
{
    // Entries are compared without regard to case; the first match wins.
    SettingsTree &tree = whoisTree();
    const int count = tree.readNumber(kTldListKey, kCountName, 0);
    for (int i = 1; i <= count; ++i) {
        const QString t = tree.readString(kTldListKey, QString::number(i), QString());
        if (!t.isEmpty() && t.compare(tld, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

// Appends an entry with the given server and returns its number.
int appendEntry(const QString &tld, const QString &server)
{
    SettingsTree &tree = whoisTree();
    SettingsTree::Batch batch(tree);
    // A negative stored count is treated as 0, so the first appended entry is number 1.
    const int n = std::max(0, tree.readNumber(kTldListKey, kCountName, 0)) + 1;
    tree.writeNumber(kTldListKey, kCountName, n);
    tree.writeString(kTldListKey, QString::number(n), tld);
    tree.writeString(kTldListKey, serverValueName(n), server);
    return n;
}

// The matching list TLD for a domain: longest TLD first.
QString matchTld(const QString &domain, const QStringList &tlds)
{
    // The sort puts longer TLDs first and is stable, so equal lengths keep list order. Lengths
    // above 256 all compare as equal. A match needs a dot just before the suffix and a domain
    // longer than the TLD. Example: with "uk" and "co.uk" listed, "xco.uk" fails "co.uk" because
    // 'x' precedes the suffix, and then matches "uk".
    QStringList sorted = tlds;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return std::min<qsizetype>(a.size(), 256) > std::min<qsizetype>(b.size(), 256);
    });
    for (const QString &tld : std::as_const(sorted)) {
        if (domain.size() > tld.size() && domain.endsWith(tld, Qt::CaseInsensitive) &&
            domain.at(domain.size() - tld.size() - 1) == QLatin1Char('.'))
            return tld;
    }
    return {};
}

} // namespace

const QStringList &WhoisEditorValueNames()
{
    static const QStringList names = [] {
        // The fixed names come first, followed by every extraction token name; the list is built
        // once.
        QStringList n{WhoisValue::CommandLine,    WhoisValue::SearchToken,   WhoisValue::DateFormat,
                      WhoisValue::CleanupToken1,  WhoisValue::CleanupToken2, WhoisValue::HttpProxy,
                      WhoisValue::Port,           WhoisValue::MaxConnections, WhoisValue::IntervalSecs};
        n << ExtractionTokenNames();
        return n;
    }();
    return names;
}

const QStringList &ExtractionTokenNames()
{
    static const QStringList names{
        WhoisValue::ExpiryDateToken,  WhoisValue::CreatedDateToken,     WhoisValue::UpdatedDateToken,
        WhoisValue::RegistrarToken,   WhoisValue::StatusToken,          WhoisValue::OwnerToken,
        WhoisValue::AdminEmailToken,  WhoisValue::TechEmailToken,       WhoisValue::BillingEmailToken,
        WhoisValue::DomainIdToken,    WhoisValue::NameServerToken,      WhoisValue::OrganizationToken,
        WhoisValue::CountryToken,     WhoisValue::RegistrantAddressToken, WhoisValue::AdminPhoneToken};
    return names;
}

QString ReadWhoisString(const QString &key, const QString &name, const QString &def)
{
    return whoisTree().readString(key, name, def);
}

bool WriteWhoisString(const QString &key, const QString &name, const QString &text)
{
    return whoisTree().writeString(key, name, text);
}

int ReadWhoisNumber(const QString &key, const QString &name, int def)
{
    return whoisTree().readNumber(key, name, def);
}

bool WriteWhoisNumber(const QString &key, const QString &name, int number)
{
    return whoisTree().writeNumber(key, name, number);
}

void DeleteWhoisKey(const QString &key)
{
    whoisTree().removeKey(key);
}

// Default table order, built once.
const QStringList &DefaultTlds()
{
    static const QStringList tlds = [] {
        QStringList out;
        for (const wd::TldRow &r : wd::tldRows())
            out << latin(r.tld);
        return out;
    }();
    return tlds;
}

// Case-insensitive lookup in the default table; returns empty for an unknown TLD.
QString DefaultServerForTld(const QString &tld)
{
    for (const wd::TldRow &r : wd::tldRows()) {
        if (tld.compare(QLatin1String(r.tld), Qt::CaseInsensitive) == 0)
            return latin(r.server);
    }
    return {};
}

int WriteDefaultTldList()
{
    SettingsTree &tree = whoisTree();
    SettingsTree::Batch batch(tree);
    const auto rows = wd::tldRows();
    // Overwrites the count and entries 1 to n. Entries stored above n stay in the tree but fall
    // outside the count.
    tree.writeNumber(kTldListKey, kCountName, static_cast<int>(rows.size()));
    int i = 1;
    for (const wd::TldRow &r : rows) {
        tree.writeString(kTldListKey, QString::number(i), latin(r.tld));
        tree.writeString(kTldListKey, serverValueName(i), latin(r.server));
        ++i;
    }
    return static_cast<int>(rows.size());
}

int LoadTldList(QStringList &tlds)
{
    tlds.clear();
    ensureTldList();
    readStoredTldList(&tlds, nullptr);
    // Counts the non-empty TLDs read, which may be fewer than the stored count.
    return static_cast<int>(tlds.size());
}

int LoadTldServerList(QStringList &tlds, QStringList &servers)
{
    tlds.clear();
    servers.clear();
    ensureTldList();
    readStoredTldList(&tlds, &servers);
    return static_cast<int>(tlds.size());
}

void SaveTldServerList(const QStringList &tlds, const QStringList &servers)
{
    // An empty list or lists of different lengths leave the store untouched.
    if (tlds.isEmpty() || servers.isEmpty() || tlds.size() != servers.size())
        return;
    SettingsTree &tree = whoisTree();
    SettingsTree::Batch batch(tree);
    tree.writeNumber(kTldListKey, kCountName, static_cast<int>(tlds.size()));
    for (int i = 0; i < tlds.size(); ++i) {
        tree.writeString(kTldListKey, QString::number(i + 1), tlds.at(i));
        tree.writeString(kTldListKey, serverValueName(i + 1), servers.at(i));
    }
}

int FindTldIndex(const QString &tld)
{
    ensureTldList();
    // findEntry is 1-based, so a missing TLD gives -1.
    return findEntry(tld) - 1;
}

QString AddDefaultTld(const QString &tld)
{
    const QString server = DefaultServerForTld(tld);
    if (server.isEmpty())
        return {};
    // Stored in the default list's own spelling.
    for (const wd::TldRow &r : wd::tldRows()) {
        if (tld.compare(QLatin1String(r.tld), Qt::CaseInsensitive) == 0) {
            appendEntry(latin(r.tld), server);
            break;
        }
    }
    return server;
}

bool SetTldWhoisServer(const QString &tld, const QString &server)
{
    ensureTldList();
    int entry = findEntry(tld);
    SettingsTree &tree = whoisTree();
    // An unknown TLD is appended with only its name; the server is written below under the number
    // findEntry returns.
    if (entry == 0) {
        SettingsTree::Batch batch(tree);
        const int n = std::max(0, tree.readNumber(kTldListKey, kCountName, 0)) + 1;
        tree.writeNumber(kTldListKey, kCountName, n);
        tree.writeString(kTldListKey, QString::number(n), tld);
        entry = findEntry(tld);
    }
    if (entry == 0)
        return false;
    tree.writeString(kTldListKey, serverValueName(entry), server);
    return true;
}

QString GetWhoisServerForDomain(const QString &domain)
{
    QStringList tlds;
    LoadTldList(tlds);
    const QString tld = matchTld(domain, tlds);
    // A listed TLD returns its stored server, even if that is empty.
    if (!tld.isEmpty()) {
        const int entry = findEntry(tld);
        return ReadWhoisString(kTldListKey, serverValueName(entry), QString());
    }
    // Next comes the default table for the last label, which also appends that TLD to the stored
    // list. Example: for "example.co.uk" with neither "co.uk" nor "uk" listed, the default row of
    // "uk" is used and stored.
    const qsizetype dot = domain.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString server = AddDefaultTld(domain.mid(dot + 1));
        if (!server.isEmpty())
            return server;
    }
    // Every other delegated TLD answers where IANA's root zone database says; the user's list
    // above wins, and nothing is written for these.
    if (const TldEntry *entry = CurrentTldTable()->forDomain(domain); entry && !entry->whoisHost.isEmpty())
        return entry->whoisHost;
    return kUnknownWhoisServer;
}

bool SplitDomainName(const QString &domain, QString &name, QString &tld)
{
    QStringList tlds;
    LoadTldList(tlds);
    // Only the stored list is matched here. Example: "shop.example.co.uk" with "co.uk" listed
    // gives name "shop.example".
    const QString match = matchTld(domain, tlds);
    if (match.isEmpty())
        return false;
    tld = match;
    name = domain.left(domain.size() - match.size() - 1);
    return true;
}

int GetWhoisPort(const QString &server)
{
    // A server without its own port uses 43.
    return ReadWhoisNumber(server, WhoisValue::Port, 43);
}

QString GetWhoisCommandLine(const QString &server)
{
    // An empty command line is a value of its own; only a missing one takes the built-in
    // default, and only the command line is restored: the server's other values may be the
    // user's.
    if (!whoisTree().hasValue(server, WhoisValue::CommandLine) && !server.isEmpty()) {
        for (const wd::QueryRow &r : wd::queryRows()) {
            if (sameHost(r.server, server)) {
                whoisTree().writeString(server, WhoisValue::CommandLine, latin(r.commandLine));
                return latin(r.commandLine);
            }
        }
    }
    // Used only when the tree has a value or no default row applies.
    const QString def =
        server.compare(kComNetRegistryServer, Qt::CaseInsensitive) == 0 ? QStringLiteral("domain") : QString();
    return ReadWhoisString(server, WhoisValue::CommandLine, def);
}

QString GetSearchToken(const QString &server)
{
    QString token = ReadWhoisString(server, WhoisValue::SearchToken);
    // An empty token triggers a restore and a second read. A server with no default row stays
    // empty, and ReadsGenerically then reports generic reading.
    if (token.isEmpty()) {
        RestoreQueryDefaults(server);
        token = ReadWhoisString(server, WhoisValue::SearchToken);
    }
    return token;
}

QString GetReferralToken(const QString &server)
{
    QString token = ReadWhoisString(server, WhoisValue::WhoisServerToken);
    if (token.isEmpty()) {
        RestoreReferralDefaults(server);
        token = ReadWhoisString(server, WhoisValue::WhoisServerToken);
    }
    return token;
}

QString GetCleanupToken(const QString &server, int which)
{
    // 0 selects "Cleanup Token-1"; any other number selects Token-2.
    const QString &name = which == 0 ? WhoisValue::CleanupToken1 : WhoisValue::CleanupToken2;
    QString token = ReadWhoisString(server, name);
    if (token.isEmpty()) {
        RestoreCleanupDefaults(server);
        token = ReadWhoisString(server, name);
    }
    return token;
}

QString GetDateFormat(const QString &server)
{
    QString format = ReadWhoisString(server, WhoisValue::DateFormat);
    if (format.isEmpty()) {
        RestoreDateFormatDefaults(server);
        format = ReadWhoisString(server, WhoisValue::DateFormat);
    }
    return format;
}

QString GetHttpProxy(const QString &server)
{
    return ReadWhoisString(server, WhoisValue::HttpProxy);
}

int GetMaxConnections(const QString &server)
{
    // -1 marks a missing value. After a restore, a value still missing reads as 1 connection; the
    // interval below falls back to 10 seconds in the same way.
    int n = ReadWhoisNumber(server, WhoisValue::MaxConnections, -1);
    if (n == -1) {
        RestoreConnectionDefaults(server);
        n = ReadWhoisNumber(server, WhoisValue::MaxConnections, 1);
    }
    return n;
}

int GetIntervalSecs(const QString &server)
{
    int n = ReadWhoisNumber(server, WhoisValue::IntervalSecs, -1);
    if (n == -1) {
        RestoreConnectionDefaults(server);
        n = ReadWhoisNumber(server, WhoisValue::IntervalSecs, 10);
    }
    return n;
}

QString GetExtractionTokens(const QString &server, const QString &valueName, BuiltInList builtIn)
{
    const QString stored = ReadWhoisString(server, valueName);
    if (!stored.isEmpty())
        return stored;
    // With no built-in list, an unset token yields empty. Otherwise servers reading generically
    // get the generic labels.
    if (builtIn == BuiltInList::None)
        return {};
    return ReadsGenerically(server) ? GenericListText(builtIn) : BuiltInListText(builtIn);
}

bool ReadsGenerically(const QString &server)
{
    // The same rule as WhoisParseSettings::genericReading, and it may restore query defaults.
    return !server.isEmpty() && GetSearchToken(server).isEmpty();
}

void RestoreQueryDefaults(const QString &server)
{
    if (!hasDefaultRows(server))
        return;
    SettingsTree &tree = whoisTree();
    SettingsTree::Batch batch(tree);
    // An empty server restores every row. Matching rows overwrite the port with 43 and also
    // overwrite any command line and search token stored by the user.
    for (const wd::QueryRow &r : wd::queryRows()) {
        if (!server.isEmpty() && !sameHost(r.server, server))
            continue;
        tree.writeNumber(latin(r.server), WhoisValue::Port, 43);
        tree.writeString(latin(r.server), WhoisValue::CommandLine, latin(r.commandLine));
        tree.writeString(latin(r.server), WhoisValue::SearchToken, latin(r.searchToken));
    }
}

void RestoreReferralDefaults(const QString &server)
{
    if (!hasDefaultRows(server))
        return;
    SettingsTree &tree = whoisTree();
    SettingsTree::Batch batch(tree);
    for (const wd::ReferralRow &r : wd::referralRows()) {
        // The referral, clean-up and date-format restores follow the same rule: all rows when the
        // server is empty, otherwise only the rows of that host, overwriting stored values.
        if (server.isEmpty() || sameHost(r.server, server))
            tree.writeString(latin(r.server), WhoisValue::WhoisServerToken, latin(r.token));
    }
}

void RestoreCleanupDefaults(const QString &server)
{
    if (!hasDefaultRows(server))
        return;
    SettingsTree &tree = whoisTree();
    SettingsTree::Batch batch(tree);
    for (const wd::CleanupRow &r : wd::cleanupRows()) {
        if (!server.isEmpty() && !sameHost(r.server, server))
            continue;
        tree.writeString(latin(r.server), WhoisValue::CleanupToken1, latin(r.token1));
        tree.writeString(latin(r.server), WhoisValue::CleanupToken2, latin(r.token2));
    }
}

void RestoreDateFormatDefaults(const QString &server)
{
    if (!hasDefaultRows(server))
        return;
    SettingsTree &tree = whoisTree();
    SettingsTree::Batch batch(tree);
    for (const wd::DateFormatRow &r : wd::dateFormatRows()) {
        if (server.isEmpty() || sameHost(r.server, server))
            tree.writeString(latin(r.server), WhoisValue::DateFormat, latin(r.format));
    }
}

void RestoreConnectionDefaults(const QString &server)
{
    if (!hasDefaultRows(server))
        return;
    SettingsTree &tree = whoisTree();
    SettingsTree::Batch batch(tree);
    for (const wd::ConnectionRow &r : wd::connectionRows()) {
        if (!server.isEmpty() && !sameHost(r.server, server))
            continue;
        tree.writeNumber(latin(r.server), WhoisValue::MaxConnections, r.maxConnections);
        tree.writeNumber(latin(r.server), WhoisValue::IntervalSecs, r.intervalSecs);
    }
}

namespace {

// The value the current tables give valueName of server, or a null text when none does.
QString currentDefault(const QString &server, const QString &valueName)
{
    // Only the search token and the referral token have a current default here; every other name,
    // or an unknown server, gets a null text.
    if (valueName.compare(WhoisValue::SearchToken, Qt::CaseInsensitive) == 0) {
        for (const wd::QueryRow &r : wd::queryRows()) {
            if (sameHost(r.server, server))
                return latin(r.searchToken);
        }
    } else if (valueName.compare(WhoisValue::WhoisServerToken, Qt::CaseInsensitive) == 0) {
        for (const wd::ReferralRow &r : wd::referralRows()) {
            if (sameHost(r.server, server))
                return latin(r.token);
        }
    }
    return {};
}

} // namespace

int UpgradeStoredWhoisDefaults()
{
    SettingsTree &tree = whoisTree();
    const int stored = tree.readNumber(kDefaultsKey, kDefaultsVersionName, 0);
    // Returns 0 without writing when the stored version is already current or newer.
    if (stored >= wd::kDefaultsVersion)
        return 0;
    int replaced = 0;
    SettingsTree::Batch batch(tree);
    for (const wd::PreviousDefault &p : wd::previousDefaults()) {
        // Only previous defaults recorded at or after the stored version are considered.
        if (p.version < stored)
            continue;
        const QString server = latin(p.server);
        const QString name = latin(p.valueName);
        // A value that is missing, or no longer equals the old default, is left alone.
        if (!tree.hasValue(server, name) || tree.readString(server, name, QString()) != latin(p.value))
            continue;
        const QString now = currentDefault(server, name);
        // Nothing is written when there is no current default or the default has not changed.
        if (now.isNull() || now == latin(p.value))
            continue;
        tree.writeString(server, name, now);
        ++replaced;
    }
    // The version is written even when nothing was replaced, so later calls return 0 at once.
    tree.writeNumber(kDefaultsKey, kDefaultsVersionName, wd::kDefaultsVersion);
    return replaced;
}

QString GetRegistrarAlias(const QString &name)
{
    const QString alias = ReadWhoisString(kRegistrarAliasKey, name);
    // Without a stored alias, the name itself is returned.
    return alias.isEmpty() ? name : alias;
}

void SetRegistrarAlias(const QString &name, const QString &alias)
{
    WriteWhoisString(kRegistrarAliasKey, name, alias);
}

QString TldCheckListText()
{
    const QString stored = ReadWhoisString(kTldListKey, kUserAppendName);
    // An empty stored text falls back to the built-in check list.
    return stored.isEmpty() ? QString::fromLatin1(wd::kDefaultTldCheckList) : stored;
}

int LoadTldCheckList(QStringList &tlds)
{
    static const QRegularExpression separators(QStringLiteral("[\\r\\n\\t;, ]+"));
    // Entries may be separated by line breaks, tabs, semicolons, commas or spaces. The list is
    // sorted without regard to case, and then the first "com", "net", "org", "biz" and "info" are
    // moved to the front in that order. Example: "uk, com info de" gives com, info, de, uk.
    QStringList list = TldCheckListText().split(separators, Qt::SkipEmptyParts);
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList front;
    for (const char *favourite : {"com", "net", "org", "biz", "info"}) {
        const QString f = latin(favourite);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).compare(f, Qt::CaseInsensitive) == 0) {
                front << list.takeAt(i);
                break;
            }
        }
    }
    tlds = front + list;
    return static_cast<int>(tlds.size());
}

void SaveTldCheckList(const QString &text)
{
    // Stored trimmed. An all-blank text therefore reads back as the default list.
    WriteWhoisString(kTldListKey, kUserAppendName, text.trimmed());
}

int GlobalWhoisMaxConnections()
{
    return Setting::GlobalWhoisMaxConnections.get();
}

int GlobalWhoisIntervalSecs()
{
    return Setting::GlobalWhoisIntervalSecs.get();
}

void SetGlobalWhoisOverrides(int maxConnections, int intervalSecs)
{
    Setting::GlobalWhoisMaxConnections.set(maxConnections);
    Setting::GlobalWhoisIntervalSecs.set(intervalSecs);
}

void ResetGlobalWhoisOverridesAtStartup()
{
    // When the reset option is on, both global overrides are written as -1 at startup.
    if (Setting::ResetGlobalWhoisAtStartup.isOn())
        SetGlobalWhoisOverrides(-1, -1);
}

} // namespace quintor
