/*
 * Tests the home page check, which fetches a domain's home page and records the result in the
 * domain's row. The row gets the status line, title, headers, size, modification time, check time
 * and whether a token matched, and failures add alerts to the change log. Some tests run a real
 * nginx or a misbehaving server as the http_proxy and drive CHttpGetArray or CLookupEngine, then
 * poll until the row fills. Others call StoreHomePageResult directly with canned text and headers.
 * Tests that compare times fix the Clock first, and cleanup resets it after every test function.
 */
#include "hostile_http_server.h"
#include "nginx_server.h"
#include "temp_roots.h"
#include "test_main.h"

#include "data/document.h"
#include "data/record_edits.h"
#include "lookup/home_page_check.h"
#include "lookup/lookup_engine.h"
#include "net/home_page.h"
#include "net/http_engine.h"
#include "platform/clock.h"
#include "platform/settings_keys.h"

#include <QFile>
#include <QLocale>
#include <QTest>
#include <QTimeZone>

using namespace quintor;
using quintor::test::HostileHttpServer;
using quintor::test::NginxServer;

namespace {

// Adds every name inside one BeginAddDomains/EndAddDomains bracket on a single edit, so a list of
// three names becomes three rows in one batch.
void addDomains(CVelmarDoc &doc, const QStringList &names)
{
    CVelmarDoc::Edit edit = doc.edit();
    edit.domains().BeginAddDomains();
    for (const QString &name : names)
        edit.domains().AddDomain(name);
    edit.domains().EndAddDomains();
}

// The token string holds alternatives split by '|'; the tests expect "Gizmos|Widgets" to match a
// page containing only "Widgets".
void setToken(CVelmarDoc &doc, const QString &domain, const QString &tokens)
{
    EditHomePageToken(doc, {domain}, tokens);
}

// Finds the row by domain name and reads the column as display text; the tests only ask for
// domains they added.
QString cellText(const CVelmarDoc &doc, const QString &domain, const QString &column)
{
    return doc.domains().GetText(doc.domains().FindDomainRow(domain), column);
}

// Same lookup as cellText but returns the typed value, so tests can check dates, sizes and flags
// rather than their formatting.
CGenericData cell(const CVelmarDoc &doc, const QString &domain, const QString &column)
{
    return doc.domains().GetValue(doc.domains().FindDomainRow(domain), column);
}

// Returns an empty string when the change log cannot be opened, which is what the tests without
// alerts compare against.
QString changeLog(const CVelmarDoc &doc)
{
    QFile file(ChangeLogPath(doc));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Reads the file as UTF-16 code units in native byte order; the byte count is halved, so 10
    // bytes give 5 characters and an odd last byte is dropped.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

// The proxy of this test's requests; the old environment comes back afterwards.
class HttpProxy
{
public:
    // Records the old value and whether the variable existed before overwriting it, so the
    // destructor can tell an unset variable from an empty one.
    explicit HttpProxy(const QString &url)
        : m_old(qgetenv("http_proxy")), m_wasSet(qEnvironmentVariableIsSet("http_proxy"))
    {
        qputenv("http_proxy", url.toLatin1());
    }
    ~HttpProxy()
    {
        // Restores the previous value, or removes the variable again if it was not set, so one
        // test's proxy never reaches the next test.
        if (m_wasSet)
            qputenv("http_proxy", m_old);
        else
            qunsetenv("http_proxy");
    }

private:
    // Previous http_proxy value; only meaningful when m_wasSet is true.
    QByteArray m_old;
    // Whether http_proxy existed when the guard was created.
    bool m_wasSet;
};

} // namespace

class TestHomePageCheck : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, so a fixed time set by one test cannot leak into the next.
    void cleanup() { Clock::reset(); }

