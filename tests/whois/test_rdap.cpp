// RDAP before whois: the bootstrap, the reading of domain objects into the record the whois
// reader gives, the lookup worker against loopback RDAP servers (well-behaved and hostile), the
// fall-back to whois and the per-TLD protocol.

#include "hostile_http_server.h"
#include "loopback_listener.h"
#include "net/rdap_bootstrap.h"
#include "net/rdap_http.h"
#include "platform/settings_keys.h"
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

#include <memory>

using namespace quintor;
using test::HostileHttpServer;
using test::RdapTestServer;
using test::WhoisTestServer;

namespace {

// The TLD's whois server is named "localhost" so that it differs from the RDAP host 127.0.0.1.
const QString kWhoisHost = QStringLiteral("localhost");
// Every RDAP test service listens on this loopback address, and lookups that asked RDAP report it
// as their server. The rows compare the reported server against it to tell an RDAP answer from a
// whois one, which only works because the whois host is spelled "localhost".
const QString kRdapHost = QStringLiteral("127.0.0.1");
// Canned whois reply for the loopback whois server. It carries a "Registrar:" line, which the
// protocol rows read as "Whois Registrar" once they set a registrar token, and it does not contain
// the fixture's search token "No match for".
const QByteArray kWhoisAnswer = "Domain Name: TAKEN.RTEST\r\nRegistrar: Whois Registrar\r\n";

// Reduces a date to its ISO day, or to an empty string when the date is invalid. Rows can then
// give an expected date as plain text, with an empty cell meaning "no date".
QString isoDate(const OleDateTime &date)
{
    return date.isValid() ? date.date().toString(Qt::ISODate) : QString();
}

// Reads the whole file, or returns an empty array when the file cannot be opened. A missing
// bootstrap copy then compares unequal to any non-empty expected content instead of failing the
// test outright.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the lookup callback captured for one finished lookup. It is filled by value before the
// lookup is removed, so the tests can read it after the lookup object is gone.
struct Report
{
    // The status code the lookup array passed to the callback, for example WhoisAnswerReady,
    // WhoisRdapFellThrough or WhoisQueryFailed; the rows compare it as an int.
    int status = 0;
    // The host the lookup array names for the lookup: kRdapHost for lookups that asked RDAP (or
    // handed back), kWhoisHost for those that asked whois or failed before asking.
    QString server;
    WhoisRecord record;
    // Stays -1 unless the lookup set it; the throttling test expects the seconds of a Retry-After
    // header here.
    int retryAfterSecs = -1;
};

// TLD "rtest": whois at kWhoisHost on a loopback whois server, RDAP per the test's bootstrap.
class Fixture
{
public:
    // The members are constructed before this body runs, in declaration order: roots first, then
    // the whois server. The settings written here are keyed by host name, so the whois host and
    // the RDAP host each get their own values.
    Fixture()
    {
        // The server must be listening before its port can be stored for kWhoisHost.
        whois.start();
        // Points TLD "rtest" at the host name "localhost"; the port, search token and interval
        // below are all stored under that name.
        SetTldWhoisServer(QStringLiteral("rtest"), kWhoisHost);
        WriteWhoisNumber(kWhoisHost, WhoisValue::Port, whois.port());
        // Tests that need a different token overwrite this after the Fixture is built, as the
        // answer-reading tests do with "~Domain Name".
        WriteWhoisString(kWhoisHost, WhoisValue::SearchToken, QStringLiteral("No match for"));
        // Every lookup of the tests starts at once.
        WriteWhoisNumber(kWhoisHost, WhoisValue::IntervalSecs, 0);
        // The RDAP host has its own interval setting, separate from the whois host's, so neither
        // host delays the first lookup of a test.
        WriteWhoisNumber(kRdapHost, WhoisValue::IntervalSecs, 0);
        whois.setAnswer(kWhoisAnswer);
    }

    // Installs a user bootstrap that lists only "rtest", with base as its service URL. It returns
    // whether ReplaceUserRdapBootstrap accepted the file, so callers wrap it in QVERIFY.
    bool useRdapAt(const QString &base)
    {
        return ReplaceUserRdapBootstrap(test::RdapBootstrapFor({QStringLiteral("rtest")}, base)).ok;
    }

    // Starts a lookup of domain from the TLD list and waits for its report.
    void lookUp(const QString &domain, Report &out)
    {
        // Parent of the lookup array for this call only; both go out of scope when lookUp returns.
        QObject owner;
        QList<Report> reports;
        // Runs once for each finished lookup. In order, it records the report, removes the lookup,
        // and then reads the RDAP host's interval end from the array.
        CWhoisLookupArray lookups(&owner, [&](CWhoisLookup *lookup, int status) {
            // All fields are read here, before RemoveWhoisLookup; the lookup pointer is not used
            // after the removal.
            reports.append({status, lookups.serverOf(lookup), lookup->record, lookup->retryAfterSecs});
            lookups.RemoveWhoisLookup(lookup);
            // Read after the removal, so it reflects any wait the finished lookup set on
            // kRdapHost, such as a Retry-After. The throttling test checks this value.
            intervalEnd = lookups.IntervalEnd(kRdapHost);
        });
        // QVERIFY and QTRY_COMPARE return only from lookUp, not from the calling test. That is why
        // every caller checks QTest::currentTestFailed before reading out.
        QVERIFY(lookups.StartWhoisLookup(domain, QStringLiteral("auto"), false));
        // Spins the event loop until exactly one report has arrived, or 30 seconds have passed.
        // The hostile rows set a 2-second query deadline, well inside this limit.
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 30000);
        out = reports.first();
    }

    // Declared first, so it is constructed before the whois server and destroyed after it.
    test::TempRoots roots;
    WhoisTestServer whois;
    // Set by the callback; stays invalid if no lookup finishes.
    QDateTime intervalEnd;
};

// How a hostile RDAP service misbehaves.
enum class Hostile {
    // Rows store these values as int and the test casts them back. Each value needs a case in the
    // switch of hostileRdapServersFailTheLookup, or that row sets nothing up.
    Silent,
    // Headers promise 100000 bytes, but the body only starts with "{", so the read runs into the
    // query deadline.
    Drip,
    EndlessBody,
    // Promises a Content-Length of 104857600, that is 100 × 1048576 bytes, far past
    // kMaxRdapAnswerBytes.
    HundredMegabytes,
    HtmlPage,
    NotHttp,
    // 32 × 1024 × 1024 spaces sent gzip-compressed with a Content-Encoding header.
    GzipBomb,
    RedirectLoop,
    RedirectToFile,
    RedirectToFtp,
    RedirectToGopher,
    RedirectToMetadata,
    // The same target as RedirectToMetadata, with the host written as a single decimal number.
    RedirectToMetadataAsNumber,
    // These redirect to a second loopback server on another port (the "away" cases), or to another
    // path of the same server (the "within" case).
    RedirectAwayToErrorObject404,
    RedirectAwayToEmpty404,
    RedirectAwayToDomainObject,
    RedirectWithinToErrorObject404,
};

} // namespace

