/*
 * Turns the domain table's displayed rows into text for the clipboard and for files: delimited
 * lines (CSV, tab-separated, a one-column domain list) or an XML document of each row's stored raw
 * whois answer. Every writer runs through forEachRow, which maps display positions to table rows
 * and drives the optional progress display. Each writer pushes its text into a TextSink, which
 * buffers it, encodes it and writes it in blocks while keeping the first device error. RowCells
 * supplies each cell as displayed, with refused e-mail addresses masked, and putItem or
 * putCsvField decides each field's quoting. WriteExport picks the encoding, byte-order mark,
 * separator and field form per format, and ExportToFile wraps it in a FileSet that is committed
 * only after a write that succeeded with rows.
 */
#include "lookup/domain_export.h"

#include "data/domain_table.h"
#include "lookup/domain_cell_text.h"
#include "lookup/raw_whois.h"
#include "platform/file_set.h"
#include "platform/prompt.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringEncoder>

#include <algorithm>
#include <memory>

namespace quintor {

namespace {

// Requests of at most 100 positions never show a progress display.
constexpr int kProgressThreshold = 100;
// The progress position is moved only every 64 rows (i = 0, 64, 128, …), and a cancel is checked
// on every row.
constexpr int kProgressStep = 64;
// Text is encoded and written in blocks of about this many UTF-16 units.
constexpr qsizetype kBlockUnits = 64 * 1024;
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QString kCrLf = QStringLiteral("\r\n");

// Collects text and writes it to the device encoded, a block at a time. With crLf every LF
// goes out as CR LF, as a file written in text mode has it.
class TextSink
{
public:
    TextSink(QIODevice &device, QStringConverter::Encoding encoding, bool crLf)
        : m_device(device), m_encoder(encoding), m_crLf(crLf)
    {
        // The extra room covers the text of one put landing past kBlockUnits before the flush that
        // follows it.
        m_buffer.reserve(kBlockUnits + 4096);
    }

    // The flush comes first so that buffered text reaches the device before these bytes and the
    // order is kept. After a failure nothing more is written.
    void writeBytes(const QByteArray &bytes)
    {
        if (!flush())
            return;
        if (m_device.write(bytes) != bytes.size())
            fail();
    }
    // With crLf, "a\nb" is appended as "a", CR LF, "b". Text that already holds CR LF would come
    // out as CR CR LF, which is why writeRawWhois folds CR LF to LF before putting it.
    void put(QStringView text)
    {
        if (!m_crLf) {
            m_buffer.append(text);
        } else {
            qsizetype from = 0;
            for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', from)) {
                m_buffer.append(text.mid(from, lf - from));
                m_buffer.append(kCrLf);
                from = lf + 1;
            }
            m_buffer.append(text.mid(from));
        }
        if (m_buffer.size() >= kBlockUnits)
            flush();
    }
    void put(QChar c) { put(QStringView(&c, 1)); }
    // Encodes and writes the whole buffer, then empties it. It returns false once any write has
    // failed, and it never writes again after that.
    bool flush()
    {
        if (m_failed)
            return false;
        if (!m_buffer.isEmpty()) {
            const QByteArray bytes = m_encoder.encode(m_buffer);
            m_buffer.clear();
            if (m_device.write(bytes) != bytes.size())
                fail();
        }
        return !m_failed;
    }
    bool failed() const { return m_failed; }
    QString error() const { return m_error; }

private:
    // Keeps the device's error text from the first failed write, which error() then returns.
    void fail()
    {
        m_failed = true;
        m_error = m_device.errorString();
    }

