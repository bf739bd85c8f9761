/*
 * Tests CDomainFinderData, a list of records. Each record is one string of up to twelve fields
 * joined by ;;; (name, status, lookup time, whois server, raw text, expiry, created, updated, NS1,
 * NS2, IP, registrar), and a name index folds only A to Z. Whois answers enter through
 * UpdateFinderRecord, which parses them into the fields and returns the row; ReadWhoisRecord with
 * FinderRecordFromWhois gives the same fields, and FinderRecord parses and writes the string form.
 * Further tests cover display cells, sorting with its permutation, deletes with progress, due
 * checks against Clock, queueing through FinderCheckPolicy and archive round trips. Clock is fixed
 * per test and reset in cleanup, and tests that touch settings or whois parsing open a
 * test::TempRoots first.
 */
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include "data/archive.h"
#include "lookup/domain_finder.h"
#include "lookup/lookup_queue.h"
#include "platform/clock.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"

#include <QBuffer>
#include <QLocale>
#include <QTest>

using namespace quintor;

namespace {

// A registry answer of the com/net server in its current layout (ISO dates). The first
// date read (the expiry) shows month before day, which settles the two that follow.
QString registryAnswer(bool withExpiry = true)
{
    QString text = QStringLiteral("\r\n"
                                  "Registry answer service for the .com and .net zones.\r\n"
                                  "Ask the registrar named below, or see the registrar directory\r\n"
                                  "at https://registrars.example for detailed information.\r\n"
                                  "\r\n"
                                  "   Domain Name: LANTERNFISH-TRADING.COM\r\n"
                                  "   Registry Domain ID: 2087412553_DOMAIN_COM-VRSN\r\n"
                                  "   Registrar WHOIS Server: whois.lanternfish-names.example\r\n"
                                  "   Registrar URL: http://www.lanternfish-names.example\r\n"
                                  "   Updated Date: 2024-07-08T09:15:00Z\r\n"
                                  "   Creation Date: 2012-03-05T18:22:10Z\r\n");
    // Without the expiry line no year-first date comes before the created and updated dates, so
    // their order must come from the server's setting.
    if (withExpiry)
        text += QStringLiteral("   Registry Expiry Date: 2031-08-13T04:00:00Z\r\n");
    text += QStringLiteral("   Registrar: Lanternfish Names, LLC\r\n"
                           "   Registrar IANA ID: 4242\r\n"
                           "   Domain Status: clientTransferProhibited\r\n"
                           "   Name Server: NS1.LANTERNFISH-HOSTING.EXAMPLE\r\n"
                           "   Name Server: NS2.LANTERNFISH-HOSTING.EXAMPLE\r\n"
                           "   DNSSEC: unsigned\r\n"
                           ">>> Last update of whois database: 2025-05-12T08:00:00Z <<<\r\n");
    return text;
}

// A not-found answer in the com/net form; the update tests read it as Available.
QString notFoundAnswer()
{
    return QStringLiteral("No match for \"FRESH-IDEA.COM\".\r\n"
                          ">>> Last update of whois database: 2025-05-12T08:00:00Z <<<\r\n");
}

// Text of the DNS pre-check, read when the server is dns: the status becomes NA [Resolves] and the
// IP field takes the bracketed address.
QString resolvesAnswer(const QString &domain, const QString &address)
{
    return QStringLiteral("The domain %1 resolves to an IP Address [%2].\n\n"
                          "So it is most likely not available for registration unless your ISP,\n"
                          "network administrator or you have setup the local network to resolve all host names.\n\n"
                          "You may use the 'App Settings' and disable the \"Minimize Whois Lookups\" option\n"
                          "if you want the whois data instead this quick DNS based check.\n")
        .arg(domain, address);
}

// A server nobody configured: it has no not-found token.
const QString kUnconfiguredServer = QStringLiteral("whois.unconfigured-registrar.example");

// A fixed local noon, set through Clock::setFixed, so lookup stamps and due checks are exact.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 3, 1), QTime(12, 0));
}

// Dates parsed from answers are stored as local-midnight seconds, and expected values are built
// the same way.
qint64 localMidnight(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0)).toSecsSinceEpoch();
}

// The form a time cell shows: the system locale's short date, a space, then the short time.
QString shownAs(const QDateTime &local)
{
    const QLocale locale = QLocale::system();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

// Splits on the separator; a bare name gives a single field.
QStringList fieldsOf(const QString &record)
{
    return record.split(QStringLiteral(";;;"));
}

// A looked-up record in field order. Created and updated are 0, NS1, NS2 and IP are "-", and the
// raw text is "raw"; expiry and registrar are optional.
QString fullRecord(const QString &name, const QString &status, qint64 lookedUp, qint64 expiry = 0,
                   const QString &registrar = QString())
{
    return QStringList{name,
                       status,
                       QString::number(lookedUp),
                       QStringLiteral("whois.internic.net"),
                       QStringLiteral("raw"),
                       QString::number(expiry),
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       QStringLiteral("-"),
                       QStringLiteral("-"),
                       QStringLiteral("-"),
                       registrar}
        .join(QStringLiteral(";;;"));
}

QStringList namesOf(const CDomainFinderData &finder)
{
    QStringList names;
    for (const QString &r : finder.records())
        names << CDomainFinderData::RecordName(r).toString();
    return names;
}

QString upperAZ(QString s)
{
    for (QChar &c : s) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return s;
}

// Every record is found at its own position (names are unique in these tests).
void verifyIndex(const CDomainFinderData &finder)
{
    for (int i = 0; i < finder.size(); ++i) {
        const QString name = CDomainFinderData::RecordName(finder.at(i)).toString();
        QCOMPARE(finder.FindRecord(name), i);
        // The A-Z upper-case spelling of the name must find the same row.
        QCOMPARE(finder.FindRecord(upperAZ(name)), i);
    }
}

using test::ProgressPrompt;

} // namespace

