/*
 * Checks a table of typed cells under headings matched with only ASCII A-Z folded: lookups, writes
 * that grow rows and headings, row removal, stable column sorts, text export, and the table's
 * archive format. The anonymous-namespace helpers build tables from a short cell notation, compare
 * tables cell by cell, and make random text and cells from seeded generators, so every run
 * repeats. TestGenericTable works on tables in memory. TestGenericTableFile writes bytes with
 * ArchiveBytes and reads them through MemoryArchive with LoadTable or LoadPivoted. It checks that
 * damaged or cut input fails with a message and keeps the rows read before the damage.
 */
#include "archive_bytes.h"
#include "data/archive.h"
#include "data/generic_table.h"
#include "test_main.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <set>

using namespace quintor;
using test::ArchiveBytes;
using test::MemoryArchive;
using test::writtenBy;

namespace {

// A cell written in short: "t:text", "n:-5" (32-bit), "b:7" (byte), "d:2020-01-02" or
// "d:2020-01-02T12:00" (date), "e" (an empty cell).
CGenericData cellOf(const QString &spec)
{
    // The kind is in the first two characters and the value follows, so "n:-5" yields "-5" and "e"
    // yields an empty value.
    const QString value = spec.mid(2);
    if (spec.startsWith(QLatin1String("t:")))
        return CGenericData::fromString(value);
    if (spec.startsWith(QLatin1String("n:")))
        return CGenericData::fromLong(value.toInt());
    if (spec.startsWith(QLatin1String("b:")))
        return CGenericData::fromByte(static_cast<quint8>(value.toUInt()));
    if (spec.startsWith(QLatin1String("d:")))
        return CGenericData::fromDate(OleDateTime::fromDateTime(QDateTime::fromString(value, Qt::ISODate)));
    // Any other prefix, "e" included, gives a default-constructed cell, which the checks treat as
    // empty.
    return {};
}

// "a|b|c" as a list.
QStringList list(const char *joined)
{
    // SkipEmptyParts drops empty pieces, so "" gives an empty list and "a||b" gives two items.
    // This is how a row spec of "" becomes a row with no cells.
    return QString::fromUtf8(joined).split(u'|', Qt::SkipEmptyParts);
}

// Rows of cells in short; a row ends at its last listed cell, so rows may be shorter than
// the headings.
CGenericTableData tableOf(const QStringList &headings, const QList<QStringList> &rows)
{
    CGenericTableData t;
    // Every heading gets kind 0. The checks on heading kinds build their tables with AddHeading or
    // the setters instead.
    for (const QString &h : headings)
        t.AddHeading(h, 0);
    for (const QStringList &cells : rows) {
        // Builder collects the cells in order. take() hands over the finished row, which replaces
        // the empty row AddRow appended, so each row is exactly as long as its spec list.
        CGenericDataRow::Builder b;
        for (const QString &c : cells)
            b.add(cellOf(c));
        t.AddRow() = b.take();
    }
    return t;
}

// tableOf("Domain|SID", {"t:a.com|n:1", "t:b.net"}).
CGenericTableData tableOf(const char *headings, std::initializer_list<const char *> rows)
{
    QList<QStringList> cells;
    for (const char *r : rows)
        cells << list(r);
    return tableOf(list(headings), cells);
}

// The first difference between two rows, or an empty text.
QString rowDifference(const CGenericDataRow &actual, const CGenericDataRow &expected, bool prefixAllowed = false)
{
    // With prefixAllowed, a row read from a cut archive may hold fewer cells than expected, but
    // never more; otherwise the sizes must match. Only the cells present are then compared.
    if (prefixAllowed ? actual.GetSize() > expected.GetSize() : actual.GetSize() != expected.GetSize())
        return QStringLiteral("%1 cells instead of %2").arg(actual.GetSize()).arg(expected.GetSize());
    for (int c = 0; c < actual.GetSize(); ++c) {
        // The first unequal cell ends the search, and describe renders both cells for the failure
        // message.
        if (actual.GetCell(c) != expected.GetCell(c))
            return QStringLiteral("cell %1 differs: %2 instead of %3")
                .arg(c)
                .arg(describe(actual.GetCell(c)), describe(expected.GetCell(c)));
    }
    // An empty text means the rows agree.
    return {};
}

QString tableDifference(const CGenericTableData &actual, const CGenericTableData &expected)
{
    // Headings are compared by name only. Kinds are ignored, so a loaded table, whose kinds list
    // is empty, can equal one built in memory.
    if (actual.headings().names() != expected.headings().names())
        return QStringLiteral("headings differ");
    if (actual.GetSize() != expected.GetSize())
        return QStringLiteral("%1 rows instead of %2").arg(actual.GetSize()).arg(expected.GetSize());
    for (int r = 0; r < actual.GetSize(); ++r) {
        // Rows are compared exactly here; the cut-archive check calls rowDifference itself when it
        // needs to allow a shorter last row.
        const QString d = rowDifference(actual.row(r), expected.row(r));
        if (!d.isEmpty())
            return QStringLiteral("row %1: %2").arg(r).arg(d);
    }
    return {};
}

QStringList columnTexts(const CGenericTableData &t, const QString &heading)
{
    QStringList out;
    // One entry is appended per row, whatever GetText returns for a row lacking the cell, so the
    // list length always equals GetSize.
    for (int r = 0; r < t.GetSize(); ++r)
        out << t.GetText(r, heading);
    return out;
}

// Text of random characters: ASCII, Latin-1, Greek, CJK, controls and characters beyond
// the basic plane (surrogate pairs).
QString randomText(QRandomGenerator &gen, int maxLength)
{
    // Each pair is an inclusive range of code points. Ranges above 0xFFFF need two UTF-16 units,
    // and 0x9 to 0xD covers tab, line feed and carriage return among the controls.
    static const std::pair<char32_t, char32_t> ranges[] = {{0x20, 0x7E},     {0xA0, 0x17F},      {0x391, 0x3C9},
                                                           {0x4E00, 0x9FFF}, {0x1F300, 0x1FAFF}, {0x10000, 0x10FFFD},
                                                           {0x9, 0xD}};
    // The length is 0 to maxLength inclusive, counted in UTF-16 units.
    const int length = gen.bounded(maxLength + 1);
    QString s;
    // Whole characters are added, so a surrogate pair can push the size one unit past length, but
    // a pair is never split.
    while (s.size() < length) {
        const auto &range = ranges[gen.bounded(int(std::size(ranges)))];
        // range.second - range.first + 1 is the size of the range, so the offset stays inside it;
        // for {0x20, 0x7E} there are 95 choices.
        const char32_t c = range.first + gen.bounded(quint32(range.second - range.first + 1));
        s += QString::fromUcs4(&c, 1);
    }
    return s;
}

// One cell of a kind the program creates, with a random value.
CGenericData randomCell(QRandomGenerator &gen)
{
    // Five cases give equal odds: empty, 32-bit number, date, text, and byte as the default case
    // 4.
    switch (gen.bounded(5)) {
    case 0:
        return {};
    case 1:
        // generate() yields any 32-bit pattern, so negative values and both extremes of qint32
        // occur.
        return CGenericData::fromLong(static_cast<qint32>(gen.generate()));
    case 2:
        // Day values run from -700000 up to below 3000000 and include fractions, so both signs and
        // large values occur.
        return CGenericData::fromDate(-700000.0 + gen.bounded(3700000.0));
    case 3:
        // One text in twenty may be up to 400 units long; the others are up to 30.
        return CGenericData::fromString(randomText(gen, gen.bounded(20) == 0 ? 400 : 30));
    default:
        return CGenericData::fromByte(static_cast<quint8>(gen.bounded(256)));
    }
}

} // namespace