    QIODevice &m_device;
    // A single encoder serves every block, so its state carries from one block into the next.
    QStringEncoder m_encoder;
    bool m_crLf;
    QString m_buffer;
    bool m_failed = false;
    QString m_error;
};

// Visits the requested rows in order: fn(tableRow, displayPosition). Shows the progress above
// 100 rows; a cancel stops after the current row. The number of rows visited.
template <typename RowFn> int forEachRow(const CDomainManagerData &table, const ExportRequest &request, RowFn fn)
{
    const size_t count = request.positions.size();
    std::unique_ptr<Progress> progress;
    // The progress display is created only above 100 positions and only when a title is given. An
    // empty progress title therefore means no display and no cancel.
    if (count > static_cast<size_t>(kProgressThreshold) && !request.progressTitle.isEmpty()) {
        progress = beginProgress(request.progressTitle);
        progress->setRange(0, static_cast<int>(count));
    }
    int visited = 0;
    // Displayed rows mostly follow each other in the table: the row after the last one is
    // tried before the serial number is searched for.
    const int sidColumn = table.FindHeading(Col::SID);
    // Starts at -1 so that the first ++row guesses table row 0. After a failed search it is -1
    // again, and the next guess is row 0.
    int row = -1;
    for (size_t i = 0; i < count; ++i) {
        if (progress) {
            if (i % kProgressStep == 0)
                progress->setPosition(static_cast<int>(i));
            if (progress->cancelled())
                break;
        }
        const int position = request.positions[i];
        // Positions outside the display list are skipped silently and are not counted as visited.
        if (position < 0 || static_cast<size_t>(position) >= table.displayList.size())
            continue;
        const quint32 sid = table.displayList[static_cast<size_t>(position)];
        ++row;
        // The guess is accepted only when the serial-number column exists, the guessed row is in
        // range, its cell holds a 4-byte integer, and that integer equals the sid. For example,
        // positions 3 and 4 mapping to table rows 7 and 8 find row 8 with no search.
        if (sidColumn < 0 || row >= table.GetSize() || table.row(row).kindAt(sidColumn) != CGenericData::VT_I4 ||
            static_cast<quint32>(table.row(row).bitsAt(sidColumn)) != sid)
            row = table.FindRowBySid(sid);
        if (row < 0)
            continue;
        fn(row, position);
        ++visited;
    }
    if (progress)
        progress->setPosition(static_cast<int>(count));
    return visited;
}

// The cells of the request's columns as displayed, with e-mail addresses that are not the
// user's own replaced.
class RowCells
{
public:
    RowCells(const CDomainManagerData &table, const ExportRequest &request)
        : m_table(table), m_request(request), m_formatter(table, request.columns),
          m_domainColumn(table.FindHeading(Col::Domain))
    {
        // One flag per requested column, in request order: a column is an e-mail column when its
        // A-Z folded name contains "email".
        for (const QString &c : request.columns)
            m_email.push_back(foldAZ(c).contains(QStringLiteral("email")));
    }
    // The returned view may point into scratch, so it holds only until the next call that uses the
    // same scratch.
    QStringView cell(int row, int position, int column, QString &scratch) const
    {
        const QStringView text = m_formatter.view(row, position, column, scratch);
        if (m_email[static_cast<size_t>(column)]) {
            // Without a Domain column the domain is empty, and an address then passes only through
            // the tagged list.
            const QString domain = m_domainColumn < 0 ? QString() : m_table.GetText(row, Col::Domain);
            if (!IsOwnEmail(domain, text.toString(), m_request.taggedEmails))
                return ExportText::UntaggedEmail;
        }
        return text;
    }
    qsizetype count() const { return m_formatter.columnCount(); }

private:
    const CDomainManagerData &m_table;
    const ExportRequest &m_request;
    DomainCellFormatter m_formatter;
    int m_domainColumn;
    std::vector<bool> m_email;
};

// An optional sign, then digits with at most one point, and at least one digit. "-1.5" is true;
// "-.", "1.2.3" and "" are false.
bool isPlainNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            digits = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

bool needsQuotes(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One comparison rules out letters and digits: every special one is at most ','.
        if (u <= u',' && (u == u'\r' || u == u'\n' || u == u',' || u == u'"'))
            return true;
    }
    return false;
}

// The text in double quotes, its quotes doubled; a prefix goes inside the quotes first.
void putQuoted(TextSink &sink, QStringView text, QStringView prefix = {})
{
    sink.put(u'"');
    sink.put(prefix);
    qsizetype from = 0;
    // Each chunk is written up to and including a quote, and then one more quote follows. "a\"b"
    // thus becomes "a""b" inside the outer quotes.
    for (qsizetype q = text.indexOf(u'"'); q >= 0; q = text.indexOf(u'"', from)) {
        sink.put(text.mid(from, q + 1 - from));
        sink.put(u'"');
        from = q + 1;
    }
    sink.put(text.mid(from));
    sink.put(u'"');
}

// A clipboard item (QuoteCsvItem) straight into the sink.
void putItem(TextSink &sink, QStringView text)
{
    if (needsQuotes(text))
        putQuoted(sink, text);
    else
        sink.put(text);
}

bool isFormulaStart(QStringView text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    const bool risky =
        first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    // A text starting with a risky character still passes when it is a lone "-" or a plain number
    // such as "-5" or "+1.5". "=SUM(A1)" and "@x" are caught.
    return risky && text != u"-" && !isPlainNumber(text);
}