// QtTest runs each *_data slot to fill a table, then runs its namesake once for each row of that
// table.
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
    void hostileRdapServersFailTheLookup_data();
    void hostileRdapServersFailTheLookup();
    void redirectTargetsByNetwork_data();
    void redirectTargetsByNetwork();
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
    // test::RdapDomainJson builds the fixture domain object; the expected values below are the
    // ones it holds for taken.rtest.
    QVERIFY(ReadRdapDomainObject(test::RdapDomainJson(QStringLiteral("taken.rtest")), r, error));
    QCOMPARE(isoDate(r.created), QStringLiteral("2009-03-14"));
    QCOMPARE(isoDate(r.expiry), QStringLiteral("2031-03-14"));
    // "last changed", not the database's own update event.
    QCOMPARE(isoDate(r.updated), QStringLiteral("2025-02-01"));
    // The registrar entity, not the abuse contact listed before it.
    QCOMPARE(r.registrar, QStringLiteral("Lantern Registrar, LLC"));
    QCOMPARE(r.registrarIanaId, QStringLiteral("1234"));
    QCOMPARE(r.nameServers, (QStringList{QStringLiteral("ns1.example.test"), QStringLiteral("ns2.example.test")}));
    // The status values come back in lower case, joined by ", ", in the order the object lists
    // them.
    QCOMPARE(r.status, QStringLiteral("client transfer prohibited, active"));

    // Valid JSON of another object class is refused, and the error names the missing domain
    // object.
    QVERIFY(!ReadRdapDomainObject(R"({"objectClassName": "entity", "handle": "X"})", r, error));
    QVERIFY(error.contains(QStringLiteral("no domain object")));
    // A top-level JSON array is refused as well; its error text is not checked here.
    QVERIFY(!ReadRdapDomainObject(R"([1, 2])", r, error));
    // Truncated JSON fails with an error that says the input is not JSON.
    QVERIFY(!ReadRdapDomainObject(R"({"objectClassName": "domain", )", r, error));
    QVERIFY(error.contains(QStringLiteral("not JSON")));
}

void TestRdap::savedAnswersReadAsTheLookupReadsThem_data()
{
    QTest::addColumn<QByteArray>("saved");
    // Several rows give the domain column in a different case, in Unicode or with a final dot, to
    // show how the name check compares names.
    QTest::addColumn<QString>("domain"); // the name asked; empty: not checked
    QTest::addColumn<bool>("isRdap");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QString>("release"); // expected release date, ISO; empty: none
    QTest::addColumn<QString>("failure"); // a part of the reason; empty: the answer settles the name

    const QString taken = QStringLiteral("taken.rtest");
    const QString lantern = QStringLiteral("Lantern Registrar, LLC");
    const QByteArray domain = test::RdapDomainJson(taken);
    // Builds a domain object for lapsed.rtest with the given status values and one last-changed
    // event on 2026-11-01. The expected release dates follow from that: 2026-12-06 for redemption
    // period is 35 days later, and 2026-11-06 for pending delete alone is 5 days later.
    auto withStatus = [](const char *states) -> QByteArray {
        return QByteArray(R"({"objectClassName": "domain", "ldhName": "lapsed.rtest", "status": [)") + states +
               R"(], "events": [{"eventAction": "last changed", "eventDate": "2026-11-01T00:00:00Z"}]})";
    };
    // A domain object whose only entity is a registrar with a version 4.0 vCard plus the given
    // properties; the vCard rows use it.
    auto withRegistrarCard = [](const char *properties) -> QByteArray {
        return QByteArray(R"({"objectClassName": "domain", "ldhName": "taken.rtest", "entities": [)"
                          R"({"roles": ["registrar"], "vcardArray": ["vcard", [["version", {}, "text", "4.0"], )") +
               properties + "]]}]}";
    };
    // Each loop pass opens `{"a": `. A "1" and 10000 closing braces then complete valid JSON that
    // is 10000 levels deep, which the reader must refuse rather than recurse through.
    QByteArray deepObjects;
    for (int i = 0; i < 10000; ++i)
        deepObjects += R"({"a": )";
    deepObjects += "1" + QByteArray(10000, '}');

    // An empty domain column means the name check is skipped, so only the content of the object
    // decides.
    QTest::newRow("domain object") << domain << QString() << true << kStatusTaken << lantern << QString() << QString();
    QTest::newRow("redemption period") << withStatus(R"("redemption period", "pending delete")") << QString() << true
                                       << kStatusRedemption << QString() << QStringLiteral("2026-12-06") << QString();
    QTest::newRow("pending delete") << withStatus(R"("pending delete")") << QString() << true << kStatusPendingDelete
                                    << QString() << QStringLiteral("2026-11-06") << QString();
    // A 404 error object is read as "available" only when the asked name is given, and it carries
    // no failure.
    QTest::newRow("404 error object")
        << QByteArray(R"({"errorCode": 404, "title": "Not Found", "description": ["no such domain"]})") << taken << true
        << kStatusAvailable << QString() << QString() << QString();
    // Whois text is not RDAP: ReadSavedRdapAnswer returns false, and the test returns before
    // checking any field.
    QTest::newRow("whois text") << QByteArray("Domain Name: TAKEN.RTEST\r\n") << QString() << false << QString()
                                << QString() << QString() << QString();
    // Together with the white-space row below, this shows that a brace further into the text does
    // not make it JSON, while leading blanks before an object are skipped.
    QTest::newRow("whois text with a brace further on")
        << QByteArray("% terms {see below}\r\nDomain Name: TAKEN.RTEST\r\n") << QString() << false << QString()
        << QString() << QString() << QString();

    // A domain object decides; an error code beside it is stray.
    QTest::newRow("domain object with a stray errorCode 404")
        << QByteArray(domain).replace(0, 1, "{\"errorCode\": 404, ") << taken << true << kStatusTaken << lantern
        << QString() << QString();
    QTest::newRow("white space before the object")
        << QByteArray(" \r\n\t" + domain) << taken << true << kStatusTaken << lantern << QString() << QString();

    // JSON that is no RDAP answer settles nothing, and is never read as whois text.
    QTest::newRow("cut JSON") << QByteArray(R"({"objectClassName": "domain", "ldhName": )") << QString() << true
                              << kStatusBadAnswer << QString() << QString() << QStringLiteral("not JSON");
    // Only the first half of the fixture's bytes, so the JSON ends inside the object.
    QTest::newRow("domain object cut in half") << domain.left(domain.size() / 2) << taken << true << kStatusBadAnswer
                                               << QString() << QString() << QStringLiteral("not JSON");
    QTest::newRow("objects nested 10,000 deep") << deepObjects << QString() << true << kStatusBadAnswer << QString()
                                                << QString() << QStringLiteral("too deeply nested");
    // The leading newline shows that the depth limit still applies after skipped white space.
    QTest::newRow("arrays nested 10,000 deep")
        << QByteArray("\n" + QByteArray(10000, '[') + QByteArray(10000, ']')) << QString() << true << kStatusBadAnswer
        << QString() << QString() << QStringLiteral("too deeply nested");
    // A top-level array counts as an RDAP answer (isRdap is true) but fails with "JSON array"
    // instead of being read as whois text.
    QTest::newRow("a JSON array") << QByteArray(R"([{"objectClassName": "domain", "ldhName": "taken.rtest"}])")
                                  << QString() << true << kStatusBadAnswer << QString() << QString()
                                  << QStringLiteral("JSON array");
    // Without objectClassName, an object is not taken as a domain, even though it has an ldhName.
    QTest::newRow("an object of no class")
        << QByteArray(R"({"ldhName": "taken.rtest"})") << QString() << true << kStatusBadAnswer << QString()
        << QString() << QStringLiteral("no domain object");
    QTest::newRow("a nameserver object") << QByteArray(R"({"objectClassName": "nameserver", "ldhName": "taken.rtest"})")
                                         << taken << true << kStatusBadAnswer << QString() << QString()
                                         << QStringLiteral("\"nameserver\" object");
    // A 503 error object reads as throttled and retryable, not as a bad answer.
    QTest::newRow("error object of a server error")
        << QByteArray(R"({"errorCode": 503, "title": "Busy"})") << QString() << true << kStatusThrottled << QString()
        << QString() << QStringLiteral("errorCode 503: Busy");
    QTest::newRow("error object of a bad query")
        << QByteArray(R"({"errorCode": 400})") << QString() << true << kStatusBadAnswer << QString() << QString()
        << QStringLiteral("errorCode 400");
    // A 404 whose description mentions the bootstrap comes from a service that does not know the
    // TLD, so it cannot settle the name as free.
    QTest::newRow("404 of a service that does not know the TLD")
        << QByteArray(R"({"errorCode": 404, "title": "Not Found", "description": ["TLD not found in IANA bootstrap"]})")
        << taken << true << kStatusBadAnswer << QString() << QString() << QStringLiteral("bootstrap");

    // The object must be the one of the name asked.
    QTest::newRow("another name's domain object")
        << test::RdapDomainJson(QStringLiteral("other.rtest")) << taken << true << kStatusBadAnswer << QString()
        << QString() << QStringLiteral("for OTHER.RTEST, not for taken.rtest");
    // With no name asked, another name's domain object is read as it stands.
    QTest::newRow("another name's, no name asked") << test::RdapDomainJson(QStringLiteral("other.rtest")) << QString()
                                                   << true << kStatusTaken << lantern << QString() << QString();
    // The name check ignores letter case and a final dot.
    QTest::newRow("the name asked in another letter case, with a final dot")
        << domain << QStringLiteral("Taken.RTEST.") << true << kStatusTaken << lantern << QString() << QString();
    // The name asked in Unicode matches the ASCII ldhName of the same name. The row below shows
    // the reverse direction, with only a unicodeName in the object.
    QTest::newRow("IDN asked in Unicode, named in ASCII")
        << QByteArray(R"({"objectClassName": "domain", "ldhName": "xn--bcher-kva.rtest"})")
        << QStringLiteral("Bücher.rtest") << true << kStatusTaken << QString() << QString() << QString();
    QTest::newRow("IDN asked in ASCII, named only in Unicode")
        << QByteArray(R"({"objectClassName": "domain", "unicodeName": "BÜCHER.rtest"})")
        << QStringLiteral("xn--bcher-kva.rtest") << true << kStatusTaken << QString() << QString() << QString();
    // A domain object with neither ldhName nor unicodeName cannot be checked against the name
    // asked, so it fails.
    QTest::newRow("a domain object naming no domain")
        << QByteArray(R"({"objectClassName": "domain"})") << taken << true << kStatusBadAnswer << QString() << QString()
        << QStringLiteral("names no domain");

    // The registrar's vCard: its full name, else its organisation.
    QTest::newRow("registrar card with org only")
        << withRegistrarCard(R"(["org", {}, "text", "Org Only Registrar Ltd"])") << taken << true << kStatusTaken
        << QStringLiteral("Org Only Registrar Ltd") << QString() << QString();
    // An fn that is only a blank is passed over, and an org given as a list yields its first
    // element.
    QTest::newRow("registrar card with an empty fn and a structured org")
        << withRegistrarCard(R"(["fn", {}, "text", " "], ["org", {}, "text", ["Unit Registrar AG", "Sales"]])") << taken
        << true << kStatusTaken << QStringLiteral("Unit Registrar AG") << QString() << QString();

    // Fields of the wrong type are passed over, not trusted.
    QTest::newRow("fields of the wrong type")
        << QByteArray(R"({"objectClassName": "domain", "ldhName": "taken.rtest", "events": 5, "entities": {"a": [1]},)"
                      R"( "nameservers": "ns1.x", "status": [1, null, {"x": 2}], "unicodeName": 7})")
        << taken << true << kStatusTaken << QString() << QString() << QString();
}

