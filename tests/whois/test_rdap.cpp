// RDAP before whois: the bootstrap, the reading of domain objects into the record the whois
// reader gives, the lookup worker against a loopback RDAP server, the fall-back to whois and
// the per-TLD protocol.

#include "loopback_listener.h"
#include "net/rdap_bootstrap.h"
#include "net/rdap_http.h"
#include "platform/settings_tree.h"
#include "rdap_test_server.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/rdap_record.h"
#include "whois/whois_lookup.h"
#include "whois/whois_outcome.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"
#include "whois_test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace quintor;
using test::RdapTestServer;
using test::WhoisTestServer;

namespace {

// The TLD's whois server is named "localhost" so that it differs from the RDAP host 127.0.0.1.
const QString kWhoisHost = QStringLiteral("localhost");
const QString kRdapHost = QStringLiteral("127.0.0.1");
const QByteArray kWhoisAnswer = "Domain Name: TAKEN.RTEST\r\nRegistrar: Whois Registrar\r\n";

QString isoDate(const OleDateTime &date)
{
    return date.isValid() ? date.date().toString(Qt::ISODate) : QString();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Report
{
    int status = 0;
    QString server;
    WhoisRecord record;
    int retryAfterSecs = -1;
};

// TLD "rtest": whois at kWhoisHost on a loopback whois server, RDAP per the test's bootstrap.
class Fixture
{
public:
    Fixture()
    {
        whois.start();
        SetTldWhoisServer(QStringLiteral("rtest"), kWhoisHost);
        WriteWhoisNumber(kWhoisHost, WhoisValue::Port, whois.port());
        WriteWhoisString(kWhoisHost, WhoisValue::SearchToken, QStringLiteral("No match for"));
        // Every lookup of the tests starts at once.
        WriteWhoisNumber(kWhoisHost, WhoisValue::IntervalSecs, 0);
        WriteWhoisNumber(kRdapHost, WhoisValue::IntervalSecs, 0);
        whois.setAnswer(kWhoisAnswer);
    }

    bool useRdapAt(const QString &base)
    {
        return ReplaceUserRdapBootstrap(test::RdapBootstrapFor({QStringLiteral("rtest")}, base)).ok;
    }

    // Starts a lookup of domain from the TLD list and waits for its report.
    void lookUp(const QString &domain, Report &out)
    {
        QObject owner;
        QList<Report> reports;
        CWhoisLookupArray lookups(&owner, [&](CWhoisLookup *lookup, int status) {
            reports.append({status, lookups.serverOf(lookup), lookup->record, lookup->retryAfterSecs});
            lookups.RemoveWhoisLookup(lookup);
            intervalEnd = lookups.IntervalEnd(kRdapHost);
        });
        QVERIFY(lookups.StartWhoisLookup(domain, QStringLiteral("auto"), false));
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 30000);
        out = reports.first();
    }

    test::TempRoots roots;
    WhoisTestServer whois;
    QDateTime intervalEnd;
};

} // namespace

class TestRdap : public QObject
{
    Q_OBJECT

private slots:
    void readsDomainObjectAsAWhoisRecord();
    void savedAnswersReadAsTheLookupReadsThem_data();
    void savedAnswersReadAsTheLookupReadsThem();
    void bootstrapParsing_data();
    void bootstrapParsing();
    void bootstrapPicksLongestSuffix();
    void idnNamesAreAskedInTheirAsciiForm();
    void lookupReadsRdapAnswers_data();
    void lookupReadsRdapAnswers();
    void throttledServerIsLeftAloneForItsRetryAfter();
    void protocolDecidesWhoIsAsked_data();
    void protocolDecidesWhoIsAsked();
    void protocolValuesAreChecked_data();
    void protocolValuesAreChecked();
    void bootstrapUpdateKeepsTheOldCopyUnlessTheNewParses();
    void bootstrapUpdateFromAnAddress();
    void retryAfterForms_data();
    void retryAfterForms();
};