// A field of a CSV file (CsvFileField) straight into the sink.
void putCsvField(TextSink &sink, QStringView text)
{
    if (!isFormulaStart(text)) {
        putItem(sink, text);
        return;
    }
    // When the text needs quotes, the apostrophe goes inside them: "=1,2" becomes "'=1,2" in
    // quotes. Otherwise it is prepended bare, as in '=A1.
    static const QString guard = QStringLiteral("'");
    if (needsQuotes(text)) {
        putQuoted(sink, text, guard);
        return;
    }
    sink.put(guard);
    sink.put(text);
}

using PutField = void (*)(TextSink &, QStringView);

// The rows as delimited lines; put writes each field in its form. With header the column
// names come first.
int writeDelimited(TextSink &sink, const CDomainManagerData &table, const ExportRequest &request, QChar separator,
                   bool header, PutField put)
{
    if (request.columns.isEmpty())
        return 0;
    const RowCells cells(table, request);
    if (header) {
        // Column names go through put as well, so in CSV a name starting with "=" gets the
        // apostrophe too.
        for (qsizetype c = 0; c < request.columns.size(); ++c) {
            if (c > 0)
                sink.put(separator);
            put(sink, request.columns.at(c));
        }
        sink.put(kCrLf);
    }
    QString scratch;
    // Every row ends with CR LF written directly, whatever the sink's crLf setting. The return
    // value is the number of rows forEachRow visited.
    return forEachRow(table, request, [&](int row, int position) {
        for (qsizetype c = 0; c < cells.count(); ++c) {
            if (c > 0)
                sink.put(separator);
            put(sink, cells.cell(row, position, static_cast<int>(c), scratch));
        }
        sink.put(kCrLf);
    });
}

// Text as XML character data: markup characters escaped, and what XML 1.0 does not allow
// in a document (control characters other than TAB, LF and CR, unpaired surrogates, U+FFFE
// and U+FFFF) left out.
void appendXmlText(QString &out, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A high surrogate is kept only together with the low surrogate right after it; the pair
        // is copied and both units are consumed. A lone high surrogate is dropped.
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text[i + 1].isLowSurrogate()) {
                out.append(c);
                out.append(text[++i]);
            }
            continue;
        }
        if (c.isLowSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        // Quotes are not escaped, since the text only ever lands inside element content.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        if (u == u'&')
            out.append(QStringLiteral("&amp;"));
        else if (u == u'<')
            out.append(QStringLiteral("&lt;"));
        else if (u == u'>')
            out.append(QStringLiteral("&gt;"));
        else
            out.append(c);
    }
}

int writeRawWhois(TextSink &sink, const CDomainManagerData &table, const ExportRequest &request)
{
    ExportRequest rows = request;
    // The progress title is always replaced here, so a raw whois export above 100 rows always
    // shows its own display.
    rows.progressTitle = ExportText::RawWhoisProgress;
    bool first = true;
    QString record;
    const int written = forEachRow(table, rows, [&](int row, int) {
        // The XML header is written only when the first row is visited, and the closing tag only
        // when rows were written. With no rows the output stays empty.
        if (first) {
            sink.put(QStringLiteral("<?xml version=\"1.0\" ?>\n<domainset>\n\n"));
            first = false;
        }
        QString raw = GetRawWhois(table, row, RawWhoisForm::Joined, true);
        // Stored CR LF pairs become LF so that the sink's LF-to-CR-LF conversion yields single CR
        // LF line ends.
        raw.replace(kCrLf, QStringLiteral("\n"));
        // Assignment reuses record's storage from row to row instead of building a new string each
        // time.
        record = QStringLiteral("<record>\n<domain>");
        appendXmlText(record, table.GetText(row, Col::Domain));
        record += QStringLiteral("</domain>\n");
        if (raw.isEmpty()) {
            record += QStringLiteral("<rawwhois></rawwhois>\n");
        } else {
            record += QStringLiteral("<rawwhois>\n");
            appendXmlText(record, raw);
            record += QStringLiteral("</rawwhois>\n");
        }
        record += QStringLiteral("</record>\n\n");
        sink.put(record);
    });
    if (written > 0)
        sink.put(QStringLiteral("\n</domainset>\n"));
    return written;
}

} // namespace

