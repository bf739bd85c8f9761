#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quintor {

class CDomainManagerData;
class CDomainFinderData;

// Profile names read by the domain input.
namespace InputProfile {
inline const QString Settings = QStringLiteral("Settings");
inline const QString EnableIdnSupport = QStringLiteral("Enable IDN Support");
// Section of the TLD check marks: key = the TLD text, value 1 (checked) or 0.
inline const QString Tlds = QStringLiteral("TLDs");
} // namespace InputProfile

inline const QString kAddingDomainsTitle = QStringLiteral("Adding Domains...");
inline const QString kSelectTldsMessage = QStringLiteral("Please select some TLDs in the check list.");

// Called with false before names are added and with true when the batch is closed: the
// engine stops its lookup-queue timer so that no lookup starts while the list grows, and
// restarts it with the clamped "Lookup Queue Poll Interval" afterwards.
using QueueTimerHook = std::function<void(bool running)>;

// Cuts text into tokens at CR, LF, TAB and space, cleans each token and hands it to the
// target: a token with a dot as one name, a token without one crossed with every TLD of
// tlds (written without a leading dot). With "Enable IDN Support" off, names are cut down to
// ASCII letters, digits, dots and hyphens. A cancellable progress display titled "Adding
// Domains..." runs meanwhile. Returns the number of names the target accepted as new;
// duplicates are the target's to recognise. When the count is not 0 the caller marks the
// document modified and refreshes its views; whether a document is open is its test too.
int AddDomainsText(const QString &text, const QStringList &tlds, CDomainManagerData &target,
                   const QueueTimerHook &queueTimer = {});
int AddDomainsText(const QString &text, const QStringList &tlds, CDomainFinderData &target,
                   const QueueTimerHook &queueTimer = {});

// The same for the names a generator produced, one name per entry.
int AddGeneratedList(const QStringList &names, const QStringList &tlds, CDomainManagerData &target,
                     const QueueTimerHook &queueTimer = {});
int AddGeneratedList(const QStringList &names, const QStringList &tlds, CDomainFinderData &target,
                     const QueueTimerHook &queueTimer = {});

// Drops every character but ASCII letters, digits, "-" and "." (letter case is kept), then
// trims "-" at both ends.
QString SanitizeLabel(const QString &text);

// The generators' export: each name cleaned with SanitizeLabel; a name with a dot after its
// first character kept, one starting with a dot dropped, one without a dot crossed with the
// checked TLDs (an empty one dropped). out is replaced by the result sorted without regard to
// A-Z case, of equal neighbours the later kept. Returns the size of out.
int CrossWithTlds(const QStringList &checkedTlds, const QStringList &names, QStringList &out);

// The whole text of an imported file: UTF-16LE after FF FE; otherwise UTF-8 when the bytes
// are valid UTF-8, else Windows-1252. Empty (ok false) when the file cannot be read.
QString ReadTextFile(const QString &path, bool *ok = nullptr);

// The TLD check list: the TLDs of the check-list text in their order with their marks.
struct TldCheck
{
    QString tld;
    bool checked = false;

    bool operator==(const TldCheck &o) const { return tld == o.tld && checked == o.checked; }
};
QList<TldCheck> TldCheckStates();
// Writes every line's mark to the profile.
void SaveTldChecks(const QList<TldCheck> &states);
// The checked TLDs of a check list in list order, after saving every line's mark.
QStringList GetCheckedTlds(const QList<TldCheck> &states);
// The checked TLDs as saved.
QStringList CheckedTlds();

// The check of the Add Domains dialog's OK: the message to show and keep the dialog open,
// or empty when the input may go on (a text without any dot needs a checked TLD).
QString CheckAddDomainsInput(const QString &text, const QStringList &checkedTlds);

} // namespace quintor