void TestRdap::savedAnswersReadAsTheLookupReadsThem()
{
    QFETCH(QByteArray, saved);
    QFETCH(QString, domain);
    QFETCH(bool, isRdap);
    QFETCH(QString, status);
    QFETCH(QString, registrar);
    QFETCH(QString, release);
    QFETCH(QString, failure);
    WhoisRecord r;
    // Returns whether the bytes are an RDAP answer at all; the fields of r are checked only when
    // they are.
    QCOMPARE(ReadSavedRdapAnswer(saved, r, domain), isRdap);
    if (!isRdap)
        return;
    QCOMPARE(r.availability, status);
    QCOMPARE(r.registrar, registrar);
    QCOMPARE(isoDate(r.releaseDate), release);
    // Every RDAP reading, settled or failed, leaves non-empty evidence.
    QVERIFY(!r.evidence.isEmpty());
    // The read-as line starts with "Read as: " followed by the availability, failed rows included.
    QVERIFY(r.readAsLine().startsWith(QStringLiteral("Read as: ") + status));
    if (failure.isEmpty()) {
        QCOMPARE(r.outcome, WhoisRecord::Outcome::Answered);
        QVERIFY(r.failure.isEmpty());
        // A settled answer is shown as re-indented JSON, so it contains a newline followed by four
        // spaces.
        QVERIFY(r.answer.contains(QStringLiteral("\n    "))); // shown indented
        return;
    }
    // A failed reading keeps its reason as the evidence, marks itself retryable, and replaces the
    // answer with kLookupFailedText.
    QCOMPARE(r.outcome, WhoisRecord::Outcome::Failed);
    QVERIFY2(r.failure.contains(failure), qPrintable(r.failure));
    QCOMPARE(r.evidence, r.failure);
    QVERIFY(r.isRetryableFailure());
    QCOMPARE(r.answer, kLookupFailedText);
}