QStringList ColumnNamesOfSpec(const QString &spec)
{
    QStringList names;
    for (const QString &item : SplitTextList(spec)) {
        // The text before ":w" is kept, and an item without it is kept whole, because left(-1)
        // returns the entire string. "#:w50f" gives "#", and " Domain " gives "Domain".
        const QString name = item.left(item.indexOf(QStringLiteral(":w"))).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QStringList UnknownColumnNames(const CDomainManagerData &table, const QStringList &names)
{
    QStringList unknown;
    for (const QString &name : names) {
        // The duplicate test is case-sensitive, so "Foo" and "foo" are both reported.
        if (name != kNumberColumn && !IsKnownDomainColumn(table.headings(), name) && !unknown.contains(name))
            unknown << name;
    }
    return unknown;
}

QString UnknownColumnsMessage(const CDomainManagerData &table, const QStringList &unknown)
{
    QStringList quoted;
    for (const QString &name : unknown)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    // The known list is built in this order: the number column, Domain, the catalog's names, then
    // the table's own headings. A heading is added only when no name already listed matches it
    // ignoring case.
    QStringList known{kNumberColumn, Col::Domain};
    for (const DomainColumnDef &c : DomainColumnCatalog()) {
        if (!known.contains(c.name.toString()))
            known << c.name.toString();
    }
    for (const QString &name : table.headings().names()) {
        if (!known.contains(name, Qt::CaseInsensitive))
            known << name;
    }
    // With one unknown name the word stays singular. With two or more, "s" is added: unknown
    // columns "A", "B".
    return QStringLiteral("unknown column%1 %2; the columns are: %3")
        .arg(unknown.size() == 1 ? QString() : QStringLiteral("s"), quoted.join(QStringLiteral(", ")),
             known.join(QStringLiteral(", ")));
}

// Works like putItem but returns a new string, with the same four characters triggering quotes.
QString QuoteCsvItem(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u',' || c == u'"') {
            QString quoted = text;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            return u'"' + quoted + u'"';
        }
    }
    return text;
}

QString CsvFileField(const QString &text)
{
    // Since an apostrophe never needs quoting, this gives the same text as the streamed
    // putCsvField.
    return QuoteCsvItem(isFormulaStart(text) ? u'\'' + text : text);
}

bool IsOwnEmail(const QString &domain, const QString &address, const QStringList &taggedEmails)
{
    const qsizetype at = address.indexOf(u'@');
    if (at >= 0 && equalFoldAZ(QStringView(address).mid(at + 1), domain))
        return true;
    return std::any_of(taggedEmails.begin(), taggedEmails.end(),
                       [&](const QString &tagged) { return equalFoldAZ(tagged, address); });
}

