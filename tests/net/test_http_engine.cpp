/*
 * Runs the HTTP engine against real peers: a local nginx that serves many virtual hosts and also
 * acts as the proxy, a HostileHttpServer for peers that stall, break off or never stop, and
 * dnsmasq for the program's own resolver. setUpNginx adds every file and rule once, before the
 * server starts. Most tests then build a job with job(), run it synchronously under a
 * ProxyEnvironment and check status, body, raw headers, charset and error text, often using
 * nginx's request log to show what was or was not sent. The last tests drive CHttpGetArray on the
 * event loop, where results come back through callbacks and the connection limit and per-host wait
 * decide which fetches may start. cleanup resets the DNS override after every test so resolver
 * settings never carry over.
 */
#include "dnsmasq_server.h"
#include "hostile_http_server.h"
#include "nginx_server.h"
#include "proxy_environment.h"
#include "temp_roots.h"
#include "test_main.h"

#include "net/http_engine.h"
#include "platform/dns_resolver.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace quintor;
using quintor::test::DnsmasqServer;
using quintor::test::HostileHttpServer;
using quintor::test::NginxServer;
using quintor::test::ProxyEnvironment;

namespace {

// The site1 home page. Tests compare the body, bytesRead, the HEAD Content-Length and an array
// result with it, so all of them follow any change to it.
const QByteArray kSite1Home = "<html><head><title>Site One</title></head><body>hello from site one</body></html>\n";

// "Привет" in Windows-1251.
const QByteArray kCp1251Page =
    QByteArray("<html><title>") + QByteArray::fromHex("cff0e8e2e5f2") + "</title><p>end</p></html>";

// Builds a job owned by the caller. The 20 s default covers ordinary pages; the 1 GiB file and the
// endless body get 180 s, and the broken-server cases 3 s so their silent rows end quickly.
std::unique_ptr<CHttpGet> job(const QString &url, int timeoutMs = 20000)
{
    auto j = std::make_unique<CHttpGet>();
    j->url = url;
    j->timeoutMs = timeoutMs;
    return j;
}

} // namespace

class TestHttpEngine : public QObject
{
    Q_OBJECT

