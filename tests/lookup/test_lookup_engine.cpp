// The whole lookup flow without a window: names into the finder or the portfolio, the
// queue drained by the engine's timer, lookups against loopback whois servers with a test
// name server for the DNS pre-check, results stored.

#include "data/document.h"
#include "dnsmasq_server.h"
#include "lookup/finder_commands.h"
#include "lookup/lookup_engine.h"
#include "loopback_listener.h"
#include "net/rdap_bootstrap.h"
#include "platform/clock.h"
#include "platform/dns_resolver.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "rdap_test_server.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/site_ips.h"
#include "whois/whois_outcome.h"
#include "whois/whois_settings.h"
#include "whois_test_server.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <utility>

using namespace quintor;
using test::WhoisTestServer;

namespace {

const QString kAlpha = QStringLiteral("whois.alpha.test");
const QString kBeta = QStringLiteral("whois.beta.test");
const QString kRegistrar = QStringLiteral("registrar.test");

QByteArray registryAnswer(const QByteArray &domain)
{
    return "   Domain Name: " + domain.toUpper() +
           "\r\n"
           "   Registrar WHOIS Server: registrar.test\r\n"
           "   Updated Date: 2024-08-14T07:01:34Z\r\n"
           "   Creation Date: 2001-03-05T04:00:00Z\r\n"
           "   Registry Expiry Date: 2027-03-05T04:00:00Z\r\n"
           "   Registrar: Example Registrar, LLC\r\n"
           "   Domain Status: clientTransferProhibited\r\n"
           "   Name Server: NS1.HOST.TEST\r\n"
           "   Name Server: NS2.HOST.TEST\r\n"
           "   Whois Server: registrar.test\r\n"
           ">>> Last update of whois database: 2024-09-01T00:00:00Z <<<\r\n";
}

// One test's world: settings root, name server, whois servers, document and engine.
struct World
{
    test::TempRoots roots;
    test::ScriptedPrompt prompt;
    test::DnsmasqServer dns;
    WhoisTestServer alpha;
    WhoisTestServer beta;
    WhoisTestServer registrar;
    std::unique_ptr<CVelmarDoc> doc;
    std::unique_ptr<CLookupEngine> engine;

    // The name server's records go in before it starts.
    explicit World(const QString &wildcardAddress = QString())
    {
        dns.addHostRecord(kAlpha, QStringLiteral("127.0.0.1"));
        dns.addHostRecord(kBeta, QStringLiteral("127.0.0.1"));
        dns.addHostRecord(kRegistrar, QStringLiteral("127.0.0.1"));
        dns.addAddress(QStringLiteral("resolving.alpha"), QStringLiteral("127.0.0.5"));
        if (!wildcardAddress.isEmpty())
            dns.addConfigLine(QStringLiteral("address=/#/") + wildcardAddress);
    }

    bool setUp()
    {
        if (!alpha.start() || !beta.start() || !registrar.start())
            return false;
        SiteIps::replace({});
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Queue Poll Interval"), 500);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Queue Poll Frequency"), 20);
        SetTldWhoisServer(QStringLiteral("alpha"), kAlpha);
        SetTldWhoisServer(QStringLiteral("beta"), kBeta);
        SetTldWhoisServer(QStringLiteral("delta"), QStringLiteral("whois.down.test"));
        WriteWhoisNumber(kAlpha, WhoisValue::Port, alpha.port());
        WriteWhoisString(kAlpha, WhoisValue::SearchToken, QStringLiteral("No match for"));
        WriteWhoisString(kAlpha, WhoisValue::WhoisServerToken, QStringLiteral("Whois Server:"));
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 4);
        WriteWhoisNumber(kAlpha, WhoisValue::IntervalSecs, 0);
        WriteWhoisNumber(kBeta, WhoisValue::Port, beta.port());
        WriteWhoisNumber(kBeta, WhoisValue::MaxConnections, 4);
        WriteWhoisNumber(kBeta, WhoisValue::IntervalSecs, 0);
        WriteWhoisNumber(QStringLiteral("whois.down.test"), WhoisValue::IntervalSecs, 0);
        WriteWhoisString(QStringLiteral("whois.down.test"), WhoisValue::SearchToken, QStringLiteral("No match for"));
        // The registrar is asked as a referral target: port 43 with the bare name, unless a
        // web script stands in for it, as here.
        WriteWhoisString(kRegistrar, WhoisValue::HttpProxy,
                         QStringLiteral("http://%1:%2/w?d={D}&s={S}").arg(kRegistrar).arg(registrar.port()));
        WriteWhoisNumber(kRegistrar, WhoisValue::IntervalSecs, 0);

        alpha.setAnswer("No match for \"X\".\r\n");
        alpha.setAnswerFor("taken.alpha", registryAnswer("taken.alpha"));
        beta.setAnswer("Domain: whatever\r\n");
        registrar.setAnswer("HTTP/1.1 200 OK\r\n\r\n<pre>Registrar: Example Registrar, LLC\nRegistrar Registration "
                            "Expiration Date: 2027-03-04T00:00:00Z\n</pre>");
        doc = std::make_unique<CVelmarDoc>();
        engine = std::make_unique<CLookupEngine>(doc.get());
        return true;
    }

    void addFinderNames(const QStringList &names)
    {
        doc->edit().finder().BeginInsertNames();
        for (const QString &n : names)
            doc->edit().finder().InsertName(n);
        doc->edit().finder().EndInsertNames();
    }

    QString field(const QString &name, const QString &column) const
    {
        return doc->finder().GetFinderCell(doc->finder().FindRecord(name), column);
    }

    bool idle() const { return engine->queue().isEmpty() && !engine->AreLookupsRunning(); }
};

#define SET_UP_WORLD(w, ...)                                                                                           \
    World w{__VA_ARGS__};                                                                                              \
    QUINTOR_REQUIRE_DNSMASQ(w.dns);                                                                                    \
    QVERIFY(w.setUp());                                                                                                \
    QVERIFY(setDnsServerOverride(w.dns.hostPort()));

} // namespace