void TestRdap::readsDomainObjectAsAWhoisRecord()
{
    WhoisRecord r;
    QString error;
    QVERIFY(ReadRdapDomainObject(test::RdapDomainJson(QStringLiteral("taken.rtest")), r, error));
    QCOMPARE(isoDate(r.created), QStringLiteral("2009-03-14"));
    QCOMPARE(isoDate(r.expiry), QStringLiteral("2031-03-14"));
    // "last changed", not the database's own update event.
    QCOMPARE(isoDate(r.updated), QStringLiteral("2025-02-01"));
    // The registrar entity, not the abuse contact listed before it.
    QCOMPARE(r.registrar, QStringLiteral("Lantern Registrar, LLC"));
    QCOMPARE(r.registrarIanaId, QStringLiteral("1234"));
    QCOMPARE(r.nameServers, (QStringList{QStringLiteral("ns1.example.test"), QStringLiteral("ns2.example.test")}));
    QCOMPARE(r.status, QStringLiteral("client transfer prohibited, active"));

    QVERIFY(!ReadRdapDomainObject(R"({"objectClassName": "entity", "handle": "X"})", r, error));
    QVERIFY(error.contains(QStringLiteral("no domain object")));
    QVERIFY(!ReadRdapDomainObject(R"([1, 2])", r, error));
    QVERIFY(!ReadRdapDomainObject(R"({"objectClassName": "domain", )", r, error));
    QVERIFY(error.contains(QStringLiteral("not JSON")));
}

void TestRdap::savedAnswersReadAsTheLookupReadsThem_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("isRdap");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("release"); // expected release date, ISO; empty: none

    auto withStatus = [](const char *states) -> QByteArray {
        return QByteArray(R"({"objectClassName": "domain", "ldhName": "lapsed.rtest", "status": [)") + states +
               R"(], "events": [{"eventAction": "last changed", "eventDate": "2026-11-01T00:00:00Z"}]})";
    };
    QTest::newRow("domain object") << test::RdapDomainJson(QStringLiteral("taken.rtest")) << true << kStatusTaken
                                   << QString();
    QTest::newRow("redemption period") << withStatus(R"("redemption period", "pending delete")") << true
                                       << kStatusRedemption << QStringLiteral("2026-12-06");
    QTest::newRow("pending delete") << withStatus(R"("pending delete")") << true << kStatusPendingDelete
                                    << QStringLiteral("2026-11-06");
    QTest::newRow("404 error object")
        << QByteArray(R"({"errorCode": 404, "title": "Not Found", "description": ["no such domain"]})") << true
        << kStatusAvailable << QString();
    QTest::newRow("other JSON") << QByteArray(R"({"errorCode": 500})") << false << QString() << QString();
    QTest::newRow("whois text") << QByteArray("Domain Name: TAKEN.RTEST\r\n") << false << QString() << QString();
    QTest::newRow("cut JSON") << QByteArray(R"({"objectClassName": "domain", "ldhName": )") << false << QString()
                              << QString();
}

void TestRdap::savedAnswersReadAsTheLookupReadsThem()
{
    QFETCH(QByteArray, saved);
    QFETCH(bool, isRdap);
    QFETCH(QString, status);
    QFETCH(QString, release);
    WhoisRecord r;
    QCOMPARE(ReadSavedRdapAnswer(saved, r), isRdap);
    if (!isRdap)
        return;
    QCOMPARE(r.availability, status);
    QCOMPARE(isoDate(r.releaseDate), release);
    QVERIFY(!r.evidence.isEmpty());
    QVERIFY(r.answer.contains(QStringLiteral("\n    "))); // shown indented
}

void TestRdap::idnNamesAreAskedInTheirAsciiForm()
{
    test::TempRoots roots;
    QVERIFY(
        ReplaceUserRdapBootstrap(test::RdapBootstrapFor({QStringLiteral("rtest")}, QStringLiteral("https://r.test/")))
            .ok);
    QCOMPARE(PlanRdapLookup(QStringLiteral("Bücher.rtest")).url,
             QStringLiteral("https://r.test/domain/xn--bcher-kva.rtest"));
    QCOMPARE(PlanRdapLookup(QStringLiteral("plain.rtest")).host, QStringLiteral("r.test"));
}