    NginxServer m_nginx;
    // The modification time stamped on site1's index file; the first fetch test expects the parsed
    // Last-Modified header, converted to UTC, to equal it.
    QDateTime m_modified = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone::utc());

    // Returns at once if nginx already runs, so files and rules are added only once; everything
    // has to be added before the start() call whose result is returned.
    bool setUpNginx()
    {
        if (m_nginx.isRunning())
            return true;
        m_nginx.addFile(QStringLiteral("site1.test"), QStringLiteral("index.html"), kSite1Home);
        m_nginx.addFile(QStringLiteral("target.test"), QStringLiteral("index.html"),
                        "<title>Target</title>the redirect target\n");
        m_nginx.addFile(QStringLiteral("direct.test"), QStringLiteral("index.html"), "<title>Direct</title>\n");
        m_nginx.addFile(QStringLiteral("cyr.test"), QStringLiteral("page.cp1251.html"), kCp1251Page);
        // Bytes that are not valid UTF-8 sit between plain words, with a valid sequence at the
        // very end; the charset test expects each broken run as U+FFFD and the final sequence as
        // U+20AC.
        m_nginx.addFile(QStringLiteral("cyr.test"), QStringLiteral("broken.utf8.html"),
                        "before " + QByteArray::fromHex("ff") + " mid " + QByteArray::fromHex("c0af") + " after " +
                            QByteArray::fromHex("e282ac"));
        // No charset in the headers; the page names its own.
        m_nginx.addFile(QStringLiteral("meta.test"), QStringLiteral("index.html"),
                        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-15\">"
                        "</head><body>price: " +
                            QByteArray::fromHex("a4") + "</body></html>");
        // Neither the headers nor the page name a charset here, so the engine falls back to UTF-8:
        // the two-byte sequence reads as é and the lone byte becomes U+FFFD.
        m_nginx.addFile(QStringLiteral("plain.test"), QStringLiteral("index.html"),
                        "caf" + QByteArray::fromHex("c3a9") + " and a broken byte " + QByteArray::fromHex("ff") +
                            " then more\n");
        // 6000 bytes at the 2k-per-second limit set below take about three seconds, well inside
        // the 20 s default timeout.
        m_nginx.addFile(QStringLiteral("site1.test"), QStringLiteral("slow.txt"), QByteArray(6000, 's'));
        // A sparse file of 1 << 30 = 1073741824 bytes takes no real disk space but is large enough
        // to reach the byte limits and the text cap.
        m_nginx.addSparseFile(QStringLiteral("huge.test"), QStringLiteral("big.bin"), qint64(1) << 30);
        // The file already exists in the docroot, so setting its time here makes nginx's
        // Last-Modified carry m_modified.
        QFile stamped(m_nginx.docroot() + QStringLiteral("/site1.test/index.html"));
        stamped.open(QIODevice::ReadWrite);
        stamped.setFileTime(m_modified, QFileDevice::FileModificationTime);
        stamped.close();

        // types {} empties the MIME map for the matching files, so default_type, charset included,
        // is what nginx sends for them.
        m_nginx.addLocation(QStringLiteral("location ~ \\.cp1251\\.html$ { types {} default_type \"text/html; "
                                           "charset=windows-1251\"; }"));
        m_nginx.addLocation(QStringLiteral("location ~ \\.utf8\\.html$ { types {} default_type \"text/html; "
                                           "charset=utf-8\"; }"));
        m_nginx.addLocation(QStringLiteral("location = /slow.txt { limit_rate 2k; }"));
        m_nginx.addLocation(QStringLiteral("location = /moved { return 301 http://www.target.test/; }"));
        m_nginx.addLocation(QStringLiteral("location = /moved-away { return 301 http://www.unvisited.test/; }"));
        m_nginx.addLocation(QStringLiteral("location = /found { return 302 http://www.target.test/; }"));
        m_nginx.addLocation(QStringLiteral("location = /see-other { return 303 http://www.target.test/; }"));
        // The two rules point at each other through $host, so the request never settles and the
        // engine must give up with its too-many-redirects text.
        m_nginx.addLocation(QStringLiteral("location = /loop-a { return 302 http://$host/loop-b; }"));
        m_nginx.addLocation(QStringLiteral("location = /loop-b { return 302 http://$host/loop-a; }"));
        // A redirect to its own address; the test requests it with a mixed-case host to show the
        // same-location check ignores case.
        m_nginx.addLocation(QStringLiteral("location = /self { return 302 http://www.site1.test/self; }"));
        // absolute_redirect off makes nginx send these targets as written, so the engine has to
        // resolve them against the request: /index.html from the root, ../index.html from /dir/up
        // to /index.html, and other.txt from /dir/sibling to /dir/other.txt.
        m_nginx.addLocation(QStringLiteral("location = /rooted { absolute_redirect off; return 302 /index.html; }"));
        m_nginx.addLocation(QStringLiteral("location = /dir/up { absolute_redirect off; return 302 ../index.html; }"));
        m_nginx.addLocation(QStringLiteral("location = /dir/sibling { absolute_redirect off; return 302 other.txt; }"));
        m_nginx.addFile(QStringLiteral("site1.test"), QStringLiteral("dir/other.txt"), "the sibling\n");
        // A status outside the usual ones; the test expects it reported as "Error: 418" with its
        // headers still kept.
        m_nginx.addLocation(QStringLiteral("location = /teapot { return 418 \"short and stout\"; }"));
        // An empty html body, showing the content-type check applies even when no bytes arrive.
        m_nginx.addLocation(QStringLiteral("location = /empty { default_type text/html; return 200 \"\"; }"));
        // nginx cannot answer with a request's body; it reads it when passing the request on,
        // and then hands it back as a header.
        m_nginx.addLocation(QStringLiteral("location = /echo { client_body_in_single_buffer on; "
                                           "client_body_buffer_size 64k; "
                                           "proxy_pass http://127.0.0.1:@PORT@/echo-sink; "
                                           "add_header X-Method $request_method always; "
                                           "add_header X-Body $request_body always; }"));
        // Answers "echoed", the body the post test expects back through /echo.
        m_nginx.addLocation(
            QStringLiteral("location = /echo-sink { default_type text/plain; return 200 \"echoed\"; }"));
        // Sets a session cookie that a later job with the same jar must send back to /show-cookie.
        m_nginx.addLocation(QStringLiteral("location = /set-cookie { add_header Set-Cookie \"session=abc123; Path=/\"; "
                                           "default_type text/plain; return 200 \"set\"; }"));
        // Sets a cookie inside a 302 to /show-cookie, so one job both stores and resends it across
        // the redirect.
        m_nginx.addLocation(QStringLiteral("location = /login { add_header Set-Cookie \"login=yes; Path=/\"; "
                                           "return 302 http://$host/show-cookie; }"));
        m_nginx.addLocation(QStringLiteral("location = /show-cookie { default_type text/plain; "
                                           "return 200 \"cookie=$http_cookie\"; }"));
        // Echoes the request's User-Agent and Accept headers back as the body.
        m_nginx.addLocation(QStringLiteral("location = /agent { default_type text/plain; "
                                           "return 200 \"agent=$http_user_agent accept=$http_accept\"; }"));
        // A server of its own for proxyauth.test: every answer, the 407 too because of always,
        // carries Proxy-Authenticate, and the page is served only when Proxy-Authorization equals
        // one fixed Basic value; anything else gets 407.
        m_nginx.addServer(
            QStringLiteral("server_name proxyauth.test;\n"
                           "add_header Proxy-Authenticate 'Basic realm=\"proxy\"' always;\n"
                           "location / {\n"
                           "  if ($http_proxy_authorization != \"Basic dXNlcjpzZWNyZXQ=\") { return 407; }\n"
                           "  default_type text/plain; return 200 \"welcome\";\n"
                           "}"));
        return m_nginx.start();
    }

    // Runs one request on this thread through nginx as the proxy.
    void fetch(CHttpGet &j)
    {
        // env is destroyed when fetch returns, so its proxy setting is scoped to this one request.
        ProxyEnvironment env(m_nginx.proxyUrl());
        RunHttpJob(j);
    }

