/*
 * Tests CDomainManagerData directly: batch adds with duplicate refusal and SID numbering, lookups
 * by SID and by name, deletion, reset, index rebuilding, display sorting and field exchange. The
 * binary Store and Load format is tested afterwards. Each row carries a Domain text and a SID.
 * displayList holds the SIDs of the shown rows, and nextSid is the number the next added domain
 * gets. Lookup tests compare FindDomainRow with the scanning FindRowByText after each change, so
 * the name index must follow renames, removals and rebuilds. TestDomainTableFile builds expected
 * bytes with test::ArchiveBytes and checks round trips, cut files and damaged files.
 */
#include "archive_bytes.h"
#include "data/archive.h"
#include "data/domain_table.h"
#include "scripted_prompt.h"
#include "test_main.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace quintor;
using test::ArchiveBytes;
using test::MemoryArchive;
using test::writtenBy;

namespace {

// Splits on '|' and drops empty parts, so list("") is empty and both ends of "a||b" give just two
// names.
QStringList list(const char *joined)
{
    return QString::fromUtf8(joined).split(u'|', Qt::SkipEmptyParts);
}

// Adds the names as one batch. Unlike the category tests' helper it calls no RebuildIndex, so the
// tests see what the batch alone leaves.
void addDomains(CDomainManagerData &d, const QStringList &names)
{
    d.BeginAddDomains();
    for (const QString &n : names)
        d.AddDomain(n);
    d.EndAddDomains();
}

// The Domain texts in row order.
QStringList domainsOf(const CDomainManagerData &d)
{
    QStringList out;
    for (int r = 0; r < d.GetSize(); ++r)
        out << d.GetText(r, Col::Domain);
    return out;
}

// The SIDs in row order. Tests compare this with displayOf to check that every row is shown in row
// order.
QList<uint> sidsOf(const CDomainManagerData &d)
{
    QList<uint> out;
    for (int r = 0; r < d.GetSize(); ++r)
        out << d.SidOfRow(r);
    return out;
}

// Copies displayList into a QList so it compares directly with the expected lists.
QList<uint> displayOf(const CDomainManagerData &d)
{
    return QList<uint>(d.displayList.begin(), d.displayList.end());
}

// The numbered names n0000.com, n0001.com, ...
QStringList numberedNames(int count)
{
    // Four zero-padded digits, so n0000.com to n1499.com sort as text in the same order as their
    // numbers.
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("n%1.com").arg(i, 4, 10, QLatin1Char('0'));
    return names;
}

// A prompt whose progress display asks to stop once a position is reached.
class CancellingPrompt : public test::ScriptedPrompt
{
public:
    // A progress prompt that reports cancelled once the last position set is at least cancelAt.
    // setRange is ignored. lastPosition starts at -1, so with cancelAt 50 nothing is cancelled
    // until position 50 is set.
    explicit CancellingPrompt(int cancelAt) : m_cancelAt(cancelAt) {}
    // Records each title and returns a display that writes positions back into this prompt. The
    // display keeps a raw pointer, so the prompt must outlive it.
    std::unique_ptr<Progress> beginProgress(const QString &title) override
    {
        titles << title;
        return std::make_unique<Shown>(this);
    }

    QStringList titles;
    // Shared with each Shown display. setPosition writes it and cancelled compares it with
    // m_cancelAt.
    int lastPosition = -1;

private:
    class Shown : public Progress
    {
    public:
        explicit Shown(CancellingPrompt *owner) : m_owner(owner) {}
        void setRange(int, int) override {}
        void setPosition(int position) override { m_owner->lastPosition = position; }
        // Compares the last position with the threshold instead of counting calls, so it depends
        // only on the latest position.
        bool cancelled() const override { return m_owner->lastPosition >= m_owner->m_cancelAt; }

    private:
        CancellingPrompt *m_owner;
    };
    int m_cancelAt;
};

} // namespace

class TestDomainTable : public QObject
{
    Q_OBJECT

private slots:
    // AddDomain trims spaces and tabs, so "  Example.com \t" is stored as "Example.com". The first
    // add creates the Domain text column and the SID number column, gives SID 1, shows the row and
    // sets nextSid to 2.
    void firstDomainGetsSidOneAndTheTwoHeadings()
    {
        CDomainManagerData d;
        d.BeginAddDomains();
        QVERIFY(d.AddDomain(QStringLiteral("  Example.com \t")));
        d.EndAddDomains();
        QCOMPARE(d.headings().names(), (QStringList{QStringLiteral("Domain"), QStringLiteral("SID")}));
        QCOMPARE(d.headings().kinds(), (QList<quint16>{CGenericData::VT_BSTR, CGenericData::VT_I4}));
        QCOMPARE(d.GetValue(0, Col::Domain), CGenericData::fromString(QStringLiteral("Example.com")));
        QCOMPARE(d.GetValue(0, Col::SID), CGenericData::fromLong(1));
        QCOMPARE(displayOf(d), QList<uint>{1});
        QCOMPARE(d.nextSid, 2u);
    }

