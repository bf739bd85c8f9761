/*
 * Runs the fetch subcommand of quintor-cli against a local nginx, a silent server and a dnsmasq
 * name server, checking what the program prints and how it exits. initTestCase starts one
 * NginxServer for the whole class, holding small sites, a redirect, a windows-1251 page, a 1 GiB
 * sparse file and a body echo. Most tests reach those sites through nginx as the http_proxy; the
 * two tests that pass no proxy connect directly. runCli clears the caller's proxy and name-server
 * variables, so only the proxy and DNS server given to it take effect. Each test gets its settings
 * root from its own TempRoots.
 */
#include "dnsmasq_server.h"
#include "hostile_http_server.h"
#include "nginx_server.h"
#include "temp_roots.h"
#include "test_main.h"

#include "platform/settings_keys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using quintor::test::DnsmasqServer;
using quintor::test::HostileHttpServer;
using quintor::test::NginxServer;

namespace {

// Both streams are decoded as UTF-8, because fetch output is compared as text.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// quintor-cli with the given settings root, proxy and name server; nothing else of the
// caller's proxy environment reaches it.
CliRun runCli(const QString &configRoot, const QStringList &args, const QString &proxy, const QString &dns = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Clears the listed proxy variables and any inherited QUINTOR_DNS_SERVER, so results don't
    // depend on the environment the tests run in.
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY", "QUINTOR_DNS_SERVER"})
        env.remove(QString::fromLatin1(name));
    // An empty proxy leaves the child with no http_proxy at all, so it connects directly.
    if (!proxy.isEmpty())
        env.insert(QStringLiteral("http_proxy"), proxy);
    if (!dns.isEmpty())
        env.insert(QStringLiteral("QUINTOR_DNS_SERVER"), dns);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"), QStringList{QStringLiteral("--config"), configRoot} + args);
    p.waitForFinished(120000);
    CliRun r;
    // -1 when the child crashed or was killed, so it can't match any expected code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestCliFetch : public QObject
{
    Q_OBJECT

    NginxServer m_nginx;

private slots:
    void initTestCase()
    {
        // A missing nginx fails the run when CI is "true" and only skips it elsewhere.
        if (!m_nginx.available()) {
            if (qgetenv("CI") == "true")
                QFAIL(qPrintable(m_nginx.unavailableReason()));
            QSKIP(qPrintable(m_nginx.unavailableReason()));
        }
        m_nginx.addFile(QStringLiteral("site1.test"), QStringLiteral("index.html"),
                        "<html><title>Site One</title>hello</html>\n");
        m_nginx.addFile(QStringLiteral("target.test"), QStringLiteral("index.html"), "<title>Target</title>\n");
        // cyr.test serves these bytes unchanged; the server block below labels them windows-1251
        // in Content-Type.
        m_nginx.addFile(QStringLiteral("cyr.test"), QStringLiteral("index.html"),
                        "<p>" + QByteArray::fromHex("cff0e8e2e5f2") + "</p>");
        // 1 << 30 bytes is 1 GiB, made sparse so it takes little disk. The test reads only 1000
        // bytes of it, using --max-bytes.
        m_nginx.addSparseFile(QStringLiteral("huge.test"), QStringLiteral("big.bin"), qint64(1) << 30);
        m_nginx.addLocation(QStringLiteral("location = /moved { return 301 http://www.target.test/; }"));
        m_nginx.addServer(QStringLiteral("server_name cyr.test www.cyr.test; root @DOCROOT@/cyr.test; "
                                         "charset_types text/html; charset windows-1251;"));
        // /echo forwards the request to /echo-sink on the same server and returns the posted body
        // in the X-Body header. The sink supplies the body text "echoed".
        m_nginx.addLocation(QStringLiteral("location = /echo { client_body_in_single_buffer on; "
                                           "proxy_pass http://127.0.0.1:@PORT@/echo-sink; "
                                           "add_header X-Body $request_body always; }"));
        m_nginx.addLocation(
            QStringLiteral("location = /echo-sink { default_type text/plain; return 200 \"echoed\"; }"));
        QVERIFY2(m_nginx.start(), qPrintable(m_nginx.errorString()));
    }

    void printsWhatCameBack_data()
    {
        // Each row holds the arguments, the expected exit code, the pieces stdout must contain,
        // and the exact stderr.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<QString>("err");

        // Size counts the page's 42 characters: <html> is 6, <title> 7, Site One 8, </title> 8,
        // hello 5, </html> 7, plus the newline. The page is plain ASCII, so bytes equal
        // characters.
        QTest::newRow("a page") << QStringList{QStringLiteral("fetch"), QStringLiteral("http://www.site1.test/")} << 0
                                << QStringList{QStringLiteral("Status: HTTP/1.1 200 OK\n"),
                                               QStringLiteral("URL: http://www.site1.test/\n"),
                                               QStringLiteral("Size: 42 characters, 42 bytes\n"),
                                               QStringLiteral("\nContent-Type: text/html\n"),
                                               QStringLiteral("\n\n<html><title>Site One</title>hello</html>\n")}
                                << QString();
        // The page's charset is reported, and its text is printed converted to UTF-8.
        QTest::newRow("a page in windows-1251, written as UTF-8")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("http://cyr.test/")} << 0
            << QStringList{QStringLiteral("Charset: windows-1251\n"),
                           QStringLiteral("<p>") + QString::fromUtf8("Привет") + QStringLiteral("</p>")}
            << QString();
        QTest::newRow("headers only") << QStringList{QStringLiteral("fetch"), QStringLiteral("--head"),
                                                     QStringLiteral("http://www.site1.test/")}
                                      << 0 << QStringList{QStringLiteral("Content-Length: 42\n")} << QString();
        QTest::newRow("a redirect followed")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("http://www.site1.test/moved")} << 0
            << QStringList{QStringLiteral("URL: http://www.target.test/\n"),
                           QStringLiteral("Redirect: http://www.target.test/\n"), QStringLiteral("<title>Target")}
            << QString();
        // With --no-redirect the 301 ends the fetch with exit 2, yet the status and the redirect
        // target are still printed.
        QTest::newRow("a redirect refused") << QStringList{QStringLiteral("fetch"), QStringLiteral("--no-redirect"),
                                                           QStringLiteral("http://www.site1.test/moved")}
                                            << 2
                                            << QStringList{QStringLiteral("Status: HTTP/1.1 301 Moved Permanently\n"),
                                                           QStringLiteral("Redirect: http://www.target.test/\n")}
                                            << QStringLiteral("quintor-cli: Site Redirects\n");
        QTest::newRow("a missing page") << QStringList{QStringLiteral("fetch"),
                                                       QStringLiteral("http://www.site1.test/x")}
                                        << 2 << QStringList{QStringLiteral("Status: HTTP/1.1 404 Not Found\n")}
                                        << QStringLiteral("quintor-cli: Error: 404\n");
        // The body stops at 1000 bytes out of the 1 GiB file, and only its size is printed.
        QTest::newRow("size only of a bounded read")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--size"), QStringLiteral("--max-bytes"),
                           QStringLiteral("1000"), QStringLiteral("http://www.huge.test/big.bin")}
            << 0 << QStringList{QStringLiteral("Size: 1000 characters, 1000 bytes\n")} << QString();
        QTest::newRow("a form posted") << QStringList{QStringLiteral("fetch"), QStringLiteral("--post"),
                                                      QStringLiteral("a=1&b=two"),
                                                      QStringLiteral("http://www.site1.test/echo")}
                                       << 0
                                       << QStringList{QStringLiteral("X-Body: a=1&b=two\n"),
                                                      QStringLiteral("\n\nechoed")}
                                       << QString();
        // Usage errors exit 1 and print nothing on stdout; failures of the fetch itself exit 2.
        QTest::newRow("no URL") << QStringList{QStringLiteral("fetch")} << 1 << QStringList()
                                << QStringLiteral("quintor-cli: fetch needs one URL\n");
        QTest::newRow("bad byte limit") << QStringList{QStringLiteral("fetch"), QStringLiteral("--max-bytes"),
                                                       QStringLiteral("lots"), QStringLiteral("http://x.test/")}
                                        << 1 << QStringList()
                                        << QStringLiteral("quintor-cli: --max-bytes needs a positive number, not "
                                                          "\"lots\"\n");
        // The ftp URL is refused after its URL line has been printed.
        QTest::newRow("not a web address")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("ftp://files.test/list.txt")} << 2
            << QStringList{QStringLiteral("URL: ftp://files.test/list.txt\n")}
            << QStringLiteral("quintor-cli: Not an http request\n");
    }
    void printsWhatCameBack()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, out);
        QFETCH(QString, err);
        quintor::test::TempRoots roots;
        const CliRun r = runCli(roots.configRoot(), args, m_nginx.proxyUrl());
        // stderr is shown when the exit code is wrong, which makes the failure readable.
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        // Output pieces are matched as substrings, so each row checks only the lines it names.
        // stderr must match exactly, including when it is expected to be empty.
        for (const QString &part : out)
            QVERIFY2(r.out.contains(part),
                     qPrintable(QStringLiteral("missing [") + part + QStringLiteral("] in\n") + r.out));
        QCOMPARE(r.err, err);
    }

    void jsonTellsEveryField()
    {
        quintor::test::TempRoots roots;
        const CliRun r =
            runCli(roots.configRoot(),
                   {QStringLiteral("fetch"), QStringLiteral("--json"), QStringLiteral("http://www.site1.test/moved")},
                   m_nginx.proxyUrl());
        QCOMPARE(r.exitCode, 0);
        // The --json form writes one object to stdout.
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("ok")).toBool(), true);
        // status, finalUrl and text describe the page after the redirect, while redirects counts
        // the one hop.
        QCOMPARE(o.value(QStringLiteral("status")).toInt(), 200);
        QCOMPARE(o.value(QStringLiteral("finalUrl")).toString(), QStringLiteral("http://www.target.test/"));
        QCOMPARE(o.value(QStringLiteral("redirects")).toInt(), 1);
        QCOMPARE(o.value(QStringLiteral("text")).toString(), QStringLiteral("<title>Target</title>\n"));
        QCOMPARE(o.value(QStringLiteral("charset")).toString(), QStringLiteral("UTF-8"));
        QVERIFY(o.value(QStringLiteral("headers")).toString().startsWith(QStringLiteral("HTTP/1.1 200 OK\r\n")));
        // Checked only for being non-empty, since its value depends on the served file's time.
        QVERIFY(!o.value(QStringLiteral("lastModified")).toString().isEmpty());
    }

    void failsWithTheEngineTexts()
    {
        // The settings' time-out, a third of it for a silence.
        quintor::test::TempRoots roots;
        // The child is given roots.configRoot(), where this 3-second time-out has to be found for
        // the run to stop early.
        QVERIFY(quintor::Setting::HttpTimeoutSecs.set(3));
        // No proxy is passed, so the fetch goes straight to this server.
        HostileHttpServer silent(HostileHttpServer::Mode::Silent);
        QVERIFY(silent.start());
        CliRun r =
            runCli(roots.configRoot(), {QStringLiteral("fetch"), silent.baseUrl() + QStringLiteral("/")}, QString());
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QStringLiteral("quintor-cli: The operation timed out\n"));

        // A name the program's resolver does not know, without a proxy to ask.
        DnsmasqServer dns;
        QUINTOR_REQUIRE_DNSMASQ(dns);
        r = runCli(roots.configRoot(), {QStringLiteral("fetch"), QStringLiteral("http://www.nosuch.test/")}, QString(),
                   dns.hostPort());
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QStringLiteral("quintor-cli: The server name or address could not be resolved\n"));
    }

    void asksTheNameServerGiven()
    {
        // Only this name server knows the site; without a proxy the program resolves it.
        quintor::test::TempRoots roots;
        DnsmasqServer dns;
        dns.addAddress(QStringLiteral("site1.test"), QStringLiteral("127.0.0.1"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        // Without a proxy, the URL must carry nginx's own port.
        const QString url = QStringLiteral("http://www.site1.test:%1/").arg(m_nginx.port());
        const CliRun r = runCli(roots.configRoot(), {QStringLiteral("fetch"), url}, QString(), dns.hostPort());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("<title>Site One</title>")));
    }
};

QUINTOR_TEST(TestCliFetch)
#include "test_cli_fetch.moc"
