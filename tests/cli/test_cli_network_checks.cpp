// quintor-cli lookup with the DNS, MX and ping kinds, end to end: a project's rows checked
// against a test name server and ICMP echo on loopback, then read back with project rows.

#include "dnsmasq_server.h"
#include "fault_fixtures.h"
#include "temp_roots.h"
#include "test_main.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>

namespace {

// What one quintor-cli run left behind: its exit code, or -1 when Qt reports an abnormal exit, and
// its decoded stdout and stderr.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// quintor-cli with its own settings root, data store and name server.
class Cli
{
public:
    // The name server is fixed for the Cli's whole life, and every run passes it in
    // QUINTOR_DNS_SERVER.
    explicit Cli(const QString &dnsServer) : m_dns(dnsServer) {}

    Run operator()(const QStringList &args) const { return run(args, false); }
    // The same, run as the user "nobody" (who may not open ICMP sockets).
    Run asNobody(const QStringList &args) const { return run(args, true); }
    // The data folder itself, which is the parent of the store. Both it and the settings folder
    // must be handed to nobody before an asNobody run.
    QString root() const { return m_data.path(); }
    QString configDir() const { return m_config.path(); }
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_data.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private:
    // The copy is made once per Cli, but its permissions are set on every run. The ExeOther and
    // ReadOther bits are what let nobody execute a file that belongs to the test's user.
    Run run(const QStringList &args, bool nobody) const
    {
        QString program = QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli");
        if (nobody) {
            // The build folder may be out of nobody's reach: nobody runs a copy in the test's folder.
            const QString copy = m_data.path() + QStringLiteral("/quintor-cli");
            if (!QFile::exists(copy))
                QFile::copy(program, copy);
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOther | QFileDevice::ReadOther);
            program = copy;
        }
        const QStringList cli = QStringList{program, QStringLiteral("--config"), m_config.path(),
                                            QStringLiteral("--data"), m_data.path() + QStringLiteral("/store")} +
                                args;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUINTOR_DNS_SERVER"), m_dns);
        p.setProcessEnvironment(env);
        // As nobody, runuser -u nobody -- runs the whole command line, the CLI path included.
        // Otherwise the first element is the program and the rest are its arguments.
        if (nobody) {
            p.setProgram(QStringLiteral("runuser"));
            p.setArguments(QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + cli);
        } else {
            p.setProgram(cli.first());
            p.setArguments(cli.mid(1));
        }
        p.start();
        // Waits up to 120 s, which leaves room for lookups and pings across every row.
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    QString m_dns;
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

// The JSON lines of a run by "domain kind".
QMap<QString, QJsonObject> byDomainAndKind(const QString &out)
{
    QMap<QString, QJsonObject> rows;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        rows.insert(o.value(QStringLiteral("Domain")).toString() + QLatin1Char(' ') +
                        o.value(QStringLiteral("Kind")).toString(),
                    o);
    }
    return rows;
}

// Whether the kernel lets the group gid open unprivileged ICMP sockets.
bool pingGroupAllows(gid_t gid)
{
    QFile f(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList range = QString::fromLatin1(f.readAll()).simplified().split(QLatin1Char(' '));
    return range.size() == 2 && range.at(0).toLongLong() <= gid && gid <= range.at(1).toLongLong();
}

} // namespace

// Runs lookup with the dns, mx and ping kinds against one dnsmasq server that all the tests share,
// and reads the results back from --json output, plain output and project rows.
class TestCliNetworkChecks : public QObject
{
    Q_OBJECT

    quintor::test::DnsmasqServer m_dns;

private slots:
    // a.test has an address and an MX host mx.a.test with its own address 127.0.0.12. lo.test
    // resolves to loopback. none.test and xlo.test are given no records at all.
    void initTestCase()
    {
        m_dns.addHostRecord(QStringLiteral("a.test"), QStringLiteral("127.0.0.1"));
        m_dns.addMx(QStringLiteral("a.test"), QStringLiteral("mx.a.test"), 10);
        m_dns.addHostRecord(QStringLiteral("mx.a.test"), QStringLiteral("127.0.0.12"));
        m_dns.addAddress(QStringLiteral("lo.test"), QStringLiteral("127.0.0.1"));
    }

    // Checked before each test, so a missing dnsmasq is reported per test.
    void init() { QUINTOR_REQUIRE_DNSMASQ(m_dns); }