    // The columns are: two batches, the result of each AddDomain call in order, and the rows left.
    // Duplicates are found after trimming and folding only A to Z, so "ä.com" and "Ä.com" both
    // stay. A kept name keeps its first spelling.
    void duplicatesAreRefused_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QList<bool>>("added");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("capitals and spaces in one batch")
            << list("Example.com|  EXAMPLE.COM\t|other.net") << QStringList() << QList<bool>{true, false, true}
            << list("Example.com|other.net");
        QTest::newRow("again in a later batch") << list("Example.com") << list(" example.COM |new.net|NEW.NET")
                                                << QList<bool>{true, false, true, false} << list("Example.com|new.net");
        QTest::newRow("only A-Z are folded")
            << list("\u00e4.com") << list("\u00c4.com") << QList<bool>{true, true} << list("\u00e4.com|\u00c4.com");
    }
    // The SIDs run 1, 2, … with no gaps, so a refused name uses up no serial number. Every new row
    // is shown in displayList.
    void duplicatesAreRefused()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QList<bool>, added);
        QFETCH(QStringList, rows);
        CDomainManagerData d;
        QList<bool> results;
        // Each batch gets its own Begin/End pair. An empty second batch still runs that pair.
        for (const QStringList &batch : {first, second}) {
            d.BeginAddDomains();
            for (const QString &n : batch)
                results << d.AddDomain(n);
            d.EndAddDomains();
        }
        QCOMPARE(results, added);
        QCOMPARE(domainsOf(d), rows);
        QList<uint> serials;
        for (int i = 1; i <= rows.size(); ++i)
            serials << uint(i);
        QCOMPARE(sidsOf(d), serials);
        QCOMPARE(displayOf(d), serials);
    }

    // After SetString renames row 0 to c.com, a.com may be added again and C.COM counts as a
    // duplicate. The duplicate check therefore sees the current cell texts, not the names first
    // added. The new row gets SID 3 at the end.
    void laterBatchSeesRenamedDomains()
    {
        CDomainManagerData d;
        addDomains(d, list("a.com|b.com"));
        QVERIFY(d.SetString(0, Col::Domain, QStringLiteral("c.com")));
        d.BeginAddDomains();
        QVERIFY(d.AddDomain(QStringLiteral("a.com")));
        QVERIFY(!d.AddDomain(QStringLiteral("C.COM")));
        d.EndAddDomains();
        QCOMPARE(domainsOf(d), list("c.com|b.com|a.com"));
        QCOMPARE(sidsOf(d), (QList<uint>{1, 2, 3}));
    }

    // Ten rows get SIDs 1 to 10. Deleting n0000, n0002 and n0005 removes SIDs 1, 3 and 6 and
    // leaves n0001, n0003, n0004, n0006, n0007, n0008 and n0009 in rows 0 to 6.
    void findsRowsBySidAndByName()
    {
        CDomainManagerData d;
        addDomains(d, numberedNames(10));
        QCOMPARE(d.DeleteDomains(list("n0002.com|n0005.com|n0000.com")), 3);
        for (uint sid = 1; sid <= 10; ++sid) {
            const int row = d.FindRowBySid(sid);
            if (sid == 1 || sid == 3 || sid == 6) {
                QCOMPARE(row, -1);
            } else {
                QVERIFY(row >= 0);
                QCOMPARE(d.SidOfRow(row), sid);
            }
        }
        // SIDs 0 and 11 lie outside the numbers ever given, so they find no row.
        QCOMPARE(d.FindRowBySid(0), -1);
        QCOMPARE(d.FindRowBySid(11), -1);

        // n0007.com is row 4 after the deletions. FindDomainRow is case-sensitive, so N0007.COM is
        // not found, unlike AddDomain's duplicate check.
        QCOMPARE(d.FindDomainRow(QStringLiteral("n0007.com")), 4);
        QCOMPARE(d.FindDomainRow(QStringLiteral("N0007.COM")), -1);
        QCOMPARE(d.FindDomainRow(QStringLiteral("n0002.com")), -1);
        QCOMPARE(d.FindDomainRow(QString()), -1);

        // Row 1 is renamed. The old name must vanish from the lookup and the new name must point
        // to row 1.
        QVERIFY(d.SetString(1, Col::Domain, QStringLiteral("renamed.com"))); // was n0003.com
        QCOMPARE(d.FindDomainRow(QStringLiteral("n0003.com")), -1);
        QCOMPARE(d.FindDomainRow(QStringLiteral("renamed.com")), 1);
        // Removing row 0 moves every later row up one: renamed.com to 0, and n0009.com with SID 10
        // from 6 to 5.
        QVERIFY(d.RemoveRow(0));
        QCOMPARE(d.FindDomainRow(QStringLiteral("renamed.com")), 0);
        QCOMPARE(d.FindDomainRow(QStringLiteral("n0009.com")), 5);
        QCOMPARE(d.FindRowBySid(10), 5);
    }

    // SetString can make two rows with the same name, which AddDomain would refuse. FindDomainRow
    // gives the first such row. After that row is removed, the other a.com, now at row 1, must be
    // found, agreeing with the scan.
    void findDomainRowAfterRemovingTheFirstOfTwoEqualNames()
    {
        CDomainManagerData d;
        addDomains(d, list("a.com|b.com|c.com"));
        QVERIFY(d.SetString(2, Col::Domain, QStringLiteral("a.com")));
        QCOMPARE(d.FindDomainRow(QStringLiteral("a.com")), 0);
        QVERIFY(d.RemoveRow(0));
        QCOMPARE(d.FindRowByText(Col::Domain, QStringLiteral("a.com")), 1);
        QCOMPARE(d.FindDomainRow(QStringLiteral("a.com")), 1);
    }

    // A fixed seed makes the 600 random steps repeat on every run. Each step adds, deletes,
    // renames, removes rows, rebuilds or only looks up. All 30 pool names are then looked up both
    // ways, and the failure message names the step and operation.
    void findDomainRowAgreesWithAScan()
    {
        QRandomGenerator gen(31337);
        QStringList pool;
        for (int i = 0; i < 30; ++i)
            pool << QStringLiteral("d%1.com").arg(i);
        // Picks one of the 30 pool names, so adds often collide with existing rows and deletes
        // often hit them.
        const auto pick = [&] { return pool.at(gen.bounded(int(pool.size()))); };
        CDomainManagerData d;
        for (int step = 0; step < 600; ++step) {
            QString op;
            switch (gen.bounded(7)) {
            case 0: {
                op = QStringLiteral("add");
                d.BeginAddDomains();
                // k runs from a number below 6 down to 0, giving 1 to 6 adds. One name in four is
                // upper-cased to exercise the case-folded duplicate check.
                for (int k = gen.bounded(6); k >= 0; --k)
                    d.AddDomain(gen.bounded(4) ? pick() : pick().toUpper());
                d.EndAddDomains();
                break;
            }
            case 1: {
                op = QStringLiteral("delete");
                QStringList names;
                for (int k = gen.bounded(4); k >= 0; --k)
                    names << pick();
                d.DeleteDomains(names);
                break;
            }
            case 2:
                op = QStringLiteral("rename");
                // QRandomGenerator::bounded needs a positive bound, so an empty table skips the
                // rename.
                if (d.GetSize())
                    d.SetString(gen.bounded(d.GetSize()), Col::Domain, pick());
                break;
            case 3:
                op = QStringLiteral("remove row");
                if (d.GetSize())
                    d.RemoveRow(gen.bounded(d.GetSize()));
                break;
            case 4: {
                op = QStringLiteral("remove rows");
                QList<int> rows;
                // Picking stops once the table is empty. The row list may hold the same row twice.
                for (int k = gen.bounded(4); k >= 0 && d.GetSize(); --k)
                    rows << gen.bounded(d.GetSize());
                d.RemoveRows(rows);
                break;
            }
            case 5:
                op = QStringLiteral("rebuild");
                d.RebuildIndex();
                break;
            default:
                op = QStringLiteral("look up");
                break;
            }
            // std::as_const keeps the range loop from detaching the QStringList.
            for (const QString &name : std::as_const(pool)) {
                const int scan = d.FindRowByText(Col::Domain, name);
                const int found = d.FindDomainRow(name);
                QVERIFY2(found == scan, qPrintable(QStringLiteral("step %1 (%2): %3 found at %4, a scan finds %5")
                                                       .arg(step)
                                                       .arg(op, name)
                                                       .arg(found)
                                                       .arg(scan)));
            }
        }
    }

    // The heading is "[" + name + "]". The name keeps its case, inner runs of spaces collapse to
    // one, and spaces and tabs at the ends are trimmed. An empty name gives "[]".
    void categoryColumnName_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("column");
        QTest::newRow("case kept") << "Parked Domains"
                                   << "[Parked Domains]";
        QTest::newRow("doubled inner and outer spaces") << "  Parked  Domains  "
                                                        << "[Parked Domains]";
        QTest::newRow("long run of spaces") << "a     b"
                                            << "[a b]";
        QTest::newRow("tabs at the ends") << "\tMine\t"
                                          << "[Mine]";
        QTest::newRow("empty") << ""
                               << "[]";
    }
    void categoryColumnName()
    {
        QFETCH(QString, category);
        QFETCH(QString, column);
        QCOMPARE(CDomainManagerData::GetCategoryColumnName(category), column);
    }

    // The columns are: the names to delete, the count removed, the rows left, displayList
    // afterwards, and whether the selected text "C.com" and the categories survive. Names are
    // trimmed but must match case, and unknown or repeated names count nothing. Deleting every
    // domain resets the categories and clears the selection.
    void deleteDomains_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QList<uint>>("display");
        QTest::addColumn<bool>("pivotKept");
        QTest::addColumn<bool>("categoriesKept");
        // Six domains a..f.com (SIDs 1..6), shown in the order 6 4 2 1 3 5, "C.com" selected.
        QTest::newRow("two names") << list("b.com|d.com") << 2 << list("a.com|c.com|e.com|f.com")
                                   << QList<uint>{6, 1, 3, 5} << true << true;
        QTest::newRow("names are trimmed") << list(" b.com\t") << 1 << list("a.com|c.com|d.com|e.com|f.com")
                                           << QList<uint>{6, 4, 1, 3, 5} << true << true;
        QTest::newRow("case must match") << list("B.COM") << 0 << list("a.com|b.com|c.com|d.com|e.com|f.com")
                                         << QList<uint>{6, 4, 2, 1, 3, 5} << true << true;
        QTest::newRow("a name given twice") << list("e.com|e.com") << 1 << list("a.com|b.com|c.com|d.com|f.com")
                                            << QList<uint>{6, 4, 2, 1, 3} << true << true;
        // c.com matches the selected "C.com" although the cases differ, so the selection is
        // cleared. Its match ignores case, unlike the name match.
        QTest::newRow("selected domain goes") << list("c.com") << 1 << list("a.com|b.com|d.com|e.com|f.com")
                                              << QList<uint>{6, 4, 2, 1, 5} << false << true;
        // Six names are given but only a.com and b.com exist. The repeat and the unknown names
        // remove nothing, so the count is 2.
        QTest::newRow("as many names as rows, not every row")
            << list("a.com|a.com|b.com|x.com|y.com|z.com") << 2 << list("c.com|d.com|e.com|f.com")
            << QList<uint>{6, 4, 3, 5} << true << true;
        QTest::newRow("all but one") << list("a.com|b.com|d.com|e.com|f.com") << 5 << list("c.com") << QList<uint>{3}
                                     << true << true;
        QTest::newRow("every domain") << list("f.com|e.com|d.com|c.com|b.com|a.com") << 6 << QStringList()
                                      << QList<uint>{} << false << false;
    }
    // After every delete the headings are still Domain and SID, and both lookups agree with the
    // remaining row positions.
    void deleteDomains()
    {
        QFETCH(QStringList, names);
        QFETCH(int, removed);
        QFETCH(QStringList, remaining);
        QFETCH(QList<uint>, display);
        QFETCH(bool, pivotKept);
        QFETCH(bool, categoriesKept);
        CDomainManagerData d;
        addDomains(d, list("a.com|b.com|c.com|d.com|e.com|f.com"));
        const QStringList mine = list("Mine|Parked Domains");
        d.categories = mine;
        d.SetPivotText(QStringLiteral("C.com"));
        // displayList is set by hand to an order unlike the row order, to show that deletion keeps
        // the remaining shown order.
        d.displayList = {6, 4, 2, 1, 3, 5};

        QCOMPARE(d.DeleteDomains(names), removed);
        QCOMPARE(domainsOf(d), remaining);
        QCOMPARE(displayOf(d), display);
        QCOMPARE(d.GetPivotText(), pivotKept ? QStringLiteral("C.com") : QString());
        QCOMPARE(d.categories, categoriesKept ? mine : DefaultCategories());
        QCOMPARE(d.headings().names(), (QStringList{QStringLiteral("Domain"), QStringLiteral("SID")}));
        for (int r = 0; r < d.GetSize(); ++r) {
            QCOMPARE(d.FindRowBySid(d.SidOfRow(r)), r);
            QCOMPARE(d.FindDomainRow(d.GetText(r, Col::Domain)), r);
        }
    }

    // Of the first 1200 names, those with i % 6 != 0 are deleted, 1000 in all. Every fifth is
    // upper-cased and the rest get a leading space. The 200 skipped names plus the last 300
    // remain, so 1000 go. The selection N0007.COM is among those deleted and is cleared.
    void deleteThousandsOfNames()
    {
        CDomainManagerData d;
        const QStringList all = numberedNames(1500);
        addDomains(d, all);
        d.SetPivotText(QStringLiteral("N0007.COM"));
        // 1000 names or more are matched without regard to A-Z case.
        QStringList names;
        QStringList expected;
        for (int i = 0; i < 1500; ++i) {
            if (i < 1200 && i % 6 != 0)
                names << (i % 5 == 0 ? all.at(i).toUpper() : QLatin1Char(' ') + all.at(i));
            else
                expected << all.at(i);
        }
        // The unknown name raises the list past 1000 but removes nothing, so the expected count
        // stays 1500 minus the 500 kept.
        names << QStringLiteral("unknown.com");
        QVERIFY(names.size() >= 1000);
        QCOMPARE(d.DeleteDomains(names), 1500 - expected.size());
        QCOMPARE(domainsOf(d), expected);
        QCOMPARE(d.GetPivotText(), QString());
        // After this deletion every remaining row is shown, in row order.
        QCOMPARE(displayOf(d), sidsOf(d));
        for (int r = 0; r < d.GetSize(); ++r)
            QCOMPARE(d.FindRowBySid(d.SidOfRow(r)), r);
    }

    // Deleting all 1000 rows, in reverse order, starts the table afresh. The categories return to
    // the defaults, nothing is shown, and the SID column stays at index 1. The next domain added
    // gets SID 1 again.
    void deletingEveryDomainOfAThousandStartsAfresh()
    {
        CDomainManagerData d;
        const QStringList all = numberedNames(1000);
        addDomains(d, all);
        d.categories = list("Mine");
        QStringList names = all;
        std::reverse(names.begin(), names.end());
        QCOMPARE(d.DeleteDomains(names), 1000);
        QCOMPARE(d.GetSize(), 0);
        QCOMPARE(d.categories, DefaultCategories());
        QVERIFY(d.displayList.empty());
        QCOMPARE(d.FindHeading(Col::SID), 1);
        // Numbering starts again with the next domain added.
        addDomains(d, list("fresh.com"));
        QCOMPARE(d.SidOfRow(0), 1u);
    }

    // DeleteDomains shows a display titled "Deleting Domains". The prompt cancels at position 50,
    // so 50 or 51 names go depending on when the position is set relative to each name. The rows
    // left are exactly the names after those removed.
    void deletingDomainsShowsProgressAndStopsWhenCancelled()
    {
        CancellingPrompt prompt(50);
        CDomainManagerData d;
        const QStringList all = numberedNames(300);
        addDomains(d, all);
        const int removed = d.DeleteDomains(all);
        QCOMPARE(prompt.titles, QStringList{QStringLiteral("Deleting Domains")});
        // Stopped between names: the names before the cancel went, none after it.
        QVERIFY2(removed >= 50 && removed <= 51, qPrintable(QString::number(removed)));
        QCOMPARE(domainsOf(d), all.mid(removed));
        QCOMPARE(d.categories, DefaultCategories());
    }

    // Rows are written cell by cell, giving a.com and b.com the same SID 1. Deleting a.com by name
    // must remove that row only and keep b.com.
    void deletesDomainsWhoseSerialNumbersRepeat()
    {
        // Tables saved after the next serial number was lost can hold one SID twice.
        CDomainManagerData d;
        // SetString and SetLong on the next row index add that row, as the reads afterwards show.
        d.SetString(0, Col::Domain, QStringLiteral("a.com"));
        d.SetLong(0, Col::SID, 1);
        d.SetString(1, Col::Domain, QStringLiteral("b.com"));
        d.SetLong(1, Col::SID, 1);
        d.SetString(2, Col::Domain, QStringLiteral("c.com"));
        d.SetLong(2, Col::SID, 2);
        d.RebuildIndex();
        // The delete runs on a copy, so d keeps all three rows for the lookup checks after
        // RebuildIndex.
        CDomainManagerData copy = d;
        QCOMPARE(copy.DeleteDomains(list("a.com")), 1);
        QCOMPARE(domainsOf(copy), list("b.com|c.com"));
        // With a repeated SID, the rebuilt name index must still agree with the scan for every
        // name.
        for (const QString &name : list("a.com|b.com|c.com"))
            QCOMPARE(d.FindDomainRow(name), d.FindRowByText(Col::Domain, name));
    }

    // ResetTable(false) empties the rows but keeps the Domain and SID headings. It restores the 12
    // default categories, clears the selection, the display list and the name index, and restarts
    // SIDs at 1. ResetTable(true) also drops the headings.
    void resetTable()
    {
        CDomainManagerData d;
        addDomains(d, list("a.com|b.com"));
        d.categories = list("Mine");
        d.SetPivotText(QStringLiteral("a.com"));
        d.ResetTable(false);
        QCOMPARE(d.GetSize(), 0);
        QCOMPARE(d.headings().names(), (QStringList{QStringLiteral("Domain"), QStringLiteral("SID")}));
        QCOMPARE(d.categories, DefaultCategories());
        QCOMPARE(d.categories.size(), 12);
        QCOMPARE(d.GetPivotText(), QString());
        QVERIFY(d.displayList.empty());
        QCOMPARE(d.FindDomainRow(QStringLiteral("a.com")), -1);
        addDomains(d, list("b.com"));
        QCOMPARE(d.SidOfRow(0), 1u);
        d.ResetTable(true);
        QCOMPARE(d.headings().size(), 0);
    }

    // 500 rows get SIDs 3, 6, …, 1500 in shuffled order with a fixed seed, and each row is named
    // after its SID. RebuildIndex must sort the rows into SID order with their names. It must show
    // every row and replace the "[Mine]" filter and the one-SID display list with "all domains".
    void rebuildIndexRestoresTheSidOrder()
    {
        CDomainManagerData d;
        QRandomGenerator gen(5);
        QList<uint> sids;
        for (uint s = 1; s <= 500; ++s)
            sids << s * 3;
        // QRandomGenerator serves as the random bit generator for std::shuffle, so the order
        // depends only on seed 5.
        std::shuffle(sids.begin(), sids.end(), gen);
        for (int r = 0; r < sids.size(); ++r) {
            d.SetString(r, Col::Domain, QStringLiteral("s%1.com").arg(sids.at(r)));
            d.SetLong(r, Col::SID, static_cast<qint32>(sids.at(r)));
        }
        d.currentFilter = QStringLiteral("[Mine]");
        d.displayList = {3};
        d.RebuildIndex();
        std::sort(sids.begin(), sids.end());
        QCOMPARE(sidsOf(d), sids);
        QCOMPARE(displayOf(d), sids);
        QCOMPARE(d.currentFilter, QStringLiteral("all domains"));
        for (int r = 0; r < d.GetSize(); ++r) {
            QCOMPARE(d.GetText(r, Col::Domain), QStringLiteral("s%1.com").arg(sids.at(r)));
            QCOMPARE(d.FindRowBySid(sids.at(r)), r);
            QCOMPARE(d.FindDomainRow(QStringLiteral("s%1.com").arg(sids.at(r))), r);
        }
    }

    // Five rows with SIDs 1 to 5. SID 4 is not shown, and rows 1, 2 and 4 have registrars, two of
    // them differing only in case. Text sorts ignore case. Equal registrars keep row order in both
    // directions, and the empty registrar comes last ascending and first descending. For SID,
    // false sorts smallest first.
    void sortDisplayKeepsTheShownRowsInColumnOrder_data()
    {
        QTest::addColumn<QString>("heading"); // "TLD": by the text after the last "."
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QList<uint>>("display");
        // SIDs 1 to 5: delta.com, Alpha.net, echo.org, charlie.com (not shown), bravo.info.
        QTest::newRow("domain") << QStringLiteral("Domain") << true << QList<uint>{2, 5, 1, 3};
        QTest::newRow("domain descending") << QStringLiteral("Domain") << false << QList<uint>{3, 1, 5, 2};
        // By the text after the last dot: com (1), info (5), net (2), org (3).
        QTest::newRow("tld") << QStringLiteral("TLD") << true << QList<uint>{1, 5, 2, 3};
        QTest::newRow("tld descending") << QStringLiteral("TLD") << false << QList<uint>{3, 2, 5, 1};
        QTest::newRow("serial number, flag clear: smallest first")
            << QStringLiteral("SID") << false << QList<uint>{1, 2, 3, 5};
        QTest::newRow("serial number, flag set") << QStringLiteral("SID") << true << QList<uint>{5, 3, 2, 1};
        // Equal registrars keep the rows' order; a row without one comes last.
        QTest::newRow("registrar") << QStringLiteral("Registrar") << true << QList<uint>{2, 3, 5, 1};
        QTest::newRow("registrar descending") << QStringLiteral("Registrar") << false << QList<uint>{1, 5, 2, 3};
        QTest::newRow("unknown column: table order") << QStringLiteral("Nope") << true << QList<uint>{1, 2, 3, 5};
    }
    // A sort changes only displayList. The rows stay in SID order and SID 4 remains at row 3.
    void sortDisplayKeepsTheShownRowsInColumnOrder()
    {
        QFETCH(QString, heading);
        QFETCH(bool, ascending);
        QFETCH(QList<uint>, display);
        CDomainManagerData d;
        addDomains(d, list("delta.com|Alpha.net|echo.org|charlie.com|bravo.info"));
        d.SetString(1, Col::Registrar, QStringLiteral("Example Registrar"));
        d.SetString(2, Col::Registrar, QStringLiteral("EXAMPLE registrar"));
        d.SetString(4, Col::Registrar, QStringLiteral("Other Registrar"));
        d.displayList = {1, 2, 3, 5};
        // TLD is no column heading, so it has its own sort call.
        if (heading == QLatin1String("TLD"))
            d.SortDisplayByTld(ascending);
        else
            d.SortDisplayByColumn(heading, ascending);
        QCOMPARE(displayOf(d), display);
        QCOMPARE(sidsOf(d), (QList<uint>{1, 2, 3, 4, 5}));
        QCOMPARE(d.FindRowBySid(4), 3);
    }

    // The rows are laid out out of SID order. The sort first puts them back in SID order, as the
    // row checks show, and then orders the shown SIDs by Domain: a.com (7), b.com (3), c.com
    // (2000000000). d.com is not shown.
    void sortDisplayPutsRowsBackInSidOrder()
    {
        // Rows out of SID order, with serial numbers too far apart for a bit per number.
        CDomainManagerData d;
        const QStringList names = list("c.com|a.com|d.com|b.com");
        const QList<qint32> sids{2000000000, 7, 1500000000, 3};
        for (int r = 0; r < names.size(); ++r) {
            d.SetString(r, Col::Domain, names.at(r));
            d.SetLong(r, Col::SID, sids.at(r));
        }
        // Three of the four SIDs are shown. 1500000000 stays out of the result.
        d.displayList = {2000000000, 3, 7};
        d.SortDisplayByColumn(Col::Domain, true);
        QCOMPARE(displayOf(d), (QList<uint>{7, 3, 2000000000}));
        QCOMPARE(sidsOf(d), (QList<uint>{3, 7, 1500000000, 2000000000}));
        QCOMPARE(domainsOf(d), list("b.com|a.com|d.com|c.com"));
        QCOMPARE(d.FindRowBySid(1500000000), 2);
    }

    // The fields come in threes: name, type and a third part. Types match in any case, so "text",
    // "Date" and "number" count. Eight fields are given but 7 comes back, since the CATEGORY one
    // is not counted. Reading with row -1 fills defaults: empty texts, null dates, 0 for the flag
    // and -1 for numbers, replacing the stale values. No column is added.
    void exchangeFieldsWithoutARowGivesDefaults()
    {
        CDomainManagerData d;
        addDomains(d, list("a.com"));
        const QStringList fields = list("Registrar|TEXT|x|Created On|DATE|x|Write Protect|BOOL|x|Ping Time|NUMBER|x|"
                                        "General|CATEGORY|x|Notes-A|text|x|Registry Expiry|Date|x|Alexa Rank|number|x");
        QStringList texts{QStringLiteral("stale")};
        QList<OleDateTime> dates;
        QList<quint8> bools{9};
        QList<qint32> numbers;
        // The last argument true reads cells into the lists. Each list is rebuilt from the fields
        // of its type in order, so texts ends with two entries.
        QCOMPARE(d.ExchangeFields(-1, fields, texts, dates, bools, numbers, true), 7);
        QCOMPARE(texts, (QStringList{QString(), QString()}));
        QCOMPARE(dates, (QList<OleDateTime>{OleDateTime::null(), OleDateTime::null()}));
        QCOMPARE(bools, QList<quint8>{0});
        QCOMPARE(numbers, (QList<qint32>{-1, -1}));
        QCOMPARE(d.headings().size(), 2);
    }

    // Writing (false) into row 1 creates columns of the matching kinds and returns 6 of the 7
    // fields. The CATEGORY entry makes no column. Reading row 1 back gives the same lists. Row 0
    // has no such cells and gives empties, null dates and zeros, while the row -1 case gives -1
    // numbers.
    void exchangeFieldsStoresAndLoadsARow()
    {
        CDomainManagerData d;
        addDomains(d, list("a.com|b.com"));
        const QStringList fields = list("Registrar|TEXT|x|Created On|DATE|x|Write Protect|BOOL|x|Ping Time|NUMBER|x|"
                                        "General|CATEGORY|x|Notes-A|TEXT|x|Registry Expiry|DATE|x");
        // The tab inside the note must come back unchanged on the read.
        QStringList texts{QStringLiteral("Registrar Inc."), QStringLiteral("a note\twith a tab")};
        // One date carries a time of day, so the read must keep the time as well as the day.
        QList<OleDateTime> dates{OleDateTime::fromYmdHms(2020, 5, 1, 12, 30), OleDateTime::fromYmdHms(1999, 1, 2)};
        QList<quint8> bools{1};
        QList<qint32> numbers{42};
        QCOMPARE(d.ExchangeFields(1, fields, texts, dates, bools, numbers, false), 6);
        QCOMPARE(d.GetValue(1, u"Registrar").kind(), quint16(CGenericData::VT_BSTR));
        QCOMPARE(d.GetValue(1, u"Created On").kind(), quint16(CGenericData::VT_DATE));
        QCOMPARE(d.GetValue(1, u"Write Protect"), CGenericData::fromByte(1));
        QCOMPARE(d.GetValue(1, u"Ping Time"), CGenericData::fromLong(42));
        // A CATEGORY field makes no column of its own name.
        QCOMPARE(d.FindHeading(u"General"), -1);

        QStringList texts2;
        QList<OleDateTime> dates2;
        QList<quint8> bools2;
        QList<qint32> numbers2;
        QCOMPARE(d.ExchangeFields(1, fields, texts2, dates2, bools2, numbers2, true), 6);
        QCOMPARE(texts2, texts);
        QCOMPARE(dates2, dates);
        QCOMPARE(bools2, bools);
        QCOMPARE(numbers2, numbers);

        // Row 0 has none of these cells.
        QCOMPARE(d.ExchangeFields(0, fields, texts2, dates2, bools2, numbers2, true), 6);
        QCOMPARE(texts2, (QStringList{QString(), QString()}));
        QCOMPARE(dates2, (QList<OleDateTime>{OleDateTime::null(), OleDateTime::null()}));
        QCOMPARE(bools2, QList<quint8>{0});
        QCOMPARE(numbers2, QList<qint32>{0});
    }
};