void TestRdap::idnNamesAreAskedInTheirAsciiForm()
{
    test::TempRoots roots;
    QVERIFY(
        ReplaceUserRdapBootstrap(test::RdapBootstrapFor({QStringLiteral("rtest")}, QStringLiteral("https://r.test/")))
            .ok);
    // The Unicode label is converted to its ASCII form and appended to the base URL after
    // "domain/".
    QCOMPARE(PlanRdapLookup(QStringLiteral("Bücher.rtest")).url,
             QStringLiteral("https://r.test/domain/xn--bcher-kva.rtest"));
    // The plan's host is the host of the bootstrap's base URL.
    QCOMPARE(PlanRdapLookup(QStringLiteral("plain.rtest")).host, QStringLiteral("r.test"));
}

void TestRdap::bootstrapParsing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<int>("tlds");
    // The bundled bootstrap is expected to list exactly 1232 TLDs, so a change to the bundled file
    // means changing this count.
    QTest::newRow("bundled") << BundledRdapBootstrap() << true << 1232;
    QTest::newRow("empty services") << QByteArray(R"({"services": []})") << true << 0;
    // One service entry lists two TLDs and two URLs, http and https; both TLDs count, so the size
    // is 2.
    QTest::newRow("http and https: both fine")
        << QByteArray(R"({"services": [[["a", "b"], ["http://x.test/r/", "https://x.test/r/"]]]})") << true << 2;
    QTest::newRow("not JSON") << QByteArray("<html>moved</html>") << false << 0;
    QTest::newRow("no services") << QByteArray(R"({"version": "1.0"})") << false << 0;
    // A service entry without its list of URLs fails the whole file.
    QTest::newRow("service without a pair") << QByteArray(R"({"services": [[["a"]]]})") << false << 0;
    // A service whose only URL is ftp fails the parse instead of being skipped.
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
    // The parse result, an error text that is empty exactly when the parse succeeded, and the TLD
    // count are all checked. Failed rows expect a count of 0.
    QCOMPARE(b.parse(file, error), parses);
    QCOMPARE(error.isEmpty(), parses);
    QCOMPARE(b.size(), tlds);
}

void TestRdap::bootstrapPicksLongestSuffix()
{
    RdapBootstrap b;
    QString error;
    // "CO.UK" is written in upper case, "uk" has a base with no final slash, and "com" lists http
    // before https.
    const QByteArray file = R"({"services": [[["uk"], ["https://uk.test/rdap"]], [["CO.UK"], ["https://co.test/"]], )"
                            R"([["com"], ["http://plain.test/", "https://secure.test/"]]]})";
    QVERIFY(b.parse(file, error));
    // Both "uk" and "co.uk" are suffixes of "shop.co.uk"; the longer one wins even though the file
    // spells it in upper case.
    QCOMPARE(b.baseUrlFor(QStringLiteral("shop.co.uk")), QStringLiteral("https://co.test/"));
    // "org.uk" is not listed, so the lookup falls back to "uk" without regard to letter case, and
    // the returned base gains a final slash.
    QCOMPARE(b.baseUrlFor(QStringLiteral("Shop.Org.UK")), QStringLiteral("https://uk.test/rdap/"));
    // When a service lists both schemes, the https URL is returned, whatever the order.
    QCOMPARE(b.baseUrlFor(QStringLiteral("a.com")), QStringLiteral("https://secure.test/"));
    // An unlisted TLD gives an empty URL, not an error.
    QCOMPARE(b.baseUrlFor(QStringLiteral("a.net")), QString());
    // A bare TLD with no label before it gives an empty URL, even though "uk" is listed.
    QCOMPARE(b.baseUrlFor(QStringLiteral("uk")), QString());

    RdapBootstrap bundled;
    QVERIFY(bundled.parse(BundledRdapBootstrap(), error));
    // Checks against the bundled file: each of these TLDs maps to the public service that file
    // names.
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
    // Each row sets one HTTP reply (status, body, extra headers) on the test server and states
    // what the lookup reports.
    QTest::newRow("registered") << 200 << domain << QByteArray() << int(WhoisAnswerReady) << kStatusTaken
                                << QStringLiteral("Lantern Registrar, LLC") << QString();
    QTest::newRow("not found") << 404 << QByteArray(R"({"errorCode": 404})") << QByteArray() << int(WhoisAnswerReady)
                               << kStatusAvailable << QString() << QString();
    // A 404 without a body still reads as available.
    QTest::newRow("not found, no body") << 404 << QByteArray() << QByteArray() << int(WhoisAnswerReady)
                                        << kStatusAvailable << QString() << QString();
    // Read as a whois refusal is: a throttled failure the engine backs off from and retries.
    QTest::newRow("throttled") << 429 << QByteArray() << QByteArray("Retry-After: 30\r\n") << int(WhoisAnswerReady)
                               << kStatusThrottled << QString() << QStringLiteral("429 (throttled), retry after 30 s");
    // A 503 reads as throttled, as the 429 row does, with "HTTP 503" in the reason.
    QTest::newRow("server error") << 503 << QByteArray("busy") << QByteArray() << int(WhoisAnswerReady)
                                  << kStatusThrottled << QString() << QStringLiteral("HTTP 503");
    // A body that settles nothing fails the lookup for now: another try may do better, and a
    // whois token must never read it as free.
    QTest::newRow("malformed body") << 200 << domain.left(domain.size() / 2) << QByteArray() << int(WhoisAnswerReady)
                                    << kStatusBadAnswer << QString() << QStringLiteral("not JSON");
    // A 200 whose body is an error object and no domain object fails with "no domain object".
    QTest::newRow("no domain object") << 200 << QByteArray(R"({"errorCode": 400, "title": "Bad"})") << QByteArray()
                                      << int(WhoisAnswerReady) << kStatusBadAnswer << QString()
                                      << QStringLiteral("no domain object");
    // kMaxRdapAnswerBytes + 4096 spaces: 4096 bytes over the limit, so the read stops with a
    // reason that names the limit.
    QTest::newRow("huge body") << 200 << QByteArray(kMaxRdapAnswerBytes + 4096, ' ') << QByteArray()
                               << int(WhoisAnswerReady) << kStatusBadAnswer << QString()
                               << QStringLiteral("passed %1 bytes").arg(kMaxRdapAnswerBytes);
    // A 400 fails, and the reason names the HTTP status.
    QTest::newRow("client error") << 400 << QByteArray(R"({"errorCode": 400})") << QByteArray() << int(WhoisAnswerReady)
                                  << kStatusBadAnswer << QString() << QStringLiteral("HTTP 400");
    QTest::newRow("domain object with a stray errorCode")
        << 200 << QByteArray(domain).replace(0, 1, "{\"errorCode\": 404, ") << QByteArray() << int(WhoisAnswerReady)
        << kStatusTaken << QStringLiteral("Lantern Registrar, LLC") << QString();
    // Not found is said by the service in RDAP's own terms, of the name asked.
    QTest::newRow("404 with an HTML page")
        << 404 << QByteArray("<html><head><title>404 Not Found</title></head><body>nginx</body></html>") << QByteArray()
        << int(WhoisAnswerReady) << kStatusBadAnswer << QString() << QStringLiteral("HTML page");
    // A 404 in plain text does not count as not found: only an RDAP error object does.
    QTest::newRow("404 with plain text") << 404 << QByteArray("File not found.\n") << QByteArray()
                                         << int(WhoisAnswerReady) << kStatusBadAnswer << QString()
                                         << QStringLiteral("no RDAP error object");
    QTest::newRow("404 of a redirector that does not know the TLD")
        << 404
        << QByteArray(
               R"({"errorCode": 404, "title": "Not Found", "description": ["rtest not found in IANA bootstrap"]})")
        << QByteArray() << int(WhoisAnswerReady) << kStatusBadAnswer << QString() << QStringLiteral("bootstrap");
    // A 404 that carries a domain object fails, since the status and the body disagree.
    QTest::newRow("404 carrying a domain object")
        << 404 << domain << QByteArray() << int(WhoisAnswerReady) << kStatusBadAnswer << QString()
        << QStringLiteral("a 404 that carries");
    // The lookup asks for "Taken.rtest", and the expected reason quotes that name as it was asked.
    QTest::newRow("another name's domain object")
        << 200 << test::RdapDomainJson(QStringLiteral("other.rtest")) << QByteArray() << int(WhoisAnswerReady)
        << kStatusBadAnswer << QString() << QStringLiteral("for OTHER.RTEST, not for Taken.rtest");
    QTest::newRow("a nameserver object of the same name")
        << 200 << QByteArray(R"({"objectClassName": "nameserver", "ldhName": "taken.rtest"})") << QByteArray()
        << int(WhoisAnswerReady) << kStatusBadAnswer << QString() << QStringLiteral("\"nameserver\" object");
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

    // A fresh Fixture for each row, so ports, settings and the bootstrap start anew.
    Fixture f;
    // A whois token that reads "Lookup Failed" as free: an RDAP failure must not go by it.
    WriteWhoisString(kWhoisHost, WhoisValue::SearchToken, QStringLiteral("~Domain Name"));
    RdapTestServer rdap;
    QVERIFY(rdap.start());
    QVERIFY(f.useRdapAt(rdap.baseUrl()));
    // The answer is set on the lower-case path while the lookup asks "Taken.rtest"; the request
    // check below shows that the path is sent in lower case.
    rdap.setAnswer("/rdap/domain/taken.rtest", {httpStatus, body, headers});

    Report r;
    f.lookUp(QStringLiteral("Taken.rtest"), r);
    // lookUp returns early on a failed QVERIFY, so the report may be unset here.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.status, status);
    QCOMPARE(r.record.availability, availability);
    QCOMPARE(r.record.registrar, registrar);
    // The answer is the RDAP host's, whatever it said; whois was not asked.
    QCOMPARE(r.server, kRdapHost);
    // Zero whois connections, even for failed rows, so the token set above never gets a chance to
    // read a failure as free.
    QCOMPARE(f.whois.connectionCount(), 0);
    const QList<QByteArray> requests = rdap.requests();
    // Exactly one request: a failed reading is not retried within the same lookup.
    QCOMPARE(requests.size(), 1);
    QVERIFY2(requests.first().startsWith("GET /rdap/domain/taken.rtest HTTP/1.1\r\n"), requests.first().constData());
    // The request asks for the RDAP media type.
    QVERIFY(requests.first().contains("\r\nAccept: application/rdap+json\r\n"));
    if (failure.isEmpty()) {
        QCOMPARE(r.record.outcome, WhoisRecord::Outcome::Answered);
        QVERIFY(r.record.failure.isEmpty());
        // Settled RDAP answers are marked as coming from the registry.
        QVERIFY(r.record.fromRegistry);
    } else {
        QCOMPARE(r.record.outcome, WhoisRecord::Outcome::Failed);
        QVERIFY2(r.record.failure.contains(failure), qPrintable(r.record.failure));
        QCOMPARE(r.record.answer, kLookupFailedText);
        // The engine backs off and asks again, as after a whois refusal.
        QVERIFY(r.record.isRetryableFailure());
    }
    if (httpStatus == 200 && failure.isEmpty()) {
        // The raw pane shows the JSON, indented.
        QVERIFY(r.record.answer.contains(QStringLiteral("\n    \"ldhName\": \"TAKEN.RTEST\"")));
        // The fixture object names the domain TAKEN.RTEST and expires 2031-03-14, as in
        // readsDomainObjectAsAWhoisRecord.
        QCOMPARE(isoDate(r.record.expiry), QStringLiteral("2031-03-14"));
    }
}

