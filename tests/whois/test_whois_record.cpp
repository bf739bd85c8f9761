// The one reader of whois answers: what it gives must be field for field what the single
// operations give, and the lookup worker must hand it over read with the settings of the
// lookup's start.

#include "platform/settings_tree.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/whois_date.h"
#include "whois/whois_lookup.h"
#include "whois/whois_parser.h"
#include "whois/whois_record.h"
#include "whois/whois_registrar.h"
#include "whois/whois_settings.h"
#include "whois_test_server.h"

#include <QFile>
#include <QSignalSpy>

using namespace quintor;
using test::WhoisTestServer;

namespace {

const QString kRegistrarServer = QStringLiteral("whois.lanternfish-names.example");
// A server without built-in defaults, configured by the test.
const QString kTunedServer = QStringLiteral("whois.tuned.test");

// Reads a fixture as UTF-8 text. A file that cannot be opened gives an empty string, so the
// caller's QVERIFY2 fails and names the file instead of reading an empty answer.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(QUINTOR_FIXTURES_DIR "/whois/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An invalid date maps to an empty string, so an expected column can state "no date" with
// QString(). Valid dates compare as yyyy-MM-dd text, which leaves any time of day out.
QString isoDate(const OleDateTime &date)
{
    return date.isValid() ? date.date().toString(Qt::ISODate) : QString();
}

// Settings of kTunedServer that differ from every default: its own not-found token, clean-up
// tokens, date order and token lists.
void tuneServer()
{
    // Every row of the data test calls this, not only the tuned row. The other rows read the com,
    // uk and jp default servers or kRegistrarServer, never kTunedServer, so these values reach
    // only the tuned row. Alternatives within one token are separated by "|".
    WriteWhoisString(kTunedServer, WhoisValue::SearchToken, QStringLiteral("No such name|~Registrar: Reserved"));
    WriteWhoisString(kTunedServer, WhoisValue::WhoisServerToken, QStringLiteral("Registrar WHOIS Server:"));
    WriteWhoisString(kTunedServer, WhoisValue::CleanupToken1, QStringLiteral("Domain"));
    WriteWhoisString(kTunedServer, WhoisValue::CleanupToken2, QStringLiteral("Name"));
    WriteWhoisString(kTunedServer, WhoisValue::DateFormat, QStringLiteral("mmdd"));
    // The entries in this list are separated by CR LF. "Registrar URL:" is listed before
    // "Registrar:", which is why the tuned row expects the registrar's web address as the
    // registrar.
    WriteWhoisString(kTunedServer, WhoisValue::RegistrarToken, QStringLiteral("Registrar URL:\r\nRegistrar:"));
    WriteWhoisString(kTunedServer, WhoisValue::StatusToken, QStringLiteral("Status:"));
    // The expiry token names the "Updated Date:" line. For that reason the tuned row's expected
    // expiry of 2025-04-10 is the fixture's updated date.
    WriteWhoisString(kTunedServer, WhoisValue::ExpiryDateToken, QStringLiteral("Updated Date:"));
    WriteWhoisString(kTunedServer, WhoisValue::NameServerToken, QStringLiteral("Server:"));
}

// The record as the single operations read it, one call after another.
struct Sequence
{
    QString availability, address, status, registrar, registrarId, format, referral, cleaned;
    OleDateTime expiry, created, updated;
    QStringList nameServers;

