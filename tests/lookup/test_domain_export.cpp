/*
 * Checks how domain rows become export text. It covers clipboard quoting with QuoteCsvItem,
 * formula-guarded CSV fields with CsvFileField, the own-email rule, and the row text that
 * BuildExportText makes from an ExportRequest of column names and display positions. Each test
 * fills a CVelmarDoc through fill(), builds a request() over the displayed rows, then calls
 * BuildExportText, BuildClipboardPayload, ExportToFile or WriteExport. Written files are read back
 * byte by byte and, where the tools exist, by Python's csv module and by xmllint, so readers
 * outside this code judge the output. Write failures use a failing device and a small mounted
 * disk, and test::ProgressPrompt drives progress and cancel.
 */
#include "fault_fixtures.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include "data/categories.h"
#include "data/document.h"
#include "lookup/domain_export.h"
#include "lookup/raw_whois.h"
#include "whois/whois_settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace quintor;
using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed interpreter path; the Python-based tests skip themselves when nothing is at this path.
const QString kPython = u"/usr/bin/python3"_s;

// A document whose rows hold the given domains; cells[i] is written into column of row i.
void fill(CVelmarDoc &doc, const QStringList &domains, const QString &column = QString(), const QStringList &cells = {})
{
    {
        // The Edit is held only inside this block, so setModified(false) below runs after it has
        // ended and the filled document reads as unmodified.
        CVelmarDoc::Edit edit = doc.edit();
        CDomainManagerData &t = edit.domains();
        // Adds are bracketed by BeginAddDomains and EndAddDomains. Cells are written afterwards
        // and looked up by domain name, because a row's index need not match its place in domains.
        t.BeginAddDomains();
        for (const QString &d : domains)
            t.AddDomain(d);
        t.EndAddDomains();
        // cells must not be longer than domains: cells[i] goes to the row of domains[i].
        for (qsizetype i = 0; i < cells.size(); ++i)
            t.SetString(t.FindDomainRow(domains.at(i)), column, cells.at(i));
        // RebuildIndex runs after the cell writes, still inside the edit.
        t.RebuildIndex();
    }
    doc.setModified(false);
}

