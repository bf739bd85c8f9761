/*
 * Runs the built command-line program as a child process against local test servers to check
 * domain names end to end. Each test starts a dnsmasq name server and fake whois or RDAP servers,
 * points the program at them with whois-config and settings commands, then runs check. It then
 * reads the tab-separated or JSON output and stderr. The Cli helper gives every run the same fresh
 * config and data directories, so settings and projects written by one run are seen by later runs
 * of the same Cli. Results are checked both in the output and in what the fake servers saw:
 * connection counts, concurrency, timing and queries.
 */
#include "dnsmasq_server.h"
#include "rdap_test_server.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois_test_server.h"

#include "names/domain_input.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using quintor::test::WhoisTestServer;

namespace {

// quintor-cli with its own settings, data store and name server.
class Cli
{
public:
    // The bootstrap file is written once per Cli, before any run. checkAsksRdapAndShowsItsHost
    // replaces it with rdap-bootstrap update.
    explicit Cli(const QString &dnsServer) : m_dns(dnsServer) { quintor::test::WriteNoRdapBootstrap(m_config.path()); }

    // The caller owns the returned process. The name server reaches the program through an
    // environment variable, and --config and --data always come before the test's own arguments.
    QProcess *start(const QStringList &args)
    {
        auto *p = new QProcess;
        // Starting from the system environment keeps the rest of the variables the program may
        // need.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUINTOR_DNS_SERVER"), m_dns);
        p->setProcessEnvironment(env);
        p->setProgram(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"));
        p->setArguments(QStringList{QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"), m_data.path()} +
                        args);
        p->start();
        // Waits only for the start, so interruptKeepsWhatFinished can read output and send a
        // signal while the program is still running.
        p->waitForStarted();
        return p;
    }
    int run(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
    {
        // The process is deleted on every return path.
        std::unique_ptr<QProcess> p(start(args));
        // Waits up to 120 seconds. Output is read only after the end, so a test sees the whole of
        // stdout and stderr.
        p->waitForFinished(120000);
        if (out)
            *out = QString::fromUtf8(p->readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p->readAllStandardError());
        // A crash or a kill gives -1 rather than an exit code, so it can never pass as exit code
        // 0.
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }

private:
    QString m_dns;
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

// Each non-empty line is parsed as its own JSON object. A line that is not valid JSON becomes an
// empty object rather than failing the parse.
QList<QJsonObject> jsonLines(const QString &out)
{
    QList<QJsonObject> rows;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << QJsonDocument::fromJson(line.toUtf8()).object();
    return rows;
}

} // namespace

class TestCliCheck : public QObject
{
    Q_OBJECT

private slots:
    // Checks three names against one whois server into project P, then shows that the project's
    // stored records spare the server a second query.
    void checksNamesAgainstTheirServers()
    {
        quintor::test::DnsmasqServer dns;
        dns.addHostRecord(QStringLiteral("whois.alpha.test"), QStringLiteral("127.0.0.1"));
        dns.addAddress(QStringLiteral("taken-resolving.alpha"), QStringLiteral("127.0.0.6"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        WhoisTestServer alpha;
        QVERIFY(alpha.start());
        // Every query gets a no-match line except taken.alpha, which gets a full record.
        alpha.setAnswer("No match for \"X\".\r\n");
        alpha.setAnswerFor("taken.alpha", "Domain Name: TAKEN.ALPHA\r\nRegistrar: Example Registrar\r\n"
                                          "Registry Expiry Date: 2027-03-05T04:00:00Z\r\nName Server: NS1.H.TEST\r\n");
        Cli cli(dns.hostPort());
        // Maps the alpha TLD to a host name that dnsmasq resolves to the loopback. The per-server
        // values then give the test port, the not-found token that matches the no-match answer, an
        // interval of 0 and room for four connections.
        QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("alpha"),
                          QStringLiteral("whois.alpha.test")}),
                 0);
        const QList<QStringList> settings{
            {QStringLiteral("Port"), QString::number(alpha.port())},
            {QStringLiteral("Search Token"), QStringLiteral("No match for")},
            {QStringLiteral("Interval (secs)"), QStringLiteral("0")},
            {QStringLiteral("Max Connections"), QStringLiteral("4")}};
        for (const QStringList &s : settings)
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("whois.alpha.test"),
                              s.at(0), s.at(1)}),
                     0);
        // check --project P needs the project to exist first.
        QCOMPARE(cli.run({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}), 0);