// Servers that misbehave give no answer to read: the lookup fails with the reason, to be tried
// again later, and never writes the name free or taken. Redirects go on only to http(s) and
// never from the service asked into a network it is not in itself; a 404 counts only from the
// service asked.
void TestRdap::hostileRdapServersFailTheLookup_data()
{
    QTest::addColumn<int>("hostile");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("availability");
    QTest::addColumn<QString>("failure"); // a part of the reason; empty: the answer settles the name

    const QString rdap = QStringLiteral("rdap");
    const int ready = WhoisAnswerReady;
    // A shorthand for rows that use protocol "rdap" and expect WhoisAnswerReady; the rows for
    // "auto" are spelled out instead.
    auto row = [&](const char *name, Hostile h, const QString &availability, const QString &failure) {
        QTest::newRow(name) << int(h) << rdap << ready << availability << failure;
    };
    // With protocol "rdap", a service that never answers gives "no answer" once the deadline set
    // in the test passes.
    row("silent", Hostile::Silent, kStatusNoAnswer, QStringLiteral("timed out"));
    // "auto" asks whois instead of a service that does not answer at all.
    QTest::newRow("silent, auto: whois asked instead")
        << int(Hostile::Silent) << QStringLiteral("auto") << int(WhoisRdapFellThrough) << QString() << QString();
    // A drip that passes the deadline breaks off. It fails the lookup even under "auto", as the
    // next row shows, unlike a service that is silent from the start.
    row("drips until the deadline", Hostile::Drip, kStatusNoAnswer, QStringLiteral("broke off after"));
    QTest::newRow("drips until the deadline, auto")
        << int(Hostile::Drip) << QStringLiteral("auto") << ready << kStatusNoAnswer << QStringLiteral("broke off");
    // The shared reason for each row whose body passes the byte limit.
    const QString cut = QStringLiteral("passed %1 bytes").arg(kMaxRdapAnswerBytes);
    row("endless body", Hostile::EndlessBody, kStatusBadAnswer, cut);
    row("100 MB body", Hostile::HundredMegabytes, kStatusBadAnswer, cut);
    row("an HTML page", Hostile::HtmlPage, kStatusBadAnswer, QStringLiteral("not JSON"));
    QTest::newRow("an HTML page, auto") << int(Hostile::HtmlPage) << QStringLiteral("auto") << ready << kStatusBadAnswer
                                        << QStringLiteral("not JSON");
    // A reply with no HTTP status line is taken as HTTP/0.9 and refused.
    row("no HTTP at all", Hostile::NotHttp, kStatusBadAnswer, QStringLiteral("HTTP/0.9"));
    // The compressed bomb expects the same byte-limit reason as the endless and 100 MB bodies.
    row("gzip bomb", Hostile::GzipBomb, kStatusBadAnswer, cut);
    // The redirects cycle between /rdap/a and /rdap/b until their count passes kMaxRdapRedirects.
    row("redirect loop", Hostile::RedirectLoop, kStatusBadAnswer,
        QStringLiteral("more than %1 redirects").arg(kMaxRdapRedirects));
    const QString onlyHttp = QStringLiteral("only http and https");
    // The three schemes below are refused by scheme alone, before any network check.
    row("redirect to file:", Hostile::RedirectToFile, kStatusBadAnswer, onlyHttp);
    row("redirect to ftp:", Hostile::RedirectToFtp, kStatusBadAnswer, onlyHttp);
    row("redirect to gopher:", Hostile::RedirectToGopher, kStatusBadAnswer, onlyHttp);
    // The link-local check applies to the address as written in the Location header.
    row("redirect to the cloud metadata address", Hostile::RedirectToMetadata, kStatusBadAnswer,
        QStringLiteral("169.254.169.254 is a link-local address"));
    row("redirect to the metadata address written as a number", Hostile::RedirectToMetadataAsNumber, kStatusBadAnswer,
        QStringLiteral("link-local"));
    const QString away = QStringLiteral("a redirect led away from the service asked");
    // The second server's default answer for the path is a 404 error object, and it is not
    // believed because it comes from another service.
    row("redirect to another port, 404 error object there", Hostile::RedirectAwayToErrorObject404, kStatusBadAnswer,
        away);
    row("redirect to another port, empty 404 there", Hostile::RedirectAwayToEmpty404, kStatusBadAnswer, away);
    // Loopback to loopback is one network: the answer there is read, the name checked.
    row("redirect to another port, the domain object there", Hostile::RedirectAwayToDomainObject, kStatusTaken,
        QString());
    // A redirect to another path of the same server keeps the 404 error object valid, so the name
    // reads as available.
    row("redirect within the service, 404 error object", Hostile::RedirectWithinToErrorObject404, kStatusAvailable,
        QString());
}

