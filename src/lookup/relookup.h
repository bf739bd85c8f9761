#pragma once

#include "platform/settings_keys.h"

#include <QString>

namespace quintor {

class CDomainManagerData;

// Stamp columns of the lookup kinds.
namespace StampColumn {
inline const QString Whois = QStringLiteral("Lookedup");
inline const QString Dns = QStringLiteral("IP Checked At");
inline const QString Ping = QStringLiteral("Ping Checked At");
inline const QString Mx = QStringLiteral("MX Checked At");
inline const QString HomePage = QStringLiteral("Home Page Checked At");
inline const QString Trademark = QStringLiteral("US Tm Checked At");
QString webVisibility(const QString &engine); // "%s Checked At"
} // namespace StampColumn

// The automatic monitor's switches and ages, held by the engine.
struct AutoLookupSettings
{
    quint32 mask = 0; // kinds the monitor queues
    bool whois = false, http = false, dns = false, ping = false;
    int whoisMinutes = Setting::WhoisIntervalMinutes.def;
    int httpMinutes = Setting::HttpIntervalMinutes.def;
    int dnsMinutes = Setting::DnsIntervalMinutes.def;
    int pingMinutes = Setting::PingIntervalMinutes.def;
};

// The monitor's switches and ages as the profile holds them.
AutoLookupSettings LoadAutoLookupSettings();

// "Setup Autoscan": the automatic whois interval asked for in one entry.
namespace AutoscanText {
inline const QString Title = QStringLiteral("Auto Whois");
inline const QString Question =
    QStringLiteral("Please specify the interval (in Min) for automatic Whois Lookups. Type in 0 to disable autoscan.");
} // namespace AutoscanText
inline constexpr int kMaxAutoscanMinutes = 43200;
// "Whois Interval (min)" while automatic whois is on, else 0.
int AutoscanInitialValue();
// 0 switches automatic whois off and keeps the interval; any other number switches it on with
// that interval. False when the profile could not be written.
bool ApplyAutoscanInterval(int minutes);

// "Write Protect" read as text: "true", "1" or "yes" in any case.
bool IsWriteProtected(const CDomainManagerData &table, int row);

// Due when the domain has a row, the row is not write-protected, and its stamp is missing,
// not a date from 1971 to 2049, or at least interval minutes old (interval below 1: always).
bool IsLookupDue(const CDomainManagerData &table, const QString &domain, const QString &stampColumn,
                 int intervalMinutes);

// The age in force for each kind.
int LookupIntervalMinutes();
int WhoisDueMinutes(const AutoLookupSettings &a, bool force);
int DnsDueMinutes(const AutoLookupSettings &a);
int PingDueMinutes(const AutoLookupSettings &a);
int HomePageDueMinutes(const AutoLookupSettings &a);

} // namespace quintor