// domaindata.bin.
class TestDomainTableFile : public QObject
{
    Q_OBJECT

    // Categories Mine and Parked Domains, "b.com" selected, rows a.com (SID 1) and b.com
    // (SID 2), next SID 3; without the next SID when cut.
    static QByteArray twoRowFile(bool withNextSid = true, quint32 secondSid = 2)
    {
        // The bytes follow the order Store writes: category count and names, selected text,
        // heading count and names, row count, then each row as a tagged row with its cell count
        // and cells, then the next SID. The first use of a class writes its name with newClass,
        // and later uses refer back with classRef.
        ArchiveBytes b;
        b.dword(2).wideString(u"Mine").wideString(u"Parked Domains");
        b.wideString(u"b.com");
        b.word(2).wideString(u"Domain").wideString(u"SID");
        b.dword(2);
        b.newClass("CGenericDataRow").dword(2);
        b.newClass("CGenericData").word(8).dword(10).units(u"a.com");
        b.classRef(3).word(3).dword(1);
        b.classRef(1).dword(2);
        b.classRef(3).word(8).dword(10).units(u"b.com");
        // The second row's SID is a parameter, so callers can leave a gap after SID 1.
        b.classRef(3).word(3).dword(secondSid);
        // Leaving out this final number gives a file that ends right after the rows.
        if (withNextSid)
            b.dword(3);
        return b;
    }

