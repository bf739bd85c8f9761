#include "dnsmasq_server.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois_test_server.h"

#include "net/tld_table.h"
#include "whois/rdap_record.h"
#include "whois/tld_sets.h"
#include "whois/whois_settings.h"
#include "whois/whois_values.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <csignal>
#include <memory>

using quintor::test::DnsmasqServer;
using quintor::test::WhoisTestServer;

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// One loopback registry: a whois server under a host name of its own, with its limits.
struct Registry
{
    QString host;
    int maxConnections = 1;
    int intervalSecs = 0;
    std::unique_ptr<WhoisTestServer> server = std::make_unique<WhoisTestServer>();
};

// A fresh settings root and a table of a few hundred made-up TLDs spread over loopback
// registries, loaded the way a user loads IANA's data (whois-config update-tlds): t0..t299 on
// four servers of 1, 2, 3 and 1 connections, b0..b9 on a server that reads every name as free,
// s0 and s1 on a server with an interval, n0..n2 with no service at all.
class Fleet
{
public:
    static constexpr int kGood = 300;

    // wholeTable: every other TLD of the list and the table in use is made to fail fast or to have
    // no service, so that --all asks nothing but loopback servers. userSet: a TLD set "Loopback".
    // Written in this process before quintor-cli first runs on the settings root.
    // slowIntervalSecs: the "Interval (secs)" of slow.test.
    explicit Fleet(int slowIntervalSecs = 1)
    {
        m_registries.push_back(Registry{QStringLiteral("reg1.test"), 1, 0});
        m_registries.push_back(Registry{QStringLiteral("reg2.test"), 2, 0});
        m_registries.push_back(Registry{QStringLiteral("reg3.test"), 3, 0});
        m_registries.push_back(Registry{QStringLiteral("reg4.test"), 1, 0});
        m_registries.push_back(Registry{QStringLiteral("broken.test"), 2, 0});
        m_registries.push_back(Registry{QStringLiteral("slow.test"), 1, slowIntervalSecs});
        for (const Registry &r : m_registries)
            m_dns.addHostRecord(r.host, QStringLiteral("127.0.0.1"));
    }

    // After the name server started.
    bool setUp(bool wholeTable, const QStringList &userSet = {})
    {
        for (Registry &r : m_registries) {
            if (!r.server->start())
                return false;
            r.server->setAnswer("No match for the name.\r\n");
            // Held a little, so that connections would overlap if the limits let them.
            r.server->setAnswerDelay(10);
            const QList<QPair<QString, QString>> values{
                {quintor::WhoisValue::Port, QString::number(r.server->port())},
                {quintor::WhoisValue::SearchToken, QStringLiteral("No match for")},
                {quintor::WhoisValue::MaxConnections, QString::number(r.maxConnections)},
                {quintor::WhoisValue::IntervalSecs, QString::number(r.intervalSecs)}};
            for (const auto &[name, value] : values) {
                if (!quintor::SetWhoisValue(r.host, name, value).ok)
                    return false;
            }
        }

        if (!userSet.isEmpty() && !quintor::SaveUserTldSet(QStringLiteral("Loopback"), userSet))
            return false;
        QJsonObject snapshot;
        if (wholeTable) {
            // The TLD list's own servers come first: they point at the broken server, and whois
            // is asked for them (gov.uk would find uk's RDAP service outside IANA's bootstrap).
            quintor::LoadTldList(m_listed);
            for (const QString &tld : std::as_const(m_listed)) {
                if (!quintor::SetTldWhoisServer(tld, QStringLiteral("broken.test")) ||
                    !quintor::SetTldProtocol(tld, quintor::LookupProtocol::Whois))
                    return false;
            }
            // Every built-in TLD without a whois host, and without the RDAP services outside IANA's
            // bootstrap (the test's bootstrap is empty): none of them has a service left.
            for (const quintor::TldEntry &e : quintor::BundledTldTable().entries()) {
                snapshot.insert(e.tld, record(e.tld, quintor::TldKindName(e.kind), QString()));
                if (!e.rdapSource.isEmpty() && !quintor::SetTldProtocol(e.tld, quintor::LookupProtocol::Whois))
                    return false;
            }
        }
        for (int i = 0; i < kGood; ++i) {
            const QString tld = QStringLiteral("t%1").arg(i);
            Registry &r = m_registries[static_cast<size_t>(i % 4)];
            snapshot.insert(tld,
                            record(tld, i < 150 ? QStringLiteral("generic") : QStringLiteral("country-code"), r.host));
            r.server->setAnswerFor((QStringLiteral("nic.") + tld).toUtf8(), registered(tld));
        }
        for (int i = 0; i < 10; ++i) {
            const QString tld = QStringLiteral("b%1").arg(i);
            snapshot.insert(tld, record(tld, QStringLiteral("generic"), QStringLiteral("broken.test")));
        }
        for (const QString &tld : {QStringLiteral("s0"), QStringLiteral("s1")}) {
            snapshot.insert(tld, record(tld, QStringLiteral("sponsored"), QStringLiteral("slow.test")));
            m_registries.back().server->setAnswerFor((QStringLiteral("nic.") + tld).toUtf8(), registered(tld));
        }
        for (int i = 0; i < 3; ++i) {
            const QString tld = QStringLiteral("n%1").arg(i);
            snapshot.insert(tld, record(tld, QStringLiteral("country-code"), QString()));
        }
        QFile file(m_roots.configRoot() + QStringLiteral("/whoisservers.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(snapshot).toJson()) < 0)
            return false;
        file.close();
        return run({QStringLiteral("whois-config"), QStringLiteral("update-tlds"), QStringLiteral("--from"),
                    file.fileName()})
                   .exitCode == 0;
    }

    // quintor-cli on the fleet's settings and name server; no proxy of the caller's reaches it.
    std::unique_ptr<QProcess> start(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QUINTOR_DNS_SERVER"), m_dns.hostPort());
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"),
                 QStringList{QStringLiteral("--config"), m_roots.configRoot()} + args);
        p->waitForStarted();
        return p;
    }
    CliRun run(const QStringList &args)
    {
        const std::unique_ptr<QProcess> p = start(args);
        p->waitForFinished(300000);
        return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                QString::fromUtf8(p->readAllStandardOutput()), QString::fromUtf8(p->readAllStandardError())};
    }

