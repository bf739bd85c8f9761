/*
 * Qt Test cases for the list views: parsing and formatting of column specs, the profile-backed
 * list style, view table and stored column specs, and the two item models that show a document's
 * domains and its finder records. Each test function gets its own TempRoots from init, and the
 * tests that expect defaults from Load or SelectStoredView rely on finding nothing stored yet.
 * TestDomainListModel also pins Clock to a fixed moment, so expiry day counts and highlight
 * decisions come out the same on every run. The models are built over a CVelmarDoc and watched by
 * QAbstractItemModelTester for the whole test. Edits go through the document's edit(),
 * editDomainRow() or signal paths, and the tests check that the model learns of them through
 * modelReset, layoutChanged or dataChanged.
 */
#include "test_main.h"

#include "project_fixtures.h"
#include "temp_roots.h"

#include "data/document.h"
#include "platform/clock.h"
#include "platform/settings_tree.h"
#include "ui/column_spec.h"
#include "ui/list_models.h"
#include "whois/whois_settings.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace quintor;

namespace {

// "name/width[/f]" for each column, joined by "|": one comparable text per parsed spec.
QString describe(const QList<ColumnSpecItem> &columns)
{
    QStringList parts;
    // Width 0 and an unfrozen column both still print, so a width that failed to parse shows as
    // "/0" instead of vanishing from the comparison.
    for (const ColumnSpecItem &c : columns)
        parts << c.name + u'/' + QString::number(c.width) + (c.frozen ? QStringLiteral("/f") : QString());
    return parts.join(u'|');
}

// Brackets the adds in BeginAddDomains/EndAddDomains. The tests later rely on serial numbers being
// 1-based in insertion order: displayList {7, 1} names a7.com and a1.com.
void addDomains(CDomainManagerData &t, const QStringList &names)
{
    t.BeginAddDomains();
    for (const QString &n : names)
        t.AddDomain(n);
    t.EndAddDomains();
}

// Maps each serial number in displayList to its storage row and reads that row's domain, so the
// result is in shown order rather than storage order.
QStringList displayedDomains(const CDomainManagerData &t)
{
    QStringList names;
    for (quint32 sid : t.displayList)
        names << t.GetText(t.FindRowBySid(sid), Col::Domain);
    return names;
}

// Reads the DisplayRole text of one column for every row through the public model interface, the
// same path a view uses.
QStringList columnTexts(const QAbstractItemModel &m, int column)
{
    QStringList texts;
    for (int r = 0; r < m.rowCount(); ++r)
        texts << m.data(m.index(r, column)).toString();
    return texts;
}

// QStringList(12) starts with twelve empty strings, so the record always has twelve fields and
// eleven ";;;" separators, with the name first and the status second.
QString finderRecord(const QString &name, const QString &status)
{
    QStringList fields(12);
    fields[0] = name;
    fields[1] = status;
    return fields.join(QStringLiteral(";;;"));
}

} // namespace

