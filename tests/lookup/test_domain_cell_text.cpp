/*
 * Checks that DomainCellText, the function the list calls for each cell, and DomainCellFormatter,
 * which exports use, give the same text for a column's value. Each case builds a small
 * CDomainManagerData, sets at most one cell, then asks both for the text at the same row and
 * position. The formatter is asked more than once, because what it keeps after the first call must
 * not change later answers. The number column's cases add the write-protect and edited flags to
 * the shown number.
 */
#include "temp_roots.h"
#include "test_main.h"

#include "data/domain_table.h"
#include "lookup/domain_cell_text.h"
#include "whois/whois_settings.h"

#include <QTest>

using namespace quintor;
using namespace Qt::Literals::StringLiterals;

class TestDomainCellText : public QObject
{
    Q_OBJECT

private slots:
    // The list's per-cell function and the formatter exports use must show the same text.
    void formatterAgreesWithTheList_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<CGenericData>("value");
        QTest::addColumn<QString>("shown");
        // Plain text, longs and bytes are shown as they are.
        QTest::newRow("text") << u"Notes-A"_s << CGenericData::fromString(u"a note"_s) << u"a note"_s;
        QTest::newRow("number") << u"Home Page Size"_s << CGenericData::fromLong(-42) << u"-42"_s;
        QTest::newRow("byte") << u"Disable Alerts"_s << CGenericData::fromByte(200) << u"200"_s;
        // A ping of -1 reads "Fail", whether it is stored as a number or as text. The column name
        // also matches in lower case.
        QTest::newRow("ping failed") << u"Ping Time"_s << CGenericData::fromLong(-1) << u"Fail"_s;
        QTest::newRow("ping as text") << u"ping time"_s << CGenericData::fromString(u"-1"_s) << u"Fail"_s;
        QTest::newRow("trademark error") << u"US Tm Records"_s << CGenericData::fromLong(-1) << u"E"_s;
        // For the Alexa columns, 0 and -1 show as empty, and other numbers are shown.
        QTest::newRow("alexa zero") << u"Alexa Rank"_s << CGenericData::fromLong(0) << QString();
        QTest::newRow("alexa links minus one") << u"Alexa Links"_s << CGenericData::fromString(u"-1"_s) << QString();
        QTest::newRow("alexa value") << u"Alexa Rank"_s << CGenericData::fromLong(12) << u"12"_s;
        // Name server columns show their value in lower case. "NS10" is not treated as one, so its
        // value is left as it is.
        QTest::newRow("name server lower case")
            << u"NS2"_s << CGenericData::fromString(u"NS2.Example.NET"_s) << u"ns2.example.net"_s;
        QTest::newRow("four letters is no name server") << u"NS10"_s << CGenericData::fromString(u"ABC"_s) << u"ABC"_s;
        // The OLE date 5.0 counts as not valid and shows as "-".
        QTest::newRow("invalid date") << u"Created On"_s << CGenericData::fromDate(5.0) << u"-"_s;
        // The registrar is replaced by the alias set below when there is one; otherwise it is
        // shown unchanged.
        QTest::newRow("registrar alias") << u"Registrar"_s << CGenericData::fromString(u"Long Registrar Inc."_s)
                                         << u"LRI"_s;
        QTest::newRow("registrar without alias")
            << u"Registrar"_s << CGenericData::fromString(u"Other"_s) << u"Other"_s;
        QTest::newRow("no such column") << u"Nothing"_s << CGenericData() << QString();
    }
    void formatterAgreesWithTheList()
    {
        QFETCH(QString, column);
        QFETCH(CGenericData, value);
        QFETCH(QString, shown);
        test::TempRoots roots;
        // The alias must be set before the cell text is asked for.
        SetRegistrarAlias(u"Long Registrar Inc."_s, u"LRI"_s);
        CDomainManagerData t;
        t.AddDomain(u"a.com"_s);
        t.AddDomain(u"b.com"_s);
        t.EndAddDomains();
        // An empty value leaves the cell unset, as in the "no such column" row.
        if (!value.isEmpty())
            t.SetValue(1, column, value);
        const int position = 6;
        // DomainCellRuleFor picks the rule for the column name, the same rule the list would use.
        QCOMPARE(DomainCellText(t, 1, position, column, DomainCellRuleFor(column)), shown);
        // The formatter is built with "#" as column 0 and the tested column as column 1.
        const DomainCellFormatter formatter(t, {u"#"_s, column});
        QCOMPARE(formatter.text(1, position, 1), shown);
        // Twice: what the formatter keeps from the first time must give the same.
        QString scratch;
        QCOMPARE(formatter.view(1, position, 1, scratch).toString(), shown);
        QCOMPARE(formatter.text(1, position, 1), shown);
    }

    void numberColumnShowsFlags_data()
    {
        QTest::addColumn<CGenericData>("writeProtect");
        QTest::addColumn<CGenericData>("edited");
        QTest::addColumn<QString>("shown");
        // With position 6, the number shown is 7. A write-protect flag wraps it in brackets, and a
        // non-zero Edited adds " ~".
        QTest::newRow("plain") << CGenericData() << CGenericData() << u"7"_s;
        // A write protect of 1 brackets the number. An Edited of 0 adds nothing.
        QTest::newRow("write protected") << CGenericData::fromLong(1) << CGenericData::fromLong(0) << u"[7]"_s;
        QTest::newRow("edited") << CGenericData() << CGenericData::fromByte(1) << u"7 ~"_s;
        QTest::newRow("both") << CGenericData::fromByte(1) << CGenericData::fromLong(3) << u"[7] ~"_s;
        // Write protect stored as text: "Yes" brackets the number, and "no" does not.
        QTest::newRow("write protect as text") << CGenericData::fromString(u"Yes"_s) << CGenericData() << u"[7]"_s;
        QTest::newRow("write protect text no") << CGenericData::fromString(u"no"_s) << CGenericData() << u"7"_s;
    }
    void numberColumnShowsFlags()
    {
        QFETCH(CGenericData, writeProtect);
        QFETCH(CGenericData, edited);
        QFETCH(QString, shown);
        test::TempRoots roots;
        CDomainManagerData t;
        t.AddDomain(u"a.com"_s);
        t.EndAddDomains();
        if (!writeProtect.isEmpty())
            t.SetValue(0, Col::WriteProtect, writeProtect);
        if (!edited.isEmpty())
            t.SetValue(0, u"Edited"_s, edited);
        QCOMPARE(DomainCellText(t, 0, 6, u"#"_s, DomainCellRule::Number), shown);
        // Column 0 of this formatter is "#", so it must give the same text as the Number rule.
        QCOMPARE(DomainCellFormatter(t, {u"#"_s}).text(0, 6, 0), shown);
    }
};

QUINTOR_TEST(TestDomainCellText)
#include "test_domain_cell_text.moc"