// Each slot starts from a fresh table. Each _data slot feeds QTest rows to the slot of the same
// name without the suffix.
class TestGenericTable : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a stored heading with the name asked for. Only ASCII A-Z meet their other
    // case, so Ä/ä, Greek capitals and ß against SS stay distinct, and a trailing space counts.
    void headingLookupFoldsOnlyAToZ_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "Domain"
                              << "Domain" << true;
        QTest::newRow("capitals") << "Domain"
                                  << "DOMAIN" << true;
        QTest::newRow("small letters") << "Whois Server"
                                       << "whois server" << true;
        QTest::newRow("brackets kept") << "[Parked Domains]"
                                       << "[parked DOMAINS]" << true;
        QTest::newRow("umlaut is not folded") << QStringLiteral("\u00c4pfel") << QStringLiteral("\u00e4pfel") << false;
        QTest::newRow("greek is not folded") << QStringLiteral("\u03a9mega") << QStringLiteral("\u03c9mega") << false;
        QTest::newRow("sharp s is no ss") << QStringLiteral("Stra\u00dfe") << QStringLiteral("STRASSE") << false;
        QTest::newRow("trailing space matters") << "SID"
                                                << "SID " << false;
    }
    void headingLookupFoldsOnlyAToZ()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        CGenericTableData t;
        // A first heading at column 0 makes a match show as index 1, which cannot be confused with
        // 0 or -1.
        QVERIFY(t.AddHeading(QStringLiteral("First"), 8));
        QVERIFY(t.AddHeading(stored, 8));
        QCOMPARE(t.FindHeading(asked), found ? 1 : -1);
        // A name that folds to a taken one is refused; any other is a new heading.
        QCOMPARE(t.AddHeading(asked, 3), !found);
    }

    void addHeadingRefusesEmptyAndTakenNames()
    {
        CGenericTableData t;
        QVERIFY(t.AddHeading(QStringLiteral("Domain"), CGenericData::VT_BSTR));
        QVERIFY(!t.AddHeading(QStringLiteral("DOMAIN"), CGenericData::VT_I4));
        // An empty name is refused even though no heading is empty, and looking it up gives -1.
        QVERIFY(!t.AddHeading(QString(), CGenericData::VT_BSTR));
        QCOMPARE(t.headings().names(), QStringList{QStringLiteral("Domain")});
        // The refused calls left both lists at one entry, with the kind of the first call.
        QCOMPARE(t.headings().kinds(), QList<quint16>{CGenericData::VT_BSTR});
        QCOMPARE(t.FindHeading(QString()), -1);
        // Column indices out of range on either side give an empty name rather than failing.
        QCOMPARE(t.GetHeadingName(-1), QString());
        QCOMPARE(t.GetHeadingName(1), QString());
        // An empty name is never created by a write either.
        QVERIFY(!t.SetString(0, QString(), QStringLiteral("x")));
        QCOMPARE(t.headings().size(), 1);
    }

    void renameHeadingKeepsItsColumn()
    {
        CGenericTableData t = tableOf("Domain|Notes-A|SID", {"t:a.com|t:memo|n:1"});
        QVERIFY(!t.RenameHeading(u"Nope", QStringLiteral("X")));
        // The old name is found with the same folding, so "notes-a" matches "Notes-A", and the
        // cells stay in column 1 under the new name.
        QVERIFY(t.RenameHeading(u"notes-a", QStringLiteral("Memo")));
        QCOMPARE(t.FindHeading(u"MEMO"), 1);
        QCOMPARE(t.FindHeading(u"Notes-A"), -1);
        QCOMPARE(t.GetText(0, u"Memo"), QStringLiteral("memo"));
        // The old name is free again and becomes a new column at the end.
        QVERIFY(t.AddHeading(QStringLiteral("Notes-A"), 8));
        // Domain, Memo and SID take columns 0 to 2, so the freed name lands at 3.
        QCOMPARE(t.FindHeading(u"Notes-A"), 3);

        // Renaming onto a taken name is the caller's business; lookups find the first.
        QVERIFY(t.RenameHeading(u"SID", QStringLiteral("domain")));
        // Columns 0 and 2 now both fold to "domain"; FindHeading returns the lower index.
        QCOMPARE(t.FindHeading(u"Domain"), 0);
        QCOMPARE(t.GetHeadingName(2), QStringLiteral("domain"));
        QVERIFY(t.RenameHeading(u"Domain", QStringLiteral("Name")));
        // Once column 0 is called "Name", column 2 is the only remaining match.
        QCOMPARE(t.FindHeading(u"domain"), 2);
    }

    // A write at a row index equal to GetSize appends the row. An unknown heading is added with
    // the setter's kind: VT_I4 for SetLong and VT_BSTR for SetString.
    void setValueAtRowCountAddsHeadingAndRow()
    {
        CGenericTableData t;
        QVERIFY(t.SetLong(0, QStringLiteral("SID"), 7));
        QVERIFY(t.SetString(1, QStringLiteral("Domain"), QStringLiteral("b.com")));
        QCOMPARE(t.GetSize(), 2);
        QCOMPARE(t.headings().names(), (QStringList{QStringLiteral("SID"), QStringLiteral("Domain")}));
        QCOMPARE(t.headings().kinds(), (QList<quint16>{CGenericData::VT_I4, CGenericData::VT_BSTR}));
        // Row 0 was made before the Domain heading existed: it stays one cell long.
        QCOMPARE(t.row(0).GetSize(), 1);
        // Reading past the end of a short row gives an empty cell, not a failure.
        QVERIFY(t.GetValue(0, u"Domain").isEmpty());
        QCOMPARE(t.row(1).GetSize(), 2);
        QVERIFY(t.GetValue(1, u"SID").isEmpty());

        // Writing into the short row fills the gap with empty cells.
        QVERIFY(t.SetByte(0, QStringLiteral("Flag"), 1));
        QCOMPARE(t.row(0).GetSize(), 3);
        // Column 1 (Domain) in the gap gets a VT_EMPTY cell, and Flag goes to column 2.
        QCOMPARE(t.row(0).kindAt(1), quint16(CGenericData::VT_EMPTY));
        QCOMPARE(t.GetValue(0, u"Flag"), CGenericData::fromByte(1));
        QCOMPARE(t.GetValue(0, u"SID"), CGenericData::fromLong(7));
    }

    // A setter with a row index past GetSize or below 0 returns false and adds no row, yet the new
    // heading is still registered with the setter's kind.
    void setValueBeyondTheRowsAddsOnlyTheHeading()
    {
        CGenericTableData t = tableOf("Domain", {"t:a.com"});
        QVERIFY(!t.SetString(2, QStringLiteral("Notes-A"), QStringLiteral("x")));
        QCOMPARE(t.FindHeading(u"Notes-A"), 1);
        QCOMPARE(t.headings().kinds().last(), quint16(CGenericData::VT_BSTR));
        QCOMPARE(t.GetSize(), 1);
        QVERIFY(!t.SetLong(-1, QStringLiteral("SID"), 1));
        QCOMPARE(t.FindHeading(u"SID"), 2);
        QCOMPARE(t.GetSize(), 1);
        // The existing row keeps its single cell; neither failed write touched it.
        QCOMPARE(t.row(0).GetSize(), 1);
    }

    // Cells change kind freely: column A goes text, number, text. A longer text replacing a number
    // in column B leaves every other cell of both rows as it was.
    void rewritingCellsKeepsTheirNeighbours()
    {
        CGenericTableData t = tableOf("A|B|C|D", {"t:alpha|n:5|t:gamma|b:1", "t:other row|t:x"});
        // The new text ends with a character outside the basic plane, which takes two UTF-16
        // units.
        QVERIFY(t.SetString(0, QStringLiteral("B"), QStringLiteral("a longer text \U0001F600")));
        QCOMPARE(t.GetValue(0, u"B").kind(), quint16(CGenericData::VT_BSTR));
        QCOMPARE(columnTexts(t, QStringLiteral("B")),
                 (QStringList{QStringLiteral("a longer text \U0001F600"), QStringLiteral("x")}));
        QVERIFY(t.SetLong(0, QStringLiteral("A"), 9));
        // SetString with an empty text stores a cell equal to fromString(QString()).
        QVERIFY(t.SetString(0, QStringLiteral("C"), QString()));
        QVERIFY(t.SetDate(0, QStringLiteral("D"), 43831.25));
        QCOMPARE(t.GetValue(0, u"A"), CGenericData::fromLong(9));
        QCOMPARE(t.GetValue(0, u"B"), CGenericData::fromString(QStringLiteral("a longer text \U0001F600")));
        QCOMPARE(t.GetValue(0, u"C"), CGenericData::fromString(QString()));
        QCOMPARE(t.GetValue(0, u"D"), CGenericData::fromDate(43831.25));
        QVERIFY(t.SetString(0, QStringLiteral("A"), QStringLiteral("back to text")));
        QCOMPARE(t.GetText(0, u"A"), QStringLiteral("back to text"));
        QCOMPARE(t.GetText(0, u"B"), QStringLiteral("a longer text \U0001F600"));
        QCOMPARE(t.GetText(1, u"A"), QStringLiteral("other row"));
        QCOMPARE(t.GetText(1, u"B"), QStringLiteral("x"));
    }

    void setCellGrowsTheRow()
    {
        CGenericDataRow row;
        // A negative column is refused and the row stays empty.
        QVERIFY(!row.SetCell(-1, CGenericData::fromLong(1)));
        QCOMPARE(row.GetSize(), 0);
        // Writing column 4 of an empty row pads columns 0 to 3 with empty cells, giving five
        // cells.
        QVERIFY(row.SetCell(4, CGenericData::fromString(QStringLiteral("e"))));
        QCOMPARE(row.GetSize(), 5);
        for (int c = 0; c < 4; ++c)
            QVERIFY(row.GetCell(c).isEmpty());
        QCOMPARE(row.GetCell(4).string(), QStringLiteral("e"));
        // GetCell beyond either end returns an empty cell.
        QVERIFY(row.GetCell(5).isEmpty());
        QVERIFY(row.GetCell(-1).isEmpty());
    }

    void copiedTableIsIndependent()
    {
        CGenericTableData t = tableOf("Domain|SID", {"t:a.com|n:1"});
        // Writes to the copy, including one that appends a row, leave the original's cell and row
        // count unchanged.
        CGenericTableData copy = t;
        QVERIFY(copy.SetString(0, QStringLiteral("Domain"), QStringLiteral("changed.com")));
        QVERIFY(copy.SetString(1, QStringLiteral("Domain"), QStringLiteral("b.com")));
        QCOMPARE(t.GetText(0, u"Domain"), QStringLiteral("a.com"));
        QCOMPARE(t.GetSize(), 1);
        QCOMPARE(copy.GetText(0, u"Domain"), QStringLiteral("changed.com"));
    }

    // The searched rows hold: 0 "abc"/1/b0/date; 1 empty/empty/b1; 2 "ABC"/3/b0/date; 3 "abc "/4;
    // 4 "x"/5/empty/empty/"n". Text must match in case and length, numbers in kind, and the
    // heading is folded.
    void findRow_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("row");
        QTest::newRow("exact text") << "Domain"
                                    << "t:abc" << 0;
        QTest::newRow("text is case-sensitive") << "Domain"
                                                << "t:ABC" << 2;
        QTest::newRow("text needs the same length") << "Domain"
                                                    << "t:abc " << 3;
        QTest::newRow("prefix is no match") << "Domain"
                                            << "t:ab" << -1;
        QTest::newRow("heading is folded") << "DOMAIN"
                                           << "t:abc" << 0;
        QTest::newRow("empty value never matches") << "Domain"
                                                   << "e" << -1;
        QTest::newRow("number") << "SID"
                                << "n:4" << 3;
        // A byte 4 does not match the 32-bit 4 in row 3.
        QTest::newRow("number of another kind") << "SID"
                                                << "b:4" << -1;
        QTest::newRow("byte") << "Flag"
                              << "b:1" << 1;
        // Rows 0 and 2 both hold byte 0; the lower index wins.
        QTest::newRow("first of equal values") << "Flag"
                                               << "b:0" << 0;
        QTest::newRow("date") << "When"
                              << "d:2021-03-04T05:06:00" << 2;
        QTest::newRow("unknown heading") << "Nope"
                                         << "t:abc" << -1;
        // Only row 4 is long enough to hold a Notes cell; the shorter rows are skipped, not
        // matched as empty.
        QTest::newRow("rows lacking the cell") << "Notes"
                                               << "t:n" << 4;
    }
    void findRow()
    {
        QFETCH(QString, heading);
        QFETCH(QString, value);
        QFETCH(int, row);
        const CGenericTableData t = tableOf("Domain|SID|Flag|When|Notes",
                                            {"t:abc|n:1|b:0|d:2020-01-01", "e|e|b:1",
                                             "t:ABC|n:3|b:0|d:2021-03-04T05:06:00", "t:abc |n:4", "t:x|n:5|e|e|t:n"});
        // For text values, FindRowByText must agree with FindRow.
        QCOMPARE(t.FindRow(heading, cellOf(value)), row);
        if (value.startsWith(QLatin1String("t:")))
            QCOMPARE(t.FindRowByText(heading, value.mid(2)), row);
    }

    // Indices are removed as a set from 40 rows r0 to r39. Duplicates and out-of-range entries are
    // ignored, and the count returned is the number of distinct valid indices.
    void removeRows_data()
    {
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<int>("removed");
        // {3, 3, 1, 3} holds two distinct rows, 1 and 3.
        QTest::newRow("duplicates count once") << QList<int>{3, 3, 1, 3} << 2;
        QTest::newRow("out of range ignored") << QList<int>{-1, 40, 99, 0} << 1;
        QTest::newRow("any order") << QList<int>{5, 2, 39, 9} << 4;
        QList<int> many;
        // For i from 0 to 34, i*7 mod 40 gives 35 distinct indices because 7 and 40 share no
        // factor. 0, 1 and 2 are already among them, and 50 and -3 are out of range.
        for (int i = 0; i < 35; ++i)
            many << (i * 7) % 40;
        many << 0 << 1 << 2 << 50 << -3;
        QTest::newRow("many with duplicates") << many << 35;
        QList<int> all;
        // Every index from 39 down to 0, each twice, removes all 40 rows.
        for (int i = 39; i >= 0; --i)
            all << i << i;
        QTest::newRow("every row twice") << all << 40;
        QTest::newRow("none") << QList<int>{} << 0;
    }
    void removeRows()
    {
        QFETCH(QList<int>, indices);
        QFETCH(int, removed);
        CGenericTableData t;
        QStringList expected;
        for (int i = 0; i < 40; ++i)
            t.SetString(i, QStringLiteral("Id"), QStringLiteral("r%1").arg(i));
        // The survivors are the rows whose index is not in the set, in their original order;
        // out-of-range members of the set match no row.
        const std::set<int> gone(indices.begin(), indices.end());
        for (int i = 0; i < 40; ++i) {
            if (!gone.count(i))
                expected << QStringLiteral("r%1").arg(i);
        }
        QCOMPARE(t.RemoveRows(indices), removed);
        QCOMPARE(columnTexts(t, QStringLiteral("Id")), expected);
    }

    void removeRowAndRemoveAllRows()
    {
        CGenericTableData t = tableOf("Id", {"t:a", "t:b", "t:c"});
        QVERIFY(!t.RemoveRow(-1));
        QVERIFY(!t.RemoveRow(3));
        QVERIFY(t.RemoveRow(1));
        QCOMPARE(columnTexts(t, QStringLiteral("Id")), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        // RemoveAllRows(false) keeps the headings; true clears them and their kinds as well.
        t.RemoveAllRows(false);
        QCOMPARE(t.GetSize(), 0);
        QCOMPARE(t.FindHeading(u"Id"), 0);
        t.RemoveAllRows(true);
        QCOMPARE(t.headings().size(), 0);
        QVERIFY(t.headings().kinds().isEmpty());
    }

    // Each key becomes a row holding its position in Pos and the key in K. Ascending text is A-Z
    // folded, with empty cells after the texts and rows lacking the cell last.
    void sortByColumn_data()
    {
        QTest::addColumn<QStringList>("keys"); // "-" leaves the row without the cell
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QList<int>>("order"); // original positions after the sort
        const QStringList text = list("t:cherry|e|t:Banana|-|t:apple");
        QTest::newRow("text ascending") << text << true << "K" << QList<int>{4, 2, 0, 1, 3};
        // Here descending is the exact reverse, so the missing cell comes first and the empty one
        // second.
        QTest::newRow("text descending") << text << false << "K" << QList<int>{3, 1, 0, 2, 4};
        // Only A-Z fold: "apple" comes before "Zebra", and Ä (U+00C4) and ä (U+00E4) follow both
        // because their code points are higher.
        QTest::newRow("text folds only A-Z")
            << list("t:\u00e4rger|t:Zebra|t:apple|t:\u00c4rger") << true << "K" << QList<int>{2, 1, 3, 0};
        const QStringList dates = list("d:2020-01-02|e|d:2021-06-30T12:00:00|d:1999-12-31|-|d:2021-06-30T11:59:00");
        // Ascending dates put the latest first: 12:00, then 11:59 on the same day, 2020, 1999,
        // then the empty cell and the missing one.
        QTest::newRow("dates ascending: latest first") << dates << true << "K" << QList<int>{2, 5, 0, 3, 1, 4};
        QTest::newRow("dates descending") << dates << false << "K" << QList<int>{4, 1, 3, 0, 5, 2};
        const QStringList numbers = list("n:5|n:-3|e|n:100|n:0|-");
        // Numbers likewise: 100, 5, 0, -3, then empty (row 2) and missing (row 5); the lowercase
        // "k" checks the folded lookup.
        QTest::newRow("numbers ascending: largest first") << numbers << true << "k" << QList<int>{3, 0, 4, 1, 2, 5};
        QTest::newRow("numbers descending") << numbers << false << "k" << QList<int>{5, 2, 1, 4, 0, 3};
        // Bytes also go largest first: 255, 1, 0.
        QTest::newRow("bytes") << list("b:1|b:0|b:255") << true << "K" << QList<int>{2, 0, 1};
        // Rows that compare equal keep their order, in both directions.
        const QStringList ties = list("t:b|t:A|t:a|e|t:B|e|-|-");
        QTest::newRow("equal texts keep their order") << ties << true << "K" << QList<int>{1, 2, 0, 4, 3, 5, 6, 7};
        // Descending is not a plain reversal when there are ties: within each equal group the
        // given order stays, so "b" (0) still precedes "B" (4) and "A" (1) precedes "a" (2).
        QTest::newRow("equal texts keep their order descending")
            << ties << false << "K" << QList<int>{6, 7, 3, 5, 0, 4, 1, 2};
        QTest::newRow("equal numbers keep their order")
            << list("n:2|n:7|n:2|n:7") << true << "K" << QList<int>{1, 3, 0, 2};
        QTest::newRow("equal numbers keep their order descending")
            << list("n:2|n:7|n:2|n:7") << false << "K" << QList<int>{0, 2, 1, 3};
        // 1900-01-03 12:00 is day 4.5 of the OLE calendar.
        QTest::newRow("integers and dates compare by value")
            << list("n:3|d:1900-01-03T12:00:00|n:5|n:4") << true << "K" << QList<int>{2, 1, 3, 0};
        // An unknown heading leaves the rows untouched.
        QTest::newRow("unknown heading keeps the order") << numbers << true << "Nope" << QList<int>{0, 1, 2, 3, 4, 5};
    }
    void sortByColumn()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, ascending);
        QFETCH(QString, heading);
        QFETCH(QList<int>, order);
        QList<QStringList> rows;
        for (int i = 0; i < keys.size(); ++i) {
            // Pos holds the row's original position, read back after the sort to get the order.
            QStringList cells{QStringLiteral("n:%1").arg(i)};
            // A "-" key leaves the row one cell long, so it has no K cell at all.
            if (keys.at(i) != QLatin1String("-"))
                cells << keys.at(i);
            rows << cells;
        }
        CGenericTableData t = tableOf(list("Pos|K"), rows);
        t.SortByColumn(heading, ascending);
        QList<int> actual;
        for (int r = 0; r < t.GetSize(); ++r)
            actual << t.GetValue(r, u"Pos").toLong();
        QCOMPARE(actual, order);
    }

    void shellSortAgreesWithStdSort_data()
    {
        QTest::addColumn<int>("size");
        // Besides the smallest sizes, the list clusters around 13, 40 and 121; each term of 1, 4,
        // 13, 40, 121 is three times the previous plus one. It also has larger runs.
        for (int n : {0, 1, 2, 3, 4, 5, 12, 13, 14, 39, 40, 41, 121, 122, 1000, 3281})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void shellSortAgreesWithStdSort()
    {
        QFETCH(int, size);
        // The seed depends on the size, so each data row is repeatable.
        QRandomGenerator gen(quint32(1000 + size));
        CGenericTableData t;
        std::vector<qint32> keys;
        for (int i = 0; i < size; ++i) {
            // Keys range from 0 to size/2, so about two rows share each key and ties are common.
            const qint32 key = static_cast<qint32>(gen.bounded(size / 2 + 1));
            keys.push_back(key);
            t.SetLong(i, QStringLiteral("Key"), key);
            // Id records the original row; after sorting it shows that no row was lost or
            // duplicated.
            t.SetLong(i, QStringLiteral("Id"), i);
        }
        // The comparison sees the later element first: below 0 moves it ahead.
        t.Sort([](const CGenericDataRow &later, const CGenericDataRow &earlier) {
            // Column 0 is Key because Key was the first heading written into the empty table.
            const qint32 a = later.GetCell(0).toLong();
            const qint32 b = earlier.GetCell(0).toLong();
            return a < b ? -1 : (a > b ? 1 : 0);
        });
        std::sort(keys.begin(), keys.end());
        std::vector<qint32> sortedKeys, ids;
        for (int r = 0; r < t.GetSize(); ++r) {
            sortedKeys.push_back(t.GetValue(r, u"Key").toLong());
            ids.push_back(t.GetValue(r, u"Id").toLong());
        }
        // The keys read back must equal the std::sort result, which means ascending under this
        // comparator.
        QVERIFY(sortedKeys == keys);
        // The sorted ids must be exactly 0 to size-1, so Sort only permuted the rows.
        std::sort(ids.begin(), ids.end());
        for (int i = 0; i < size; ++i)
            QCOMPARE(ids[size_t(i)], i);

        // The table's own column sort: numbers largest first with the ascending flag.
        t.SortByColumn(u"Key", true);
        // SortByColumn ascending puts the largest number first, so the expected keys are the
        // ascending copy reversed.
        std::reverse(keys.begin(), keys.end());
        sortedKeys.clear();
        for (int r = 0; r < t.GetSize(); ++r)
            sortedKeys.push_back(t.GetValue(r, u"Key").toLong());
        QVERIFY(sortedKeys == keys);
    }

    void mixedKindsStillPutEmptyCellsAndMissingCellsLast_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::newRow("ascending") << true;
        QTest::newRow("descending") << false;
    }
    void mixedKindsStillPutEmptyCellsAndMissingCellsLast()
    {
        // Texts and numbers in one column have no order among themselves; where the empty
        // and the missing cells go still holds.
        QFETCH(bool, ascending);
        // Rows 0, 1, 4, 5 and 7 hold text, number, text, number and date; rows 2 and 6 are empty;
        // row 3 has no K cell.
        CGenericTableData t =
            tableOf("Pos|K", {"n:0|t:x", "n:1|n:5", "n:2|e", "n:3", "n:4|t:a", "n:5|n:1", "n:6|e", "n:7|d:2020-01-01"});
        t.SortByColumn(u"K", ascending);
        QList<int> order;
        for (int r = 0; r < t.GetSize(); ++r)
            order << t.GetValue(r, u"Pos").toLong();
        // Reversing the descending result lets one set of checks cover both directions.
        if (!ascending)
            std::reverse(order.begin(), order.end());
        // The five valued rows take the first five places in any order, the two empty ones come
        // next, and the row without the cell is last.
        QCOMPARE(std::set<int>(order.begin(), order.begin() + 5), (std::set<int>{0, 1, 4, 5, 7}));
        QCOMPARE(std::set<int>(order.begin() + 5, order.begin() + 7), (std::set<int>{2, 6}));
        QCOMPARE(order.at(7), 3);
    }

    void sortedRowOrderLeavesTheRowsInPlace()
    {
        CGenericTableData t = tableOf("K", {"t:c", "t:a", "t:b"});
        // Original row indices are returned in sorted order without moving any row: "a" is row 1,
        // "b" is row 2, "c" is row 0.
        const std::vector<int> order = t.SortedRowOrder(u"K", true);
        QCOMPARE(order, (std::vector<int>{1, 2, 0}));
        QCOMPARE(columnTexts(t, QStringLiteral("K")),
                 (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
        // ReorderRows puts old row order[i] at new position i, which yields a, b, c.
        t.ReorderRows(order);
        QCOMPARE(columnTexts(t, QStringLiteral("K")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        // An unknown heading gives the identity order.
        QCOMPARE(t.SortedRowOrder(u"Nope", true), (std::vector<int>{0, 1, 2}));
    }

    // Random texts from a small alphabet, so many compare equal or share long beginnings; they are
    // checked against std::stable_sort with compareFoldAZ.
    void foldedTextSortAgreesWithAComparisonSort_data()
    {
        QTest::addColumn<QString>("prefix");   // every text starts with it
        QTest::addColumn<QString>("alphabet"); // the units the rest is made of
        QTest::addColumn<int>("maxLength");    // of the rest
        QTest::addColumn<int>("count");
        QTest::newRow("short texts, many equal") << QString() << QStringLiteral("aAbB") << 4 << 3000;
        QTest::newRow("long shared beginning")
            << QStringLiteral("Registrar Number ") << QStringLiteral("0123456789, LlCc") << 8 << 5000;
        // U+0000 units go into the texts, so texts differing only by a trailing U+0000 meet texts
        // that simply end earlier.
        QTest::newRow("U+0000 against the end of a text")
            << QString() << QString(QStringLiteral("a") + QChar(0)) << 6 << 2000;
        QTest::newRow("long texts, two units") << QStringLiteral("xXxXxXxX") << QStringLiteral("xX") << 120 << 400;
        QTest::newRow("only A-Z folded") << QString() << QStringLiteral("\u00e4\u00c4zZ_0[`") << 5 << 1500;
        // With no alphabet and maxLength 0, all 500 texts equal the prefix, so only stability
        // decides the order.
        QTest::newRow("all equal") << QStringLiteral("Same Text") << QString() << 0 << 500;
        // Counts from 0 up to 97 include empty and single-text input.
        for (int n : {0, 1, 2, 47, 48, 49, 97})
            QTest::newRow(qPrintable(QStringLiteral("%1 texts").arg(n)))
                << QString() << QStringLiteral("aBc") << 7 << n;
    }
    void foldedTextSortAgreesWithAComparisonSort()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, alphabet);
        QFETCH(int, maxLength);
        QFETCH(int, count);
        QRandomGenerator gen(quint32(count * 31 + maxLength));
        QStringList strings;
        for (int i = 0; i < count; ++i) {
            QString s = prefix;
            // With maxLength 0 the rest stays empty and no number is drawn, so the alphabet is
            // never indexed.
            const int length = maxLength > 0 ? gen.bounded(maxLength + 1) : 0;
            for (int k = 0; k < length; ++k)
                s += alphabet.at(gen.bounded(static_cast<int>(alphabet.size())));
            strings << s;
        }
        // The views point into strings, which is not changed after this and outlives texts.
        std::vector<QStringView> texts(strings.begin(), strings.end());
        // Indices in a shuffled order: ties keep the order given, not the indices' order.
        std::vector<int> given(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            given[static_cast<size_t>(i)] = i;
        std::shuffle(given.begin(), given.end(), gen);

        for (bool descending : {false, true}) {
            std::vector<int> expected = given;
            // The reference is a stable sort of the shuffled indices. Descending only flips the
            // comparison, so ties keep the given order in both directions.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int c = compareFoldAZ(texts[size_t(a)], texts[size_t(b)]);
                return descending ? c > 0 : c < 0;
            });
            std::vector<int> actual = given;
            // SortByFoldedText reorders the index vector in place, reading each text through its
            // index.
            SortByFoldedText(actual, texts, descending);
            QVERIFY2(actual == expected, descending ? "descending" : "ascending");
        }
    }

    void textSortOrdersFoldedTexts()
    {
        QRandomGenerator gen(77);
        CGenericTableData t;
        for (int i = 0; i < 500; ++i) {
            QString s;
            const int length = gen.bounded(6);
            for (int k = 0; k < length; ++k)
                s += QChar(u"aAbBzZ\u00e4\u00c4_0"[gen.bounded(10)]);
            // A length of 0 stores an empty text, not an empty cell.
            t.SetString(i, QStringLiteral("K"), s);
        }
        for (bool ascending : {true, false}) {
            t.SortByColumn(u"K", ascending);
            // A property check: every neighbouring pair must be in order under compareFoldAZ in
            // the chosen direction.
            for (int r = 1; r < t.GetSize(); ++r) {
                const int c = compareFoldAZ(t.GetText(r - 1, u"K"), t.GetText(r, u"K"));
                QVERIFY2(ascending ? c <= 0 : c >= 0,
                         qPrintable(QStringLiteral("rows %1 and %2 out of order").arg(r - 1).arg(r)));
            }
        }
    }

    // columns is split at commas, semicolons, tabs and line breaks, with empty pieces skipped, and
    // "#" gives the 1-based row number. Items are tab-separated, rows end with CR LF, and the
    // count is the items written: rows times columns.
    void copyRowsAsText_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("items");
        QTest::newRow("number and domain")
            << "#,Domain" << false << QList<int>{} << "1\ta.com\r\n2\tb.net\r\n3\tc.org\r\n"
            << 6;
        QTest::newRow("every separator") << "Domain;\r\nSID\t\t,,\n"
                                         << false << QList<int>{} << "a.com\t1\r\nb.net\t22\r\nc.org\t333\r\n"
                                         << 6;
        // Row 1 has only Domain and SID, so both items are empty but are still counted and
        // separated by a tab.
        QTest::newRow("missing and empty cells") << "Notes,Flag" << false << QList<int>{} << "x y\t1\r\n\t\r\nz\t0\r\n"
                                                 << 6;
        // An unknown heading still yields an item per row, so the count stays 6.
        QTest::newRow("unknown column is an empty item")
            << "Domain,Nope" << false << QList<int>{} << "a.com\t\r\nb.net\t\r\nc.org\t\r\n"
            << 6;
        QTest::newRow("heading folded") << "domain" << false << QList<int>{} << "a.com\r\nb.net\r\nc.org\r\n" << 3;
        QTest::newRow("only separators") << ",;\t\r\n" << false << QList<int>{} << "" << 0;
        // Rows come in list order, and "#" numbers a row by its place in the table, not in the
        // selection: row 2 prints 3.
        QTest::newRow("selected rows in list order")
            << "#,Domain" << true << QList<int>{2, 0} << "3\tc.org\r\n1\ta.com\r\n"
            << 4;
        QTest::newRow("no row selected") << "#,Domain" << true << QList<int>{} << "" << 0;
    }
    void copyRowsAsText()
    {
        QFETCH(QString, columns);
        QFETCH(bool, selected);
        QFETCH(QList<int>, rows);
        QFETCH(QString, text);
        QFETCH(int, items);
        const CGenericTableData t =
            tableOf("Domain|SID|Notes|Flag", {"t:a.com|n:1|t:x y|b:1", "t:b.net|n:22", "t:c.org|n:333|t:z|b:0"});
        // out starts non-empty to show that the copy replaces it instead of appending.
        QString out = QStringLiteral("stale");
        const int n = selected ? t.CopySelectedRowsAsText(rows, columns, out) : t.CopyRowsAsText(columns, out);
        QCOMPARE(out, text);
        QCOMPARE(n, items);
    }

    void copyOfAnEmptyTableWritesNothing()
    {
        const CGenericTableData t = tableOf("Domain", {});
        QString out = QStringLiteral("stale");
        QCOMPARE(t.CopyRowsAsText(QStringLiteral("#,Domain"), out), 0);
        // A table with a heading but no rows writes nothing and clears the stale text.
        QVERIFY(out.isEmpty());
    }
};

