/*
 * Tests category membership, display filters, category reordering, list search and the alphabet
 * gallery helpers on a CVelmarDoc that holds a fixed set of domain names. Each test makes a fresh
 * document inside a test::TempRoots scope and fills it with addDomains. It then calls the free
 * category and filter functions and checks the result through two helpers: displayed reads the
 * display list and membersOf reads the rows. Three kinds of filter text are exercised: "Alpha X"
 * letter filters, "all domains" and category names, each accepted in any case. Several tests also
 * check that the modified flag and the contentChanged signal change only when the calls say they
 * should.
 */
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include "data/archive.h"
#include "data/categories.h"
#include "data/document.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

using namespace quintor;
using namespace Qt::Literals::StringLiterals;

namespace {

// The names mix lower- and upper-case first letters and include two that start with digits. So
// "Alpha Q" must catch both Quark.net and queen.org, "Alpha #" catches 7seas.com and 1up.io, and
// no name starts with B.
const QStringList kNames{QStringLiteral("apple.com"), QStringLiteral("Quark.net"), QStringLiteral("queen.org"),
                         QStringLiteral("7seas.com"), QStringLiteral("1up.io"),    QStringLiteral("zeta.com"),
                         QStringLiteral("pear.com")};
// These three names are used without first being appended to the document's categories, unlike the
// name in oddCategoryNames. AddDomainsToCategories returns 0 for a name outside the list, so they
// must already be among the categories a new document has.
const QString kParked = QStringLiteral("Parked Domains");
const QString kPersonal = QStringLiteral("Personal Domains");
const QString kBusiness = QStringLiteral("Business Domains");

// Adds every name in one batch, then clears the modified flag so each test starts from an
// unmodified document. The inner block ends the Edit before setModified(false) runs, so the flag
// is cleared after the edit has closed.
void addDomains(CVelmarDoc &doc, const QStringList &names)
{
    {
        // The Edit gives write access to the domain table for as long as this block lasts.
        CVelmarDoc::Edit edit = doc.edit();
        // BeginAddDomains and EndAddDomains bracket the batch. AddDomain refuses a name already
        // present, as the table tests show.
        edit.domains().BeginAddDomains();
        for (const QString &name : names)
            edit.domains().AddDomain(name);
        edit.domains().EndAddDomains();
        // As rebuildIndexRestoresTheSidOrder shows, RebuildIndex leaves the rows in SID order,
        // puts every SID in displayList and sets currentFilter to "all domains". Each test
        // therefore starts unfiltered.
        edit.domains().RebuildIndex();
    }
    doc.setModified(false);
}

// The u"Domain"_s texts of the display list, in display order.
QStringList displayed(const CDomainManagerData &t)
{
    QStringList names;
    // Each SID goes through FindRowBySid because the display order can differ from the row order
    // once a filter or sort has run.
    for (quint32 sid : t.displayList)
        names << t.GetText(t.FindRowBySid(sid), Col::Domain);
    return names;
}

// Scans the rows in row order, so the result follows insertion order whatever the current filter
// or sort is. That is why the tests compare it with lists in kNames order.
QStringList membersOf(const CDomainManagerData &t, const QString &category)
{
    QStringList names;
    for (int r = 0; r < t.GetSize(); ++r) {
        if (IsCategoryMember(t, r, category))
            names << t.GetText(r, Col::Domain);
    }
    return names;
}

} // namespace