    // Loads the bytes and checks both the result and that errors is non-empty exactly when Load
    // fails. errorsOut lets a test look at the messages.
    static void load(CDomainManagerData &d, const QByteArray &bytes, bool expectOk, QStringList *errorsOut = nullptr)
    {
        MemoryArchive a(bytes);
        QStringList errors;
        QCOMPARE(d.Load(a.reader(), errors), expectOk);
        QCOMPARE(errors.isEmpty(), expectOk);
        if (errorsOut)
            *errorsOut = errors;
    }

private slots:
    // Store must write exactly twoRowFile. Loading it into a table that already had rows and a
    // filter replaces all of them: rows, categories, selection, display list, filter "all
    // domains", nextSid and the name index. Storing again gives the same bytes.
    void twoRowFileByteForByte()
    {
        CDomainManagerData d;
        d.categories = list("Mine|Parked Domains");
        addDomains(d, list("a.com|b.com"));
        d.SetPivotText(QStringLiteral("b.com"));
        const QByteArray expected = twoRowFile();
        QCOMPARE(writtenBy([&](ArchiveWriter &w) { d.Store(w); }), expected);

        CDomainManagerData back;
        // back starts with three rows and a category filter, so the checks show that Load replaces
        // rather than adds.
        addDomains(back, list("old.com|older.com|oldest.com"));
        back.currentFilter = QStringLiteral("[Mine]");
        load(back, expected, true);
        QCOMPARE(back.categories, list("Mine|Parked Domains"));
        QCOMPARE(back.GetPivotText(), QStringLiteral("b.com"));
        QCOMPARE(back.headings().names(), (QStringList{QStringLiteral("Domain"), QStringLiteral("SID")}));
        QCOMPARE(domainsOf(back), list("a.com|b.com"));
        QCOMPARE(sidsOf(back), (QList<uint>{1, 2}));
        QCOMPARE(displayOf(back), (QList<uint>{1, 2}));
        QCOMPARE(back.currentFilter, QStringLiteral("all domains"));
        QCOMPARE(back.nextSid, 3u);
        QCOMPARE(back.FindDomainRow(QStringLiteral("b.com")), 1);
        QCOMPARE(writtenBy([&](ArchiveWriter &w) { back.Store(w); }), expected);
    }