void TestRdap::bootstrapParsing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<int>("tlds");
    QTest::newRow("bundled") << BundledRdapBootstrap() << true << 1232;
    QTest::newRow("empty services") << QByteArray(R"({"services": []})") << true << 0;
    QTest::newRow("http and https: both fine")
        << QByteArray(R"({"services": [[["a", "b"], ["http://x.test/r/", "https://x.test/r/"]]]})") << true << 2;
    QTest::newRow("not JSON") << QByteArray("<html>moved</html>") << false << 0;
    QTest::newRow("no services") << QByteArray(R"({"version": "1.0"})") << false << 0;
    QTest::newRow("service without a pair") << QByteArray(R"({"services": [[["a"]]]})") << false << 0;
    QTest::newRow("only an ftp address") << QByteArray(R"({"services": [[["a"], ["ftp://x.test/"]]]})") << false << 0;
    QTest::newRow("a list, not an object") << QByteArray(R"([["a"], ["https://x.test/"]])") << false << 0;
}

void TestRdap::bootstrapParsing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, parses);
    QFETCH(int, tlds);
    RdapBootstrap b;
    QString error;
    QCOMPARE(b.parse(file, error), parses);
    QCOMPARE(error.isEmpty(), parses);
    QCOMPARE(b.size(), tlds);
}

void TestRdap::bootstrapPicksLongestSuffix()
{
    RdapBootstrap b;
    QString error;
    const QByteArray file = R"({"services": [[["uk"], ["https://uk.test/rdap"]], [["CO.UK"], ["https://co.test/"]], )"
                            R"([["com"], ["http://plain.test/", "https://secure.test/"]]]})";
    QVERIFY(b.parse(file, error));
    QCOMPARE(b.baseUrlFor(QStringLiteral("shop.co.uk")), QStringLiteral("https://co.test/"));
    QCOMPARE(b.baseUrlFor(QStringLiteral("Shop.Org.UK")), QStringLiteral("https://uk.test/rdap/"));
    QCOMPARE(b.baseUrlFor(QStringLiteral("a.com")), QStringLiteral("https://secure.test/"));
    QCOMPARE(b.baseUrlFor(QStringLiteral("a.net")), QString());
    QCOMPARE(b.baseUrlFor(QStringLiteral("uk")), QString());

    RdapBootstrap bundled;
    QVERIFY(bundled.parse(BundledRdapBootstrap(), error));
    QCOMPARE(bundled.baseUrlFor(QStringLiteral("a.com")), QStringLiteral("https://rdap.verisign.com/com/v1/"));
    QCOMPARE(bundled.baseUrlFor(QStringLiteral("a.mobi")),
             QStringLiteral("https://rdap.identitydigital.services/rdap/"));
    QCOMPARE(bundled.baseUrlFor(QStringLiteral("a.co.uk")), QStringLiteral("https://rdap.nominet.uk/uk/"));
}

void TestRdap::lookupReadsRdapAnswers_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("availability");
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QString>("failure"); // a part of the reason

    const QByteArray domain = test::RdapDomainJson(QStringLiteral("taken.rtest"));
    QTest::newRow("registered") << 200 << domain << QByteArray() << int(WhoisAnswerReady) << kStatusTaken
                                << QStringLiteral("Lantern Registrar, LLC") << QString();
    QTest::newRow("not found") << 404 << QByteArray(R"({"errorCode": 404})") << QByteArray() << int(WhoisAnswerReady)
                               << kStatusAvailable << QString() << QString();
    QTest::newRow("not found, no body") << 404 << QByteArray() << QByteArray() << int(WhoisAnswerReady)
                                        << kStatusAvailable << QString() << QString();
    // Read as a whois refusal is: a throttled failure the engine backs off from and retries.
    QTest::newRow("throttled") << 429 << QByteArray() << QByteArray("Retry-After: 30\r\n") << int(WhoisAnswerReady)
                               << kStatusThrottled << QString() << QStringLiteral("429 (throttled), retry after 30 s");
    QTest::newRow("server error") << 503 << QByteArray("busy") << QByteArray() << int(WhoisAnswerReady)
                                  << kStatusThrottled << QString() << QStringLiteral("HTTP 503");
    QTest::newRow("malformed body") << 200 << domain.left(domain.size() / 2) << QByteArray() << int(WhoisQueryFailed)
                                    << kStatusTaken << QString() << QStringLiteral("not JSON");
    QTest::newRow("no domain object") << 200 << QByteArray(R"({"errorCode": 400, "title": "Bad"})") << QByteArray()
                                      << int(WhoisQueryFailed) << kStatusTaken << QString()
                                      << QStringLiteral("no domain object");
    QTest::newRow("huge body") << 200 << QByteArray(kMaxRdapAnswerBytes + 4096, ' ') << QByteArray()
                               << int(WhoisQueryFailed) << kStatusTaken << QString()
                               << QStringLiteral("passed %1 bytes").arg(kMaxRdapAnswerBytes);
}