// Covers the column-spec helpers together with the profile-backed style, view table and stored
// column spec functions.
class TestColumnSpec : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_roots = std::make_unique<quintor::test::TempRoots>(); }
    void cleanup() { m_roots.reset(); }

    // From these rows: items split on ',', ';', tab and line breaks, and empty and nameless items
    // are dropped. Only the first lower-case ":w" splits name from width, and blanks are trimmed.
    // Leading digits of the width part are the width, and an 'f' anywhere in that part freezes the
    // column. A bare name gets width 100.
    void parse_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("expected");

        QTest::newRow("frozen then bare")
            << QStringLiteral("Domain:w120f,Status") << QStringLiteral("Domain/120/f|Status/100");
        QTest::newRow("width without freeze") << QStringLiteral("#:w50") << QStringLiteral("#/50");
        QTest::newRow("width part not a number") << QStringLiteral("IP:wide") << QStringLiteral("IP/0");
        QTest::newRow("freeze before digits") << QStringLiteral("IP:wf120") << QStringLiteral("IP/0/f");
        QTest::newRow("empty width part") << QStringLiteral("IP:w") << QStringLiteral("IP/0");
        QTest::newRow("digits then text") << QStringLiteral("IP:w90px") << QStringLiteral("IP/90");
        QTest::newRow("f in a name is no freeze")
            << QStringLiteral("Default Subdomain") << QStringLiteral("Default Subdomain/100");
        // The second ":w20" stays inside the width part: only the first run of digits counts, but
        // its trailing 'f' still freezes.
        QTest::newRow("only the first :w splits") << QStringLiteral("A:w10:w20f") << QStringLiteral("A/10/f");
        QTest::newRow("upper case W is part of the name") << QStringLiteral("A:W10") << QStringLiteral("A:W10/100");
        // Leading and trailing commas and the ';;' pair only yield empty items, which are skipped,
        // leaving four parsed columns.
        QTest::newRow("all separators, empty items")
            << QStringLiteral(",A:w1;;B:w2\tC:w3\r\nD:w4,") << QStringLiteral("A/1|B/2|C/3|D/4");
        QTest::newRow("blanks around names and widths")
            << QStringLiteral(" Domain :w 110 , Status:w90f ") << QStringLiteral("Domain/110|Status/90/f");
        // An empty spec parses to no columns, which describe joins to an empty string.
        QTest::newRow("empty spec") << QString() << QString();
        // ":w50" has a width but no name, so it is dropped and only A survives with the default
        // width.
        QTest::newRow("nameless item dropped") << QStringLiteral(":w50,A") << QStringLiteral("A/100");
    }
    void parse()
    {
        QFETCH(QString, spec);
        QFETCH(QString, expected);
        QCOMPARE(describe(ParseColumnSpec(spec)), expected);
    }

    // FormatColumnSpec writes ":w" plus the width and then 'f' for a frozen column. A frozen
    // zero-width column keeps ":wf" with no digits, and passing false drops both widths and freeze
    // marks.
    void formatWritesWidthsAndFreezeMarks()
    {
        const QList<ColumnSpecItem> columns = {
            {QStringLiteral("#"), 50, true}, {QStringLiteral("Domain"), 110, false}, {QStringLiteral("IP"), 0, true}};
        QCOMPARE(FormatColumnSpec(columns), QStringLiteral("#:w50f,Domain:w110,IP:wf"));
        QCOMPARE(FormatColumnSpec(columns, false), QStringLiteral("#,Domain,IP"));
        QCOMPARE(FormatColumnSpec({}), QString());
        // A zero width still reads back as zero, frozen.
        QCOMPARE(ParseColumnSpec(FormatColumnSpec(columns)), columns);
    }

    // Every built-in spec must already be canonical: parse then format has to return the exact
    // text, so a default written with blanks, other separators or redundant marks fails here.
    void everyDefaultSpecRoundTrips()
    {
        QStringList specs{kDomainListDefaultSpec, kFinderDefaultSpec, kFinderChoiceSpec};
        for (const DomainViewDef &v : DomainViews())
            specs << v.defaultSpec;
        for (const QString &spec : specs)
            QCOMPARE(FormatColumnSpec(ParseColumnSpec(spec)), spec);
    }

    // Exactly ten definitions with ten distinct ids; kDefaultDomainViewId must resolve, and an id
    // with no definition yields null.
    void tenViewsWithDistinctIds()
    {
        QCOMPARE(DomainViews().size(), 10);
        QSet<int> ids;
        for (const DomainViewDef &v : DomainViews())
            ids.insert(v.id);
        QCOMPARE(ids.size(), 10);
        QVERIFY(FindDomainView(kDefaultDomainViewId));
        QCOMPARE(FindDomainView(kDefaultDomainViewId)->name, QStringLiteral("Important Dates"));
        QCOMPARE(FindDomainView(32801)->name, QStringLiteral("Domain Contacts"));
        QVERIFY(!FindDomainView(32810));
    }

    // The integer holds red in the low byte, green in the next and blue in the third, as the
    // QColor(1, 2, 3) to 0x030201 check shows.
    void coloursAreStoredBlueGreenRed()
    {
        QCOMPARE(ColorFromRef(16772075), QColor(235, 235, 255));
        QCOMPARE(ColorFromRef(15461375), QColor(255, 235, 235));
        QCOMPARE(ColorRefFromColor(QColor(1, 2, 3)), 0x030201);
    }

    // Loading a section with nothing stored gives a default-constructed style, with an extra-bold
    // 12-pixel Arial font. After saving, the values come back through both the raw profile keys
    // and Load.
    void styleDefaultsAndRoundTrip()
    {
        const QString section = QStringLiteral("Some List");
        const ListViewStyle defaults = ListViewStyle::Load(section);
        QCOMPARE(defaults, ListViewStyle());
        QCOMPARE(defaults.font.faceName, QStringLiteral("Arial"));
        QCOMPARE(defaults.font.toQFont().weight(), QFont::ExtraBold);
        QCOMPARE(defaults.font.toQFont().pixelSize(), 12);

        ListViewStyle s;
        s.backOdd = 0x112233;
        s.textSpecial = 0x0000FF;
        // Forty characters go in, but only 31 come back after the save and load.
        s.font.faceName = QString(40, u'x');
        s.font.italic = 1;
        s.SaveColours(section);
        s.SaveFont(section);
        // Checks the raw key names as well, so "Row Back Odd" and "Font lfItalic" are part of the
        // stored format.
        QCOMPARE(profileInt(section, QStringLiteral("Row Back Odd"), 0), 0x112233);
        QCOMPARE(profileInt(section, QStringLiteral("Font lfItalic"), 0), 1);
        const ListViewStyle back = ListViewStyle::Load(section);
        QCOMPARE(back.backOdd, 0x112233);
        QCOMPARE(back.textSpecial, 0x0000FF);
        QCOMPARE(back.font.faceName.size(), 31);
        QVERIFY(back.font.toQFont().italic());
    }

    // Rows are zero-based: row 0 takes the odd colours and row 1 the even ones. A special row
    // takes backSpecial instead of its parity colour.
    void rowColoursAlternateFromTheFirstRow()
    {
        const ListViewStyle s;
        QCOMPARE(s.rowColours(0, false).back, ColorFromRef(s.backOdd));
        QCOMPARE(s.rowColours(1, false).back, ColorFromRef(s.backEven));
        QCOMPARE(s.rowColours(2, false).back, ColorFromRef(s.backOdd));
        QCOMPARE(s.rowColours(1, true).back, ColorFromRef(s.backSpecial));
    }

    // With nothing stored, LoadColumnsSpec returns the default it was given. A stored "Live Links"
    // column comes back named "Bing Links", and the rewritten spec is also saved under
    // ListKey::Columns.
    void columnsLoadDefaultThenRetiredNamesAreRewritten()
    {
        const QString section = QStringLiteral("Web Visibility");
        QCOMPARE(LoadColumnsSpec(section, QStringLiteral("#:w50f")), QStringLiteral("#:w50f"));
        SaveColumnsSpec(section, QStringLiteral("Domain:w110,Live Links:w90"));
        QCOMPARE(LoadColumnsSpec(section, QString()), QStringLiteral("Domain:w110,Bing Links:w90"));
        QCOMPARE(profileString(section, ListKey::Columns), QStringLiteral("Domain:w110,Bing Links:w90"));
    }

private:
    std::unique_ptr<quintor::test::TempRoots> m_roots;
};