std::vector<int> AllDisplayPositions(const CDomainManagerData &table)
{
    // Positions 0 to n-1 for n displayed rows.
    std::vector<int> positions(table.displayList.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<int>(i);
    return positions;
}

std::vector<int> SelectedDisplayPositions(const CDomainManagerData &table, const QList<int> &selected)
{
    std::vector<int> positions;
    const int count = static_cast<int>(table.displayList.size());
    for (int p : selected) {
        if (p >= 0 && p < count)
            positions.push_back(p);
    }
    // Sorting and removing repeats turn {5, 2, 5, -1, 99} with 10 displayed rows into {2, 5}.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

std::vector<int> DisplayPositionsOfDomains(const CDomainManagerData &table, const QStringList &domains,
                                           QStringList *notShown)
{
    QHash<QString, int> wanted;
    for (const QString &d : domains)
        wanted.insert(foldAZ(d.trimmed()), -1);
    const int dcol = table.FindHeading(Col::Domain);
    for (size_t p = 0; dcol >= 0 && p < table.displayList.size(); ++p) {
        const int row = table.FindRowBySid(table.displayList[p]);
        if (row < 0)
            continue;
        const auto it = wanted.find(foldAZ(table.row(row).textAt(dcol)));
        // Only the first display position of a domain is recorded. Without a Domain column the
        // loop never runs, and every name goes to notShown.
        if (it != wanted.end() && *it < 0)
            *it = static_cast<int>(p);
    }
    std::vector<int> positions;
    // The result follows the input names, and notShown receives each missing name exactly as it
    // was given, untrimmed. The sort afterwards puts the positions into display order.
    for (const QString &d : domains) {
        const int p = wanted.value(foldAZ(d.trimmed()), -1);
        if (p >= 0)
            positions.push_back(p);
        else if (notShown)
            notShown->append(d);
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

QString BuildExportText(const CDomainManagerData &table, const ExportRequest &request, QChar separator,
                        int *rowsVisited)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // No byte-order mark is written here. The buffer's bytes are then read back as UTF-16 units,
    // half as many as bytes: 20 bytes give 10 units.
    TextSink sink(buffer, QStringConverter::Utf16, false);
    const int rows = writeDelimited(sink, table, request, separator, false, &putItem);
    sink.flush();
    if (rowsVisited)
        *rowsVisited = rows;
    const QByteArray &bytes = buffer.data();
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

ClipboardPayload BuildClipboardPayload(const CDomainManagerData &table, const ExportRequest &request, QChar separator)
{
    ClipboardPayload payload;
    payload.plainText = BuildExportText(table, request, separator, &payload.rows);
    // With no rows visited, the plain text is dropped and the CSV stays empty.
    if (payload.rows == 0) {
        payload.plainText.clear();
        return payload;
    }
    // The same rows again, without a second progress display: a cancel above left fewer.
    ExportRequest same = request;
    same.progressTitle.clear();
    // A cancel in the first pass stops early, so the positions are cut to the number of rows that
    // pass visited. The clipboard CSV carries no byte-order mark.
    if (same.positions.size() > static_cast<size_t>(payload.rows))
        same.positions.resize(static_cast<size_t>(payload.rows));
    QBuffer buffer(&payload.csv);
    buffer.open(QIODevice::WriteOnly);
    TextSink sink(buffer, QStringConverter::Utf8, false);
    writeDelimited(sink, table, same, u',', true, &putCsvField);
    sink.flush();
    return payload;
}

ExportResult WriteExport(QIODevice &device, ExportFormat format, const CDomainManagerData &table,
                         const ExportRequest &request)
{
    ExportResult result;
    switch (format) {
    case ExportFormat::Csv: {
        TextSink sink(device, QStringConverter::Utf8, false);
        // CSV files get a UTF-8 byte-order mark, a header row and the formula guard on every
        // field.
        sink.writeBytes(kUtf8Bom);
        result.rows = writeDelimited(sink, table, request, u',', true, &putCsvField);
        result.ok = sink.flush();
        result.error = sink.error();
        break;
    }
    case ExportFormat::Tsv: {
        TextSink sink(device, QStringConverter::Utf8, false);
        // Tab-separated output has no mark and no header, and its fields are quoted as in the
        // copies.
        result.rows = writeDelimited(sink, table, request, u'\t', false, &putItem);
        result.ok = sink.flush();
        result.error = sink.error();
        break;
    }
    case ExportFormat::Names: {
        TextSink sink(device, QStringConverter::Utf16LE, false);
        sink.writeBytes(kUtf16LeBom);
        ExportRequest names = request;
        // With this single column, the separator is never written.
        names.columns = QStringList{Col::Domain};
        result.rows = writeDelimited(sink, table, names, u',', false, &putItem);
        result.ok = sink.flush();
        result.error = sink.error();
        break;
    }
    case ExportFormat::RawWhois: {
        // This is the only sink with crLf on, so every LF in the XML reaches the file as CR LF.
        TextSink sink(device, QStringConverter::Utf16LE, true);
        sink.writeBytes(kUtf16LeBom);
        result.rows = writeRawWhois(sink, table, request);
        result.ok = sink.flush();
        result.error = sink.error();
        break;
    }
    }
    return result;
}

ExportResult ExportToFile(const QString &path, ExportFormat format, const CDomainManagerData &table,
                          const ExportRequest &request)
{
    ExportResult result;
    const bool needsColumns = format == ExportFormat::Csv || format == ExportFormat::Tsv;
    // Returns rows 0, ok false and no error text, without touching the file, when there is nothing
    // to export.
    if (request.positions.empty() || (needsColumns && request.columns.isEmpty()))
        return result;
    // Written beside the old file and renamed over it only when whole and on the disk.
    FileSet file;
    QIODevice *device = file.add(path);
    if (!device) {
        result.error = file.errorString();
        return result;
    }
    result = WriteExport(*device, format, table, request);
    // A write with no rows counts as a failure and is not committed. The device's error text is
    // preferred, and the file set's text is the fallback.
    if (!result.ok || result.rows == 0) {
        result.ok = false;
        if (result.error.isEmpty())
            result.error = file.errorString();
        return result;
    }
    // The commit is reached only after a complete write with rows. Until then the existing file
    // remains as it was.
    if (!file.commit()) {
        result.ok = false;
        result.error = file.errorString();
    }
    return result;
}

} // namespace quintor