    // A file that ends after the rows fails to load but keeps its rows. nextSid becomes one past
    // the largest SID (2 gives 3, 7 gives 8), and the next added domain gets it.
    void fileEndingAfterTheRows_data()
    {
        QTest::addColumn<uint>("secondSid");
        QTest::addColumn<uint>("nextSid");
        QTest::newRow("serials without gaps") << 2u << 3u;
        QTest::newRow("serials with a gap") << 7u << 8u;
    }
    void fileEndingAfterTheRows()
    {
        QFETCH(uint, secondSid);
        QFETCH(uint, nextSid);
        CDomainManagerData d;
        load(d, twoRowFile(false, secondSid), false);
        QCOMPARE(domainsOf(d), list("a.com|b.com"));
        QCOMPARE(d.nextSid, nextSid);
        addDomains(d, list("c.com"));
        QCOMPARE(d.SidOfRow(2), nextSid);
    }

    // The row count says 2, but the second row begins with a word the reader does not take for a
    // row. Only a.com is kept. The number after the damage is not taken as nextSid, which is one
    // past the largest SID read. The categories read before the rows stay.
    void damagedRowEndsTheRead()
    {
        // Nothing after a row that cannot be read is taken for the next serial number.
        ArchiveBytes b;
        b.dword(1).wideString(u"Mine").wideString(u"").headings({QStringLiteral("Domain"), QStringLiteral("SID")});
        b.dword(2).rowTag().dword(2).textCell(u"a.com").longCell(1);
        b.word(0x8063).dword(1).longCell(2).dword(77);
        CDomainManagerData d;
        load(d, b, false);
        QCOMPARE(domainsOf(d), list("a.com"));
        QCOMPARE(d.nextSid, 2u);
        QCOMPARE(d.categories, list("Mine"));
    }