    DnsmasqServer &dns() { return m_dns; }
    const QStringList &listed() const { return m_listed; } // the TLD list, with wholeTable
    const Registry &registry(const QString &host) const
    {
        for (const Registry &r : m_registries) {
            if (r.host == host)
                return r;
        }
        Q_UNREACHABLE();
    }
    const std::vector<Registry> &registries() const { return m_registries; }

    // No server ever had more connections open than its limit.
    bool limitsKept(QString &why) const
    {
        for (const Registry &r : m_registries) {
            if (r.server->maxConcurrent() > r.maxConnections) {
                why = QStringLiteral("%1 had %2 connections at once, its limit is %3")
                          .arg(r.host)
                          .arg(r.server->maxConcurrent())
                          .arg(r.maxConnections);
                return false;
            }
        }
        return true;
    }

private:
    static QJsonObject record(const QString &tld, const QString &type, const QString &whois)
    {
        return QJsonObject{{QStringLiteral("tld"), tld},
                           {QStringLiteral("type"), type},
                           {QStringLiteral("whoisServer"), whois.isEmpty() ? QJsonArray() : QJsonArray{whois}},
                           {QStringLiteral("rdapServers"), QJsonArray()}};
    }
    static QByteArray registered(const QString &tld)
    {
        return "Domain Name: NIC." + tld.toUpper().toUtf8() + "\r\nRegistrar: Example Registrar\r\n" +
               "Registry Expiry Date: 2030-01-01T00:00:00Z\r\n";
    }

    quintor::test::TempRoots m_roots;
    DnsmasqServer m_dns;
    std::vector<Registry> m_registries;
    QStringList m_listed;
};

QStringList queriedNames(const WhoisTestServer &server)
{
    QStringList names;
    for (const QByteArray &q : server.receivedQueries())
        names << QString::fromUtf8(q).trimmed();
    return names;
}

} // namespace

