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
// Section of the TLD check marks: key = the TLD text, value 1 (checked) or 0.
inline const QString Tlds = QStringLiteral("TLDs");
} // namespace InputProfile

inline const QString kAddingDomainsTitle = QStringLiteral("Adding Domains...");
inline const QString kSelectTldsMessage = QStringLiteral("Please select some TLDs in the check list.");

// Why a name was refused, and the whole-file refusals.
namespace InputText {
inline const QString NeedsIdn = QStringLiteral("holds %1, which only IDN support keeps");
inline const QString NotInName = QStringLiteral("holds %1, which no domain name has");
inline const QString EmptyLabel = QStringLiteral("has an empty label (two dots in a row)");
inline const QString LabelTooLong = QStringLiteral("has a label of more than 63 characters");
inline const QString NameTooLong = QStringLiteral("is %1 characters long; a domain name has at most 253");
inline const QString NoHost = QStringLiteral("is a web address without a host");
inline const QString NoTld = QStringLiteral("has no dot, and no TLD is ticked to add");
inline const QString PublicSuffix =
    QStringLiteral("is a public suffix: names are registered under it (such as example.%1), not it");
inline const QString ReducedTo = QStringLiteral("reduced to its registrable name %1");
inline const QString ReducedOne = QStringLiteral("; 1 reduced to its registrable name");
inline const QString ReducedMany = QStringLiteral("; %1 reduced to their registrable names");
inline const QString Summary = QStringLiteral("%1 added, %2 already in the list, %3 refused");
inline const QString Stopped = QStringLiteral(" (stopped before the end)");
inline const QString MoreRefused = QStringLiteral("... and %1 more");
inline const QString MoreReduced = QStringLiteral("... and %1 more reduced");
inline const QString CannotRead = QStringLiteral("The file %1 cannot be read; no names were added.");
inline const QString NotText =
    QStringLiteral("The file %1 is not a text file (it holds NUL or control bytes); no names were added.");
} // namespace InputText

// Called with false before names are added and with true when the batch is closed: the
// engine stops its lookup-queue timer so that no lookup starts while the list grows, and
// restarts it with the clamped "Lookup Queue Poll Interval" afterwards.
using QueueTimerHook = std::function<void(bool running)>;

// One name the input refused, with the reason in the user's words. name is as it was typed
// (outer punctuation taken off), cut when very long; show it through PrintableText.
struct RefusedName
{
    QString name;
    QString reason;

    bool operator==(const RefusedName &o) const { return name == o.name && reason == o.reason; }
};

// What one add or import did.
struct AddNamesResult
{
    int added = 0;      // names the target accepted as new
    int duplicates = 0; // names the target already held (A-Z case-folded)
    int refused = 0;    // every refused name; refusedNames keeps the first kMaxRefusedKept
    QList<RefusedName> refusedNames;
    // Host names under a registrable name ("www.example.com") are added as that name; each is
    // counted here, and the first kMaxRefusedKept kept with what they became.
    int reduced = 0;
    QList<RefusedName> reducedNames;
    bool cancelled = false; // the user stopped the batch before the end of the input
    QString error;          // the whole input was refused (a file that is unreadable or no text)
};
inline constexpr int kMaxRefusedKept = 10000;

// Cuts text into tokens at CR, LF, TAB and space, cleans each token and hands it to the
// target: a token with a dot as one name, a token without one crossed with every TLD of
// tlds (written without a leading dot). Cleaning takes off surrounding punctuation (quotes,
// brackets, a trailing comma), dots and hyphens, and reduces a pasted web address to its
// host; it never changes the name itself: a token holding characters no domain name has
// (with "Enable IDN Support" off: anything but ASCII letters, digits, dots and hyphens), an
// empty label, a label over 63 or a name over 253 characters (in its ASCII form) is refused
// whole. A host under a registrable name is added as that name (the Public Suffix List's ICANN
// section decides: "shop.example.co.uk" becomes "example.co.uk"), and a public suffix alone
// ("co.uk") is refused. A cancellable progress display titled "Adding Domains..." runs meanwhile.
// Duplicates are the target's to recognise. When added is not 0 the caller marks the
// document modified and refreshes its views; whether a document is open is its test too.
AddNamesResult AddNamesFromText(const QString &text, const QStringList &tlds, CDomainManagerData &target,
                                const QueueTimerHook &queueTimer = {});