void TestRdap::hostileRdapServersFailTheLookup()
{
    QFETCH(int, hostile);
    QFETCH(QString, protocol);
    QFETCH(int, status);
    QFETCH(QString, availability);
    QFETCH(QString, failure);

    Fixture f;
    // A whois token that reads "Lookup Failed" as free: an RDAP failure must not go by it.
    WriteWhoisString(kWhoisHost, WhoisValue::SearchToken, QStringLiteral("~Domain Name"));
    // Limits each query to 2 seconds, so the silent and drip rows finish quickly.
    Setting::WhoisQueryDeadlineSecs.set(2);
    RdapTestServer rdap;
    // The "away" target: a second server on another loopback port.
    RdapTestServer other;
    QVERIFY(rdap.start());
    QVERIFY(other.start());
    const QByteArray path = "/rdap/domain/taken.rtest";
    // Sets a 302 reply whose Location header is `to`.
    auto redirectTo = [&rdap](const QByteArray &from, const QByteArray &to) {
        rdap.setAnswer(from, {302, {}, "Location: " + to + "\r\n"});
    };
    // An absolute URL to the same path on the second server.
    const QByteArray otherPath = "http://127.0.0.1:" + QByteArray::number(other.port()) + path;
    // Status line and headers without the final blank line; the drip and endless cases add their
    // own.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/rdap+json\r\n";
    std::unique_ptr<HostileHttpServer> server;
    switch (Hostile(hostile)) {
    // Rows with a HostileHttpServer use it as the RDAP base, while the rest change the answers of
    // the well-behaved server.
    case Hostile::Silent:
        server = std::make_unique<HostileHttpServer>(HostileHttpServer::Mode::Silent);
        break;
    case Hostile::Drip:
        server = std::make_unique<HostileHttpServer>(HostileHttpServer::Mode::Drip,
                                                     head + "Content-Length: 100000\r\n\r\n{");
        break;
    case Hostile::EndlessBody:
        // No Content-Length is sent, and the body never ends.
        server = std::make_unique<HostileHttpServer>(HostileHttpServer::Mode::Endless, head + "\r\n");
        break;
    case Hostile::HundredMegabytes:
        server = std::make_unique<HostileHttpServer>(HostileHttpServer::Mode::Endless,
                                                     head + "Content-Length: 104857600\r\n\r\n");
        break;
    case Hostile::HtmlPage:
        rdap.setAnswer(path, {200, "<!DOCTYPE html><html><body>Service maintenance</body></html>", {}});
        break;
    case Hostile::NotHttp:
        // Answers with a banner that is not HTTP at all.
        server = std::make_unique<HostileHttpServer>(HostileHttpServer::Mode::Canned,
                                                     "SSH-2.0-OpenSSH_9.2p1\r\nProtocol mismatch.\r\n");
        break;
    case Hostile::GzipBomb:
        // 32 × 1024 × 1024 spaces, gzip-compressed and sent as 200 with Content-Encoding gzip.
        rdap.setAnswer(path, {200, test::GzipOf(QByteArray(32 * 1024 * 1024, ' ')), "Content-Encoding: gzip\r\n"});
        break;
    case Hostile::RedirectLoop:
        // path leads to /rdap/a, then to /rdap/b, and back to /rdap/a.
        redirectTo(path, "/rdap/a");
        redirectTo("/rdap/a", "/rdap/b");
        redirectTo("/rdap/b", "/rdap/a");
        break;
    case Hostile::RedirectToFile:
        redirectTo(path, "file:///etc/passwd");
        break;
    case Hostile::RedirectToFtp:
        redirectTo(path, "ftp://127.0.0.1/rdap/domain/taken.rtest");
        break;
    case Hostile::RedirectToGopher:
        redirectTo(path, "gopher://127.0.0.1:70/1");
        break;
    case Hostile::RedirectToMetadata:
        // Port 1: nothing would be asked there even if the redirect were followed.
        redirectTo(path, "http://169.254.169.254:1/latest/meta-data/");
        break;
    case Hostile::RedirectToMetadataAsNumber:
        // The row name gives this as the metadata address written as one decimal number, with port
        // 1 as above.
        redirectTo(path, "http://2852039166:1/latest/meta-data/");
        break;
    case Hostile::RedirectAwayToErrorObject404:
        redirectTo(path, otherPath); // the other server's 404 error object
        break;
    case Hostile::RedirectAwayToEmpty404:
        redirectTo(path, otherPath);
        // Replaces the second server's default error object with an empty 404.
        other.setAnswer(path, {404, {}, {}});
        break;
    case Hostile::RedirectAwayToDomainObject:
        redirectTo(path, otherPath);
        other.setAnswer(path, {200, test::RdapDomainJson(QStringLiteral("taken.rtest")), {}});
        break;
    case Hostile::RedirectWithinToErrorObject404:
        redirectTo(path, "/rdap/v2/domain/taken.rtest"); // this server's 404 error object
        break;
    }
    // A hostile server replaces the base, with "/rdap/" appended so the lookup path matches the
    // one the well-behaved server uses.
    QString base = rdap.baseUrl();
    if (server) {
        QVERIFY(server->start());
        base = server->baseUrl() + QStringLiteral("/rdap/");
    }
    QVERIFY(f.useRdapAt(base));
    // Stores the protocol of the row for "rtest": "rdap" for most rows, "auto" for the
    // fall-through comparisons.
    QVERIFY(SetTldProtocolText(QStringLiteral("rtest"), protocol).ok);

    Report r;
    f.lookUp(QStringLiteral("taken.rtest"), r);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(r.status, status);
    // Even under "auto", the lookup itself never connects to whois.
    QCOMPARE(f.whois.connectionCount(), 0); // "auto" hands whois to the owner
    // A fall-through report carries no reading of its own to check.
    if (status == int(WhoisRdapFellThrough))
        return;
    QCOMPARE(r.record.availability, availability);
    QVERIFY(r.record.readAsLine().startsWith(QStringLiteral("Read as: ") + availability));
    if (failure.isEmpty()) {
        QCOMPARE(r.record.outcome, WhoisRecord::Outcome::Answered);
        return;
    }
    QCOMPARE(r.record.outcome, WhoisRecord::Outcome::Failed);
    QVERIFY2(r.record.failure.contains(failure), qPrintable(r.record.failure));
    QVERIFY(r.record.isRetryableFailure());
    QCOMPARE(r.record.answer, kLookupFailedText);
    // Nothing from a failed answer leaks into the record's registrar or expiry.
    QVERIFY(r.record.registrar.isEmpty() && !r.record.expiry.isValid());
}