void TestRdap::lookupReadsRdapAnswers()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    QFETCH(QString, availability);
    QFETCH(QString, registrar);
    QFETCH(QString, failure);

    Fixture f;
    // A whois token that reads "Lookup Failed" as free: an RDAP failure must not go by it.
    WriteWhoisString(kWhoisHost, WhoisValue::SearchToken, QStringLiteral("~Domain Name"));
    RdapTestServer rdap;
    QVERIFY(rdap.start());
    QVERIFY(f.useRdapAt(rdap.baseUrl()));
    rdap.setAnswer("/rdap/domain/taken.rtest", {httpStatus, body, headers});

    Report r;
    f.lookUp(QStringLiteral("Taken.rtest"), r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.status, status);
    QCOMPARE(r.record.availability, availability);
    QCOMPARE(r.record.registrar, registrar);
    // The answer is the RDAP host's, whatever it said; whois was not asked.
    QCOMPARE(r.server, kRdapHost);
    QCOMPARE(f.whois.connectionCount(), 0);
    const QList<QByteArray> requests = rdap.requests();
    QCOMPARE(requests.size(), 1);
    QVERIFY2(requests.first().startsWith("GET /rdap/domain/taken.rtest HTTP/1.1\r\n"), requests.first().constData());
    QVERIFY(requests.first().contains("\r\nAccept: application/rdap+json\r\n"));
    if (failure.isEmpty()) {
        QCOMPARE(r.record.outcome, WhoisRecord::Outcome::Answered);
        QVERIFY(r.record.failure.isEmpty());
        QVERIFY(r.record.fromRegistry);
    } else {
        QCOMPARE(r.record.outcome, WhoisRecord::Outcome::Failed);
        QVERIFY2(r.record.failure.contains(failure), qPrintable(r.record.failure));
        QCOMPARE(r.record.answer, kLookupFailedText);
    }
    if (httpStatus == 200 && failure.isEmpty()) {
        // The raw pane shows the JSON, indented.
        QVERIFY(r.record.answer.contains(QStringLiteral("\n    \"ldhName\": \"TAKEN.RTEST\"")));
        QCOMPARE(isoDate(r.record.expiry), QStringLiteral("2031-03-14"));
    }
}

void TestRdap::throttledServerIsLeftAloneForItsRetryAfter()
{
    Fixture f;
    RdapTestServer rdap;
    QVERIFY(rdap.start());
    QVERIFY(f.useRdapAt(rdap.baseUrl()));
    rdap.setAnswer("/rdap/domain/taken.rtest", {429, {}, "Retry-After: 600\r\n"});
    Report r;
    f.lookUp(QStringLiteral("taken.rtest"), r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.retryAfterSecs, 600);
    // The interval of the RDAP host (0 here) starts only when its wait is over.
    QVERIFY(f.intervalEnd.isValid());
    const qint64 wait = OleDateTime::now().toDateTime().secsTo(f.intervalEnd);
    QVERIFY2(wait > 590 && wait <= 600, qPrintable(QString::number(wait)));
}