// Tables read from archives: good ones, damaged ones and random bytes.
class TestGenericTableFile : public QObject
{
    Q_OBJECT

    // Headings Domain, SID, Expires, Flag and five rows of every shape a file holds:
    // full, short, with an empty cell, without cells, with a flagged kind.
    static QByteArray sampleTable(QList<qsizetype> *rowEnds = nullptr)
    {
        // The row count 5 precedes the rows; each row is the row-class tag, its cell count and
        // then its cells.
        ArchiveBytes b;
        b.headings({QStringLiteral("Domain"), QStringLiteral("SID"), QStringLiteral("Expires"), QStringLiteral("Flag")})
            .dword(5);
        // mark records the byte offset after each whole row; the cut checks count how many rows a
        // prefix holds in full.
        auto mark = [&] {
            if (rowEnds)
                rowEnds->append(b.size());
        };
        b.rowTag().dword(4).textCell(u"alpha.com").longCell(1).dateCell(43831.5).byteCell(1);
        mark();
        b.rowTag().dword(2).textCell(u"b\u00e9ta.net").longCell(2);
        mark();
        // cell(0) in the SID place corresponds to the "e" cell of sampleExpected.
        b.rowTag().dword(4).textCell(u"gamma.org").cell(0).dateCell(44000).byteCell(0);
        mark();
        // A row with no cells, listed as "" in sampleExpected.
        b.rowTag().dword(0);
        mark();
        // The third cell is written by cell(0x2003); sampleExpected mirrors it with
        // fromRaw(0x2003, 0).
        b.rowTag().dword(3).textCell(u"\u03b4\U0001F600.com").longCell(5).cell(0x2003);
        mark();
        return b;
    }
    static CGenericTableData sampleExpected()
    {
        CGenericTableData t =
            tableOf("Domain|SID|Expires|Flag", {"t:alpha.com|n:1|d:2020-01-01T12:00:00|b:1", "t:b\u00e9ta.net|n:2",
                                                "t:gamma.org|e|d:2020-06-18|b:0", "", "t:\u03b4\U0001F600.com|n:5"});
        // tableOf has no notation for this kind, so the cell is set afterwards; row 4 grows from
        // two cells to three.
        t.row(4).SetCell(2, CGenericData::fromRaw(0x2003, 0));
        return t;
    }

