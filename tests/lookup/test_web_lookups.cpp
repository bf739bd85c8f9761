// The lookups fetched over HTTP, end to end through the engine against nginx: the home page
// check, the web visibility counts and the trademark search with its session; and the kinds
// whose service has no address, which are never queued.

#include "data/document.h"
#include "data/record_edits.h"
#include "lookup/home_page_check.h"
#include "lookup/lookup_engine.h"
#include "lookup/lookup_status.h"
#include "lookup/web_lookups.h"
#include "net/trademark.h"
#include "nginx_server.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "project_fixtures.h"
#include "proxy_environment.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include <QFile>
#include <QSignalSpy>

#include <memory>

using namespace quintor;

namespace {

// One test's world: settings root, nginx as the proxy in front of every web site, a saved
// project with the given rows, and the engine over it.
struct World
{
    // Builds one isolated environment per test: a temporary settings root, a scripted prompt, an
    // nginx server standing in as the web proxy, and a project opened into a document with a
    // lookup engine over it. Call setUp after any files and server blocks are added to web; it
    // sets up the proxy environment, saves and opens the project and creates the engine. Helpers
    // then read and edit the project's domain rows and inspect the engine's queue. Members are
    // destroyed in reverse order, so the engine goes before the document it points at.
    test::TempRoots roots;
    test::ScriptedPrompt prompt;
    test::NginxServer web;
    // The proxy environment is made in setUp, because it needs web.proxyUrl() and has to be in
    // place before the engine is created.
    std::unique_ptr<test::ProxyEnvironment> proxy;
    std::unique_ptr<CVelmarDoc> doc;
    std::unique_ptr<CLookupEngine> engine;

    // noProxy names hosts that bypass the proxy. If saving or opening the project fails, setUp
    // returns false, and doc or engine may then be null.
    bool setUp(const QStringList &rows, const QString &noProxy = QString())
    {
        proxy = std::make_unique<test::ProxyEnvironment>(web.proxyUrl(), noProxy);
        const QString path = test::SaveProject(QStringLiteral("P"), rows);
        if (path.isEmpty())
            return false;
        doc = std::make_unique<CVelmarDoc>();
        if (!doc->OpenProject(path))
            return false;
        // The engine gets a raw pointer to the document; the World owns both.
        engine = std::make_unique<CLookupEngine>(doc.get());
        return true;
    }
    // Requests to host follow each other without the politeness wait.
    static void noWait(const QString &host)
    {
        // These per-host values make requests to the host follow each other without the politeness
        // wait.
        writeProfileInt(host, QStringLiteral("Connection Min Wait"), 0);
        writeProfileInt(host, QStringLiteral("Connection Max Wait"), 0);
    }

    QString text(const QString &domain, const QString &column) const
    {
        return doc->domains().GetText(doc->domains().FindDomainRow(domain), column);
    }
    bool stamped(const QString &domain, const QString &column) const
    {
        // A column counts as stamped when its value converts to a valid date, so an empty cell is
        // not stamped.
        return doc->domains().GetValue(doc->domains().FindDomainRow(domain), column).toDate().isValid();
    }
    void setText(const QString &domain, const QString &column, const QString &value)
    {
        const int row = doc->domains().FindDomainRow(domain);
        doc->editDomainRow(row).domains().SetString(row, column, value);
    }
    // A job taken off the queue but still running keeps the world busy, so both checks are needed.
    bool idle() const { return engine->queue().isEmpty() && !engine->AreLookupsRunning(); }
    int queued(const QString &prefix) const
    {
        int n = 0;
        for (int i = 0; i < engine->queue().size(); ++i)
            n += engine->queue().at(i).startsWith(prefix) ? 1 : 0;
        return n;
    }
    QString changeLog() const
    {
        // A change log that cannot be opened reads as empty, so contains checks on it fail instead
        // of crashing.
        QFile f(ChangeLogPath(*doc));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        // The log is read as UTF-16 in host byte order. The first two bytes, taken as the
        // byte-order mark, are skipped, and halving the byte count gives the number of code units.
        const QByteArray bytes = f.readAll().mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }
};

// Runs what is queued until nothing is queued or running.
#define DRAIN(w)                                                                                                       \
    do {                                                                                                               \
        (w).engine->ProcessLookupQueue();                                                                              \
        QTRY_VERIFY_WITH_TIMEOUT((w).idle(), 30000);                                                                   \
    } while (false)

// Builds an HttpResult to hand straight to OnHttpResult without a network fetch. On failure the
// page text also goes into headers in place of a 200 status line.
HttpResult answer(const QString &domain, const QString &key, const QString &page, bool success = true)
{
    HttpResult r;
    r.domain = domain;
    r.key = key;
    r.text = page;
    r.headers = success ? QStringLiteral("HTTP/1.1 200 OK\r\n\r\n") : page;
    r.success = success;
    return r;
}

// Turns C string literals into a QStringList for the expected column of the data rows.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// A login page whose link carries the session state "4801:7.1.1". The engine takes the token from
// it, and the search request must then carry it.
const QString kLoginPage = QStringLiteral("<a href=\"/bin/gate.exe?f=searchss&state=4801:7.1.1\">New User Form</a>");

} // namespace