class TestCliSelftestAll : public QObject
{
    Q_OBJECT

private slots:
    // A TLD set restricts the run to its TLDs: only they are asked, each server within its
    // limits (and its interval between two questions), and the summary counts them by kind.
    void tldSetRestrictsTheRunToItsTlds()
    {
        QStringList set;
        for (int i = 0; i < 40; ++i)
            set << QStringLiteral("t%1").arg(i);
        set << QStringLiteral("t200") << QStringLiteral("b0") << QStringLiteral("s0") << QStringLiteral("s1")
            << QStringLiteral("n0");
        Fleet fleet;
        QUINTOR_REQUIRE_DNSMASQ(fleet.dns());
        QVERIFY(fleet.setUp(false, set));

        const CliRun r = fleet.run({QStringLiteral("whois-config"), QStringLiteral("selftest"),
                                    QStringLiteral("--tld-set"), QStringLiteral("loopback")});
        QCOMPARE(r.exitCode, 2); // b0 fails
        QVERIFY2(r.out.contains(QStringLiteral("t7\treg4.test\tPASS\n")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("b0\tbroken.test\tFAIL\n  WRONG nic.b0: Available")));
        QVERIFY(
            r.out.contains(QStringLiteral("n0\t-\tNO SERVICE\n  no public RDAP or whois service is known for .n0\n")));
        QCOMPARE(r.out.count(QStringLiteral("\tPASS\n")), 43);
        const QString summary = r.out.mid(r.out.lastIndexOf(QStringLiteral("\n\n")) + 2);
        QCOMPARE(summary, QStringLiteral("                 TLDs  passed  failed  no service  not tested\n"
                                         "generic            43      42       1           0           0\n"
                                         "country-code        2       1       0           1           0\n"
                                         "all                45      43       1           1           0\n"));
        QVERIFY2(r.err.contains(QStringLiteral("selftest: 45/45 TLDs, 43 passed, 1 failed, 1 no service")),
                 qPrintable(r.err));

        // Only the set's TLDs were asked, each about its two names.
        QStringList asked;
        for (const Registry &reg : fleet.registries())
            asked << queriedNames(*reg.server);
        QCOMPARE(asked.size(), 2 * 44);
        for (const QString &name : asked) {
            const QString tld = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
            QVERIFY2(set.contains(tld), qPrintable(name));
        }
        QString why;
        QVERIFY2(fleet.limitsKept(why), qPrintable(why));
        // The slow server's four questions (two TLDs) each came a full interval after the one before.
        const auto slow = fleet.registry(QStringLiteral("slow.test")).server->connections();
        QCOMPARE(slow.size(), 4);
        for (qsizetype i = 1; i < slow.size(); ++i)
            QVERIFY2(slow.at(i).acceptedMs - slow.at(i - 1).acceptedMs >= 1000,
                     qPrintable(QStringLiteral("question %1 came %2 ms after the one before")
                                    .arg(i)
                                    .arg(slow.at(i).acceptedMs - slow.at(i - 1).acceptedMs)));
    }

    // --all takes every TLD of the list and of the table in use: the made-up ones pass, the
    // broken server's (and the list's, pointed at it) fail, every TLD without a service is listed
    // with its reason. Servers are asked side by side, none past its connection limit.
    void allTestsEveryTldOfTheListAndTheTable()
    {
        Fleet fleet;
        QUINTOR_REQUIRE_DNSMASQ(fleet.dns());
        QVERIFY(fleet.setUp(true));
        const QStringList &listed = fleet.listed();
        QVERIFY(!listed.isEmpty());

        const CliRun r = fleet.run({QStringLiteral("whois-config"), QStringLiteral("selftest"), QStringLiteral("--all"),
                                    QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 2);
        const QJsonObject out = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonObject summary = out.value(QStringLiteral("summary")).toObject();
        QSet<QString> all;
        for (const QString &tld : std::as_const(listed))
            all.insert(tld.toLower());
        for (const quintor::TldEntry &e : quintor::BundledTldTable().entries())
            all.insert(e.tld);
        for (int i = 0; i < Fleet::kGood; ++i)
            all.insert(QStringLiteral("t%1").arg(i));
        for (const char *tld :
             {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "s0", "s1", "n0", "n1", "n2"})
            all.insert(QString::fromLatin1(tld));
        const int passed = Fleet::kGood + 2;
        const int failed = 10 + static_cast<int>(listed.size());
        QCOMPARE(summary.value(QStringLiteral("tlds")).toInt(), all.size());
        QCOMPARE(summary.value(QStringLiteral("passed")).toInt(), passed);
        QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), failed);
        QCOMPARE(summary.value(QStringLiteral("no_service")).toInt(), all.size() - passed - failed);
        QCOMPARE(summary.value(QStringLiteral("not_tested")).toInt(), 0);
        QCOMPARE(summary.value(QStringLiteral("completed")).toBool(), true);
        const QJsonObject countryCodes =
            summary.value(QStringLiteral("by_kind")).toObject().value(QStringLiteral("country-code")).toObject();
        QCOMPARE(countryCodes.value(QStringLiteral("passed")).toInt(), 150);

