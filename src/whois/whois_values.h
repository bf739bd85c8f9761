#pragma once

#include <QString>
#include <QStringList>

namespace quintor {

// What the whois settings editor and `whois-config set` both accept for a server's values:
// one validation, one set of messages.

enum class WhoisValueKind { Number, Choice, Text };

// The kind of a value name of a server record (Port, Max Connections and Interval are
// numbers, Date Format a choice, every other a text or token list).
WhoisValueKind WhoisValueKindOf(const QString &name);

// The range of a number value: Port 1-65535, Max Connections at least 1, Interval 0 or more.
struct WhoisNumberRange
{
    int lowest;
    int highest;
};
WhoisNumberRange WhoisValueRange(const QString &name);

// The choices of "Date Format", as the editor offers them.
const QStringList &WhoisDateFormatChoices();

// A stored whois string longer than this reads back as the caller's default, so a longer
// text would look stored and then silently be gone.
inline constexpr int kMaxWhoisValueLength = 254;

// The canonical spelling of a server record's value name (any letter case), or empty.
QString CanonicalWhoisValueName(const QString &name);

struct WhoisValueResult
{
    bool ok = false;
    QString message; // why the value was refused or not stored; empty when ok
    bool writeFailed = false; // the value was good but the settings file could not take it
};

// Checks value for name and stores it in server's record. Numbers are whole numbers in
// their range (Port 1-65535, Max Connections at least 1, Interval 0 or more), Date Format
// one of its choices (any letter case, stored in the choice's spelling), texts at most
// kMaxWhoisValueLength characters.
WhoisValueResult SetWhoisValue(const QString &server, const QString &name, const QString &value);

} // namespace quintor
