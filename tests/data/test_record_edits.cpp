/*
 * Tests the record edits on a document's domain table: write-protect flags, notes and
 * home-page-token text written to many rows, CSV line splitting, importing column data from a CSV
 * file, and appending to a project's change log. Each slot builds its own document through
 * addDomains, which leaves it unmodified, so the checks of isModified and of the contentChanged
 * spy reflect only the edit under test. A ScriptedPrompt or ProgressPrompt is created before the
 * edit so the test can read back the messages, severities and progress titles it records, and can
 * cancel a long edit at a chosen step. File tests write their input into a QTemporaryDir and pass
 * the path to the import or log functions.
 */
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include "data/document.h"
#include "data/record_edits.h"
#include "lookup/relookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quintor;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::ProgressPrompt;

// A saved document with these rows.
void addDomains(CVelmarDoc &doc, const QStringList &names)
{
    {
        // The braces end the edit's lifetime before setModified(false) runs, so the flag is
        // cleared only after the edit has finished.
        CVelmarDoc::Edit edit = doc.edit();
        // Every AddDomain call sits between BeginAddDomains and EndAddDomains, so the names are
        // added as one batch.
        edit.domains().BeginAddDomains();
        for (const QString &name : names)
            edit.domains().AddDomain(name);
        edit.domains().EndAddDomains();
    }
    // Clearing the flag makes the document look freshly saved, so a later isModified() is true
    // only if the tested edit changed something.
    doc.setModified(false);
}

// Names are zero-padded to three digits and unique. For example, i = 7 gives "name007.com" and i =
// 42 gives "name042.com". The tests pass 101, 120 or 150, all below 1000, so the width never
// grows.
QStringList numberedNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("name%1.com").arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

// Looks up the row by exact domain name and returns the text of one column in that row.
QString cell(const CVelmarDoc &doc, const QString &domain, const QString &column)
{
    return doc.domains().GetText(doc.domains().FindDomainRow(domain), column);
}

// UTF-16LE with its byte-order mark, spelt out byte by byte.
QByteArray utf16leBytes(const QString &text, bool withBom)
{
    QByteArray bytes;
    if (withBom)
        bytes += QByteArrayLiteral("\xFF\xFE");
    // Each QChar is one UTF-16 code unit and is written low byte first. For example, U+00E9
    // becomes E9 00 and U+4E2D becomes 2D 4E, which is the little-endian order the change-log
    // tests compare against.
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

// True only when the open succeeds and every byte is written. Truncate lets an existing file be
// emptied by writing an empty array, which the change-log test relies on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened yields an empty array, so the comparison fails instead of the test
// crashing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The three rows used by the smaller tests. Variants such as "ALPHA.com" are built inline to show
// that lookups are exact.
const QString kAlpha = QStringLiteral("alpha.com");
const QString kBeta = QStringLiteral("beta.net");
const QString kGamma = QStringLiteral("gamma.org");

} // namespace

