/*
 * Drives quintor-cli's whois, server, parse, whois-config and rdap-bootstrap commands end to end,
 * each test on a fresh temporary settings root. The cli helper starts the binary with --config and
 * writes any given bytes to its standard input. It then closes that input and returns the exit
 * code with both output streams. Loopback whois and RDAP test servers record every query and every
 * connection's accept and close times, so tests can check what was asked, in which order and how
 * far apart. Exit 1 marks bad arguments: an unknown command, TLD, value name or protocol, or an
 * unreadable file. Exit 2 marks a failed lookup, a refused setting value or a failing self-test.
 */
#include "loopback_listener.h"
#include "rdap_test_server.h"
#include "test_main.h"
#include "whois_test_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using quintor::test::RdapTestServer;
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
    // Waits for the start, so that the write below reaches a running process.
    p.waitForStarted();
    // Input is written only when given. The write channel is closed in every case, so a command
    // reading standard input sees end of input at once instead of waiting for more.
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    // Up to 60 s. An abnormal end is reported as -1, which no test expects.
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestCliWhois : public QObject
{
    Q_OBJECT

private slots:
    // The self-test asks each TLD's server about its registered name and a random free one and
    // passes only when the stored settings read both right.
    void selftestTellsWhetherTheSettingsReadBothAnswersRight_data()
    {
        QTest::addColumn<QByteArray>("registeredAnswer");
        QTest::addColumn<QByteArray>("otherAnswer"); // for every other name
        QTest::addColumn<QString>("selftestName");   // empty: nic.<tld>
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("registeredRead");
        QTest::addColumn<QString>("freeRead");
        QTest::addColumn<QStringList>("fields");
        // A taken answer with four fields the reader can find: registrar, creation date, expiry
        // date and a name server.
        const QByteArray registered = "Domain Name: NIC.STEST\r\nRegistrar: Example Registrar\r\n"
                                      "Creation Date: 2001-03-05T04:00:00Z\r\n"
                                      "Registry Expiry Date: 2027-03-05T04:00:00Z\r\n"
                                      "Name Server: NS1.HOST.TEST\r\n";
        const QByteArray free = "No match for the name.\r\n";
        // NA is how a taken name reads and Available how a free one reads. Both right makes the
        // TLD pass with exit 0 and lists the four fields in this order.
        QTest::newRow("both right") << registered << free << QString() << 0 << QStringLiteral("NA")
                                    << QStringLiteral("Available")
                                    << QStringList{QStringLiteral("expiry"), QStringLiteral("created"),
                                                   QStringLiteral("registrar"), QStringLiteral("name servers")};
        // set-selftest-name makes the self-test ask registry.stest in place of nic.stest. Only
        // that name gets the registered answer.
        QTest::newRow("own selftest name") << registered << free << QStringLiteral("registry.stest") << 0
                                           << QStringLiteral("NA") << QStringLiteral("Available")
                                           << QStringList{QStringLiteral("expiry"), QStringLiteral("created"),
                                                          QStringLiteral("registrar"), QStringLiteral("name servers")};
        // Every other name gets NOT FOUND, which lacks the "No match for" search token. The random
        // free name therefore reads NA, and the TLD fails with exit 2.
        QTest::newRow("free name read as taken")
            << registered << QByteArray("NOT FOUND\r\n") << QString() << 2 << QStringLiteral("NA")
            << QStringLiteral("NA")
            << QStringList{QStringLiteral("expiry"), QStringLiteral("created"), QStringLiteral("registrar"),
                           QStringLiteral("name servers")};
        // The registered name also gets the no-match text, so both read Available and no fields
        // are found.
        QTest::newRow("registered name read as free")
            << free << free << QString() << 2 << QStringLiteral("Available") << QStringLiteral("Available")
            << QStringList{};
        // A 440 refusal reads as a throttled failure for both names, and that is a failed test,
        // not a pass.
        QTest::newRow("throttled") << QByteArray("440 Request Denied\r\n") << QByteArray("440 Request Denied\r\n")
                                   << QString() << 2 << QStringLiteral("Lookup Failed [Throttled]")
                                   << QStringLiteral("Lookup Failed [Throttled]") << QStringList{};
        // An empty answer: the server closes without sending anything, and both names read Lookup
        // Failed [No Answer].
        QTest::newRow("closes without a word") << QByteArray() << QByteArray() << QString() << 2
                                << QStringLiteral("Lookup Failed [No Answer]")
                                << QStringLiteral("Lookup Failed [No Answer]") << QStringList{};
    }
    void selftestTellsWhetherTheSettingsReadBothAnswersRight()
    {
        QFETCH(QByteArray, registeredAnswer);
        QFETCH(QByteArray, otherAnswer);
        QFETCH(QString, selftestName);
        QFETCH(int, exitCode);
        QFETCH(QString, registeredRead);
        QFETCH(QString, freeRead);
        QFETCH(QStringList, fields);
        QTemporaryDir config;
        WhoisTestServer server;
        QVERIFY(server.start());
        // The registered name is the set-selftest-name value when given, otherwise nic.<tld>. Only
        // it gets registeredAnswer, and every other query gets the fallback answer.
        const QString name = selftestName.isEmpty() ? QStringLiteral("nic.stest") : selftestName;
        server.setAnswerFor(name.toUtf8(), registeredAnswer);
        server.setAnswer(otherAnswer);
        // The TLD's whois host is the loopback address itself, so no name lookup is needed. Its
        // Port setting points it at the test server.
        const QString host = QStringLiteral("127.0.0.1");
        // Search Token is the phrase that marks a free name. An Interval of 1 makes the CLI wait a
        // second between its two questions, which is checked at the end.
        const QList<QStringList> setup{
            {QStringLiteral("set-tld"), QStringLiteral("stest"), host},
            {QStringLiteral("set"), host, QStringLiteral("Port"), QString::number(server.port())},
            {QStringLiteral("set"), host, QStringLiteral("Search Token"), QStringLiteral("No match for")},
            {QStringLiteral("set"), host, QStringLiteral("Interval (secs)"), QStringLiteral("1")},
        };
        for (const QStringList &words : setup)
            QCOMPARE(cli(config.path(), QStringList{QStringLiteral("whois-config")} + words).exitCode, 0);
        // The self-test name is stored only in the row that uses one. Otherwise the default
        // nic.stest applies.
        if (!selftestName.isEmpty()) {
            QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-selftest-name"),
                                         QStringLiteral("stest"), selftestName})
                         .exitCode,
                     0);
        }
        const Run r = cli(config.path(),
                          {QStringLiteral("whois-config"), QStringLiteral("selftest"), QStringLiteral("stest"),
                           QStringLiteral("--json")});
        QCOMPARE(r.exitCode, exitCode);
        // --json prints an array with one row per TLD tested. One TLD here gives one row.
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.at(0).toObject();
        QCOMPARE(row.value(QStringLiteral("tld")).toString(), QStringLiteral("stest"));
        QCOMPARE(row.value(QStringLiteral("server")).toString(), host);
        // passed follows the exit code: true exactly for the rows expected to exit 0.
        QCOMPARE(row.value(QStringLiteral("passed")).toBool(), exitCode == 0);
        const QJsonObject reg = row.value(QStringLiteral("registered")).toObject();
        const QJsonObject fre = row.value(QStringLiteral("free")).toObject();
        QCOMPARE(reg.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(reg.value(QStringLiteral("read")).toString(), registeredRead);
        QCOMPARE(fre.value(QStringLiteral("read")).toString(), freeRead);
        // Each read carries how long it took in ms, as a JSON number.
        QVERIFY(reg.value(QStringLiteral("ms")).isDouble());
        QStringList found;
        for (const QJsonValue &f : row.value(QStringLiteral("fields")).toArray())
            found << f.toString();
        QCOMPARE(found, fields);
        // The free name is 20 random letters under the TLD, asked after the registered one,
        // a full interval later by the server's own clock.
        const QString freeName = fre.value(QStringLiteral("name")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^[a-z]{20}\\.stest$")).match(freeName).hasMatch(),
                 qPrintable(freeName));
        // Exactly two connections, registered name first. Each query is the name alone on one line
        // ending in CRLF.
        const auto log = server.connections();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.at(0).received, name.toUtf8() + "\r\n");
        QCOMPARE(log.at(1).received, freeName.toUtf8() + "\r\n");
        // The gap runs from the first connection's close to the second's accept, both taken from
        // the server's clock. 1 s apart proves the interval was waited out after the answer, not
        // merely after the question.
        QVERIFY2(log.at(1).acceptedMs - log.at(0).closedMs >= 1000,
                 qPrintable(QStringLiteral("gap %1 ms").arg(log.at(1).acceptedMs - log.at(0).closedMs)));
    }

    // Several TLDs: a text report line per TLD; one failing TLD fails the run; an unknown TLD
    // is bad input.
    void selftestOfSeveralTldsAndBadInput()
    {
        QTemporaryDir config;
        // Two servers so that one TLD can pass while the other fails in the same run.
        WhoisTestServer good, bad;
        QVERIFY(good.start());
        QVERIFY(bad.start());
        good.setAnswerFor("nic.good", "Domain Name: NIC.GOOD\r\nRegistrar: Example Registrar\r\n");
        good.setAnswer("No match for the name.\r\n");
        // bad gives the no-match text for every name, nic.bad included. Its registered name
        // therefore reads Available, and bad fails.
        bad.setAnswer("No match for the name.\r\n");
        const QList<QStringList> setup{
            {QStringLiteral("set-tld"), QStringLiteral("good"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("set-tld"), QStringLiteral("bad"), QStringLiteral("localhost")},
            {QStringLiteral("set"), QStringLiteral("127.0.0.1"), QStringLiteral("Port"), QString::number(good.port())},
            {QStringLiteral("set"), QStringLiteral("localhost"), QStringLiteral("Port"), QString::number(bad.port())},
            {QStringLiteral("set"), QStringLiteral("127.0.0.1"), QStringLiteral("Search Token"),
             QStringLiteral("No match for")},
            {QStringLiteral("set"), QStringLiteral("localhost"), QStringLiteral("Search Token"),
             QStringLiteral("No match for")},
        };
        for (const QStringList &words : setup)
            QCOMPARE(cli(config.path(), QStringList{QStringLiteral("whois-config")} + words).exitCode, 0);

        // Text report: a "tld, server, PASS" line, then lines giving each name's read and the
        // fields found.
        Run r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("selftest"), QStringLiteral("good")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("good\t127.0.0.1\tPASS\n")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("nic.good: NA")));
        // Registrar is the only field in good's answer, so it is the only one listed.
        QVERIFY(r.out.contains(QStringLiteral("fields found: registrar\n")));

        // ".bad" with its leading dot is taken as the TLD bad.
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("selftest"), QStringLiteral("good"),
                                QStringLiteral(".bad")});
        // One failing TLD makes the whole run exit 2, while the passing TLD is still reported
        // beside it.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.contains(QStringLiteral("good\t127.0.0.1\tPASS\n")));
        QVERIFY2(r.out.contains(QStringLiteral("bad\tlocalhost\tFAIL\n")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("WRONG nic.bad: Available")));

        // An unknown TLD is bad input: exit 1 and no report at all.
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("selftest"), QStringLiteral("nosuch")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        // Four connections: two for each of the two runs that tested good. The nosuch run asked
        // nothing.
        QCOMPARE(good.connectionCount(), 4);
    }

    // Where the TLD is asked over RDAP, so is the self-test: the registered name's domain object
    // and the free name's 404; with the RDAP service gone, an "auto" TLD is tested over whois and
    // an "rdap" one fails.
    void selftestAsksOverRdapWhereLookupsDo()
    {
        QTemporaryDir config;
        QTemporaryDir files;
        RdapTestServer rdap;
        QVERIFY(rdap.start());
        // Only the registered name's path is given a domain object on the RDAP server.
        rdap.setAnswer("/rdap/domain/nic.rtest", {200, quintor::test::RdapDomainJson(QStringLiteral("nic.rtest")), {}});
        WhoisTestServer whois;
        QVERIFY(whois.start());
        // A whois answer is ready too, so a fallback to whois would show up as whois connections.
        whois.setAnswerFor("nic.rtest", "Domain Name: NIC.RTEST\r\nRegistrar: Whois Registrar\r\n");
        whois.setAnswer("No match for the name.\r\n");
        // Writes a bootstrap naming base as rtest's RDAP service and loads it with rdap-bootstrap
        // update. It is called again later to point the service at a closed port.
        auto useBootstrap = [&](const QString &base) {
            const QString file = files.filePath(QStringLiteral("dns.json"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(quintor::test::RdapBootstrapFor({QStringLiteral("rtest")}, base));
            f.close();
            QCOMPARE(cli(config.path(),
                         {QStringLiteral("rdap-bootstrap"), QStringLiteral("update"), QStringLiteral("--from"), file})
                         .exitCode,
                     0);
        };
        const QList<QStringList> setup{
            {QStringLiteral("set-tld"), QStringLiteral("rtest"), QStringLiteral("localhost")},
            {QStringLiteral("set"), QStringLiteral("localhost"), QStringLiteral("Port"), QString::number(whois.port())},
            {QStringLiteral("set"), QStringLiteral("localhost"), QStringLiteral("Search Token"),
             QStringLiteral("No match for")},
            {QStringLiteral("set"), QStringLiteral("localhost"), QStringLiteral("Interval (secs)"),
             QStringLiteral("0")},
            {QStringLiteral("set"), QStringLiteral("127.0.0.1"), QStringLiteral("Interval (secs)"),
             QStringLiteral("0")},
        };
        for (const QStringList &words : setup)
            QCOMPARE(cli(config.path(), QStringList{QStringLiteral("whois-config")} + words).exitCode, 0);
        useBootstrap(rdap.baseUrl());

        // Runs one JSON self-test of rtest. It returns the exit code and the first row, or an
        // empty object when no row was printed.
        auto selftest = [&] {
            const Run r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("selftest"),
                                              QStringLiteral("rtest"), QStringLiteral("--json")});
            const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
            return std::pair{r.exitCode, rows.isEmpty() ? QJsonObject() : rows.at(0).toObject()};
        };
        auto [code, row] = selftest();
        QCOMPARE(code, 0);
        // The server column names the RDAP host, not the whois host localhost: the self-test went
        // over RDAP.
        QCOMPARE(row.value(QStringLiteral("server")).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(row.value(QStringLiteral("registered")).toObject().value(QStringLiteral("read")).toString(),
                 QStringLiteral("NA"));
        QCOMPARE(row.value(QStringLiteral("free")).toObject().value(QStringLiteral("read")).toString(),
                 QStringLiteral("Available"));
        // Four fields come from the RDAP domain object. The whois answer for nic.rtest would give
        // only a registrar.
        QCOMPARE(row.value(QStringLiteral("fields")).toArray().size(), 4);
        // Two RDAP requests, the registered name's first, and no whois connection at all.
        QCOMPARE(rdap.requests().size(), 2);
        QVERIFY(rdap.requests().at(0).startsWith("GET /rdap/domain/nic.rtest "));
        QCOMPARE(whois.connectionCount(), 0);

        // The service gone: "auto" falls back to whois and says so; "rdap" fails.
        useBootstrap(QStringLiteral("http://127.0.0.1:%1/rdap/").arg(quintor::test::ClosedLoopbackPort()));
        // Under auto, the unreachable RDAP service leads to whois, and the test still passes. The
        // registered read carries a note that whois was asked instead.
        std::tie(code, row) = selftest();
        QCOMPARE(code, 0);
        QVERIFY2(row.value(QStringLiteral("registered"))
                     .toObject()
                     .value(QStringLiteral("failure"))
                     .toString()
                     .contains(QStringLiteral("whois asked instead")),
                 QJsonDocument(row).toJson().constData());
        // Two whois connections, one per name, both from the fallback run.
        QCOMPARE(whois.connectionCount(), 2);
        // From here rtest may be asked only over RDAP.
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-protocol"),
                                     QStringLiteral("rtest"), QStringLiteral("rdap")})
                     .exitCode,
                 0);
        std::tie(code, row) = selftest();
        // With RDAP unreachable and no fallback allowed, the self-test fails with exit 2.
        QCOMPARE(code, 2);
        // No answer is a failure of its own, never a taken (or free) name.
        QCOMPARE(row.value(QStringLiteral("registered")).toObject().value(QStringLiteral("read")).toString(),
                 QStringLiteral("Lookup Failed [No Answer]"));
        QCOMPARE(row.value(QStringLiteral("passed")).toBool(), false);
        // The count is unchanged: the rdap run did not fall back to whois.
        QCOMPARE(whois.connectionCount(), 2);
    }

    void whoisPrintsServerQueryAndAnswer()
    {
        QTemporaryDir config;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("Domain Name: EXAMPLE.TEST\r\nStatus: active\r\n");
        // --server takes host:port and bypasses any TLD setting.
        const QString at = QStringLiteral("127.0.0.1:%1").arg(server.port());
        const Run r = cli(config.path(), {QStringLiteral("whois"), QStringLiteral("example.test"),
                                          QStringLiteral("--server"), at});
        QCOMPARE(r.exitCode, 0);
        // The output starts with header lines naming the server and the query, with CRLF shown
        // escaped as \r\n, then a blank line.
        QVERIFY2(r.out.startsWith(QStringLiteral("%% server: %1\n%% query: example.test\\r\\n\n\n").arg(at)),
                 qPrintable(r.out));
        // The answer follows exactly as received, CRLF line ends included.
        QVERIFY(r.out.endsWith(QStringLiteral("Domain Name: EXAMPLE.TEST\r\nStatus: active\r\n")));
        // Exactly one query, the bare name ending in CRLF.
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
        // The Command Line "find {d}" shapes the query. {d} stands for the name without its TLD,
        // as "find shop" for shop.test shows.
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("Command Line"), QStringLiteral("find {d}")})
                     .exitCode,
                 0);
        const Run r = cli(config.path(), {QStringLiteral("whois"), QStringLiteral("shop.test")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"find shop\r\n"});

        // server --json reports the resolved server, port and stored command line, and the query
        // line that a lookup would send.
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
        // Starting and then stopping a server leaves a loopback port with nothing listening, so
        // the connection is refused.
        WhoisTestServer probe;
        QVERIFY(probe.start());
        const quint16 port = probe.port();
        probe.stop();
        const Run r = cli(config.path(), {QStringLiteral("whois"), QStringLiteral("x.com"), QStringLiteral("--server"),
                                          QStringLiteral("127.0.0.1:%1").arg(port)});
        // A failed lookup exits 2 with one line on stderr that says it failed.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(r.err.contains(QStringLiteral("failed")));
    }

    void serverOfTheDefaultList()
    {
        QTemporaryDir config;
        // With no settings of its own, the bundled list answers for .com: port 43, and a command
        // line "domain" put in front of the full name.
        const Run r = cli(config.path(), {QStringLiteral("server"), QStringLiteral("example.com"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("server")).toString(), QStringLiteral("whois.internic.net"));
        QCOMPARE(o.value(QStringLiteral("port")).toInt(), 43);
        QCOMPARE(o.value(QStringLiteral("command_line")).toString(), QStringLiteral("domain"));
        QCOMPARE(o.value(QStringLiteral("query_line")).toString(), QStringLiteral("domain example.com\r\n"));
    }

    // parse names the status with the line it was read from, and a release date for a name
    // in the deletion cycle.
    void parseNamesTheLineOfItsStatus_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QString>("release");
        // A notice that the interval is too short reads as throttled. That line, without its CRLF,
        // is the evidence.
        QTest::newRow("refused") << QByteArray("% Queried interval is too short.\r\n")
                                 << QStringLiteral("Lookup Failed [Throttled]")
                                 << QStringLiteral("% Queried interval is too short.") << QString();
        // A redemptionPeriod status reads NA [Redemption], with the status line as evidence. The
        // expected release lies 35 days after this answer's Updated Date.
        QTest::newRow("redemption") << QByteArray("Domain Name: OLD.COM\r\nDomain Status: redemptionPeriod\r\n"
                                                  "Updated Date: 2026-01-10T00:00:00Z\r\n")
                                    << QStringLiteral("NA [Redemption]")
                                    << QStringLiteral("Domain Status: redemptionPeriod")
                                    << QStringLiteral("2026-02-14");
    }
    void parseNamesTheLineOfItsStatus()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        QFETCH(QString, evidence);
        QFETCH(QString, release);
        QTemporaryDir config;
        // "-" makes parse read the answer from standard input. --server chooses whose record reads
        // it.
        const Run r = cli(config.path(),
                          {QStringLiteral("parse"), QStringLiteral("--server"), QStringLiteral("whois.internic.net"),
                           QStringLiteral("-"), QStringLiteral("--json")},
                          answer);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("status")).toString(), status);
        QCOMPARE(o.value(QStringLiteral("evidence")).toString(), evidence);
        // For the refused answer, an absent or null release reads as the empty string, matching
        // the row's empty value.
        QCOMPARE(o.value(QStringLiteral("release")).toString(), release);
    }

    void parseReadsAnAnswer()
    {
        QTemporaryDir config;
        // The notice at the end names an expiration date in plain words, which must not be taken
        // as a field.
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
        // The stored registrar token of this host is set to "Registrar:" before parsing.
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
        // registrar_alias comes out equal to registrar for this answer.
        QCOMPARE(o.value(QStringLiteral("registrar_alias")).toString(), QStringLiteral("Example Registrar, Inc"));
        // Dates come out as year-month-day: the time part of each timestamp is dropped.
        QCOMPARE(o.value(QStringLiteral("expiry")).toString(), QStringLiteral("2025-08-13"));
        QCOMPARE(o.value(QStringLiteral("created")).toString(), QStringLiteral("1995-08-14"));
        QCOMPARE(o.value(QStringLiteral("updated")).toString(), QStringLiteral("2024-08-14"));
        QCOMPARE(o.value(QStringLiteral("nameservers")).toArray(),
                 (QJsonArray{QStringLiteral("NS1.EXAMPLE.COM"), QStringLiteral("NS2.EXAMPLE.COM")}));
        // referral is the registrar's whois host named in the answer.
        QCOMPARE(o.value(QStringLiteral("referral")).toString(), QStringLiteral("whois.registrar.test"));
        // Only its presence is checked, not its value.
        QVERIFY(o.contains(QStringLiteral("date_format")));
        // The notice sentence names "expiration date" first: the real date is read all the same,
        // and the clean-up cuts the notice away.
        QVERIFY(o.value(QStringLiteral("cleaned")).toString().startsWith(QStringLiteral("Domain Name: EXAMPLE.COM")));
        QVERIFY(!o.value(QStringLiteral("cleaned")).toString().contains(QStringLiteral("NOTICE")));

        // No "-" or file is given, and parse still reads standard input.
        const Run free = cli(config.path(),
                             {QStringLiteral("parse"), QStringLiteral("--server"), QStringLiteral("whois.internic.net"),
                              QStringLiteral("--json")},
                             "No match for \"FREE-NAME.COM\".\r\n");
        const QJsonObject f = QJsonDocument::fromJson(free.out.toUtf8()).object();
        QCOMPARE(f.value(QStringLiteral("status")).toString(), QStringLiteral("Available"));
        // A free name gives expiry as JSON null and an empty name server array.
        QVERIFY(f.value(QStringLiteral("expiry")).isNull());
        QCOMPARE(f.value(QStringLiteral("nameservers")).toArray(), QJsonArray());
    }

    // A server without a tuned record is read with the generic phrases and labels, and stays
    // out of the settings; the registrar's tag or number is shown apart from its name.
    void parseReadsAServerWithoutATunedRecord()
    {
        QTemporaryDir config;
        // A host without a record of its own in the settings, so the generic phrases and labels
        // apply.
        const QString server = QStringLiteral("whois.registry.example");
        // Labels and values sit on separate lines under indented headings. Dates are day, month
        // name, year.
        const QByteArray taken =
            "    Domain name:\r\n        lanternfish-trading.example\r\n\r\n"
            "    Registrar:\r\n        Lanternfish Names Ltd t/a Lanternfish [Tag = LANTERNFISH]\r\n"
            "        URL: https://www.lanternfish-names.example\r\n\r\n"
            "    Relevant dates:\r\n        Registered on: 12-May-2010\r\n"
            "        Expiry date:  12-May-2026\r\n";
        const Run r =
            cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), server, QStringLiteral("--json")},
                taken);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("status")).toString(), QStringLiteral("NA"));
        // The "[Tag = ...]" part is cut off the registrar name and reported as registrar_iana_id.
        QCOMPARE(o.value(QStringLiteral("registrar")).toString(),
                 QStringLiteral("Lanternfish Names Ltd t/a Lanternfish"));
        QCOMPARE(o.value(QStringLiteral("registrar_iana_id")).toString(), QStringLiteral("LANTERNFISH"));
        // The day, month name, year expiry comes out in year-month-day order.
        QCOMPARE(o.value(QStringLiteral("expiry")).toString(), QStringLiteral("2026-05-12"));

        // The plain form prints the name and the tag as separate labelled lines.
        const Run text = cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), server}, taken);
        QCOMPARE(text.exitCode, 0);
        QVERIFY2(text.out.contains(QStringLiteral("Registrar: Lanternfish Names Ltd t/a Lanternfish\n")),
                 qPrintable(text.out));
        QVERIFY2(text.out.contains(QStringLiteral("Registrar IANA id: LANTERNFISH\n")), qPrintable(text.out));

        // A blank line comes before the not-found sentence. The evidence is that sentence alone,
        // trimmed of line ends.
        const Run free =
            cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), server, QStringLiteral("--json")},
                "\r\nThe queried object does not exist: DOMAIN NOT FOUND\r\n");
        const QJsonObject f = QJsonDocument::fromJson(free.out.toUtf8()).object();
        QCOMPARE(f.value(QStringLiteral("status")).toString(), QStringLiteral("Available"));
        QCOMPARE(f.value(QStringLiteral("evidence")).toString(),
                 QStringLiteral("The queried object does not exist: DOMAIN NOT FOUND"));

        // Nothing of the server was written: the settings files do not name it.
        int files = 0;
        // Every file under the settings root is read. The counter makes sure at least one exists,
        // so an empty root cannot pass.
        for (QDirIterator it(config.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++files) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(server.toUtf8()), qPrintable(file.fileName()));
        }
        QVERIFY(files > 0);
    }

    // A saved answer that begins like JSON is read as the RDAP lookup reads it, whatever the
    // server named: a broken one is a failed lookup with the reason, never whois text that a
    // not-found phrase could read; --domain checks that it is the domain object of that name.
    void parseReadsSavedRdapAnswersAsTheLookupDoes_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("evidence"); // a part of it
        // A valid domain object for taken.rtest, which the rows below cut, nest or modify.
        const QByteArray domain = quintor::test::RdapDomainJson(QStringLiteral("taken.rtest"));
        const QString bad = QStringLiteral("Lookup Failed [Bad Answer]");
        // Half an object still begins like JSON. It must fail as a bad RDAP answer, not be read as
        // whois text.
        QTest::newRow("cut in half") << domain.left(domain.size() / 2) << QString() << bad
                                     << QStringLiteral("not JSON");
        // 10,000 nested arrays are refused as too deeply nested.
        QTest::newRow("nested 10,000 deep") << QByteArray(10000, '[') + QByteArray(10000, ']') << QString() << bad
                                            << QStringLiteral("too deeply nested");
        // With --domain, an object for another name is refused, and the reason names both. The
        // object's name comes out upper-cased.
        QTest::newRow("another name's domain object")
            << quintor::test::RdapDomainJson(QStringLiteral("other.rtest")) << QStringLiteral("taken.rtest") << bad
            << QStringLiteral("for OTHER.RTEST, not for taken.rtest");
        // The leading brace is replaced so that errorCode becomes the first member of a real
        // domain object. It still reads NA, with the domain object as evidence.
        QTest::newRow("a domain object with a stray errorCode")
            << QByteArray(domain).replace(0, 1, "{\"errorCode\": 404, ") << QStringLiteral("taken.rtest")
            << QStringLiteral("NA") << QStringLiteral("RDAP domain object");
    }
    void parseReadsSavedRdapAnswersAsTheLookupDoes()
    {
        QFETCH(QByteArray, saved);
        QFETCH(QString, domain);
        QFETCH(QString, status);
        QFETCH(QString, evidence);
        QTemporaryDir config;
        // --server names a whois host, yet input that begins like JSON is read as RDAP.
        QStringList args{QStringLiteral("parse"), QStringLiteral("--server"), QStringLiteral("whois.internic.net")};
        if (!domain.isEmpty())
            args << QStringLiteral("--domain") << domain;
        // The same input is parsed twice: once as JSON here, once as plain text below.
        const Run json = cli(config.path(), args + QStringList{QStringLiteral("--json")}, saved);
        QCOMPARE(json.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("status")).toString(), status);
        QVERIFY2(o.value(QStringLiteral("evidence")).toString().contains(evidence),
                 qPrintable(o.value(QStringLiteral("evidence")).toString()));
        // The plain form says why, too.
        const Run text = cli(config.path(), args, saved);
        QCOMPARE(text.exitCode, 0);
        // The plain output starts with the status line. A failed read adds a "Failure: saved RDAP
        // answer:" line.
        QVERIFY2(text.out.startsWith(QStringLiteral("Status: ") + status + QLatin1Char('\n')), qPrintable(text.out));
        if (status.startsWith(QStringLiteral("Lookup Failed")))
            QVERIFY2(text.out.contains(QStringLiteral("\nFailure: saved RDAP answer: ")), qPrintable(text.out));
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
        // The names set the folder's order: a-taken, b-free, b-rdap, then the c-folder directory,
        // which is skipped. The missing file named on the command line comes last.
        write(QStringLiteral("b-free.txt"), "No match for \"FREE-NAME.COM\".\r\n");
        write(QStringLiteral("a-taken.txt"), taken);
        // A saved RDAP answer is read as the RDAP lookup reads it.
        write(QStringLiteral("b-rdap.json"), quintor::test::RdapDomainJson(QStringLiteral("taken.rtest")));
        QVERIFY(QDir(answers.path()).mkdir(QStringLiteral("c-folder"))); // not a file: skipped
        const QString server = QStringLiteral("whois.internic.net");
        const QString missing = answers.filePath(QStringLiteral("missing.txt"));

        // The single-file JSON object, to compare with its batch line.
        const Run single =
            cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), server,
                                answers.filePath(QStringLiteral("a-taken.txt")), QStringLiteral("--json")});
        QCOMPARE(single.exitCode, 0);
        const Run r = cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), server,
                                          QStringLiteral("--batch"), answers.path(), missing});
        // The unreadable file makes the batch exit 1, yet every line is still printed.
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Three regular files of the folder plus the missing file give four lines.
        QCOMPARE(lines.size(), 4);
        QList<QJsonObject> objects;
        for (const QString &line : lines)
            objects << QJsonDocument::fromJson(line.toUtf8()).object();

        QCOMPARE(objects.at(0).value(QStringLiteral("file")).toString(),
                 answers.filePath(QStringLiteral("a-taken.txt")));
        // Without its file key, the batch line equals the single answer's object exactly.
        QJsonObject withoutFile = objects.at(0);
        withoutFile.remove(QStringLiteral("file"));
        QCOMPARE(withoutFile, QJsonDocument::fromJson(single.out.toUtf8()).object());
        QCOMPARE(objects.at(0).value(QStringLiteral("status")).toString(), QStringLiteral("NA"));

        QCOMPARE(objects.at(1).value(QStringLiteral("file")).toString(),
                 answers.filePath(QStringLiteral("b-free.txt")));
        QCOMPARE(objects.at(1).value(QStringLiteral("status")).toString(), QStringLiteral("Available"));

        const QJsonObject &rdap = objects.at(2);
        QCOMPARE(rdap.value(QStringLiteral("status")).toString(), QStringLiteral("NA"));
        // These values come from the RDAP test helper's domain object.
        QCOMPARE(rdap.value(QStringLiteral("registrar")).toString(), QStringLiteral("Lantern Registrar, LLC"));
        QCOMPARE(rdap.value(QStringLiteral("registrar_iana_id")).toString(), QStringLiteral("1234"));
        QCOMPARE(rdap.value(QStringLiteral("expiry")).toString(), QStringLiteral("2031-03-14"));
        QCOMPARE(rdap.value(QStringLiteral("nameservers")).toArray().size(), 2);

        // The missing file's line carries an error instead of a status, and stderr names the file
        // too.
        QCOMPARE(objects.at(3).value(QStringLiteral("file")).toString(), missing);
        QVERIFY(objects.at(3).value(QStringLiteral("error")).toString().contains(QStringLiteral("cannot read")));
        QVERIFY(!objects.at(3).contains(QStringLiteral("status")));
        QVERIFY2(r.err.contains(missing), qPrintable(r.err));

        // Without a file or folder the batch is a usage error.
        const Run none = cli(config.path(),
                             {QStringLiteral("parse"), QStringLiteral("--server"), server, QStringLiteral("--batch")});
        // A batch with nothing to read is a usage error: exit 1 and no output.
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
        // Value names match without regard to case: "port" is refused for its range, not as an
        // unknown name.
        QTest::newRow("port zero") << QStringLiteral("port") << QStringLiteral("0")
                                   << QStringLiteral("from 1 to 65535");
        QTest::newRow("negative interval")
            << QStringLiteral("Interval (secs)") << QStringLiteral("-5") << QStringLiteral("0 or more");
        QTest::newRow("date format") << QStringLiteral("Date Format") << QStringLiteral("yyyy-dd")
                                     << QStringLiteral("one of Auto, mmdd, ddmm");
        // 300 characters, over the 254 limit.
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
        // The stored value is read first, to show that the refused set leaves it as it was.
        const QString before =
            cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get"), server, name}).out;
        const Run r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), server, name, value});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        // The refusal is one line on stderr.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get"), server, name}).out, before);
    }

    void configSetStoresValidValuesInTheirSpelling()
    {
        QTemporaryDir config;
        const QString server = QStringLiteral("whois.denic.de");
        // Both the name "date format" and the value "DDMM" are accepted in any case. The value is
        // stored in its own spelling, ddmm.
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), server,
                                     QStringLiteral("date format"), QStringLiteral("DDMM")})
                     .exitCode,
                 0);
        QCOMPARE(cli(config.path(),
                     {QStringLiteral("whois-config"), QStringLiteral("get"), server, QStringLiteral("Date Format")})
                     .out,
                 QStringLiteral("ddmm\n"));
        // 65535, the top of the port range, is accepted.
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set"), server,
                                     QStringLiteral("Port"), QStringLiteral("65535")})
                     .exitCode,
                 0);
    }

    void configRoundTripAndErrors()
    {
        QTemporaryDir config;
        // get returns the bundled value of a known server before anything was set. {lf} and | are
        // part of the stored token.
        Run r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get"), QStringLiteral("whois.denic.de"),
                                    QStringLiteral("search token")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("{lf}Status: free|not found in database\n"));

        // A value that is not a number is a refused value, exit 2. An unknown value name, below,
        // is bad input, exit 1.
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
        // The value set is read back exactly.
        QCOMPARE(r.out, QStringLiteral("3\n"));

        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("tlds")});
        QCOMPARE(r.exitCode, 0);
        // tlds prints one TLD and server line for each of the 43 entries, starting with com.
        QCOMPARE(r.out.count(QLatin1Char('\n')), 43);
        QVERIFY(r.out.startsWith(QStringLiteral("com\twhois.internic.net\n")));

        r = cli(config.path(), {QStringLiteral("no-such-command")});
        QCOMPARE(r.exitCode, 1);
        // A file that cannot be read is bad input: exit 1 with "cannot read".
        r = cli(config.path(), {QStringLiteral("parse"), QStringLiteral("--server"), QStringLiteral("x"),
                                QStringLiteral("/no/such/file")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("cannot read")));
    }

    void protocolIsSetPerTld()
    {
        QTemporaryDir config;
        Run r =
            cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get-protocol"), QStringLiteral("com")});
        // A TLD with no protocol set reads auto.
        QCOMPARE(r.out, QStringLiteral("auto\n"));
        // Without a copy of its own the bundled bootstrap answers; nothing is asked here.
        r = cli(config.path(),
                {QStringLiteral("rdap-bootstrap"), QStringLiteral("url"), QStringLiteral("Example.com")});
        // url builds the RDAP URL from the bundled bootstrap and lower-cases the name.
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("https://rdap.verisign.com/com/v1/domain/example.com\n"));

        // Protocol words and TLDs match in any case and are stored lower-case, as the COM query
        // shows.
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-protocol"), QStringLiteral("com"),
                                QStringLiteral("WHOIS")});
        QCOMPARE(r.exitCode, 0);
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get-protocol"), QStringLiteral("COM")});
        QCOMPARE(r.out, QStringLiteral("whois\n"));
        r = cli(config.path(),
                {QStringLiteral("rdap-bootstrap"), QStringLiteral("url"), QStringLiteral("example.com")});
        // Once com is set to whois, url prints "whois" instead of an RDAP URL.
        QCOMPARE(r.out, QStringLiteral("whois\n"));

        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-protocol"), QStringLiteral("com"),
                                QStringLiteral("ftp")});
        // An unknown protocol is refused with exit 1, and the stored whois stays.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Protocol must be one of auto, rdap, whois.")), qPrintable(r.err));
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("get-protocol"), QStringLiteral("com")});
        QCOMPARE(r.out, QStringLiteral("whois\n"));

        // RDAP only, for a TLD no service is listed for: the lookup cannot be made.
        r = cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-protocol"), QStringLiteral("ai"),
                                QStringLiteral("rdap")});
        QCOMPARE(r.exitCode, 0);
        // An rdap TLD without a service in the bootstrap cannot be looked up: url exits 2 and says
        // why.
        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("url"), QStringLiteral("a.ai")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("no RDAP service is known for .ai")));
    }

    void bootstrapUpdateKeepsTheOldCopyOnABadFile()
    {
        QTemporaryDir config;
        QTemporaryDir files;
        // Writes a file under files and returns its path, for use as --from.
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(files.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return f.fileName();
        };
        // A minimal bootstrap with a single service for rtest on loopback port 9. It is only read,
        // never asked.
        const QByteArray good = R"({"services": [[["rtest"], ["http://127.0.0.1:9/rdap"]]]})";
        const QString copy = config.path() + QStringLiteral("/Tolvane Technologies/RDAP Bootstrap.json");
        Run r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("update"),
                                    QStringLiteral("--from"), write(QStringLiteral("good.json"), good)});
        QCOMPARE(r.exitCode, 0);
        QFile stored(copy);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The stored copy equals the given file byte for byte.
        QCOMPARE(stored.readAll(), good);
        stored.close();
        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("url"), QStringLiteral("a.rtest")});
        // url adds "/domain/<name>" to the service base, putting in the slash the base lacks.
        QCOMPARE(r.out, QStringLiteral("http://127.0.0.1:9/rdap/domain/a.rtest\n"));

        // A truncated file is refused with exit 2. Neither the copy nor the folder may change.
        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("update"), QStringLiteral("--from"),
                                write(QStringLiteral("bad.json"), "{\"services\": [[[\"rtest\"]")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("not an RDAP bootstrap file")), qPrintable(r.err));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), good);
        // No temporary or spare file with RDAP in its name is left beside the copy.
        QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files).filter(QStringLiteral("RDAP")),
                 QStringList{QStringLiteral("RDAP Bootstrap.json")});

        r = cli(config.path(), {QStringLiteral("rdap-bootstrap"), QStringLiteral("fetch")});
        QCOMPARE(r.exitCode, 1);
    }
};

QUINTOR_TEST(TestCliWhois)
#include "test_cli_whois.moc"