class TestDomainFinder : public QObject
{
    Q_OBJECT

private slots:
    // Tests may fix or advance Clock; resetting it after each one keeps the next test on its own
    // time.
    void cleanup() { Clock::reset(); }

    void bareRecordShowsOnlyItsName()
    {
        CDomainFinderData finder;
        QVERIFY(finder.InsertName(QStringLiteral("Shop.com")));
        // # is the 1-based row number, and column names match ignoring case. A bare record leaves
        // every other column empty, unknown ones included, and rows out of range give empty cells.
        QCOMPARE(finder.GetFinderCell(0, QStringLiteral("#")), QStringLiteral("1"));
        QCOMPARE(finder.GetFinderCell(0, QStringLiteral("domain")), QStringLiteral("Shop.com"));
        for (const QString &column :
             {QStringLiteral("Status"), QStringLiteral("LookedUp"), QStringLiteral("Whois Server"),
              QStringLiteral("Raw Whois"), QStringLiteral("Expiry Date"), QStringLiteral("Created On"),
              QStringLiteral("Last Update"), QStringLiteral("NS1"), QStringLiteral("NS2"), QStringLiteral("IP"),
              QStringLiteral("Registrar"), QStringLiteral("No Such Column")})
            QVERIFY2(finder.GetFinderCell(0, column).isEmpty(), qPrintable(column));
        QVERIFY(finder.GetFinderCell(1, QStringLiteral("Domain")).isEmpty());
        QVERIFY(finder.GetFinderCell(-1, QStringLiteral("#")).isEmpty());
    }

    // Each row gives an answer text, the server it came from, and the fields the update must
    // store. Times are in seconds, 0 where the answer has none.
    void updateFoldsAnswerIntoRecord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("whoisServer");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("ns1");
        QTest::addColumn<QString>("ns2");
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<qint64>("expiry");
        QTest::addColumn<qint64>("created");
        QTest::addColumn<qint64>("updated");
        QTest::addColumn<QString>("rawStart");

