#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quintor {

class CVelmarDoc;

// Text columns the user's edits write besides the notes (the notes are Col::NotesA..D).
namespace EditColumn {
inline const QString HomePageToken = QStringLiteral("Home Page Token");
inline const QString DefaultSubdomain = QStringLiteral("Default Subdomain");
} // namespace EditColumn

// Texts of the edit commands: dialog prompts and titles, progress titles, the import's message.
namespace EditText {
inline const QString NotesPrompt = QStringLiteral("Please enter the domain notes below and click OK.");
inline const QString NotesTitlePrefix = QStringLiteral("Add Domain ");
inline const QString TokenPrompt = QStringLiteral("Please enter the string below and click OK.");
inline const QString TokenTitle = QStringLiteral("Add Home Page String Token");
inline const QString WriteProtectProgress = QStringLiteral("Setting Write Protect Flag To Selected Domains");
inline const QString NotesProgress = QStringLiteral("Adding Notes To Selected Domains");
inline const QString TokenProgress = QStringLiteral("Adding Home Page Tokens");
inline const QString ImportProgress = QStringLiteral("Adding Text Column Data To Domains");
inline const QString InvalidCsv = QStringLiteral("Invalid CSV file");
} // namespace EditText

// Imported column files larger than this are refused rather than read into memory.
inline constexpr qint64 kMaxColumnImportBytes = qint64(64) << 20;

// Each edit takes the "Domain" texts of the selected rows, in selection order; names without
// a row are skipped. With more than 100 names a cancellable progress display shows; rows
// written before a cancel keep their new value. The result is the number of rows written.
// When it is above zero the document is marked modified and its views reload once.

// Sets "Write Protect" to 1 (on) or 0 (off).
int SetWriteProtect(CVelmarDoc &doc, const QStringList &names, bool on);

// Writes text into column of every named row.
int SetColumnText(CVelmarDoc &doc, const QStringList &names, const QString &column, const QString &text,
                  const QString &progressTitle);

// "Notes-A".."Notes-D" for which 0..3, empty otherwise.
QString NotesColumn(int which);
// "Add Domain Notes-A" and so on; empty for a which out of range.
QString NotesDialogTitle(int which);
// Writes one of the four notes columns; 0 for a which out of range.
int EditNotes(CVelmarDoc &doc, const QStringList &names, int which, const QString &text);
int EditHomePageToken(CVelmarDoc &doc, const QStringList &names, const QString &text);

// What an edit dialog starts with: the row's current text of column when exactly one name
// is given and it has a row, otherwise empty.
QString InitialEditText(const CVelmarDoc &doc, const QStringList &names, const QString &column);

// Splits one line of comma-separated values. A field may be enclosed in double quotes (blanks
// around the quotes are allowed); inside quotes a comma is text and a doubled quote is one
// quote. A quote inside an unquoted field is text. False for an empty or blank line, an
// unclosed quote, or text after a closing quote.
bool SplitCsvLine(QStringView line, QStringList &fields);

// Imports text columns from a CSV file whose header names "Domain" and at least one of
// "Notes-A".."Notes-D", "Home Page Token", "Default Subdomain" (A-Z case ignored; other
// columns are ignored). Each data row writes its fields into the row of its domain; rows of
// unknown domains are skipped, and so are lines whose field count differs from the header's.
// Returns the rows written; 0 when the file cannot be opened (nothing is shown); -1 after
// showing "Invalid CSV file" (no document, no usable header, no data row, file too large).
int ImportColumnData(CVelmarDoc *doc, const QString &path);

// The change log of the document's project: "domainchangelog.txt" in the directory of the
// project file; empty when the document has no project file.
QString ChangeLogPath(const CVelmarDoc &doc);

// Appends text unchanged to the change log as UTF-16LE. A new (or empty) log starts with the
// byte-order mark. False when there is no project or the file cannot be written.
bool AppendToChangeLog(const CVelmarDoc &doc, const QString &text);

} // namespace quintor
