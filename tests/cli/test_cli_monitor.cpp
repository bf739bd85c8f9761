// The monitor without a window, end to end: quintor-cli monitor over a real project, a real
// name server whose answer changes between runs, alerts delivered to a real aiosmtpd and a
// recording web script, printed, and the project saved; and the long run ended by SIGTERM.

#include "dnsmasq_server.h"
#include "recording_http_server.h"
#include "smtp_test_server.h"
#include "test_main.h"
#include "whois_test_server.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <utility>

using quintor::test::DnsmasqServer;
using quintor::test::RecordingHttpServer;
using quintor::test::SmtpTestServer;
using quintor::test::WhoisTestServer;

namespace {

// What one quintor-cli run left behind: its exit code, or -1 when Qt reports the process did not
// exit normally, and its whole stdout and stderr decoded as UTF-8.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Each Cli owns two fresh temporary folders, one for settings and one for data. Every command run
// through it points the CLI at them, so tests never share a project or a setting, and nothing of
// the user's own is touched.
class Cli
{
public:
    // Puts --config and --data first and the caller's words after them. The data store is the
    // "store" subfolder, so files written by file() sit beside the store and not inside it.
    QStringList command(const QStringList &args) const
    {
        return QStringList{QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"),
                           m_data.path() + QStringLiteral("/store")} +
               args;
    }
    // Sets the environment and the program but no arguments. The long monitor run can then use it
    // on a QProcess it keeps, to signal later. http_proxy is dropped so a proxy in the caller's
    // environment does not stand between the CLI and the local script server.
    void prepare(QProcess &p, const QString &dnsServer) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUINTOR_DNS_SERVER"), dnsServer);
        env.remove(QStringLiteral("http_proxy"));
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"));
    }
    // Runs one command to the end, waiting up to 120 s. The empty default name server suits
    // commands that do no lookups.
    Run operator()(const QStringList &args, const QString &dnsServer = QString()) const
    {
        QProcess p;
        prepare(p, dnsServer);
        p.setArguments(command(args));
        p.start();
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // One "settings set" in the "Alert Settings" section. It is true only when the command exits
    // 0, so the caller can report which key was refused.
    bool set(const QString &key, const QString &value) const
    {
        return (*this)(
                   {QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Alert Settings"), key, value})
                   .exitCode == 0;
    }
    // Writes the bytes beside the store and returns the path, whether or not the write worked. A
    // failed open shows up later, when the import of that path fails.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_data.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

// The alerts among the JSON lines of a run (the lookup command prints its results there too).
QStringList alertLines(const QString &out)
{
    QStringList alerts;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line that is not a JSON object gives an empty object here, and it is skipped. Plain
        // text mixed into the output cannot add a false alert.
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        if (o.contains(QStringLiteral("alert")))
            alerts << o.value(QStringLiteral("alert")).toString();
    }
    return alerts;
}

} // namespace

// Drives quintor-cli monitor and lookup as separate processes against local DNS, SMTP, whois and
// HTTP test servers. Each check is read from what the CLI printed, what the servers received, and
// what the saved project shows afterwards.
class TestCliMonitor : public QObject
{
    Q_OBJECT

private slots:
    void monitorDeliversWhatItFinds()
    {
        DnsmasqServer before, after;
        before.addHostRecord(QStringLiteral("a.test"), QStringLiteral("127.0.0.1"));
        before.addHostRecord(QStringLiteral("b.test"), QStringLiteral("127.0.0.5"));
        after.addHostRecord(QStringLiteral("a.test"), QStringLiteral("127.0.0.2"));
        after.addHostRecord(QStringLiteral("b.test"), QStringLiteral("127.0.0.5"));
        QUINTOR_REQUIRE_DNSMASQ(before);
        QUINTOR_REQUIRE_DNSMASQ(after);
        SmtpTestServer smtp;
        QVERIFY2(smtp.start({}), qPrintable(smtp.errorString()));
        RecordingHttpServer script;
        QVERIFY2(script.start(), qPrintable(script.errorString()));

        Cli cli;
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        const QString names = cli.file(QStringLiteral("names.txt"), "a.test\nb.test\n");
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names}).exitCode, 0);
        // DNS checks on every run (an age of 0 is always due); the change alerts by mail and script.
        const QList<std::pair<QString, QString>> settings{
            {QStringLiteral("DNS / IP Check"), QStringLiteral("1")},
            {QStringLiteral("DNS Interval (min)"), QStringLiteral("0")},
            {QStringLiteral("On DNS Change"), QStringLiteral("1")},
            {QStringLiteral("By Email"), QStringLiteral("1")},
            {QStringLiteral("To Email"), QStringLiteral("owner@portfolio.test")},
            {QStringLiteral("SMTP Server"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("SMTP Port"), QString::number(smtp.port())},
            {QStringLiteral("SMTP Security"), QStringLiteral("plain")},
            {QStringLiteral("Web Script"), QStringLiteral("1")},
            {QStringLiteral("Script URL"), script.url()},
            {QStringLiteral("Script Post Variable"), QStringLiteral("alerts")},
        };
        // Each setting is its own CLI run, and QVERIFY2 names the key whose run failed.
        for (const auto &[key, value] : settings)
            QVERIFY2(cli.set(key, value), qPrintable(key));
        // --once makes one pass and exits. --json prints alerts as JSON lines, which alertLines
        // picks out.
        const QStringList once{QStringLiteral("monitor"), QStringLiteral("--project"), QStringLiteral("P"),
                               QStringLiteral("--once"), QStringLiteral("--json")};

        // The first look finds the addresses: nothing changed, nothing to tell.
        Run r = cli(once, before.hostPort());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(smtp.messages().size(), 0);

        r = cli(once, after.hostPort());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList alerts = alertLines(r.out);
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(
            alerts.first().startsWith(QStringLiteral("Domain: a.test, DNS Change (Old:127.0.0.1, New:127.0.0.2) @ ")),
            qPrintable(alerts.first()));
        // Polled for up to 20 s, not checked once, because the SMTP server's record of the mail
        // may trail the CLI's exit.
        QTRY_COMPARE_WITH_TIMEOUT(smtp.messages().size(), 1, 20000);
        // The mail body, trimmed, must equal the printed line: print and mail carry the same text.
        QCOMPARE(smtp.messages().first().value(QStringLiteral("text")).toString().trimmed(), alerts.first());
        QCOMPARE(script.requests().size(), 1);
        // The script gets a form post whose variable name is the "Script Post Variable" setting.
        // The body is percent-decoded before it is compared with "alerts=" plus the alert.
        QCOMPARE(QString::fromLatin1(QByteArray::fromPercentEncoding(script.requests().first().body)),
                 QStringLiteral("alerts=") + alerts.first());
        const Run rows = cli({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("P"),
                              QStringLiteral("--columns"), QStringLiteral("Domain,IP")});
        QVERIFY2(rows.out.contains(QStringLiteral("a.test\t127.0.0.2")), qPrintable(rows.out));

        // The long run: the alert is printed as it is delivered; SIGTERM ends it with the project saved.
        QProcess run;
        cli.prepare(run, before.hostPort());
        run.setArguments(cli.command({QStringLiteral("monitor"), QStringLiteral("--project"), QStringLiteral("P")}));
        run.start();
        QVERIFY(run.waitForStarted());
        QString out;
        // readAllStandardOutput hands over only what arrived since the last call. Each poll
        // therefore appends to out, and the text is searched as it grows, for up to 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += QString::fromUtf8(run.readAllStandardOutput()))
                .contains(QStringLiteral("Domain: a.test, DNS Change (Old:127.0.0.2, New:127.0.0.1)")),
            30000);
        // On Unix terminate() sends SIGTERM. The checks below need a normal exit with code 0, so
        // the monitor must handle the signal rather than die from it.
        run.terminate();
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
        // A second mail, the one for the change back, arrives even though the run was ended.
        QTRY_COMPARE_WITH_TIMEOUT(smtp.messages().size(), 2, 20000);
        const Run saved = cli({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("P"),
                               QStringLiteral("--columns"), QStringLiteral("Domain,IP")});
        QVERIFY2(saved.out.contains(QStringLiteral("a.test\t127.0.0.1")), qPrintable(saved.out));
    }

    // A lookup whose answer brings an expiry within a threshold prints the alert and mails it,
    // as the monitor does. A mail the server refused leaves the threshold untold: the next
    // lookup raises it again, and once a mail got through, no further lookup does.
    void lookupDeliversTheExpiryAlertsItRaises()
    {
        WhoisTestServer whois;
        QVERIFY(whois.start());
        // Today plus 10 days, in ISO form. It falls inside the 30-day threshold set below whatever
        // day the test runs.
        const QByteArray expiry = QDate::currentDate().addDays(10).toString(Qt::ISODate).toLatin1();
        whois.setAnswer("Domain Name: SOON.TEST\r\nRegistrar: Example Registrar\r\nRegistry Expiry Date: " + expiry +
                        "T12:00:00Z\r\n");
        Cli cli;
        // Sends names under .test to the whois server at 127.0.0.1. The loop then sets that
        // server's port to the test server's port and its "Interval (secs)" to 0.
        QCOMPARE(cli({QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("test"),
                      QStringLiteral("127.0.0.1")})
                     .exitCode,
                 0);
        for (const auto &[key, value] :
             QList<std::pair<QString, QString>>{{QStringLiteral("Port"), QString::number(whois.port())},
                                                {QStringLiteral("Interval (secs)"), QStringLiteral("0")}})
            QCOMPARE(
                cli({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("127.0.0.1"), key, value})
                    .exitCode,
                0);
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        const QString names = cli.file(QStringLiteral("names.txt"), "soon.test\n");
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names}).exitCode, 0);
        // No SMTP Port is set here. Each SMTP server below sets its own port before its runs.
        for (const auto &[key, value] :
             QList<std::pair<QString, QString>>{{QStringLiteral("Expiry Alert Days"), QStringLiteral("30")},
                                                {QStringLiteral("By Email"), QStringLiteral("1")},
                                                {QStringLiteral("To Email"), QStringLiteral("owner@portfolio.test")},
                                                {QStringLiteral("SMTP Server"), QStringLiteral("127.0.0.1")},
                                                {QStringLiteral("SMTP Security"), QStringLiteral("plain")}})
            QVERIFY2(cli.set(key, value), qPrintable(key));
        // --all with --force asks every row again on every run. Whether an alert is raised a
        // second time is then decided only by what the project remembers about alerts already
        // told.
        const QStringList lookup{QStringLiteral("lookup"), QStringLiteral("--project"), QStringLiteral("P"),
                                 QStringLiteral("--all"),  QStringLiteral("--force"),   QStringLiteral("--json")};
        // Ten days ahead at noon: 9 or 10 whole days, by the time of day the test runs.
        const QString alert = QStringLiteral("Domain: soon.test, Expires In ");

        SmtpTestServer refusing;
        SmtpTestServer::Options refuse;
        // This server refuses the one recipient the alerts go to, so every alert mail to it fails.
        refuse.rejectRecipients = {QStringLiteral("owner@portfolio.test")};
        QVERIFY2(refusing.start(refuse), qPrintable(refusing.errorString()));
        QVERIFY(cli.set(QStringLiteral("SMTP Port"), QString::number(refusing.port())));
        Run r = cli(lookup);
        QStringList printed = alertLines(r.out);
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.first().startsWith(alert), qPrintable(printed.first()));
        // The alert is printed, yet the run exits non-zero and stderr carries the server's 550
        // refusal.
        QVERIFY2(r.exitCode != 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Alert e-mail not sent (")) && r.err.contains(QStringLiteral("550")),
                 qPrintable(r.err));
        QVERIFY(refusing.messages().isEmpty());

        SmtpTestServer accepting;
        QVERIFY2(accepting.start({}), qPrintable(accepting.errorString()));
        QVERIFY(cli.set(QStringLiteral("SMTP Port"), QString::number(accepting.port())));
        // Run 1 raises and mails the alert that the refused mail left untold. Run 2 asks again,
        // prints nothing, and the mail count stays at 1.
        for (const int run : {1, 2}) {
            r = cli(lookup);
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            printed = alertLines(r.out);
            // The second run has nothing more to tell.
            QCOMPARE(printed.size(), run == 1 ? 1 : 0);
            QCOMPARE(accepting.messages().size(), 1);
        }
        // Only the prefix is compared, because the number of days depends on the time of day, as
        // the comment above explains.
        QVERIFY(accepting.messages().first().value(QStringLiteral("text")).toString().startsWith(alert));
    }

    void monitorRefusesBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        // Each row is a command line and the text its stderr must contain. Every row must fail
        // with exit code 1.
        QTest::newRow("no project") << QStringList{QStringLiteral("monitor")} << QStringLiteral("usage: monitor");
        QTest::newRow("unknown project") << QStringList{QStringLiteral("monitor"), QStringLiteral("--project"),
                                                        QStringLiteral("Nope"), QStringLiteral("--once")}
                                         << QStringLiteral("no project named \"Nope\"");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("monitor"), QStringLiteral("--project"),
                                                       QStringLiteral("P"), QStringLiteral("--forever")}
                                        << QStringLiteral("unknown option --forever");
    }
    void monitorRefusesBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        Cli cli;
        // The Cli is fresh, so project P does not exist in the "unknown option" row either. The
        // expected text shows the option is refused there, not the missing project.
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
    }
};

QUINTOR_TEST(TestCliMonitor)
#include "test_cli_monitor.moc"