    // The steps run in this order because each needs an earlier result. DecideAvailability fills
    // address as an out-parameter. The registrar value is split before the IANA ID is chosen. The
    // date format is read once and then shared by all three date calls, and its final value is
    // what r.dateFormatUsed is compared with.
    Sequence(const QString &answer, const QString &server, bool registry)
    {
        availability = DecideAvailability(answer, server, address);
        status = ExtractField(answer, server, WhoisValue::StatusToken, BuiltInList::Status);
        const RegistrarName name =
            SplitRegistrarName(ExtractField(answer, server, WhoisValue::RegistrarToken, BuiltInList::Registrar));
        registrar = name.name;
        // An ID from a "Registrar IANA ID:" line is preferred. The ID split off the registrar
        // value serves only when no such line gives one.
        registrarId = RegistrarIanaIdOf(answer);
        if (registrarId.isEmpty())
            registrarId = name.id;
        format = GetDateFormat(server);
        ExtractWhoisDate(answer, server, WhoisValue::ExpiryDateToken, BuiltInList::Expiry, expiry, format);
        ExtractWhoisDate(answer, server, WhoisValue::CreatedDateToken, BuiltInList::Created, created, format);
        ExtractWhoisDate(answer, server, WhoisValue::UpdatedDateToken, BuiltInList::Updated, updated, format);
        ExtractNameServers(answer, server, nameServers);
        // A referral is read only for a registry's answer. So the "read as a registrar's" row
        // expects an empty referral from the same com fixture that yields kRegistrarServer when
        // read as a registry's.
        if (registry)
            referral = ExtractReferralServer(answer, server);
        cleaned = CleanupWhoisText(answer, server);
    }
};

} // namespace

class TestWhoisRecord : public QObject
{
    Q_OBJECT

private slots:
    void readsAnswersAsTheSingleOperations_data();
    void readsAnswersAsTheSingleOperations();
    void dateOrderOfOneDateHoldsForTheNext();
    void failureAndPreCheckAnswers();
    void registryDateLabels_data();
    void registryDateLabels();
    void domainRecordAfterHostRecords();
    void workerHandsOverTheRecordReadWithItsStartSettings();
    void workerReadsAFailedQueryAsLookupFailed();
};

// In each row the server column is either a TLD or a full host name, and the test tells the two
// apart by whether it has a dot. Expected values cover only the fields a row is about. Every other
// field is checked against Sequence instead.
void TestWhoisRecord::readsAnswersAsTheSingleOperations_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("server"); // a TLD: its default server
    QTest::addColumn<bool>("registry");
    QTest::addColumn<QString>("availability");
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<int>("nameServers");
    QTest::addColumn<QString>("referral");

    const QString com = QStringLiteral("com");
    // The same com fixture is read twice. Read as a registry's, it gives the referral
    // kRegistrarServer. Read as a registrar's, it gives no referral, while the status, registrar,
    // expiry and both name servers stay the same.
    QTest::newRow("com registry") << "com_registry.txt" << com << true << kStatusTaken << "LANTERNFISH NAMES, LLC"
                                  << "2026-05-12" << 2 << kRegistrarServer;
    QTest::newRow("com registry read as a registrar's")
        << "com_registry.txt" << com << false << kStatusTaken << "LANTERNFISH NAMES, LLC"
        << "2026-05-12" << 2 << QString();
    // The registrar's server has no not-found phrase of its own: the generic phrases read it.
    QTest::newRow("icann registrar") << "icann_registrar.txt" << kRegistrarServer << false << kStatusTaken
                                     << "Lanternfish Names, LLC"
                                     << "2026-05-12" << 2 << QString();
    // The expected uk registrar lacks the "[Tag = ...]" suffix. The tag is split off the name, as
    // the registrar tests show.
    QTest::newRow("uk registry") << "uk_registry.txt" << QStringLiteral("uk") << true << kStatusTaken
                                 << "Lanternfish Names Ltd t/a Lanternfish"
                                 << "2026-05-12" << 2 << QString();
    // The jp row expects no registrar. The test therefore sets no alias for it, and it is one of
    // the two cases allowed an empty status at the end.
    QTest::newRow("jp registry") << "jp_registry.txt" << QStringLiteral("jp") << true << kStatusTaken << QString()
                                 << "2026-05-31" << 2 << QString();
    // The server's own settings instead of the defaults: "~Registrar: Reserved" calls every
    // name free whose answer lacks that text, the registrar list finds the URL first, "Updated Date:" stands for
    // expiry.
    QTest::newRow("icann registrar, tuned server")
        << "icann_registrar.txt" << kTunedServer << true << kStatusAvailable << "https://www.lanternfish-names.example"
        << "2025-04-10" << 3 << kRegistrarServer;
}

