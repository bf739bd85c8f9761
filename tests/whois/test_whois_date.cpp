/*
 * Runs the WHOIS date helpers through Qt Test data tables: ParseWhoisDate on texts with and
 * without a day/month order hint, IsPlausibleDate at the edges of its year range, FormatDateTime
 * on empty, too-early and far dates, and MonthFromName on English month names. Each data-driven
 * slot has a matching _data slot that adds named rows, and QTest runs the slot once per row, where
 * QFETCH reads that row's columns by name. The parser changes the format argument it is given, so
 * parse checks both the returned flag and the order string left behind.
 */
#include "test_main.h"

#include "whois/whois_date.h"

#include <QLocale>
#include <QTest>

using namespace quintor;

class WhoisDateTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void unreadableTextLeavesDateNull();
    void plausibleYears_data();
    void plausibleYears();
    void formatDateTime();
    void monthFromName_data();
    void monthFromName();
};

void WhoisDateTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("date"); // invalid: no date
    // The format string expected after the call. Where the numbers settle the order it is
    // rewritten: for 25/12/2010 with "auto", 25 can only be a day, so it becomes ddmm.
    QTest::addColumn<QString>("formatAfter");

    // The empty format is the automatic order. Rows show it rewritten only when a number above 12
    // fixes the order, as for 2010-05-25. Otherwise it comes back unchanged.
    const QString autoFormat;
    QTest::newRow("day-name-year") << QStringLiteral("12-May-2010") << autoFormat << QDate(2010, 5, 12) << autoFormat;
    QTest::newRow("name day, year") << QStringLiteral("May 12, 2010") << autoFormat << QDate(2010, 5, 12) << autoFormat;
    QTest::newRow("with time") << QStringLiteral("12 May 2010 10:00") << autoFormat << QDate(2010, 5, 12) << autoFormat;
    QTest::newRow("ordinal day") << QStringLiteral("15th May 2010") << autoFormat << QDate(2010, 5, 15) << autoFormat;
    // Together with the next row, this places the century split for two-digit years somewhere
    // between 00, which means 2000, and 98, which means 1998.
    QTest::newRow("two-digit year") << QStringLiteral("12-may-98") << autoFormat << QDate(1998, 5, 12) << autoFormat;
    QTest::newRow("00 is 2000") << QStringLiteral("12-May-00") << autoFormat << QDate(2000, 5, 12) << autoFormat;
    QTest::newRow("capitals split by T") << QStringLiteral("OCT 12 2010") << autoFormat << QDate(2010, 10, 12)
                                         << autoFormat;
    QTest::newRow("full month name") << QStringLiteral("September 3rd, 2011") << autoFormat << QDate(2011, 9, 3)
                                     << autoFormat;
    // February 30 does not exist, so the call returns false and the date is left invalid; it does
    // not roll over into March.
    QTest::newRow("no such day") << QStringLiteral("30-Feb-2010") << autoFormat << QDate() << autoFormat;
    QTest::newRow("no year") << QStringLiteral("12-May") << autoFormat << QDate() << autoFormat;
    // Nothing but separators and whitespace, so nothing is left to read once they are trimmed.
    QTest::newRow("empty after trimming") << QStringLiteral(" :\t-. ") << autoFormat << QDate() << autoFormat;
    QTest::newRow("value punctuation trimmed")
        << QStringLiteral(":  12-May-2010. ") << autoFormat << QDate(2010, 5, 12) << autoFormat;

    // The numbers show the order and the format follows them.
    QTest::newRow("day above 12 first") << QStringLiteral("25/12/2010") << QStringLiteral("auto") << QDate(2010, 12, 25)
                                        << QStringLiteral("ddmm");
    // With the year first, 25 cannot be a month. The reported order names month before day, so it
    // is mmdd no matter where the year stands.
    QTest::newRow("year first, day above 12")
        << QStringLiteral("2010-05-25") << autoFormat << QDate(2010, 5, 25) << QStringLiteral("mmdd");
    // An explicit ddmm hint loses to the digits. Because 25 cannot be a month, the date is 25 May
    // and the hint is rewritten to mmdd.
    QTest::newRow("numbers override the server's order")
        << QStringLiteral("2010-05-25") << QStringLiteral("ddmm") << QDate(2010, 5, 25) << QStringLiteral("mmdd");
    QTest::newRow("eight digits") << QStringLiteral("20100525") << autoFormat << QDate(2010, 5, 25)
                                  << QStringLiteral("mmdd");

    // Ambiguous numbers: the server's order decides.
    QTest::newRow("ambiguous, auto") << QStringLiteral("12-05-2010") << QStringLiteral("auto") << QDate()
                                     << QStringLiteral("auto");
    QTest::newRow("ambiguous, ddmm") << QStringLiteral("12-05-2010") << QStringLiteral("ddmm") << QDate(2010, 5, 12)
                                     << QStringLiteral("ddmm");
    // The hint is matched without regard to case: MMDD reads 12.05.2010 as December 5. It comes
    // back still in capitals.
    QTest::newRow("ambiguous, MMDD") << QStringLiteral("12.05.2010") << QStringLiteral("MMDD") << QDate(2010, 12, 5)
                                     << QStringLiteral("MMDD");
    QTest::newRow("two-digit year, mmdd")
        << QStringLiteral("05/12/10") << QStringLiteral("mmdd") << QDate(2010, 5, 12) << QStringLiteral("mmdd");
    QTest::newRow("iso, mmdd") << QStringLiteral("2010-05-12T00:00:00Z") << QStringLiteral("mmdd") << QDate(2010, 5, 12)
                               << QStringLiteral("mmdd");
    // A ddmm hint overrides even a leading four-digit year. 2010-05-12 reads 05 as the day and 12
    // as the month, giving 5 December.
    QTest::newRow("iso, ddmm") << QStringLiteral("2010-05-12T00:00:00Z") << QStringLiteral("ddmm") << QDate(2010, 12, 5)
                               << QStringLiteral("ddmm");

    // A leading four-digit year means year, month, day when the order is automatic.
    QTest::newRow("iso, auto") << QStringLiteral("2010-05-12T00:00:00Z") << autoFormat << QDate(2010, 5, 12)
                               << autoFormat;
    // A capitalised Auto counts as automatic (year, month, day) and is not normalised on return.
    QTest::newRow("iso, Auto kept") << QStringLiteral("2025-05-12T04:00:00Z") << QStringLiteral("Auto")
                                    << QDate(2025, 5, 12) << QStringLiteral("Auto");
    QTest::newRow("slashes and a zone") << QStringLiteral("2025/06/01 01:05:03 (JST)") << autoFormat
                                        << QDate(2025, 6, 1) << autoFormat;
    QTest::newRow("eight digits, auto") << QStringLiteral("20250512") << autoFormat << QDate(2025, 5, 12) << autoFormat;
    // The date exists, but 2099 lies outside the years plausibleYears accepts, so the parse fails.
    QTest::newRow("2099 is no year") << QStringLiteral("2099-05-12") << autoFormat << QDate() << autoFormat;
    // Both numbers are 12 or less and no hint is given, so the order cannot be decided and no date
    // results.
    QTest::newRow("year last stays ambiguous") << QStringLiteral("05.12.2010") << autoFormat << QDate() << autoFormat;
}