// Requests the given columns over every displayed row, in display order, with ExportProgress as
// the progress title; tests narrow positions or change the title afterwards.
ExportRequest request(const CDomainManagerData &t, const QStringList &columns, const QStringList &tagged = {})
{
    return ExportRequest{columns, AllDisplayPositions(t), tagged, ExportText::ExportProgress};
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records of a CSV file as Python's csv module reads it (UTF-8, a BOM allowed).
QList<QStringList> readWithPythonCsv(const QString &path, QString *error)
{
    // Runs Python with the script inline and the path as sys.argv[1]. utf-8-sig drops a leading
    // BOM, and strict=True turns badly quoted input into an error instead of a guess, so a wrong
    // field surfaces as error text.
    QProcess p;
    p.start(kPython, {u"-c"_s,
                      u"import csv, json, sys\n"
                      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                      "    print(json.dumps(list(csv.reader(f, strict=True))))\n"_s,
                      path});
    // Waits up to 60 s; a crash or a non-zero exit fills *error with Python's stderr and returns
    // no rows.
    p.waitForFinished(60000);
    QList<QStringList> rows;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return rows;
    }
    // The script prints one JSON array of records, each an array of field strings; they map one to
    // one onto rows and fields.
    const QJsonArray records = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue &record : records) {
        QStringList fields;
        for (const QJsonValue &field : record.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

// xmllint's verdict on a file: empty when it is well-formed, its complaint otherwise.
QString xmllintComplaint(const QString &path)
{
    // --noout makes xmllint only parse; well-formed input exits 0 with nothing printed.
    QProcess p;
    p.start(u"xmllint"_s, {u"--noout"_s, path});
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    // The exit code is appended so that a failure with empty stderr still gives a non-empty
    // complaint.
    return QString::fromUtf8(p.readAllStandardError()) + u" (exit "_s + QString::number(p.exitCode()) + u')';
}

// Views the bytes as 16-bit units in host order, and the halving leaves out an odd final byte.
// Callers pass the bytes that follow the two-byte BOM.
QString decodeUtf16Le(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

// Without the characters XML 1.0 cannot carry.
QString xmlSafe(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid high-low pair is copied whole and both units are consumed, so characters outside
        // the BMP survive.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // Any surrogate reaching this point is unpaired; it is dropped, like U+FFFE and U+FFFF.
        if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        // Of the C0 controls only tab, LF and CR stay; for example a, U+0001, b becomes ab.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        out += c;
    }
    return out;
}

} // namespace

class TestDomainExport : public QObject
{
    Q_OBJECT

private slots:
    // Clipboard quoting wraps a field in quotes only when it holds a comma, a quote or a line
    // break (LF or CR), and doubles inner quotes. A tab alone or a leading = leaves the field
    // bare, because the clipboard form has no formula guard.
    void quoteCsvItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << u"alpha.com"_s << u"alpha.com"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("comma") << u"a,b"_s << u"\"a,b\""_s;
        QTest::newRow("quotes doubled") << u"say \"hi\""_s << u"\"say \"\"hi\"\"\""_s;
        QTest::newRow("line feed") << u"a\nb"_s << u"\"a\nb\""_s;
        QTest::newRow("carriage return") << u"a\rb"_s << u"\"a\rb\""_s;
        QTest::newRow("tab stays bare") << u"a\tb"_s << u"a\tb"_s;
        QTest::newRow("formula stays as it is on the clipboard") << u"=1+2"_s << u"=1+2"_s;
    }
    void quoteCsvItem()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(QuoteCsvItem(text), quoted);
    }

    // A file field gets a leading apostrophe when its first character is =, +, -, @, tab or CR,
    // and is then quoted by the clipboard rules. For example, CR then =1 is guarded and then
    // quoted because of the CR. A lone - and sign-led numbers such as -1 and +2.5 stay bare, while
    // -- and -2+3 are guarded. Only the first character counts, so a=1 is left alone.
    void csvFileField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << u"alpha.com"_s << u"alpha.com"_s;
        QTest::newRow("equals") << u"=1+2"_s << u"'=1+2"_s;
        QTest::newRow("plus") << u"+cmd|' /C calc'!A0"_s << u"'+cmd|' /C calc'!A0"_s;
        QTest::newRow("minus expression") << u"-2+3"_s << u"'-2+3"_s;
        QTest::newRow("at") << u"@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s;
        QTest::newRow("tab first") << u"\t=1"_s << u"'\t=1"_s;
        QTest::newRow("carriage return first is guarded and quoted") << u"\r=1"_s << u"\"'\r=1\""_s;
        QTest::newRow("guarded and quoted")
            << u"=HYPERLINK(\"http://x\",\"y\")"_s << u"\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""_s;
        QTest::newRow("negative number") << u"-1"_s << u"-1"_s;
        QTest::newRow("signed decimal") << u"+2.5"_s << u"+2.5"_s;
        QTest::newRow("missing date dash") << u"-"_s << u"-"_s;
        QTest::newRow("dashes") << u"--"_s << u"'--"_s;
        QTest::newRow("formula later in the text") << u"a=1"_s << u"a=1"_s;
    }
    void csvFileField()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(CsvFileField(text), field);
    }

    // An address is own when the text after the first @ equals the domain ignoring case, or when
    // the whole address matches a tagged address ignoring case. Sub-domains do not count, and a
    // second @ makes the match fail. Empty text and text without @ are never own.
    void isOwnEmail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("own");
        QTest::newRow("at the domain") << u"admin@alpha.com"_s << true;
        QTest::newRow("at the domain, other case") << u"admin@ALPHA.Com"_s << true;
        QTest::newRow("at a sub-domain") << u"admin@mail.alpha.com"_s << false;
        QTest::newRow("elsewhere") << u"someone@other.net"_s << false;
        QTest::newRow("tagged") << u"me@provider.net"_s << true;
        QTest::newRow("tagged, other case") << u"ME@Provider.NET"_s << true;
        QTest::newRow("text after the first at") << u"a@alpha.com@x"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no at sign") << u"alpha.com"_s << false;
    }
    void isOwnEmail()
    {
        QFETCH(QString, address);
        QFETCH(bool, own);
        QCOMPARE(IsOwnEmail(u"alpha.com"_s, address, {u"me@provider.net"_s}), own);
    }

    void copyTextFollowsDisplayOrderAndDisplayedText()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        fill(doc, {u"gamma.org"_s, u"alpha.com"_s, u"beta.net"_s, u"delta.io"_s}, u"Notes-A"_s,
             {u"g, note"_s, u"a note"_s, u"b \"note\""_s, u"d"_s});
        {
            CVelmarDoc::Edit edit = doc.edit();
            CDomainManagerData &t = edit.domains();
            // These flags show in the export: write-protect brackets the # number, Edited adds "
            // ~", a Ping Time of -1 exports as Fail, and NS1 comes out in lower case.
            t.SetLong(t.FindDomainRow(u"alpha.com"_s), Col::WriteProtect, 1);
            t.SetLong(t.FindDomainRow(u"beta.net"_s), u"Edited"_s, 1);
            t.SetLong(t.FindDomainRow(u"gamma.org"_s), u"Ping Time"_s, -1);
            t.SetString(t.FindDomainRow(u"gamma.org"_s), Col::NS1, u"NS1.EXAMPLE.NET"_s);
        }
        // Sorting by domain makes the output follow display order, not the order of insertion.
        doc.SortDomainDisplay(Col::Domain, true);
        const CDomainManagerData &t = doc.domains();
        // An unknown column still takes a field, left empty, so every line has as many fields as
        // there are columns.
        const QStringList columns{u"#"_s, u"Domain"_s, u"Notes-A"_s, u"Ping Time"_s, u"NS1"_s, u"Not A Column"_s};

        int rows = 0;
        // Cells pass through QuoteCsvItem with the given separator, each line ends in CR LF, and
        // rows reports the number of lines.
        QCOMPARE(BuildExportText(t, request(t, columns), u'\t', &rows),
                 u"[1]\talpha.com\ta note\t\t\t\r\n"
                 "2 ~\tbeta.net\t\"b \"\"note\"\"\"\t\t\t\r\n"
                 "3\tdelta.io\td\t\t\t\r\n"
                 "4\tgamma.org\t\"g, note\"\tFail\tns1.example.net\t\r\n"_s);
        QCOMPARE(rows, 4);

        // Selected rows come in display order whatever order they were selected in.
        ExportRequest selected = request(t, {u"Domain"_s});
        // Positions given as selection indexes: the duplicate 3, 17 (past the end) and -1 are
        // dropped, leaving display rows 0 and 3.
        selected.positions = SelectedDisplayPositions(t, {3, 0, 3, 17, -1});
        QCOMPARE(BuildExportText(t, selected, u','), u"alpha.com\r\ngamma.org\r\n"_s);
        // Domain names match ignoring case, and the output still follows display order.
        selected.positions = DisplayPositionsOfDomains(t, {u"GAMMA.org"_s, u"beta.net"_s});
        QCOMPARE(BuildExportText(t, selected, u','), u"beta.net\r\ngamma.org\r\n"_s);

        // Under a filter only the displayed rows are there to export.
        QVERIFY(doc.SetDocumentFilter(u"Alpha G"_s));
        QStringList notShown;
        selected.positions = DisplayPositionsOfDomains(t, {u"alpha.com"_s, u"gamma.org"_s}, &notShown);
        QCOMPARE(BuildExportText(t, selected, u','), u"gamma.org\r\n"_s);
        QCOMPARE(notShown, QStringList{u"alpha.com"_s});
        QCOMPARE(BuildExportText(t, request(t, {u"Domain"_s}), u','), u"gamma.org\r\n"_s);

        // Nothing to export: no columns, or no rows.
        QCOMPARE(BuildExportText(t, request(t, {}), u','), QString());
        ExportRequest none = request(t, {u"Domain"_s});
        none.positions.clear();
        QCOMPARE(BuildExportText(t, none, u',', &rows), QString());
        QCOMPARE(rows, 0);
    }

    // Admin Email keeps an address only if IsOwnEmail accepts it for the row's domain or it is
    // among the tagged addresses, matched ignoring case; any other address is replaced by Untagged
    // Email.
    void emailColumnsKeepOnlyOwnAddresses()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        fill(doc, {u"alpha.com"_s, u"beta.net"_s, u"gamma.org"_s}, u"Admin Email"_s,
             {u"hostmaster@alpha.com"_s, u"someone@elsewhere.net"_s, u"me@provider.net"_s});
        const CDomainManagerData &t = doc.domains();
        QCOMPARE(BuildExportText(t, request(t, {u"Domain"_s, u"Admin Email"_s}, {u"ME@provider.net"_s}), u','),
                 u"alpha.com,hostmaster@alpha.com\r\nbeta.net,Untagged Email\r\ngamma.org,me@provider.net\r\n"_s);
    }

    // Each cell is written to a real CSV file and read back by Python. readBack is what the reader
    // returns: the cell with an apostrophe in front where CsvFileField adds one, and otherwise
    // unchanged, including line breaks, quotes, spaces and non-ASCII text.
    void csvFileReadBackByPython_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << u"plain"_s << u"plain"_s;
        QTest::newRow("comma") << u"comma, inside"_s << u"comma, inside"_s;
        QTest::newRow("quote") << u"quote \" inside"_s << u"quote \" inside"_s;
        QTest::newRow("quote first") << u"\"quoted\" first"_s << u"\"quoted\" first"_s;
        QTest::newRow("line feed") << u"line1\nline2"_s << u"line1\nline2"_s;
        QTest::newRow("CR LF") << u"line1\r\nline2"_s << u"line1\r\nline2"_s;
        QTest::newRow("lone CR") << u"line1\rline2"_s << u"line1\rline2"_s;
        QTest::newRow("formula") << u"=1+2"_s << u"'=1+2"_s;
        QTest::newRow("plus") << u"+cmd"_s << u"'+cmd"_s;
        QTest::newRow("minus") << u"-2+3"_s << u"'-2+3"_s;
        QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
        QTest::newRow("tab first") << u"\t=1"_s << u"'\t=1"_s;
        QTest::newRow("CR first") << u"\r=1"_s << u"'\r=1"_s;
        QTest::newRow("hyperlink formula")
            << u"=HYPERLINK(\"http://x\",\"y\")"_s << u"'=HYPERLINK(\"http://x\",\"y\")"_s;
        QTest::newRow("number") << u"-1"_s << u"-1"_s;
        QTest::newRow("spaces kept") << u"  spaced  "_s << u"  spaced  "_s;
        QTest::newRow("non-ASCII") << u"ünïcödé 日本 😀"_s << u"ünïcödé 日本 😀"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("trailing comma") << u"end,"_s << u"end,"_s;
        QTest::newRow("semicolon and tab") << u"a;b\tc"_s << u"a;b\tc"_s;
    }
    void csvFileReadBackByPython()
    {
        if (!QFile::exists(kPython))
            QSKIP("python3 is not installed");
        QFETCH(QString, cell);
        QFETCH(QString, readBack);
        test::TempRoots roots;
        QTemporaryDir dir;
        CVelmarDoc doc;
        // The hostile cell in the first and last row, plain rows between.
        fill(doc, {u"first.com"_s, u"middle.com"_s, u"last.com"_s}, u"Notes-A"_s, {cell, u"x"_s, cell});
        const CDomainManagerData &t = doc.domains();
        const QString path = dir.filePath(u"out.csv"_s);
        const ExportResult result = ExportToFile(path, ExportFormat::Csv, t, request(t, {u"Domain"_s, u"Notes-A"_s}));
        QVERIFY(result.ok);
        QCOMPARE(result.rows, 3);

        const QByteArray bytes = readAll(path);
        // The file starts with the UTF-8 BOM, then a header line of column names, and every line,
        // the last included, ends in CR LF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "Domain,Notes-A\r\nfirst.com,"));
        QVERIFY(bytes.endsWith("\r\n"));
        QString error;
        const QList<QStringList> rows = readWithPythonCsv(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<QStringList> expected{{u"Domain"_s, u"Notes-A"_s},
                                          {u"first.com"_s, readBack},
                                          {u"middle.com"_s, u"x"_s},
                                          {u"last.com"_s, readBack}};
        QCOMPARE(rows, expected);
    }

    void csvOfThreeRowsHasFourLines()
    {
        test::TempRoots roots;
        QTemporaryDir dir;
        CVelmarDoc doc;
        fill(doc, {u"a.com"_s, u"b.com"_s, u"c.com"_s});
        const CDomainManagerData &t = doc.domains();
        const QString path = dir.filePath(u"three.csv"_s);
        QVERIFY(ExportToFile(path, ExportFormat::Csv, t, request(t, {u"#"_s, u"Domain"_s})).ok);
        // A header plus three rows, each terminated by CR LF; the # column counts from 1.
        QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF#,Domain\r\n1,a.com\r\n2,b.com\r\n3,c.com\r\n"));
    }

    void clipboardPayloads()
    {
        if (!QFile::exists(kPython))
            QSKIP("python3 is not installed");
        test::TempRoots roots;
        QTemporaryDir dir;
        CVelmarDoc doc;
        fill(doc, {u"b.com"_s, u"a.com"_s}, u"Notes-A"_s, {u"=2*3"_s, u"x, y"_s});
        const CDomainManagerData &t = doc.domains();
        // One request gives two forms. plainText uses clipboard quoting and has no header, so =2*3
        // stays a formula. The csv bytes carry a header and file guarding, so Python reads '=2*3.
        const ClipboardPayload payload = BuildClipboardPayload(t, request(t, {u"Domain"_s, u"Notes-A"_s}), u'\t');
        QCOMPARE(payload.rows, 2);
        QCOMPARE(payload.plainText, u"b.com\t=2*3\r\na.com\t\"x, y\"\r\n"_s);
        QFile out(dir.filePath(u"clip.csv"_s));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(payload.csv);
        out.close();
        QString error;
        const QList<QStringList> expected{
            {u"Domain"_s, u"Notes-A"_s}, {u"b.com"_s, u"'=2*3"_s}, {u"a.com"_s, u"x, y"_s}};
        QCOMPARE(readWithPythonCsv(out.fileName(), &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        ExportRequest none = request(t, {u"Domain"_s});
        none.positions.clear();
        // With no positions both forms come out empty.
        const ClipboardPayload empty = BuildClipboardPayload(t, none, u',');
        QVERIFY(empty.plainText.isEmpty());
        QVERIFY(empty.csv.isEmpty());
    }

    void namesTextFile()
    {
        test::TempRoots roots;
        QTemporaryDir dir;
        CVelmarDoc doc;
        fill(doc, {u"b.com"_s, u"a.com"_s, u"c.com"_s});
        // The descending sort displays c, b, a, so selection indexes 2 and 0 pick a.com and c.com,
        // which come out in display order.
        doc.SortDomainDisplay(Col::Domain, false);
        const CDomainManagerData &t = doc.domains();
        // The Names format writes only domain names; the Notes-A column asked for does not appear.
        ExportRequest req = request(t, {u"Notes-A"_s});
        req.positions = SelectedDisplayPositions(t, {2, 0});
        const QString path = dir.filePath(u"names.txt"_s);
        const ExportResult result = ExportToFile(path, ExportFormat::Names, t, req);
        QVERIFY(result.ok);
        QCOMPARE(result.rows, 2);
        const QByteArray bytes = readAll(path);
        // Written as UTF-16LE with its BOM, one name per CR LF line.
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QCOMPARE(decodeUtf16Le(bytes.mid(2)), u"c.com\r\na.com\r\n"_s);
    }

    // Raw whois answers holding markup, spelt-out escapes, CDATA ends, controls, noncharacters and
    // lone surrogates. Each must come out as well-formed XML that reads back to the stored text,
    // less what XML 1.0 cannot hold.
    void rawWhoisXmlIsWellFormed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("ampersand between spaces") << u"Registrant: Smith & Sons\r\n"_s;
        QTest::newRow("ampersand between letters") << u"Registrar: AT&T Names\n1&1 and R&K\n"_s;
        QTest::newRow("an escape spelt out") << u"&amp; &lt; &#0; &bogus;"_s;
        QTest::newRow("markup") << u"<b>bold</b> <!-- c --> <?pi x?> <![CDATA[ x ]]>"_s;
        QTest::newRow("cdata end") << u"a ]]> b ]]]]> c"_s;
        QTest::newRow("control characters") << u"nul\u0001 \u0008 \u000B \u000C \u001B[0m \u001F end"_s;
        QTest::newRow("noncharacters") << u"x\uFFFE y\uFFFF z"_s;
        QTest::newRow("unpaired surrogates") << (u"lone "_s + QChar(0xD800) + u" and "_s + QChar(0xDC00) + u"!"_s);
        QTest::newRow("paired surrogates kept") << u"emoji 😀 and 𝄞"_s;
        QTest::newRow("quotes and apostrophes") << u"\"double\" 'single'"_s;
        QTest::newRow("line ends of every kind") << u"a\r\nb\nc\rd\r\n\r\n"_s;
        QTest::newRow("non-ASCII") << u"Inhaber: Müller GmbH, 東京"_s;
    }
    void rawWhoisXmlIsWellFormed()
    {
        QFETCH(QString, answer);
        test::TempRoots roots;
        QTemporaryDir dir;
        // Gives the .test names a whois server before the rows are filled.
        SetTldWhoisServer(u"test"_s, u"whois.nic.test"_s);
        CVelmarDoc doc;
        // The first domain name itself holds &, < and >. The third row gets no cell, so its
        // rawwhois element is empty.
        fill(doc, {u"a&b<c>.test"_s, u"plain.test"_s, u"empty.test"_s}, Col::RegistryWhois, {answer, answer});
        const CDomainManagerData &t = doc.domains();
        const QString path = dir.filePath(u"raw.xml"_s);
        // RawWhois takes no columns and writes one record per row: three here.
        const ExportResult result = ExportToFile(path, ExportFormat::RawWhois, t, request(t, {}));
        QVERIFY(result.ok);
        QCOMPARE(result.rows, 3);

        // Read back, the texts are what was stored, less what XML cannot carry.
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        const QString text = decodeUtf16Le(bytes.mid(2));
        QVERIFY(text.startsWith(u"<?xml version=\"1.0\" ?>\r\n<domainset>\r\n\r\n<record>\r\n"_s));
        // Every LF in the file must follow a CR.
        QVERIFY(!text.contains(QRegularExpression(u"[^\r]\n"_s)));
        QXmlStreamReader xml(text);
        QStringList domains, raws;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"domain")
                domains << xml.readElementText();
            else if (xml.name() == u"rawwhois")
                raws << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(domains, (QStringList{u"a&b<c>.test"_s, u"plain.test"_s, u"empty.test"_s}));
        QCOMPARE(raws.size(), 3);
        // The expected text is the stored answer with CR LF folded to LF, characters XML cannot
        // carry removed, and any remaining CR turned into LF, since the reader normalises line
        // ends. The element text starts with one line break before the answer.
        for (int i = 0; i < 2; ++i) {
            QString stored = GetRawWhois(t, t.FindDomainRow(domains.at(i)), RawWhoisForm::Joined, true);
            stored.replace(u"\r\n"_s, u"\n"_s);
            // An XML reader reads every line end as LF.
            stored = xmlSafe(stored).replace(u'\r', u'\n');
            QCOMPARE(raws.at(i), u"\n"_s + stored);
        }
        QCOMPARE(raws.at(2), QString());
        QVERIFY(text.contains(u"<rawwhois></rawwhois>"_s));

        // The last word is xmllint's, a reader that accepts nothing XML forbids.
        if (QStandardPaths::findExecutable(u"xmllint"_s).isEmpty()) {
            // Under CI a missing xmllint fails the test; elsewhere the test is skipped after the
            // Qt reader's check.
            if (qEnvironmentVariable("CI") == u"true"_s)
                QFAIL("xmllint is not installed (package libxml2-utils)");
            QSKIP("xmllint is not installed (package libxml2-utils): the file was checked by Qt's reader only");
        }
        const QString complaint = xmllintComplaint(path);
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void failedWriteKeepsTheOldFile()
    {
        test::TempRoots roots;
        QTemporaryDir dir;
        CVelmarDoc doc;
        fill(doc, {u"a.com"_s, u"b.com"_s});
        const CDomainManagerData &t = doc.domains();

        // A device that fails part way: the export says so.
        QStringList many;
        // Five thousand rows make the CSV long, so the export is still writing when the device
        // fails part way.
        for (int i = 0; i < 5000; ++i)
            many << u"name-%1.com"_s.arg(i);
        CVelmarDoc big;
        fill(big, many);
        test::FailingDevice device({}, 1000, QIODevice::WriteOnly);
        device.open(QIODevice::WriteOnly);
        const ExportResult failed =
            WriteExport(device, ExportFormat::Csv, big.domains(), request(big.domains(), {u"Domain"_s}));
        // WriteExport reports the failure through ok and a non-empty error.
        QVERIFY(!failed.ok);
        QVERIFY(!failed.error.isEmpty());

        // Nothing to write, or a folder that does not exist: no file appears.
        ExportRequest none = request(t, {u"Domain"_s});
        none.positions.clear();
        const QString path = dir.filePath(u"kept.csv"_s);
        // An empty position list fails the export, and no file is created at the path.
        QVERIFY(!ExportToFile(path, ExportFormat::Csv, t, none).ok);
        QVERIFY(!QFile::exists(path));
        const ExportResult noFolder =
            ExportToFile(dir.filePath(u"missing/x.csv"_s), ExportFormat::Csv, t, request(t, {u"Domain"_s}));
        QVERIFY(!noFolder.ok);
        QVERIFY(!noFolder.error.isEmpty());

        // A full disk: the file written before stays whole.
        QUINTOR_REQUIRE_ROOT();
        const QString diskDir = dir.filePath(u"disk"_s);
        QVERIFY(QDir().mkpath(diskDir));
        test::SmallDisk disk(diskDir, 256 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
        const QString onDisk = diskDir + u"/export.csv"_s;
        QVERIFY(ExportToFile(onDisk, ExportFormat::Csv, t, request(t, {u"Domain"_s})).ok);
        const QByteArray before = readAll(onDisk);
        // Filling the disk leaves no room for the big export, so it fails. The earlier small file
        // must then read back byte for byte, and release() frees the space afterwards.
        QVERIFY(disk.fill());
        const ExportResult full =
            ExportToFile(onDisk, ExportFormat::Csv, big.domains(), request(big.domains(), {u"Domain"_s}));
        QVERIFY(!full.ok);
        QCOMPARE(readAll(onDisk), before);
        QVERIFY(disk.release());
    }

    void progressAboveHundredRowsAndCancelKeepsRowsSoFar()
    {
        test::TempRoots roots;
        test::ProgressPrompt prompt;
        CVelmarDoc doc;
        QStringList names;
        // Names are zero-padded to three digits, so n000 to n299 follow row order and the expected
        // text is a slice of names.
        for (int i = 0; i < 300; ++i)
            names << u"n%1.com"_s.arg(i, 3, 10, QLatin1Char('0'));
        fill(doc, names);
        const CDomainManagerData &t = doc.domains();
        ExportRequest req = request(t, {u"Domain"_s});
        req.progressTitle = ExportText::CopyProgress;
        // The prompt cancels at the 128th row, so rows and text hold exactly the 128 rows done
        // before the cancel, each ending in CR LF.
        prompt.cancelAt = 128;
        int rows = 0;
        const QString text = BuildExportText(t, req, u',', &rows);
        QCOMPARE(prompt.titles, QStringList{ExportText::CopyProgress});
        QCOMPARE(rows, 128);
        QCOMPARE(text, names.mid(0, 128).join(u"\r\n"_s) + u"\r\n"_s);

        // A copy to the clipboard shows one progress display, and a cancel shortens both forms.
        prompt.titles.clear();
        // Building both clipboard forms shows one progress display with the request's title. The
        // cancel cuts both forms to 128 rows, and the csv form keeps its header.
        const ClipboardPayload payload = BuildClipboardPayload(t, req, u',');
        QCOMPARE(prompt.titles, QStringList{ExportText::CopyProgress});
        QCOMPARE(payload.rows, 128);
        QCOMPARE(payload.csv, (u"Domain\r\n"_s + names.mid(0, 128).join(u"\r\n"_s) + u"\r\n"_s).toUtf8());

        // A hundred rows show no progress.
        prompt.titles.clear();
        // Exactly 100 rows show no progress, so progress appears only above a hundred rows.
        req.positions.resize(100);
        BuildExportText(t, req, u',');
        QVERIFY(prompt.titles.isEmpty());
    }
};

QUINTOR_TEST(TestDomainExport)
#include "test_domain_export.moc"