        // A registered answer: status NA, the server kept, IP "-", and both name servers, the
        // registrar and three dates read from it.
        QTest::newRow("registry answer") << registryAnswer() << kComNetRegistryServer << QStringLiteral("NA")
                                         << kComNetRegistryServer << QStringLiteral("-")
                                         << QStringLiteral("NS1.LANTERNFISH-HOSTING.EXAMPLE")
                                         << QStringLiteral("NS2.LANTERNFISH-HOSTING.EXAMPLE")
                                         << QStringLiteral("Lanternfish Names, LLC") << localMidnight(2031, 8, 13)
                                         << localMidnight(2012, 3, 5) << localMidnight(2024, 7, 8)
                                         << QStringLiteral("Domain Name: LANTERNFISH-TRADING.COM");
        QTest::newRow("not found answer")
            << notFoundAnswer() << kComNetRegistryServer << QStringLiteral("Available") << kComNetRegistryServer
            << QStringLiteral("-") << QStringLiteral("-") << QStringLiteral("-") << QString() << qint64(0) << qint64(0)
            << qint64(0) << QStringLiteral("No match for");
        // A failed lookup is kept as raw text, with status NA and no dates.
        QTest::newRow("failed lookup") << QStringLiteral("Lookup Failed") << kComNetRegistryServer
                                       << QStringLiteral("NA") << kComNetRegistryServer << QStringLiteral("-")
                                       << QStringLiteral("-") << QStringLiteral("-") << QString() << qint64(0)
                                       << qint64(0) << qint64(0) << QStringLiteral("Lookup Failed");
        // With server dns (matched ignoring case, as the next row shows) the whois server field is
        // "-" and the address goes to IP.
        QTest::newRow("dns pre-check found an address")
            << resolvesAnswer(QStringLiteral("lanternfish-trading.com"), QStringLiteral("192.0.2.7"))
            << QStringLiteral("dns") << QStringLiteral("NA [Resolves]") << QStringLiteral("-")
            << QStringLiteral("192.0.2.7") << QStringLiteral("-") << QStringLiteral("-") << QString() << qint64(0)
            << qint64(0) << qint64(0) << QStringLiteral("The domain lanternfish-trading.com resolves");
        QTest::newRow("dns in capitals") << resolvesAnswer(QStringLiteral("lanternfish-trading.com"),
                                                           QStringLiteral("198.51.100.20"))
                                         << QStringLiteral("DNS") << QStringLiteral("NA [Resolves]")
                                         << QStringLiteral("-") << QStringLiteral("198.51.100.20")
                                         << QStringLiteral("-") << QStringLiteral("-") << QString() << qint64(0)
                                         << qint64(0) << qint64(0) << QStringLiteral("The domain");
        // Read with the generic not-found phrases, none of which a registered answer carries.
        QTest::newRow("server without not-found token")
            << registryAnswer() << kUnconfiguredServer << QStringLiteral("NA") << kUnconfiguredServer
            << QStringLiteral("-") << QStringLiteral("NS1.LANTERNFISH-HOSTING.EXAMPLE")
            << QStringLiteral("NS2.LANTERNFISH-HOSTING.EXAMPLE") << QStringLiteral("Lanternfish Names, LLC")
            << localMidnight(2031, 8, 13) << localMidnight(2012, 3, 5) << localMidnight(2024, 7, 8)
            << QStringLiteral("Registry answer service");
    }
    void updateFoldsAnswerIntoRecord()
    {
        QFETCH(QString, text);
        QFETCH(QString, server);
        QFETCH(QString, status);
        QFETCH(QString, whoisServer);
        QFETCH(QString, ip);
        QFETCH(QString, ns1);
        QFETCH(QString, ns2);
        QFETCH(QString, registrar);
        QFETCH(qint64, expiry);
        QFETCH(qint64, created);
        QFETCH(qint64, updated);
        QFETCH(QString, rawStart);

        test::TempRoots roots;
        Clock::setFixed(fixedNow());
        CDomainFinderData finder;
        finder.InsertName(QStringLiteral("other.net"));
        // other.net at row 0 shows that the update finds the right row and not simply the first.
        finder.InsertName(QStringLiteral("Lanternfish-Trading.com"));

        // The name is matched ignoring A-Z case, and the row index is returned.
        QCOMPARE(finder.UpdateFinderRecord(QStringLiteral("lanternfish-trading.COM"), text, server), 1);
        const QStringList f = fieldsOf(finder.at(1));
        QCOMPARE(f.size(), 12);
        QCOMPARE(f[0], QStringLiteral("Lanternfish-Trading.com")); // the record keeps its own spelling
        QCOMPARE(f[1], status);
        // The lookup time is Clock's now, here the fixed noon, in seconds.
        QCOMPARE(f[2], QString::number(fixedNow().toSecsSinceEpoch()));
        QCOMPARE(f[3], whoisServer);
        QVERIFY2(f[4].startsWith(rawStart), qPrintable(f[4].left(60)));
        QCOMPARE(f[5], QString::number(expiry));
        QCOMPARE(f[6], QString::number(created));
        QCOMPARE(f[7], QString::number(updated));
        QCOMPARE(f[8], ns1);
        QCOMPARE(f[9], ns2);
        QCOMPARE(f[10], ip);
        QCOMPARE(f[11], registrar);

        // What the list shows.
        QCOMPARE(finder.GetFinderCell(1, QStringLiteral("Status")), status);
        QCOMPARE(finder.GetFinderCell(1, QStringLiteral("LookedUp")), shownAs(fixedNow()));
        // Zero times show as "-".
        QCOMPARE(finder.GetFinderCell(1, QStringLiteral("Expiry Date")),
                 expiry ? shownAs(QDateTime::fromSecsSinceEpoch(expiry)) : QStringLiteral("-"));
        QCOMPARE(finder.GetFinderCell(1, QStringLiteral("created on")),
                 created ? shownAs(QDateTime::fromSecsSinceEpoch(created)) : QStringLiteral("-"));
        QCOMPARE(finder.GetFinderCell(1, QStringLiteral("Registrar")), registrar);
        QCOMPARE(finder.GetFinderCell(1, QStringLiteral("IP")), ip);
        QCOMPARE(finder.FindRecord(QStringLiteral("LANTERNFISH-TRADING.COM")), 1);
        QCOMPARE(finder.at(0), QStringLiteral("other.net"));

        // The record a lookup's worker reads folds into the same fields, and the list stores it
        // as such.
        const WhoisRecord whois = ReadWhoisRecord(text, server, QString());
        const qint64 now = fixedNow().toSecsSinceEpoch();
        QCOMPARE(FinderRecordFromWhois(QStringLiteral("Lanternfish-Trading.com"), whois, server, now).toString(),
                 finder.at(1));
        // setRecords resets both records to bare names, so the WhoisRecord overload must fill row
        // 1 again with the same twelve fields.
        finder.setRecords({QStringLiteral("other.net"), QStringLiteral("Lanternfish-Trading.com")});
        QCOMPARE(finder.UpdateFinderRecord(QStringLiteral("lanternfish-trading.com"), whois, server), 1);
        QCOMPARE(fieldsOf(finder.at(1)), f);
    }

    void registryCleanupIsStoredAsRawText()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        finder.InsertName(QStringLiteral("lanternfish-trading.com"));
        // The com/net answer is trimmed: its introductory text is dropped, and it ends at the
        // last-update line without the trailing CR LF.
        finder.UpdateFinderRecord(QStringLiteral("lanternfish-trading.com"), registryAnswer(), kComNetRegistryServer);
        const QString raw = fieldsOf(finder.at(0)).at(4);
        QVERIFY(!raw.contains(QStringLiteral("detailed information")));
        QVERIFY(raw.endsWith(QStringLiteral("<<<")));
        // The list shows the text with CR LF line ends, whatever the answer used.
        finder.UpdateFinderRecord(QStringLiteral("lanternfish-trading.com"), QStringLiteral("line one\nline two"),
                                  kComNetRegistryServer);
        // Stored with LF, shown with CR LF.
        QCOMPARE(finder.GetFinderCell(0, QStringLiteral("Raw Whois")), QStringLiteral("line one\r\nline two"));
    }

    void semicolonsNeverSplitARecord()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        finder.InsertName(QStringLiteral("semi.com"));
        const QString answer = QStringLiteral("% terms; see below;;; really\n"
                                              "Registrar: Semi;Colon Registrar;\n"
                                              "Name Server: ns1.semi-host.example;\n"
                                              "Name Server: ns2.semi-host.example\n");
        // Returns 0, the row of semi.com. Each semicolon in the answer becomes a space before
        // storing, so no field can hold ;;; and the record still splits into twelve fields; the
        // trailing line end is dropped.
        QCOMPARE(finder.UpdateFinderRecord(QStringLiteral("semi.com"), answer, kComNetRegistryServer), 0);
        const QStringList f = fieldsOf(finder.at(0));
        QCOMPARE(f.size(), 12);
        QCOMPARE(f[4], QStringLiteral("% terms  see below    really\n"
                                      "Registrar: Semi Colon Registrar \n"
                                      "Name Server: ns1.semi-host.example \n"
                                      "Name Server: ns2.semi-host.example"));
        // Parsed fields carry the replacement too: Semi;Colon Registrar; reads as "Semi Colon
        // Registrar " with its trailing space.
        QCOMPARE(f[11], QStringLiteral("Semi Colon Registrar "));
        QCOMPARE(f[8], QStringLiteral("ns1.semi-host.example "));
        QCOMPARE(f[9], QStringLiteral("ns2.semi-host.example"));
        QCOMPARE(finder.GetFinderCell(0, QStringLiteral("Domain")), QStringLiteral("semi.com"));
    }

    // The one reader and writer of the record form: byte-built records in, the same bytes
    // out; fewer fields give what they hold; times read back as 32-bit numbers.
    void finderRecordReadsAndWritesTheForm_data()
    {
        // sameText rows must write back byte for byte: a bare name, and a full twelve-field record
        // whose IP field is empty. A record cut after the status reads as looked up with the rest
        // empty, but it is written in full, so its text changes.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lookedUp");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("expiry");
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<bool>("sameText");
        QTest::newRow("bare name") << QStringLiteral("bare.com") << false << QString() << qint64(0) << QString()
                                   << true;
        QTest::newRow("twelve fields")
            << QStringLiteral(
                   "x.com;;;NA;;;1700000000;;;whois.x;;;raw text;;;1800000000;;;0;;;0;;;NS1.X;;;-;;;;;;Reg Inc")
            << true << QStringLiteral("NA") << qint64(1800000000) << QStringLiteral("Reg Inc") << true;
        QTest::newRow("cut after the status") << QStringLiteral("x.com;;;Available") << true
                                              << QStringLiteral("Available") << qint64(0) << QString() << false;
        // Times are held as 32-bit signed values: 4294967297, one past 2^32, reads as 2147483647.
        QTest::newRow("time past 32 bits reads as the largest")
            << QStringLiteral("x.com;;;NA;;;1;;;s;;;r;;;4294967297;;;0;;;0;;;a;;;b;;;c;;;d") << true
            << QStringLiteral("NA") << qint64(2147483647) << QStringLiteral("d") << false;
    }
    void finderRecordReadsAndWritesTheForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, lookedUp);
        QFETCH(QString, status);
        QFETCH(qint64, expiry);
        QFETCH(QString, registrar);
        QFETCH(bool, sameText);
        const FinderRecord r = FinderRecord::parse(text);
        QCOMPARE(r.name, text.section(QStringLiteral(";;;"), 0, 0));
        QCOMPARE(r.lookedUp, lookedUp);
        QCOMPARE(r.status, status);
        QCOMPARE(r.expirySeconds, expiry);
        QCOMPARE(r.registrar, registrar);
        if (sameText)
            QCOMPARE(r.toString(), text);
        // Whatever the input, a parsed and written record reparses to the same text.
        QCOMPARE(FinderRecord::parse(r.toString()).toString(), r.toString());

        // Free text cannot make a separator of its own.
        FinderRecord w = r;
        w.lookedUp = true;
        w.rawWhois = QStringLiteral("a;;;b");
        // A separator inside free text is written as three spaces, which keeps the field count at
        // twelve.
        QCOMPARE(FinderRecord::parse(w.toString()).rawWhois, QStringLiteral("a   b"));
        QCOMPARE(fieldsOf(w.toString()).size(), 12);
    }

    void dateOrderCarriesFromDateToDate_data()
    {
        QTest::addColumn<QString>("serverFormat");
        QTest::addColumn<bool>("withExpiry");
        QTest::addColumn<qint64>("created");
        QTest::addColumn<qint64>("updated");

        // The expiry 2031-08-13 can only be year-month-day, which decides the others.
        QTest::newRow("automatic, expiry settles")
            << QString() << true << localMidnight(2012, 3, 5) << localMidnight(2024, 7, 8);
        // A ddmm setting for the server gives way to the order the year-first expiry settles.
        QTest::newRow("ddmm setting, expiry overrides")
            << QStringLiteral("ddmm") << true << localMidnight(2012, 3, 5) << localMidnight(2024, 7, 8);
        // Alone, ddmm reads the created 03-05 as day 3 of month 5, and the updated 07-08 as day 7
        // of month 8.
        QTest::newRow("ddmm setting alone")
            << QStringLiteral("ddmm") << false << localMidnight(2012, 5, 3) << localMidnight(2024, 8, 7);
    }
    void dateOrderCarriesFromDateToDate()
    {
        QFETCH(QString, serverFormat);
        QFETCH(bool, withExpiry);
        QFETCH(qint64, created);
        QFETCH(qint64, updated);

        test::TempRoots roots;
        // The server's date format setting is written only when the row gives one.
        if (!serverFormat.isEmpty())
            WriteWhoisString(kComNetRegistryServer, WhoisValue::DateFormat, serverFormat);
        CDomainFinderData finder;
        finder.InsertName(QStringLiteral("lanternfish-trading.com"));
        finder.UpdateFinderRecord(QStringLiteral("lanternfish-trading.com"), registryAnswer(withExpiry),
                                  kComNetRegistryServer);
        const QStringList f = fieldsOf(finder.at(0));
        // Without the expiry line the expiry field stays 0.
        QCOMPARE(f[5], QString::number(withExpiry ? localMidnight(2031, 8, 13) : 0));
        QCOMPARE(f[6], QString::number(created));
        QCOMPARE(f[7], QString::number(updated));
    }

    void updateOfUnknownNameChangesNothing()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        finder.InsertName(QStringLiteral("known.com"));
        // Unknown names and the empty name return -1 and leave the list as it was.
        QCOMPARE(finder.UpdateFinderRecord(QStringLiteral("unknown.com"), notFoundAnswer(), kComNetRegistryServer), -1);
        QCOMPARE(finder.UpdateFinderRecord(QString(), notFoundAnswer(), kComNetRegistryServer), -1);
        QCOMPARE(finder.records(), QStringList{QStringLiteral("known.com")});
    }

    void insertNamesAddsEachNameOnce()
    {
        CDomainFinderData finder;
        finder.setRecords(
            {fullRecord(QStringLiteral("Alpha.com"), QStringLiteral("NA"), 1700000000), QStringLiteral("beta.com")});
        // Inside a BeginInsertNames/EndInsertNames batch, names added earlier in the same batch
        // count as duplicates, as do existing records of either form, and the empty name is
        // refused.
        finder.BeginInsertNames();
        QVERIFY(!finder.InsertName(QStringLiteral("alpha.COM"))); // a full record of that name
        QVERIFY(!finder.InsertName(QStringLiteral("BETA.com")));
        QVERIFY(finder.InsertName(QStringLiteral("gamma.com")));
        QVERIFY(!finder.InsertName(QStringLiteral("Gamma.com"))); // added earlier in the batch
        QVERIFY(finder.InsertName(QStringLiteral("delta.com")));
        QVERIFY(!finder.InsertName(QString()));
        finder.EndInsertNames();
        // Only A-Z fold: an accented capital is another letter.
        QVERIFY(finder.InsertName(QStringLiteral("\u00c9t\u00e9.com")));
        QVERIFY(finder.InsertName(QStringLiteral("\u00e9t\u00e9.com")));

        QCOMPARE(namesOf(finder),
                 (QStringList{QStringLiteral("Alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com"),
                              QStringLiteral("delta.com"), QStringLiteral("\u00c9t\u00e9.com"),
                              QStringLiteral("\u00e9t\u00e9.com")}));
        // New names go to the end as bare records, after the existing ones and in insertion order.
        QCOMPARE(finder.at(2), QStringLiteral("gamma.com")); // appended bare
        verifyIndex(finder);
    }

    void findRecordFollowsEveryChange()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        // A loaded list may hold a name twice: the first one counts.
        finder.setRecords({QStringLiteral("dup.com"), QStringLiteral("x.com"), QStringLiteral("DUP.com")});
        QCOMPARE(finder.FindRecord(QStringLiteral("dup.com")), 0);
        // Deleting row 0 moves x.com to row 0 and the later DUP.com to row 1, which the index now
        // finds.
        QCOMPARE(finder.DeleteSelected({0}), 1);
        QCOMPARE(finder.FindRecord(QStringLiteral("dup.com")), 1);

        finder.setRecords(
            {fullRecord(QStringLiteral("e.com"), QStringLiteral("Available"), 1700000005), QStringLiteral("b.com"),
             fullRecord(QStringLiteral("d.com"), QStringLiteral("NA"), 1700000001), QStringLiteral("a.com"),
             fullRecord(QStringLiteral("c.com"), QStringLiteral("Available"), 1700000003)});
        verifyIndex(finder);
        // The descending Domain sort reorders the list; rows and index must change together.
        QVERIFY(finder.SortFinder(QStringLiteral("Domain"), true));
        QCOMPARE(namesOf(finder),
                 (QStringList{QStringLiteral("e.com"), QStringLiteral("d.com"), QStringLiteral("c.com"),
                              QStringLiteral("b.com"), QStringLiteral("a.com")}));
        verifyIndex(finder);
        QVERIFY(finder.InsertName(QStringLiteral("f.com")));
        // The sort put a.com at row 4, and appending f.com at row 5 does not move it.
        QCOMPARE(finder.UpdateFinderRecord(QStringLiteral("a.com"), notFoundAnswer(), kComNetRegistryServer), 4);
        verifyIndex(finder);
        // After the sort, rows 1 and 3 hold d.com and b.com.
        QCOMPARE(finder.DeleteSelected({1, 3}), 2);
        QCOMPARE(finder.FindRecord(QStringLiteral("d.com")), -1);
        QCOMPARE(finder.FindRecord(QStringLiteral("b.com")), -1);
        verifyIndex(finder);
        QCOMPARE(finder.DeleteAvailable(), 3); // e.com, c.com and the updated a.com
        QCOMPARE(namesOf(finder), QStringList{QStringLiteral("f.com")});
        verifyIndex(finder);
        QCOMPARE(finder.FindRecord(QStringLiteral("e.com")), -1);
        // DeleteAll returns the number of records removed and leaves an empty index, so f.com is
        // found again at row 0 once reinserted.
        QCOMPARE(finder.DeleteAll(), 1);
        QCOMPARE(finder.FindRecord(QStringLiteral("f.com")), -1);
        QVERIFY(finder.InsertName(QStringLiteral("f.com")));
        QCOMPARE(finder.FindRecord(QStringLiteral("F.COM")), 0);
    }

    void sortByColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");

        auto names = [](const char *list) { return QString::fromLatin1(list).split(u' '); };
        // Statuses sort as text, with bare records after all looked-up ones in their list order:
        // Available, NA, NA [Resolves], Setup Error, then z and a.
        QTest::newRow("status, bare records last")
            << QStringLiteral("status") << false << names("m.com n.com r.com s.com z.com a.com");
        // Descending reverses the looked-up records but puts the bare records first, still in
        // their list order.
        QTest::newRow("status descending")
            << QStringLiteral("Status") << true << names("z.com a.com s.com r.com n.com m.com");
        // Times compare as numbers (1000000000 after 999999999); a bare record reads 0.
        QTest::newRow("expiry ascending")
            << QStringLiteral("Expiry Date") << false << names("z.com a.com r.com n.com m.com s.com");
        QTest::newRow("lookup time descending")
            << QStringLiteral("LookedUp") << true << names("s.com m.com r.com n.com z.com a.com");
        // "Alpha" and "ALPHA" are equal and keep their order.
        QTest::newRow("registrar, empty last")
            << QStringLiteral("Registrar") << false << names("s.com r.com m.com n.com z.com a.com");
        QTest::newRow("domain") << QStringLiteral("DOMAIN") << false << names("a.com m.com n.com r.com s.com z.com");
        QTest::newRow("domain descending")
            << QStringLiteral("Domain") << true << names("z.com s.com r.com n.com m.com a.com");
        // Two bare records read 0 and keep their order both ways.
        QTest::newRow("expiry descending")
            << QStringLiteral("Expiry Date") << true << names("s.com m.com n.com r.com z.com a.com");
        // Registrar descending: empty first, then beta, alpha zeta, and the equal Alpha and ALPHA
        // in their list order.
        QTest::newRow("registrar descending, empty first")
            << QStringLiteral("Registrar") << true << names("z.com a.com n.com m.com s.com r.com");
    }
    void sortByColumn()
    {
        QFETCH(QString, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);

        CDomainFinderData finder;
        // Two bare records (z.com and a.com) sit among four looked-up ones. r.com's expiry of
        // 999999999 sorts before N.com's 1000000000 only when compared as numbers, and Alpha and
        // ALPHA differ only by case.
        finder.setRecords({
            QStringLiteral("z.com"),
            fullRecord(QStringLiteral("N.com"), QStringLiteral("NA"), 1700000100, 1000000000, QStringLiteral("beta")),
            fullRecord(QStringLiteral("s.com"), QStringLiteral("Setup Error"), 1700000900, 2000000000,
                       QStringLiteral("Alpha")),
            fullRecord(QStringLiteral("m.com"), QStringLiteral("Available"), 1700000500, 1500000000,
                       QStringLiteral("alpha zeta")),
            QStringLiteral("a.com"),
            fullRecord(QStringLiteral("r.com"), QStringLiteral("NA [Resolves]"), 1700000300, 999999999,
                       QStringLiteral("ALPHA")),
        });
        const QStringList before = finder.records();
        std::vector<int> moves;
        // For each new position, moves receives the index the record held before the sort.
        QVERIFY(finder.SortFinder(column, descending, &moves));
        // Names are lower-cased for the comparison, since N.com keeps its capital.
        QCOMPARE(namesOf(finder).join(u' ').toLower(), order.join(u' '));
        verifyIndex(finder);
        // Each record now at k came from the position the permutation gives.
        QCOMPARE(moves.size(), size_t(before.size()));
        for (int k = 0; k < finder.size(); ++k)
            QCOMPARE(finder.at(k), before.at(moves[size_t(k)]));
    }

    void sortByUnsortableColumnDoesNothing()
    {
        CDomainFinderData finder;
        finder.setRecords({QStringLiteral("b.com"), QStringLiteral("a.com")});
        // Raw Whois, # and an unknown column cannot be sorted: SortFinder returns false and the
        // order stays.
        QVERIFY(!finder.SortFinder(QStringLiteral("Raw Whois"), false));
        QVERIFY(!finder.SortFinder(QStringLiteral("#"), false));
        QVERIFY(!finder.SortFinder(QStringLiteral("Owner"), false));
        QCOMPARE(finder.records(), (QStringList{QStringLiteral("b.com"), QStringLiteral("a.com")}));
    }

    void lookupDue_data()
    {
        QTest::addColumn<QString>("stamp"); // the lookup time field; empty: a bare record
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("due");

        const qint64 now = fixedNow().toSecsSinceEpoch();
        // A record is due when now minus the stamp reaches the interval in minutes. 23 h is 82800
        // s, under 86400 s, so not due; exactly 1440 × 60 = 86400 s is due.
        QTest::newRow("looked up 23 hours ago") << QString::number(now - 23 * 3600) << 1440 << false;
        QTest::newRow("looked up exactly 1440 minutes ago") << QString::number(now - 1440 * 60) << 1440 << true;
        QTest::newRow("a minute short of the interval") << QString::number(now - 59 * 60) << 60 << false;
        // An interval of 0 or below makes any record due.
        QTest::newRow("interval 0") << QString::number(now) << 0 << true;
        QTest::newRow("negative interval") << QString::number(now) << -5 << true;
        QTest::newRow("bare record") << QString() << 1440 << true;
        // A stamp of 0, text that is not a number, or a time before 1971 counts as never looked
        // up: 86400 × 200 = 17280000 s, about 200 days after the epoch, is due.
        QTest::newRow("stamp 0 is no date") << QStringLiteral("0") << 1440 << true;
        QTest::newRow("unreadable stamp") << QStringLiteral("soon") << 1440 << true;
        QTest::newRow("stamp before 1971") << QString::number(86400 * 200) << 1440 << true;
    }
    void lookupDue()
    {
        QFETCH(QString, stamp);
        QFETCH(int, interval);
        QFETCH(bool, due);

        Clock::setFixed(fixedNow());
        CDomainFinderData finder;
        // The stamp fills the third field of a record built by hand.
        if (stamp.isEmpty())
            finder.setRecords({QStringLiteral("x.com")});
        else
            finder.setRecords(
                {QStringLiteral("x.com;;;NA;;;") + stamp + QStringLiteral(";;;-;;;raw;;;0;;;0;;;0;;;-;;;-;;;-;;;")});
        // The lookup by name ignores A-Z case.
        QCOMPARE(IsFinderLookupDue(finder, QStringLiteral("X.com"), interval), due);
        // A name that is not in the list is never due.
        QVERIFY(!IsFinderLookupDue(finder, QStringLiteral("y.com"), interval));
    }

    void lookupBecomesDueAsTheClockMoves()
    {
        test::TempRoots roots;
        Clock::setFixed(fixedNow());
        CDomainFinderData finder;
        finder.InsertName(QStringLiteral("fresh.com"));
        finder.UpdateFinderRecord(QStringLiteral("fresh.com"), notFoundAnswer(), kComNetRegistryServer);
        QVERIFY(!IsFinderLookupDue(finder, QStringLiteral("fresh.com"), 1440));
        // Clock::advance takes milliseconds: 1439 minutes after the lookup the record is not due,
        // and one more minute reaches 1440 and makes it due.
        Clock::advance(qint64(1439) * 60 * 1000);
        QVERIFY(!IsFinderLookupDue(finder, QStringLiteral("fresh.com"), 1440));
        Clock::advance(60 * 1000);
        QVERIFY(IsFinderLookupDue(finder, QStringLiteral("fresh.com"), 1440));
    }

    void queueFinderLookupFollowsSettings_data()
    {
        QTest::addColumn<int>("minimize");       // -1: not set
        QTest::addColumn<int>("lookupInterval"); // -1: not set
        QTest::addColumn<bool>("front");
        QTest::addColumn<QStringList>("queue");

        // Queue items read kind::domain::server. With nothing set, the new name gets an
        // availability check through dns, placed at the back when front is false.
        QTest::newRow("availability check at the back")
            << -1 << -1 << false
            << QStringList{QStringLiteral("dns::other.com::-"), QStringLiteral("avail::new.com::dns")};
        QTest::newRow("availability check at the front")
            << 1 << -1 << true
            << QStringList{QStringLiteral("avail::new.com::dns"), QStringLiteral("dns::other.com::-")};
        // Minimize set to 0 queues a full whois with server auto, at the back even when front is
        // asked for.
        QTest::newRow("full whois always at the back")
            << 0 << -1 << true
            << QStringList{QStringLiteral("dns::other.com::-"), QStringLiteral("whois::new.com::auto")};
        // With interval 0 the just-looked-up fresh.com is due again and queued; otherwise only
        // new.com is queued.
        QTest::newRow("fresh record with interval 0")
            << -1 << 0 << false
            << QStringList{QStringLiteral("dns::other.com::-"), QStringLiteral("avail::new.com::dns"),
                           QStringLiteral("avail::fresh.com::dns")};
    }
    void queueFinderLookupFollowsSettings()
    {
        QFETCH(int, minimize);
        QFETCH(int, lookupInterval);
        QFETCH(bool, front);
        QFETCH(QStringList, queue);

        test::TempRoots roots;
        Clock::setFixed(fixedNow());
        // Only rows with a value write a setting; -1 leaves the default in place.
        if (minimize >= 0)
            writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), minimize);
        if (lookupInterval >= 0)
            writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Interval"), lookupInterval);

        CDomainFinderData finder;
        finder.InsertName(QStringLiteral("new.com"));
        finder.InsertName(QStringLiteral("fresh.com"));
        finder.UpdateFinderRecord(QStringLiteral("fresh.com"), notFoundAnswer(), kComNetRegistryServer);
        CLookupQueue q;
        // An existing item, so front and back placement can be told apart.
        q.AddToLookupQueue(QStringLiteral("dns"), QStringLiteral("other.com"), QStringLiteral("-"), false);

        QVERIFY(FinderCheckPolicy().Queue(finder, QStringLiteral("new.com"), front, q));
        // Queue returns whether it added an item. fresh.com was looked up at the fixed now, so
        // only interval 0 makes it due.
        QCOMPARE(FinderCheckPolicy().Queue(finder, QStringLiteral("fresh.com"), front, q), lookupInterval == 0);
        // A name that is not in the finder is not queued.
        QVERIFY(!FinderCheckPolicy().Queue(finder, QStringLiteral("absent.com"), front, q));
        QStringList items;
        for (int i = 0; i < q.size(); ++i)
            items << q.at(i);
        QCOMPARE(items, queue);
    }

    void deleteSelectedAndAll()
    {
        CDomainFinderData finder;
        finder.setRecords(
            {QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com"), QStringLiteral("d.com")});
        // Duplicate indexes and indexes outside the list are ignored: {3, 1, 3, 7, -1} removes
        // b.com and d.com, a count of 2.
        QCOMPARE(finder.DeleteSelected({3, 1, 3, 7, -1}), 2);
        QCOMPARE(finder.records(), (QStringList{QStringLiteral("a.com"), QStringLiteral("c.com")}));
        QCOMPARE(finder.DeleteSelected({}), 0);
        QCOMPARE(finder.DeleteAll(), 2);
        QVERIFY(finder.isEmpty());
        QCOMPARE(finder.DeleteAll(), 0);
    }

    void deleteAvailableWithoutAvailableNamesChangesNothing()
    {
        ProgressPrompt prompt;
        CDomainFinderData finder;
        // Only the status field counts: a bare record named Available.com and a registrar called
        // Available do not make a record available.
        const QStringList records{
            QStringLiteral("Available.com"),
            fullRecord(QStringLiteral("taken.com"), QStringLiteral("NA"), 1700000000, 0, QStringLiteral("Available")),
            fullRecord(QStringLiteral("odd.com"), QStringLiteral("Setup Error"), 1700000000)};
        finder.setRecords(records);
        QCOMPARE(finder.DeleteAvailable(), 0);
        QCOMPARE(finder.records(), records);
        QCOMPARE(finder.CopyAvailableNames(), QString());
        // Both operations show their progress title even when nothing matches.
        QCOMPARE(prompt.titles, (QStringList{kDeletingAvailableTitle, kCopyingAvailableTitle}));
    }

    void availableNamesAreCopiedAndDeleted()
    {
        ProgressPrompt prompt;
        CDomainFinderData finder;
        finder.setRecords({fullRecord(QStringLiteral("one.com"), QStringLiteral("Available"), 1700000000),
                           QStringLiteral("two.com"),
                           fullRecord(QStringLiteral("Three.com"), QStringLiteral("available"), 1700000000),
                           fullRecord(QStringLiteral("four.com"), QStringLiteral("NA [Resolves]"), 1700000000)});
        // Status matches ignoring case, so available counts; NA [Resolves] does not. Names keep
        // their own spelling, each followed by CR LF.
        QCOMPARE(finder.CopyAvailableNames(), QStringLiteral("one.com\r\nThree.com\r\n"));
        QCOMPARE(finder.DeleteAvailable(), 2);
        QCOMPARE(namesOf(finder), (QStringList{QStringLiteral("two.com"), QStringLiteral("four.com")}));
    }

    void cancelledDeleteAvailableKeepsTheUnscannedHead()
    {
        ProgressPrompt prompt;
        prompt.cancelAt = 2; // after two records, counted from the last
        CDomainFinderData finder;
        QStringList records;
        for (const char *n : {"a.com", "b.com", "c.com", "d.com", "e.com"})
            records << fullRecord(QString::fromLatin1(n), QStringLiteral("Available"), 1700000000);
        finder.setRecords(records);
        // The scan runs from the last record: e.com and d.com are deleted before the cancel, and
        // the unscanned head a, b, c is kept.
        QCOMPARE(finder.DeleteAvailable(), 2);
        QCOMPARE(namesOf(finder),
                 (QStringList{QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com")}));
        verifyIndex(finder);
    }

    void currentNameFollowsSelection()
    {
        CDomainFinderData finder;
        finder.setRecords(
            {fullRecord(QStringLiteral("one.com"), QStringLiteral("NA"), 1700000000), QStringLiteral("two.com")});
        // No selection and a selection of more than one row give fixed marker names instead of a
        // domain.
        QCOMPARE(finder.currentName(), kNoDomainSelected);
        finder.SetCurrentSelection({0});
        QCOMPARE(finder.currentName(), QStringLiteral("one.com"));
        finder.SetCurrentSelection({0, 1});
        QCOMPARE(finder.currentName(), kMultipleDomainsSelected);
        finder.SetCurrentSelection({});
        QCOMPARE(finder.currentName(), kNoDomainSelected);
    }

    void recordsRoundTripThroughTheListFile()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        finder.InsertName(QStringLiteral("bare.com"));
        finder.InsertName(QStringLiteral("Looked-Up.com"));
        // One bare and one looked-up record, so both forms are stored.
        finder.UpdateFinderRecord(QStringLiteral("looked-up.com"), registryAnswer(), kComNetRegistryServer);

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            ArchiveWriter ar(&buffer);
            finder.Store(ar);
            // flush must succeed before the buffer's bytes are read.
            QVERIFY(ar.flush());
        }
        const QByteArray bytes = buffer.data();
        QCOMPARE(bytes.left(4), QByteArray("\x02\x00\x00\x00", 4)); // the list's count

        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        ArchiveReader reader(&in);
        CDomainFinderData loaded;
        QVERIFY(loaded.Load(reader));
        QCOMPARE(loaded.records(), finder.records());
        QCOMPARE(loaded.FindRecord(QStringLiteral("LOOKED-UP.COM")), 1);

        // A truncated file keeps the records read before the cut.
        QBuffer cut;
        // Cutting 10 bytes breaks the second record: Load returns false but keeps bare.com, read
        // before the cut, together with its index entry.
        cut.setData(bytes.left(bytes.size() - 10));
        cut.open(QIODevice::ReadOnly);
        ArchiveReader cutReader(&cut);
        CDomainFinderData partial;
        QVERIFY(!partial.Load(cutReader));
        QCOMPARE(partial.records(), QStringList{QStringLiteral("bare.com")});
        QCOMPARE(partial.FindRecord(QStringLiteral("bare.com")), 0);
    }
};

QUINTOR_TEST(TestDomainFinder)
#include "test_domain_finder.moc"