void WhoisDateTest::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QDate, date);
    QFETCH(QString, formatAfter);

    // Seeded with a valid date so that a failed parse can be seen to clear the value rather than
    // leave the old one in place.
    OleDateTime parsed = OleDateTime::fromYmdHms(1999, 1, 1);
    QCOMPARE(ParseWhoisDate(text, parsed, format), date.isValid());
    QCOMPARE(format, formatAfter);
    if (date.isValid()) {
        QVERIFY(parsed.isValid());
        // The time part is always midnight, even for texts that carry a time such as 10:00 or
        // 04:00:00Z.
        QCOMPARE(parsed.toDateTime(), QDateTime(date, QTime(0, 0)));
    } else {
        QVERIFY(!parsed.isValid());
    }
}

void WhoisDateTest::unreadableTextLeavesDateNull()
{
    // parse only checks that a failed result is not valid. This case pins the stronger null state,
    // and it shows that a given mmdd hint survives the failure untouched.
    OleDateTime date = OleDateTime::fromYmdHms(2010, 5, 12);
    QString format = QStringLiteral("mmdd");
    QVERIFY(!ParseWhoisDate(QStringLiteral("not a date at all"), date, format));
    QVERIFY(date.isNull());
    QCOMPARE(format, QStringLiteral("mmdd"));
}