    // Two names times three kinds gives the six JSON lines expected below.
    void lookupWritesTheRowsAndProjectRowsShowsThem()
    {
        Cli cli(m_dns.hostPort());
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        const QString names = cli.file(QStringLiteral("names.txt"), "a.test\nnone.test\n");
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names}).exitCode, 0);

        const QStringList lookup{QStringLiteral("lookup"),  QStringLiteral("--project"),   QStringLiteral("P"),
                                 QStringLiteral("--kinds"), QStringLiteral("dns,mx,ping"), QStringLiteral("--all")};
        const Run r = cli(lookup + QStringList{QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QMap<QString, QJsonObject> rows = byDomainAndKind(r.out);
        QCOMPARE(rows.size(), 6);
        const QJsonObject dns = rows.value(QStringLiteral("a.test dns"));
        QCOMPARE(dns.value(QStringLiteral("IP")).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(dns.value(QStringLiteral("IP Checked At")).isString());
        const QJsonObject mx = rows.value(QStringLiteral("a.test mx"));
        QCOMPARE(mx.value(QStringLiteral("MX1")).toString(), QStringLiteral("mx.a.test"));
        QCOMPARE(mx.value(QStringLiteral("MXIP1")).toString(), QStringLiteral("127.0.0.12"));
        QVERIFY(mx.value(QStringLiteral("MX Checked At")).isString());
        const QJsonObject ping = rows.value(QStringLiteral("a.test ping"));
        QVERIFY(ping.value(QStringLiteral("Ping Time")).isDouble());
        // toInt(-1) makes a missing or non-numeric time fail the check rather than read as 0.
        QVERIFY(ping.value(QStringLiteral("Ping Time")).toInt(-1) >= 0);
        // A name with no records stores "-" in each text field and -1 as its ping time.
        QCOMPARE(rows.value(QStringLiteral("none.test dns")).value(QStringLiteral("IP")).toString(),
                 QStringLiteral("-"));
        QCOMPARE(rows.value(QStringLiteral("none.test mx")).value(QStringLiteral("MX1")).toString(),
                 QStringLiteral("-"));
        QCOMPARE(rows.value(QStringLiteral("none.test mx")).value(QStringLiteral("MXIP1")).toString(),
                 QStringLiteral("-"));
        QCOMPARE(rows.value(QStringLiteral("none.test ping")).value(QStringLiteral("Ping Time")).toInt(), -1);

        // What was stored is in the saved project.
        const Run shown = cli({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("P"),
                               QStringLiteral("--columns"), QStringLiteral("Domain,IP,MX1,MXIP1,Ping Time")});
        QCOMPARE(shown.exitCode, 0);
        const QStringList lines = shown.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line per row, in import order, with the columns in the order they were asked for and
        // separated by tabs.
        QCOMPARE(lines.size(), 2);
        const QStringList a = lines.at(0).split(QLatin1Char('\t'));
        QCOMPARE(a.mid(0, 4), (QStringList{QStringLiteral("a.test"), QStringLiteral("127.0.0.1"),
                                           QStringLiteral("mx.a.test"), QStringLiteral("127.0.0.12")}));
        // The stored ping time must equal the one printed in JSON, so what was shown is what was
        // saved.
        QCOMPARE(a.at(4), QString::number(ping.value(QStringLiteral("Ping Time")).toInt()));
        QCOMPARE(lines.at(1).split(QLatin1Char('\t')),
                 (QStringList{QStringLiteral("none.test"), QStringLiteral("-"), QStringLiteral("-"),
                              QStringLiteral("-"), QStringLiteral("-1")}));

        // Fresh results are not asked again; --force asks all the same.
        const Run again = cli(lookup);
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, QString());
        QVERIFY2(again.err.contains(QStringLiteral("nothing is due")), qPrintable(again.err));
        const Run forced = cli(lookup + QStringList{QStringLiteral("--force")});
        QCOMPARE(forced.exitCode, 0);
        // Plain output is one line per domain and kind: domain, kind, then one key=value per
        // field, each separated by a tab.
        const QStringList text = forced.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(text.size(), 6);
        QVERIFY(text.contains(QStringLiteral("none.test\tdns\tIP=-")));
        QVERIFY(text.contains(QStringLiteral("none.test\tmx\tMX1=-\tMXIP1=-")));
        QVERIFY(text.contains(QStringLiteral("none.test\tping\tPing Time=-1")));
        QVERIFY(text.contains(QStringLiteral("a.test\tmx\tMX1=mx.a.test\tMXIP1=127.0.0.12")));
    }

    void badKindsAreRefused_data()
    {
        QTest::addColumn<QString>("kinds");
        // One row has an unknown kind in a list with a known one. The other has a name that is
        // close to a known kind but is not one.
        QTest::newRow("unknown") << QStringLiteral("dns,bogus");
        QTest::newRow("misspelt") << QStringLiteral("pings");
    }
    void badKindsAreRefused()
    {
        QFETCH(QString, kinds);
        Cli cli(m_dns.hostPort());
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        // The kinds are refused before anything runs. Exit is 1, stdout stays empty, and stderr
        // lists the allowed kinds.
        const Run r = cli({QStringLiteral("lookup"), QStringLiteral("--project"), QStringLiteral("P"),
                           QStringLiteral("--kinds"), kinds, QStringLiteral("--all")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("dns, mx, ping")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // A user the system gives no ICMP socket gets -1 for every ping and one message why,
    // not one per row.
    void pingRefusedByTheSystemIsToldOnce()
    {
        // Root is needed to hand the folders to nobody and to run as nobody. The test is skipped
        // when the kernel's ping_group_range would let nobody's group send echo requests anyway.
        QUINTOR_REQUIRE_ROOT();
        const passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        if (pingGroupAllows(nobody->pw_gid))
            QSKIP("this system lets nobody's group send ICMP echo requests");
        Cli cli(m_dns.hostPort());
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        const QString names = cli.file(QStringLiteral("names.txt"), "a.test\nlo.test\nxlo.test\n");
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names}).exitCode, 0);
        // The run as nobody must read the settings and write the project, so both folders are
        // handed over first.
        QVERIFY(quintor::test::giveToNobody(cli.root()));
        QVERIFY(quintor::test::giveToNobody(cli.configDir()));

        const Run r = cli.asNobody({QStringLiteral("lookup"), QStringLiteral("--project"), QStringLiteral("P"),
                                    QStringLiteral("--kinds"), QStringLiteral("ping"), QStringLiteral("--all")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // All three names, loopback ones included, get -1. The run still exits 0, and stderr holds
        // the reason once, pointing at ping_group_range.
        QCOMPARE(lines.size(), 3);
        for (const QString &line : lines)
            QVERIFY2(line.endsWith(QStringLiteral("\tping\tPing Time=-1")), qPrintable(line));
        QCOMPARE(r.err.count(QStringLiteral("Ping checks cannot run")), 1);
        QVERIFY2(r.err.contains(QStringLiteral("ping_group_range")), qPrintable(r.err));
    }
};

QUINTOR_TEST(TestCliNetworkChecks)
#include "test_cli_network_checks.moc"