// Which networks a redirect may lead into: the host a target names by itself, and whether a
// service asked on loopback or on a public address may send the lookup there.
void TestRdap::redirectTargetsByNetwork_data()
{
    QTest::addColumn<QString>("host");
    // -1 marks a host name with no address scope of its own.
    QTest::addColumn<int>("scope"); // -1: a name, placed only by its addresses
    QTest::addColumn<bool>("fromLoopback");
    QTest::addColumn<bool>("fromPublic");
    const int linkLocal = int(AddressScope::LinkLocal);
    const int loopback = int(AddressScope::Loopback);
    const int privateUse = int(AddressScope::Private);
    const int publicUse = int(AddressScope::Public);
    QTest::newRow("cloud metadata") << "169.254.169.254" << linkLocal << false << false;
    QTest::newRow("cloud metadata as a number") << "2852039166" << linkLocal << false << false;
    QTest::newRow("cloud metadata in hex") << "0xa9fea9fe" << linkLocal << false << false;
    QTest::newRow("cloud metadata, IPv4-mapped") << "[::ffff:169.254.169.254]" << linkLocal << false << false;
    QTest::newRow("IPv6 link-local") << "fe80::1" << linkLocal << false << false;
    QTest::newRow("loopback") << "127.0.0.1" << loopback << true << false;
    // The short form 127.1 is parsed as an IPv4 loopback address.
    QTest::newRow("loopback, short form") << "127.1" << loopback << true << false;
    QTest::newRow("this host") << "0.0.0.0" << loopback << true << false;
    QTest::newRow("IPv6 loopback") << "[::1]" << loopback << true << false;
    // Names localhost regardless of letter case and a final dot.
    QTest::newRow("localhost") << "LocalHost." << loopback << true << false;
    QTest::newRow("10/8") << "10.1.2.3" << privateUse << false << false;
    // The last address of 172.16/12 is private, while the next row, just past the block, is
    // public.
    QTest::newRow("172.16/12, its last address") << "172.31.255.255" << privateUse << false << false;
    QTest::newRow("just past 172.16/12") << "172.32.0.1" << publicUse << true << true;
    QTest::newRow("192.168/16") << "192.168.0.10" << privateUse << false << false;
    QTest::newRow("shared address space") << "100.64.0.1" << privateUse << false << false;
    QTest::newRow("unique local IPv6") << "fd12:3456::1" << privateUse << false << false;
    QTest::newRow("public IPv4") << "8.8.8.8" << publicUse << true << true;
    QTest::newRow("public IPv6") << "2a00:1450::1" << publicUse << true << true;
    // A plain name gets no scope here, and is allowed from both sources.
    QTest::newRow("a name") << "rdap.example.test" << -1 << true << true;
}

void TestRdap::redirectTargetsByNetwork()
{
    QFETCH(QString, host);
    QFETCH(int, scope);
    QFETCH(bool, fromLoopback);
    QFETCH(bool, fromPublic);
    // Returns no value for a host that is a name rather than an address.
    const std::optional<AddressScope> s = ScopeOfHostName(host);
    QCOMPARE(s ? int(*s) : -1, scope);
    // A name is checked by the addresses it resolves to, when the connection opens.
    const AddressScope target = s.value_or(AddressScope::Public);
    // From loopback, loopback and public targets are allowed. From public, only public targets
    // are. Link-local and private targets are allowed from neither.
    QCOMPARE(RedirectTargetAllowed(target, AddressScope::Loopback), fromLoopback);
    QCOMPARE(RedirectTargetAllowed(target, AddressScope::Public), fromPublic);
}

