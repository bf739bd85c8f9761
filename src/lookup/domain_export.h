#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace quintor {

class CDomainManagerData;

// Texts of the copy and export commands.
namespace ExportText {
inline const QString CopyProgress = QStringLiteral("Copying Data To Clipboard");
inline const QString ExportProgress = QStringLiteral("Exporting Data");
inline const QString RawWhoisProgress = QStringLiteral("Extracting Raw Whois Data");
inline const QString UntaggedEmail = QStringLiteral("Untagged Email");
inline const QString SaveFileTitle = QStringLiteral("Save File Name");
inline const QString SaveRawWhoisTitle = QStringLiteral("Save raw whois data to");
inline const QString CsvFilter = QStringLiteral("CSV Files (*.csv);;All Files (*)");
inline const QString TextFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");
inline const QString XmlFilter = QStringLiteral("XML Files (*.xml);;All Files (*)");
inline const QString XmlSuffix = QStringLiteral("xml");
} // namespace ExportText

// The MIME type of the rows' CSV form on the clipboard.
inline const QString kCsvMimeType = QStringLiteral("text/csv");

// The columns an export takes when nobody chose any: the domain list's own columns.
inline const QString kDefaultExportColumns =
    QStringLiteral("#,Domain,Registry Expiry,Registrar Expiry,Created On,Last Update,Whois Server,LookedUp");

// The column names of a column list or spec ("#:w50f,Domain:w110" or "#,Domain"): items split
// at CR, LF, TAB, ";" and ",", each cut at its width mark ":w" and trimmed; empty names dropped.
QStringList ColumnNamesOfSpec(const QString &spec);
// The names of columns that table has not ("#" it always has), each once; empty when all are
// known.
QStringList UnknownColumnNames(const CDomainManagerData &table, const QStringList &names);
// "unknown column "X"; the columns are: #, Domain, ..." for a refusal of those names.
QString UnknownColumnsMessage(const CDomainManagerData &table, const QStringList &unknown);

// A clipboard item: doubled quotes and the whole text in quotes when it holds CR, LF, "," or
// a quote, whatever the separator; otherwise the text itself.
QString QuoteCsvItem(const QString &text);

// A field of a CSV file for spreadsheets: quoted as above, and a text a spreadsheet would
// read as a formula ("=", "+", "-", "@", TAB or CR first) gets an apostrophe in front. A plain
// number such as "-1" and a lone "-" are no formulas and stay as they are.
QString CsvFileField(const QString &text);

// Whether an e-mail address may appear in an export: it is at the domain itself (the text
// after the first "@", A-Z case-folded), or it is in the tagged list (A-Z case-folded).
bool IsOwnEmail(const QString &domain, const QString &address, const QStringList &taggedEmails);

// Which rows an export takes, as display positions in display order: every displayed row, or
// the selected positions (sorted, repeats and positions outside the display dropped).
std::vector<int> AllDisplayPositions(const CDomainManagerData &table);
std::vector<int> SelectedDisplayPositions(const CDomainManagerData &table, const QList<int> &selected);
// The display positions of the named domains (A-Z case-folded); names not displayed go to
// notShown when given.
std::vector<int> DisplayPositionsOfDomains(const CDomainManagerData &table, const QStringList &domains,
                                           QStringList *notShown = nullptr);

// What to export: the columns by name ("#" the displayed row number), the rows as display
// positions, and the tagged e-mail list. Every cell is written as the domain list displays
// it; a column whose name holds "email" shows "Untagged Email" for an address IsOwnEmail
// refuses. Above 100 rows a cancellable progress display shows under progressTitle (none for
// an empty title); a cancel keeps the rows done so far.
struct ExportRequest
{
    QStringList columns;
    std::vector<int> positions;
    QStringList taggedEmails;
    QString progressTitle;
};

// The export text of the copies: items joined by the separator, CR LF after each row; the
// number of rows visited in rowsVisited. Empty without columns or rows.
QString BuildExportText(const CDomainManagerData &table, const ExportRequest &request, QChar separator,
                        int *rowsVisited = nullptr);

// What a copy of rows puts on the clipboard: the export text as text/plain and the same rows
// as CSV (UTF-8, the column names first, fields as in a CSV file) as text/csv, both of the
// same rows (one progress display; a cancel shortens both). Both empty when there is nothing
// to copy.
struct ClipboardPayload
{
    QString plainText;
    QByteArray csv;
    int rows = 0;
};
ClipboardPayload BuildClipboardPayload(const CDomainManagerData &table, const ExportRequest &request, QChar separator);

enum class ExportFormat {
    Csv,      // the rows: UTF-8 with a byte-order mark, the column names first, CR LF after each row
    Tsv,      // the rows as the tab-separated copy gives them, UTF-8
    Names,    // the "Domain" texts, one a line: UTF-16LE with a byte-order mark, CR LF
    RawWhois, // the rows' stored whois answers as XML: UTF-16LE with a byte-order mark, CR LF
};

// The outcome of writing an export: rows written, and an error text when it failed.
struct ExportResult
{
    int rows = 0;
    bool ok = false;
    QString error;
};

// Streams the export to an open device (rows are formatted and written a block at a time).
// Names writes the "Domain" column whatever the request names; RawWhois takes no columns.
ExportResult WriteExport(QIODevice &device, ExportFormat format, const CDomainManagerData &table,
                         const ExportRequest &request);

// Writes the export to a file, replacing it only after a complete write: a failure leaves an
// existing file as it was. With no rows nothing is written (rows 0, ok false, no error).
ExportResult ExportToFile(const QString &path, ExportFormat format, const CDomainManagerData &table,
                          const ExportRequest &request);

} // namespace quintor