        QString out, err;
        // "free" without a dot is crossed with the TLD given.
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("free"), QStringLiteral("taken.alpha"),
                          QStringLiteral("taken-resolving.alpha"), QStringLiteral("--tld"), QStringLiteral("alpha"),
                          QStringLiteral("--project"), QStringLiteral("P"), QStringLiteral("--json")},
                         &out, &err),
                 0);
        // Rows are keyed by Domain, so the checks do not depend on output order. A size of three
        // means each name gave exactly one row.
        QMap<QString, QJsonObject> byName;
        for (const QJsonObject &o : jsonLines(out))
            byName.insert(o.value(QStringLiteral("Domain")).toString(), o);
        QCOMPARE(byName.size(), 3);
        QCOMPARE(byName[QStringLiteral("free.alpha")].value(QStringLiteral("Status")).toString(), QStringLiteral("Available"));
        const QJsonObject taken = byName[QStringLiteral("taken.alpha")];
        QCOMPARE(taken.value(QStringLiteral("Status")).toString(), QStringLiteral("NA"));
        QCOMPARE(taken.value(QStringLiteral("Registrar")).toString(), QStringLiteral("Example Registrar"));
        // The expiry is expected with its time of day at midnight rather than the hour in the
        // record. It is compared only as a prefix, so the rest of the string is free.
        QVERIFY(taken.value(QStringLiteral("Expiry Date")).toString().startsWith(QStringLiteral("2027-03-05T00:00:00")));
        QCOMPARE(taken.value(QStringLiteral("NS1")).toString(), QStringLiteral("NS1.H.TEST"));
        QCOMPARE(taken.value(QStringLiteral("Whois Server")).toString(), QStringLiteral("whois.alpha.test"));
        // The record has no creation line, so this field is JSON null rather than an empty string.
        QVERIFY(taken.value(QStringLiteral("Created On")).isNull());
        // A taken name that also resolves in DNS gets the Resolves mark and the address that
        // dnsmasq gave.
        QCOMPARE(byName[QStringLiteral("taken-resolving.alpha")].value(QStringLiteral("Status")).toString(),
                 QStringLiteral("NA [Resolves]"));
        QCOMPARE(byName[QStringLiteral("taken-resolving.alpha")].value(QStringLiteral("IP")).toString(),
                 QStringLiteral("127.0.0.6"));
        QVERIFY(err.contains(QStringLiteral("W:")));

        // The project keeps the records; a second check shows them without asking again.
        const int before = alpha.connectionCount();
        // Without --recheck the stored record is shown and the server's connection count stays the
        // same. With --recheck, exactly one new connection is made.
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("free.alpha"), QStringLiteral("--project"),
                          QStringLiteral("P")},
                         &out, &err),
                 0);
        // Plain output is tab-separated, with the name first and the status second.
        QVERIFY(out.startsWith(QStringLiteral("free.alpha\tAvailable\t")));
        QCOMPARE(alpha.connectionCount(), before);
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("free.alpha"), QStringLiteral("--project"),
                          QStringLiteral("P"), QStringLiteral("--recheck")}),
                 0);
        QCOMPARE(alpha.connectionCount(), before + 1);
    }

    // The quick check of names that do not resolve ends at the TLD's whois server: the
    // server's own count of open connections never passes its limit, on the DNS pre-check
    // path as on the full-whois path.
    // A hostile server's fields cannot forge a line or a column of the output, nor reach the
    // terminal as escape sequences: each name is one line of six fields.
    void hostileFieldsStayInTheirColumn()
    {
        quintor::test::DnsmasqServer dns;
        dns.addHostRecord(QStringLiteral("whois.alpha.test"), QStringLiteral("127.0.0.1"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        WhoisTestServer alpha;
        QVERIFY(alpha.start());
        // The registrar field holds a tab, a status word, escape sequences and a bell character,
        // and the name server holds another escape. Both names get this same answer.
        alpha.setAnswer("Domain Name: X\r\nRegistrar: fake.alpha\tAvailable\x1b[2J\x1b]0;owned\x07\r\n"
                        "Registry Expiry Date: 2027-03-05T04:00:00Z\r\nName Server: NS1.H.TEST\x1b[1A\r\n");
        Cli cli(dns.hostPort());
        QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("alpha"),
                          QStringLiteral("whois.alpha.test")}),
                 0);
        for (const QStringList &s : QList<QStringList>{{QStringLiteral("Port"), QString::number(alpha.port())},
                                                       {QStringLiteral("Search Token"), QStringLiteral("No match for")},
                                                       {QStringLiteral("Interval (secs)"), QStringLiteral("0")}})
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("whois.alpha.test"),
                              s.at(0), s.at(1)}),
                     0);
        QString out, err;
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("one.alpha"), QStringLiteral("two.alpha")}, &out, &err),
                 0);
        // No escape or bell character may reach the output anywhere.
        QVERIFY2(!out.contains(QChar(0x1b)) && !out.contains(QChar(0x07)), qPrintable(out));
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // Six fields per line shows that the tab inside the registrar did not add a column.
            QCOMPARE(fields.size(), 6);
            QCOMPARE(fields.at(1), QStringLiteral("NA"));
            // The tab inside the registrar comes out as a space, so the text was cleaned in place
            // rather than split.
            QVERIFY2(fields.at(3).startsWith(QStringLiteral("fake.alpha Available")), qPrintable(fields.at(3)));
        }
    }

    // Installs an RDAP bootstrap for the rtest TLD that points at a local RDAP server, then checks
    // that a taken name and a free name are answered by RDAP alone.
    void checkAsksRdapAndShowsItsHost()
    {
        quintor::test::DnsmasqServer dns;
        QUINTOR_REQUIRE_DNSMASQ(dns);
        quintor::test::RdapTestServer rdap;
        QVERIFY(rdap.start());
        // Only taken.rtest is given an answer, yet the check expects free.rtest to come out
        // Available.
        rdap.setAnswer("/rdap/domain/taken.rtest",
                       {200, quintor::test::RdapDomainJson(QStringLiteral("taken.rtest")), {}});
        QTemporaryDir files;
        const QString bootstrap = files.filePath(QStringLiteral("dns.json"));
        QFile out(bootstrap);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The bootstrap lists rtest with the local server's base URL. Installing it with --from
        // must report the number of TLDs read, here 1.
        out.write(quintor::test::RdapBootstrapFor({QStringLiteral("rtest")}, rdap.baseUrl()));
        out.close();

        Cli cli(dns.hostPort());
        QString text, err;
        QCOMPARE(
            cli.run({QStringLiteral("rdap-bootstrap"), QStringLiteral("update"), QStringLiteral("--from"), bootstrap},
                    &text, &err),
            0);
        QVERIFY2(text.endsWith(QStringLiteral(": 1 TLDs\n")), qPrintable(text + err));
        for (const QStringList &s : {QStringList{QStringLiteral("Interval (secs)"), QStringLiteral("0")},
                                     QStringList{QStringLiteral("Max Connections"), QStringLiteral("4")}})
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("127.0.0.1"),
                              s.at(0), s.at(1)}),
                     0);
        QCOMPARE(cli.run({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}), 0);
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("taken.rtest"), QStringLiteral("free.rtest"),
                          QStringLiteral("--project"), QStringLiteral("P"), QStringLiteral("--json")},
                         &text, &err),
                 0);
        QMap<QString, QJsonObject> byName;
        for (const QJsonObject &o : jsonLines(text))
            byName.insert(o.value(QStringLiteral("Domain")).toString(), o);
        QCOMPARE(byName.size(), 2);
        const QJsonObject taken = byName[QStringLiteral("taken.rtest")];
        QCOMPARE(taken.value(QStringLiteral("Status")).toString(), QStringLiteral("NA"));
        QCOMPARE(taken.value(QStringLiteral("Whois Server")).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(taken.value(QStringLiteral("Registrar")).toString(), QStringLiteral("Lantern Registrar, LLC"));
        QCOMPARE(taken.value(QStringLiteral("NS1")).toString(), QStringLiteral("ns1.example.test"));
        QVERIFY(taken.value(QStringLiteral("Expiry Date")).toString().startsWith(QStringLiteral("2031-03-14")));
        QCOMPARE(byName[QStringLiteral("free.rtest")].value(QStringLiteral("Status")).toString(),
                 QStringLiteral("Available"));
        // Exactly two requests means each name was asked once.
        QCOMPARE(rdap.requests().size(), 2);
    }

    void checkKeepsTheServersConnectionLimit_data()
    {
        QTest::addColumn<bool>("fullWhois");
        QTest::newRow("dns pre-check") << false;
        QTest::newRow("full whois") << true;
    }
    // Twelve slow queries must never hold more connections open together than Max Connections
    // allows, on both the DNS pre-check path and the full-whois path.
    void checkKeepsTheServersConnectionLimit()
    {
        QFETCH(bool, fullWhois);
        quintor::test::DnsmasqServer dns;
        dns.addHostRecord(QStringLiteral("whois.alpha.test"), QStringLiteral("127.0.0.1"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        WhoisTestServer alpha;
        QVERIFY(alpha.start());
        alpha.setAnswer("No match for \"X\".\r\n");
        // Each answer is held back 300 ms, so queries overlap and a limit that is not kept would
        // show in maxConcurrent.
        alpha.setAnswerDelay(300);
        Cli cli(dns.hostPort());
        QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("alpha"),
                          QStringLiteral("whois.alpha.test")}),
                 0);
        const QList<QStringList> settings{{QStringLiteral("Port"), QString::number(alpha.port())},
                                          {QStringLiteral("Search Token"), QStringLiteral("No match for")},
                                          {QStringLiteral("Interval (secs)"), QStringLiteral("0")},
                                          {QStringLiteral("Max Connections"), QStringLiteral("2")}};
        for (const QStringList &s : settings)
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("whois.alpha.test"),
                              s.at(0), s.at(1)}),
                     0);
        QStringList args{QStringLiteral("check")};
        // The twelve names have no dot, so --tld alpha turns them into f1.alpha to f12.alpha.
        for (int i = 1; i <= 12; ++i)
            args << QStringLiteral("f%1").arg(i);
        args << QStringLiteral("--tld") << QStringLiteral("alpha") << QStringLiteral("--json");
        if (fullWhois)
            args << QStringLiteral("--full-whois");
        QString out, err;
        QCOMPARE(cli.run(args, &out, &err), 0);
        const QList<QJsonObject> rows = jsonLines(out);
        QCOMPARE(rows.size(), 12);
        for (const QJsonObject &o : rows)
            QCOMPARE(o.value(QStringLiteral("Status")).toString(), QStringLiteral("Available"));
        // There is one connection per name, and never more than the two set as Max Connections
        // open at once.
        QCOMPARE(alpha.connectionCount(), 12);
        QCOMPARE(alpha.maxConcurrent(), 2);
    }

    // Ten names on a whois server that accepts and never answers, with the server's own limit
    // and interval as they come: one time-out, then one more try once the server's back-off is
    // over, and every name ends as "No Answer". The server counts the connections it was opened.
    void checkOnASilentServerEndsEveryNameTogether()
    {
        quintor::test::DnsmasqServer dns;
        dns.addHostRecord(QStringLiteral("whois.alpha.test"), QStringLiteral("127.0.0.1"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        WhoisTestServer alpha;
        QVERIFY(alpha.start());
        alpha.setBehaviour(WhoisTestServer::Behaviour::Silent);
        Cli cli(dns.hostPort());
        QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("alpha"),
                          QStringLiteral("whois.alpha.test")}),
                 0);
        // Only the port, the token and an interval of 1 second are set; Max Connections keeps the
        // server's default.
        const QList<QStringList> settings{{QStringLiteral("Port"), QString::number(alpha.port())},
                                          {QStringLiteral("Search Token"), QStringLiteral("No match for")},
                                          {QStringLiteral("Interval (secs)"), QStringLiteral("1")}};
        for (const QStringList &s : settings)
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("whois.alpha.test"),
                              s.at(0), s.at(1)}),
                     0);
        // A short query deadline stands in for the receive time-out of a real silent server.
        QCOMPARE(cli.run({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Whois Settings"),
                          QStringLiteral("Whois Query Deadline (secs)"), QStringLiteral("1")}),
                 0);
        QStringList args{QStringLiteral("check")};
        for (int i = 1; i <= 10; ++i)
            args << QStringLiteral("n%1").arg(i);
        args << QStringLiteral("--tld") << QStringLiteral("alpha") << QStringLiteral("--json");
        QString out, err;
        // Every name ends as No Answer even though only two connections were made. The names
        // queued behind the time-out are ended together rather than each waiting for a connection
        // of its own.
        QCOMPARE(cli.run(args, &out, &err), 0);
        const QList<QJsonObject> rows = jsonLines(out);
        QCOMPARE(rows.size(), 10);
        for (const QJsonObject &o : rows)
            QCOMPARE(o.value(QStringLiteral("Status")).toString(), QStringLiteral("Lookup Failed [No Answer]"));
        const auto log = alpha.connections();
        QCOMPARE(log.size(), 2);
        // Only one connection was ever open at a time.
        QCOMPARE(alpha.maxConcurrent(), 1);
        // Twice the server's interval after the first closed (the silent server sees the close
        // on its next poll, up to 50 ms late).
        QVERIFY2(log[1].acceptedMs - log[0].closedMs >= 2000 - 100,
                 qPrintable(QStringLiteral("gap %1 ms").arg(log[1].acceptedMs - log[0].closedMs)));
    }

    // Names the input rules refuse are named on stderr; nothing is looked up for them.
    // A host typed as a name is asked as its registrable name, and its sub-domains never reach
    // the registry, which would read them "Available".
    void subDomainsAreNeverAskedOrReported()
    {
        quintor::test::DnsmasqServer dns;
        dns.addHostRecord(QStringLiteral("whois.taken.test"), QStringLiteral("127.0.0.1"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        WhoisTestServer registry;
        QVERIFY(registry.start());
        registry.setAnswer("No match for \"X\".\r\n");
        registry.setAnswerFor("taken.test", "Domain Name: TAKEN.TEST\r\nRegistrar: Example Registrar\r\n");
        Cli cli(dns.hostPort());
        QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("test"),
                          QStringLiteral("whois.taken.test")}),
                 0);
        for (const QStringList &v : QList<QStringList>{{QStringLiteral("Port"), QString::number(registry.port())},
                                                       {QStringLiteral("Search Token"), QStringLiteral("No match for")},
                                                       {QStringLiteral("Interval (secs)"), QStringLiteral("0")}})
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("whois.taken.test"),
                              v.at(0), v.at(1)}),
                     0);
        QString out, err;
        // www and shop under taken.test reduce to the same registrable name, the URL reduces to
        // free.test, and co.uk is refused. That leaves two names to report.
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("www.taken.test"), QStringLiteral("shop.taken.test"),
                          QStringLiteral("http://a.b.free.test/x"), QStringLiteral("co.uk"), QStringLiteral("--json"),
                          QStringLiteral("--full-whois")},
                         &out, &err),
                 0);
        QMap<QString, QString> statusOf;
        for (const QJsonObject &o : jsonLines(out))
            statusOf.insert(o.value(QStringLiteral("Domain")).toString(), o.value(QStringLiteral("Status")).toString());
        QCOMPARE(statusOf, (QMap<QString, QString>{{QStringLiteral("taken.test"), QStringLiteral("NA")},
                                                   {QStringLiteral("free.test"), QStringLiteral("Available")}}));
        QList<QByteArray> asked = registry.receivedQueries();
        // Sorted because the order of queries is not fixed. Each registrable name is asked once,
        // in the whois form ending in CR LF.
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (QList<QByteArray>{"free.test\r\n", "taken.test\r\n"}));
        // stderr names each reduction and each refusal.
        QVERIFY2(err.contains(QStringLiteral("www.taken.test: reduced to its registrable name taken.test")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("refused co.uk: is a public suffix")), qPrintable(err));
    }

    // A TLD with neither RDAP nor whois keeps "Setup Error", and the CLI says why.
    void tldWithoutServiceSaysWhy()
    {
        quintor::test::DnsmasqServer dns;
        QUINTOR_REQUIRE_DNSMASQ(dns);
        Cli cli(dns.hostPort());
        QString out, err;
        // A TLD with no known service still exits 0 and prints a Setup Error row, while the reason
        // goes to stderr.
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("mystartup.zz")}, &out, &err), 0);
        QVERIFY2(out.startsWith(QStringLiteral("mystartup.zz\tSetup Error\t")), qPrintable(out));
        QVERIFY2(err.contains(QStringLiteral("quintor-cli: mystartup.zz: no public RDAP or whois service is known for .zz")),
                 qPrintable(err));
        // The server command gives the same reason for the same TLD.
        QCOMPARE(cli.run({QStringLiteral("server"), QStringLiteral("x.zz")}, &out, &err), 0);
        QVERIFY2(err.contains(QStringLiteral("no public RDAP or whois service is known for .zz")), qPrintable(err));
        // An unknown TLD set is a usage error: the run exits 1 and lists the sets that exist.
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("word"), QStringLiteral("--tld-set"),
                          QStringLiteral("Nonesuch")},
                         &out, &err),
                 1);
        QVERIFY2(err.contains(QStringLiteral("no TLD set \"Nonesuch\"; the sets are: Popular, Default, All generic")),
                 qPrintable(err));
        // The TLDs of today are known offline.
        for (const QString &name : {QStringLiteral("x.ai"), QStringLiteral("x.com.br"), QStringLiteral("x.xyz")}) {
            QCOMPARE(cli.run({QStringLiteral("server"), name, QStringLiteral("--json")}, &out, &err), 0);
            QVERIFY2(!out.contains(QStringLiteral("\"unknown\"")), qPrintable(name + out));
        }
    }

    // Names that break the input rules are each refused on stderr, and a file that is not text is
    // refused as a whole; both runs exit 1.
    void refusedNamesAreListed()
    {
        // No name server is started, since every name here is refused before any lookup.
        Cli cli(QStringLiteral("127.0.0.1:9"));
        QString out, err;
        // A non-ASCII letter and an underscore are each refused with the input rule's message.
        // With no name left, the run exits 1 and writes nothing to stdout.
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("caf\u00e9.test"), QStringLiteral("a_b.test")}, &out, &err), 1);
        QCOMPARE(out, QString());
        const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("quintor-cli: refused caf\u00e9.test: ") +
                                  quintor::InputText::NeedsIdn.arg(QStringLiteral("\"\u00e9\"")));
        QCOMPARE(lines.at(1), QStringLiteral("quintor-cli: refused a_b.test: ") +
                                  quintor::InputText::NotInName.arg(QStringLiteral("\"_\"")));
        QVERIFY(lines.at(2).contains(QStringLiteral("no domain names in the input")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the data starts with NUL bytes, which would otherwise end
        // the byte string at once. These bytes make the file fail as text, giving a single stderr
        // line.
        file.write(QByteArray("\0\0\0\x01shop.test\0", 14));
        file.close();
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("--file"), path}, &out, &err), 1);
        QCOMPARE(err, QStringLiteral("quintor-cli: ") + quintor::InputText::NotText.arg(path) + u'\n');
    }

    // A failed lookup is stored as the system defines it ("Lookup Failed", read as NA);
    // --verbose says why on stderr, and without it nothing is said.
    void verboseSaysWhyALookupFailed()
    {
        quintor::test::DnsmasqServer dns;
        QUINTOR_REQUIRE_DNSMASQ(dns);
        WhoisTestServer gone;
        QVERIFY(gone.start());
        // The port is taken from a server that is then stopped, so a connection to it is refused.
        const quint16 port = gone.port();
        gone.stop();
        Cli cli(dns.hostPort());
        QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("gamma"),
                          QStringLiteral("127.0.0.1")}),
                 0);
        QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("Port"), QString::number(port)}),
                 0);
        QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("Search Token"), QStringLiteral("No match for")}),
                 0);
        QString out, err;
        QCOMPARE(cli.run({QStringLiteral("--verbose"), QStringLiteral("check"), QStringLiteral("x.gamma"),
                          QStringLiteral("--full-whois"), QStringLiteral("--json")},
                         &out, &err),
                 0);
        const QList<QJsonObject> rows = jsonLines(out);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("Status")).toString(), QStringLiteral("NA"));
        // With --verbose the log line names the domain, the server and the socket error, here a
        // refusal.
        QVERIFY2(err.contains(QStringLiteral("quintor.whois: whois x.gamma at 127.0.0.1 : ")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(err));

        QCOMPARE(
            cli.run({QStringLiteral("check"), QStringLiteral("y.gamma"), QStringLiteral("--full-whois")}, &out, &err),
            0);
        // Without --verbose, the same kind of failure leaves no log line.
        QVERIFY2(!err.contains(QStringLiteral("quintor.whois")), qPrintable(err));
    }

    // Starts a check with one answering server and one silent server, interrupts it with SIGINT
    // once the first name is done, and checks what the project kept.
    void interruptKeepsWhatFinished()
    {
        quintor::test::DnsmasqServer dns;
        dns.addHostRecord(QStringLiteral("whois.alpha.test"), QStringLiteral("127.0.0.1"));
        dns.addHostRecord(QStringLiteral("whois.beta.test"), QStringLiteral("127.0.0.1"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        WhoisTestServer alpha, beta;
        QVERIFY(alpha.start());
        QVERIFY(beta.start());
        alpha.setAnswer("No match for \"X\".\r\n");
        beta.setBehaviour(WhoisTestServer::Behaviour::Silent);
        Cli cli(dns.hostPort());
        // Each TLD gets its own server record, port and not-found token; alpha answers and beta
        // never replies.
        for (const auto &[tld, server, port] :
             {std::tuple{QStringLiteral("alpha"), QStringLiteral("whois.alpha.test"), alpha.port()},
              std::tuple{QStringLiteral("beta"), QStringLiteral("whois.beta.test"), beta.port()}}) {
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set-tld"), tld, server}), 0);
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), server, QStringLiteral("Port"),
                              QString::number(port)}),
                     0);
            QCOMPARE(cli.run({QStringLiteral("whois-config"), QStringLiteral("set"), server,
                              QStringLiteral("Search Token"), QStringLiteral("No match for")}),
                     0);
        }
        QCOMPARE(cli.run({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}), 0);

        std::unique_ptr<QProcess> p(cli.start({QStringLiteral("check"), QStringLiteral("done.alpha"),
                                               QStringLiteral("stuck.beta"), QStringLiteral("--project"),
                                               QStringLiteral("P")}));
        QString out;
        // Output is collected across polls until done.alpha appears, so the first name is finished
        // before the signal.
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(p->readAllStandardOutput())).contains(QStringLiteral("done.alpha")),
                                 20000);
        // Waiting for beta's connection makes sure the interrupt arrives while stuck.beta is still
        // in flight.
        QTRY_COMPARE_WITH_TIMEOUT(beta.connectionCount(), 1, 20000);
        ::kill(static_cast<pid_t>(p->processId()), SIGINT);
        QVERIFY(p->waitForFinished(15000)); // the silent server does not hold the program
        // The expected exit code, 130, is 128 plus SIGINT's number 2, and the program exits
        // normally with it.
        QCOMPARE(p->exitCode(), 130);

        QString info;
        QCOMPARE(cli.run({QStringLiteral("project"), QStringLiteral("info"), QStringLiteral("P"), QStringLiteral("--json")},
                         &info),
                 0);
        // After the interrupt, the project holds a record for each of the two names.
        QCOMPARE(QJsonDocument::fromJson(info.toUtf8()).object().value(QStringLiteral("finder_records")).toInt(), 2);
        QString shown;
        QCOMPARE(cli.run({QStringLiteral("check"), QStringLiteral("done.alpha"), QStringLiteral("--project"),
                          QStringLiteral("P")},
                         &shown),
                 0);
        // The finished result reads back from the project as Available, without a new query.
        QVERIFY(shown.startsWith(QStringLiteral("done.alpha\tAvailable\t")));
    }
};

QUINTOR_TEST(TestCliCheck)
#include "test_cli_check.moc"