void WhoisDateTest::plausibleYears_data()
{
    QTest::addColumn<OleDateTime>("date");
    QTest::addColumn<bool>("plausible");

    // The bounds are checked to the second: 23:59:59 on the last day of 1970 fails while midnight
    // of 1971 passes, and the same holds at the 2049/2050 edge. The accepted range is therefore
    // 1971 through 2049.
    QTest::newRow("last day of 1970") << OleDateTime::fromYmdHms(1970, 12, 31, 23, 59, 59) << false;
    QTest::newRow("first day of 1971") << OleDateTime::fromYmdHms(1971, 1, 1) << true;
    QTest::newRow("last day of 2049") << OleDateTime::fromYmdHms(2049, 12, 31, 23, 59, 59) << true;
    QTest::newRow("first day of 2050") << OleDateTime::fromYmdHms(2050, 1, 1) << false;
    QTest::newRow("null") << OleDateTime::null() << false;
    QTest::newRow("invalid") << OleDateTime::invalid() << false;
}

void WhoisDateTest::plausibleYears()
{
    QFETCH(OleDateTime, date);
    QFETCH(bool, plausible);
    QCOMPARE(IsPlausibleDate(date), plausible);
}

void WhoisDateTest::formatDateTime()
{
    // Null, invalid and pre-1971 values all show as a single dash.
    QCOMPARE(FormatDateTime(OleDateTime::null()), QStringLiteral("-"));
    QCOMPARE(FormatDateTime(OleDateTime::invalid()), QStringLiteral("-"));
    QCOMPARE(FormatDateTime(OleDateTime::fromYmdHms(1970, 12, 31, 12, 0)), QStringLiteral("-"));

    // The expected text is the system locale's short date and short time joined by one space, so
    // the check holds under whatever locale the machine uses.
    const QLocale locale = QLocale::system();
    const auto expected = [&](QDate d, QTime t) -> QString {
        return locale.toString(d, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(t, QLocale::ShortFormat);
    };
    QCOMPARE(FormatDateTime(OleDateTime::fromYmdHms(1971, 1, 1)), expected(QDate(1971, 1, 1), QTime(0, 0)));
    // No upper bound: a far date still shows.
    QCOMPARE(FormatDateTime(OleDateTime::fromYmdHms(2099, 5, 12, 14, 30)), expected(QDate(2099, 5, 12), QTime(14, 30)));
}

void WhoisDateTest::monthFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("month");

    QTest::newRow("abbreviation") << QStringLiteral("jan") << 1;
    QTest::newRow("capitals") << QStringLiteral("DEC") << 12;
    QTest::newRow("full name") << QStringLiteral("September") << 9;
    QTest::newRow("may both ways") << QStringLiteral("May") << 5;
    // Matching is exact and ignores case, against both three-letter and full names. A prefix,
    // extra letters, padding or an empty string gives -1.
    QTest::newRow("prefix is not enough") << QStringLiteral("Sept") << -1;
    QTest::newRow("longer than the name") << QStringLiteral("Mayday") << -1;
    QTest::newRow("surrounding space") << QStringLiteral(" jun") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void WhoisDateTest::monthFromName()
{
    QFETCH(QString, name);
    QFETCH(int, month);
    QCOMPARE(MonthFromName(name), month);
}

QUINTOR_TEST(WhoisDateTest)

#include "test_whois_date.moc"
