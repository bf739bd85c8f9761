/*
 * Applies the user's edits to the domain table of a CVelmarDoc: writing the write-protect flag or
 * a text column for a list of domain names, importing text columns from a CSV file, and appending
 * text to the project's change log. Each write goes through one Edit taken from the document, and
 * when nothing was written that edit is marked unchanged. Long runs show a progress display;
 * cancelling it stops the loop but keeps what was already written. CSV text is first cut into
 * records by splitCsvRecords, and each record is then split into fields by SplitCsvLine.
 */
#include "data/record_edits.h"

#include "data/document.h"
#include "data/domain_table.h"
#include "data/generic_data.h"
#include "data/project_store.h"
#include "platform/code_page.h"
#include "platform/file_set.h"
#include "platform/prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace quintor {

namespace {

// With 101 or more names or rows the progress display is shown; with 100 or fewer the loop runs
// without it.
constexpr int kProgressThreshold = 100;

// Calls write(row) for the row of each name, in order, behind a progress display for long
// lists; the number of rows written.
int forEachNamedRow(CVelmarDoc &doc, const QStringList &names, const QString &progressTitle,
                    const std::function<void(CDomainManagerData &, int)> &write)
{
    // The Edit lives until the function returns, so all writes form one edit; rows are looked up
    // in doc.domains() but written through edit.domains().
    CVelmarDoc::Edit edit = doc.edit();
    std::unique_ptr<Progress> progress;
    if (names.size() > kProgressThreshold) {
        progress = beginProgress(progressTitle);
        progress->setRange(0, static_cast<int>(names.size()));
    }
    int written = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (progress) {
            progress->setPosition(static_cast<int>(i));
            if (progress->cancelled())
                break;
        }
        // A name without a row is skipped and not counted in the result.
        const int row = doc.domains().FindDomainRow(names.at(i));
        if (row < 0)
            continue;
        write(edit.domains(), row);
        ++written;
    }
    // A run that wrote nothing, including one cancelled before its first write, leaves the
    // document unchanged.
    if (written == 0)
        edit.setUnchanged();
    return written;
}

// The columns an import may write, by their canonical names.
const std::array<const QString *, 6> &importableColumns()
{
    static const std::array<const QString *, 6> columns = {&Col::NotesA,
                                                           &Col::NotesB,
                                                           &Col::NotesC,
                                                           &Col::NotesD,
                                                           &EditColumn::HomePageToken,
                                                           &EditColumn::DefaultSubdomain};
    return columns;
}

// Only space and tab count as blanks around fields; '\r' does not, so the import strips it from
// each record itself.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Shows the invalid-CSV message and returns -1, the result ImportColumnData gives for every
// refused file.
int refuseImport()
{
    showMessage(EditText::InvalidCsv, Prompt::Error);
    return -1;
}

// Cuts text into CSV records at the line feeds outside quoted fields, so that a quoted field
// may hold line breaks (spreadsheets write them so). A quoted field that is never closed
// ends its record at the record's first line feed, as if it held no quotes.
std::vector<QStringView> splitCsvRecords(QStringView text)
{
    std::vector<QStringView> records;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = -1;
        qsizetype i = start;
        bool fieldStart = true;
        while (i < n && end < 0) {
            if (fieldStart) {
                fieldStart = false;
                while (i < n && isBlank(text[i]))
                    ++i;
                // A quote opens a quoted field only at the start of a field, after any blanks; its
                // closing quote is the first one that is not doubled, so an escaped "" is stepped
                // over.
                if (i < n && text[i] == QLatin1Char('"')) {
                    qsizetype close = -1;
                    for (qsizetype j = i + 1; j < n; ++j) {
                        if (text[j] != QLatin1Char('"'))
                            continue;
                        if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                            ++j;
                            continue;
                        }
                        close = j;
                        break;
                    }
                    // With no closing quote the record ends at the first line feed after start,
                    // which may come before i. Example: a,"b then a line feed and c gives the
                    // records a,"b and c.
                    if (close < 0) {
                        end = text.indexOf(QLatin1Char('\n'), start);
                        if (end < 0)
                            end = n;
                        break;
                    }
                    i = close + 1;
                }
                // After a quoted field, i is just past the closing quote; continue goes on from
                // there without starting a new field, so the next comma or line feed is handled
                // below.
                continue;
            }
            if (text[i] == QLatin1Char(','))
                fieldStart = true;
            else if (text[i] == QLatin1Char('\n'))
                end = i;
            ++i;
        }
        // Text that does not end in a line feed closes its last record at the end of the text.
        if (end < 0)
            end = n;
        records.push_back(text.mid(start, end - start));
        // Skips the line feed; a final line feed ends the loop without an empty record, while a
        // blank line in the middle gives an empty view.
        start = end + 1;
    }
    return records;
}
} // namespace