// Each row is read twice, once with the fixture's LF line ends and once with CR LF. Each reading
// is compared both with the row's expected values and field by field with Sequence.
void TestWhoisRecord::readsAnswersAsTheSingleOperations()
{
    QFETCH(QString, file);
    QFETCH(QString, server);
    QFETCH(bool, registry);
    QFETCH(QString, availability);
    QFETCH(QString, registrar);
    QFETCH(QString, expiry);
    QFETCH(int, nameServers);
    QFETCH(QString, referral);
    test::TempRoots roots;
    tuneServer();
    // A dotless server value is a TLD and is replaced by that TLD's default server. A value with a
    // dot is used as given.
    if (!server.contains(u'.'))
        server = DefaultServerForTld(server);
    // The alias is stored under the registrar name as the record reports it. The record's
    // registrarAlias must then come back as the alias, or empty when the row expects no registrar.
    if (!registrar.isEmpty())
        SetRegistrarAlias(registrar, QStringLiteral("Alias of the registrar"));

    for (const bool crlf : {false, true}) {
        QString answer = fixture(file);
        QVERIFY2(!answer.isEmpty(), qPrintable(file));
        if (crlf)
            answer.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        // The registry is the server the TLD names; any other server counts as a registrar's.
        const WhoisRecord r = ReadWhoisRecord(answer, server, registry ? server : QStringLiteral("other.test"));
        const Sequence s(answer, server, registry);

        // The first group of checks pins the row's expected values. The second requires every
        // field to equal what the single operations give.
        QCOMPARE(r.availability, availability);
        QCOMPARE(r.registrar, registrar);
        QCOMPARE(isoDate(r.expiry), expiry);
        QCOMPARE(r.nameServers.size(), nameServers);
        QCOMPARE(r.referral, referral);
        QCOMPARE(r.fromRegistry, registry);

        QCOMPARE(r.outcome, WhoisRecord::Outcome::Answered);
        QCOMPARE(r.answer, answer);
        QCOMPARE(r.availability, s.availability);
        QCOMPARE(r.address, s.address);
        QCOMPARE(r.status, s.status);
        QCOMPARE(r.registrar, s.registrar);
        QCOMPARE(r.registrarIanaId, s.registrarId);
        QCOMPARE(r.registrarAlias, registrar.isEmpty() ? QString() : QStringLiteral("Alias of the registrar"));
        QCOMPARE(isoDate(r.expiry), isoDate(s.expiry));
        QCOMPARE(isoDate(r.created), isoDate(s.created));
        QCOMPARE(isoDate(r.updated), isoDate(s.updated));
        QCOMPARE(r.dateFormatUsed, s.format);
        QCOMPARE(r.nameServers, s.nameServers);
        QCOMPARE(r.referral, s.referral);
        QCOMPARE(r.cleaned, s.cleaned);
        // The status may be empty only for the jp fixture or the tuned server. Every other answer
        // must yield a status line.
        QVERIFY(!r.status.isEmpty() || file == QLatin1String("jp_registry.txt") || server == kTunedServer);
    }
}

void TestWhoisRecord::dateOrderOfOneDateHoldsForTheNext()
{
    test::TempRoots roots;
    const QString server = QStringLiteral("whois.dates.test");
    // 25/12 can only be day first; the ambiguous dates after it are then read day first too,
    // and an order given by the server stays until a date shows another.
    const QString answer = QStringLiteral("Expiry Date: 25/12/2026\nCreation Date: 05/04/2010\n"
                                          "Last Updated: 03/02/2025\n");
    // The server's name is given as the registry, and "whois.dates.test" has no stored date
    // format. So the order comes only from the dates in the answer.
    WhoisRecord r = ReadWhoisRecord(answer, server, server);
    QCOMPARE(isoDate(r.expiry), QStringLiteral("2026-12-25"));
    QCOMPARE(isoDate(r.created), QStringLiteral("2010-04-05"));
    QCOMPARE(isoDate(r.updated), QStringLiteral("2025-02-03"));
    QCOMPARE(r.dateFormatUsed, QStringLiteral("ddmm"));

    // With a stored "mmdd" order and no date that can only be day first, the ambiguous dates
    // follow the stored order. 05/04/2010 reads as 2010-05-04, where the first answer read it as
    // 2010-04-05.
    WriteWhoisString(server, WhoisValue::DateFormat, QStringLiteral("mmdd"));
    r = ReadWhoisRecord(QStringLiteral("Creation Date: 05/04/2010\nLast Updated: 03/02/2025\n"), server, server);
    QCOMPARE(isoDate(r.created), QStringLiteral("2010-05-04"));
    QCOMPARE(isoDate(r.updated), QStringLiteral("2025-03-02"));
    QCOMPARE(r.dateFormatUsed, QStringLiteral("mmdd"));
}