private slots:
    void initTestCase()
    {
        // Without nginx the suite fails when CI is "true" and is skipped elsewhere, so a build
        // machine cannot pass by skipping.
        if (!m_nginx.available()) {
            if (qgetenv("CI") == "true")
                QFAIL(qPrintable(m_nginx.unavailableReason()));
            QSKIP(qPrintable(m_nginx.unavailableReason()));
        }
        QVERIFY2(setUpNginx(), qPrintable(m_nginx.errorString()));
    }

    // Clears the DNS server override after every test, so a dnsmasq address set by one resolver
    // test does not reach the next.
    void cleanup() { setDnsServerOverride(QString()); }

    // Headers are kept raw, CRLFs and the closing blank line included; bytesRead is the raw body
    // size, and the body compares as Latin-1 because the page is plain ASCII.
    void fetchesPageWithHeadersAndDate()
    {
        auto j = job(QStringLiteral("http://www.site1.test/"));
        fetch(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        QCOMPARE(j->statusCode, 200);
        QCOMPARE(j->body, QString::fromLatin1(kSite1Home));
        QVERIFY(j->responseHeaders.startsWith(QStringLiteral("HTTP/1.1 200 OK\r\n")));
        QVERIFY(j->responseHeaders.contains(QStringLiteral("\r\nContent-Type: text/html\r\n")));
        QVERIFY(j->responseHeaders.endsWith(QStringLiteral("\r\n\r\n")));
        QCOMPARE(j->bytesRead, quint32(kSite1Home.size()));
        QVERIFY(j->lastModifiedValid);
        QCOMPARE(j->lastModified.toDateTime().toUTC(), m_modified);
    }

    void sendsItsOwnHeaders()
    {
        auto j = job(QStringLiteral("http://www.site1.test/agent"));
        fetch(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        QCOMPARE(j->body, QStringLiteral("agent=Mozilla/4.0 (compatible; Windows XP 5.1; MSIE 8.0.6001.18702) "
                                         "accept=*/*"));
    }

    // A contentType of "*" takes anything; any other value must appear in the response headers,
    // letter case aside, or the job fails with "ContentType Error: Not <type>" even on a 200 or an
    // empty page. Non-2xx answers give "Error: <code>", a 407 gives "Access Denied", and the
    // redirect failures keep the 302 status.
    void endsWithTheStatusTexts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");

        QTest::newRow("missing page") << QStringLiteral("http://www.site1.test/nothing-here.html")
                                      << QStringLiteral("*") << QStringLiteral("Error: 404") << 404;
        QTest::newRow("other status") << QStringLiteral("http://www.site1.test/teapot") << QStringLiteral("*")
                                      << QStringLiteral("Error: 418") << 418;
        QTest::newRow("content type held in the headers")
            << QStringLiteral("http://www.site1.test/") << QStringLiteral("TEXT/html") << QString() << 200;
        QTest::newRow("content type not in the headers")
            << QStringLiteral("http://www.site1.test/") << QStringLiteral("application/json")
            << QStringLiteral("ContentType Error: Not application/json") << 200;
        QTest::newRow("content type of an empty page")
            << QStringLiteral("http://www.site1.test/empty") << QStringLiteral("image/png")
            << QStringLiteral("ContentType Error: Not image/png") << 200;
        QTest::newRow("redirect to itself in another case")
            << QStringLiteral("http://WWW.Site1.TEST/self") << QStringLiteral("*")
            << QStringLiteral("Site redirects to same location") << 302;
        QTest::newRow("redirect loop") << QStringLiteral("http://www.site1.test/loop-a") << QStringLiteral("*")
                                       << QStringLiteral("Site redirects too many times") << 302;
        QTest::newRow("proxy login wanted") << QStringLiteral("http://proxyauth.test/") << QStringLiteral("*")
                                            << QStringLiteral("Access Denied") << 407;
    }
    void endsWithTheStatusTexts()
    {
        QFETCH(QString, url);
        QFETCH(QString, contentType);
        QFETCH(QString, error);
        QFETCH(int, status);
        auto j = job(url);
        j->contentType = contentType;
        fetch(*j);
        QCOMPARE(j->errorText, error);
        QCOMPARE(j->statusCode, status);
        // The answer's headers are kept whatever the outcome.
        QVERIFY(j->responseHeaders.startsWith(QStringLiteral("HTTP/1.1 %1").arg(status)));
    }

    void refusesAddressesBeforeSending_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");

        const QString base = QStringLiteral("http://www.site1.test/");
        // base is 22 characters, so the first URL is exactly kMaxUrlLength long and is refused;
        // one character shorter it goes out and nginx answers 404.
        QTest::newRow("2096 characters") << base + QString(kMaxUrlLength - base.size(), u'a')
                                         << QStringLiteral("URL is too long");
        QTest::newRow("2095 characters") << base + QString(kMaxUrlLength - 1 - base.size(), u'a')
                                         << QStringLiteral("Error: 404");
        QTest::newRow("no host") << QStringLiteral("http://") << QStringLiteral("Error Parsing URL");
        QTest::newRow("no scheme") << QStringLiteral("www.site1.test/") << QStringLiteral("Error Parsing URL");
        QTest::newRow("another scheme") << QStringLiteral("ftp://www.site1.test/")
                                        << QStringLiteral("Not an http request");
    }
    // When the server answered, its request line must show up in nginx's log; for the long refused
    // URL, none of its tail after the 22-character base may appear there. The 30-character test
    // tells that URL from the short malformed ones, which are at most 21 characters long.
    void refusesAddressesBeforeSending()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        auto j = job(url);
        fetch(*j);
        QCOMPARE(j->errorText, error);
        if (error.startsWith(QStringLiteral("Error: "))) {
            const QString requestLine = QStringLiteral("GET ") + url + QStringLiteral(" HTTP/1.1");
            QTRY_VERIFY(m_nginx.requestLog().contains(requestLine));
        } else if (url.size() > 30) {
            QVERIFY(!m_nginx.requestLog().join(u'\n').contains(url.mid(22)));
        }
    }

    // location is the Location header exactly as sent, relative forms included, while finalUrl is
    // the address actually fetched once it is resolved.
    void followsRedirects_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("finalUrl");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("bodyStart");

        QTest::newRow("301") << QStringLiteral("http://www.site1.test/moved")
                             << QStringLiteral("http://www.target.test/") << QStringLiteral("http://www.target.test/")
                             << QStringLiteral("<title>Target");
        QTest::newRow("302") << QStringLiteral("http://www.site1.test/found")
                             << QStringLiteral("http://www.target.test/") << QStringLiteral("http://www.target.test/")
                             << QStringLiteral("<title>Target");
        QTest::newRow("303") << QStringLiteral("http://www.site1.test/see-other")
                             << QStringLiteral("http://www.target.test/") << QStringLiteral("http://www.target.test/")
                             << QStringLiteral("<title>Target");
        QTest::newRow("absolute path") << QStringLiteral("http://www.site1.test/rooted")
                                       << QStringLiteral("http://www.site1.test/index.html")
                                       << QStringLiteral("/index.html")
                                       << QStringLiteral("<html><head><title>Site One");
        QTest::newRow("up one folder") << QStringLiteral("http://www.site1.test/dir/up")
                                       << QStringLiteral("http://www.site1.test/index.html")
                                       << QStringLiteral("../index.html")
                                       << QStringLiteral("<html><head><title>Site One");
        QTest::newRow("beside the page") << QStringLiteral("http://www.site1.test/dir/sibling")
                                         << QStringLiteral("http://www.site1.test/dir/other.txt")
                                         << QStringLiteral("other.txt") << QStringLiteral("the sibling");
    }
    void followsRedirects()
    {
        QFETCH(QString, url);
        QFETCH(QString, finalUrl);
        QFETCH(QString, location);
        QFETCH(QString, bodyStart);
        auto j = job(url);
        fetch(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        // url is rewritten to the final address, and redirects counts the single hop.
        QCOMPARE(j->url, finalUrl);
        QCOMPARE(j->redirectLocation, location);
        QCOMPARE(j->redirects, 1);
        QVERIFY2(j->body.startsWith(bodyStart), qPrintable(j->body));
    }

    // With noRedirect the 301 ends the job as "Site Redirects" with location and headers kept; the
    // log holds the first request and nothing for the target host, showing it was never asked.
    void reportsRedirectWhenNotFollowing()
    {
        auto j = job(QStringLiteral("http://www.site1.test/moved-away"));
        j->noRedirect = true;
        fetch(*j);
        QCOMPARE(j->errorText, QStringLiteral("Site Redirects"));
        QCOMPARE(j->redirectLocation, QStringLiteral("http://www.unvisited.test/"));
        QVERIFY(j->responseHeaders.startsWith(QStringLiteral("HTTP/1.1 301 Moved Permanently\r\n")));
        QVERIFY(j->responseHeaders.contains(QStringLiteral("\r\nLocation: http://www.unvisited.test/\r\n")));
        QTRY_VERIFY(m_nginx.requestLog().contains(QStringLiteral("GET http://www.site1.test/moved-away HTTP/1.1")));
        QVERIFY(!m_nginx.requestLog().join(u'\n').contains(QStringLiteral("unvisited")));
    }

    // charset is the name the engine used: from the headers, from the page when the headers name
    // none, and UTF-8 otherwise. An empty expected text selects a per-row check in the test below.
    void decodesByTheNamedCharacterSet_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("expected");

        QTest::newRow("windows-1251 in the headers")
            << QStringLiteral("http://www.cyr.test/page.cp1251.html") << QByteArray("windows-1251")
            << QStringLiteral("<html><title>") + QString::fromUtf8("Привет") +
                   QStringLiteral("</title><p>end</p></html>");
        QTest::newRow("UTF-8 in the headers, bytes that are no UTF-8")
            << QStringLiteral("http://www.cyr.test/broken.utf8.html") << QByteArray("utf-8") << QString();
        QTest::newRow("ISO-8859-15 in the page")
            << QStringLiteral("http://www.meta.test/") << QByteArray("ISO-8859-15") << QString();
        QTest::newRow("none named: UTF-8, a broken byte replaced")
            << QStringLiteral("http://www.plain.test/") << QByteArray("UTF-8")
            << QString::fromUtf8("café and a broken byte ") + QChar(0xFFFD) + QStringLiteral(" then more\n");
    }
    void decodesByTheNamedCharacterSet()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, charset);
        QFETCH(QString, expected);
        auto j = job(url);
        fetch(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        // Compared lower-cased because the names in the rows and in the pages differ in letter
        // case.
        QCOMPARE(j->charset.toLower(), charset.toLower());
        if (!expected.isEmpty()) {
            QCOMPARE(j->body, expected);
        } else if (charset == "utf-8") {
            // Each broken sequence becomes a replacement character; the text around it stays.
            QVERIFY2(j->body.startsWith(QStringLiteral("before ") + QChar(0xFFFD)), qPrintable(j->body));
            QVERIFY2(j->body.endsWith(QChar(0xFFFD) + QStringLiteral(" after ") + QChar(0x20AC)), qPrintable(j->body));
            // Broken input must not leave NUL characters in the text.
            QVERIFY(!j->body.contains(QChar(0)));
        } else {
            QVERIFY2(j->body.endsWith(QStringLiteral("price: ") + QChar(0x20AC) + QStringLiteral("</body></html>")),
                     qPrintable(j->body));
        }
    }

    // postData turns the job into a POST with the body sent unchanged; nginx reports the method
    // and body back as headers.
    void postsFormAndKeepsCookies()
    {
        auto post = job(QStringLiteral("http://www.site1.test/echo"));
        post->postData = QStringLiteral("name=caf%C3%A9&x=1");
        fetch(*post);
        QVERIFY2(post->succeeded(), qPrintable(post->errorText));
        QCOMPARE(post->body, QStringLiteral("echoed"));
        QVERIFY(post->responseHeaders.contains(QStringLiteral("\r\nX-Method: POST\r\n")));
        QVERIFY(post->responseHeaders.contains(QStringLiteral("\r\nX-Body: name=caf%C3%A9&x=1\r\n")));

        // A cookie set on the way through a redirect goes with the next request.
        auto login = job(QStringLiteral("http://www.site1.test/login"));
        // No jar is given to this job, yet the cookie set in the 302 still reaches /show-cookie on
        // the next hop.
        fetch(*login);
        QVERIFY2(login->succeeded(), qPrintable(login->errorText));
        QCOMPARE(login->body, QStringLiteral("cookie=login=yes"));

        // Jobs of one session share their cookies; another session has none.
        const auto session = MakeHttpCookieJar();
        // set and show share one jar, so show sends session=abc123; stranger's fresh jar sends
        // nothing and the echoed header is empty.
        auto set = job(QStringLiteral("http://www.site1.test/set-cookie"));
        set->cookies = session;
        fetch(*set);
        QVERIFY2(set->succeeded(), qPrintable(set->errorText));
        auto show = job(QStringLiteral("http://www.site1.test/show-cookie"));
        show->cookies = session;
        fetch(*show);
        QCOMPARE(show->body, QStringLiteral("cookie=session=abc123"));
        auto stranger = job(QStringLiteral("http://www.site1.test/show-cookie"));
        stranger->cookies = MakeHttpCookieJar();
        fetch(*stranger);
        QCOMPARE(stranger->body, QStringLiteral("cookie="));
    }

    // The right login gets the page; a wrong password leaves nginx's 407 standing, reported as
    // "Access Denied".
    void logsInToTheProxy()
    {
        auto j = job(QStringLiteral("http://proxyauth.test/"));
        j->proxyLogin = QStringLiteral("user");
        j->proxyPassword = QStringLiteral("secret");
        fetch(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        QCOMPARE(j->body, QStringLiteral("welcome"));

        auto wrong = job(QStringLiteral("http://proxyauth.test/"));
        wrong->proxyLogin = QStringLiteral("user");
        wrong->proxyPassword = QStringLiteral("guess");
        fetch(*wrong);
        QCOMPARE(wrong->errorText, QStringLiteral("Access Denied"));
    }

    // A set byte limit stops the read there without counting as truncation; with no limit the text
    // is cut at kMaxHttpTextBytes and truncated is set. Writing to a file, bytesRead and the file
    // size stop at the limit, contentLength still reports the full 1 << 30 announced, and body
    // stays empty.
    void boundsWhatItReads_data()
    {
        QTest::addColumn<quint32>("maxBytes");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("truncated");

        QTest::newRow("byte limit") << quint32(1000) << false << qint64(1000) << false;
        QTest::newRow("no limit: the text cap") << kHttpNoByteLimit << false << kMaxHttpTextBytes << true;
        QTest::newRow("byte limit to a file") << quint32(300000) << true << qint64(300000) << false;
    }
    void boundsWhatItReads()
    {
        QFETCH(quint32, maxBytes);
        QFETCH(bool, toFile);
        QFETCH(qint64, expected);
        QFETCH(bool, truncated);
        QTemporaryDir dir;
        // 180 s so the large transfers reach a limit before the timeout can end them.
        auto j = job(QStringLiteral("http://www.huge.test/big.bin"), 180000);
        j->maxBytes = maxBytes;
        if (toFile)
            j->outputFilePath = dir.filePath(QStringLiteral("big.bin"));
        fetch(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        QCOMPARE(qint64(j->bytesRead), expected);
        QCOMPARE(j->truncated, truncated);
        if (toFile) {
            QCOMPARE(QFileInfo(j->outputFilePath).size(), expected);
            QCOMPARE(j->contentLength, qint64(1) << 30);
            QVERIFY(j->body.isEmpty());
        } else {
            QCOMPARE(qint64(j->body.size()), expected);
        }
    }

    // The throttled body arrives in pieces over seconds; all 6000 bytes must be read, not just the
    // first chunk.
    void readsSlowBodyToTheEnd()
    {
        auto j = job(QStringLiteral("http://www.site1.test/slow.txt"));
        fetch(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        QCOMPARE(j->body, QString(6000, u's'));
    }

    // headOnly sends HEAD: no body comes back, but Content-Length still gives the page size and
    // the log shows the HEAD line.
    void headAsksForHeadersOnly()
    {
        auto j = job(QStringLiteral("http://www.site1.test/"));
        j->headOnly = true;
        fetch(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        QVERIFY(j->body.isEmpty());
        QVERIFY(j->responseHeaders.contains(QStringLiteral("Content-Length: %1\r\n").arg(kSite1Home.size())));
        QTRY_VERIFY(m_nginx.requestLog().contains(QStringLiteral("HEAD http://www.site1.test/ HTTP/1.1")));
    }

    // An empty ProxyEnvironment makes the job connect straight to the local server. The body never
    // ends, so the text cap stops it: the job succeeds, truncated is set, and the body holds
    // exactly kMaxHttpTextBytes characters.
    void stopsEndlessBody()
    {
        HostileHttpServer server(HostileHttpServer::Mode::Endless,
                                 "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
        QVERIFY(server.start());
        ProxyEnvironment direct{QString()};
        auto j = job(server.baseUrl() + QStringLiteral("/"), 180000);
        RunHttpJob(*j);
        QVERIFY2(j->succeeded(), qPrintable(j->errorText));
        QVERIFY(j->truncated);
        QCOMPARE(qint64(j->body.size()), kMaxHttpTextBytes);
    }

    // The silent and stalled rows end by the 3 s timeout, the stalled one because its socket stays
    // open after 3 of 10 announced bytes; when the server instead closes after 5 of 100 announced
    // bytes, the answer counts as invalid.
    void failsOnBrokenServers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");

        const int canned = int(HostileHttpServer::Mode::Canned);
        QTest::newRow("silent") << int(HostileHttpServer::Mode::Silent) << QByteArray()
                                << QStringLiteral("The operation timed out");
        QTest::newRow("headers then silence")
            << int(HostileHttpServer::Mode::Stalled) << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")
            << QStringLiteral("The operation timed out");
        QTest::newRow("not a status line") << canned << QByteArray("HTXP/1.1 200 OK\r\n\r\nbody")
                                           << QStringLiteral("The server returned an invalid or unrecognized response");
        QTest::newRow("status without a number")
            << canned << QByteArray("HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok")
            << QStringLiteral("The server returned an invalid or unrecognized response");
        QTest::newRow("redirect without location")
            << canned << QByteArray("HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n")
            << QStringLiteral("Site redirects with no new location");
        // A relative target on a server of its own port stays on that port (and here loops).
        QTest::newRow("relative redirect keeps the port")
            << canned
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            << QStringLiteral("Site redirects too many times");
        // An error page is not read: an endless one ends the request all the same.
        QTest::newRow("endless error page")
            << int(HostileHttpServer::Mode::Endless) << QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\n")
            << QStringLiteral("Error: 500");
        QTest::newRow("closed without a word")
            << canned << QByteArray() << QStringLiteral("The server returned an invalid or unrecognized response");
        QTest::newRow("body shorter than announced")
            << canned << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort")
            << QStringLiteral("The server returned an invalid or unrecognized response");
    }
    void failsOnBrokenServers()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        HostileHttpServer server(HostileHttpServer::Mode(mode), answer);
        QVERIFY(server.start());
        ProxyEnvironment direct{QString()};
        auto j = job(server.baseUrl() + QStringLiteral("/"), 3000);
        RunHttpJob(*j);
        // The first line is the failure; the HTTP client's own words follow.
        QCOMPARE(j->errorText.section(QStringLiteral("\r\n"), 0, 0), error);
        // No failure leaves any body text.
        QVERIFY(j->body.isEmpty());
    }

    // A TLS handshake against nginx's plain port is reported as a security error, not as a
    // connection error.
    void tlsToAPlainServerIsAFailure()
    {
        ProxyEnvironment direct{QString()};
        auto j = job(QStringLiteral("https://127.0.0.1:%1/").arg(m_nginx.port()));
        RunHttpJob(*j);
        QCOMPARE(j->errorText.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("A security error occurred"));
    }

    // Every connection a job opens is closed when it ends, however it ended.
    void jobsLeaveNoOpenConnections()
    {
        // Counts open descriptors through /proc/self/fd, which exists only on Linux.
        auto openFiles = [] {
            return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size();
        };
        HostileHttpServer silent(HostileHttpServer::Mode::Silent);
        QVERIFY(silent.start());
        {
            // The first request sets up what the HTTP client keeps for the whole process.
            auto warmUp = job(QStringLiteral("http://www.site1.test/"));
            fetch(*warmUp);
        }
        const qsizetype before = openFiles();
        // Each round runs four proxied fetches, a page, a redirect, a 404 and the 1 GiB file
        // stopped at 5000 bytes, then one direct request that times out after 1.5 s.
        for (int round = 0; round < 3; ++round) {
            for (const QString &url :
                 {QStringLiteral("http://www.site1.test/"), QStringLiteral("http://www.site1.test/moved"),
                  QStringLiteral("http://www.site1.test/nothing-here"),
                  QStringLiteral("http://www.huge.test/big.bin")}) {
                auto j = job(url);
                j->maxBytes = 5000;
                fetch(*j);
                // statusCode > 0 shows nginx answered, so each job ran its course rather than
                // failing before connecting.
                QVERIFY2(j->statusCode > 0, qPrintable(url + QStringLiteral(": ") + j->errorText));
            }
            ProxyEnvironment direct{QString()};
            auto timedOut = job(silent.baseUrl() + QStringLiteral("/"), 1500);
            RunHttpJob(*timedOut);
            QVERIFY(!timedOut->succeeded());
        }
        // The silent server's own ends of the connections go when it sees the client leave.
        QTRY_COMPARE(openFiles(), before);
    }

    void refusedConnectionIsAFailure()
    {
        // The server is destroyed at the end of the block, so nothing listens on its port any more
        // and the connection is refused.
        quint16 port = 0;
        {
            HostileHttpServer gone(HostileHttpServer::Mode::Silent);
            QVERIFY(gone.start());
            port = gone.port();
        }
        ProxyEnvironment direct{QString()};
        auto j = job(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        RunHttpJob(*j);
        QCOMPARE(j->errorText.section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("A connection with the server could not be established"));
    }

    void resolvesThroughTheProgramResolver()
    {
        test::TempRoots roots;
        DnsmasqServer dns;
        dns.addAddress(QStringLiteral("direct.test"), QStringLiteral("127.0.0.1"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        QVERIFY(setDnsServerOverride(dns.hostPort()));
        const QString directUrl = QStringLiteral("http://www.direct.test:%1/").arg(m_nginx.port());

        struct Case
        {
            const char *name;
            QString url;
            QString proxy;
            QString noProxy;
            QString error;
            QString requestLine; // as nginx logged it
        };
        const QList<Case> cases{
            {"no proxy: the program resolves", directUrl, QString(), QString(), QString(),
             QStringLiteral("GET / HTTP/1.1")},
            {"no proxy: unknown name", QStringLiteral("http://www.nosuch.test/"), QString(), QString(),
             QStringLiteral("The server name or address could not be resolved"), QString()},
            // The proxy resolves names the program's resolver does not know.
            {"through the proxy", QStringLiteral("http://www.site1.test/"), m_nginx.proxyUrl(), QString(), QString(),
             QStringLiteral("GET http://www.site1.test/ HTTP/1.1")},
            {"proxy skipped for the host", directUrl, m_nginx.proxyUrl(), QStringLiteral("example.test,.direct.test"),
             QString(), QStringLiteral("GET / HTTP/1.1")},
        };
        for (const Case &c : cases) {
            ProxyEnvironment env(c.proxy, c.noProxy);
            // With the last argument true the job is marked to resolve through the program's
            // resolver, as the next line checks.
            auto j = PrepareHttpGet(c.url, QStringLiteral("d"), QStringLiteral("k"), kHttpNoByteLimit,
                                    QStringLiteral("*"), true);
            QVERIFY(j->resolveThroughProgram);
            RunHttpJob(*j);
            QVERIFY2(j->errorText.section(QStringLiteral("\r\n"), 0, 0) == c.error,
                     qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + j->errorText));
            if (!c.requestLine.isEmpty())
                QTRY_COMPARE(m_nginx.requestLog().last(), c.requestLine);
        }
    }

    void proxyEnvironmentDecidesWhoResolves_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("proxied");

        const QString p = QStringLiteral("http://127.0.0.1:3128");
        QTest::newRow("nothing set") << QStringLiteral("http") << QStringLiteral("a.test") << QStringList() << false;
        QTest::newRow("http_proxy") << QStringLiteral("http") << QStringLiteral("a.test")
                                    << QStringList{QStringLiteral("http_proxy=") + p} << true;
        QTest::newRow("http_proxy is not for https") << QStringLiteral("https") << QStringLiteral("a.test")
                                                     << QStringList{QStringLiteral("http_proxy=") + p} << false;
        QTest::newRow("HTTPS_PROXY") << QStringLiteral("https") << QStringLiteral("a.test")
                                     << QStringList{QStringLiteral("HTTPS_PROXY=") + p} << true;
        QTest::newRow("all_proxy") << QStringLiteral("http") << QStringLiteral("a.test")
                                   << QStringList{QStringLiteral("all_proxy=") + p} << true;
        QTest::newRow("no_proxy names the host")
            << QStringLiteral("http") << QStringLiteral("www.A.test")
            << QStringList{QStringLiteral("http_proxy=") + p, QStringLiteral("no_proxy=b.test, a.test")} << false;
        QTest::newRow("no_proxy names another host ending alike")
            << QStringLiteral("http") << QStringLiteral("www.ba.test")
            << QStringList{QStringLiteral("http_proxy=") + p, QStringLiteral("no_proxy=a.test")} << true;
        QTest::newRow("no_proxy star") << QStringLiteral("http") << QStringLiteral("a.test")
                                       << QStringList{QStringLiteral("http_proxy=") + p, QStringLiteral("NO_PROXY=*")}
                                       << false;
    }
    void proxyEnvironmentDecidesWhoResolves()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(QStringList, environment);
        QFETCH(bool, proxied);
        // Starts from an environment with no proxy, then sets each NAME=value pair; section from
        // the first '=' on keeps any further '=' inside the value.
        ProxyEnvironment clean{QString()};
        for (const QString &pair : environment)
            qputenv(pair.section(u'=', 0, 0).toLatin1().constData(), pair.section(u'=', 1).toLatin1());
        QCOMPARE(EnvironmentProxyApplies(scheme, host), proxied);
    }

    // CodePageFromCharset maps a charset= marker, found in any letter case, to a code page, or 0
    // when there is no marker or the name is outside its table. PageCharset returns the first
    // marker's name as written, quotes and a trailing ; or quote dropped, and UTF-8 when the name
    // is unknown. 8859-15 and 8859-13 must not match as 8859-1. In the last row gb2312 is outside
    // the table, so the code page comes from the later UTF-8 marker while the page charset keeps
    // gb2312.
    void charsetMarkersMapToCodePages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("pageCharset");

        QTest::newRow("none") << QStringLiteral("Content-Type: text/html") << 0 << QByteArray("UTF-8");
        QTest::newRow("utf-8 in any case")
            << QStringLiteral("text/html; CHARSET=utf-8") << 65001 << QByteArray("utf-8");
        QTest::newRow("8859-15 is not 8859-1")
            << QStringLiteral("charset=iso-8859-15") << 28605 << QByteArray("iso-8859-15");
        QTest::newRow("8859-13 is not 8859-1")
            << QStringLiteral("charset=ISO-8859-13\"") << 28603 << QByteArray("ISO-8859-13");
        QTest::newRow("8859-1") << QStringLiteral("charset=ISO-8859-1;") << 28591 << QByteArray("ISO-8859-1");
        QTest::newRow("usascii without the dash")
            << QStringLiteral("charset=usascii") << 20127 << QByteArray("usascii");
        QTest::newRow("a name outside the table")
            << QStringLiteral("charset=\"windows-1251\"") << 0 << QByteArray("windows-1251");
        QTest::newRow("an unknown name") << QStringLiteral("charset=no-such-set") << 0 << QByteArray("UTF-8");
        QTest::newRow("first marker wins")
            << QStringLiteral("charset=gb2312 charset=UTF-8") << 65001 << QByteArray("gb2312");
    }
    void charsetMarkersMapToCodePages()
    {
        QFETCH(QString, text);
        QFETCH(int, codePage);
        QFETCH(QByteArray, pageCharset);
        QCOMPARE(CodePageFromCharset(text), codePage);
        QCOMPARE(PageCharset(text, QByteArrayView()), pageCharset);
        // The same marker at the start of a page counts when the headers name none.
        QCOMPARE(PageCharset(QStringLiteral("Content-Type: text/html"), text.toLatin1()), pageCharset);
    }

    void pageCharsetLooksOnlyAtThePageStart()
    {
        // kHttpCharsetSniffBytes blanks push the marker past the searched start of the page, so
        // UTF-8 is assumed; the last 40 bytes, 22 blanks and the 18-character marker, put it
        // inside.
        const QByteArray page = QByteArray(kHttpCharsetSniffBytes, ' ') + "charset=ISO-8859-7";
        QCOMPARE(PageCharset(QString(), page), QByteArray("UTF-8"));
        QCOMPARE(PageCharset(QString(), page.right(40)), QByteArray("ISO-8859-7"));
    }

    void decodeBytesFallsBackToUtf8()
    {
        // DecodeBytes appends rather than replaces, so the leading x stays.
        QString out = QStringLiteral("x");
        QVERIFY(DecodeBytes(28605, QByteArray::fromHex("a4"), out));
        QCOMPARE(out, QStringLiteral("x") + QChar(0x20AC));
        out.clear();
        QVERIFY(DecodeBytes(12345, QByteArray::fromHex("c3a9ff"), out)); // no such code page
        QCOMPARE(out, QString(QChar(0xE9)) + QChar(0xFFFD));
        // Empty input decodes to nothing and returns false.
        QVERIFY(!DecodeBytes(65001, QByteArray(), out));
    }

    // The array runs jobs on the event loop and hands each finished result to the first callback
    // and progress texts to the second.
    void arrayHandsResultsToTheOwner()
    {
        test::TempRoots roots;
        ProxyEnvironment env(m_nginx.proxyUrl());
        QObject owner;
        QList<HttpResult> results;
        QStringList statuses;
        CHttpGetArray array(
            &owner,
            [&](const HttpResult &r) {
                // The stored copy drops the job pointer, so the list holds no reference to a job
                // after the callback returns.
                HttpResult copy = r;
                copy.job = nullptr;
                results << copy;
            },
            [&](const QString &domain, const QString &key, const QString &text) {
                statuses << domain + u'|' + key + u'|' + text;
            });
        QVERIFY(array.StartHttpGet(QStringLiteral("http://www.site1.test/"), QStringLiteral("site1.test"),
                                   QStringLiteral("VELM_NOHCW"), kHttpNoByteLimit, QStringLiteral("*"), false));
        QVERIFY(array.StartHttpGet(QStringLiteral("http://www.site1.test/moved"), QStringLiteral("site1.test"),
                                   QStringLiteral("home"), kHttpNoByteLimit, QStringLiteral("*"), false));
        // Empty domain, key "follow", and the last argument true so this fetch follows the 301;
        // the second fetch passes false and so reports the redirect instead.
        QVERIFY(array.StartHttpGet(QStringLiteral("http://www.site1.test/moved"), QString(), QStringLiteral("follow"),
                                   kHttpNoByteLimit, QStringLiteral("*"), true));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 3, 30000);
        // Finished jobs leave the array, so none remain once all three results are in.
        QCOMPARE(array.GetSize(), 0);
        // Results come in any order; sorted by key they run "" before "VELM_NOHCW" before "home",
        // since upper-case letters sort before lower-case ones.
        std::sort(results.begin(), results.end(),
                  [](const HttpResult &a, const HttpResult &b) { return a.key < b.key; });

        // A job id without a domain is the key alone, and reads back as the domain.
        QCOMPARE(results[0].domain, QStringLiteral("follow"));
        QCOMPARE(results[0].key, QString());
        QVERIFY(results[0].success);
        QVERIFY(results[0].text.startsWith(QStringLiteral("<title>Target")));

        QCOMPARE(results[1].key, QStringLiteral("VELM_NOHCW"));
        QCOMPARE(results[1].domain, QStringLiteral("site1.test"));
        QVERIFY(results[1].success);
        QCOMPARE(results[1].text, QString::fromLatin1(kSite1Home));
        QVERIFY(results[1].headers.startsWith(QStringLiteral("HTTP/1.1 200 OK\r\n")));

        // A refused redirect: the error's first line, and the redirect's headers.
        QCOMPARE(results[2].key, QStringLiteral("home"));
        QVERIFY(!results[2].success);
        QCOMPARE(results[2].text, QStringLiteral("Site Redirects"));
        QVERIFY(results[2].headers.startsWith(QStringLiteral("HTTP/1.1 301")));

        // Each finished job stamps its host, the last address it asked.
        QVERIFY(array.throttle.GetHostLastAccess(QStringLiteral("www.site1.test")).isValid());
        // The lookup ignores case, and the followed job stamps the target host as its last
        // address.
        QVERIFY(array.throttle.GetHostLastAccess(QStringLiteral("WWW.TARGET.TEST")).isValid());
        QVERIFY(statuses.contains(QStringLiteral("site1.test|VELM_NOHCW|Connecting to server")));
        QVERIFY(statuses.contains(QStringLiteral("site1.test|VELM_NOHCW|%1 bytes received").arg(kSite1Home.size())));
    }

    // With no headers at all, as when the name cannot be resolved, the result's headers repeat the
    // error text.
    void failureWithoutHeadersGivesTheErrorText()
    {
        test::TempRoots roots;
        DnsmasqServer dns;
        QUINTOR_REQUIRE_DNSMASQ(dns);
        QVERIFY(setDnsServerOverride(dns.hostPort()));
        ProxyEnvironment direct{QString()};
        QObject owner;
        QList<HttpResult> results;
        CHttpGetArray array(&owner, [&](const HttpResult &r) { results << r; });
        QVERIFY(array.TryStartHomePageFetch(QStringLiteral("http://www.nosuch.test"), QStringLiteral("nosuch.test"),
                                            QStringLiteral("VELM_NOHCW")));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 30000);
        QVERIFY(!results[0].success);
        QCOMPARE(results[0].text, QStringLiteral("The server name or address could not be resolved"));
        QCOMPARE(results[0].headers, results[0].text);
    }

    // The four StartHttpGet calls all start; the Try calls admit a fifth fetch, then refuse a
    // sixth of either kind until MaxSimulHttpConnections is raised to 5, after which the sixth
    // starts.
    void admitsOneMoreThanTheLimit()
    {
        test::TempRoots roots;
        HostileHttpServer silent(HostileHttpServer::Mode::Silent);
        QVERIFY(silent.start());
        ProxyEnvironment direct{QString()};
        QObject owner;
        int results = 0;
        CHttpGetArray array(&owner, [&](const HttpResult &) { ++results; });
        const QString url = silent.baseUrl() + QStringLiteral("/");
        for (int i = 0; i < 4; ++i)
            QVERIFY(array.StartHttpGet(url, QString::number(i), QStringLiteral("k"), 0, QStringLiteral("*"), false));
        QVERIFY(array.TryStartHomePageFetch(url, QStringLiteral("fifth"), QStringLiteral("VELM_NOHCW")));
        QCOMPARE(array.GetSize(), 5);
        QVERIFY(!array.TryStartHomePageFetch(url, QStringLiteral("sixth"), QStringLiteral("VELM_NOHCW")));
        QVERIFY(!array.TryStartWebFetch(url, QStringLiteral("sixth"), QStringLiteral("alexa_NOHCW")));
        QVERIFY(Setting::MaxSimulHttpConnections.set(5));
        QVERIFY(array.TryStartHomePageFetch(url, QStringLiteral("sixth"), QStringLiteral("VELM_NOHCW")));

        // Shutting down stops the silent transfers at once and reports none of them.
        QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 6, 10000);
        // All six connections must be open first so CancelAll stops live transfers; processEvents
        // then flushes anything queued, and still no result may arrive.
        array.CancelAll();
        QCOMPARE(array.GetSize(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(results, 0);
    }

    // HostWaitIsOver is true for a host with no recorded access.
    void spacesRequestsToOneHost()
    {
        test::TempRoots roots;
        HostileHttpServer silent(HostileHttpServer::Mode::Silent);
        QVERIFY(silent.start());
        ProxyEnvironment direct{QString()};
        QObject owner;
        CHttpGetArray array(&owner, [](const HttpResult &) {});
        const QString url = silent.baseUrl() + QStringLiteral("/search?q=x");
        QVERIFY(array.HostWaitIsOver(url, QStringLiteral("alexa")));
        array.throttle.RecordHostAccess(GetHostFromUrl(url));
        // Fetched just now: the least wait is 5 s by default.
        QVERIFY(!array.TryStartWebFetch(url, QStringLiteral("alexa"), QStringLiteral("alexa")));
        QCOMPARE(array.GetSize(), 0);
        // The same fetch under the key ending _NOHCW starts anyway, so that key is not held by the
        // host wait.
        QVERIFY(array.TryStartWebFetch(url, QStringLiteral("alexa"), QStringLiteral("alexa_NOHCW")));
        QCOMPARE(array.GetSize(), 1);
        // The host's own section of the profile can shorten the wait to nothing.
        writeProfileInt(GetHostFromUrl(url), QStringLiteral("Connection Min Wait"), 0);
        writeProfileInt(GetHostFromUrl(url), QStringLiteral("Connection Max Wait"), 0);
        array.throttle.RecordHostAccessAt(GetHostFromUrl(url),
                                          OleDateTime::fromDateTime(OleDateTime::now().toDateTime().addSecs(-2)));
        QVERIFY(array.HostWaitIsOver(url, QStringLiteral("alexa")));
        array.CancelAll();
    }
};

QUINTOR_TEST(TestHttpEngine)
#include "test_http_engine.moc"
