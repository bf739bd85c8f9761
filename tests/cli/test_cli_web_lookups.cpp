// quintor-cli lookup with the kinds fetched over HTTP: the home page columns printed and
// stored, a link count from a service named in the settings, and kinds whose service has no
// address skipped with the reason.

#include "nginx_server.h"
#include "test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// quintor-cli with its own settings root and data store, nginx as its HTTP proxy.
class Cli
{
public:
    // The proxy URL is kept and put into every child's environment as http_proxy.
    explicit Cli(const QString &proxy) : m_proxy(proxy) {}

    // Each call starts one quintor-cli process on this object's two temporary directories, so
    // successive calls share the same settings and project store. The store is a "store"
    // subfolder, which keeps the files written by file() apart from it.
    Run operator()(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every other proxy variable is removed, including no_proxy, so every HTTP request goes
        // through the nginx proxy and no host bypasses it.
        for (const char *name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("http_proxy"), m_proxy);
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"));
        p.setArguments(QStringList{QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"),
                                   m_data.path() + QStringLiteral("/store")} +
                       args);
        p.start();
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Writes the bytes into the data directory and returns the path even when the open fails. Such
    // a failure then surfaces as a failed import, not here.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_data.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    // Sets one value through "settings set" on the same roots. It is true only on exit code 0.
    bool set(const QString &section, const QString &key, const QString &value) const
    {
        return (*this)({QStringLiteral("settings"), QStringLiteral("set"), section, key, value}).exitCode == 0;
    }

private:
    QString m_proxy;
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

} // namespace

class TestCliWebLookups : public QObject
{
    Q_OBJECT

    quintor::test::NginxServer m_web;

private slots:
    // The web fixtures are set up once for every test: a page with an HTML-escaped title, a
    // redirecting host, and a search result page.
    void initTestCase()
    {
        m_web.addFile(QStringLiteral("shop.test"), QStringLiteral("index.html"),
                      "<html><title>Shop &amp; More</title><body>Welcome</body></html>");
        m_web.addServer(QStringLiteral("server_name www.moved.test;\n"
                                       "location / { return 302 http://www.shop.test/; }\n"));
        // The page the bing-links kind reads. The count in the sb_count span, written "2,500", is
        // expected to come out as the number 2500.
        m_web.addFile(QStringLiteral("bing.test"), QStringLiteral("search"),
                      "<span class=\"sb_count\">About 2,500 results</span>");
    }
    // Checked before each test function, as it depends on the nginx fixture.
    void init() { QUINTOR_REQUIRE_NGINX(m_web); }

    void homePageAndLinkCountsArePrintedAndStored()
    {
        Cli cli(m_web.proxyUrl());
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        // Two domains, one per line, imported into project P.
        const QString names = cli.file(QStringLiteral("names.txt"), "shop.test\nmoved.test\n");
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names}).exitCode, 0);
        QVERIFY(cli.set(QStringLiteral("Settings"), QStringLiteral("Bing Search Host"), QStringLiteral("bing.test")));
        // Both waits on the search host are zero, so the lookups against it run without pauses.
        QVERIFY(cli.set(QStringLiteral("bing.test"), QStringLiteral("Connection Max Wait"), QStringLiteral("0")));
        QVERIFY(cli.set(QStringLiteral("bing.test"), QStringLiteral("Connection Min Wait"), QStringLiteral("0")));

        // alexa and trademark are asked for, but no address for their service is set, so they must
        // be reported as skipped on stderr while the run still exits 0.
        const Run r = cli({QStringLiteral("lookup"), QStringLiteral("--project"), QStringLiteral("P"),
                           QStringLiteral("--kinds"), QStringLiteral("home-page,bing-links,alexa,trademark"),
                           QStringLiteral("--all"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains(QStringLiteral("alexa skipped: ")) && r.err.contains(QStringLiteral("Alexa Data Host")),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("trademark skipped: ")), qPrintable(r.err));
        QMap<QString, QJsonObject> rows;
        // --json prints one object per line. Keying them by domain and kind in a QMap sorts the
        // keys, so the comparison below does not depend on output order.
        for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            rows.insert(o.value(QStringLiteral("Domain")).toString() + QLatin1Char(' ') +
                            o.value(QStringLiteral("Kind")).toString(),
                        o);
        }
        // Only the two kinds that ran produce rows: two domains times two kinds gives four.
        QCOMPARE(rows.keys(),
                 (QStringList{QStringLiteral("moved.test bing-links"), QStringLiteral("moved.test home-page"),
                              QStringLiteral("shop.test bing-links"), QStringLiteral("shop.test home-page")}));
        const QJsonObject shop = rows.value(QStringLiteral("shop.test home-page"));
        QCOMPARE(shop.value(QStringLiteral("Home Page Title")).toString(), QStringLiteral("Shop & More"));
        QCOMPARE(shop.value(QStringLiteral("Home Page Status")).toString(), QStringLiteral("HTTP/1.1 200 OK"));
        QCOMPARE(shop.value(QStringLiteral("Page Token Found")).toInt(), 1);
        const QJsonObject moved = rows.value(QStringLiteral("moved.test home-page"));
        // The Redirect URL is expected with a leading space, exactly as the CLI reports it.
        QCOMPARE(moved.value(QStringLiteral("Redirect URL")).toString(), QStringLiteral(" http://www.shop.test/"));
        QCOMPARE(rows.value(QStringLiteral("shop.test bing-links")).value(QStringLiteral("Bing Links")).toInt(), 2500);

        // Reading the rows back shows the values were stored: the SE Link # column holds the
        // bing-links count of 2500.
        const Run shown = cli({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("P"),
                               QStringLiteral("--columns"), QStringLiteral("Domain,Home Page Title,SE Link #")});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains(QStringLiteral("shop.test\tShop & More\t2500")), qPrintable(shown.out));

        // Plain text: one line per stored check with its one-line columns.
        const Run text =
            cli({QStringLiteral("lookup"), QStringLiteral("--project"), QStringLiteral("P"), QStringLiteral("--kinds"),
                 QStringLiteral("home-page"), QStringLiteral("--force"), QStringLiteral("shop.test")});
        QCOMPARE(text.exitCode, 0);
        // The plain form is tab-separated: domain, kind, then Name=value pairs. A page that did
        // not redirect has an empty Redirect URL.
        QVERIFY2(text.out.startsWith(QStringLiteral("shop.test\thome-page\tHome Page Status=HTTP/1.1 200 OK\t"
                                                    "Home Page Title=Shop & More\tRedirect URL=\tPage Token Found=1")),
                 qPrintable(text.out));
    }
};

QUINTOR_TEST(TestCliWebLookups)
#include "test_cli_web_lookups.moc"