void TestWhoisRecord::failureAndPreCheckAnswers()
{
    test::TempRoots roots;
    const QString com = DefaultServerForTld(QStringLiteral("com"));

    // The fixed failure text is read as a Failed outcome with availability taken and address "-".
    // The cleaned text is the failure text unchanged.
    const WhoisRecord failed = ReadWhoisRecord(kLookupFailedText, com, com);
    QCOMPARE(failed.outcome, WhoisRecord::Outcome::Failed);
    QCOMPARE(failed.availability, kStatusTaken);
    QCOMPARE(failed.cleaned, kLookupFailedText);
    QCOMPARE(failed.address, QStringLiteral("-"));

    const WhoisRecord resolved = ReadWhoisRecord(
        ResolvesAnswerText(QStringLiteral("x.com"), QStringLiteral("192.0.2.7")), QStringLiteral("dns"), com);
    QCOMPARE(resolved.outcome, WhoisRecord::Outcome::Resolved);
    QCOMPARE(resolved.availability, kStatusResolves);
    QCOMPARE(resolved.address, QStringLiteral("192.0.2.7"));
    QVERIFY(resolved.nameServers.isEmpty());
    QVERIFY(!resolved.expiry.isValid());
}

// Each row uses the TLD's default server and that registry's own date labels. An expected empty
// string means the answer has no date of that kind.
void TestWhoisRecord::registryDateLabels_data()
{
    QTest::addColumn<QString>("tld");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("updated");

    // The .de answer has two "Changed:" lines. The expected updated date is the first, 2011-03-30,
    // from the domain's own part, not the one under [Tech-C]. There is no created date.
    QTest::newRow("de") << "de"
                        << "Domain: lanternfish.de\nNserver: ns1.host.example\nStatus: connect\n"
                           "Changed: 2011-03-30T19:36:27+02:00\n\n[Tech-C]\nChanged: 2017-06-05T17:55:26+02:00\n"
                        << QString() << "2011-03-30";
    QTest::newRow("se") << "se"
                        << "domain:           lanternfish.se\ncreated:          2008-10-20\n"
                           "modified:         2017-09-18\nexpires:          2026-10-20\n"
                        << "2008-10-20"
                        << "2017-09-18";
    // The .jp dates use slashes, and the updated line carries a time and zone, yet only the date
    // 2023-07-31 is expected.
    QTest::newRow("jp") << "jp"
                        << "[Domain Name]                   LANTERNFISH.JP\n"
                           "[Registered Date]               2005/05/30\n"
                           "[Last Update]                   2023/07/31 12:30:39 (JST)\n"
                        << "2005-05-30"
                        << "2023-07-31";
    QTest::newRow("edu") << "edu"
                         << "Domain record activated:    15-Jul-1985\n"
                            "Domain record last updated: 30-Jun-2020\nDomain expires:             31-Jul-2027\n"
                         << "1985-07-15"
                         << "2020-06-30";
    // The .ie registration date spells the month in full, 21-March-2002. The answer has no updated
    // line, so the updated date is empty.
    QTest::newRow("ie") << "ie"
                        << "domain:       lanternfish.ie\nregistration: 21-March-2002\n"
                           "renewal:      21-March-2027\n"
                        << "2002-03-21" << QString();
}

void TestWhoisRecord::registryDateLabels()
{
    QFETCH(QString, tld);
    QFETCH(QString, answer);
    QFETCH(QString, created);
    QFETCH(QString, updated);
    test::TempRoots roots;
    const QString server = DefaultServerForTld(tld);
    const WhoisRecord r = ReadWhoisRecord(answer, server, server);
    QCOMPARE(isoDate(r.created), created);
    QCOMPARE(isoDate(r.updated), updated);
}

