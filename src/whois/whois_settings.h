#pragma once

#include <QString>
#include <QStringList>

namespace quintor {

// Keys of the whois settings tree.
inline const QString kTldListKey = QStringLiteral("TLD List");
inline const QString kRegistrarAliasKey = QStringLiteral("Registrar Alias");
// The pseudo-server of the DNS pre-check; it has a record of its own for connection limits.
inline const QString kDnsPseudoServer = QStringLiteral("DNS");

// Value names of a server record.
namespace WhoisValue {
inline const QString Port = QStringLiteral("Port");
inline const QString CommandLine = QStringLiteral("Command Line");
inline const QString SearchToken = QStringLiteral("Search Token");
inline const QString WhoisServerToken = QStringLiteral("Whois Server Token");
inline const QString CleanupToken1 = QStringLiteral("Cleanup Token-1");
inline const QString CleanupToken2 = QStringLiteral("Cleanup Token-2");
inline const QString DateFormat = QStringLiteral("Date Format");
inline const QString MaxConnections = QStringLiteral("Max Connections");
inline const QString IntervalSecs = QStringLiteral("Interval (secs)");
inline const QString HttpProxy = QStringLiteral("Http Proxy");
inline const QString ExpiryDateToken = QStringLiteral("Expiry Date Token");
inline const QString CreatedDateToken = QStringLiteral("Created Date Token");
inline const QString UpdatedDateToken = QStringLiteral("Updated Date Token");
inline const QString RegistrarToken = QStringLiteral("Registrar Token");
inline const QString StatusToken = QStringLiteral("Status Token");
inline const QString OwnerToken = QStringLiteral("Owner Token");
inline const QString AdminEmailToken = QStringLiteral("Admin Email Token");
inline const QString TechEmailToken = QStringLiteral("Tech Email Token");
inline const QString BillingEmailToken = QStringLiteral("Billing Email Token");
inline const QString DomainIdToken = QStringLiteral("Domain ID Token");
inline const QString NameServerToken = QStringLiteral("Name Server Token");
inline const QString OrganizationToken = QStringLiteral("Organization Token");
inline const QString CountryToken = QStringLiteral("Country Token");
inline const QString RegistrantAddressToken = QStringLiteral("Registrant Address Token");
inline const QString AdminPhoneToken = QStringLiteral("Admin Phone Token");
} // namespace WhoisValue

// The 24 value names the settings editor shows, in its order.
const QStringList &WhoisEditorValueNames();
// The 15 extraction token names, in their order.
const QStringList &ExtractionTokenNames();

// The shared server of com, net and edu.
extern const QString kComNetRegistryServer;

// Generic access to the whois tree.
QString ReadWhoisString(const QString &key, const QString &name, const QString &def = QString());
bool WriteWhoisString(const QString &key, const QString &name, const QString &text);
int ReadWhoisNumber(const QString &key, const QString &name, int def);
bool WriteWhoisNumber(const QString &key, const QString &name, int number);
// Drops a whole server record (the settings editor's delete).
void DeleteWhoisKey(const QString &key);

// TLD list.
int LoadTldList(QStringList &tlds);
int LoadTldServerList(QStringList &tlds, QStringList &servers);
void SaveTldServerList(const QStringList &tlds, const QStringList &servers);
int WriteDefaultTldList();
int FindTldIndex(const QString &tld);
QString AddDefaultTld(const QString &tld);
bool SetTldWhoisServer(const QString &tld, const QString &server);
// The whois server of domain's TLD: the TLD list's (longest listed suffix), else the built-in
// TLD table's, else kUnknownWhoisServer.
QString GetWhoisServerForDomain(const QString &domain);
inline const QString kUnknownWhoisServer = QStringLiteral("unknown");
bool SplitDomainName(const QString &domain, QString &name, QString &tld);

// The 43 default TLDs and their servers, in list order.
const QStringList &DefaultTlds();
QString DefaultServerForTld(const QString &tld); // empty when not a default TLD

// Server record.
int GetWhoisPort(const QString &server);
QString GetWhoisCommandLine(const QString &server);
QString GetSearchToken(const QString &server);
QString GetReferralToken(const QString &server);
QString GetCleanupToken(const QString &server, int which);
QString GetDateFormat(const QString &server);
QString GetHttpProxy(const QString &server);
int GetMaxConnections(const QString &server);
int GetIntervalSecs(const QString &server);

// Built-in token lists of the record parser, one per extraction field.
enum class BuiltInList {
    None,
    Expiry,       // E
    Created,      // C
    Updated,      // U
    NameServers,  // N
    Registrar,    // R
    Status,
    DomainId,
    Owner,
    AdminEmail,
    BillingEmail,
    TechEmail,
    Organization,
    Country,
    RegistrantAddress,
    AdminPhone,
};
// The text of a built-in list (tokens separated by CR LF), already trimmed.
const QString &BuiltInListText(BuiltInList list);
// The built-in list that goes with an extraction token name (None when there is none).
BuiltInList BuiltInListForTokenName(const QString &tokenName);
// The server's stored list for valueName, or the built-in list when it is empty (with the
// generic labels after it when the server reads generically).
QString GetExtractionTokens(const QString &server, const QString &valueName, BuiltInList builtIn);
// True when server has no not-found phrase of its own, neither stored nor from the built-in
// rows: its answers are read with the generic phrases and labels (whois_generic.h).
bool ReadsGenerically(const QString &server);

// Default tables: each writes the rows whose host equals server; an empty server writes all.
void RestoreQueryDefaults(const QString &server);      // T1: Port, Command Line, Search Token
void RestoreReferralDefaults(const QString &server);   // T2
void RestoreCleanupDefaults(const QString &server);    // T3
void RestoreDateFormatDefaults(const QString &server); // T4
void RestoreConnectionDefaults(const QString &server); // T5

// Brings built-in defaults that an earlier version stored up to date: a stored value equal to
// the default it replaced takes the new default; any other value is the user's and stays. Run
// once at start-up, before the first lookup; records the defaults version it brought the store
// to. Returns how many values were replaced.
int UpgradeStoredWhoisDefaults();
// Where that version is kept.
inline const QString kDefaultsKey = QStringLiteral("Defaults");
inline const QString kDefaultsVersionName = QStringLiteral("Version");

// Registrar aliases.
QString GetRegistrarAlias(const QString &name);
void SetRegistrarAlias(const QString &name, const QString &alias);

// TLD check-list text.
int LoadTldCheckList(QStringList &tlds);
QString TldCheckListText(); // the stored text, or the built-in default (LF line ends)
void SaveTldCheckList(const QString &text);

// The overrides until the next start: a value above 0 replaces every server's own.
int GlobalWhoisMaxConnections();
int GlobalWhoisIntervalSecs();
void SetGlobalWhoisOverrides(int maxConnections, int intervalSecs);
// Start-up: writes -1 to both overrides when "Reset Global Whois Settings at Startup" is on.
void ResetGlobalWhoisOverridesAtStartup();

} // namespace quintor
