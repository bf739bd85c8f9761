#include "test_main.h"
#include "whois_test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using quintor::test::WhoisTestServer;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs quintor-cli with its own settings root; nothing touches the user's settings.
Run cli(const QString &configDir, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setProgram(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"));
    p.setArguments(QStringList{QStringLiteral("--config"), configDir} + args);
    p.start();
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestCliWhois : public QObject
{
    Q_OBJECT

private slots:
    void whoisPrintsServerQueryAndAnswer()
    {
        QTemporaryDir config;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("Domain Name: EXAMPLE.TEST\r\nStatus: active\r\n");
        const QString at = QStringLiteral("127.0.0.1:%1").arg(server.port());
        const Run r = cli(config.path(), {QStringLiteral("whois"), QStringLiteral("example.test"),
                                          QStringLiteral("--server"), at});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("%% server: %1\n%% query: example.test\\r\\n\n\n").arg(at)),
                 qPrintable(r.out));
        QVERIFY(r.out.endsWith(QStringLiteral("Domain Name: EXAMPLE.TEST\r\nStatus: active\r\n")));
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"example.test\r\n"});
    }

    void whoisUsesTheConfiguredServerOfTheTld()
    {
        QTemporaryDir config;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("answer");
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("test"),
                                     QStringLiteral("127.0.0.1")})
                     .exitCode,
                 0);
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("Port"), QString::number(server.port())})
                     .exitCode,
                 0);
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("Command Line"), QStringLiteral("find {d}")})
                     .exitCode,
                 0);
        const Run r = cli(config.path(), {QStringLiteral("whois"), QStringLiteral("shop.test")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"find shop\r\n"});

        const Run s = cli(config.path(), {QStringLiteral("server"), QStringLiteral("shop.test"), QStringLiteral("--json")});
        QCOMPARE(s.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(s.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("server")).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(o.value(QStringLiteral("port")).toInt(), int(server.port()));
        QCOMPARE(o.value(QStringLiteral("command_line")).toString(), QStringLiteral("find {d}"));
        QCOMPARE(o.value(QStringLiteral("query_line")).toString(), QStringLiteral("find shop\r\n"));
    }

    void whoisFailureIsExitTwoWithOneLine()
    {
        QTemporaryDir config;
        WhoisTestServer probe;
        QVERIFY(probe.start());
        const quint16 port = probe.port();
        probe.stop();
        const Run r = cli(config.path(), {QStringLiteral("whois"), QStringLiteral("x.com"), QStringLiteral("--server"),
                                          QStringLiteral("127.0.0.1:%1").arg(port)});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(r.err.contains(QStringLiteral("failed")));
    }

    void serverOfTheDefaultList()
    {
        QTemporaryDir config;
        const Run r = cli(config.path(), {QStringLiteral("server"), QStringLiteral("example.com"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("server")).toString(), QStringLiteral("whois.internic.net"));
        QCOMPARE(o.value(QStringLiteral("port")).toInt(), 43);
        QCOMPARE(o.value(QStringLiteral("command_line")).toString(), QStringLiteral("domain"));
        QCOMPARE(o.value(QStringLiteral("query_line")).toString(), QStringLiteral("domain example.com\r\n"));
    }

    void parseReadsAnAnswer()
    {
        QTemporaryDir config;
        const QByteArray answer = "   Domain Name: EXAMPLE.COM\r\n"
                                  "   Registrar WHOIS Server: whois.registrar.test\r\n"
                                  "   Updated Date: 2024-08-14T07:01:34Z\r\n"
                                  "   Creation Date: 1995-08-14T04:00:00Z\r\n"
                                  "   Registry Expiry Date: 2025-08-13T04:00:00Z\r\n"
                                  "   Registrar: Example Registrar, Inc.\r\n"
                                  "   Name Server: NS1.EXAMPLE.COM\r\n"
                                  "   Name Server: NS2.EXAMPLE.COM\r\n"
                                  "   Whois Server: whois.registrar.test\r\n"
                                  ">>> Last update of whois database: 2024-09-01T00:00:00Z <<<\r\n"
                                  "\r\n"
                                  "NOTICE: The expiration date displayed in this record is the date the\r\n"
                                  "registrar's sponsorship of the domain name registration in the registry is\r\n"
                                  "currently set to expire.\r\n";
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"),
                                     QStringLiteral("whois.internic.net"), QStringLiteral("Registrar Token"),
                                     QStringLiteral("Registrar:")})
                     .exitCode,
                 0);
        const Run r = cli(config.path(),
                          {QStringLiteral("parse"), QStringLiteral("--server"), QStringLiteral("whois.internic.net"),
                           QStringLiteral("-"), QStringLiteral("--json")},
                          answer);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("status")).toString(), QStringLiteral("NA"));
        // A value loses dots, dashes and colons at its ends, as every extracted field does.
        QCOMPARE(o.value(QStringLiteral("registrar")).toString(), QStringLiteral("Example Registrar, Inc"));
        QCOMPARE(o.value(QStringLiteral("registrar_alias")).toString(), QStringLiteral("Example Registrar, Inc"));
        QCOMPARE(o.value(QStringLiteral("expiry")).toString(), QStringLiteral("2025-08-13"));
        QCOMPARE(o.value(QStringLiteral("created")).toString(), QStringLiteral("1995-08-14"));
        QCOMPARE(o.value(QStringLiteral("updated")).toString(), QStringLiteral("2024-08-14"));
        QCOMPARE(o.value(QStringLiteral("nameservers")).toArray(),
                 (QJsonArray{QStringLiteral("NS1.EXAMPLE.COM"), QStringLiteral("NS2.EXAMPLE.COM")}));
        QCOMPARE(o.value(QStringLiteral("referral")).toString(), QStringLiteral("whois.registrar.test"));
        QVERIFY(o.contains(QStringLiteral("date_format")));
        // The notice sentence names "expiration date" first: the real date is read all the same,
        // and the clean-up cuts the notice away.
        QVERIFY(o.value(QStringLiteral("cleaned")).toString().startsWith(QStringLiteral("Domain Name: EXAMPLE.COM")));
        QVERIFY(!o.value(QStringLiteral("cleaned")).toString().contains(QStringLiteral("NOTICE")));

        const Run free = cli(config.path(),
                             {QStringLiteral("parse"), QStringLiteral("--server"), QStringLiteral("whois.internic.net"),
                              QStringLiteral("--json")},
                             "No match for \"FREE-NAME.COM\".\r\n");
        const QJsonObject f = QJsonDocument::fromJson(free.out.toUtf8()).object();
        QCOMPARE(f.value(QStringLiteral("status")).toString(), QStringLiteral("Available"));
        QVERIFY(f.value(QStringLiteral("expiry")).isNull());
        QCOMPARE(f.value(QStringLiteral("nameservers")).toArray(), QJsonArray());
    }

    // A batch line is the single answer's JSON object plus the file it came from; a folder
    // stands for its regular files in name order, and an unreadable file does not stop the run.
    void parseBatchPrintsOneLinePerAnswer()
    {
        QTemporaryDir config;
        QTemporaryDir answers;
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(answers.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const QByteArray taken = "   Domain Name: EXAMPLE.COM\r\n   Registrar: Example Registrar\r\n"
                                 "   Name Server: NS1.EXAMPLE.COM\r\n   Name Server: NS2.EXAMPLE.COM\r\n";
        write(QStringLiteral("b-free.txt"), "No match for \"FREE-NAME.COM\".\r\n");
        write(QStringLiteral("a-taken.txt"), taken);
        QVERIFY(QDir(answers.path()).mkdir(QStringLiteral("c-folder"))); // not a file: skipped
        const QString server = QStringLiteral("whois.internic.net");
        const QString missing = answers.filePath(QStringLiteral("missing.txt"));

        const Run single =
            cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), server,
                                answers.filePath(QStringLiteral("a-taken.txt")), QStringLiteral("--json")});
        QCOMPARE(single.exitCode, 0);
        const Run r = cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), server,
                                          QStringLiteral("--batch"), answers.path(), missing});
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QList<QJsonObject> objects;
        for (const QString &line : lines)
            objects << QJsonDocument::fromJson(line.toUtf8()).object();

        QCOMPARE(objects.at(0).value(QStringLiteral("file")).toString(),
                 answers.filePath(QStringLiteral("a-taken.txt")));
        QJsonObject withoutFile = objects.at(0);
        withoutFile.remove(QStringLiteral("file"));
        QCOMPARE(withoutFile, QJsonDocument::fromJson(single.out.toUtf8()).object());
        QCOMPARE(objects.at(0).value(QStringLiteral("status")).toString(), QStringLiteral("NA"));

        QCOMPARE(objects.at(1).value(QStringLiteral("file")).toString(),
                 answers.filePath(QStringLiteral("b-free.txt")));
        QCOMPARE(objects.at(1).value(QStringLiteral("status")).toString(), QStringLiteral("Available"));

        QCOMPARE(objects.at(2).value(QStringLiteral("file")).toString(), missing);
        QVERIFY(objects.at(2).value(QStringLiteral("error")).toString().contains(QStringLiteral("cannot read")));
        QVERIFY(!objects.at(2).contains(QStringLiteral("status")));
        QVERIFY2(r.err.contains(missing), qPrintable(r.err));

        // Without a file or folder the batch is a usage error.
        const Run none = cli(config.path(),
                             {QStringLiteral("parse"), QStringLiteral("--server"), server, QStringLiteral("--batch")});
        QCOMPARE(none.exitCode, 1);
        QVERIFY(none.out.isEmpty());
    }

    // The editor's checks hold for the command line too: a value that would stall lookups
    // or read back as something else is refused with the editor's reason and exit 2, and
    // the stored value stays.
    void configSetRefusesWhatTheEditorRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no connection") << QStringLiteral("Max Connections") << QStringLiteral("0")
                                       << QStringLiteral("at least 1");
        QTest::newRow("port too high") << QStringLiteral("Port") << QStringLiteral("70000")
                                       << QStringLiteral("from 1 to 65535");
        QTest::newRow("port zero") << QStringLiteral("port") << QStringLiteral("0")
                                   << QStringLiteral("from 1 to 65535");
        QTest::newRow("negative interval")
            << QStringLiteral("Interval (secs)") << QStringLiteral("-5") << QStringLiteral("0 or more");
        QTest::newRow("date format") << QStringLiteral("Date Format") << QStringLiteral("yyyy-dd")
                                     << QStringLiteral("one of Auto, mmdd, ddmm");
        QTest::newRow("too long") << QStringLiteral("Search Token") << QString(300, QLatin1Char('x'))
                                  << QStringLiteral("at most 254");
    }
    void configSetRefusesWhatTheEditorRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        QTemporaryDir config;
        const QString server = QStringLiteral("whois.denic.de");
        const QString before =
            cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get"), server, name}).out;
        const Run r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), server, name, value});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get"), server, name}).out, before);
    }

    void configSetStoresValidValuesInTheirSpelling()
    {
        QTemporaryDir config;
        const QString server = QStringLiteral("whois.denic.de");
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), server,
                                     QStringLiteral("date format"), QStringLiteral("DDMM")})
                     .exitCode,
                 0);
        QCOMPARE(cli(config.path(),
                     {QStringLiteral("whois-config"), QStringLiteral("get"), server, QStringLiteral("Date Format")})
                     .out,
                 QStringLiteral("ddmm\n"));
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), server,
                                     QStringLiteral("Port"), QStringLiteral("65535")})
                     .exitCode,
                 0);
    }

    void configRoundTripAndErrors()
    {
        QTemporaryDir config;
        Run r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get"), QStringLiteral("whois.denic.de"),
                                    QStringLiteral("search token")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("{lf}Status: free|not found in database\n"));

        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("whois.denic.de"),
                                QStringLiteral("Max Connections"), QStringLiteral("many")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("whole number")));

        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("whois.denic.de"),
                                QStringLiteral("No Such Value"), QStringLiteral("x")});
        QCOMPARE(r.exitCode, 1);

        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("whois.denic.de"),
                                QStringLiteral("Max Connections"), QStringLiteral("3")});
        QCOMPARE(r.exitCode, 0);
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get"), QStringLiteral("whois.denic.de"),
                                QStringLiteral("Max Connections")});
        QCOMPARE(r.out, QStringLiteral("3\n"));

        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("tlds")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.count(QLatin1Char('\n')), 43);
        QVERIFY(r.out.startsWith(QStringLiteral("com\twhois.internic.net\n")));

        r = cli(config.path(), {QStringLiteral("no-such-command")});
        QCOMPARE(r.exitCode, 1);
        r = cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), QStringLiteral("x"),
                                QStringLiteral("/no/such/file")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("cannot read")));
    }

    void protocolIsSetPerTld()
    {
        QTemporaryDir config;
        Run r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get-protocol"), QStringLiteral("com")});
        QCOMPARE(r.out, QStringLiteral("auto\n"));
        // Without a copy of its own the bundled bootstrap answers; nothing is asked here.
        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("url"), QStringLiteral("Example.com")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("https://rdap.verisign.com/com/v1/domain/example.com\n"));

        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-protocol"), QStringLiteral("com"),
                                QStringLiteral("WHOIS")});
        QCOMPARE(r.exitCode, 0);
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get-protocol"), QStringLiteral("COM")});
        QCOMPARE(r.out, QStringLiteral("whois\n"));
        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("url"), QStringLiteral("example.com")});
        QCOMPARE(r.out, QStringLiteral("whois\n"));

        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-protocol"), QStringLiteral("com"),
                                QStringLiteral("ftp")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Protocol must be one of auto, rdap, whois.")), qPrintable(r.err));
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get-protocol"), QStringLiteral("com")});
        QCOMPARE(r.out, QStringLiteral("whois\n"));

        // RDAP only, for a TLD no service is listed for: the lookup cannot be made.
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-protocol"), QStringLiteral("xyz"),
                                QStringLiteral("rdap")});
        QCOMPARE(r.exitCode, 0);
        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("url"), QStringLiteral("a.xyz")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("no RDAP service is known for .xyz")));
    }

    void bootstrapUpdateKeepsTheOldCopyOnABadFile()
    {
        QTemporaryDir config;
        QTemporaryDir files;
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(files.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return f.fileName();
        };
        const QByteArray good = R"({"services": [[["rtest"], ["http://127.0.0.1:9/rdap"]]]})";
        const QString copy = config.path() + QStringLiteral("/Tolvane Technologies/RDAP Bootstrap.json");
        Run r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("update"), QStringLiteral("--from"),
                                    write(QStringLiteral("good.json"), good)});
        QCOMPARE(r.exitCode, 0);
        QFile stored(copy);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), good);
        stored.close();
        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("url"), QStringLiteral("a.rtest")});
        QCOMPARE(r.out, QStringLiteral("http://127.0.0.1:9/rdap/domain/a.rtest\n"));

        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("update"), QStringLiteral("--from"),
                                write(QStringLiteral("bad.json"), "{\"services\": [[[\"rtest\"]")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("not an RDAP bootstrap file")), qPrintable(r.err));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), good);
        QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files).filter(QStringLiteral("RDAP")),
                 QStringList{QStringLiteral("RDAP Bootstrap.json")});

        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("fetch")});
        QCOMPARE(r.exitCode, 1);
    }
};

QUINTOR_TEST(TestCliWhois)
#include "test_cli_whois.moc"