void TestWhoisRecord::domainRecordAfterHostRecords()
{
    // Asked without the "domain" keyword, the .com registry lists every host record whose name
    // starts with the domain's before the domain's own record; the registrar, the referral and
    // the dates are the domain's own.
    test::TempRoots roots;
    const QString com = DefaultServerForTld(QStringLiteral("com"));
    const QString answer =
        QStringLiteral("Whois Server Version 2.0\n\n"
                       "   Server Name: LANTERNFISH.COM.SPOOF.EXAMPLE\n   IP Address: 192.0.2.9\n"
                       "   Registrar: SPOOF REGISTRAR, INC.\n   Whois Server: whois.spoof.example\n\n"
                       "   Domain Name: LANTERNFISH.COM\n   Registrar: LANTERNFISH NAMES, LLC\n"
                       "   Whois Server: whois.lanternfish-names.example\n   Name Server: NS1.HOST.EXAMPLE\n"
                       "   Name Server: NS2.HOST.EXAMPLE\n   Updated Date: 10-apr-2006\n   Creation Date: 15-sep-1997\n"
                       "   Expiration Date: 14-sep-2027\n");
    // The registrar, the referral and the name servers come from the block after "Domain Name:",
    // not from the host record before it. The lower-case month of 10-apr-2006 still reads as
    // 2006-04-10.
    const WhoisRecord r = ReadWhoisRecord(answer, com, com);
    QCOMPARE(r.availability, kStatusTaken);
    QCOMPARE(r.registrar, QStringLiteral("LANTERNFISH NAMES, LLC"));
    QCOMPARE(r.referral, QStringLiteral("whois.lanternfish-names.example"));
    QCOMPARE(r.nameServers, (QStringList{QStringLiteral("NS1.HOST.EXAMPLE"), QStringLiteral("NS2.HOST.EXAMPLE")}));
    QCOMPARE(isoDate(r.updated), QStringLiteral("2006-04-10"));

    // Host records alone (no record of the domain itself) are read as they stand.
    const WhoisRecord hostsOnly = ReadWhoisRecord(answer.left(answer.indexOf(u"   Domain Name:")), com, com);
    QCOMPARE(hostsOnly.registrar, QStringLiteral("SPOOF REGISTRAR, INC"));
}