class TestLookupEngine : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { setDnsServerOverride(QString()); }

    void checkAllReachesEveryStatus()
    {
        SET_UP_WORLD(w);

        const QStringList names{QStringLiteral("free.alpha"), QStringLiteral("taken.alpha"),
                                QStringLiteral("resolving.alpha"), QStringLiteral("x.beta"),
                                QStringLiteral("down.delta")};
        w.addFinderNames(names);
        for (const QString &n : names)
            QVERIFY(w.engine->QueueFinderLookup(n, false));
        QCOMPARE(w.engine->queue().size(), 5);
        QCOMPARE(w.engine->queue().at(0), QStringLiteral("avail::free.alpha::dns"));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);

        QCOMPARE(w.field(QStringLiteral("free.alpha"), QStringLiteral("Status")), QStringLiteral("Available"));
        QCOMPARE(w.field(QStringLiteral("taken.alpha"), QStringLiteral("Status")), QStringLiteral("NA"));
        QCOMPARE(w.field(QStringLiteral("taken.alpha"), QStringLiteral("Registrar")),
                 QStringLiteral("Example Registrar, LLC"));
        QCOMPARE(w.field(QStringLiteral("taken.alpha"), QStringLiteral("NS1")), QStringLiteral("NS1.HOST.TEST"));
        QCOMPARE(w.field(QStringLiteral("taken.alpha"), QStringLiteral("Whois Server")), kAlpha);
        QCOMPARE(w.field(QStringLiteral("resolving.alpha"), QStringLiteral("Status")), QStringLiteral("NA [Resolves]"));
        QCOMPARE(w.field(QStringLiteral("resolving.alpha"), QStringLiteral("IP")), QStringLiteral("127.0.0.5"));
        QCOMPARE(w.field(QStringLiteral("resolving.alpha"), QStringLiteral("Whois Server")), QStringLiteral("-"));
        // beta has no not-found phrase of its own: the generic phrases find no not-found line.
        QCOMPARE(w.field(QStringLiteral("x.beta"), QStringLiteral("Status")), QStringLiteral("NA"));
        QCOMPARE(w.field(QStringLiteral("down.delta"), QStringLiteral("Status")), QStringLiteral("NA"));
        QCOMPARE(w.field(QStringLiteral("down.delta"), QStringLiteral("Raw Whois")), QStringLiteral("Lookup Failed"));
        // The pre-check answered the resolving name: the whois server never heard of it.
        for (const QByteArray &q : w.alpha.receivedQueries())
            QVERIFY(!q.contains("resolving"));
        // An availability check never follows a referral.
        QCOMPARE(w.registrar.connectionCount(), 0);
        QVERIFY(w.doc->isModified());
    }

    void registrarFollowUpRunsExactlyOnce()
    {
        SET_UP_WORLD(w);
        w.doc->edit().domains().BeginAddDomains();
        w.doc->edit().domains().AddDomain(QStringLiteral("taken.alpha"));
        w.doc->edit().domains().EndAddDomains();
        w.addFinderNames({QStringLiteral("taken.alpha")});
        w.engine->QueueDomainLookups(QStringLiteral("taken.alpha"), LOOKUP_WHOIS);
        QCOMPARE(w.engine->queue().size(), 1);
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && w.registrar.connectionCount() == 1, 30000);
        QTest::qWait(1200); // another tick or two: nothing more may be asked
        QCOMPARE(w.alpha.connectionCount(), 1);
        QCOMPARE(w.registrar.connectionCount(), 1);
        QVERIFY(w.registrar.receivedQueries().first().startsWith("GET /w?d=taken.alpha&s=registrar.test HTTP/1.1\n"));

        const CDomainManagerData &t = w.doc->domains();
        QCOMPARE(t.GetText(0, Col::WhoisServer), kRegistrar);
        QVERIFY(t.GetText(0, Col::RegistryWhois).contains(QStringLiteral("TAKEN.ALPHA")));
        QVERIFY(t.GetText(0, Col::RegistrarWhois).contains(QStringLiteral("Registrar Registration")));
        QCOMPARE(t.GetText(0, Col::Registrar), QStringLiteral("Example Registrar, LLC"));
        QCOMPARE(t.GetValue(0, Col::RegistryExpiry).toDate().date(), QDate(2027, 3, 5));
        QCOMPARE(t.GetText(0, Col::NS2), QStringLiteral("NS2.HOST.TEST"));
        QVERIFY(t.GetValue(0, Col::Lookedup).toDate().isValid());
        // The row is fresh now: a second whois command queues nothing.
        w.engine->QueueDomainLookups(QStringLiteral("taken.alpha"), LOOKUP_WHOIS);
        QVERIFY(w.engine->queue().isEmpty());
    }

    void noFollowUpWhenSwitchedOffOrUnknownRow()
    {
        SET_UP_WORLD(w);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Do Secondary Whois Lookup"), 0);
        w.doc->edit().domains().AddDomain(QStringLiteral("taken.alpha"));
        w.engine->QueueDomainLookups(QStringLiteral("taken.alpha"), LOOKUP_WHOIS);
        // A finder name that is no portfolio row gets no follow-up either.
        w.addFinderNames({QStringLiteral("other.alpha")});
        w.alpha.setAnswerFor("other.alpha", registryAnswer("other.alpha"));
        w.engine->AddToLookupQueue(LookupKind::Whois, QStringLiteral("other.alpha"), QStringLiteral("auto"), false);
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && w.alpha.connectionCount() == 2, 30000);
        QTest::qWait(800);
        QCOMPARE(w.registrar.connectionCount(), 0);
    }

    void oneConnectionAtATimeWithItsInterval()
    {
        SET_UP_WORLD(w);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        WriteWhoisNumber(kAlpha, WhoisValue::IntervalSecs, 1);
        w.alpha.setAnswerDelay(150);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), 0);
        const QStringList names{QStringLiteral("a.alpha"), QStringLiteral("b.alpha"), QStringLiteral("c.alpha")};
        w.addFinderNames(names);
        for (const QString &n : names)
            w.engine->QueueFinderLookup(n, false);
        QCOMPARE(w.engine->queue().at(0), QStringLiteral("whois::a.alpha::auto"));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        const auto log = w.alpha.connections();
        QCOMPARE(log.size(), 3);
        QCOMPARE(w.alpha.maxConcurrent(), 1);
        for (qsizetype i = 1; i < log.size(); ++i) {
            // The server's own clock: each connection starts a full interval after the last closed.
            QVERIFY2(log[i].acceptedMs - log[i - 1].closedMs >= 1000,
                     qPrintable(QStringLiteral("gap %1 ms").arg(log[i].acceptedMs - log[i - 1].closedMs)));
        }
    }

    void connectionLimitAndGlobalOverride()
    {
        SET_UP_WORLD(w);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 2);
        w.alpha.setAnswerDelay(700);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), 0);
        QStringList names;
        for (int i = 0; i < 6; ++i)
            names << QStringLiteral("n%1.alpha").arg(i);
        w.addFinderNames(names);
        for (const QString &n : names)
            w.engine->QueueFinderLookup(n, false);
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        QCOMPARE(w.alpha.connectionCount(), 6);
        QCOMPARE(w.alpha.maxConcurrent(), 2);

        // The session override lifts every server's own limit.
        WhoisTestServer wide;
        QVERIFY(wide.start());
        wide.setAnswer("No match for \"X\".\r\n");
        wide.setAnswerDelay(700);
        WriteWhoisNumber(kAlpha, WhoisValue::Port, wide.port());
        SetGlobalWhoisOverrides(3, -1);
        for (const QString &n : names)
            w.engine->AddToLookupQueue(LookupKind::Whois, n, QStringLiteral("auto"), false);
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && wide.connectionCount() == 6, 30000);
        QCOMPARE(wide.maxConcurrent(), 3);
    }

    // The quick DNS pre-check is admitted under the limits of "DNS"; a name that does not
    // resolve goes on to the TLD's whois server, which must then see no more connections
    // than its own limit and no shorter gaps than its interval.
    void preCheckFallingThroughKeepsTheServersLimits_data()
    {
        QTest::addColumn<int>("maxConnections");
        QTest::addColumn<int>("intervalSecs");
        QTest::newRow("limit 2") << 2 << 0;
        QTest::newRow("limit 1, interval 1 s") << 1 << 1;
    }
    void preCheckFallingThroughKeepsTheServersLimits()
    {
        QFETCH(int, maxConnections);
        QFETCH(int, intervalSecs);
        SET_UP_WORLD(w);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, maxConnections);
        WriteWhoisNumber(kAlpha, WhoisValue::IntervalSecs, intervalSecs);
        w.alpha.setAnswerDelay(300);
        QStringList names;
        for (int i = 1; i <= (intervalSecs > 0 ? 4 : 12); ++i)
            names << QStringLiteral("f%1.alpha").arg(i);
        w.addFinderNames(names);
        QCOMPARE(w.engine->QueueFinderLookups(names), int(names.size()));
        QCOMPARE(w.engine->queue().at(0), QStringLiteral("avail::f1.alpha::dns"));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 60000);

        QCOMPARE(w.alpha.connectionCount(), int(names.size()));
        QCOMPARE(w.alpha.maxConcurrent(), maxConnections);
        const auto log = w.alpha.connections();
        if (intervalSecs > 0) {
            for (qsizetype i = 1; i < log.size(); ++i)
                QVERIFY2(log[i].acceptedMs - log[i - 1].closedMs >= intervalSecs * 1000,
                         qPrintable(QStringLiteral("gap %1 ms").arg(log[i].acceptedMs - log[i - 1].closedMs)));
        }
        for (const QString &n : names) {
            QCOMPARE(w.field(n, QStringLiteral("Status")), QStringLiteral("Available"));
            // The record names the server that answered, not the pre-check.
            QCOMPARE(w.field(n, QStringLiteral("Whois Server")), kAlpha);
        }
    }

    // An RDAP service that cannot be reached hands each lookup back to the engine, which asks
    // the whois server under the whois server's own limit, not inside the RDAP host's slots.
    void rdapFallbackKeepsTheWhoisServersLimit()
    {
        SET_UP_WORLD(w);
        const quint16 port = test::ClosedLoopbackPort();
        const QString rdapHost = QStringLiteral("127.0.0.1");
        QVERIFY(ReplaceUserRdapBootstrap(
                    test::RdapBootstrapFor({QStringLiteral("alpha")},
                                           QStringLiteral("http://%1:%2/rdap/").arg(rdapHost).arg(port)))
                    .ok);
        WriteWhoisNumber(rdapHost, WhoisValue::MaxConnections, 6);
        WriteWhoisNumber(rdapHost, WhoisValue::IntervalSecs, 0);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        w.alpha.setAnswerDelay(200);
        QStringList names;
        for (int i = 1; i <= 6; ++i)
            names << QStringLiteral("r%1.alpha").arg(i);
        w.addFinderNames(names);
        for (const QString &n : names)
            QVERIFY(w.engine->AddToLookupQueue(LookupKind::Whois, n, QStringLiteral("auto"), false));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 60000);

        QCOMPARE(w.alpha.connectionCount(), int(names.size()));
        QCOMPARE(w.alpha.maxConcurrent(), 1);
        for (const QString &n : names) {
            QCOMPARE(w.field(n, QStringLiteral("Status")), QStringLiteral("Available"));
            QCOMPARE(w.field(n, QStringLiteral("Whois Server")), kAlpha);
        }
    }

    // An RDAP answer that cannot be read is a failure another try may cure: the RDAP host backs
    // off, the name is asked again, and the failure is told with its reason once the retries
    // are spent. Neither the finder nor the portfolio row is written free or taken.
    void rdapBadAnswerIsRetriedWithBackOffThenTold()
    {
        SET_UP_WORLD(w);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), 0);
        test::RdapTestServer rdap;
        QVERIFY(rdap.start());
        QVERIFY(ReplaceUserRdapBootstrap(test::RdapBootstrapFor({QStringLiteral("alpha")}, rdap.baseUrl())).ok);
        const QString rdapHost = QStringLiteral("127.0.0.1");
        WriteWhoisNumber(rdapHost, WhoisValue::IntervalSecs, 0);
        rdap.setAnswer("/rdap/domain/maint.alpha", {200, "<html><body>Down for maintenance</body></html>", {}});
        w.doc->edit().domains().AddDomain(QStringLiteral("maint.alpha"));
        w.addFinderNames({QStringLiteral("maint.alpha")});
        QSignalSpy failed(w.engine.get(), &CLookupEngine::lookupFailed);
        QVERIFY(w.engine->QueueFinderLookup(QStringLiteral("maint.alpha"), false));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && failed.size() == 1, 60000);

        QCOMPARE(rdap.requests().size(), 1 + CLookupEngine::kMaxWhoisRetries);
        QCOMPARE(w.engine->whoisLookups().BackOffSecs(rdapHost), 8);
        QCOMPARE(w.alpha.connectionCount(), 0);
        QVERIFY2(failed.at(0).at(1).toString().contains(QStringLiteral("not JSON")),
                 qPrintable(failed.at(0).at(1).toString()));
        QCOMPARE(w.field(QStringLiteral("maint.alpha"), QStringLiteral("Status")), kStatusBadAnswer);
        QVERIFY(w.field(QStringLiteral("maint.alpha"), QStringLiteral("Raw Whois"))
                    .startsWith(QStringLiteral("Read as: Lookup Failed [Bad Answer] — 'RDAP http://")));
        QVERIFY(w.doc->domains().GetText(0, Col::Availability).isEmpty());
    }

    // A Retry-After past the query deadline ends the lookup throttled at once, and the names
    // queued behind it for the same RDAP host too, without asking it: nothing waits that long.
    // The host is left alone for at most an hour; the monitor asks again in its turn.
    void rdapRetryAfterPastTheDeadlineEndsTheLookupsThrottled()
    {
        SET_UP_WORLD(w);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), 0);
        test::RdapTestServer rdap;
        QVERIFY(rdap.start());
        QVERIFY(ReplaceUserRdapBootstrap(test::RdapBootstrapFor({QStringLiteral("alpha")}, rdap.baseUrl())).ok);
        const QString rdapHost = QStringLiteral("127.0.0.1");
        WriteWhoisNumber(rdapHost, WhoisValue::IntervalSecs, 0);
        WriteWhoisNumber(rdapHost, WhoisValue::MaxConnections, 1);
        rdap.setAnswer("/rdap/domain/busy.alpha", {429, {}, "Retry-After: 999999999\r\n"});
        rdap.setAnswer("/rdap/domain/next.alpha", {200, test::RdapDomainJson(QStringLiteral("next.alpha")), {}});
        const QStringList names{QStringLiteral("busy.alpha"), QStringLiteral("next.alpha")};
        w.addFinderNames(names);
        QSignalSpy failed(w.engine.get(), &CLookupEngine::lookupFailed);
        for (const QString &n : names)
            QVERIFY(w.engine->QueueFinderLookup(n, false));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(failed.size() == 2, 30000);

        QVERIFY(w.idle());
        QCOMPARE(rdap.requests().size(), 1);
        for (const QString &n : names)
            QCOMPARE(w.field(n, QStringLiteral("Status")), kStatusThrottled);
        QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("next.alpha"));
        QVERIFY2(failed.at(1).at(1).toString().contains(QStringLiteral("(Retry-After), past the query deadline")),
                 qPrintable(failed.at(1).at(1).toString()));
        const QDateTime end = w.engine->whoisLookups().IntervalEnd(rdapHost);
        QVERIFY(end.isValid());
        const qint64 wait = OleDateTime::now().toDateTime().secsTo(end);
        QVERIFY2(wait > 3500 && wait <= 3600, qPrintable(QString::number(wait)));
        // Only the host's own refusal counts towards its back-off.
        QCOMPARE(w.engine->whoisLookups().BackOffSecs(rdapHost), 1);
    }

    // A finished lookup frees its slot at once: with one connection allowed and no interval,
    // every queued lookup runs after a single tick, one after the other. Counted in ticks, so
    // the machine's speed does not matter.
    void finishedLookupFreesItsSlotAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("resolves");
        QTest::newRow("whois") << LookupKind::Whois << QStringLiteral("alpha") << false;
        QTest::newRow("pre-check answered by the name server")
            << LookupKind::Avail << QStringLiteral("resolving.alpha") << true;
        QTest::newRow("pre-check going on to whois") << LookupKind::Avail << QStringLiteral("alpha") << false;
    }
    void finishedLookupFreesItsSlotAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, zone);
        QFETCH(bool, resolves);
        SET_UP_WORLD(w);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        WriteWhoisNumber(kDnsPseudoServer, WhoisValue::MaxConnections, 1);
        // The fewest items a tick may hand out, so that the items outnumber it.
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Queue Poll Frequency"), 4);
        w.engine = std::make_unique<CLookupEngine>(w.doc.get());
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names << QStringLiteral("n%1.%2").arg(i).arg(zone);
        w.addFinderNames(names);
        const QString param = kind == LookupKind::Avail ? QStringLiteral("dns") : QStringLiteral("auto");
        for (const QString &n : names)
            w.engine->AddToLookupQueue(kind, n, param, false);
        QSignalSpy ticks(w.engine.get(), &CLookupEngine::tickHandled);
        QSignalSpy done(w.engine.get(), &CLookupEngine::lookupsDone);

        w.engine->OnLookupTick(); // the timer is not running: no other tick comes
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(done.size(), 1);
        QCOMPARE(w.alpha.connectionCount(), resolves ? 0 : int(names.size()));
        QVERIFY(w.alpha.maxConcurrent() <= 1);
        for (const QString &n : names) {
            QCOMPARE(w.field(n, QStringLiteral("Status")),
                     resolves ? QStringLiteral("NA [Resolves]") : QStringLiteral("Available"));
        }
    }

    // A server that refused a start for its interval is asked again when the interval ends,
    // not at the next tick, and never before it ends by the server's own clock.
    void intervalEndWakesTheDispatcher()
    {
        SET_UP_WORLD(w);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        WriteWhoisNumber(kAlpha, WhoisValue::IntervalSecs, 1);
        const QStringList names{QStringLiteral("a.alpha"), QStringLiteral("b.alpha"), QStringLiteral("c.alpha")};
        for (const QString &n : names)
            w.engine->AddToLookupQueue(LookupKind::Whois, n, QStringLiteral("auto"), false);
        QSignalSpy ticks(w.engine.get(), &CLookupEngine::tickHandled);

        w.engine->OnLookupTick();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        QCOMPARE(ticks.size(), 1);
        const auto log = w.alpha.connections();
        QCOMPARE(log.size(), int(names.size()));
        for (qsizetype i = 1; i < log.size(); ++i) {
            QVERIFY2(log[i].acceptedMs - log[i - 1].closedMs >= 1000,
                     qPrintable(QStringLiteral("gap %1 ms").arg(log[i].acceptedMs - log[i - 1].closedMs)));
        }
    }

    // A lookup that finishes while a tick is being handled (a dialog pumping events inside
    // it) asks for a pass of its own: it runs after the tick, never inside it, and is not lost.
    void lookupFinishingInsideATickDispatchesAfterIt()
    {
        SET_UP_WORLD(w);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Queue Poll Frequency"), 4);
        w.engine = std::make_unique<CLookupEngine>(w.doc.get());
        int depth = 0;
        int deepest = 0;
        bool pumped = false;
        w.engine->setStarter(LookupKind::Ping, [&](const QString &, const QString &) {
            deepest = std::max(deepest, ++depth);
            if (!std::exchange(pumped, true)) {
                QSignalSpy stored(w.engine.get(), &CLookupEngine::whoisResultStored);
                stored.wait(30000);
                QCoreApplication::processEvents(); // the pass the finished lookup asked for
            }
            --depth;
            return true;
        });
        QVERIFY(w.engine->StartWhoisLookup(QStringLiteral("first.alpha"), QStringLiteral("auto"), false));
        // The tick hands out the four pings; the whois item behind them is left for a pass.
        for (int i = 0; i < 4; ++i)
            w.engine->AddToLookupQueue(LookupKind::Ping, QStringLiteral("p%1.alpha").arg(i), QStringLiteral("-"),
                                       false);
        w.engine->AddToLookupQueue(LookupKind::Whois, QStringLiteral("second.alpha"), QStringLiteral("auto"), false);

        w.engine->OnLookupTick();
        QVERIFY(pumped);
        QCOMPARE(w.engine->queue().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        QCOMPARE(deepest, 1);
        QCOMPARE(w.alpha.connectionCount(), 2);
        QCOMPARE(w.alpha.receivedQueries().last(), QByteArray("second.alpha\r\n"));
    }

    // When a server's interval ends, by the program's clock, with the global override taking
    // the place of the server's own interval.
    void intervalEndFollowsTheProgramsClock_data()
    {
        QTest::addColumn<int>("intervalSecs");
        QTest::addColumn<int>("globalSecs");
        QTest::addColumn<int>("elapsedSecs");
        QTest::addColumn<int>("endsAfterSecs"); // -1: no interval runs, a start is admitted
        QTest::newRow("running") << 10 << -1 << 4 << 10;
        QTest::newRow("just ended") << 10 << -1 << 10 << -1;
        QTest::newRow("global override shorter") << 10 << 3 << 2 << 3;
        QTest::newRow("global override longer") << 2 << 30 << 5 << 30;
        QTest::newRow("no interval") << 0 << -1 << 0 << -1;
    }
    void intervalEndFollowsTheProgramsClock()
    {
        QFETCH(int, intervalSecs);
        QFETCH(int, globalSecs);
        QFETCH(int, elapsedSecs);
        QFETCH(int, endsAfterSecs);
        test::TempRoots roots;
        const QDateTime start(QDate(2025, 3, 4), QTime(10, 0, 0, 250));
        Clock::setFixed(start);
        const auto restoreClock = qScopeGuard([] { Clock::reset(); });
        WriteWhoisNumber(kAlpha, WhoisValue::IntervalSecs, intervalSecs);
        SetGlobalWhoisOverrides(-1, globalSecs);
        QObject owner;
        CWhoisLookupArray lookups(&owner, [](CWhoisLookup *, int) {});
        lookups.throttle.RecordHostAccess(kAlpha);
        Clock::advance(elapsedSecs * 1000LL);

        const QDateTime expected = endsAfterSecs < 0 ? QDateTime() : start.addSecs(endsAfterSecs);
        QCOMPARE(lookups.IntervalEnd(kAlpha), expected);
        QCOMPARE(lookups.CanStartWhoisLookup(kAlpha), endsAfterSecs < 0);
        // Only a refused start is remembered; taking it forgets it.
        QVERIFY(!lookups.takeEarliestIntervalEnd().isValid());
        if (endsAfterSecs >= 0) {
            QVERIFY(!lookups.StartWhoisLookup(QStringLiteral("x.alpha"), kAlpha, false));
            QCOMPARE(lookups.takeEarliestIntervalEnd(), expected);
            QVERIFY(!lookups.takeEarliestIntervalEnd().isValid());
            Clock::advance(start.addSecs(endsAfterSecs).toMSecsSinceEpoch() - Clock::currentMSecsSinceEpoch());
            QVERIFY(lookups.CanStartWhoisLookup(kAlpha));
        }
    }

    // Of several servers that refused, the one whose interval ends first.
    void earliestIntervalEndAmongRefusedServers()
    {
        test::TempRoots roots;
        const QDateTime start(QDate(2025, 3, 4), QTime(10, 0));
        Clock::setFixed(start);
        const auto restoreClock = qScopeGuard([] { Clock::reset(); });
        WriteWhoisNumber(kAlpha, WhoisValue::IntervalSecs, 20);
        WriteWhoisNumber(kBeta, WhoisValue::IntervalSecs, 7);
        QObject owner;
        CWhoisLookupArray lookups(&owner, [](CWhoisLookup *, int) {});
        lookups.throttle.RecordHostAccess(kAlpha);
        lookups.throttle.RecordHostAccess(kBeta);
        QVERIFY(!lookups.StartWhoisLookup(QStringLiteral("a.alpha"), kAlpha, false));
        QVERIFY(!lookups.StartWhoisLookup(QStringLiteral("b.beta"), kBeta, false));
        QVERIFY(!lookups.StartWhoisLookup(QStringLiteral("c.alpha"), kAlpha, false));
        QCOMPARE(lookups.takeEarliestIntervalEnd(), start.addSecs(7));
    }

    // Deleting names from the finder takes their queued checks along; a name the portfolio
    // also holds keeps its whois lookup.
    void deletingFinderNamesDropsTheirQueuedChecks()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        CLookupEngine engine(&doc);
        doc.edit().domains().BeginAddDomains();
        doc.edit().domains().AddDomain(QStringLiteral("kept.alpha"));
        doc.edit().domains().EndAddDomains();
        QStringList names;
        for (int i = 0; i < 300; ++i)
            names << QStringLiteral("n%1.alpha").arg(i);
        names << QStringLiteral("kept.alpha");
        doc.edit().finder().BeginInsertNames();
        for (const QString &n : std::as_const(names))
            doc.edit().finder().InsertName(n);
        doc.edit().finder().EndInsertNames();
        QCOMPARE(CheckFinderNames(engine, names), int(names.size()));
        // The portfolio's own lookups of the same name and its other kinds are not the finder's.
        engine.AddToLookupQueue(LookupKind::Whois, QStringLiteral("kept.alpha"), QStringLiteral("auto"), false);
        engine.AddToLookupQueue(LookupKind::Dns, QStringLiteral("n1.alpha"), QStringLiteral("-"), false);

        QCOMPARE(DeleteFinderRows(doc, &engine, {0, 1, 2}), 3);
        QVERIFY(!engine.IsQueued(QStringLiteral("avail::n0.alpha::")));
        QVERIFY(engine.IsQueued(QStringLiteral("avail::n3.alpha::")));

        prompt.answers << Prompt::Yes;
        QCOMPARE(DeleteAllFinderNames(doc, &engine), int(names.size()) - 3);
        QVERIFY(doc.finder().isEmpty());
        QCOMPARE(engine.queue().size(), 2);
        QVERIFY(engine.IsQueued(QStringLiteral("whois::kept.alpha::auto")));
        QVERIFY(engine.IsQueued(QStringLiteral("dns::n1.alpha::")));
        QVERIFY(doc.isModified());

        // Answering No deletes nothing.
        doc.edit().finder().InsertName(QStringLiteral("again.alpha"));
        prompt.answers << Prompt::No;
        QCOMPARE(DeleteAllFinderNames(doc, &engine), 0);
        QCOMPARE(doc.finder().size(), 1);
    }

    void duplicateStartsAndBlockedItemsRotate()
    {
        SET_UP_WORLD(w);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        w.alpha.setBehaviour(WhoisTestServer::Behaviour::Silent);
        QVERIFY(w.engine->StartWhoisLookup(QStringLiteral("a.alpha"), QStringLiteral("auto"), false));
        QVERIFY(!w.engine->StartWhoisLookup(QStringLiteral("A.ALPHA"), QStringLiteral("auto"), false));
        QCOMPARE(w.engine->whoisLookups().FindWhoisLookup(QStringLiteral("a.ALPHA")), 0);

        // The server is busy: every item comes back to the queue, in turn.
        w.engine->AddToLookupQueue(LookupKind::Whois, QStringLiteral("b.alpha"), QStringLiteral("auto"), false);
        w.engine->AddToLookupQueue(LookupKind::Whois, QStringLiteral("c.alpha"), QStringLiteral("auto"), false);
        w.engine->AddToLookupQueue(LookupKind::Whois, QStringLiteral("B.ALPHA"), QStringLiteral("AUTO"), false);
        QCOMPARE(w.engine->queue().size(), 2);
        w.engine->OnLookupTick();
        QCOMPARE(w.engine->queue().size(), 2);
        QCOMPARE(w.engine->whoisRunning(), 1);
        QCOMPARE(w.engine->statusMessage(), QStringLiteral("1 lookups in progress"));

        // Paused: nothing is dispatched; stop-all empties the queue.
        w.engine->setPaused(true);
        const QString first = w.engine->queue().at(0);
        w.engine->OnLookupTick();
        QCOMPARE(w.engine->queue().at(0), first);
        w.engine->RemoveFromLookupQueue(QStringLiteral("all"));
        QVERIFY(!w.engine->IsQueued(QStringLiteral("all")));

        // Shutting down with a lookup in flight ends it at once.
        QElapsedTimer t;
        t.start();
        w.engine->Shutdown();
        QCOMPARE(w.engine->whoisRunning(), 0);
        QVERIFY(t.elapsed() < 10000);
    }

    void wildcardResolverIsRecognised()
    {
        SET_UP_WORLD(w, QStringLiteral("127.0.0.9"));
        w.addFinderNames({QStringLiteral("free.alpha")});
        w.engine->QueueFinderLookup(QStringLiteral("free.alpha"), false);
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        // The resolver answers every name: its address is set aside and whois decides.
        QCOMPARE(SiteIps::list(), QStringList{QStringLiteral("127.0.0.9")});
        QCOMPARE(w.field(QStringLiteral("free.alpha"), QStringLiteral("Status")), QStringLiteral("Available"));
        QCOMPARE(w.field(QStringLiteral("free.alpha"), QStringLiteral("Whois Server")), kAlpha);
    }

    void finderResultsSurviveSaveAndReopen()
    {
        SET_UP_WORLD(w);
        QVERIFY(w.doc->NewProject(QStringLiteral("Checks")));
        w.addFinderNames({QStringLiteral("free.alpha"), QStringLiteral("taken.alpha")});
        w.engine->QueueFinderLookup(QStringLiteral("free.alpha"), false);
        w.engine->QueueFinderLookup(QStringLiteral("taken.alpha"), false);
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        QCOMPARE(w.doc->SaveProject(), CVelmarDoc::SaveResult::Saved);
        const QStringList records = w.doc->finder().records();
        CVelmarDoc reopened;
        QVERIFY(reopened.OpenProjectByName(QStringLiteral("Checks")));
        QCOMPARE(reopened.finder().records(), records);
        QCOMPARE(reopened.finder().GetFinderCell(0, QStringLiteral("Status")), QStringLiteral("Available"));
        // Checked just now: a second Check All queues nothing.
        CLookupEngine again(&reopened);
        QVERIFY(!again.QueueFinderLookup(QStringLiteral("free.alpha"), false));
    }

    // A finished lookup changes one finder record and one portfolio row: the document is
    // marked and the views redraw those rows only; a protected row is left as it was.
    void storedResultMarksTheDocumentAndRedrawsItsRows()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        {
            CVelmarDoc::Edit edit = doc.edit();
            edit.domains().BeginAddDomains();
            edit.domains().AddDomain(QStringLiteral("kept.test"));
            edit.domains().AddDomain(QStringLiteral("taken.test"));
            edit.domains().EndAddDomains();
            edit.domains().SetByte(0, Col::WriteProtect, 1);
            edit.finder().InsertName(QStringLiteral("other.test"));
            edit.finder().InsertName(QStringLiteral("taken.test"));
        }
        doc.setModified(false);
        CLookupEngine engine(&doc);
        QSignalSpy reloads(&doc, &CVelmarDoc::contentChanged);
        QSignalSpy records(&doc, &CVelmarDoc::finderRecordUpdated);
        QSignalSpy rows(&doc, &CVelmarDoc::domainRowUpdated);
        const QString answer = QStringLiteral("Domain Name: TAKEN.TEST\nRegistrar: Some Registrar\n");

        engine.StoreWhoisResult(QStringLiteral("taken.test"), answer, kAlpha);
        QVERIFY(doc.isModified());
        QCOMPARE(reloads.size(), 0);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).at(0).toInt(), 1);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).at(0).toInt(), 1);
        QCOMPARE(doc.domains().GetText(1, Col::WhoisServer), kAlpha);

        doc.setModified(false);
        engine.StoreWhoisResult(QStringLiteral("kept.test"), answer, kAlpha);
        QVERIFY(!doc.isModified());
        QCOMPARE(rows.size(), 1);
        QVERIFY(doc.domains().GetText(0, Col::WhoisServer).isEmpty());
        QCOMPARE(reloads.size(), 0);
    }

    void monitorFeedsTwoRowsIntoAnEmptyQueue()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        doc.edit().domains().BeginAddDomains();
        for (const char *d : {"a.test", "b.test", "c.test"})
            doc.edit().domains().AddDomain(QString::fromLatin1(d));
        doc.edit().domains().EndAddDomains();
        CLookupEngine engine(&doc);
        engine.AfterLookupTick();
        QVERIFY(engine.queue().isEmpty()); // no automatic kinds: nothing
        AutoLookupSettings automatic = engine.automatic();
        automatic.mask = LOOKUP_WHOIS;
        engine.setAutomatic(automatic);
        engine.AfterLookupTick();
        QCOMPARE(engine.queue().size(), 2);
        QCOMPARE(engine.queue().at(0), QStringLiteral("whois::a.test::auto"));
        QCOMPARE(engine.queue().at(1), QStringLiteral("whois::b.test::auto"));
        engine.AfterLookupTick(); // only into an empty queue
        QCOMPARE(engine.queue().size(), 2);
        engine.RemoveFromLookupQueue(QStringLiteral("all"));
        engine.AfterLookupTick(); // the next row, then round to the first
        QCOMPARE(engine.queue().at(0), QStringLiteral("whois::c.test::auto"));
        QCOMPARE(engine.queue().at(1), QStringLiteral("whois::a.test::auto"));
        // A write-protected row is never queued, not even by a forced whois.
        doc.edit().domains().SetByte(1, Col::WriteProtect, 1);
        engine.RemoveFromLookupQueue(QStringLiteral("all"));
        engine.QueueDomainLookups(QStringLiteral("b.test"), LOOKUP_WHOIS_FORCED);
        QVERIFY(engine.queue().isEmpty());
        engine.QueueDomainLookups(QStringLiteral("c.test"), LOOKUP_WHOIS_FORCED);
        engine.QueueDomainLookups(QStringLiteral("a.test"), LOOKUP_WHOIS_FORCED);
        QCOMPARE(engine.queue().at(0), QStringLiteral("whois::a.test::auto")); // forced: to the front
    }

    // What a whois answer writes into a portfolio row, and the answers that write nothing.
    void foldWritesTheRegistrationIntoTheRow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("registry");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QDate>("expiry"); // null: the expiry column is left alone
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<QString>("ns1");

        const QString answer = QString::fromLatin1(registryAnswer("taken.alpha"));
        const QString old = QStringLiteral("Old Registrar");
        QTest::newRow("registry answer") << answer << kAlpha << true << true << QDate(2027, 3, 5)
                                         << QStringLiteral("Example Registrar, LLC") << QStringLiteral("NS1.HOST.TEST");
        QTest::newRow("registrar answer")
            << answer << kRegistrar << false << true << QDate(2027, 3, 5) << QStringLiteral("Example Registrar, LLC")
            << QStringLiteral("NS1.HOST.TEST");
        QTest::newRow("nothing found keeps the old values")
            << QStringLiteral("Domain: taken.alpha\nExpiry Date: 2099-01-01\n") << kAlpha << true << true << QDate()
            << old << QStringLiteral("old.ns.test");
        QTest::newRow("failed lookup") << kLookupFailedText << kAlpha << true << false << QDate() << old
                                       << QStringLiteral("old.ns.test");
        QTest::newRow("pre-check answer")
            << ResolvesAnswerText(QStringLiteral("taken.alpha"), QStringLiteral("192.0.2.7")) << QStringLiteral("dns")
            << false << false << QDate() << old << QStringLiteral("old.ns.test");
        QTest::newRow("dns pseudo-server")
            << answer << QStringLiteral("DNS") << false << false << QDate() << old << QStringLiteral("old.ns.test");
    }
    void foldWritesTheRegistrationIntoTheRow()
    {
        QFETCH(QString, text);
        QFETCH(QString, server);
        QFETCH(bool, registry);
        QFETCH(bool, written);
        QFETCH(QDate, expiry);
        QFETCH(QString, registrar);
        QFETCH(QString, ns1);
        test::TempRoots roots;
        CDomainManagerData t;
        t.ResetTable(true);
        t.BeginAddDomains();
        t.AddDomain(QStringLiteral("taken.alpha"));
        t.EndAddDomains();
        t.SetString(0, Col::Registrar, QStringLiteral("Old Registrar"));
        t.SetString(0, Col::NS1, QStringLiteral("old.ns.test"));

        const WhoisRecord whois = ReadWhoisRecord(text, server, registry ? server : kAlpha);
        const OleDateTime now = OleDateTime::fromYmdHms(2026, 1, 2, 3, 4, 5);
        QCOMPARE(FoldWhoisIntoDomainRow(t, 0, whois, server, now), written);

        const QString &whoisColumn = registry ? Col::RegistryWhois : Col::RegistrarWhois;
        const QString &otherColumn = registry ? Col::RegistrarWhois : Col::RegistryWhois;
        QCOMPARE(t.GetText(0, whoisColumn), written ? text : QString());
        QVERIFY(t.GetText(0, otherColumn).isEmpty());
        const QString &expiryColumn = registry ? Col::RegistryExpiry : Col::RegistrarExpiry;
        QCOMPARE(t.GetValue(0, expiryColumn).toDate().date(), expiry);
        QCOMPARE(t.GetText(0, Col::Registrar), registrar);
        QCOMPARE(t.GetText(0, Col::NS1), ns1);
        QCOMPARE(t.GetText(0, Col::WhoisServer), written ? server : QString());
        QCOMPARE(t.GetText(0, Col::Availability), written ? whois.availability : QString());
        QCOMPARE(t.GetValue(0, Col::Lookedup).toDate().isValid(), written);
    }

    // A server that refuses for its rate limit backs off: its interval doubles with each refusal
    // (from its own, at least 1 s), by the server's own clock, and its next real answer ends it.
    // The refused name is asked again and reads as the answer that finally came.
    void throttledServerBacksOffAndTheNameIsRetried()
    {
        SET_UP_WORLD(w);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), 0);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        w.alpha.setAnswerSequence({"Your connection limit exceeded. Please slow down and try again later.\r\n",
                                   "WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS\r\n"});
        w.addFinderNames({QStringLiteral("slow.alpha")});
        QSignalSpy stored(w.engine.get(), &CLookupEngine::whoisResultStored);
        QVERIFY(w.engine->QueueFinderLookup(QStringLiteral("slow.alpha"), false));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && stored.size() == 3, 30000);

        QStringList statuses;
        for (const auto &args : stored)
            statuses << args.at(2).toString();
        QCOMPARE(statuses, (QStringList{QStringLiteral("Lookup Failed [Throttled]"),
                                        QStringLiteral("Lookup Failed [Throttled]"), QStringLiteral("Available")}));
        QCOMPARE(w.field(QStringLiteral("slow.alpha"), QStringLiteral("Status")), QStringLiteral("Available"));
        const auto log = w.alpha.connections();
        QCOMPARE(log.size(), 3);
        const qint64 expectedGaps[] = {1000, 2000};
        for (qsizetype i = 1; i < log.size(); ++i) {
            QVERIFY2(log[i].acceptedMs - log[i - 1].closedMs >= expectedGaps[i - 1],
                     qPrintable(QStringLiteral("gap %1 ms").arg(log[i].acceptedMs - log[i - 1].closedMs)));
        }
        QCOMPARE(w.engine->whoisLookups().BackOffSecs(kAlpha), 0);
        QVERIFY(!w.engine->whoisLookups().IntervalEnd(kAlpha).isValid());
    }

    // A name the server keeps refusing is asked a bounded number of times, then its failure
    // stands, with the refusal as its evidence; the portfolio row is not written with it.
    void refusedNameGivesUpAfterItsRetries()
    {
        SET_UP_WORLD(w);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), 0);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        w.alpha.setAnswerFor("stuck.alpha", "440 Request Denied\r\n");
        w.doc->edit().domains().AddDomain(QStringLiteral("stuck.alpha"));
        w.addFinderNames({QStringLiteral("stuck.alpha")});
        QSignalSpy failed(w.engine.get(), &CLookupEngine::lookupFailed);
        QVERIFY(w.engine->QueueFinderLookup(QStringLiteral("stuck.alpha"), false));
        w.engine->startTimer();
        const int tries = 1 + CLookupEngine::kMaxWhoisRetries;
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && w.alpha.connectionCount() == tries, 60000);
        QTest::qWait(1200); // a tick or two more: nothing else is asked
        QCOMPARE(w.alpha.connectionCount(), tries);
        // The failure is told once, when the retries are spent, and the row keeps its reason.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("stuck.alpha"));
        QVERIFY(!failed.at(0).at(1).toString().isEmpty());
        QCOMPARE(w.doc->lookupFailure(QStringLiteral("STUCK.alpha")), failed.at(0).at(1).toString());

        QCOMPARE(w.field(QStringLiteral("stuck.alpha"), QStringLiteral("Status")),
                 QStringLiteral("Lookup Failed [Throttled]"));
        QVERIFY(w.field(QStringLiteral("stuck.alpha"), QStringLiteral("Raw Whois"))
                    .startsWith(QStringLiteral("Read as: Lookup Failed [Throttled] — '440 Request Denied'")));
        const CDomainManagerData &t = w.doc->domains();
        QVERIFY(t.GetText(0, Col::RegistryWhois).isEmpty());
        QVERIFY(t.GetText(0, Col::Availability).isEmpty());
        const auto log = w.alpha.connections();
        qint64 backOff = 1000;
        for (qsizetype i = 1; i < log.size(); ++i, backOff *= 2) {
            QVERIFY2(log[i].acceptedMs - log[i - 1].closedMs >= backOff,
                     qPrintable(QStringLiteral("gap %1 ms").arg(log[i].acceptedMs - log[i - 1].closedMs)));
        }
        QCOMPARE(w.engine->whoisLookups().BackOffSecs(kAlpha), 8);

        // The next real answer clears the reason.
        w.alpha.setAnswerFor("stuck.alpha", "No match for \"STUCK.ALPHA\".\r\n");
        QVERIFY(w.engine->QueueWhoisLookup(QStringLiteral("stuck.alpha"), QStringLiteral("auto"), false, true));
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && w.doc->lookupFailure(QStringLiteral("stuck.alpha")).isEmpty(), 30000);
        QCOMPARE(failed.size(), 1);
    }

    // The back-off by the program's clock: doubling from the server's own interval (or the
    // global one), never below 1 s, capped, ended by an answer.
    void backOffDoublesUpToItsCapAndEndsWithAnAnswer_data()
    {
        QTest::addColumn<int>("intervalSecs");
        QTest::addColumn<int>("globalSecs");
        QTest::addColumn<QList<int>>("backOffs"); // after each refusal
        QTest::newRow("no interval") << 0 << -1 << QList<int>{1, 2, 4, 8};
        QTest::newRow("own interval") << 3 << -1 << QList<int>{6, 12, 24};
        QTest::newRow("global interval") << 3 << 5 << QList<int>{10, 20};
        QTest::newRow("cap") << 200 << -1 << QList<int>{400, 600, 600};
    }
    void backOffDoublesUpToItsCapAndEndsWithAnAnswer()
    {
        QFETCH(int, intervalSecs);
        QFETCH(int, globalSecs);
        QFETCH(QList<int>, backOffs);
        test::TempRoots roots;
        const QDateTime start(QDate(2025, 3, 4), QTime(10, 0));
        Clock::setFixed(start);
        const auto restoreClock = qScopeGuard([] { Clock::reset(); });
        WriteWhoisNumber(kAlpha, WhoisValue::IntervalSecs, intervalSecs);
        SetGlobalWhoisOverrides(-1, globalSecs);
        QObject owner;
        CWhoisLookupArray lookups(&owner, [](CWhoisLookup *, int) {});
        for (const int expected : backOffs) {
            lookups.RecordServerAnswer(kAlpha, true);
            QCOMPARE(lookups.BackOffSecs(kAlpha), expected);
        }
        // Another server keeps its own interval.
        QCOMPARE(lookups.BackOffSecs(kBeta), 0);
        lookups.throttle.RecordHostAccess(kAlpha);
        QCOMPARE(lookups.IntervalEnd(kAlpha), start.addSecs(backOffs.last()));
        QVERIFY(!lookups.CanStartWhoisLookup(kAlpha));
        lookups.RecordServerAnswer(kAlpha, false);
        QCOMPARE(lookups.BackOffSecs(kAlpha), 0);
        const int own = globalSecs > 0 ? globalSecs : intervalSecs;
        QCOMPARE(lookups.IntervalEnd(kAlpha), own > 0 ? start.addSecs(own) : QDateTime());
    }

    // A server that accepts and never answers costs the names queued for it one time-out and one
    // more try after its back-off, however many they are: a failure of one lookup is a failure of
    // the server for every name waiting on it, and the names end as "No Answer" together. By the
    // server's own clock: never more connections at once than its limit, none while it is held
    // back. Its next answer ends the back-off.
    void silentServerEndsItsWaitingNamesTogether_data()
    {
        QTest::addColumn<bool>("preCheck");
        QTest::addColumn<int>("maxConnections");
        QTest::addColumn<int>("connections");
        QTest::newRow("pre-check, one at a time") << true << 1 << 2;
        QTest::newRow("full whois, one at a time") << false << 1 << 2;
        QTest::newRow("full whois, four at a time") << false << 4 << 4;
    }
    void silentServerEndsItsWaitingNamesTogether()
    {
        QFETCH(bool, preCheck);
        QFETCH(int, maxConnections);
        QFETCH(int, connections);
        SET_UP_WORLD(w);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), preCheck ? 1 : 0);
        Setting::WhoisQueryDeadlineSecs.set(1);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, maxConnections);
        w.alpha.setBehaviour(WhoisTestServer::Behaviour::Silent);
        QStringList names;
        for (int i = 1; i <= 10; ++i)
            names << QStringLiteral("n%1.alpha").arg(i);
        w.addFinderNames(names);
        QSignalSpy failed(w.engine.get(), &CLookupEngine::lookupFailed);
        for (const QString &n : names)
            QVERIFY(w.engine->QueueFinderLookup(n, false));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 90000);

        const auto log = w.alpha.connections();
        QCOMPARE(log.size(), connections);
        QCOMPARE(w.alpha.maxConcurrent(), maxConnections);
        if (maxConnections == 1) {
            // The silent server sees the client's close on its next poll, up to 50 ms late.
            QVERIFY2(log[1].acceptedMs - log[0].closedMs >= 1000 - 100,
                     qPrintable(QStringLiteral("gap %1 ms").arg(log[1].acceptedMs - log[0].closedMs)));
        }
        // Each name is told failed once, when its retries are spent.
        QStringList told;
        for (const auto &args : failed)
            told << args.at(0).toString();
        told.sort();
        QStringList expected = names;
        expected.sort();
        QCOMPARE(told, expected);
        for (const QString &n : names) {
            QCOMPARE(w.field(n, QStringLiteral("Status")), QStringLiteral("Lookup Failed [No Answer]"));
            QVERIFY(!w.doc->lookupFailure(n).isEmpty());
        }
        QVERIFY(w.engine->whoisLookups().BackOffSecs(kAlpha) > 0);

        w.alpha.setBehaviour(WhoisTestServer::Behaviour::Answer);
        QVERIFY(w.engine->QueueFinderLookup(names.first(), false, {true, true}));
        QTRY_VERIFY_WITH_TIMEOUT(
            w.idle() && w.field(names.first(), QStringLiteral("Status")) == QStringLiteral("Available"), 30000);
        QCOMPARE(w.alpha.connectionCount(), connections + 1);
        QCOMPARE(w.engine->whoisLookups().BackOffSecs(kAlpha), 0);
        QVERIFY(w.doc->lookupFailure(names.first()).isEmpty());
    }

    // A server that refuses connections counts as dead the same way: the names asked keep the
    // failed lookup they had, and the others, which waited through the second refusal, end with
    // it without being asked.
    void refusingServerEndsItsWaitingNamesTogether()
    {
        SET_UP_WORLD(w);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), 0);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        w.alpha.stop(); // its port refuses now
        QStringList names;
        for (int i = 1; i <= 6; ++i)
            names << QStringLiteral("r%1.alpha").arg(i);
        w.addFinderNames(names);
        QSignalSpy failed(w.engine.get(), &CLookupEngine::lookupFailed);
        for (const QString &n : names)
            QVERIFY(w.engine->QueueFinderLookup(n, false));
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 60000);

        QCOMPARE(failed.size(), names.size());
        int notAsked = 0;
        for (const auto &args : failed) {
            const QString reason = args.at(1).toString();
            QVERIFY2(reason.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(reason));
            if (reason.startsWith(QStringLiteral("not asked")))
                ++notAsked;
        }
        QCOMPARE(notAsked, int(names.size()) - CWhoisLookupArray::kNoAnswerLimit);
        for (const QString &n : names)
            QCOMPARE(w.field(n, QStringLiteral("Raw Whois")), QStringLiteral("Lookup Failed"));
    }

    // The monitor on a dead server: the rows it feeds wait out the server's back-off in the queue
    // and end with the server's next failure, so the server sees one connection per back-off, each
    // later than the last by the doubled back-off, and the dispatcher does not spin meanwhile.
    void monitorWaitsOutADeadServer()
    {
        SET_UP_WORLD(w);
        Setting::WhoisQueryDeadlineSecs.set(1);
        WriteWhoisNumber(kAlpha, WhoisValue::MaxConnections, 1);
        w.alpha.setBehaviour(WhoisTestServer::Behaviour::Silent);
        const QStringList rows{QStringLiteral("a.alpha"), QStringLiteral("b.alpha"), QStringLiteral("c.alpha")};
        w.doc->edit().domains().BeginAddDomains();
        for (const QString &d : rows)
            w.doc->edit().domains().AddDomain(d);
        w.doc->edit().domains().EndAddDomains();
        AutoLookupSettings automatic = w.engine->automatic();
        automatic.mask = LOOKUP_WHOIS;
        w.engine->setAutomatic(automatic);
        int asked = 0;
        w.engine->setStarter(LookupKind::Whois, [&](const QString &d, const QString &p) {
            ++asked;
            return w.engine->StartWhoisLookup(d, p, false);
        });
        QSignalSpy failed(w.engine.get(), &CLookupEngine::lookupFailed);
        QSignalSpy ticks(w.engine.get(), &CLookupEngine::tickHandled);
        const auto toldAll = [&] {
            QSet<QString> told;
            for (const auto &args : failed)
                told.insert(args.at(0).toString());
            return told.size() == rows.size();
        };
        w.engine->startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(toldAll(), 60000);
        w.engine->stopTimer();

        const auto log = w.alpha.connections();
        QCOMPARE(log.size(), 3);
        QCOMPARE(w.alpha.maxConcurrent(), 1);
        qint64 backOff = 1000;
        for (qsizetype i = 1; i < log.size(); ++i, backOff *= 2) {
            QVERIFY2(log[i].acceptedMs - log[i - 1].closedMs >= backOff - 100,
                     qPrintable(QStringLiteral("gap %1 ms").arg(log[i].acceptedMs - log[i - 1].closedMs)));
        }
        // Each pass hands out at most the tick's number of items; passes come from ticks, ended
        // lookups and ended intervals, not from a loop that keeps asking.
        const int passes = int(ticks.size()) + 4 * int(log.size()) + 4;
        QVERIFY2(asked <= passes * w.engine->pollFrequency(), qPrintable(QStringLiteral("%1 starts asked").arg(asked)));
    }

    void exitAsksOnceWithTheStopChoice()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        CLookupEngine engine(&doc);
        QVERIFY(engine.CanExit());
        engine.AddToLookupQueue(LookupKind::Whois, QStringLiteral("a.test"), QStringLiteral("auto"), false);
        // One question, whose buttons say what each choice does; Cancel keeps everything.
        prompt.answers = {Prompt::Cancel};
        QVERIFY(!engine.CanExit());
        QVERIFY(prompt.messages.isEmpty());
        QCOMPARE(prompt.questions.last(),
                 QStringLiteral("Are you sure you want to quit?\n\nSome lookups appear to be in progress!"));
        QCOMPARE(prompt.confirmButtons, QStringList{QStringLiteral("Stop lookups and quit")});
        QCOMPARE(engine.queue().size(), 1);
        prompt.answers = {Prompt::Yes};
        QVERIFY(engine.CanExit());
        QVERIFY(engine.queue().isEmpty());
    }
};

QUINTOR_TEST(TestLookupEngine)
#include "test_lookup_engine.moc"