    // Loads start from these rows and the heading "Old", so a load that failed to replace them
    // shows up as extra rows or a stray heading.
    static CGenericTableData junkTable() { return tableOf("Old", {"t:junk 1", "t:junk 2", "t:junk 3"}); }

private slots:
    void readsATableAndWritesTheSameBytes()
    {
        const QByteArray stored = sampleTable();
        MemoryArchive a(stored);
        CGenericTableData t = junkTable();
        QStringList errors;
        // LoadTable replaces the junk rows and headings; errors collects the messages shown on
        // failure.
        QVERIFY2(t.LoadTable(a.reader(), errors), qPrintable(errors.join(u'\n')));
        // atEnd shows that the reader consumed every byte.
        QVERIFY(a->atEnd());
        const QString difference = tableDifference(t, sampleExpected());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Heading kinds are not stored: none after a load.
        QVERIFY(t.headings().kinds().isEmpty());
        // StoreTable writes byte for byte what was read.
        QCOMPARE(writtenBy([&](ArchiveWriter &w) { t.StoreTable(w); }), stored);

        CPivotedTableData p;
        p.SetPivotText(QStringLiteral("b\u00e9ta.net"));
        static_cast<CGenericTableData &>(p) = sampleExpected();
        const QByteArray pivoted = writtenBy([&](ArchiveWriter &w) { p.StorePivoted(w); });
        // The pivoted form is the pivot text as a wide string, followed by exactly the plain table
        // bytes.
        QCOMPARE(pivoted, ArchiveBytes().wideString(u"b\u00e9ta.net").raw(stored).bytes());
        CPivotedTableData back;
        MemoryArchive pa(pivoted);
        QVERIFY(back.LoadPivoted(pa.reader(), errors));
        QCOMPARE(back.GetPivotText(), QStringLiteral("b\u00e9ta.net"));
        QVERIFY(tableDifference(back, sampleExpected()).isEmpty());
    }