class TestRecordEdits : public QObject
{
    Q_OBJECT

private slots:
    void writeProtectSetsAndClearsNamedRowsOnly()
    {
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        addDomains(doc, {kAlpha, kBeta, kGamma});
        QSignalSpy updates(&doc, &CVelmarDoc::contentChanged);

        // Lookups are exact: a name in other case or absent from the table has no row.
        const QStringList selected = {kGamma, QStringLiteral("unknown.com"), kAlpha, QStringLiteral("ALPHA.com")};
        // The return value is the number of rows changed. Of the four names, only kGamma and
        // kAlpha match a row exactly, so the result is 2.
        QCOMPARE(SetWriteProtect(doc, selected, true), 2);
        QVERIFY(IsWriteProtected(doc.domains(), doc.domains().FindDomainRow(kAlpha)));
        QVERIFY(!IsWriteProtected(doc.domains(), doc.domains().FindDomainRow(kBeta)));
        QVERIFY(IsWriteProtected(doc.domains(), doc.domains().FindDomainRow(kGamma)));
        // The flag is stored as a one-byte unsigned value whose text is "1".
        const CGenericData flag = doc.domains().GetValue(doc.domains().FindDomainRow(kAlpha), Col::WriteProtect);
        QCOMPARE(flag.kind(), quint16(CGenericData::VT_UI1));
        QCOMPARE(flag.text(), QStringLiteral("1"));
        QVERIFY(doc.isModified());
        // A single contentChanged covers the whole batch, not one signal per row.
        QCOMPARE(updates.size(), 1);

        // Clearing writes "0" into the cell rather than removing the value, and it leaves the
        // other protected row alone.
        QCOMPARE(SetWriteProtect(doc, {kAlpha}, false), 1);
        QVERIFY(!IsWriteProtected(doc.domains(), doc.domains().FindDomainRow(kAlpha)));
        QCOMPARE(cell(doc, kAlpha, Col::WriteProtect), QStringLiteral("0"));
        QVERIFY(IsWriteProtected(doc.domains(), doc.domains().FindDomainRow(kGamma)));
        QVERIFY(prompt.messages.isEmpty());
    }

    void editOfUnknownNamesLeavesDocumentUntouched()
    {
        CVelmarDoc doc;
        addDomains(doc, {kAlpha});
        QSignalSpy updates(&doc, &CVelmarDoc::contentChanged);
        // An unknown name, an empty selection and a notes index outside 0 to 3 each return 0 rows
        // changed.
        QCOMPARE(SetWriteProtect(doc, {QStringLiteral("nowhere.com")}, true), 0);
        QCOMPARE(EditNotes(doc, {}, 0, QStringLiteral("x")), 0);
        QCOMPARE(EditNotes(doc, {kAlpha}, 4, QStringLiteral("x")), 0);
        QCOMPARE(EditNotes(doc, {kAlpha}, -1, QStringLiteral("x")), 0);
        QVERIFY(!doc.isModified());
        QCOMPARE(updates.size(), 0);
        // A heading of -1 shows that the failed edit did not even create the write-protect column.
        QCOMPARE(doc.domains().FindHeading(Col::WriteProtect), -1);
    }

    void writeProtectCancelKeepsRemainingRowsUnchanged()
    {
        ProgressPrompt prompt;
        // The prompt cancels when the progress reaches step 50.
        prompt.cancelAt = 50;
        CVelmarDoc doc;
        const QStringList names = numberedNames(150);
        addDomains(doc, names);

        // Cancelling returns the 50 rows already written. In selection order, rows 0 to 49 are
        // protected and the other 100 are left as they were. The document stays modified because
        // some rows did change.
        QCOMPARE(SetWriteProtect(doc, names, true), 50);
        QCOMPARE(prompt.titles, QStringList{EditText::WriteProtectProgress});
        int untouched = 0;
        for (int i = 0; i < names.size(); ++i) {
            const bool on = IsWriteProtected(doc.domains(), doc.domains().FindDomainRow(names.at(i)));
            QCOMPARE(on, i < 50);
            untouched += on ? 0 : 1;
        }
        QCOMPARE(untouched, 100);
        QVERIFY(doc.isModified());
    }

    void progressShowsOnlyAboveOneHundredNames()
    {
        ProgressPrompt prompt;
        CVelmarDoc doc;
        const QStringList names = numberedNames(101);
        addDomains(doc, names);
        // Exactly 100 names run without a progress dialog, but 101 names bring one up, so progress
        // appears only above 100.
        QCOMPARE(SetWriteProtect(doc, names.mid(0, 100), true), 100);
        QVERIFY(prompt.titles.isEmpty());
        QCOMPARE(SetWriteProtect(doc, names, false), 101);
        QCOMPARE(prompt.titles, QStringList{EditText::WriteProtectProgress});
    }