        const QJsonArray results = out.value(QStringLiteral("results")).toArray();
        QCOMPARE(results.size(), passed + failed);
        QSet<QString> passedTlds;
        for (const QJsonValue &v : results) {
            const QJsonObject row = v.toObject();
            // Nothing but the loopback servers was asked.
            QVERIFY2(row.value(QStringLiteral("server")).toString().endsWith(QStringLiteral(".test")),
                     QJsonDocument(row).toJson().constData());
            if (row.value(QStringLiteral("passed")).toBool())
                passedTlds.insert(row.value(QStringLiteral("tld")).toString());
        }
        QVERIFY(passedTlds.contains(QStringLiteral("t299")) && passedTlds.contains(QStringLiteral("s1")));
        QCOMPARE(passedTlds.size(), passed);
        QJsonObject n1;
        for (const QJsonValue &v : out.value(QStringLiteral("no_service")).toArray()) {
            if (v.toObject().value(QStringLiteral("tld")).toString() == QStringLiteral("n1"))
                n1 = v.toObject();
        }
        QCOMPARE(n1.value(QStringLiteral("no_service")).toString(),
                 QStringLiteral("no public RDAP or whois service is known for .n1"));
        QCOMPARE(n1.value(QStringLiteral("kind")).toString(), QStringLiteral("country-code"));

        QString why;
        QVERIFY2(fleet.limitsKept(why), qPrintable(why));
        // Not one server after another: a server of 3 connections used more than one, and two
        // servers had questions open at the same moment.
        QVERIFY(fleet.registry(QStringLiteral("reg3.test")).server->maxConcurrent() >= 2);
        const auto first = fleet.registry(QStringLiteral("reg1.test")).server->connections();
        const auto second = fleet.registry(QStringLiteral("reg2.test")).server->connections();
        bool overlapped = false;
        for (const auto &a : first) {
            for (const auto &b : second)
                overlapped = overlapped || (a.acceptedMs < b.closedMs && b.acceptedMs < a.closedMs);
        }
        QVERIFY(overlapped);
    }

    // Ctrl+C while a server's interval is waited out: the run ends at once, with the TLDs that
    // finished printed and counted, the rest counted as not tested.
    void interruptKeepsWhatFinished()
    {
        const QStringList set{QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"),
                              QStringLiteral("s0")};
        Fleet fleet(600);
        QUINTOR_REQUIRE_DNSMASQ(fleet.dns());
        QVERIFY(fleet.setUp(false, set));
        const std::unique_ptr<QProcess> p = fleet.start({QStringLiteral("whois-config"), QStringLiteral("selftest"),
                                                         QStringLiteral("--tld-set"), QStringLiteral("Loopback")});
        QString out;
        // s0's free name waits ten minutes behind its registered one.
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += QString::fromUtf8(p->readAllStandardOutput()),
             out.count(u"\tPASS\n") == 4 && fleet.registry(QStringLiteral("slow.test")).server->connectionCount() == 1),
            120000);
        ::kill(static_cast<pid_t>(p->processId()), SIGINT);
        QVERIFY(p->waitForFinished(120000));
        out += QString::fromUtf8(p->readAllStandardOutput());
        const QString err = QString::fromUtf8(p->readAllStandardError());
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 130);
        QVERIFY2(err.contains(QStringLiteral("quintor-cli: stopped; 4 of 5 TLDs were tested")), qPrintable(err));
        QVERIFY(!out.contains(QStringLiteral("s0\t")));
        QVERIFY2(out.endsWith(QStringLiteral("generic             5       4       0           0           1\n"
                                             "all                 5       4       0           0           1\n")),
                 qPrintable(out));
        QCOMPARE(fleet.registry(QStringLiteral("slow.test")).server->connectionCount(), 1);
    }

    void badSelections_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        const QString usage = QStringLiteral("usage: whois-config selftest [TLD... | --all | --tld-set NAME]");
        QTest::newRow("--all and TLDs") << QStringList{QStringLiteral("--all"), QStringLiteral("t1")} << usage;
        QTest::newRow("--all and a set") << QStringList{QStringLiteral("--all"), QStringLiteral("--tld-set"),
                                                        QStringLiteral("Popular")}
                                         << usage;
        QTest::newRow("a set and TLDs") << QStringList{QStringLiteral("--tld-set"), QStringLiteral("Popular"),
                                                       QStringLiteral("t1")}
                                        << usage;
        QTest::newRow("no such set") << QStringList{QStringLiteral("--tld-set"), QStringLiteral("Nothing")}
                                     << QStringLiteral("no TLD set \"Nothing\"; the sets are: Popular, Default");
    }
    // A selection that makes no sense is refused before anything is asked, saying what is expected.
    void badSelections()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        Fleet fleet; // no server runs: nothing could be asked
        const CliRun r = fleet.run(QStringList{QStringLiteral("whois-config"), QStringLiteral("selftest")} + args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QUINTOR_TEST(TestCliSelftestAll)
#include "test_cli_selftest_all.moc"