    // The whole check: the engine fetches each home page without following redirects, and the
    // result lands in the domain's row.
    void fetchedPagesFillTheRows()
    {
        NginxServer nginx;
        // The first title sits inside an HTML comment and must be skipped; the second holds an
        // entity that the stored title must decode.
        const QByteArray acmePage = "<html><head><!-- <title>Draft</title> --><title>Acme &amp; Co</title></head>"
                                    "<body>We sell Widgets.</body></html>";
        nginx.addFile(QStringLiteral("acme.test"), QStringLiteral("index.html"), acmePage);
        // Gives the file a known modification time, so the Modified column can be compared against
        // 2021-03-04 below.
        QFile stamped(nginx.docroot() + QStringLiteral("/acme.test/index.html"));
        // The file is opened only because setFileTime acts on an open file; its contents stay as
        // written.
        stamped.open(QIODevice::ReadWrite);
        stamped.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(12, 0), QTimeZone::utc()),
                            QFileDevice::FileModificationTime);
        stamped.close();
        nginx.addServer(QStringLiteral("server_name moved.test www.moved.test; return 301 http://www.acme.test/;"));
        QUINTOR_REQUIRE_NGINX(nginx);
        // Routes the test's requests through nginx, so the .test names need no DNS.
        HttpProxy proxy(nginx.proxyUrl());

        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, {QStringLiteral("acme.test"), QStringLiteral("moved.test"), QStringLiteral("gadgets.test")});
        setToken(doc, QStringLiteral("acme.test"), QStringLiteral("Gizmos|Widgets"));
        // This token appears only in the Location header of the redirect, not in any body.
        setToken(doc, QStringLiteral("moved.test"), QStringLiteral("www.acme"));
        setToken(doc, QStringLiteral("gadgets.test"), QStringLiteral("widgets"));
        const QDateTime checkedAt(QDate(2026, 5, 6), QTime(7, 8, 9));
        // Fixes the clock, so CheckedAt can be compared exactly with checkedAt.
        Clock::setFixed(checkedAt);

        // Parent object for the fetch array, so its lifetime is tied to this test.
        QObject owner;
        int handled = 0;
        // Each finished fetch is stored into the document and counted; the wait below ends when
        // all three callbacks have run.
        CHttpGetArray array(&owner, [&](const HttpResult &r) {
            QCOMPARE(r.key, kHomePageKey);
            StoreHomePageResult(doc, r.domain, r.text, r.headers, r.success);
            ++handled;
        });
        for (const QString &domain :
             {QStringLiteral("acme.test"), QStringLiteral("moved.test"), QStringLiteral("gadgets.test")})
            QVERIFY(array.TryStartHomePageFetch(HomePageUrl(domain), domain, kHomePageKey));
        // Waits up to 30 seconds, processing events, until all three results are stored.
        QTRY_COMPARE_WITH_TIMEOUT(handled, 3, 30000);

        const QString acme = QStringLiteral("acme.test");
        QCOMPARE(cellText(doc, acme, HomePageColumn::Title), QStringLiteral("Acme & Co"));
        QCOMPARE(cellText(doc, acme, HomePageColumn::Status), QStringLiteral("HTTP/1.1 200 OK"));
        QCOMPARE(cellText(doc, acme, HomePageColumn::RedirectUrl), QString());
        QVERIFY(
            cellText(doc, acme, HomePageColumn::Header).contains(QStringLiteral("\r\nContent-Type: text/html\r\n")));
        // Size is the byte count of the body nginx served, 0 bytes of headers included.
        QCOMPARE(cell(doc, acme, HomePageColumn::Size).toLong(), acmePage.size());
        QCOMPARE(cell(doc, acme, HomePageColumn::Modified).toDate().date(), QDate(2021, 3, 4));
        QCOMPARE(cell(doc, acme, HomePageColumn::CheckedAt).toDate().toDateTime(), checkedAt);
        QCOMPARE(cell(doc, acme, HomePageColumn::TokenFound).toByte(), quint8(1));

        // The redirect is reported, not followed; the token is looked for in its headers.
        const QString moved = QStringLiteral("moved.test");
        // The expected value keeps the space that follows "Location:" in the header.
        QCOMPARE(cellText(doc, moved, HomePageColumn::RedirectUrl), QStringLiteral(" http://www.acme.test/"));
        QCOMPARE(cellText(doc, moved, HomePageColumn::Status), QStringLiteral("HTTP/1.1 301 Moved Permanently"));
        QCOMPARE(cellText(doc, moved, HomePageColumn::Title), QString());
        QVERIFY(cell(doc, moved, HomePageColumn::Size).isEmpty());
        QCOMPARE(cell(doc, moved, HomePageColumn::TokenFound).toByte(), quint8(1));

        // nginx answers 404 for a site it has no folder of; the token differs in letter case anyway.
        const QString gadgets = QStringLiteral("gadgets.test");
        QCOMPARE(cellText(doc, gadgets, HomePageColumn::Status), QStringLiteral("HTTP/1.1 404 Not Found"));
        QVERIFY(cell(doc, gadgets, HomePageColumn::Size).isEmpty());
        QCOMPARE(cell(doc, gadgets, HomePageColumn::TokenFound).toByte(), quint8(0));
        // Storing results marks the document as changed.
        QVERIFY(doc.isModified());
    }

    void alertsForFailedFetchesAndMissingTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<bool>("alertsOn");
        QTest::addColumn<QStringList>("alertStarts");
        QTest::addColumn<bool>("tokenFound");

        const QString unresolved = QStringLiteral("The server name or address could not be resolved");
        const QString page = QStringLiteral("<title>Shop</title>We sell widgets");
        const QString ok = QStringLiteral("HTTP/1.1 200 OK\r\n\r\n");
        const QString failed = QStringLiteral("Domain: shop.test, Home Page Check Failed At: ");
        const QString token = QStringLiteral("Domain: shop.test, Home Page Token [Gizmos] Not Found At: ");

        // Without tokens, TokenFound is 1 even when the fetch failed: there is nothing to miss.
        QTest::newRow("unknown host") << unresolved << unresolved << false << QString() << true << QStringList{failed}
                                      << true;
        // Upper-casing the text still yields the failure alert, so the error text is matched
        // regardless of letter case.
        QTest::newRow("unknown host, any letter case")
            << unresolved.toUpper() << unresolved << false << QString() << true << QStringList{failed} << true;
        // Both alerts are expected in this order, failure first, and the token counts as not
        // found.
        QTest::newRow("unknown host and a token") << unresolved << unresolved << false << QStringLiteral("Gizmos")
                                                  << true << QStringList{failed, token} << false;
        QTest::newRow("time-out") << QStringLiteral("The operation timed out")
                                  << QStringLiteral("The operation timed out") << false << QString() << true
                                  << QStringList{failed} << true;
        QTest::newRow("error status") << QStringLiteral("Error: 503")
                                      << QStringLiteral("HTTP/1.1 503 Service Unavailable\r\n\r\n") << false
                                      << QString() << true << QStringList{failed} << true;
        // A redirect arrives with success false yet raises no alert.
        QTest::newRow("redirect: reported, no alert")
            << QStringLiteral("Site Redirects") << QStringLiteral("HTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\n") << false
            << QString() << true << QStringList() << true;
        QTest::newRow("token missing") << page << ok << true << QStringLiteral("Gizmos") << true << QStringList{token}
                                       << false;
        // Only one alternative has to match, and "widgets" matches the page as written.
        QTest::newRow("token found") << page << ok << true << QStringLiteral("Gizmos|widgets") << true << QStringList()
                                     << true;
        // With alerts switched off, none are raised, yet TokenFound still records the miss.
        QTest::newRow("alerts off") << unresolved << unresolved << false << QStringLiteral("Gizmos") << false
                                    << QStringList() << false;
    }
    void alertsForFailedFetchesAndMissingTokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, headers);
        QFETCH(bool, success);
        QFETCH(QString, tokens);
        QFETCH(bool, alertsOn);
        QFETCH(QStringList, alertStarts);
        QFETCH(bool, tokenFound);
        test::TempRoots roots;
        // The OnHttpFailure setting turns alert generation on or off for this row's case.
        QVERIFY(Setting::OnHttpFailure.set(alertsOn ? 1 : 0));
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("Watch")));
        addDomains(doc, {QStringLiteral("shop.test")});
        setToken(doc, QStringLiteral("shop.test"), tokens);
        Clock::setFixed(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));

        // Called directly, without any network, so text, headers and the success flag are exactly
        // what the row supplies.
        const HomePageStoreResult r = StoreHomePageResult(doc, QStringLiteral("shop.test"), text, headers, success);
        QVERIFY(r.stored);
        QCOMPARE(r.alerts.size(), alertStarts.size());
        QString log;
        // Checks each alert against its expected prefix, in order, and builds the text the change
        // log should hold.
        for (qsizetype i = 0; i < alertStarts.size(); ++i) {
            QVERIFY2(r.alerts[i].startsWith(alertStarts[i]), qPrintable(r.alerts[i]));
            QVERIFY(r.alerts[i].endsWith(QStringLiteral("\r\n")));
            QVERIFY(!r.alerts[i].endsWith(QStringLiteral(": -\r\n"))); // the time is shown
            log += r.alerts[i];
        }
        // The change log must contain exactly the alerts, concatenated in the order they were
        // returned.
        QCOMPARE(changeLog(doc), log);
        QCOMPARE(cell(doc, QStringLiteral("shop.test"), HomePageColumn::TokenFound).toByte(),
                 quint8(tokenFound ? 1 : 0));
    }

    // A home page that fails in any way is stored as failed and alerted, through the engine
    // and a real (misbehaving) web server acting as the proxy: error statuses, silence, and a
    // body broken off after a "200 OK", which must not be stored as that "200 OK".
    void failedFetchesAreStoredAndAlerted_data()
    {
        // The server mode travels as an int cast from HostileHttpServer::Mode.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("alert");

        const QByteArray cutHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n";
        // The 25-byte "<html><title>Shop</title>" plus 1209 'x' bytes gives 1234 bytes, far short
        // of the promised Content-Length of 100000.
        const QByteArray cutBody = "<html><title>Shop</title>" + QByteArray(1234 - 25, 'x');
        // The expected status text shows the byte count formatted by the system locale, so 1234
        // may appear with a group separator.
        const QString bytes = QLocale::system().toString(1234);
        QTest::newRow("503") << int(HostileHttpServer::Mode::Canned)
                             << QByteArray("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n")
                             << QStringLiteral("HTTP/1.1 503 Service Unavailable") << true;
        QTest::newRow("404") << int(HostileHttpServer::Mode::Canned)
                             << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                             << QStringLiteral("HTTP/1.1 404 Not Found") << true;
        QTest::newRow("silent server") << int(HostileHttpServer::Mode::Silent) << QByteArray()
                                       << QStringLiteral("The operation timed out") << true;
        // The server cuts the connection after sending the truncated body, so the status must
        // report a reset and not the "200 OK".
        QTest::newRow("connection reset in the body")
            << int(HostileHttpServer::Mode::Reset) << cutHead + cutBody
            << QStringLiteral("Lookup Failed: connection reset after %1 bytes").arg(bytes) << true;
        // Same bytes in Canned mode, where the connection is closed after the answer, so the
        // expected status is the early-close message.
        QTest::newRow("body shorter than its length")
            << int(HostileHttpServer::Mode::Canned) << cutHead + cutBody
            << QStringLiteral("Lookup Failed: connection closed early after %1 bytes").arg(bytes) << true;
        QTest::newRow("redirect") << int(HostileHttpServer::Mode::Canned)
                                  << QByteArray("HTTP/1.1 301 Moved Permanently\r\nLocation: http://www.other.test/\r\n"
                                                "Content-Length: 0\r\n\r\n")
                                  << QStringLiteral("HTTP/1.1 301 Moved Permanently") << false;
        // Here the body is exactly the 25 bytes its Content-Length promises, so the "200 OK" is
        // kept and no alert is raised.
        QTest::newRow("whole page") << int(HostileHttpServer::Mode::Canned)
                                    << QByteArray(
                                           "HTTP/1.1 200 OK\r\nContent-Length: 25\r\n\r\n<html><title>Shop</title>")
                                    << QStringLiteral("HTTP/1.1 200 OK") << false;
    }
    void failedFetchesAreStoredAndAlerted()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        QFETCH(bool, alert);
        // The server acts as the proxy, so every request, whatever its host, gets this mode's
        // answer.
        HostileHttpServer server(static_cast<HostileHttpServer::Mode>(mode), answer);
        QVERIFY(server.start());
        HttpProxy proxy(server.baseUrl());
        test::TempRoots roots;
        // Alerts are switched on, so each failing row must produce exactly one.
        QVERIFY(Setting::OnHttpFailure.set(1));
        // A silent server is given up after a third of this.
        QVERIFY(Setting::HttpTimeoutSecs.set(3));
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("Watch")));
        addDomains(doc, {QStringLiteral("shop.test")});
        CLookupEngine engine(&doc);
        // Queues the check, and the tick below starts it; the row is filled only once the
        // asynchronous fetch ends.
        QVERIFY(engine.QueueHomePageCheck(QStringLiteral("shop.test"), false));
        engine.OnLookupTick();
        // A valid CheckedAt shows that a result, failed or not, has been stored.
        QTRY_VERIFY_WITH_TIMEOUT(cell(doc, QStringLiteral("shop.test"), HomePageColumn::CheckedAt).toDate().isValid(),
                                 30000);

        QCOMPARE(cellText(doc, QStringLiteral("shop.test"), HomePageColumn::Status), status);
        // Size is stored only for a complete "200 OK"; every other status leaves it empty.
        QCOMPARE(cell(doc, QStringLiteral("shop.test"), HomePageColumn::Size).isEmpty(),
                 status != QStringLiteral("HTTP/1.1 200 OK"));
        QStringList raised;
        // Collects the alert texts the engine raised, to compare their count and prefix and to
        // match the change log.
        for (int i = 0; i < engine.alerts().size(); ++i)
            raised << engine.alerts().at(i).text;
        QCOMPARE(raised.size(), alert ? 1 : 0);
        if (alert)
            QVERIFY2(raised.first().startsWith(QStringLiteral("Domain: shop.test, Home Page Check Failed At: ")),
                     qPrintable(raised.first()));
        // The change log must hold the raised alerts and nothing else; with none raised it stays
        // empty.
        QCOMPARE(changeLog(doc), raised.join(QString()));
    }

    // A page with a title of megabytes and a header block of tens of kilobytes keeps only the
    // start of each in its row.
    void storedTitleAndHeadersAreCapped()
    {
        // 2000 filler header lines of about 35 bytes each add roughly 70 KB, well past the stored
        // header cap.
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        for (int i = 0; i < 2000; ++i)
            head += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(20, 'f') + "\r\n";
        // A 2 MiB title, so only its first kHomePageTitleLength characters should survive.
        const QByteArray page = "<html><title>" + QByteArray(2 * 1024 * 1024, 'T') + "</title>";
        // The correct Content-Length, so the fetch succeeds and only the capping is tested.
        head += "Content-Length: " + QByteArray::number(page.size()) + "\r\n\r\n";
        HostileHttpServer server(HostileHttpServer::Mode::Canned, head + page);
        QVERIFY(server.start());
        HttpProxy proxy(server.baseUrl());
        test::TempRoots roots;
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("Watch")));
        addDomains(doc, {QStringLiteral("big.test")});
        CLookupEngine engine(&doc);
        QVERIFY(engine.QueueHomePageCheck(QStringLiteral("big.test"), false));
        engine.OnLookupTick();
        QTRY_VERIFY_WITH_TIMEOUT(cell(doc, QStringLiteral("big.test"), HomePageColumn::CheckedAt).toDate().isValid(),
                                 30000);
        QCOMPARE(cellText(doc, QStringLiteral("big.test"), HomePageColumn::Status), QStringLiteral("HTTP/1.1 200 OK"));
        // The stored title is cut to exactly kHomePageTitleLength 'T' characters, with no closing
        // tag.
        QCOMPARE(cellText(doc, QStringLiteral("big.test"), HomePageColumn::Title), QString(kHomePageTitleLength, u'T'));
        const QString stored = cellText(doc, QStringLiteral("big.test"), HomePageColumn::Header);
        // The stored headers are cut to exactly kHomePageHeaderLength characters, keeping their
        // start.
        QCOMPARE(stored.size(), kHomePageHeaderLength);
        QVERIFY(stored.startsWith(QStringLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Filler-0: ")));
        // Size still counts the full page, not the capped title.
        QCOMPARE(cell(doc, QStringLiteral("big.test"), HomePageColumn::Size).toLong(), page.size());
    }

    void failureWritesTheErrorText()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        addDomains(doc, {QStringLiteral("slow.test")});
        const QString error = QStringLiteral("The operation timed out");
        const QString longHeaders = QStringLiteral("The operation timed out\r\nOperation timed out after 60000 ms");
        // On failure, the text becomes the Status and the headers argument is stored unchanged as
        // the Header.
        StoreHomePageResult(doc, QStringLiteral("slow.test"), error, longHeaders, false);
        QCOMPARE(cellText(doc, QStringLiteral("slow.test"), HomePageColumn::Header), longHeaders);
        QCOMPARE(cellText(doc, QStringLiteral("slow.test"), HomePageColumn::Status), error);
        QCOMPARE(cellText(doc, QStringLiteral("slow.test"), HomePageColumn::Title), QString());
        QCOMPARE(cellText(doc, QStringLiteral("slow.test"), HomePageColumn::RedirectUrl), QString());
        QVERIFY(cell(doc, QStringLiteral("slow.test"), HomePageColumn::Size).isEmpty());
        // A failed check is still stamped with a check time.
        QVERIFY(cell(doc, QStringLiteral("slow.test"), HomePageColumn::CheckedAt).toDate().isValid());
    }

    void domainWithoutRowStoresNothing()
    {
        test::TempRoots roots;
        QVERIFY(Setting::OnHttpFailure.set(1));
        CVelmarDoc doc;
        addDomains(doc, {QStringLiteral("kept.test")});
        // Cleared after adding the row, so the isModified check below shows that the call wrote
        // nothing.
        doc.setModified(false);
        const QString unresolved = QStringLiteral("The server name or address could not be resolved");
        // gone.test was never added, so there is no row to write to.
        const HomePageStoreResult r =
            StoreHomePageResult(doc, QStringLiteral("gone.test"), unresolved, unresolved, false);
        QVERIFY(!r.stored);
        // The unknown host is still worth an alert: the row went, the site did too.
        QCOMPARE(r.alerts.size(), 1);
        QVERIFY(!doc.isModified());
        // No row was added for the unknown domain.
        QCOMPARE(doc.domains().GetSize(), 1);
    }
};

QUINTOR_TEST(TestHomePageCheck)
#include "test_home_page_check.moc"