int SetWriteProtect(CVelmarDoc &doc, const QStringList &names, bool on)
{
    // The flag is stored as a byte, 1 or 0, through SetByte, not as text.
    const quint8 flag = on ? 1 : 0;
    return forEachNamedRow(doc, names, EditText::WriteProtectProgress,
                           [&](CDomainManagerData &t, int row) { t.SetByte(row, Col::WriteProtect, flag); });
}

int SetColumnText(CVelmarDoc &doc, const QStringList &names, const QString &column, const QString &text,
                  const QString &progressTitle)
{
    // An empty column name returns 0 before any Edit is taken, which is how EditNotes handles a
    // which outside 0..3.
    if (column.isEmpty())
        return 0;
    return forEachNamedRow(doc, names, progressTitle,
                           [&](CDomainManagerData &t, int row) { t.SetString(row, column, text); });
}

QString NotesColumn(int which)
{
    switch (which) {
    case 0:
        return Col::NotesA;
    case 1:
        return Col::NotesB;
    case 2:
        return Col::NotesC;
    case 3:
        return Col::NotesD;
    default:
        return {};
    }
}

QString NotesDialogTitle(int which)
{
    const QString column = NotesColumn(which);
    return column.isEmpty() ? QString() : EditText::NotesTitlePrefix + column;
}

int EditNotes(CVelmarDoc &doc, const QStringList &names, int which, const QString &text)
{
    return SetColumnText(doc, names, NotesColumn(which), text, EditText::NotesProgress);
}

int EditHomePageToken(CVelmarDoc &doc, const QStringList &names, const QString &text)
{
    return SetColumnText(doc, names, EditColumn::HomePageToken, text, EditText::TokenProgress);
}

QString InitialEditText(const CVelmarDoc &doc, const QStringList &names, const QString &column)
{
    // With zero or several names the dialog starts empty, and so it does for one name without a
    // row.
    if (names.size() != 1)
        return {};
    const int row = doc.domains().FindDomainRow(names.constFirst());
    return row < 0 ? QString() : doc.domains().GetText(row, column);
}

// Example: a, "b,c" ,d splits into a, b,c and d. An unquoted field keeps its blanks, so a, b gives
// "a" and " b"; only a quoted field drops the blanks around it.
bool SplitCsvLine(QStringView line, QStringList &fields)
{
    fields.clear();
    const qsizetype n = line.size();
    if (line.trimmed().isEmpty())
        return false;

    qsizetype i = 0;
    while (true) {
        const qsizetype start = i;
        qsizetype q = i;
        while (q < n && isBlank(line[q]))
            ++q;
        if (q < n && line[q] == QLatin1Char('"')) {
            QString field;
            i = q + 1;
            bool closed = false;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field += line[i];
                ++i;
            }
            if (!closed)
                return false;
            while (i < n && isBlank(line[i]))
                ++i;
            // Anything but blanks after the closing quote, as in "a"b, fails the whole line rather
            // than being added to the field.
            if (i < n && line[i] != QLatin1Char(','))
                return false;
            fields << field;
        } else {
            while (i < n && line[i] != QLatin1Char(','))
                ++i;
            fields << line.mid(start, i - start).toString();
        }
        if (i >= n)
            return true;
        ++i; // the comma; a comma at the end leaves one empty field after it
    }
}