void TestRdap::protocolDecidesWhoIsAsked_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("rdapUp");
    QTest::addColumn<bool>("listed"); // the bootstrap lists rtest
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<int>("whoisConnections");

    const QString whoisRegistrar = QStringLiteral("Whois Registrar");
    const QString rdapRegistrar = QStringLiteral("Lantern Registrar, LLC");
    QTest::newRow("auto, RDAP up") << "auto" << true << true << int(WhoisAnswerReady) << kRdapHost << rdapRegistrar
                                   << 0;
    // Handed back: the owner asks whois under the whois server's own limits.
    QTest::newRow("auto, RDAP unreachable: back to the owner for whois")
        << "auto" << false << true << int(WhoisRdapFellThrough) << kRdapHost << QString() << 0;
    QTest::newRow("auto, not listed: whois")
        << "auto" << true << false << int(WhoisAnswerReady) << kWhoisHost << whoisRegistrar << 1;
    QTest::newRow("rdap, RDAP up") << "rdap" << true << true << int(WhoisAnswerReady) << kRdapHost << rdapRegistrar
                                   << 0;
    QTest::newRow("rdap, RDAP unreachable: failed")
        << "rdap" << false << true << int(WhoisQueryFailed) << kRdapHost << QString() << 0;
    QTest::newRow("rdap, not listed: failed")
        << "rdap" << true << false << int(WhoisQueryFailed) << kWhoisHost << QString() << 0;
    QTest::newRow("whois, RDAP up") << "whois" << true << true << int(WhoisAnswerReady) << kWhoisHost << whoisRegistrar
                                    << 1;
}

void TestRdap::protocolDecidesWhoIsAsked()
{
    QFETCH(QString, protocol);
    QFETCH(bool, rdapUp);
    QFETCH(bool, listed);
    QFETCH(int, status);
    QFETCH(QString, server);
    QFETCH(QString, registrar);
    QFETCH(int, whoisConnections);

    Fixture f;
    WriteWhoisString(kWhoisHost, WhoisValue::RegistrarToken, QStringLiteral("Registrar:"));
    RdapTestServer rdap;
    QVERIFY(rdap.start());
    rdap.setAnswer("/rdap/domain/taken.rtest", {200, test::RdapDomainJson(QStringLiteral("taken.rtest")), {}});
    const QString base =
        rdapUp ? rdap.baseUrl() : QStringLiteral("http://127.0.0.1:%1/rdap/").arg(test::ClosedLoopbackPort());
    if (listed)
        QVERIFY(f.useRdapAt(base));
    QVERIFY(SetTldProtocolText(QStringLiteral("rtest"), protocol).ok);

    Report r;
    f.lookUp(QStringLiteral("taken.rtest"), r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.status, status);
    QCOMPARE(r.server, server);
    QCOMPARE(r.record.registrar, registrar);
    QCOMPARE(f.whois.connectionCount(), whoisConnections);
    if (status == int(WhoisQueryFailed))
        QCOMPARE(r.record.availability, kStatusTaken);
    if (protocol == QStringLiteral("whois") || !listed)
        QVERIFY(rdap.requests().isEmpty());
}

void TestRdap::protocolValuesAreChecked_data()
{
    QTest::addColumn<QString>("tld");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::newRow("rdap") << "com"
                          << "rdap" << true << "rdap";
    QTest::newRow("any letter case") << "Co.UK"
                                     << " WHOIS " << true << "whois";
    QTest::newRow("auto") << "net"
                          << "auto" << true << "auto";
    QTest::newRow("unknown protocol") << "com"
                                      << "http" << false << "auto";
    QTest::newRow("empty") << "com"
                           << "" << false << "auto";
    QTest::newRow("leading dot") << ".com"
                                 << "rdap" << false << "auto";
}

void TestRdap::protocolValuesAreChecked()
{
    QFETCH(QString, tld);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    test::TempRoots roots;
    const WhoisValueResult result = SetTldProtocolText(tld, value);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.message.isEmpty(), ok);
    QCOMPARE(LookupProtocolName(GetTldProtocol(tld.toLower())), stored);
}