void TestWhoisRecord::workerHandsOverTheRecordReadWithItsStartSettings()
{
    test::TempRoots roots;
    WhoisTestServer server;
    QVERIFY(server.start());
    const QString host = QStringLiteral("127.0.0.1");
    SetTldWhoisServer(QStringLiteral("rtest"), host);
    WriteWhoisNumber(host, WhoisValue::Port, server.port());
    WriteWhoisString(host, WhoisValue::SearchToken, QStringLiteral("No match for"));
    WriteWhoisString(host, WhoisValue::WhoisServerToken, QStringLiteral("Whois Server:"));
    // A 300 ms delay keeps the query in flight while the settings below are rewritten.
    server.setAnswerDelay(300);
    server.setAnswer("Domain Name: TAKEN.RTEST\r\nRegistrar: Example Registrar\r\n"
                     "Registry Expiry Date: 2027-03-05T04:00:00Z\r\nName Server: NS1.HOST.TEST\r\n"
                     "Whois Server: registrar.test\r\n");

    QObject owner;
    QList<WhoisRecord> records;
    // The callback copies the record out of the lookup before removing the lookup from the array.
    // The test reads only the copies afterwards.
    CWhoisLookupArray lookups(&owner, [&](CWhoisLookup *lookup, int status) {
        QCOMPARE(status, int(WhoisAnswerReady));
        records.append(lookup->record);
        lookups.RemoveWhoisLookup(lookup);
    });
    QVERIFY(lookups.StartWhoisLookup(QStringLiteral("taken.rtest"), QStringLiteral("auto"), false));
    // Settings changed while the query runs do not reach the worker: it reads the answer
    // with what the owner handed it at the start.
    WriteWhoisString(host, WhoisValue::SearchToken, QStringLiteral("Domain Name:"));
    WriteWhoisString(host, WhoisValue::RegistrarToken, QStringLiteral("Domain Name:"));
    // QTRY_COMPARE_WITH_TIMEOUT keeps the event loop running, up to 10 seconds, so the worker's
    // report can reach the callback.
    QTRY_COMPARE_WITH_TIMEOUT(records.size(), 1, 10000);
    const WhoisRecord &r = records.first();
    QCOMPARE(r.outcome, WhoisRecord::Outcome::Answered);
    QCOMPARE(r.availability, kStatusTaken);
    QCOMPARE(r.registrar, QStringLiteral("Example Registrar"));
    QCOMPARE(isoDate(r.expiry), QStringLiteral("2027-03-05"));
    QCOMPARE(r.nameServers, QStringList{QStringLiteral("NS1.HOST.TEST")});
    QCOMPARE(r.referral, QStringLiteral("registrar.test"));
    // fromRegistry is true because the lookup went to the server listed for the TLD. That is also
    // why the "Whois Server:" line gives a referral here.
    QVERIFY(r.fromRegistry);
    QVERIFY(r.failure.isEmpty());

    // Another server (a registrar's, reached here through its web-script setting) is not the
    // TLD's: its answer names no referral to follow.
    const QString other = QStringLiteral("whois.other.test");
    // The HttpProxy value is a URL template with {D}, aimed at the same local server, which serves
    // the same canned answer.
    WriteWhoisString(other, WhoisValue::HttpProxy, QStringLiteral("http://%1:%2/w?d={D}").arg(host).arg(server.port()));
    WriteWhoisString(other, WhoisValue::WhoisServerToken, QStringLiteral("Whois Server:"));
    QVERIFY(lookups.StartWhoisLookup(QStringLiteral("again.rtest"), other, false));
    QTRY_COMPARE_WITH_TIMEOUT(records.size(), 2, 10000);
    QCOMPARE(records.at(1).registrar, QStringLiteral("Example Registrar"));
    // The answer still carries a "Whois Server: registrar.test" line, but a non-registry server's
    // answer yields no referral.
    QVERIFY(records.at(1).referral.isEmpty());
    QVERIFY(!records.at(1).fromRegistry);
}

void TestWhoisRecord::workerReadsAFailedQueryAsLookupFailed()
{
    test::TempRoots roots;
    // A port nobody listens on: the server is gone again before the query connects.
    WhoisTestServer gone;
    // Starting and then stopping the server gives a port that was free a moment ago, so connecting
    // to it fails.
    QVERIFY(gone.start());
    const quint16 port = gone.port();
    gone.stop();
    const QString host = QStringLiteral("127.0.0.1");
    SetTldWhoisServer(QStringLiteral("ftest"), host);
    WriteWhoisNumber(host, WhoisValue::Port, port);
    // The expected available status depends on this token being found in the failure text that the
    // worker puts in the record.
    WriteWhoisString(host, WhoisValue::SearchToken, QStringLiteral("Lookup Failed"));

    QObject owner;
    QList<std::pair<int, WhoisRecord>> reports;
    CWhoisLookupArray lookups(&owner, [&](CWhoisLookup *lookup, int status) {
        reports.append({status, lookup->record});
        lookups.RemoveWhoisLookup(lookup);
    });
    QVERIFY(lookups.StartWhoisLookup(QStringLiteral("down.ftest"), QString(), true));
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 10000);
    // A failed query is reported with WhoisQueryFailed, not WhoisAnswerReady. The record still
    // carries the fixed failure text as both the answer and the cleaned text, and a non-empty
    // failure.
    QCOMPARE(reports.first().first, int(WhoisQueryFailed));
    const WhoisRecord &r = reports.first().second;
    QCOMPARE(r.outcome, WhoisRecord::Outcome::Failed);
    QCOMPARE(r.answer, kLookupFailedText);
    QCOMPARE(r.cleaned, kLookupFailedText);
    // Read with the server's settings like any answer: here its token names the failure text.
    QCOMPARE(r.availability, kStatusAvailable);
    QVERIFY(!r.failure.isEmpty());
}

QUINTOR_TEST(TestWhoisRecord)
#include "test_whois_record.moc"