    void textEditsWriteTheirColumn_data()
    {
        // Indexes 0 to 3 select Notes-A to Notes-D through EditNotes, and -1 routes the same body
        // through EditHomePageToken.
        QTest::addColumn<int>("which"); // -1: the home page token
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("progressTitle");
        QTest::newRow("Notes-A") << 0 << QStringLiteral("Notes-A") << EditText::NotesProgress;
        QTest::newRow("Notes-B") << 1 << QStringLiteral("Notes-B") << EditText::NotesProgress;
        QTest::newRow("Notes-C") << 2 << QStringLiteral("Notes-C") << EditText::NotesProgress;
        QTest::newRow("Notes-D") << 3 << QStringLiteral("Notes-D") << EditText::NotesProgress;
        QTest::newRow("token") << -1 << QStringLiteral("Home Page Token") << EditText::TokenProgress;
    }

    void textEditsWriteTheirColumn()
    {
        QFETCH(int, which);
        QFETCH(QString, column);
        QFETCH(QString, progressTitle);
        ProgressPrompt prompt;
        CVelmarDoc doc;
        const QStringList names = numberedNames(120);
        addDomains(doc, names);
        // One lambda dispatches to either edit, so notes and token share every check below.
        const auto edit = [&](const QStringList &selected, const QString &text) {
            return which < 0 ? EditHomePageToken(doc, selected, text) : EditNotes(doc, selected, which, text);
        };

        // The text carries CR LF, double quotes, a comma and a non-ASCII letter, to show it is
        // stored verbatim.
        const QString text = QStringLiteral("line one\r\nline \"two\", caf\u00e9");
        // Of the 121 names, one is absent, so 120 rows are written. That is over 100, so one
        // progress title is recorded.
        QCOMPARE(edit(names + QStringList{QStringLiteral("absent.com")}, text), 120);
        QCOMPARE(prompt.titles, QStringList{progressTitle});
        for (const QString &name : names)
            QCOMPARE(cell(doc, name, column), text);

        // A second edit of one row changes that row only; an empty text clears it.
        QCOMPARE(edit({names.at(7)}, QString()), 1);
        QCOMPARE(cell(doc, names.at(7), column), QString());
        QCOMPARE(cell(doc, names.at(8), column), text);
        // The one-row edit stays under the threshold, so no second progress title is added.
        QCOMPARE(prompt.titles.size(), 1);
        // No other text column has a heading, so an edit creates only its own column.
        for (const QString &other : {Col::NotesA, Col::NotesB, Col::NotesC, Col::NotesD, EditColumn::HomePageToken}) {
            if (other != column)
                QCOMPARE(doc.domains().FindHeading(other), -1);
        }
    }

    void dialogTextsNameTheColumn()
    {
        QCOMPARE(NotesDialogTitle(0), QStringLiteral("Add Domain Notes-A"));
        QCOMPARE(NotesDialogTitle(3), QStringLiteral("Add Domain Notes-D"));
        // Out-of-range indexes give an empty title and an empty column name.
        QVERIFY(NotesDialogTitle(4).isEmpty());
        QVERIFY(NotesColumn(-1).isEmpty());
        QCOMPARE(EditText::NotesPrompt, QStringLiteral("Please enter the domain notes below and click OK."));
        QCOMPARE(EditText::TokenPrompt, QStringLiteral("Please enter the string below and click OK."));
        QCOMPARE(EditText::TokenTitle, QStringLiteral("Add Home Page String Token"));
    }

    void initialTextIsTheSingleRowsValue()
    {
        CVelmarDoc doc;
        addDomains(doc, {kAlpha, kBeta});
        QCOMPARE(EditNotes(doc, {kAlpha, kBeta}, 1, QStringLiteral("held")), 2);
        // The initial text is the cell's value only when exactly one known row is selected. Two
        // rows, no rows, an absent name or an unset column all give empty text.
        QCOMPARE(InitialEditText(doc, {kAlpha}, Col::NotesB), QStringLiteral("held"));
        QVERIFY(InitialEditText(doc, {kAlpha, kBeta}, Col::NotesB).isEmpty());
        QVERIFY(InitialEditText(doc, {}, Col::NotesB).isEmpty());
        QVERIFY(InitialEditText(doc, {QStringLiteral("absent.com")}, Col::NotesB).isEmpty());
        QVERIFY(InitialEditText(doc, {kAlpha}, EditColumn::HomePageToken).isEmpty());
    }