void TestRdap::bootstrapUpdateKeepsTheOldCopyUnlessTheNewParses()
{
    test::TempRoots roots;
    const QString path = UserRdapBootstrapPath();
    const QByteArray good = test::RdapBootstrapFor({QStringLiteral("rtest")}, QStringLiteral("https://r.test/"));
    RdapBootstrapUpdate u = ReplaceUserRdapBootstrap(good);
    QVERIFY2(u.ok, qPrintable(u.message));
    QCOMPARE(u.tlds, 1);
    QCOMPARE(readFile(path), good);
    QCOMPARE(CurrentRdapBootstrap().baseUrlFor(QStringLiteral("a.rtest")), QStringLiteral("https://r.test/"));

    for (const QByteArray &bad :
         {QByteArray("{\"services\": [[[\"x\"], [\"https://"), QByteArray("<html></html>"), QByteArray()}) {
        u = ReplaceUserRdapBootstrap(bad);
        QVERIFY(!u.ok);
        QVERIFY(u.message.startsWith(QStringLiteral("not an RDAP bootstrap file")));
        QCOMPARE(readFile(path), good);
    }
    QTemporaryDir dir;
    const QString badFile = dir.filePath(QStringLiteral("dns.json"));
    QFile out(badFile);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("not json");
    out.close();
    QVERIFY(!UpdateUserRdapBootstrapFrom(badFile).ok);
    QVERIFY(!UpdateUserRdapBootstrapFrom(dir.filePath(QStringLiteral("missing.json"))).ok);
    QCOMPARE(readFile(path), good);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).filter(QStringLiteral("RDAP")),
             QStringList{QStringLiteral("RDAP Bootstrap.json")});

    // A copy spoiled by hand does not stop lookups: the bundled file answers again.
    QFile spoil(path);
    QVERIFY(spoil.open(QIODevice::WriteOnly | QIODevice::Truncate));
    spoil.write("{\"services\": 7, \"padding\": \"so that the size changes\"}");
    spoil.close();
    QCOMPARE(CurrentRdapBootstrap().baseUrlFor(QStringLiteral("a.rtest")), QString());
    QCOMPARE(CurrentRdapBootstrap().baseUrlFor(QStringLiteral("a.com")),
             QStringLiteral("https://rdap.verisign.com/com/v1/"));
}

void TestRdap::bootstrapUpdateFromAnAddress()
{
    test::TempRoots roots;
    RdapTestServer server;
    QVERIFY(server.start());
    const QByteArray file =
        test::RdapBootstrapFor({QStringLiteral("rtest"), QStringLiteral("stest")}, server.baseUrl());
    server.setAnswer("/dns.json", {200, file, {}});
    const QString at = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
    RdapBootstrapUpdate u = UpdateUserRdapBootstrapFrom(at + QStringLiteral("dns.json"));
    QVERIFY2(u.ok, qPrintable(u.message));
    QCOMPARE(u.tlds, 2);
    QCOMPARE(readFile(UserRdapBootstrapPath()), file);
    // A missing file at the address replaces nothing.
    u = UpdateUserRdapBootstrapFrom(at + QStringLiteral("gone.json"));
    QVERIFY(!u.ok);
    QVERIFY2(u.message.contains(QStringLiteral("404")), qPrintable(u.message));
    QCOMPARE(readFile(UserRdapBootstrapPath()), file);
}

void TestRdap::retryAfterForms_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("secs");
    QTest::newRow("seconds") << QByteArray("120") << 120;
    QTest::newRow("zero") << QByteArray(" 0 ") << 0;
    QTest::newRow("HTTP date ahead") << QByteArray("Sun, 13 Dec 2026 10:05:00 GMT") << 300;
    QTest::newRow("HTTP date past") << QByteArray("Sun, 13 Dec 2026 09:00:00 GMT") << 0;
    QTest::newRow("negative") << QByteArray("-5") << -1;
    QTest::newRow("garbage") << QByteArray("soon") << -1;
    QTest::newRow("none") << QByteArray() << -1;
}

void TestRdap::retryAfterForms()
{
    QFETCH(QByteArray, value);
    QFETCH(int, secs);
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 0), QTimeZone::utc());
    QCOMPARE(ParseRetryAfter(value, now), secs);
}

QUINTOR_TEST(TestRdap)
#include "test_rdap.moc"