    void nullObjectInTheRowListLeavesNoRows()
    {
        // The row count says 3, but the third object is a null object.
        const QByteArray stored = ArchiveBytes()
                                      .headings({QStringLiteral("Domain")})
                                      .dword(3)
                                      .rowTag()
                                      .dword(1)
                                      .textCell(u"a.com")
                                      .rowTag()
                                      .dword(1)
                                      .textCell(u"b.com")
                                      .nullObject();
        MemoryArchive a(stored);
        CGenericTableData t = junkTable();
        QStringList errors;
        t.LoadTable(a.reader(), errors);
        // A null object where a row belongs drops every row, even the two read before it; the
        // headings stay, and the reader still reaches the end.
        QCOMPARE(t.GetSize(), 0);
        QCOMPARE(t.headings().names(), QStringList{QStringLiteral("Domain")});
        QVERIFY(a->atEnd());
    }

    void nullCellEmptiesItsRow()
    {
        const QByteArray stored = ArchiveBytes()
                                      .headings({QStringLiteral("Domain"), QStringLiteral("SID")})
                                      .dword(2)
                                      .rowTag()
                                      .dword(2)
                                      .textCell(u"a.com")
                                      .nullObject()
                                      .rowTag()
                                      .dword(2)
                                      .textCell(u"b.com")
                                      .longCell(2);
        MemoryArchive a(stored);
        CGenericTableData t;
        QStringList errors;
        // A null object in place of a cell is accepted: the load succeeds, row 0 ends with no
        // cells and row 1 is read normally.
        QVERIFY(t.LoadTable(a.reader(), errors));
        QCOMPARE(t.GetSize(), 2);
        QCOMPARE(t.row(0).GetSize(), 0);
        QCOMPARE(t.GetText(1, u"Domain"), QStringLiteral("b.com"));
        QCOMPARE(t.GetValue(1, u"SID"), CGenericData::fromLong(2));
        QVERIFY(a->atEnd());
    }