AddNamesResult AddNamesFromText(const QString &text, const QStringList &tlds, CDomainFinderData &target,
                                const QueueTimerHook &queueTimer = {});
// The same for the names a generator produced, one name per entry.
AddNamesResult AddNamesFromList(const QStringList &names, const QStringList &tlds, CDomainManagerData &target,
                                const QueueTimerHook &queueTimer = {});
AddNamesResult AddNamesFromList(const QStringList &names, const QStringList &tlds, CDomainFinderData &target,
                                const QueueTimerHook &queueTimer = {});
// An imported text file (ReadNamesFile), no TLDs ticked; error set and nothing added when
// the file cannot be read or is no text.
AddNamesResult ImportNamesFile(const QString &path, CDomainManagerData &target, const QueueTimerHook &queueTimer = {});
AddNamesResult ImportNamesFile(const QString &path, CDomainFinderData &target, const QueueTimerHook &queueTimer = {});

// The count-only forms: the number of names the target accepted as new.
int AddDomainsText(const QString &text, const QStringList &tlds, CDomainManagerData &target,
                   const QueueTimerHook &queueTimer = {});
int AddDomainsText(const QString &text, const QStringList &tlds, CDomainFinderData &target,
                   const QueueTimerHook &queueTimer = {});
int AddGeneratedList(const QStringList &names, const QStringList &tlds, CDomainManagerData &target,
                     const QueueTimerHook &queueTimer = {});
int AddGeneratedList(const QStringList &names, const QStringList &tlds, CDomainFinderData &target,
                     const QueueTimerHook &queueTimer = {});

// The one-line account of an add or import, e.g. "3 added, 1 already in the list, 2 refused".
QString AddNamesSummary(const AddNamesResult &result);
// One line per kept refused or reduced name, "name: reason", hidden characters escaped; a
// closing line counts those not kept. Empty when nothing was refused or reduced.
QString RefusedNamesText(const AddNamesResult &result);
// Tells the user what an add or import did: the summary, with the refused names as details.
void ReportAddNames(const AddNamesResult &result);

// Drops every character but ASCII letters, digits, "-" and "." (letter case is kept), then
// trims "-" at both ends.
QString SanitizeLabel(const QString &text);

// The generators' export: each name cleaned with SanitizeLabel; a name with a dot after its
// first character kept, one starting with a dot dropped, one without a dot crossed with the
// checked TLDs (an empty one dropped). out is replaced by the result sorted without regard to
// A-Z case, of equal neighbours the later kept. Returns the size of out.
int CrossWithTlds(const QStringList &checkedTlds, const QStringList &names, QStringList &out);

// The whole text of an imported file: UTF-16LE after FF FE, UTF-16BE after FE FF, UTF-16
// without a mark when its zero bytes say so; otherwise UTF-8 when the bytes are valid UTF-8,
// else Windows-1252. error is set (and text empty) when the file cannot be read or is no
// text: a NUL in it, or control characters making up more than a tenth of it.
struct NamesFile
{
    QString text;
    QString error;
};
NamesFile ReadNamesFile(const QString &path);
// The same, ok false on any error.
QString ReadTextFile(const QString &path, bool *ok = nullptr);

// The TLD check list: the TLDs of the check-list text in their order with their marks.
struct TldCheck
{
    QString tld;
    bool checked = false;

    bool operator==(const TldCheck &o) const { return tld == o.tld && checked == o.checked; }
};
QList<TldCheck> TldCheckStates();
// What the check lists offer: the TLDs of checkList in their order, then every other TLD of
// the TLD table in use (letter case aside), in the table's order.
QStringList OfferedTlds(const QStringList &checkList);
// The offered TLDs of the saved check list with their marks (TldCheckStates, then the table's),
// then any other TLD ticked (a set's second-level TLD), sorted.
QList<TldCheck> AllTldCheckStates();
// Writes the marks to the profile: every check-list line's, as always; of the table's other
// TLDs only a tick or a mark stored before, so that a list of every TLD stays a short save.
void SaveTldChecks(const QList<TldCheck> &states);
// The checked TLDs of a check list in list order, after saving the marks.
QStringList GetCheckedTlds(const QList<TldCheck> &states);
// The checked TLDs as saved, of the whole offered list.
QStringList CheckedTlds();

// The check of the Add Domains dialog's OK: the message to show and keep the dialog open,
// or empty when the input may go on (a text without any dot needs a checked TLD).
QString CheckAddDomainsInput(const QString &text, const QStringList &checkedTlds);

} // namespace quintor
