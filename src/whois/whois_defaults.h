#pragma once

#include <QString>

#include <span>

namespace quintor::whois_defaults {

struct TldRow
{
    const char *tld;
    const char *server;
};
struct QueryRow // T1
{
    const char *server;
    const char *commandLine;
    const char *searchToken;
};
struct ReferralRow // T2
{
    const char *server;
    const char *token;
};
struct CleanupRow // T3
{
    const char *server;
    const char *token1;
    const char *token2;
};
struct DateFormatRow // T4
{
    const char *server;
    const char *format;
};
struct ConnectionRow // T5
{
    const char *server;
    int maxConnections;
    int intervalSecs;
};

// A value a table held in an earlier defaults version: valueName of server was value in every
// version up to and including version.
struct PreviousDefault
{
    int version;
    const char *server;
    const char *valueName;
    const char *value;
};

// The version of the tables above; raised whenever a stored default changes, with the old value
// added to previousDefaults().
inline constexpr int kDefaultsVersion = 1;

std::span<const TldRow> tldRows();
std::span<const QueryRow> queryRows();
std::span<const ReferralRow> referralRows();
std::span<const CleanupRow> cleanupRows();
std::span<const DateFormatRow> dateFormatRows();
std::span<const ConnectionRow> connectionRows();
std::span<const PreviousDefault> previousDefaults();

// The default TLD check-list text (three lines, LF separated).
extern const char *const kDefaultTldCheckList;

} // namespace quintor::whois_defaults
