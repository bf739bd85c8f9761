/*
 * Validates and stores one value of a whois server record. CanonicalWhoisValueName maps a name in
 * any letter case to its listed spelling. WhoisValueKindOf sorts the name as a number, a choice or
 * a text. SetWhoisValue then checks the value against WhoisValueRange, the date-format choices or
 * the length limit before it writes the value through the whois settings tree. The helpers in the
 * anonymous namespace build the results: stored turns a write's success into a result, and
 * rangeText words the bounds that WhoisValueRange enforces, so the two must change together.
 */
#include "whois/whois_values.h"

#include "platform/settings_tree.h"
#include "whois/whois_settings.h"

#include <limits>

namespace quintor {

// Names are compared exactly here, so callers pass the canonical spelling. Any name other than
// Port and Max Connections, Interval included, gets the range 0 up to the largest int.
WhoisNumberRange WhoisValueRange(const QString &name)
{
    if (name == WhoisValue::Port)
        return {1, 65535};
    // No connection at all would hold every lookup on the server in the queue for ever.
    if (name == WhoisValue::MaxConnections)
        return {1, std::numeric_limits<int>::max()};
    return {0, std::numeric_limits<int>::max()};
}

namespace {

// A failed write puts the settings tree's last write error in the message and sets writeFailed.
// This lets the caller tell a refused value from a good one that could not be saved.
WhoisValueResult stored(bool written)
{
    if (written)
        return {true, {}};
    return {false, QStringLiteral("The whois settings were not saved: %1").arg(whoisTree().lastWriteError()), true};
}

// The wording must match the bounds in WhoisValueRange, and like it this compares the name
// exactly.
QString rangeText(const QString &name)
{
    if (name == WhoisValue::Port)
        return QStringLiteral("%1 must be a whole number from 1 to 65535.").arg(name);
    if (name == WhoisValue::MaxConnections)
        return QStringLiteral("%1 must be a whole number of at least 1.").arg(name);
    return QStringLiteral("%1 must be a whole number of 0 or more.").arg(name);
}

} // namespace

// Unlike WhoisValueRange, this compares in any letter case, so a name that was not made canonical
// still gets its kind.
WhoisValueKind WhoisValueKindOf(const QString &name)
{
    if (name.compare(WhoisValue::Port, Qt::CaseInsensitive) == 0 ||
        name.compare(WhoisValue::MaxConnections, Qt::CaseInsensitive) == 0 ||
        name.compare(WhoisValue::IntervalSecs, Qt::CaseInsensitive) == 0)
        return WhoisValueKind::Number;
    if (name.compare(WhoisValue::DateFormat, Qt::CaseInsensitive) == 0)
        return WhoisValueKind::Choice;
    return WhoisValueKind::Text;
}

const QStringList &WhoisDateFormatChoices()
{
    // Built once on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QStringList choices{QStringLiteral("Auto"), QStringLiteral("mmdd"), QStringLiteral("ddmm")};
    return choices;
}

QString CanonicalWhoisValueName(const QString &name)
{
    // The editor's names plus the whois server token are the only names accepted. The input is
    // trimmed and compared in any case; a match returns the listed spelling, and no match returns
    // an empty string.
    QStringList names = WhoisEditorValueNames();
    names << WhoisValue::WhoisServerToken;
    for (const QString &n : std::as_const(names)) {
        if (n.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return n;
    }
    return {};
}

WhoisValueResult SetWhoisValue(const QString &server, const QString &name, const QString &value)
{
    const QString canonical = CanonicalWhoisValueName(name);
    // The server is checked before the name, so a call with both empty reports the missing server.
    if (server.trimmed().isEmpty())
        return {false, QStringLiteral("No whois server is given.")};
    if (canonical.isEmpty())
        return {false, QStringLiteral("\"%1\" is not a value of a whois server record.").arg(name)};
    switch (WhoisValueKindOf(canonical)) {
    case WhoisValueKind::Number: {
        bool ok = false;
        // Both a parse failure and an out-of-range number give the same range message. For
        // example, "65536" for Port parses but fails the range check, while "1.5" or "abc" fails
        // toInt.
        const int number = value.trimmed().toInt(&ok);
        const WhoisNumberRange range = WhoisValueRange(canonical);
        if (!ok || number < range.lowest || number > range.highest)
            return {false, rangeText(canonical)};
        return stored(WriteWhoisNumber(server, canonical, number));
    }
    case WhoisValueKind::Choice: {
        // A match stores the choice's own spelling, so "AUTO" is saved as "Auto".
        for (const QString &choice : WhoisDateFormatChoices()) {
            if (choice.compare(value.trimmed(), Qt::CaseInsensitive) == 0) {
                return stored(WriteWhoisString(server, canonical, choice));
            }
        }
        return {false, QStringLiteral("%1 must be one of %2.")
                           .arg(canonical, WhoisDateFormatChoices().join(QStringLiteral(", ")))};
    }
    // Text falls through to the length check below; numbers and choices have already returned.
    case WhoisValueKind::Text:
        break;
    }
    // The length is checked on the untrimmed value, which is also what gets stored, so text values
    // are never trimmed.
    if (value.size() > kMaxWhoisValueLength)
        return {false, QStringLiteral("%1 is too long: a value holds at most %2 characters.")
                           .arg(canonical)
                           .arg(kMaxWhoisValueLength)};
    return stored(WriteWhoisString(server, canonical, value));
}

} // namespace quintor