// Each *_data slot adds rows of values, and Qt Test runs the slot of the same name once per row,
// reading the values with QFETCH.
class TestCategories : public QObject
{
    Q_OBJECT

private slots:
    // The columns are: the filter text, whether it is a recognised filter name, and the names
    // expected in the display list in row order. "Alpha " without a letter and "Desired Domains"
    // are recognised but show nothing. Only the unknown name is unrecognised.
    void filterRules_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("letter Q takes lower and upper case")
            << u"Alpha Q"_s << true << QStringList{u"Quark.net"_s, u"queen.org"_s};
        QTest::newRow("letter filter name in any case")
            << u"alpha q"_s << true << QStringList{u"Quark.net"_s, u"queen.org"_s};
        QTest::newRow("digits") << u"Alpha #"_s << true << QStringList{u"7seas.com"_s, u"1up.io"_s};
        QTest::newRow("letter without domains") << u"Alpha B"_s << true << QStringList{};
        QTest::newRow("alpha without a letter shows nothing") << u"Alpha "_s << true << QStringList{};
        QTest::newRow("all domains") << u"all domains"_s << true << kNames;
        QTest::newRow("all domains in capitals") << u"ALL DOMAINS"_s << true << kNames;
        QTest::newRow("category") << kParked << true << QStringList{u"queen.org"_s, u"pear.com"_s};
        QTest::newRow("category in another case")
            << u"PARKED domains"_s << true << QStringList{u"queen.org"_s, u"pear.com"_s};
        QTest::newRow("category nobody joined") << u"Desired Domains"_s << true << QStringList{};
        // An unrecognised name makes IsFilterName and ApplyFilter return false, and it still
        // leaves the display list empty instead of keeping the previous rows.
        QTest::newRow("unknown name empties the list") << u"no such filter"_s << false << QStringList{};
    }

    void filterRules()
    {
        QFETCH(QString, filter);
        QFETCH(bool, matched);
        QFETCH(QStringList, expected);
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames);
        // queen.org and pear.com join Parked Domains before any filter runs, so the category rows
        // have members. The count 2 is the number of domains written.
        QCOMPARE(AddDomainsToCategories(doc, {u"queen.org"_s, u"pear.com"_s}, {kParked}), 2);

        // doc.domains() gives a const reference. The cast lets the test set currentFilter and run
        // the filter functions on the table directly, without an Edit.
        CDomainManagerData &t = const_cast<CDomainManagerData &>(doc.domains());
        t.currentFilter = filter;
        // ApplyFilter takes its filter from t.currentFilter, which is why the field is set first.
        // Its result agrees with IsFilterName for every row.
        QCOMPARE(IsFilterName(t, filter), matched);
        QCOMPARE(ApplyFilter(t), matched);
        QCOMPARE(displayed(t), expected);

        // Choosing it afresh gives the same rows.
        t.currentFilter = QStringLiteral("something else");
        // currentFilter was first set to another text, so this call really changes the filter. It
        // must rebuild the same display list that ApplyFilter built.
        SetCurrentFilter(t, filter);
        QCOMPARE(displayed(t), expected);
    }

    // SetDocumentFilter returns true and emits contentChanged once for a new filter. The same
    // filter in another case, or an empty text, returns false, emits nothing and keeps the rows
    // shown.
    void choosingTheCurrentFilterChangesNothing()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames);
        // The spy counts contentChanged emissions, so the later check of 1 shows that the refused
        // calls emitted nothing.
        QSignalSpy changed(&doc, &CVelmarDoc::contentChanged);
        QVERIFY(doc.SetDocumentFilter(QStringLiteral("Alpha Q")));
        QCOMPARE(changed.size(), 1);
        // Changing the filter alters only what is shown, so the document stays unmodified.
        QVERIFY(!doc.isModified());
        QCOMPARE(displayed(doc.domains()), (QStringList{u"Quark.net"_s, u"queen.org"_s}));

        // "ALPHA q" names the filter already chosen, so filter names compare without regard to
        // case here.
        QVERIFY(!doc.SetDocumentFilter(QStringLiteral("ALPHA q")));
        QVERIFY(!doc.SetDocumentFilter(QString()));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(displayed(doc.domains()), (QStringList{u"Quark.net"_s, u"queen.org"_s}));
    }

    // Joining a second category adds to a domain's memberships rather than replacing them, and
    // leaving one category leaves the others. apple.com ends in Personal only, and pear.com stays
    // in Business.
    void categorizeSeveralKeepsOtherMemberships()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames);
        QCOMPARE(AddDomainsToCategories(doc, {u"apple.com"_s}, {kPersonal}), 1);
        // Clearing the flag here makes the later isModified check prove that the Business call
        // itself marked the document.
        doc.setModified(false);

        // The count is 3 though apple.com already had another category: each domain written is
        // counted.
        QCOMPARE(AddDomainsToCategories(doc, {u"apple.com"_s, u"zeta.com"_s, u"pear.com"_s}, {kBusiness}), 3);
        QVERIFY(doc.isModified());
        QCOMPARE(membersOf(doc.domains(), kBusiness), (QStringList{u"apple.com"_s, u"zeta.com"_s, u"pear.com"_s}));
        QCOMPARE(membersOf(doc.domains(), kPersonal), QStringList{u"apple.com"_s});

        // Uncategorize removes only the checked ones.
        QCOMPARE(RemoveDomainsFromCategories(doc, {u"apple.com"_s, u"zeta.com"_s}, {kBusiness}), 2);
        QCOMPARE(membersOf(doc.domains(), kBusiness), QStringList{u"pear.com"_s});
        QCOMPARE(membersOf(doc.domains(), kPersonal), QStringList{u"apple.com"_s});
    }

    // SetDomainCategories sets the whole category set of one named domain and returns the number
    // of rows written, 1 or 0. Category names match without regard to case, so "personal DOMAINS"
    // keeps Personal Domains and drops Parked Domains.
    void oneDomainDialogWritesEveryCategory()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames);
        QCOMPARE(SetDomainCategories(doc, u"apple.com"_s, {kParked, kPersonal}), 1);
        // FindDomainRow looks the domain up by its exact text.
        const int row = doc.domains().FindDomainRow(u"apple.com"_s);
        QCOMPARE(CategoriesOfRow(doc.domains(), row), (QStringList{kParked, kPersonal}));

        // Unchecking a box takes the domain out of that category only.
        QCOMPARE(SetDomainCategories(doc, u"apple.com"_s, {u"personal DOMAINS"_s}), 1);
        QCOMPARE(CategoriesOfRow(doc.domains(), row), QStringList{kPersonal});
        // Every editable category now has a column holding 0 for this row; no column for u"All Domains"_s.
        for (const QString &c : EditableCategories(doc.domains()))
            QVERIFY2(doc.domains().FindHeading(CDomainManagerData::GetCategoryColumnName(c)) >= 0, qPrintable(c));
        // "All Domains" is no editable category, so no "[All Domains]" column is made.
        QCOMPARE(doc.domains().FindHeading(QStringLiteral("[All Domains]")), -1);

        // A name without a row writes nothing and leaves the document unmodified.
        doc.setModified(false);
        // missing.com has no row, so nothing is written and 0 comes back.
        QCOMPARE(SetDomainCategories(doc, u"missing.com"_s, {kParked}), 0);
        QVERIFY(!doc.isModified());
    }

    // EditableCategories is DefaultCategories without "All Domains", so its size is one less.
    // Asking to join "All Domains" in any case writes nothing and makes no column.
    // IsCategoryMember still counts every row as a member of "All Domains", row 0 here.
    void allDomainsIsNoCategoryToJoin()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames);
        QVERIFY(!EditableCategories(doc.domains()).contains(QStringLiteral("All Domains")));
        QCOMPARE(EditableCategories(doc.domains()).size(), DefaultCategories().size() - 1);
        QCOMPARE(AddDomainsToCategories(doc, {u"apple.com"_s}, {u"All Domains"_s, u"all domains"_s}), 0);
        QCOMPARE(doc.domains().FindHeading(QStringLiteral("[All Domains]")), -1);
        QVERIFY(IsCategoryMember(doc.domains(), 0, QStringLiteral("All Domains")));
        // Unknown names are no categories either.
        QCOMPARE(AddDomainsToCategories(doc, {u"apple.com"_s}, {u"Made Up Domains"_s}), 0);
        QCOMPARE(doc.domains().FindHeading(QStringLiteral("[Made Up Domains]")), -1);
    }

    // The column heading keeps the name's case and punctuation but collapses runs of spaces and
    // trims the ends, as in "  Odd   Name " giving "[Odd Name]". The last two rows use names that
    // read like letter or digit filters, to show that a category filter takes precedence.
    void oddCategoryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        QTest::newRow("doubled and outer spaces") << u"  Odd   Name "_s << u"[Odd Name]"_s;
        QTest::newRow("comma and semicolon") << u"Sale, soon; maybe"_s << u"[Sale, soon; maybe]"_s;
        // Brackets inside the name are kept, so the heading is "[[x] \"q\"]" with the outer pair
        // added around them.
        QTest::newRow("brackets and quotes") << u"[x] \"q\""_s << u"[[x] \"q\"]"_s;
        QTest::newRow("non-ASCII") << u"Cafés ☕ Domains"_s << u"[Cafés ☕ Domains]"_s;
        QTest::newRow("looks like a letter filter") << u"Alpha Projects"_s << u"[Alpha Projects]"_s;
        QTest::newRow("looks like the digit filter") << u"alpha #"_s << u"[alpha #]"_s;
    }

    // The name is first appended to the category list, because AddDomainsToCategories returns 0
    // for names outside it. The test then checks the column, the members and the filter display.
    void oddCategoryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, column);
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames);
        {
            CVelmarDoc::Edit edit = doc.edit();
            // The categories list is changed through an Edit, the same path the document uses for
            // other table changes.
            edit.domains().categories << name;
        }
        // apple.com and 7seas.com are rows 0 and 3, so membersOf lists them in that order.
        QCOMPARE(AddDomainsToCategories(doc, {u"apple.com"_s, u"7seas.com"_s}, {name}), 2);
        QVERIFY(doc.domains().FindHeading(column) >= 0);
        QCOMPARE(membersOf(doc.domains(), name), (QStringList{u"apple.com"_s, u"7seas.com"_s}));

        // The name is accepted as a filter and shows just the two members, in row order.
        QVERIFY(doc.SetDocumentFilter(name));
        QCOMPARE(displayed(doc.domains()), (QStringList{u"apple.com"_s, u"7seas.com"_s}));
        // A membership change applies the filter again: it stays the category's filter even
        // when the name reads like a letter or digit filter.
        QCOMPARE(AddDomainsToCategories(doc, {u"pear.com"_s}, {name}), 1);
        // pear.com comes after the earlier members because it is the last row, not because it
        // joined last.
        QCOMPARE(displayed(doc.domains()), (QStringList{u"apple.com"_s, u"7seas.com"_s, u"pear.com"_s}));
        // Leaving the category also applies the filter again, so apple.com leaves the display list
        // at once.
        QCOMPARE(RemoveDomainsFromCategories(doc, {u"apple.com"_s}, {name}), 1);
        QCOMPARE(displayed(doc.domains()), (QStringList{u"7seas.com"_s, u"pear.com"_s}));
    }

    // A membership change applies the current filter again, but the filter stays "Alpha Q".
    // apple.com joins Parked Domains yet is not shown, queen.org stays shown, and the filter text
    // is unchanged.
    void membershipChangeKeepsTheLetterFilter()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames);
        QVERIFY(doc.SetDocumentFilter(QStringLiteral("Alpha Q")));
        QCOMPARE(AddDomainsToCategories(doc, {u"queen.org"_s, u"apple.com"_s}, {kParked}), 2);
        QCOMPARE(displayed(doc.domains()), (QStringList{u"Quark.net"_s, u"queen.org"_s}));
        QCOMPARE(doc.domains().currentFilter, QStringLiteral("Alpha Q"));
    }

    // Two more Q names are added so four rows match "Alpha Q". The test checks that the sorts
    // reorder only those filtered rows and that a later filter returns to row order.
    void filterAfterSort()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames + QStringList{QStringLiteral("quiz.de"), QStringLiteral("Quality.com")});
        QVERIFY(doc.SetDocumentFilter(QStringLiteral("Alpha Q")));
        // With false, this Domain sort runs from z to a and ignores case: quiz.de, queen.org,
        // Quark.net, Quality.com.
        doc.SortDomainDisplay(Col::Domain, false);
        // Sorting keeps the filtered rows only, in the sorted order.
        QCOMPARE(displayed(doc.domains()),
                 (QStringList{u"quiz.de"_s, u"queen.org"_s, u"Quark.net"_s, u"Quality.com"_s}));
        // The TLD sort uses the text after the last dot, ascending: com, de, net, org.
        doc.SortDomainDisplayByTld(true);
        QCOMPARE(displayed(doc.domains()),
                 (QStringList{u"Quality.com"_s, u"quiz.de"_s, u"Quark.net"_s, u"queen.org"_s}));

        // Another filter after the sort: its rows in row order, whatever the sort was.
        QVERIFY(doc.SetDocumentFilter(QStringLiteral("Alpha #")));
        // A new filter shows its rows in row order: 7seas.com is row 3 and 1up.io is row 4,
        // whatever the earlier sort was.
        QCOMPARE(displayed(doc.domains()), (QStringList{u"7seas.com"_s, u"1up.io"_s}));
        doc.SortDomainDisplay(Col::Domain, true);
        QCOMPARE(displayed(doc.domains()), (QStringList{u"1up.io"_s, u"7seas.com"_s}));
        // The all-domains filter shows all nine rows in row order, so apple.com, row 0, is first
        // again after the sorts.
        QVERIFY(doc.SetDocumentFilter(kAllDomainsFilter));
        QCOMPARE(displayed(doc.domains()).size(), kNames.size() + 2);
        QCOMPARE(displayed(doc.domains()).first(), QStringLiteral("apple.com"));
    }

    // MoveCategory(doc, index, up) returns the index the category ends at. It returns the same
    // index when the category cannot move and -1 for an index outside the list. A Store and Load
    // round trip then keeps the new order.
    void reorderCategories()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, kNames);
        // The starting order holds "All Domains" at index 0 and Parked Domains at index 1, as the
        // swap below shows.
        const QStringList before = doc.domains().categories;

        // The first name cannot go up: nothing moves, yet the press marks the document.
        QCOMPARE(MoveCategory(doc, 0, true), 0);
        QCOMPARE(doc.domains().categories, before);
        // The document was unmodified after addDomains, so this flag comes from the refused move.
        QVERIFY(doc.isModified());

        // u"All Domains"_s moves down like any other name, and the order survives a save.
        QCOMPARE(MoveCategory(doc, 0, false), 1);
        QCOMPARE(doc.domains().categories.at(1), QStringLiteral("All Domains"));
        QCOMPARE(doc.domains().categories.at(0), kParked);
        // last is the index of the final category, taken from the list before any move, since
        // moves do not change its size.
        const int last = static_cast<int>(before.size()) - 1;
        // The final category cannot go down, so it stays at last and last comes back.
        QCOMPARE(MoveCategory(doc, last, false), last);
        QCOMPARE(MoveCategory(doc, last, true), last - 1);
        // Both an index past the end and -1 return -1.
        QCOMPARE(MoveCategory(doc, last + 1, true), -1);
        QCOMPARE(MoveCategory(doc, -1, false), -1);

        // The table is stored into an in-memory byte array. The block closes the writer and buffer
        // after flush, before the bytes are read back.
        QByteArray bytes;
        {
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            ArchiveWriter w(&out);
            doc.domains().Store(w);
            w.flush();
        }
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        ArchiveReader r(&in);
        // A fresh table loads the bytes. Load returns true and reports no errors for bytes just
        // written by Store.
        CDomainManagerData loaded;
        QStringList errors;
        QVERIFY(loaded.Load(r, errors));
        QCOMPARE(loaded.categories, doc.domains().categories);
        // u"All Domains"_s is still the filter of every row wherever it stands.
        QCOMPARE(loaded.currentFilter, kAllDomainsFilter);
        // The display list holds one SID per stored domain.
        QCOMPARE(loaded.displayList.size(), size_t(kNames.size()));
    }

    // With 150 names the category calls report progress. A cancel at position 40 stops the write
    // with exactly the first 40 names written and members. The removal with no cancel reports 150
    // rows written, although only 40 were members.
    void manyDomainsShowProgressAndCancelKeepsWrittenRows()
    {
        test::TempRoots roots;
        // The prompt records the title of each progress display and asks to cancel at cancelAt.
        // The titles are read back below.
        test::ProgressPrompt prompt;
        CVelmarDoc doc;
        QStringList names;
        // The names are zero-padded to three digits, from bulk000.com to bulk149.com, so row order
        // matches the numbers.
        for (int i = 0; i < 150; ++i)
            names << QStringLiteral("bulk%1.com").arg(i, 3, 10, QLatin1Char('0'));
        addDomains(doc, names);
        prompt.cancelAt = 40;
        const int written = AddDomainsToCategories(doc, names, {kParked});
        // Only one progress display was started, titled CategoryText::SettingProgress.
        QCOMPARE(prompt.titles, QStringList{CategoryText::SettingProgress});
        QCOMPARE(written, 40);
        // The rows written before the cancel keep their membership: exactly names 0 to 39.
        QCOMPARE(membersOf(doc.domains(), kParked), names.mid(0, 40));

        // With cancelAt at -1 the removal runs through all 150 names.
        prompt.cancelAt = -1;
        QCOMPARE(RemoveDomainsFromCategories(doc, names, {kParked}), 150);
        // titles holds both progress titles by now, so last() is the removal's.
        QCOMPARE(prompt.titles.last(), CategoryText::RemovingProgress);
        QVERIFY(membersOf(doc.domains(), kParked).isEmpty());
    }

    // FindListItem trims the text and ignores case. An item equal to the text is chosen first.
    // Otherwise it takes the first item containing the text after the selected one, wrapping round
    // to the top, with the selected item tried last. Blank text gives -1.
    void findInList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("firstSelected");
        QTest::addColumn<int>("found");
        // The list: shop.com, SHOPPING.net, myshop.org, shop.net, other.io
        QTest::newRow("equal text wins over an earlier containing item") << u"shop.net"_s << -1 << 3;
        // From selection 2, "shop.com" still wins because it equals the trimmed text in another
        // case.
        QTest::newRow("equal in another case, trimmed") << u"  Shop.COM "_s << 2 << 0;
        QTest::newRow("containing, from the top without selection") << u"shop"_s << -1 << 0;
        QTest::newRow("containing, after the selected item") << u"shop"_s << 0 << 1;
        QTest::newRow("containing, case-insensitive") << u"SHOPP"_s << -1 << 1;
        // After item 3 only other.io remains, so the search wraps and finds shop.com at 0.
        QTest::newRow("wraps round to the top") << u"shop"_s << 3 << 0;
        QTest::newRow("the selected item itself comes last") << u"other"_s << 4 << 4;
        QTest::newRow("nothing") << u"absent"_s << -1 << -1;
        QTest::newRow("blank text") << u"   "_s << -1 << -1;
        // A selection past the end of the five items makes the search start from the top.
        QTest::newRow("selection out of range") << u"shop"_s << 99 << 0;
    }

    void findInList()
    {
        QFETCH(QString, text);
        QFETCH(int, firstSelected);
        QFETCH(int, found);
        const QStringList list{u"shop.com"_s, u"SHOPPING.net"_s, u"myshop.org"_s, u"shop.net"_s, u"other.io"_s};
        // FindListItem reads items through this accessor by position and is given the count
        // separately, so it does not need the list itself.
        const auto at = [&list](int p) { return list.at(p); };
        QCOMPARE(FindListItem(at, static_cast<int>(list.size()), text, firstSelected), found);
    }

    // Gallery items 0 to 25 are the letters A to Z, item 26 the digit filter and item 27 the
    // all-domains filter. Any other index gives an empty name and tooltip.
    void alphabetGallery_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("first letter") << 0 << u"Alpha A"_s << u"Display all domains that start with the letter 'A'"_s;
        QTest::newRow("last letter") << 25 << u"Alpha Z"_s << u"Display all domains that start with the letter 'Z'"_s;
        QTest::newRow("digits") << 26 << u"Alpha #"_s << u"Display all domains that start with a number"_s;
        QTest::newRow("everything") << 27 << u"all domains"_s << u"Display all domains"_s;
        QTest::newRow("past the end") << 28 << u""_s << u""_s;
        QTest::newRow("before the start") << -1 << u""_s << u""_s;
    }

    // The filter names produced here are the same texts that filterRules shows the filter code
    // accepting.
    void alphabetGallery()
    {
        QFETCH(int, item);
        QFETCH(QString, filter);
        QFETCH(QString, tooltip);
        QCOMPARE(AlphabetFilterName(item), filter);
        QCOMPARE(AlphabetFilterTooltip(item), tooltip);
    }
};

QUINTOR_TEST(TestCategories)
#include "test_categories.moc"