    void splitsCsvLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << QStringLiteral("a,b,c") << true << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("one field") << QStringLiteral("domain") << true << QStringList{u"domain"_s};
        QTest::newRow("empty fields") << QStringLiteral(",x,") << true << QStringList{u""_s, u"x"_s, u""_s};
        QTest::newRow("quoted comma") << QStringLiteral("\"a,b\",c") << true << QStringList{u"a,b"_s, u"c"_s};
        QTest::newRow("doubled quote") << QStringLiteral("\"say \"\"hi\"\"\",x") << true
                                       << QStringList{u"say \"hi\""_s, u"x"_s};
        // Four quotes parse as a quoted field holding one doubled quote, which yields a single
        // quote character.
        QTest::newRow("only a quote") << QStringLiteral("\"\"\"\"") << true << QStringList{u"\""_s};
        QTest::newRow("empty quoted") << QStringLiteral("\"\",b") << true << QStringList{u""_s, u"b"_s};
        // Blanks outside a quoted field are dropped, while those inside the quotes stay.
        QTest::newRow("blanks around quotes")
            << QStringLiteral("a, \"b, c\" ,d") << true << QStringList{u"a"_s, u"b, c"_s, u"d"_s};
        // Unquoted fields keep their surrounding blanks.
        QTest::newRow("blanks kept unquoted") << QStringLiteral(" a , b") << true << QStringList{u" a "_s, u" b"_s};
        // A quote that does not start a field is an ordinary character.
        QTest::newRow("quote inside unquoted")
            << QStringLiteral("6\" tall,x") << true << QStringList{u"6\" tall"_s, u"x"_s};
        // A missing closing quote, text after a closing quote, an empty line and a line of only
        // blanks all make the split fail.
        QTest::newRow("unclosed quote") << QStringLiteral("a,\"b,c") << false << QStringList{};
        QTest::newRow("text after closing quote") << QStringLiteral("\"a\"b,c") << false << QStringList{};
        QTest::newRow("empty line") << QString() << false << QStringList{};
        QTest::newRow("blank line") << QStringLiteral(" \t ") << false << QStringList{};
    }

    void splitsCsvLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QFETCH(QStringList, fields);
        // Starting with a stale entry proves that a successful split replaces the list rather than
        // appending to it.
        QStringList got{QStringLiteral("stale")};
        QCOMPARE(SplitCsvLine(line, got), ok);
        if (ok)
            QCOMPARE(got, fields);
    }

    void importsColumnData_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("result");
        // Each entry names a domain, a column and the text that cell must hold once the import
        // ends.
        QTest::addColumn<QStringList>("expected"); // "domain|column|text" after the import
        // These are the values seeded before each import, expected when nothing is written.
        const QStringList untouched = {u"alpha.com|Notes-A|old a"_s, u"beta.net|Notes-A|old b"_s};

        // The result counts the rows written, here 2. The trailing empty field writes an empty
        // Notes-B for beta.net, and gamma.org is absent from the file, so it stays empty.
        QTest::newRow("quoted fields") << QByteArray("Domain,Notes-A,Notes-B\r\n"
                                                     "alpha.com,\"one, two\",\"a \"\"quoted\"\" word\"\r\n"
                                                     "\"beta.net\",plain,\r\n")
                                       << 2
                                       << QStringList{u"alpha.com|Notes-A|one, two"_s,
                                                      u"alpha.com|Notes-B|a \"quoted\" word"_s,
                                                      u"beta.net|Notes-A|plain"_s, u"beta.net|Notes-B|"_s,
                                                      u"gamma.org|Notes-A|"_s};
        // Quoted fields may span lines, and both CR LF and a lone LF inside them are kept.
        QTest::newRow("quoted line breaks")
            << QByteArray("Domain,Notes-A,Notes-B\r\nalpha.com,\"line one\r\nline two\",\"x\ny, \"\"z\"\"\"\r\n"
                          "beta.net,after,\r\n")
            << 2
            << QStringList{u"alpha.com|Notes-A|line one\r\nline two"_s, u"alpha.com|Notes-B|x\ny, \"z\""_s,
                           u"beta.net|Notes-A|after"_s};
        // A leading UTF-8 byte-order mark is skipped, the "#" column is ignored, and "-" is stored
        // as a literal value.
        QTest::newRow("csv export with bom and number column")
            << QByteArray("\xEF\xBB\xBF#,Domain,Notes-A\r\n1,alpha.com,\"a,\nb\"\r\n2,beta.net,-\r\n") << 2
            << QStringList{u"alpha.com|Notes-A|a,\nb"_s, u"beta.net|Notes-A|-"_s};
        // Header names match whatever their case and are stored under their canonical spelling.
        // The domain match is exact, so the "Gamma.org" line is skipped and one row is written.
        QTest::newRow("header case and canonical names")
            << QByteArray(
                   "DOMAIN,notes-c,HOME PAGE TOKEN,default subdomain\nGamma.org,x,y,z\ngamma.org,c,Welcome,www\n")
            << 1
            << QStringList{u"gamma.org|Notes-C|c"_s, u"gamma.org|Home Page Token|Welcome"_s,
                           u"gamma.org|Default Subdomain|www"_s};
        // The header field and the domain field are trimmed, but a value is stored exactly as
        // typed.
        QTest::newRow("blanks around header and domain")
            << QByteArray(" Domain , Notes-D\nalpha.com , kept as typed \n") << 1
            << QStringList{u"alpha.com|Notes-D| kept as typed "_s};
        // Registrar, Write Protect and Comment are not written, so only Notes-A changes.
        QTest::newRow("unusable columns ignored")
            << QByteArray("Registrar,domain,Notes-A,Write Protect,Comment\nAcme,alpha.com,new,1,hi\n") << 1
            << QStringList{u"alpha.com|Notes-A|new"_s, u"alpha.com|Registrar|"_s, u"alpha.com|Write Protect|"_s,
                           u"alpha.com|Comment|"_s};
        // Lines whose field count differs from the header's, or that cannot be split, are skipped,
        // which leaves beta.net as the only row written.
        QTest::newRow("wrong field counts ignored")
            << QByteArray("domain,Notes-A\nalpha.com\nalpha.com,new,extra\nbeta.net,\"new b\"\n\"unclosed,x\n") << 1
            << QStringList{u"alpha.com|Notes-A|old a"_s, u"beta.net|Notes-A|new b"_s};
        // Blank lines and unsplittable lines before the header are passed over until a usable
        // header appears.
        QTest::newRow("unsplittable lines before header")
            << QByteArray("\r\n   \r\n\"broken,header\r\ndomain,notes-a\r\nbeta.net,fresh\r\n") << 1
            << QStringList{u"beta.net|Notes-A|fresh"_s};
        // The file is valid but no domain matches exactly, so the result is 0 and no message is
        // shown.
        QTest::newRow("unknown domains skipped")
            << QByteArray("domain,Notes-A\nunknown.com,x\nALPHA.COM,y\n") << 0 << untouched;
        // A second Domain column is neither written nor used to rename the row.
        QTest::newRow("second domain column not written")
            << QByteArray("domain,Notes-B,Domain\nalpha.com,b,renamed.com\n") << 1
            << QStringList{u"alpha.com|Notes-B|b"_s, u"alpha.com|Domain|alpha.com"_s};
        // A UTF-16 little-endian file with its mark is decoded, including characters outside
        // Latin-1.
        QTest::newRow("utf-16 with bom")
            << utf16leBytes(QStringLiteral("Domain,Notes-A\r\nalpha.com,caf\u00e9 \u4e2d\r\n"), true) << 1
            << QStringList{QStringLiteral("alpha.com|Notes-A|caf\u00e9 \u4e2d"), u"beta.net|Notes-A|old b"_s};
        QTest::newRow("utf-8") << QByteArray("Domain,Notes-A\nbeta.net,caf\xC3\xA9\n") << 1
                               << QStringList{QStringLiteral("beta.net|Notes-A|caf\u00e9")};
        // The test expects this file to be read as Windows-1252, as the expected text shows.
        QTest::newRow("windows-1252") << QByteArray("Domain,Notes-A\nbeta.net,caf\xE9 \x80\n") << 1
                                      << QStringList{QStringLiteral("beta.net|Notes-A|caf\u00e9 \u20ac")};
        // A file with no domain column, no writable column, no data rows or no row matching the
        // header gives -1 along with the invalid-CSV message.
        QTest::newRow("no domain column") << QByteArray("Name,Notes-A\nalpha.com,x\n") << -1 << untouched;
        QTest::newRow("only a domain column") << QByteArray("Domain,Registrar\nalpha.com,x\n") << -1 << untouched;
        QTest::newRow("header only") << QByteArray("Domain,Notes-A\r\n") << -1 << untouched;
        QTest::newRow("no row matches the header")
            << QByteArray("Domain,Notes-A\nalpha.com\nbeta.net,x,y\n") << -1 << untouched;
        QTest::newRow("empty file") << QByteArray() << -1 << untouched;
    }

    void importsColumnData()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, result);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("columns.csv"));
        QVERIFY(writeFile(path, file));

        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        addDomains(doc, {kAlpha, kBeta, kGamma});
        // The seeded values come from separate edits, and the flag is then cleared, so only the
        // import shows up in isModified and the spy.
        doc.edit().domains().SetString(doc.domains().FindDomainRow(kAlpha), Col::NotesA, QStringLiteral("old a"));
        doc.edit().domains().SetString(doc.domains().FindDomainRow(kBeta), Col::NotesA, QStringLiteral("old b"));
        doc.setModified(false);
        QSignalSpy updates(&doc, &CVelmarDoc::contentChanged);

        QCOMPARE(ImportColumnData(&doc, path), result);
        // The invalid-CSV message appears only when the result is -1.
        QCOMPARE(prompt.messages, result < 0 ? QStringList{EditText::InvalidCsv} : QStringList{});
        QCOMPARE(doc.isModified(), result > 0);
        QCOMPARE(updates.size(), result > 0 ? 1 : 0);
        // Importing never adds rows, whatever domains the file names.
        QCOMPARE(doc.domains().GetSize(), 3);
        for (const QString &check : expected) {
            const QStringList parts = check.split(QLatin1Char('|'));
            QCOMPARE(parts.size(), 3);
            // If the domain has no row, the failure report names that domain.
            QVERIFY2(doc.domains().FindDomainRow(parts.at(0)) >= 0, qPrintable(parts.at(0)));
            QCOMPARE(cell(doc, parts.at(0), parts.at(1)), parts.at(2));
        }
    }

    void importRefusesWithoutDocumentAndIgnoresUnreadableFile()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("columns.csv"));
        QVERIFY(writeFile(path, "Domain,Notes-A\nalpha.com,x\n"));
        // A null document is refused with -1 and an error-severity message.
        QCOMPARE(ImportColumnData(nullptr, path), -1);
        QCOMPARE(prompt.messages, QStringList{EditText::InvalidCsv});
        QCOMPARE(prompt.severities, QList<Prompt::Severity>{Prompt::Error});

        prompt.messages.clear();
        CVelmarDoc doc;
        addDomains(doc, {kAlpha});
        // A missing file or a directory path returns 0 silently, not -1, and leaves the document
        // unmodified.
        QCOMPARE(ImportColumnData(&doc, dir.filePath(QStringLiteral("missing.csv"))), 0);
        QCOMPARE(ImportColumnData(&doc, dir.path()), 0);
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(!doc.isModified());
    }

    void importRefusesOversizedFile()
    {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.csv"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("Domain,Notes-A\nalpha.com,x\n") > 0);
            // The resize pads the file to one byte over kMaxColumnImportBytes. The file is refused
            // with -1 even though its first lines are valid, and nothing is written.
            QVERIFY(f.resize(kMaxColumnImportBytes + 1));
        }
        CVelmarDoc doc;
        addDomains(doc, {kAlpha});
        QCOMPARE(ImportColumnData(&doc, path), -1);
        QCOMPARE(prompt.messages, QStringList{EditText::InvalidCsv});
        QVERIFY(cell(doc, kAlpha, Col::NotesA).isEmpty());
    }

    void importShowsProgressAndStopsOnCancel()
    {
        ProgressPrompt prompt;
        prompt.cancelAt = 50;
        CVelmarDoc doc;
        const QStringList names = numberedNames(150);
        addDomains(doc, names);
        // With 150 rows the import is above the progress threshold, and cancelling at step 50
        // leaves rows 50 to 149 without a token.
        QByteArray csv("Domain,Home Page Token\n");
        for (const QString &name : names)
            csv += name.toLatin1() + ",token\n";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tokens.csv"));
        QVERIFY(writeFile(path, csv));

        QCOMPARE(ImportColumnData(&doc, path), 50);
        QCOMPARE(prompt.titles, QStringList{EditText::ImportProgress});
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(cell(doc, names.at(i), EditColumn::HomePageToken), i < 50 ? QStringLiteral("token") : QString());
        QVERIFY(doc.isModified());
    }

    void changeLogStartsWithBomThenAppends()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        // NewProject gives the document a path, and the change log is expected in that same
        // directory.
        QVERIFY(doc.NewProject(QStringLiteral("Watch")));
        const QString path = ChangeLogPath(doc);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("domainchangelog.txt"));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(doc.pathName()).absolutePath());
        // The log file does not exist until the first append.
        QVERIFY(!QFileInfo::exists(path));

        const QString first = QStringLiteral("Domain: alpha.com, DNS Change (Old:1.2.3.4, New:-) @ x\r\n");
        const QString second = QStringLiteral("Domain: caf\u00e9.com, Home Page Check Failed At: y\r\n");
        QVERIFY(AppendToChangeLog(doc, first));
        // The first append writes the UTF-16 little-endian mark followed by the text. The second
        // append adds only its own text, with no second mark.
        QCOMPARE(readFile(path), QByteArray("\xFF\xFE") + utf16leBytes(first, false));
        QVERIFY(AppendToChangeLog(doc, second));
        QCOMPARE(readFile(path), QByteArray("\xFF\xFE") + utf16leBytes(first + second, false));

        // A log emptied by hand starts again with its mark.
        QVERIFY(writeFile(path, QByteArray()));
        QVERIFY(AppendToChangeLog(doc, second));
        QCOMPARE(readFile(path), utf16leBytes(second, true));
        QVERIFY(prompt.messages.isEmpty());
    }

    void changeLogNeedsAWritableProject()
    {
        CVelmarDoc untitled;
        // An untitled document has no log path, so appending fails.
        QVERIFY(ChangeLogPath(untitled).isEmpty());
        QVERIFY(!AppendToChangeLog(untitled, QStringLiteral("text\r\n")));

        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("Blocked")));
        // A directory created at the log path makes the append fail.
        QVERIFY(QDir().mkpath(ChangeLogPath(doc)));
        QVERIFY(!AppendToChangeLog(doc, QStringLiteral("text\r\n")));
    }
};

QUINTOR_TEST(TestRecordEdits)
#include "test_record_edits.moc"