int ImportColumnData(CVelmarDoc *doc, const QString &path)
{
    if (!doc)
        return refuseImport();

    QFile file(path);
    // A path that is not a regular file, or that cannot be opened, returns 0 without a message,
    // unlike the refusals below, which return -1.
    if (!NotRegularFileReason(path).isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    // Read one byte past the limit: size() says nothing for pipes and special files.
    const QByteArray bytes = file.read(kMaxColumnImportBytes + 1);
    file.close();
    if (bytes.size() > kMaxColumnImportBytes)
        return refuseImport();

    const QString text = decodeImportedText(bytes);
    QStringList header;
    std::vector<QStringList> rows;
    QStringList fields;
    for (QStringView line : splitCsvRecords(text)) {
        // A file with CRLF line ends leaves '\r' at the end of each record; removing it keeps the
        // last field from carrying it.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The first record that splits becomes the header; records that do not split, such as
        // blank lines, are skipped, and data rows with another field count are dropped without
        // notice.
        if (!SplitCsvLine(line, fields))
            continue;
        if (header.isEmpty())
            header = fields;
        else if (fields.size() == header.size())
            rows.push_back(fields);
    }

    // Header index -> canonical column. Only the first "domain" field names the row; a second
    // one is not written, so an import never renames a domain.
    int domainField = -1;
    // Each pair is a header index and the column it writes; a column named twice in the header
    // gets two entries, and the later field's value wins because SetString runs in header order.
    std::vector<std::pair<int, QString>> targets;
    for (qsizetype f = 0; f < header.size(); ++f) {
        const QString name = header.at(f).trimmed();
        if (equalFoldAZ(name, Col::Domain)) {
            if (domainField < 0)
                domainField = static_cast<int>(f);
            continue;
        }
        for (const QString *column : importableColumns()) {
            if (equalFoldAZ(name, *column)) {
                targets.emplace_back(static_cast<int>(f), *column);
                break;
            }
        }
    }
    // A file with no data row, no Domain column or no importable column is refused before any Edit
    // is taken.
    if (rows.empty() || domainField < 0 || targets.empty())
        return refuseImport();

    std::unique_ptr<Progress> progress;
    if (rows.size() > static_cast<size_t>(kProgressThreshold)) {
        progress = beginProgress(EditText::ImportProgress);
        progress->setRange(0, static_cast<int>(rows.size()));
    }
    CVelmarDoc::Edit edit = doc->edit();
    int written = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (progress) {
            progress->setPosition(static_cast<int>(r));
            if (progress->cancelled())
                break;
        }
        const QStringList &data = rows[r];
        // The domain field is trimmed for the lookup, while the written fields keep their blanks
        // as they were.
        const int row = doc->domains().FindDomainRow(data.at(domainField).trimmed());
        if (row < 0)
            continue;
        for (const auto &[field, column] : targets)
            edit.domains().SetString(row, column, data.at(field));
        ++written;
    }
    // An import that matched no domain, or was cancelled before its first row, leaves the document
    // unchanged.
    if (written == 0)
        edit.setUnchanged();
    return written;
}

// Example: a document at /p/shop/shop.qtr5 logs to /p/shop/domainchangelog.txt.
QString ChangeLogPath(const CVelmarDoc &doc)
{
    if (doc.pathName().isEmpty())
        return {};
    return QFileInfo(doc.pathName()).absolutePath() + QLatin1Char('/') + kChangeLogFile;
}

bool AppendToChangeLog(const CVelmarDoc &doc, const QString &text)
{
    const QString path = ChangeLogPath(doc);
    if (path.isEmpty())
        return false;
    QFile file(path);
    // Append mode adds each call's text at the end and creates the file when it is missing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    // The byte-order mark FF FE is written only when the file is empty at open, so a log gets it
    // once; an existing log that lacks one does not get one.
    if (file.size() == 0)
        bytes = QByteArrayLiteral("\xFF\xFE");
    QStringEncoder utf16le(QStringConverter::Utf16LE);
    const QByteArray encoded = utf16le.encode(text);
    bytes += encoded;
    // True only when every byte was written; after a short write the partial bytes stay in the
    // file and the result is false.
    return file.write(bytes) == bytes.size();
}

} // namespace quintor