void TestRdap::throttledServerIsLeftAloneForItsRetryAfter()
{
    Fixture f;
    RdapTestServer rdap;
    QVERIFY(rdap.start());
    QVERIFY(f.useRdapAt(rdap.baseUrl()));
    // A 429 asking for a wait of 600 seconds.
    rdap.setAnswer("/rdap/domain/taken.rtest", {429, {}, "Retry-After: 600\r\n"});
    Report r;
    f.lookUp(QStringLiteral("taken.rtest"), r);
    if (QTest::currentTestFailed())
        return;
    // The Retry-After value reaches the record of the lookup.
    QCOMPARE(r.retryAfterSecs, 600);
    // The interval of the RDAP host (0 here) starts only when its wait is over.
    QVERIFY(f.intervalEnd.isValid());
    // The interval end is read in the callback, so 600 minus a few seconds of elapsed time remain.
    // The bound of more than 590 allows up to ten seconds for that.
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
    // RDAP is up and lists rtest: it answers, and whois is not connected.
    QTest::newRow("auto, RDAP up") << "auto" << true << true << int(WhoisAnswerReady) << kRdapHost << rdapRegistrar
                                   << 0;
    // Handed back: the owner asks whois under the whois server's own limits.
    QTest::newRow("auto, RDAP unreachable: back to the owner for whois")
        << "auto" << false << true << int(WhoisRdapFellThrough) << kRdapHost << QString() << 0;
    // A TLD the bootstrap does not list goes to whois even under "auto", with one connection.
    QTest::newRow("auto, not listed: whois")
        << "auto" << true << false << int(WhoisAnswerReady) << kWhoisHost << whoisRegistrar << 1;
    QTest::newRow("rdap, RDAP up") << "rdap" << true << true << int(WhoisAnswerReady) << kRdapHost << rdapRegistrar
                                   << 0;
    // No answer, as from a silent whois server: retried later, never read as free or taken.
    QTest::newRow("rdap, RDAP unreachable: no answer")
        << "rdap" << false << true << int(WhoisAnswerReady) << kRdapHost << QString() << 0;
    // With protocol "rdap" and no bootstrap entry, the query fails on the whois host without
    // connecting.
    QTest::newRow("rdap, not listed: failed")
        << "rdap" << true << false << int(WhoisQueryFailed) << kWhoisHost << QString() << 0;
    // Protocol "whois" asks whois even though RDAP is up and listed.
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
    // Lets whois read "Whois Registrar" from the "Registrar:" line of kWhoisAnswer.
    WriteWhoisString(kWhoisHost, WhoisValue::RegistrarToken, QStringLiteral("Registrar:"));
    RdapTestServer rdap;
    QVERIFY(rdap.start());
    rdap.setAnswer("/rdap/domain/taken.rtest", {200, test::RdapDomainJson(QStringLiteral("taken.rtest")), {}});
    // An unreachable base uses a loopback port that nothing listens on.
    const QString base =
        rdapUp ? rdap.baseUrl() : QStringLiteral("http://127.0.0.1:%1/rdap/").arg(test::ClosedLoopbackPort());
    // With no user bootstrap written, rtest is not listed.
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
    // A failed query reports the availability kStatusTaken.
    if (status == int(WhoisQueryFailed))
        QCOMPARE(r.record.availability, kStatusTaken);
    if (protocol == QStringLiteral("rdap") && !rdapUp) {
        QCOMPARE(r.record.availability, kStatusNoAnswer);
        QVERIFY(r.record.isRetryableFailure());
    }
    // When RDAP is not chosen, or rtest is not listed, the RDAP server gets no request.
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
    // Letter case of the TLD and blanks and case of the value are ignored; the value is stored in
    // lower case.
    QTest::newRow("any letter case") << "Co.UK"
                                     << " WHOIS " << true << "whois";
    QTest::newRow("auto") << "net"
                          << "auto" << true << "auto";
    // Refused values leave the stored protocol reading "auto".
    QTest::newRow("unknown protocol") << "com"
                                      << "http" << false << "auto";
    QTest::newRow("empty") << "com"
                           << "" << false << "auto";
    // A TLD with a leading dot is refused even with a valid value.
    QTest::newRow("leading dot") << ".com"
                                 << "rdap" << false << "auto";
}

void TestRdap::protocolValuesAreChecked()
{
    QFETCH(QString, tld);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    // Created for each row; rows that are refused expect the protocol to read back as "auto".
    test::TempRoots roots;
    const WhoisValueResult result = SetTldProtocolText(tld, value);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.message.isEmpty(), ok);
    // Read back under the lower-case TLD, matching how the value is stored.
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
    // The stored copy is byte-for-byte the file that was given.
    QCOMPARE(readFile(path), good);
    QCOMPARE(CurrentRdapBootstrap().baseUrlFor(QStringLiteral("a.rtest")), QStringLiteral("https://r.test/"));

    // A truncated file, an HTML page and an empty input: each is refused, and the good copy stays
    // in place.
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
    // A file that is not JSON and a path that does not exist both fail without touching the copy.
    QVERIFY(!UpdateUserRdapBootstrapFrom(badFile).ok);
    QVERIFY(!UpdateUserRdapBootstrapFrom(dir.filePath(QStringLiteral("missing.json"))).ok);
    QCOMPARE(readFile(path), good);
    // Only one file with "RDAP" in its name remains in the folder, so refused updates leave no
    // extra copies.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).filter(QStringLiteral("RDAP")),
             QStringList{QStringLiteral("RDAP Bootstrap.json")});

    // A copy spoiled by hand does not stop lookups: the bundled file answers again.
    QFile spoil(path);
    QVERIFY(spoil.open(QIODevice::WriteOnly | QIODevice::Truncate));
    spoil.write("{\"services\": 7, \"padding\": \"so that the size changes\"}");
    spoil.close();
    // A spoiled copy is no longer used: rtest is no longer found, and the bundled file answers for
    // com.
    QCOMPARE(CurrentRdapBootstrap().baseUrlFor(QStringLiteral("a.rtest")), QString());
    QCOMPARE(CurrentRdapBootstrap().baseUrlFor(QStringLiteral("a.com")),
             QStringLiteral("https://rdap.verisign.com/com/v1/"));
}

void TestRdap::bootstrapUpdateFromAnAddress()
{
    test::TempRoots roots;
    RdapTestServer server;
    QVERIFY(server.start());
    // A bootstrap that lists two TLDs whose service is this server.
    const QByteArray file =
        test::RdapBootstrapFor({QStringLiteral("rtest"), QStringLiteral("stest")}, server.baseUrl());
    server.setAnswer("/dns.json", {200, file, {}});
    const QString at = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
    // Fetches the file over HTTP from the test server, then stores it as the user copy.
    RdapBootstrapUpdate u = UpdateUserRdapBootstrapFrom(at + QStringLiteral("dns.json"));
    QVERIFY2(u.ok, qPrintable(u.message));
    QCOMPARE(u.tlds, 2);
    QCOMPARE(readFile(UserRdapBootstrapPath()), file);
    // A missing file at the address replaces nothing.
    u = UpdateUserRdapBootstrapFrom(at + QStringLiteral("gone.json"));
    QVERIFY(!u.ok);
    // The message carries the HTTP status of the failed fetch.
    QVERIFY2(u.message.contains(QStringLiteral("404")), qPrintable(u.message));
    QCOMPARE(readFile(UserRdapBootstrapPath()), file);
}

void TestRdap::retryAfterForms_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("secs");
    // Rows give the header value and the expected seconds, where -1 means no usable value.
    QTest::newRow("seconds") << QByteArray("120") << 120;
    QTest::newRow("zero") << QByteArray(" 0 ") << 0;
    // Ten o'clock plus five minutes gives 300 seconds.
    QTest::newRow("HTTP date ahead") << QByteArray("Sun, 13 Dec 2026 10:05:00 GMT") << 300;
    // A date an hour in the past gives 0, not a negative wait.
    QTest::newRow("HTTP date past") << QByteArray("Sun, 13 Dec 2026 09:00:00 GMT") << 0;
    // A negative number gives -1, the same as text that cannot be read.
    QTest::newRow("negative") << QByteArray("-5") << -1;
    QTest::newRow("garbage") << QByteArray("soon") << -1;
    // A wait longer than a day is a day; one too long for any integer is not ignored.
    QTest::newRow("a billion seconds") << QByteArray("999999999") << 86400;
    // A value too long for any integer is capped at a day, like the billion seconds, rather than
    // being dropped.
    QTest::newRow("more digits than any integer") << QByteArray("99999999999999999999999") << 86400;
    QTest::newRow("none") << QByteArray() << -1;
}

void TestRdap::retryAfterForms()
{
    QFETCH(QByteArray, value);
    QFETCH(int, secs);
    // A fixed "now" of 2026-12-13 10:00 UTC makes the HTTP-date rows give the same result on every
    // run.
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 0), QTimeZone::utc());
    QCOMPARE(ParseRetryAfter(value, now), secs);
}

QUINTOR_TEST(TestRdap)
#include "test_rdap.moc"
