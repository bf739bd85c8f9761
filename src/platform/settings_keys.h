#pragma once

#include <QString>
#include <QStringView>

namespace quintor {

// The application profile's fixed entries, each once: its section, its name, its type and
// its default. Readers name the entry; nobody spells a section or repeats a default.
// Entries whose names are made at run time (one per list view, dialog or TLD) keep the
// section/name calls of settings_tree.h.

struct IntSetting
{
    QStringView section;
    QStringView key;
    int def;

    int get() const;
    bool isOn() const { return get() != 0; }
    // False when the value could not be written to disk.
    bool set(int value) const;
    // The names point at the table's own text: reading a setting copies nothing.
    QString sectionName() const { return QString::fromRawData(section.data(), section.size()); }
    QString keyName() const { return QString::fromRawData(key.data(), key.size()); }
};

struct TextSetting
{
    QStringView section;
    QStringView key;
    QStringView def;

    QString get() const;
    bool set(const QString &value) const;
    // The names point at the table's own text: reading a setting copies nothing.
    QString sectionName() const { return QString::fromRawData(section.data(), section.size()); }
    QString keyName() const { return QString::fromRawData(key.data(), key.size()); }
};

namespace Section {
inline constexpr QStringView Settings = u"Settings";
inline constexpr QStringView AlertSettings = u"Alert Settings";
inline constexpr QStringView WhoisSettings = u"Whois Settings";
inline constexpr QStringView CommandBars = u"CommandBars";
} // namespace Section

namespace Setting {
// Lookups and the queue.
inline constexpr IntSetting MinimizeWhoisLookups{Section::Settings, u"Minimize Whois Lookups", 1};
inline constexpr IntSetting LookupInterval{Section::Settings, u"Lookup Interval", 1440};
inline constexpr IntSetting PollInterval{Section::Settings, u"Lookup Queue Poll Interval", 3000};
inline constexpr IntSetting PollFrequency{Section::Settings, u"Lookup Queue Poll Frequency", 8};
inline constexpr IntSetting AppendWww{Section::Settings, u"Append WWW for DNS Check", 0};
inline constexpr IntSetting SecondaryWhois{Section::Settings, u"Do Secondary Whois Lookup", 1};
inline constexpr IntSetting EnableIdnSupport{Section::Settings, u"Enable IDN Support", 0};
// The automatic monitor's ages, in minutes (the monitor's switches live beside them).
inline constexpr IntSetting WhoisIntervalMinutes{Section::AlertSettings, u"Whois Interval (min)", 1440};
inline constexpr IntSetting HttpIntervalMinutes{Section::AlertSettings, u"Http Interval (min)", 1440};
inline constexpr IntSetting DnsIntervalMinutes{Section::AlertSettings, u"DNS Interval (min)", 1440};
inline constexpr IntSetting PingIntervalMinutes{Section::AlertSettings, u"Ping Interval (min)", 1440};
// Which results raise alerts.
inline constexpr IntSetting AlertOnDnsChange{Section::AlertSettings, u"On DNS Change", 0};
inline constexpr IntSetting AlertOnPingFailure{Section::AlertSettings, u"On Ping Failure", 0};
// Whois connections.
inline constexpr IntSetting GlobalWhoisMaxConnections{Section::WhoisSettings, u"Global Whois Max Connections", -1};
inline constexpr IntSetting GlobalWhoisIntervalSecs{Section::WhoisSettings, u"Global Whois Interval (secs)", -1};
inline constexpr IntSetting ResetGlobalWhoisAtStartup{Section::Settings, u"Reset Global Whois Settings at Startup", 1};
// The whole of one whois query, connect to last byte.
inline constexpr IntSetting WhoisQueryDeadlineSecs{Section::WhoisSettings, u"Whois Query Deadline (secs)", 60};
// Web requests: the whole of one request in seconds (a third of it each for connecting,
// sending and a silence while receiving), and how many may run at once.
inline constexpr IntSetting HttpTimeoutSecs{Section::Settings, u"HTTP Timeout", 180};
inline constexpr IntSetting MaxSimulHttpConnections{Section::Settings, u"Max Simul Http Connections", 4};
inline constexpr IntSetting OnHttpFailure{Section::AlertSettings, u"On Http Failure", 0};
// Views.
inline constexpr IntSetting DomainViewId{Section::Settings, u"Domain View ID", 32800};
inline constexpr IntSetting EditCategoriesOnDoubleClick{Section::Settings, u"Edit Categories on Double Click", 1};
inline constexpr TextSetting CustomDoubleClickUrl{Section::Settings, u"Custom Double Click URL", u""};
inline constexpr TextSetting DomainGroupEditorGroup{Section::Settings, u"Domain Group Editor Group", u"Parked Domains"};
inline constexpr IntSetting SortTldWise{Section::Settings, u"Sort TLD-Wise on # click", 1};
inline constexpr IntSetting ExpiryHighlightDays{Section::AlertSettings, u"Expiry Highlight (Days)", 30};
// Projects.
inline constexpr TextSetting DataDirectory{Section::Settings, u"Data Directory", u""};
inline constexpr TextSetting CurrentProject{Section::Settings, u"Current project", u""};
inline constexpr IntSetting AllowFullProjectBrowsing{Section::Settings, u"Allow Full Project Browsing", 0};
// Minutes between automatic saves of a modified project to its recovery copy; 0 turns it off.
inline constexpr IntSetting AutosaveMinutes{Section::Settings, u"Autosave Interval (min)", 5};
// The main window.
inline constexpr IntSetting EnableAutoDocLoad{Section::Settings, u"Enable Auto DocLoad", 1};
inline constexpr IntSetting PreventHiddenDataPanel{Section::Settings, u"Prevent Hidden Data Panel", 1};
inline constexpr IntSetting RibbonVisible{Section::CommandBars, u"Ribbon Visible", 1};
inline constexpr IntSetting MenuVisible{Section::CommandBars, u"Menu Visible", 1};
inline constexpr TextSetting LayoutState{u"NormalLayout", u"State", u""};
inline constexpr TextSetting LayoutSplitters{u"NormalLayout", u"Splitters", u""};
// The window's place, size and maximised state when it was last closed.
inline constexpr TextSetting LayoutGeometry{u"NormalLayout", u"Geometry", u""};
// The Lookup dialog's choice: 0 the highlighted domains, 1 all.
inline constexpr IntSetting LookupMode{Section::Settings, u"Lookup Mode", 0};
inline constexpr TextSetting WebSiteAddress{Section::Settings, u"Web Site Address", u""};
inline constexpr IntSetting AppendDomainName{Section::Settings, u"Append Domain Name To Raw Whois Text", 0};
// Deleting rows or names asks first (with the count) until the user ticks "Don't ask again".
inline constexpr IntSetting ConfirmDeletes{Section::Settings, u"Confirm Deletes", 1};
// The most names a generator hands to the Domain Finder in one go; more would hold the
// window for minutes and the list in memory. The rest can go to a file.
inline constexpr IntSetting GeneratorFinderLimit{Section::Settings, u"Generator Finder Limit", 1000000};
// The name generators' dialogs: the keyword lists' "Don't use" boxes and "Use Hyphens", the
// last template and its two export numbers, and the kinds of misspellings.
inline constexpr IntSetting KwGenDisableLeft{Section::Settings, u"KWGen-Disable-Left", 0};
inline constexpr IntSetting KwGenDisableMid{Section::Settings, u"KWGen-Disable-Mid", 0};
inline constexpr IntSetting KwGenDisableRight{Section::Settings, u"KWGen-Disable-Right", 0};
inline constexpr IntSetting KwGenHyphens{Section::Settings, u"KWGen-Hyphens", 0};
inline constexpr TextSetting NameGenTemplate{Section::Settings, u"Name Gen Template", u""};
inline constexpr IntSetting NameGenExportFrom{Section::Settings, u"Name Gen Export From", 1};
inline constexpr IntSetting NameGenExportTo{Section::Settings, u"Name Gen Export To", 1000};
inline constexpr IntSetting TypoDuplicateChars{Section::Settings, u"Duplicate Chars", 1};
inline constexpr IntSetting TypoSwappedChars{Section::Settings, u"Swapped Chars", 1};
inline constexpr IntSetting TypoMissingChars{Section::Settings, u"Missing Chars", 1};
inline constexpr IntSetting TypoQwertyErrors{Section::Settings, u"Qwerty Errors", 1};
// Alert mail. The password is not among them: it lives in the desktop keyring (secrets.h).
inline constexpr IntSetting AlertsByEmail{Section::AlertSettings, u"By Email", 0};
inline constexpr TextSetting MailFromName{Section::AlertSettings, u"From Name", u""};
inline constexpr TextSetting MailFromEmail{Section::AlertSettings, u"From Email", u""};
inline constexpr TextSetting MailToName{Section::AlertSettings, u"To Name", u""};
inline constexpr TextSetting MailToEmail{Section::AlertSettings, u"To Email", u""};
inline constexpr TextSetting MailSubject{Section::AlertSettings, u"Subject", u""};
inline constexpr TextSetting SmtpServer{Section::AlertSettings, u"SMTP Server", u""};
inline constexpr TextSetting SmtpPort{Section::AlertSettings, u"SMTP Port", u"25"};
inline constexpr TextSetting MailHeader{Section::AlertSettings, u"Header Message", u""};
inline constexpr TextSetting MailFooter{Section::AlertSettings, u"Footer Message", u""};
inline constexpr TextSetting SmtpLogin{Section::AlertSettings, u"SMTP Login", u""};
// "plain", "starttls" (when the server offers it), "starttls-required" or "tls" (port 465).
inline constexpr TextSetting SmtpSecurity{Section::AlertSettings, u"SMTP Security", u"starttls"};
// Certificates to trust for the mail server instead of the system's (a PEM file); empty: the system's.
inline constexpr TextSetting SmtpCaFile{Section::AlertSettings, u"SMTP CA File", u""};
// Alert delivery and the automatic monitor.
inline constexpr IntSetting AlertsByWebScript{Section::AlertSettings, u"Web Script", 0};
inline constexpr IntSetting AlertTrayPopup{Section::AlertSettings, u"Tray Popup", 0};
inline constexpr IntSetting AlertOnDomainModifications{Section::AlertSettings, u"On Domain Modifications", 1};
inline constexpr TextSetting ScriptUrl{Section::AlertSettings, u"Script URL", u""};
inline constexpr TextSetting ScriptPostVariable{Section::AlertSettings, u"Script Post Variable", u""};
inline constexpr IntSetting PostAsUtf8{Section::AlertSettings, u"Post as UTF-8", 0};
// Days before a registration's expiry at which an alert is raised, once each; empty: none.
inline constexpr TextSetting ExpiryAlertDays{Section::AlertSettings, u"Expiry Alert Days", u"30,7,1"};
inline constexpr IntSetting AutoWhois{Section::AlertSettings, u"Domain Whois", 0};
inline constexpr IntSetting AutoDns{Section::AlertSettings, u"DNS / IP Check", 0};
inline constexpr IntSetting AutoHomePage{Section::AlertSettings, u"Home Page Check", 0};
inline constexpr IntSetting AutoPing{Section::AlertSettings, u"Ping Check", 0};
inline constexpr IntSetting DisableOnFailedWhois{Section::AlertSettings, u"Disable On Failed Whois", 1};
} // namespace Setting

// The keyword list toolkit's dialogs remember their last choices.
namespace Setting {
inline constexpr IntSetting KeywordWordPosition{Section::Settings, u"Word Position", 0};
inline constexpr IntSetting KeywordCompareMode{Section::Settings, u"CompareMode", 0};
inline constexpr IntSetting KeywordNumber{Section::Settings, u"Number", 1};
inline constexpr TextSetting KeywordFind{Section::Settings, u"Find", u""};
inline constexpr TextSetting KeywordReplaceWith{Section::Settings, u"Replace With", u""};
inline constexpr IntSetting KeywordAddTab{Section::Settings, u"Add Tab Char", 0};
inline constexpr IntSetting KeywordAddCr{Section::Settings, u"Add CR Char", 0};
inline constexpr IntSetting KeywordAddLf{Section::Settings, u"Add LF Char", 0};
inline constexpr IntSetting KeywordPreselectChar{Section::Settings, u"Preselect Char", 3};
inline constexpr IntSetting KeywordCharPosition{Section::Settings, u"Char Position", 3};
inline constexpr TextSetting KeywordCleanupChar{Section::Settings, u"Cleanup Char", u""};
} // namespace Setting

// Where the web visibility and trademark lookups send their requests: a host (reached over
// http) or a base address with its scheme. An empty one switches its lookup off; services
// that no longer answer have no default.
namespace Setting {
inline constexpr TextSetting GoogleSearchHost{Section::Settings, u"Google Search Host", u"https://www.google.com"};
inline constexpr TextSetting BingSearchHost{Section::Settings, u"Bing Search Host", u"https://www.bing.com"};
// Where "Search in Yahoo" opens its results (no lookup asks it).
inline constexpr TextSetting YahooSearchHost{Section::Settings, u"Yahoo Search Host", u"https://search.yahoo.com"};
inline constexpr TextSetting YahooApiHost{Section::Settings, u"Yahoo Site Explorer Host", u""};
inline constexpr TextSetting YahooApiAppId{Section::Settings, u"Yahoo Site Explorer App ID", u""};
inline constexpr TextSetting PageRankHost{Section::Settings, u"PageRank Host", u""};
inline constexpr TextSetting AlexaHost{Section::Settings, u"Alexa Data Host", u""};
inline constexpr TextSetting TrademarkHost{Section::Settings, u"Trademark Search Host", u""};
} // namespace Setting

} // namespace quintor