    // The rows carry SIDs 1 and 5. A stored next SID above 5 is kept. 5, 2 and 0 are raised to 6,
    // so a new domain cannot reuse a SID.
    void storedNextSidBelowTheRowsIsRaised_data()
    {
        QTest::addColumn<uint>("stored");
        QTest::addColumn<uint>("nextSid");
        QTest::newRow("above the rows") << 10u << 10u;
        QTest::newRow("equal to the largest") << 5u << 6u;
        QTest::newRow("below the largest") << 2u << 6u;
        QTest::newRow("zero") << 0u << 6u;
    }
    void storedNextSidBelowTheRowsIsRaised()
    {
        QFETCH(uint, stored);
        QFETCH(uint, nextSid);
        CDomainManagerData d;
        // The cut file plus one appended number makes a complete file whose stored next SID the
        // row chooses.
        load(d, twoRowFile(false, 5) + ArchiveBytes().dword(stored).bytes(), true);
        QCOMPARE(d.nextSid, nextSid);
    }

    // A file with no categories, no selection, no headings and no rows loads successfully. The
    // empty category list is replaced by the defaults, including over the earlier "Mine".
    void emptyCategoryListGivesTheDefaults()
    {
        ArchiveBytes b;
        b.dword(0).wideString(u"").word(0).dword(0).dword(1);
        CDomainManagerData d;
        d.categories = list("Mine");
        load(d, b, true);
        QCOMPARE(d.categories, DefaultCategories());
        QCOMPARE(d.GetSize(), 0);
    }