class TestWebLookups : public QObject
{
    Q_OBJECT

private slots:
    // Pages as served for each kind; the row gets what they say, the search carries the
    // session token of the login before it.
    void cannedPagesAreStoredInTheRow_data()
    {
        QTest::addColumn<uint>("bit");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("page");
        // Each expected entry is "column=value". The first entry's column must also be among the
        // columns named by the stored signal.
        QTest::addColumn<QStringList>("expected"); // column=value

        QTest::newRow("google links") << uint(LOOKUP_GOOGLE_LINKS) << "google.test"
                                      << "search"
                                      << QByteArray(
                                             "<div id=\"resultStats\">About 1,234 results<nobr> (0.2)</nobr></div>")
                                      << texts({"Google Links=1234", "SE Link #=1234"});
        QTest::newRow("bing none found") << uint(LOOKUP_BING_LINKS) << "bing.test"
                                         << "search" << QByteArray("<p>We did not find any results for +linkdomain</p>")
                                         << texts({"Bing Links=0", "SE Link #=0"});
        // An unreadable page stores -1 in the kind's column. It adds nothing to "SE Link #", so
        // that stays 0.
        QTest::newRow("bing changed layout")
            << uint(LOOKUP_BING_LINKS) << "bing.test"
            << "search" << QByteArray("<html>new layout</html>") << texts({"Bing Links=-1", "SE Link #=0"});
        QTest::newRow("yahoo api") << uint(LOOKUP_YAHOO_LINKS) << "yahoo.test"
                                   << "SiteExplorerService/V1/inlinkData"
                                   << QByteArray("<ResultSet totalResultsAvailable=\"812\" totalResultsReturned=\"1\">")
                                   << texts({"Yahoo Links=812", "SE Link #=812"});
        QTest::newRow("pagerank") << uint(LOOKUP_GOOGLE_PR) << "pr.test"
                                  << "tbr" << QByteArray("Rank_1:1:7\n") << texts({"Google PR=7"});
        // The row starts with a Google PR of 3, set before the lookup. An unreadable answer must
        // leave it unchanged.
        QTest::newRow("pagerank unreadable keeps the old value")
            << uint(LOOKUP_GOOGLE_PR) << "pr.test"
            << "tbr" << QByteArray("<html>gone</html>") << texts({"Google PR=3"});
        QTest::newRow("alexa") << uint(LOOKUP_ALEXA) << "alexa.test"
                               << "data"
                               << QByteArray("<ALEXA><SD><LINKSIN NUM=\"321\"/><CREATED DATE=\"05-Mar-1999\"/>"
                                             "<POPULARITY URL=\"brand.com/\" TEXT=\"4567\"/></SD></ALEXA>")
                               << texts({"Alexa Rank=4567", "Alexa Links=321"});
        QTest::newRow("alexa unreadable")
            << uint(LOOKUP_ALEXA) << "alexa.test"
            << "data" << QByteArray("<ALEXA/>") << texts({"Alexa Rank=-1", "Alexa Links=-1"});
        QTest::newRow("trademark records") << uint(LOOKUP_TRADEMARK) << "tm.test"
                                           << "tm-brand.html"
                                           << QByteArray("<TD>1,204 <B>Records(s) found</B><TABLE>"
                                                         "<TR><TD>1</TD><TD>78</TD><TD>RN</TD><TD>BRAND</TD>"
                                                         "<TD>TSDR</TD><TD>LIVE</TD></TR></TABLE>")
                                           << texts({"US Tm Records=1204"});
        // The service's error page stores -1 instead of a record count.
        QTest::newRow("trademark error") << uint(LOOKUP_TRADEMARK) << "tm.test"
                                         << "tm-brand.html" << QByteArray("<TITLE>TESS -- Error</TITLE>")
                                         << texts({"US Tm Records=-1"});
    }
    void cannedPagesAreStoredInTheRow()
    {
        QFETCH(uint, bit);
        QFETCH(QString, host);
        QFETCH(QString, path);
        QFETCH(QByteArray, page);
        QFETCH(QStringList, expected);
        World w;
        QVERIFY(w.web.addFile(host, path, page));
        QVERIFY(w.web.addFile(host, QStringLiteral("login.html"), kLoginPage.toUtf8()));
        // This routes the trademark gateway: f=login serves the login page, and any other request
        // is rewritten to tm-<p_s_ALL>.html. So a search for brand.com is served tm-brand.html.
        w.web.addLocation(QStringLiteral("location = /bin/gate.exe {\n"
                                         "  if ($arg_f = login) { rewrite ^ /login.html last; }\n"
                                         "  rewrite ^ /tm-$arg_p_s_ALL.html last;\n"
                                         "}\n"));
        QUINTOR_REQUIRE_NGINX(w.web);
        QVERIFY(w.setUp({QStringLiteral("brand.com")}));
        const WebLookupKind *kind = FindWebLookupKind(bit);
        QVERIFY(kind);
        // Pointing the kind's host setting at the test host makes the kind available, even for
        // kinds that have no address by default.
        QVERIFY(kind->host->set(host));
        World::noWait(host);
        // The column is cleared and then set to 3 through SetLong, so every row starts with the
        // same old Google PR.
        w.setText(QStringLiteral("brand.com"), QStringLiteral("Google PR"), QString());
        {
            const int row = w.doc->domains().FindDomainRow(QStringLiteral("brand.com"));
            w.doc->editDomainRow(row).domains().SetLong(row, QStringLiteral("Google PR"), 3);
        }
        QVERIFY(w.engine->SupportedLookupMask() & bit);
        QVERIFY(w.engine->UnavailableReason(bit).isEmpty());
        // The spy records each networkCheckStored emission. Argument 0 is the kind's cliName and
        // argument 2 the list of columns written.
        QSignalSpy stored(w.engine.get(), &CLookupEngine::networkCheckStored);

        w.engine->AddDomainsToLookupQueue({QStringLiteral("brand.com")}, bit);
        QVERIFY(!w.engine->queue().isEmpty());
        DRAIN(w);

        for (const QString &pair : expected) {
            const QString column = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(w.text(QStringLiteral("brand.com"), column), pair.section(QLatin1Char('='), 1));
        }
        // The trademark lookup has a stamp column of its own; every other kind's stamp column is
        // derived from the kind's name.
        const QString stamp = bit == LOOKUP_TRADEMARK ? StampColumn::Trademark : StampColumn::webVisibility(kind->name);
        QVERIFY(w.stamped(QStringLiteral("brand.com"), stamp));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).at(0).toString(), kind->cliName);
        QVERIFY(stored.at(0).at(2).toStringList().contains(expected.at(0).section(QLatin1Char('='), 0, 0)));
        if (bit == LOOKUP_TRADEMARK) {
            // The request log must show exactly one login, and exactly one request carrying the
            // token from the login page.
            const QStringList log = w.web.requestLog();
            QCOMPARE(log.filter(QStringLiteral("f=login")).size(), 1);
            QCOMPARE(log.filter(QStringLiteral("state=4801:7.1.1")).size(), 1);
        }
        // Fresh now: asked again only when forced.
        w.engine->AddDomainsToLookupQueue({QStringLiteral("brand.com")}, bit);
        // The stamp written by the lookup makes the row fresh, so an unforced request queues
        // nothing for this kind.
        QCOMPARE(w.queued(kind->key), 0);
    }

    // The three link counts add up to "SE Link #", leaving out the ones that could not be read.
    void linkCountsAddUpWithoutTheUnreadable()
    {
        World w;
        QVERIFY(w.setUp({QStringLiteral("brand.com")}));
        // StoreLinkCount returns 0 when the domain's row exists. Each call recomputes "SE Link #"
        // from the counts that could be read: 10 + 5 = 15, with Yahoo's -1 left out.
        QCOMPARE(StoreLinkCount(*w.doc, QStringLiteral("brand.com"), QStringLiteral("Google"), 10), 0);
        QCOMPARE(StoreLinkCount(*w.doc, QStringLiteral("brand.com"), QStringLiteral("Yahoo"), -1), 0);
        QCOMPARE(StoreLinkCount(*w.doc, QStringLiteral("brand.com"), QStringLiteral("Bing"), 5), 0);
        QCOMPARE(w.text(QStringLiteral("brand.com"), WebColumn::SeLinks), QStringLiteral("15"));
        // For a domain with no row it returns -1.
        QCOMPARE(StoreLinkCount(*w.doc, QStringLiteral("gone.com"), QStringLiteral("Bing"), 5), -1);
    }

    // Services that no longer answer have no address by default: their kinds are offered
    // greyed with the reason and never queued; an emptied address switches a kind off too.
    void kindsWithoutAServiceAreNeverQueued()
    {
        World w;
        QVERIFY(w.setUp({QStringLiteral("brand.com")}));
        const quint32 supported = w.engine->SupportedLookupMask();
        for (const quint32 bit : {LOOKUP_ALEXA, LOOKUP_GOOGLE_PR, LOOKUP_YAHOO_LINKS, LOOKUP_TRADEMARK}) {
            QVERIFY(!(supported & bit));
            // The reason for each unavailable kind names the settings key of its missing host.
            QVERIFY(w.engine->UnavailableReason(bit).contains(FindWebLookupKind(bit)->host->keyName()));
        }
        for (const quint32 bit : {LOOKUP_GOOGLE_LINKS, LOOKUP_BING_LINKS, LOOKUP_HOMEPAGE})
            QVERIFY2(supported & bit, qPrintable(w.engine->UnavailableReason(bit)));
        QVERIFY(Setting::GoogleSearchHost.set(QString()));
        // Emptying a host that has a default also makes its kind unavailable, and the reason names
        // that setting.
        QVERIFY(w.engine->UnavailableReason(LOOKUP_GOOGLE_LINKS).contains(QStringLiteral("Google Search Host")));

        // Only the kinds still available are queued from the mask: Bing links and the home page
        // check, in that order.
        w.engine->AddDomainsToLookupQueue({QStringLiteral("brand.com")}, 0x17F0);
        QStringList keys;
        for (int i = 0; i < w.engine->queue().size(); ++i)
            keys << w.engine->queue().at(i).section(QStringLiteral("::"), 0, 0);
        QCOMPARE(keys, (QStringList{QStringLiteral("binglink"), QStringLiteral("VELM_NOHCW")}));
        // The queue is emptied so nothing is left to run when the World is destroyed.
        w.engine->RemoveFromLookupQueue(QStringLiteral("all"));
    }

    // An expired session clears the token, asks for one login and searches again after it;
    // logins that keep failing give the waiting searches up.
    void trademarkSessionExpiresAndLogsInAgain()
    {
        World w;
        QVERIFY(w.setUp({QStringLiteral("brand.com"), QStringLiteral("other.com")}));
        // Giving the trademark kind an address makes it available for this test.
        QVERIFY(Setting::TrademarkHost.set(QStringLiteral("tm.test")));
        const QString brand = QStringLiteral("brand.com");

        // With no session token, queueing a search also queues the login that must come first.
        QVERIFY(w.engine->QueueTessSearch(brand, false));
        QCOMPARE(w.queued(LookupKind::TessLogin), 1);
        QCOMPARE(w.queued(LookupKind::TessSearch), 1);
        // Entries are removed from the queue and results are fed straight to OnHttpResult, so each
        // step can be checked without any fetch.
        w.engine->RemoveFromLookupQueue(QStringLiteral("all"));
        w.engine->OnHttpResult(answer(brand, LookupKind::TessLogin, kLoginPage));
        QCOMPARE(w.engine->tessState(), QStringLiteral("4801:7.1.1"));

        w.engine->OnHttpResult(
            answer(brand, LookupKind::TessSearch, QStringLiteral("This search session has expired")));
        QVERIFY(w.engine->tessState().isEmpty());
        QCOMPARE(w.queued(LookupKind::TessLogin), 1);
        QCOMPARE(w.queued(LookupKind::TessSearch), 1);
        QVERIFY(!w.stamped(brand, StampColumn::Trademark));
        // The search waits for the login: while there is no token it starts nothing.
        QVERIFY(w.queued(LookupKind::TessLogin + QStringLiteral("::") + brand) == 1);

        w.engine->RemoveFromLookupQueue(QStringLiteral("all"));
        w.engine->OnHttpResult(
            answer(brand, LookupKind::TessLogin, QStringLiteral("<a href=\"/bin/gate.exe?f=searchss&state=2\">")));
        // The new login replaces the token with the state from its own link.
        QCOMPARE(w.engine->tessState(), QStringLiteral("2"));
        // With a valid token the result page is read: "Record 1 out of 1" gives one record.
        w.engine->OnHttpResult(answer(brand, LookupKind::TessSearch, QStringLiteral("Record 1 out of 1")));
        QCOMPARE(w.text(brand, WebColumn::TmRecords), QStringLiteral("1"));

        // A failed fetch leaves no session; failing logins end the searches' wait.
        QVERIFY(w.engine->QueueTessSearch(QStringLiteral("other.com"), false));
        w.engine->OnHttpResult(answer(brand, LookupKind::TessSearch, QStringLiteral("Error: 503"), false));
        // A failed fetch leaves the state "ERR" instead of a token.
        QCOMPARE(w.engine->tessState(), QStringLiteral("ERR"));
        // Each unreadable login page uses up one attempt while the search keeps waiting. After
        // kMaxTessAttempts of them, no entry starting with "tess" remains and the state stays
        // "ERR".
        for (int i = 0; i < CLookupEngine::kMaxTessAttempts; ++i) {
            QVERIFY(w.engine->IsQueued(QStringLiteral("tessfreeform::other.com")));
            w.engine->OnHttpResult(answer(brand, LookupKind::TessLogin, QStringLiteral("<html>busy</html>")));
        }
        QVERIFY(!w.engine->IsQueued(QStringLiteral("tess")));
        QCOMPARE(w.engine->tessState(), QStringLiteral("ERR"));

        // An unreadable result page is searched again, but not for ever.
        w.engine->OnHttpResult(answer(brand, LookupKind::TessLogin, kLoginPage));
        const QString other = QStringLiteral("other.com");
        // The loop starts at 1, so together with the final call the search is tried
        // kMaxTessAttempts times. Each unreadable page before the last requeues the search once.
        for (int i = 1; i < CLookupEngine::kMaxTessAttempts; ++i) {
            w.engine->OnHttpResult(answer(other, LookupKind::TessSearch, QStringLiteral("<html>?</html>")));
            QCOMPARE(w.queued(LookupKind::TessSearch), 1);
            w.engine->RemoveFromLookupQueue(QStringLiteral("all"));
        }
        w.engine->OnHttpResult(answer(other, LookupKind::TessSearch, QStringLiteral("<html>?</html>")));
        // The last unreadable page gives the search up without requeueing it and without a stamp.
        QCOMPARE(w.queued(LookupKind::TessSearch), 0);
        QVERIFY(!w.stamped(other, StampColumn::Trademark));
    }

    // The home page check of several sites at once: what each row gets, the alerts raised
    // (with "On Http Failure" on) and the jobs counted while they run.
    void homePageChecksFillTheirRowsAndRaiseAlerts()
    {
        World w;
        // The title inside the HTML comment must be ignored, and &amp; must be decoded, giving
        // "Shop & More".
        QVERIFY(w.web.addFile(QStringLiteral("shop.test"), QStringLiteral("index.html"),
                              "<html><head><!-- <title>Old</title> --><title>Shop &amp; More</title></head>"
                              "<body>Welcome to the shop</body></html>"));
        // The page has "welcome" in lower case while the token is "Welcome", and the check expects
        // the token not found.
        QVERIFY(w.web.addFile(QStringLiteral("case.test"), QStringLiteral("index.html"),
                              "<title>Case</title><body>welcome</body>"));
        w.web.addServer(QStringLiteral("server_name www.moved.test;\n"
                                       "location / { return 301 http://www.elsewhere.test/new; }\n"));
        QUINTOR_REQUIRE_NGINX(w.web);
        const QStringList sites{QStringLiteral("shop.test"), QStringLiteral("case.test"), QStringLiteral("moved.test"),
                                QStringLiteral("missing.invalid")};
        // missing.invalid bypasses the proxy, so its name lookup fails directly.
        QVERIFY(w.setUp(sites, QStringLiteral("missing.invalid")));
        // With OnHttpFailure on, a failed check raises an alert as well as a missing token does.
        QVERIFY(Setting::OnHttpFailure.set(1));
        // "absent" is not on the page but "Welcome" is, and the check expects the token found.
        w.setText(QStringLiteral("shop.test"), HomePageColumn::Token, QStringLiteral("absent|Welcome"));
        w.setText(QStringLiteral("case.test"), HomePageColumn::Token, QStringLiteral("Welcome"));
        w.setText(QStringLiteral("moved.test"), HomePageColumn::Token, QStringLiteral("elsewhere.test"));
        QSignalSpy stored(w.engine.get(), &CLookupEngine::networkCheckStored);

        w.engine->AddDomainsToLookupQueue(sites, LOOKUP_HOMEPAGE);
        QCOMPARE(w.engine->queue().size(), 4);
        QCOMPARE(w.engine->queue().at(0), QStringLiteral("VELM_NOHCW::shop.test::http://www.shop.test"));
        w.engine->ProcessLookupQueue();
        // The jobs stay listed until their results are handled on this thread.
        QCOMPARE(w.engine->httpRunning(), 4);
        QVERIFY(w.engine->AreLookupsRunning());
        QCOMPARE(CurrentLookupStatus(*w.engine, w.doc.get(), false).http, 4);
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        QCOMPARE(stored.size(), 4);
        // Once idle, every site has been stored once and the status counts no running fetch.
        QCOMPARE(CurrentLookupStatus(*w.engine, w.doc.get(), false).http, 0);

        QCOMPARE(w.text(QStringLiteral("shop.test"), HomePageColumn::Title), QStringLiteral("Shop & More"));
        QCOMPARE(w.text(QStringLiteral("shop.test"), HomePageColumn::Status), QStringLiteral("HTTP/1.1 200 OK"));
        QCOMPARE(w.text(QStringLiteral("shop.test"), HomePageColumn::TokenFound), QStringLiteral("1"));
        QCOMPARE(w.text(QStringLiteral("case.test"), HomePageColumn::TokenFound), QStringLiteral("0"));
        // The redirect address is stored as the test expects it, with its leading space.
        QCOMPARE(w.text(QStringLiteral("moved.test"), HomePageColumn::RedirectUrl),
                 QStringLiteral(" http://www.elsewhere.test/new"));
        QVERIFY(
            w.text(QStringLiteral("moved.test"), HomePageColumn::Status).startsWith(QStringLiteral("HTTP/1.1 301")));
        QCOMPARE(w.text(QStringLiteral("moved.test"), HomePageColumn::TokenFound), QStringLiteral("1"));
        QVERIFY(w.text(QStringLiteral("moved.test"), HomePageColumn::Size).isEmpty());
        QCOMPARE(w.text(QStringLiteral("missing.invalid"), HomePageColumn::Status),
                 QStringLiteral("The server name or address could not be resolved"));
        for (const QString &site : sites)
            QVERIFY(w.stamped(site, HomePageColumn::CheckedAt));

        QStringList alerts;
        for (int i = 0; i < w.engine->alerts().size(); ++i)
            alerts << w.engine->alerts().at(i).text.section(QStringLiteral(" At:"), 0, 0);
        alerts.sort();
        QCOMPARE(alerts, (QStringList{QStringLiteral("Domain: case.test, Home Page Token [Welcome] Not Found"),
                                      QStringLiteral("Domain: missing.invalid, Home Page Check Failed")}));
        // The alert is also written to the project's change log, with its time.
        QVERIFY(w.changeLog().contains(QStringLiteral("Domain: case.test, Home Page Token [Welcome] Not Found At:")));
    }

    // Shutting down ends the running fetches: nothing is stored and nothing counts as running.
    void shutdownEndsRunningFetches()
    {
        World w;
        // The 4096-byte page is served at a limit_rate of 1, so the fetch is still running when
        // Shutdown is called.
        QVERIFY(w.web.addFile(QStringLiteral("slow.test"), QStringLiteral("index.html"), QByteArray(4096, 'x')));
        w.web.addServer(QStringLiteral("server_name www.slow.test;\n"
                                       "location / { root @DOCROOT@/slow.test; limit_rate 1; }\n"));
        QUINTOR_REQUIRE_NGINX(w.web);
        QVERIFY(w.setUp({QStringLiteral("slow.test")}));
        w.engine->AddDomainsToLookupQueue({QStringLiteral("slow.test")}, LOOKUP_HOMEPAGE);
        w.engine->ProcessLookupQueue();
        QCOMPARE(w.engine->httpRunning(), 1);
        w.engine->Shutdown();
        // Shutdown brings the running count to zero before it returns.
        QCOMPARE(w.engine->httpRunning(), 0);
        QVERIFY(!w.engine->AreLookupsRunning());
        QTest::qWait(50); // a late report would arrive now
        // No stamp means the result of the fetch that was ended was never stored.
        QVERIFY(!w.stamped(QStringLiteral("slow.test"), HomePageColumn::CheckedAt));
    }
};

QUINTOR_TEST(TestWebLookups)
#include "test_web_lookups.moc"