// Exercises CDomainListModel over a CVelmarDoc: cell text, highlighting, sorting, change signals
// and per-view settings.
class TestDomainListModel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_roots = std::make_unique<quintor::test::TempRoots>();
        // Every date in these tests is placed relative to this fixed moment.
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
        m_doc = std::make_unique<CVelmarDoc>();
        m_model = std::make_unique<CDomainListModel>(*m_doc);
        // Reports any inconsistency in rows, indexes or signals as a QtTest failure in whichever
        // test caused it.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Tears down in reverse order of construction, because the tester points at the model and the
    // model was built over the document.
    void cleanup()
    {
        m_tester.reset();
        m_model.reset();
        m_doc.reset();
        Clock::reset();
        m_roots.reset();
    }

    // The number column combines two flags: brackets for write protection and " ~" for an edited
    // row. The digit is the display position, not the serial.
    void numberColumnShowsProtectAndEditMarks()
    {
        addDomains(m_doc->edit().domains(),
                   {QStringLiteral("a1.com"), QStringLiteral("a2.com"), QStringLiteral("a3.com"),
                    QStringLiteral("a4.com"), QStringLiteral("a5.com"), QStringLiteral("a6.com"),
                    QStringLiteral("a7.com")});
        // Row index 6 (a7.com) is protected and marked not edited, index 5 only edited, and index
        // 4 both; indexes 0 to 3 have neither flag.
        m_doc->edit().domains().SetByte(6, Col::WriteProtect, 1);
        m_doc->edit().domains().SetByte(6, QStringLiteral("Edited"), 0);
        m_doc->edit().domains().SetByte(5, QStringLiteral("Edited"), 1);
        m_doc->edit().domains().SetByte(4, Col::WriteProtect, 1);
        m_doc->edit().domains().SetByte(4, QStringLiteral("Edited"), 1);
        // "#" is the row-number column, 50 wide and frozen, and Domain follows at column 1.
        m_model->SetColumns(QStringLiteral("#:w50f,Domain"));
        // Copies and exports read the marks as text.
        QStringList marked;
        for (int p = 0; p < m_model->rowCount(); ++p)
            marked << m_model->GetDisplayText(p, 0);
        // The export text for index 4 is "[5] ~" (protected and edited), for index 5 "6 ~"
        // (edited) and for index 6 "[7]" (protected only).
        QCOMPARE(marked,
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                              QStringLiteral("[5] ~"), QStringLiteral("6 ~"), QStringLiteral("[7]")}));
        // The list shows a padlock for the brackets.
        QCOMPARE(columnTexts(*m_model, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                              QStringLiteral("5 ~"), QStringLiteral("6 ~"), QStringLiteral("7")}));
        // Collects the domains whose number cell has an icon, and checks that the Domain column
        // never has one.
        QStringList locked;
        for (int p = 0; p < m_model->rowCount(); ++p) {
            const QVariant icon = m_model->index(p, 0).data(Qt::DecorationRole);
            QCOMPARE(m_model->index(p, 1).data(Qt::DecorationRole), QVariant());
            if (!icon.isNull()) {
                QVERIFY(!icon.value<QIcon>().isNull());
                locked << m_model->index(p, 1).data().toString();
            }
        }
        QCOMPARE(locked, (QStringList{QStringLiteral("a5.com"), QStringLiteral("a7.com")}));
        // The number is the display position, not the serial number.
        m_doc->edit().domains().displayList = {7, 1};
        // Position 0 now shows sid 7, the protected a7.com, so the text is "[1]": the bracket
        // follows the row's flag and the digit follows the position.
        QCOMPARE(m_model->GetDisplayText(0, 0), QStringLiteral("[1]"));
        QCOMPARE(columnTexts(*m_model, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(columnTexts(*m_model, 1), (QStringList{QStringLiteral("a7.com"), QStringLiteral("a1.com")}));
        QVERIFY(!m_model->index(0, 0).data(Qt::DecorationRole).isNull());
        QVERIFY(m_model->index(1, 0).data(Qt::DecorationRole).isNull());
    }

    // The "Write Protect" column carries the padlock too, and sorting by it still groups the
    // protected rows.
    void writeProtectColumnShowsThePadlockAndSorts()
    {
        addDomains(m_doc->edit().domains(), {QStringLiteral("a1.com"), QStringLiteral("a2.com"),
                                             QStringLiteral("a3.com"), QStringLiteral("a4.com")});
        // Rows 1 and 3, a2.com and a4.com, are protected.
        m_doc->edit().domains().SetByte(1, Col::WriteProtect, 1);
        m_doc->edit().domains().SetByte(3, Col::WriteProtect, 1);
        m_model->SetColumns(QStringLiteral("Domain,Write Protect"));
        QVERIFY(m_model->index(0, 1).data(Qt::DecorationRole).isNull());
        QVERIFY(!m_model->index(1, 1).data(Qt::DecorationRole).isNull());
        // The padlock cell also explains itself through its tooltip.
        QVERIFY(m_model->index(1, 1).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Write protected")));

        const QSet<QString> locked{QStringLiteral("a2.com"), QStringLiteral("a4.com")};
        // The first click sorts ascending with the two protected rows first; their order between
        // themselves is left open, so only the set of names is compared.
        QCOMPARE(m_model->ClickHeader(1), Qt::AscendingOrder);
        QStringList order = columnTexts(*m_model, 0);
        QCOMPARE(QSet<QString>(order.begin(), order.begin() + 2), locked);
        QVERIFY(!m_model->index(0, 1).data(Qt::DecorationRole).isNull());
        QVERIFY(!m_model->index(1, 1).data(Qt::DecorationRole).isNull());
        QVERIFY(m_model->index(2, 1).data(Qt::DecorationRole).isNull());
        // A second click on the same header reverses, moving the protected rows to positions 2 and
        // 3.
        QCOMPARE(m_model->ClickHeader(1), Qt::DescendingOrder);
        order = columnTexts(*m_model, 0);
        QCOMPARE(QSet<QString>(order.begin() + 2, order.end()), locked);
        QVERIFY(m_model->index(1, 1).data(Qt::DecorationRole).isNull());
        QVERIFY(!m_model->index(3, 1).data(Qt::DecorationRole).isNull());
    }

    // Each column of the spec below probes one text rule. "ns1" finds the NS1 field, and the
    // header keeps the name as written in the spec.
    void cellTextRules()
    {
        const CDomainManagerData &t = m_doc->domains();
        addDomains(m_doc->edit().domains(), {QStringLiteral("one.com"), QStringLiteral("two.com")});
        // Row 0 gets the sentinel values and row 1 ordinary ones, so each sentinel's text can be
        // compared with plain number output.
        m_doc->edit().domains().SetLong(0, QStringLiteral("Ping Time"), -1);
        m_doc->edit().domains().SetLong(1, QStringLiteral("Ping Time"), 42);
        m_doc->edit().domains().SetLong(0, QStringLiteral("Alexa Rank"), 0);
        m_doc->edit().domains().SetLong(1, QStringLiteral("Alexa Rank"), 1234);
        m_doc->edit().domains().SetLong(0, QStringLiteral("Alexa Links"), -1);
        m_doc->edit().domains().SetLong(0, QStringLiteral("US Tm Records"), -1);
        m_doc->edit().domains().SetLong(1, QStringLiteral("US Tm Records"), 3);
        m_doc->edit().domains().SetString(0, Col::NS1, QStringLiteral("NS1.Example.COM"));
        m_doc->edit().domains().SetString(0, QStringLiteral("Owner"), QStringLiteral("Mixed Case"));
        m_doc->edit().domains().SetString(0, Col::Registrar, QStringLiteral("Long Registrar Name, Inc."));
        m_doc->edit().domains().SetString(1, Col::Registrar, QStringLiteral("Other Registrar"));
        // The alias replaces the full registrar name in the cell; Other Registrar has no alias and
        // shows as stored.
        SetRegistrarAlias(QStringLiteral("Long Registrar Name, Inc."), QStringLiteral("LRN"));
        m_doc->edit().domains().SetDate(0, Col::RegistryExpiry, OleDateTime::fromYmdHms(2030, 1, 2).value);
        // Row 0 has only an expiry date and row 1 only a creation date, so each date column has
        // one set cell and one other cell.
        m_doc->edit().domains().SetDate(1, Col::CreatedOn, OleDateTime::fromYmdHms(1950, 1, 2).value);

        // Ten columns in this order; the last names no known field and shows empty cells.
        m_model->SetColumns(QStringLiteral("Ping Time,Alexa Rank,alexa links,US Tm Records,ns1,Owner,Registrar,"
                                           "Registry Expiry,Created On,No Such Column"));
        auto cell = [this](int row, int column) { return m_model->data(m_model->index(row, column)).toString(); };
        // Ping Time -1 prints "Fail". Alexa Rank 0 and Alexa Links -1 print nothing, US Tm Records
        // -1 prints "E", NS1 is lower-cased, and Owner keeps its case.
        QCOMPARE(cell(0, 0), QStringLiteral("Fail"));
        QCOMPARE(cell(1, 0), QStringLiteral("42"));
        QCOMPARE(cell(0, 1), QString());
        QCOMPARE(cell(1, 1), QStringLiteral("1234"));
        QCOMPARE(cell(0, 2), QString());
        QCOMPARE(cell(0, 3), QStringLiteral("E"));
        QCOMPARE(cell(1, 3), QStringLiteral("3"));
        QCOMPARE(cell(0, 4), QStringLiteral("ns1.example.com"));
        QCOMPARE(cell(0, 5), QStringLiteral("Mixed Case"));
        QCOMPARE(cell(0, 6), QStringLiteral("LRN"));
        QCOMPARE(cell(1, 6), QStringLiteral("Other Registrar"));
        // The expiry cell is exactly the table's own GetText output for that field.
        QCOMPARE(cell(0, 7), t.GetText(0, Col::RegistryExpiry));
        QVERIFY(cell(0, 7).contains(QStringLiteral("2030")));
        // A missing date and one outside the plausible years both show "-".
        QCOMPARE(cell(1, 7), QStringLiteral("-"));
        QCOMPARE(cell(1, 8), QStringLiteral("-"));
        QCOMPARE(cell(0, 9), QString());
        QCOMPARE(m_model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("ns1"));
        // No EditRole data is offered for a cell.
        QVERIFY(!m_model->data(m_model->index(0, 0), Qt::EditRole).isValid());
    }

    // Day counts from these rows: the fraction is dropped (-7.5 reads as 7 days), anything under a
    // day in the past reads as "today", and under a day ahead has its own wording. Past dates
    // highlight whatever the window. A future date highlights only when strictly inside the
    // window, and availability is matched without regard to case.
    void expiryAndAvailabilityMakeSpecialRows_data()
    {
        QTest::addColumn<double>("daysAhead"); // 9999: no expiry date
        QTest::addColumn<QString>("availability");
        QTest::addColumn<int>("highlightDays");
        QTest::addColumn<int>("highlight"); // RowHighlight
        QTest::addColumn<QString>("reason");

        const int none = int(RowHighlight::None);
        const int expiring = int(RowHighlight::Expiring);
        const int available = int(RowHighlight::Available);
        // Past dates are highlighted even with a 30-day window, since expiry has already happened.
        QTest::newRow("expired yesterday")
            << -1.0 << QString() << 30 << expiring << QStringLiteral("Expired 1 day ago");
        QTest::newRow("expired a week ago")
            << -7.5 << QString() << 30 << expiring << QStringLiteral("Expired 7 days ago");
        QTest::newRow("expired an hour ago") << -0.04 << QString() << 30 << expiring << QStringLiteral("Expired today");
        // 0.04 days is about an hour ahead; 1.2 days ahead reads as "1 day".
        QTest::newRow("in an hour") << 0.04 << QString() << 30 << expiring
                                    << QStringLiteral("Expires in less than a day");
        QTest::newRow("tomorrow") << 1.2 << QString() << 30 << expiring << QStringLiteral("Expires in 1 day");
        QTest::newRow("12 days ahead") << 12.0 << QString() << 30 << expiring << QStringLiteral("Expires in 12 days");
        QTest::newRow("10 days ahead") << 10.0 << QString() << 30 << expiring << QStringLiteral("Expires in 10 days");
        QTest::newRow("45 days ahead") << 45.0 << QString() << 30 << none << QString();
        QTest::newRow("45 days ahead, highlight 60")
            << 45.0 << QString() << 60 << expiring << QStringLiteral("Expires in 45 days");
        // The window is strict: 30 days ahead with a 30-day window is not highlighted, while 45
        // days ahead with a 60-day window is.
        QTest::newRow("exactly the highlight days ahead") << 30.0 << QString() << 30 << none << QString();
        QTest::newRow("no expiry") << 9999.0 << QString() << 30 << none << QString();
        QTest::newRow("available, any case")
            << 9999.0 << QStringLiteral("AVAILABLE") << 30 << available << QStringLiteral("Available");
        // Availability takes the colour over expiry, and the tooltip lists the availability reason
        // first and the expiry reason after a line break.
        QTest::newRow("available after it expired") << -3.0 << QStringLiteral("Available") << 30 << available
                                                    << QStringLiteral("Available\nExpired 3 days ago");
        // Any availability text other than "available" in some case leaves the row plain.
        QTest::newRow("taken") << 9999.0 << QStringLiteral("NA") << 30 << none << QString();
    }
    void expiryAndAvailabilityMakeSpecialRows()
    {
        QFETCH(double, daysAhead);
        QFETCH(QString, availability);
        QFETCH(int, highlightDays);
        QFETCH(int, highlight);
        QFETCH(QString, reason);

        // The highlight window is read from the "Alert Settings" profile section.
        writeProfileInt(QStringLiteral("Alert Settings"), QStringLiteral("Expiry Highlight (Days)"), highlightDays);
        addDomains(m_doc->edit().domains(), {QStringLiteral("first.com"), QStringLiteral("second.com")});
        // Offsets are in seconds from the fixed clock, so 86400 is one day and -0.04 days is about
        // an hour back.
        if (daysAhead != 9999)
            m_doc->edit().domains().SetDate(
                1, Col::RegistryExpiry,
                OleDateTime::fromDateTime(Clock::now().addSecs(qint64(daysAhead * 86400))).value);
        if (!availability.isEmpty())
            m_doc->edit().domains().SetString(1, Col::Availability, availability);

        const ListViewStyle &s = m_model->style();
        QCOMPARE(int(m_model->HighlightOf(1)), highlight);
        QCOMPARE(m_model->IsSpecialRow(1), highlight != int(RowHighlight::None));
        // Row 1 has a zero-based odd index, so an unhighlighted row 1 takes backEven, not backOdd.
        const QColor expected = ColorFromRef(highlight == int(RowHighlight::Available)  ? s.backAvailable
                                             : highlight == int(RowHighlight::Expiring) ? s.backSpecial
                                                                                        : s.backEven);
        QCOMPARE(m_model->data(m_model->index(1, 0), Qt::BackgroundRole).value<QColor>(), expected);
        QCOMPARE(m_model->GetRowColours(1).back, expected);
        QCOMPARE(m_model->data(m_model->index(1, 1), Qt::ToolTipRole).toString(), reason);
        // Row 0 never gets a date or availability, so it keeps the odd colours, the odd text
        // colour and no tooltip.
        QCOMPARE(m_model->data(m_model->index(0, 0), Qt::BackgroundRole).value<QColor>(), ColorFromRef(s.backOdd));
        QCOMPARE(m_model->data(m_model->index(0, 0), Qt::ForegroundRole).value<QColor>(), ColorFromRef(s.textOdd));
        QVERIFY(m_model->data(m_model->index(0, 1), Qt::ToolTipRole).isNull());
    }

    // Free names and names about to run out must never look alike, whatever the list.
    void availableAndExpiringColoursDiffer()
    {
        const ListViewStyle defaults;
        QVERIFY(defaults.backAvailable != defaults.backSpecial);
        QVERIFY(defaults.backAvailable != defaults.backOdd && defaults.backAvailable != defaults.backEven);
        // Stored colours of the new pair come back; a profile without them gets the defaults.
        const QString section = QStringLiteral("Custom View - A");
        QCOMPARE(ListViewStyle::Load(section), defaults);
        ListViewStyle changed;
        changed.backAvailable = 0x00FF00;
        changed.textAvailable = 0x000080;
        changed.SaveColours(section);
        const ListViewStyle loaded = ListViewStyle::Load(section);
        QCOMPARE(loaded.backAvailable, 0x00FF00);
        QCOMPARE(loaded.textAvailable, 0x000080);
        // rowColours also takes a RowHighlight: Available and Expiring pick their own backgrounds,
        // and None falls back to the row's parity.
        QCOMPARE(loaded.rowColours(0, RowHighlight::Available).back, ColorFromRef(0x00FF00));
        QCOMPARE(loaded.rowColours(0, RowHighlight::Expiring).back, ColorFromRef(defaults.backSpecial));
        QCOMPARE(loaded.rowColours(1, RowHighlight::None).back, ColorFromRef(defaults.backEven));
    }

    // By default a click on "#" orders by TLD: .com, .info, .net, .org ascending, then the
    // reverse. Only displayList changes and storage stays in serial order; the two clicks give two
    // layoutChanged signals.
    void numberHeaderSortsByTldThenReverses()
    {
        const CDomainManagerData &t = m_doc->domains();
        addDomains(m_doc->edit().domains(), {QStringLiteral("b.net"), QStringLiteral("a.org"), QStringLiteral("c.com"),
                                             QStringLiteral("d.info")});
        m_model->SetColumns(QStringLiteral("#,Domain"));
        QSignalSpy layout(m_model.get(), &QAbstractItemModel::layoutChanged);

        QCOMPARE(m_model->ClickHeader(0), Qt::AscendingOrder);
        QCOMPARE(displayedDomains(t), (QStringList{QStringLiteral("c.com"), QStringLiteral("d.info"),
                                                   QStringLiteral("b.net"), QStringLiteral("a.org")}));
        // RowsInSidOrder confirms the storage rows were not reordered, only the list of shown
        // serials.
        QVERIFY(quintor::test::RowsInSidOrder(t));
        QCOMPARE(columnTexts(*m_model, 1), displayedDomains(t));

        QCOMPARE(m_model->ClickHeader(0), Qt::DescendingOrder);
        QCOMPARE(displayedDomains(t), (QStringList{QStringLiteral("a.org"), QStringLiteral("b.net"),
                                                   QStringLiteral("d.info"), QStringLiteral("c.com")}));
        QVERIFY(quintor::test::RowsInSidOrder(t));
        QCOMPARE(layout.count(), 2);
    }

    // With the TLD setting off, the '#' sort orders displayList by serial number; sort() is called
    // directly here, not through ClickHeader.
    void numberHeaderSortsBySerialWhenTldSortIsOff()
    {
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Sort TLD-Wise on # click"), 0);
        const CDomainManagerData &t = m_doc->domains();
        addDomains(m_doc->edit().domains(),
                   {QStringLiteral("b.net"), QStringLiteral("a.org"), QStringLiteral("c.com")});
        m_doc->edit().domains().displayList = {2, 3, 1};
        m_model->SetColumns(QStringLiteral("#,Domain"));
        // From {2, 3, 1}, descending gives {1, 2, 3} and ascending gives {3, 2, 1}.
        m_model->sort(0, Qt::DescendingOrder);
        QCOMPARE(std::vector<quint32>(t.displayList), (std::vector<quint32>{1, 2, 3}));
        m_model->sort(0, Qt::AscendingOrder);
        QCOMPARE(std::vector<quint32>(t.displayList), (std::vector<quint32>{3, 2, 1}));
    }

    // Sorting by Domain reorders only the four shown sids. Hidden charlie.com stays hidden,
    // storage keeps delta.com at row 0, and a persistent index follows echo.com.
    void columnSortKeepsTheShownRowsAndSelection()
    {
        const CDomainManagerData &t = m_doc->domains();
        addDomains(m_doc->edit().domains(),
                   {QStringLiteral("delta.com"), QStringLiteral("alpha.com"), QStringLiteral("echo.com"),
                    QStringLiteral("charlie.com"), QStringLiteral("bravo.com")});
        // A filter shows four of the five rows.
        m_doc->edit().domains().displayList = {1, 2, 3, 5};
        m_model->SetColumns(QStringLiteral("#,Domain"));
        // Position 2 shows sid 3, which is echo.com.
        const QPersistentModelIndex echo = m_model->index(2, 1);
        QCOMPARE(echo.data().toString(), QStringLiteral("echo.com"));

        m_model->ClickHeader(1);
        QCOMPARE(displayedDomains(t), (QStringList{QStringLiteral("alpha.com"), QStringLiteral("bravo.com"),
                                                   QStringLiteral("delta.com"), QStringLiteral("echo.com")}));
        QVERIFY(quintor::test::RowsInSidOrder(t));
        QCOMPARE(t.GetText(0, Col::Domain), QStringLiteral("delta.com"));
        QCOMPARE(echo.row(), 3);
        QCOMPARE(echo.data().toString(), QStringLiteral("echo.com"));

        m_model->ClickHeader(1);
        QCOMPARE(displayedDomains(t), (QStringList{QStringLiteral("echo.com"), QStringLiteral("delta.com"),
                                                   QStringLiteral("bravo.com"), QStringLiteral("alpha.com")}));
        QVERIFY(quintor::test::RowsInSidOrder(t));
        QCOMPARE(echo.row(), 0);
        // The number column counts positions, so it reads 1 to 4 after any sort.
        QCOMPARE(columnTexts(*m_model, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    }

    // Notification depends on the kind of edit. An Edit handle notifies by reset when it ends,
    // nested handles leave the reset to the outermost, and editDomainRow signals dataChanged for
    // one row unless a bulk edit is open.
    void documentEditsResetOrRedrawOneRow()
    {
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        {
            // A bulk edit made of smaller ones tells the view once, when the outermost ends.
            CVelmarDoc::Edit edit = m_doc->edit();
            // This handle ends at the end of the statement while "edit" is still alive, so it must
            // not notify on its own.
            addDomains(m_doc->edit().domains(), {QStringLiteral("x.com")});
            addDomains(edit.domains(), {QStringLiteral("y.com")});
            QCOMPARE(m_model->rowCount(), 0); // not yet told
            QCOMPARE(reset.count(), 0);
        }
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m_model->rowCount(), 2);

        // An edit of one row redraws that row; the view keeps its rows.
        QSignalSpy rowChanged(m_model.get(), &QAbstractItemModel::dataChanged);
        m_doc->editDomainRow(1).domains().SetString(1, Col::Registrar, QStringLiteral("Other"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(rowChanged.count(), 1);
        QCOMPARE(rowChanged.at(0).at(0).toModelIndex().row(), 1);
        // A row edit inside a bulk edit is part of the bulk one's reload.
        {
            CVelmarDoc::Edit edit = m_doc->edit();
            edit.domains().SetString(0, Col::Registrar, QStringLiteral("First"));
            m_doc->editDomainRow(0).domains().SetString(0, Col::Status, QStringLiteral("ok"));
        }
        QCOMPARE(reset.count(), 2);
        QCOMPARE(rowChanged.count(), 1);

        // Position 0 now shows sid 2 (y.com) and position 1 shows sid 1 (x.com).
        m_doc->edit().domains().displayList = {2, 1};
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        m_model->UpdateTableRow(0); // x.com, shown second
        QCOMPARE(changed.count(), 1);
        // UpdateTableRow takes a storage row, signals its display position, and spans every column
        // of that row.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().column(), m_model->columnCount() - 1);
        // Storage row 5 does not exist, so no signal is emitted.
        m_model->UpdateTableRow(5);
        QCOMPARE(changed.count(), 1);
    }

    // The sort is the column's, by name: a view that shows the column shows it sorted, one that
    // does not shows no sort, and a reload that moves rows against each other forgets it.
    void sortIsKeptByColumnNameUntilTheOrderChanges()
    {
        addDomains(m_doc->edit().domains(),
                   {QStringLiteral("delta.com"), QStringLiteral("alpha.com"), QStringLiteral("charlie.com")});
        m_model->SetColumns(QStringLiteral("#,Domain,Registrar"));
        // No column reports a sort until a header is clicked.
        QCOMPARE(m_model->sortColumn(), -1);
        m_model->ClickHeader(1);
        m_model->ClickHeader(1);
        QCOMPARE(m_model->sortColumn(), 1);
        QCOMPARE(m_model->sortOrder(), Qt::DescendingOrder);

        // Domain is not in this spec, so no column reports the sort, though it is still remembered
        // by name.
        m_model->SetColumns(QStringLiteral("#,Registrar"));
        QCOMPARE(m_model->sortColumn(), -1);
        // Domain returns at index 0, and the remembered descending sort comes back with it.
        m_model->SetColumns(QStringLiteral("Domain,#"));
        QCOMPARE(m_model->sortColumn(), 0);
        QCOMPARE(m_model->sortOrder(), Qt::DescendingOrder);
        // Clicking the sorted column flips it, wherever it now stands.
        QCOMPARE(m_model->ClickHeader(0), Qt::AscendingOrder);

        // A deleted row and an added one leave the others in their sorted order.
        m_doc->edit().domains().DeleteDomains({QStringLiteral("charlie.com")});
        QCOMPARE(m_model->sortColumn(), 0);
        // bravo.com is appended after the sorted rows instead of being placed in name order, and
        // the sort is still reported.
        addDomains(m_doc->edit().domains(), {QStringLiteral("bravo.com")});
        QCOMPARE(columnTexts(*m_model, 0),
                 (QStringList{QStringLiteral("alpha.com"), QStringLiteral("delta.com"), QStringLiteral("bravo.com")}));
        QCOMPARE(m_model->sortColumn(), 0);
        // Rows shown in serial-number order again are not in name order any more.
        CDomainManagerData &t = m_doc->edit().domains();
        // Sorting the serials puts the rows back in insertion order, which moves rows against the
        // name order.
        std::sort(t.displayList.begin(), t.displayList.end());
        // Taking and dropping an edit handle only notifies the model; its reload sees rows moved
        // against each other and drops the sort.
        m_doc->edit().domains();
        QCOMPARE(columnTexts(*m_model, 0).first(), QStringLiteral("delta.com"));
        QCOMPARE(m_model->sortColumn(), -1);
    }

    // A reset finds the rows again by serial number: RowsAfterReset says where each row went.
    void rowsAreFoundAgainAfterAReset()
    {
        addDomains(m_doc->edit().domains(), {QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com"),
                                             QStringLiteral("d.com")});
        // After the delete, storage rows 0 to 2 hold a.com, c.com and d.com.
        m_doc->edit().domains().DeleteDomains({QStringLiteral("b.com")});
        // The arguments are old display positions: a.com stays at 0, b.com is gone, c.com and
        // d.com move up one place, and -1 and 9 never named a row.
        QCOMPARE(m_model->RowsAfterReset({0, 1, 2, 3, -1, 9}), (std::vector<int>{0, -1, 1, 2, -1, -1}));
        m_doc->edit().domains().displayList = {4, 1};
        // a.com moves from 0 to 1, c.com is no longer shown, and d.com moves from 2 to 0.
        QCOMPARE(m_model->RowsAfterReset({0, 1, 2}), (std::vector<int>{1, -1, 0}));
        // New columns leave every row where it was.
        QVERIFY(m_model->SelectView(32803));
        // Switching views changes only the columns, so every position maps to itself.
        QCOMPARE(m_model->RowsAfterReset({0, 1}), (std::vector<int>{0, 1}));
    }

    // The first view a new user sees tells whether a name is free and when it expires; a view
    // whose columns the user stored keeps them.
    void defaultViewShowsAvailabilityAndExpiry()
    {
        // With nothing stored, the stored view is kDefaultDomainViewId.
        m_model->SelectStoredView();
        QCOMPARE(m_model->currentViewId(), kDefaultDomainViewId);
        QStringList names;
        for (const ColumnSpecItem &c : m_model->columns())
            names << c.name;
        QVERIFY(names.contains(QStringLiteral("Availability")));
        QVERIFY(names.contains(QStringLiteral("Registry Expiry")));

        // A Columns entry stored under the view's section name overrides that view's default spec
        // in a newly built model.
        const QString stored = QStringLiteral("#:w50f,Domain:w130,Registry Expiry:w110,LookedUp:w150");
        writeProfileString(QStringLiteral("Important Dates"), QStringLiteral("Columns"), stored);
        CDomainListModel another(*m_doc);
        another.SelectStoredView();
        QCOMPARE(another.GetColumnSpec(), stored);
    }

    // Each view keeps its columns in a section named after it, and the chosen id goes under
    // Settings/Domain View ID. Leaving a view writes its current columns, and an unknown id is
    // refused without changing the view.
    void selectViewSavesAndRestoresPerViewSettings()
    {
        addDomains(m_doc->edit().domains(), {QStringLiteral("x.com")});
        // Before any view is selected, the model uses kDomainListDefaultSpec.
        QCOMPARE(m_model->GetColumnSpec(), kDomainListDefaultSpec);

        QVERIFY(m_model->SelectView(32802));
        QCOMPARE(m_model->settingsSection(), QStringLiteral("Domain Registrar & Status"));
        QCOMPARE(m_model->GetColumnSpec(), FindDomainView(32802)->defaultSpec);
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(profileInt(QStringLiteral("Settings"), QStringLiteral("Domain View ID"), 0), 32802);
        // The new width reaches the profile when the view is left, as the next check shows.
        m_model->SetColumnWidth(1, 222);

        QVERIFY(m_model->SelectView(32800));
        QCOMPARE(profileString(QStringLiteral("Domain Registrar & Status"), QStringLiteral("Columns")),
                 QStringLiteral("#:w50f,Domain:w222,Registrar:w110,Status:w90,ID:w90,LookedUp:w130"));
        QVERIFY(m_model->SelectView(32802));
        QCOMPARE(m_model->columns().at(1).width, 222);
        // Id 1 has no definition, so SelectView returns false and the current view stays 32802.
        QVERIFY(!m_model->SelectView(1));
        QCOMPARE(m_model->currentViewId(), 32802);

        // A freshly built model restores both the view id and the saved width from the profile.
        CDomainListModel another(*m_doc);
        another.SelectStoredView();
        QCOMPARE(another.currentViewId(), 32802);
        QCOMPARE(another.columns().at(1).width, 222);
    }

private:
    std::unique_ptr<quintor::test::TempRoots> m_roots;
    std::unique_ptr<CVelmarDoc> m_doc;
    std::unique_ptr<CDomainListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Exercises CFinderListModel over the document's finder records.
class TestFinderListModel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_roots = std::make_unique<quintor::test::TempRoots>();
        m_doc = std::make_unique<CVelmarDoc>();
        // A taken name, a bare name with no separators, and two available names in different case;
        // the bare record yields an empty status cell.
        m_doc->edit().finder().setRecords({finderRecord(QStringLiteral("beta.com"), QStringLiteral("NA")),
                                           QStringLiteral("bare.net"),
                                           finderRecord(QStringLiteral("alpha.com"), QStringLiteral("available")),
                                           finderRecord(QStringLiteral("gamma.org"), QStringLiteral("Available"))});
        m_model = std::make_unique<CFinderListModel>(*m_doc);
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        m_tester.reset();
        m_model.reset();
        m_doc.reset();
        m_roots.reset();
    }

    // The default finder spec puts "#" first, the name second and the status third, with LookedUp
    // at column 5.
    void showsTheDefaultColumns()
    {
        QCOMPARE(m_model->GetColumnSpec(), kFinderDefaultSpec);
        QCOMPARE(m_model->rowCount(), 4);
        QCOMPARE(m_model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("LookedUp"));
        QCOMPARE(columnTexts(*m_model, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(columnTexts(*m_model, 1), (QStringList{QStringLiteral("beta.com"), QStringLiteral("bare.net"),
                                                        QStringLiteral("alpha.com"), QStringLiteral("gamma.org")}));
        QCOMPARE(m_model->data(m_model->index(0, 2)).toString(), QStringLiteral("NA"));
        QCOMPARE(m_model->data(m_model->index(1, 2)).toString(), QString());
    }

    // Rows 0 and 1 take their parity colours, and rows 2 and 3 take backAvailable because their
    // status reads available in any case.
    void availableRowsUseTheHighlightColours()
    {
        const ListViewStyle &s = m_model->style();
        auto back = [this](int row) {
            return m_model->data(m_model->index(row, 1), Qt::BackgroundRole).value<QColor>();
        };
        QCOMPARE(back(0), ColorFromRef(s.backOdd));
        QCOMPARE(back(1), ColorFromRef(s.backEven));
        QCOMPARE(back(2), ColorFromRef(s.backAvailable));
        QCOMPARE(back(3), ColorFromRef(s.backAvailable));
        QVERIFY(!m_model->IsAvailableRow(1));
        QVERIFY(m_model->IsAvailableRow(2));
        QCOMPARE(m_model->GetRowColours(3).text, ColorFromRef(s.textAvailable));
        QCOMPARE(m_model->index(2, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("Available"));
        QVERIFY(m_model->index(1, 1).data(Qt::ToolTipRole).isNull());
    }

    // Sorting by name reorders the records themselves, and a persistent index follows gamma.org
    // through both directions.
    void headerSortsTheRecordsBothWays()
    {
        const QPersistentModelIndex gamma = m_model->index(3, 1);
        QCOMPARE(m_model->ClickHeader(1), Qt::AscendingOrder);
        QCOMPARE(columnTexts(*m_model, 1), (QStringList{QStringLiteral("alpha.com"), QStringLiteral("bare.net"),
                                                        QStringLiteral("beta.com"), QStringLiteral("gamma.org")}));
        QCOMPARE(gamma.row(), 3);
        QCOMPARE(m_model->ClickHeader(1), Qt::DescendingOrder);
        QCOMPARE(columnTexts(*m_model, 1), (QStringList{QStringLiteral("gamma.org"), QStringLiteral("beta.com"),
                                                        QStringLiteral("bare.net"), QStringLiteral("alpha.com")}));
        QCOMPARE(gamma.row(), 0);
        QCOMPARE(gamma.data().toString(), QStringLiteral("gamma.org"));
        // The row number column has no field to sort by.
        QVERIFY(!m_model->SortByHeader(0, true));
        // The refused sort leaves all four records in place.
        QCOMPARE(m_doc->finder().size(), 4);
    }

    // Finder rows are found again by name after inserts, deletes and sorts.
    void rowsAreFoundAgainByName()
    {
        // After the insert, old rows 0 and 3 still map to themselves.
        m_doc->edit().finder().InsertName(QStringLiteral("new.com"));
        QCOMPARE(m_model->RowsAfterReset({0, 3}), (std::vector<int>{0, 3}));
        m_model->ClickHeader(1);
        QCOMPARE(m_model->sortColumn(), 1);
        QCOMPARE(columnTexts(*m_model, 1).first(), QStringLiteral("alpha.com"));
        QCOMPARE(m_model->sortColumn(), 1);
        // alpha.com was at 2 before the sort: the sort moved it to the top.
        m_doc->edit().finder().DeleteSelected({0});
        QCOMPARE(m_model->RowsAfterReset({0, 1}), (std::vector<int>{-1, 0}));
        QCOMPARE(m_model->sortColumn(), 1);
    }

    // finderRecordUpdated(row) becomes one dataChanged for that row, and a row past the end emits
    // nothing. An edit of the list resets the model.
    void recordUpdateRedrawsOneRowAndAListEditResets()
    {
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        emit m_doc->finderRecordUpdated(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
        emit m_doc->finderRecordUpdated(9);
        QCOMPARE(changed.count(), 1);

        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        m_doc->edit().finder().InsertName(QStringLiteral("new.com"));
        QCOMPARE(reset.count(), 1);
        // The inserted name makes five rows after the reset.
        QCOMPARE(m_model->rowCount(), 5);
    }

private:
    std::unique_ptr<quintor::test::TempRoots> m_roots;
    std::unique_ptr<CVelmarDoc> m_doc;
    std::unique_ptr<CFinderListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QUINTOR_TEST(TestColumnSpec)
QUINTOR_TEST(TestDomainListModel)
QUINTOR_TEST(TestFinderListModel)

#include "test_list_views.moc"