    // Each case starts with a good table of two headings and one full row and damages what
    // follows; rows is how many rows must survive whole.
    void damagedTablesKeepTheRowsBeforeTheDamage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows"); // rows read in full before the damage
        const auto start = [](quint32 rows) {
            ArchiveBytes b;
            b.headings({QStringLiteral("Domain"), QStringLiteral("SID")})
                .dword(rows)
                .rowTag()
                .dword(2)
                .textCell(u"a.com")
                .longCell(1);
            return b;
        };
        // A class other than the row class where a row belongs.
        QTest::newRow("unknown row class") << start(3).newClass("CFooBar").dword(0).bytes() << 1;
        // The row-class tag found where a cell belongs.
        QTest::newRow("cell of the row class") << start(2).rowTag().dword(1).rowTag().bytes() << 1;
        QTest::newRow("reference to an earlier object") << start(2).word(0x0002).bytes() << 1;
        QTest::newRow("class index out of range") << start(2).word(0x8063).bytes() << 1;
        QTest::newRow("class name too long") << start(2).newClass(QByteArray(64, 'C')).bytes() << 1;
        QTest::newRow("unknown cell kind") << start(2).rowTag().dword(1).cell(9, "12345678").bytes() << 1;
        // A cell count far larger than the bytes that follow can hold.
        QTest::newRow("huge cell count") << start(2).rowTag().dword(0xFFFFFFFF).longCell(2).bytes() << 1;
        QTest::newRow("huge text cell") << start(2).rowTag().dword(1).cellTag().word(8).dword(0xFFFFFFF0).bytes() << 1;
        // A row count far beyond the single row present.
        QTest::newRow("huge row count") << start(0xFFFFFFFF).bytes() << 1;
        // These two cases damage the headings themselves, so no row can be kept.
        QTest::newRow("huge heading count")
            << ArchiveBytes().word(0xFFFF).dword(0xFFFFFFFF).dword(1).rowTag().dword(0).bytes() << 0;
        QTest::newRow("huge heading length")
            << ArchiveBytes().word(1).byte(0xFF).word(0xFFFE).byte(0xFF).word(0xFFFF).dword(0x7FFFFFFF).bytes() << 0;
    }
    void damagedTablesKeepTheRowsBeforeTheDamage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        MemoryArchive a(bytes);
        CGenericTableData t = junkTable();
        QStringList errors;
        // Every case must fail and leave at least one message.
        QVERIFY(!t.LoadTable(a.reader(), errors));
        QVERIFY(!errors.isEmpty());
        // One row beyond the whole ones is allowed, for a damaged row kept partly read.
        QVERIFY2(t.GetSize() >= rows && t.GetSize() <= rows + 1, qPrintable(QString::number(t.GetSize())));
        if (rows > 0) {
            QCOMPARE(t.GetText(0, u"Domain"), QStringLiteral("a.com"));
            QCOMPARE(t.GetValue(0, u"SID"), CGenericData::fromLong(1));
        }
        // Such a partly read row holds at most one cell.
        for (int r = rows; r < t.GetSize(); ++r)
            QVERIFY(t.row(r).GetSize() <= 1);
    }

    void cutAtEveryOffsetKeepsTheRowsBeforeTheCut()
    {
        QList<qsizetype> rowEnds;
        const QByteArray stored = sampleTable(&rowEnds);
        const CGenericTableData expected = sampleExpected();
        // Every prefix, from 0 bytes up to one byte short of the whole, must fail with a message.
        for (qsizetype cut = 0; cut < stored.size(); ++cut) {
            const QString at = QStringLiteral("cut at %1: ").arg(cut);
            MemoryArchive a(stored.left(cut));
            CGenericTableData t = junkTable();
            QStringList errors;
            QVERIFY2(!t.LoadTable(a.reader(), errors), qPrintable(at + QStringLiteral("no failure")));
            QVERIFY2(!errors.isEmpty(), qPrintable(at + QStringLiteral("no error")));
            // whole counts the rows whose last byte lies inside the prefix.
            const int whole = static_cast<int>(
                std::count_if(rowEnds.begin(), rowEnds.end(), [cut](qsizetype end) { return end <= cut; }));
            QVERIFY2(t.GetSize() == whole || t.GetSize() == whole + 1,
                     qPrintable(at + QStringLiteral("%1 rows, %2 whole").arg(t.GetSize()).arg(whole)));
            for (int r = 0; r < t.GetSize(); ++r) {
                // Only the row at index whole may be partial, a prefix of its expected cells;
                // every earlier row must match exactly.
                const QString d = rowDifference(t.row(r), expected.row(r), r == whole);
                QVERIFY2(d.isEmpty(), qPrintable(at + QStringLiteral("row %1: ").arg(r) + d));
            }
        }
    }

    void cutAfterAFewOfManyRowsKeepsThem()
    {
        ArchiveBytes b;
        b.headings({QStringLiteral("Flag")}).dword(60);
        for (int r = 0; r < 60; ++r)
            b.rowTag().dword(1).byteCell(static_cast<quint8>(r));
        const QByteArray stored = b;
        // Each row after the first is 11 bytes; keep three rows and half of the fourth.
        // Headings: a count of 2 bytes and "Flag" in 12; then the row count of 4.
        const qsizetype firstRowEnd = 14 + 4 + (6 + 15) + 4 + (6 + 12) + 3;
        // 64 + 22 + 5 = 91: rows two and three are whole and the fourth is cut after five bytes.
        const qsizetype cut = firstRowEnd + 2 * 11 + 5;
        MemoryArchive a(stored.left(cut));
        CGenericTableData t;
        QStringList errors;
        QVERIFY(!t.LoadTable(a.reader(), errors));
        QVERIFY(!errors.isEmpty());
        // At least three rows must be kept; a partly read fourth may be kept too.
        QVERIFY2(t.GetSize() >= 3, qPrintable(QStringLiteral("%1 rows kept").arg(t.GetSize())));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(t.GetValue(r, u"Flag"), CGenericData::fromByte(static_cast<quint8>(r)));
    }

    void cutInsideARowOfManyCellsKeepsItsFirstCells()
    {
        ArchiveBytes b;
        b.headings({QStringLiteral("Flag")}).dword(1).rowTag().dword(60);
        for (int c = 0; c < 60; ++c)
            b.byteCell(static_cast<quint8>(c));
        const QByteArray stored = b;
        // The first cell takes 21 bytes, every later one 5: keep four cells.
        const qsizetype cellsStart = 14 + 4 + (6 + 15) + 4;
        // The cut at 43 + 21 + 15 + 2 = 81 falls two bytes into the fifth cell.
        MemoryArchive a(stored.left(cellsStart + 21 + 3 * 5 + 2));
        CGenericTableData t;
        QStringList errors;
        QVERIFY(!t.LoadTable(a.reader(), errors));
        QVERIFY(!errors.isEmpty());
        QCOMPARE(t.GetSize(), 1);
        // The four whole cells are kept and the cut fifth one is not.
        QCOMPARE(t.row(0).GetSize(), 4);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(t.row(0).GetCell(c), CGenericData::fromByte(static_cast<quint8>(c)));
    }

    void randomTablesSurviveAWriteAndARead()
    {
        // A fixed seed makes all 150 rounds repeat exactly.
        QRandomGenerator gen(20240611);
        for (int round = 0; round < 150; ++round) {
            CPivotedTableData t;
            t.SetPivotText(randomText(gen, 40));
            // Headings and rows interleaved, so that older rows are shorter.
            const int steps = gen.bounded(40);
            for (int s = 0; s < steps; ++s) {
                if (gen.bounded(3) == 0) {
                    // One name in ten may be up to 300 units. Names that are empty or fold to a
                    // taken one are refused by AddHeading and simply skipped.
                    QString name = randomText(gen, gen.bounded(10) == 0 ? 300 : 12);
                    t.AddHeading(name, CGenericData::VT_BSTR);
                } else {
                    t.AddRow();
                }
            }
            for (int r = 0; r < t.GetSize(); ++r) {
                // Each row gets up to twice as many writes as there are headings, at random
                // columns, so rows reach varied lengths and some cells are overwritten.
                const int writes = t.headings().size() ? gen.bounded(t.headings().size() * 2) : 0;
                for (int w = 0; w < writes; ++w)
                    t.row(r).SetCell(gen.bounded(t.headings().size()), randomCell(gen));
            }

            const QByteArray bytes = writtenBy([&](ArchiveWriter &w) { t.StorePivoted(w); });
            MemoryArchive a(bytes);
            CPivotedTableData back;
            QStringList errors;
            QVERIFY2(back.LoadPivoted(a.reader(), errors),
                     qPrintable(QStringLiteral("round %1: ").arg(round) + errors.join(u'\n')));
            // The reader must stop exactly at the end of what StorePivoted wrote.
            QVERIFY(a->atEnd());
            QCOMPARE(back.GetPivotText(), t.GetPivotText());
            const QString d = tableDifference(back, t);
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + d));
            // Writing the loaded table again must reproduce the same bytes.
            QCOMPARE(writtenBy([&](ArchiveWriter &w) { back.StorePivoted(w); }), bytes);
        }
    }

    // 4000 rounds alternate between random bytes and small edits of a valid pivoted table. The
    // reader must either succeed or leave a message, and the table must stay usable afterwards.
    void randomBytesNeverBreakTheReader()
    {
        QRandomGenerator gen(4242);
        const QByteArray valid = writtenBy([](ArchiveWriter &w) {
            CPivotedTableData p;
            p.SetPivotText(QStringLiteral("alpha.com"));
            static_cast<CGenericTableData &>(p) = sampleExpected();
            p.StorePivoted(w);
        });
        for (int round = 0; round < 4000; ++round) {
            QByteArray bytes;
            if (round % 2 == 0) {
                // Fully random input of 0 to 299 bytes.
                bytes.resize(gen.bounded(300));
                for (char &c : bytes)
                    c = static_cast<char>(gen.bounded(256));
                // Half of them start like a table so that the reader gets past the headings.
                if (round % 4 == 0)
                    bytes.prepend(valid.left(gen.bounded(valid.size())));
            } else {
                // Odd rounds make one to four edits of the valid bytes: overwrite a byte, remove
                // one to four bytes, or insert one.
                bytes = valid;
                const int changes = 1 + gen.bounded(4);
                for (int k = 0; k < changes; ++k) {
                    const int at = gen.bounded(int(bytes.size()));
                    switch (gen.bounded(3)) {
                    case 0:
                        bytes[at] = static_cast<char>(gen.bounded(256));
                        break;
                    case 1:
                        bytes.remove(at, 1 + gen.bounded(4));
                        break;
                    default:
                        bytes.insert(at, static_cast<char>(gen.bounded(256)));
                        break;
                    }
                    // Removal can empty the array; the loop stops so that no position is drawn
                    // from an empty range.
                    if (bytes.isEmpty())
                        break;
                }
            }

            MemoryArchive a(bytes);
            CPivotedTableData t;
            QStringList errors;
            const bool ok = t.LoadPivoted(a.reader(), errors);
            if (!ok)
                QVERIFY2(!errors.isEmpty(),
                         qPrintable(QStringLiteral("round %1: failure without a message").arg(round)));
            QString text;
            // Copy and read the result only to exercise every row and heading shape the reader may
            // leave; the output is not checked.
            t.CopyRowsAsText(QStringLiteral("#\t") + t.headings().names().join(u'\t'), text);
            for (int r = 0; r < t.GetSize(); ++r)
                t.GetText(r, t.GetHeadingName(r % std::max(1, t.headings().size())));
            if (ok) {
                // Whatever was accepted is written and read back unchanged.
                const QByteArray again = writtenBy([&](ArchiveWriter &w) { t.StorePivoted(w); });
                MemoryArchive b(again);
                CPivotedTableData back;
                // Whatever the reader accepted must survive another write and read unchanged.
                QVERIFY2(back.LoadPivoted(b.reader(), errors), qPrintable(QStringLiteral("round %1").arg(round)));
                QVERIFY2(tableDifference(back, t).isEmpty(), qPrintable(QStringLiteral("round %1").arg(round)));
            }
        }
    }
};

QUINTOR_TEST(TestGenericTable)
QUINTOR_TEST(TestGenericTableFile)

#include "test_generic_table.moc"