    // A null object where the second row should be ends the row list. The load still succeeds and
    // reads 9 as nextSid. With only a Domain heading no row is kept, and the categories are read.
    void nullRowEndsTheListAndTheSerialStillReads()
    {
        ArchiveBytes b;
        b.dword(1).wideString(u"Mine").wideString(u"").headings({QStringLiteral("Domain")}).dword(2);
        b.rowTag().dword(1).textCell(u"a.com").nullObject().dword(9);
        CDomainManagerData d;
        load(d, b, true);
        QCOMPARE(d.GetSize(), 0);
        QCOMPARE(d.nextSid, 9u);
        QCOMPARE(d.categories, list("Mine"));
    }

    // Every proper prefix of a valid three-row file, from 0 bytes up, must fail with errors. It
    // must still leave categories, all rows shown, the all-domains filter and every SID below
    // nextSid. A domain added afterwards must get a SID no kept row has.
    void cutFileLeavesAUsableTable()
    {
        CDomainManagerData full;
        addDomains(full, list("a.com|b.com|c.com"));
        full.categories = list("Mine");
        const QByteArray bytes = writtenBy([&](ArchiveWriter &w) { full.Store(w); });
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
            const QString at = QStringLiteral("cut at %1").arg(cut);
            CDomainManagerData d;
            MemoryArchive a(bytes.left(cut));
            QStringList errors;
            QVERIFY2(!d.Load(a.reader(), errors), qPrintable(at));
            QVERIFY2(!errors.isEmpty(), qPrintable(at));
            QVERIFY2(!d.categories.isEmpty(), qPrintable(at));
            QVERIFY2(displayOf(d) == sidsOf(d), qPrintable(at));
            QCOMPARE(d.currentFilter, QStringLiteral("all domains"));
            const QList<uint> sids = sidsOf(d);
            QVERIFY2(std::all_of(sids.begin(), sids.end(), [&](uint s) { return s < d.nextSid; }), qPrintable(at));
            addDomains(d, list("new.com"));
            const uint added = d.SidOfRow(d.FindDomainRow(QStringLiteral("new.com")));
            QVERIFY2(!sids.contains(added), qPrintable(at));
        }
    }

    // 2000 rounds overwrite 1 to 3 random bytes of a valid file, and every third round also
    // truncates it. Load may succeed or fail, but a failure must report errors. The table must
    // keep categories, show all rows in row order and hold every SID below nextSid.
    void randomBytesLeaveAUsableTable()
    {
        QRandomGenerator gen(99);
        CDomainManagerData full;
        addDomains(full, list("a.com|b.com|c.com"));
        const QByteArray valid = writtenBy([&](ArchiveWriter &w) { full.Store(w); });
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes = valid;
            // k starts at 1 plus a number below 3, so 1 to 3 bytes change. A byte may be picked
            // twice or keep its value.
            for (int k = 1 + gen.bounded(3); k > 0; --k)
                bytes[gen.bounded(int(bytes.size()))] = static_cast<char>(gen.bounded(256));
            // bounded(size) gives a length below the full size, possibly 0.
            if (round % 3 == 0)
                bytes.truncate(gen.bounded(int(bytes.size())));
            CDomainManagerData d;
            MemoryArchive a(bytes);
            QStringList errors;
            if (!d.Load(a.reader(), errors))
                QVERIFY(!errors.isEmpty());
            QVERIFY(!d.categories.isEmpty());
            QVERIFY2(displayOf(d) == sidsOf(d), qPrintable(QStringLiteral("round %1").arg(round)));
            const QList<uint> sids = sidsOf(d);
            QVERIFY2(std::all_of(sids.begin(), sids.end(), [&](uint s) { return s < d.nextSid; }),
                     qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }
};

QUINTOR_TEST(TestDomainTable)
QUINTOR_TEST(TestDomainTableFile)

#include "test_domain_table.moc"
