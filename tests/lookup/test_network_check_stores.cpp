// DNS, MX and ping checks of portfolio rows through the engine: queued, started under their
// limits, stored in the row with its stamp, alerts raised and written to the change log.

#include "data/document.h"
#include "data/record_edits.h"
#include "dnsmasq_server.h"
#include "lookup/lookup_engine.h"
#include "lookup/lookup_status.h"
#include "lookup/network_results.h"
#include "platform/clock.h"
#include "platform/dns_resolver.h"
#include "platform/settings_keys.h"
#include "project_fixtures.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/whois_date.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

using namespace quintor;

namespace {

// Every stamp the checks write is compared with this time, because SET_UP_WORLD fixes the clock on
// it.
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 30, 0));

// One test's world: settings root, name server, a saved project with the given rows, and
// the engine over it.
struct World
{
    test::TempRoots roots;
    test::ScriptedPrompt prompt;
    // The constructor loads its records, and SET_UP_WORLD points name lookups at it through
    // setDnsServerOverride.
    test::DnsmasqServer dns;
    std::unique_ptr<CVelmarDoc> doc;
    // Declared after doc, so it is destroyed before the document it was built over.
    std::unique_ptr<CLookupEngine> engine;

    World()
    {
        dns.addHostRecord(QStringLiteral("site.test"), QStringLiteral("127.0.0.8"));
        dns.addHostRecord(QStringLiteral("www.site.test"), QStringLiteral("127.0.0.7"));
        dns.addAddress(QStringLiteral("lo.test"), QStringLiteral("127.0.0.1"));
        // The exchangers are added out of preference order (20, 10, 30), and mx3.test gets no
        // address, so its address column must come out as "-".
        dns.addMx(QStringLiteral("multi.test"), QStringLiteral("mx2.test"), 20);
        dns.addMx(QStringLiteral("multi.test"), QStringLiteral("mx1.test"), 10);
        dns.addMx(QStringLiteral("multi.test"), QStringLiteral("mx3.test"), 30);
        dns.addAddress(QStringLiteral("mx1.test"), QStringLiteral("127.0.0.21"));
        dns.addAddress(QStringLiteral("mx2.test"), QStringLiteral("127.0.0.22"));
        // nomail.test resolves but has no MX records, which is the "no exchanger" case.
        dns.addAddress(QStringLiteral("nomail.test"), QStringLiteral("127.0.0.9"));
        // crowded.test gets fifty exchangers, more than the row's MX columns can hold.
        for (int i = 1; i <= 50; ++i)
            dns.addMx(QStringLiteral("crowded.test"), QStringLiteral("mx%1.crowded.test").arg(i), i);
    }

    // Saves a project with these rows, opens it in a new document and builds the engine over it.
    // It returns false if either step fails, so the QVERIFY in SET_UP_WORLD ends the test before
    // doc or engine is used.
    bool setUp(const QStringList &rows)
    {
        const QString path = test::SaveProject(QStringLiteral("P"), rows);
        if (path.isEmpty())
            return false;
        doc = std::make_unique<CVelmarDoc>();
        if (!doc->OpenProject(path))
            return false;
        engine = std::make_unique<CLookupEngine>(doc.get());
        return true;
    }

    QString text(const QString &domain, const QString &column) const
    {
        return doc->domains().GetText(doc->domains().FindDomainRow(domain), column);
    }
    // Callers use isValid() on the result to tell a row that was never stamped.
    OleDateTime date(const QString &domain, const QString &column) const
    {
        return doc->domains().GetValue(doc->domains().FindDomainRow(domain), column).toDate();
    }
    void setText(const QString &domain, const QString &column, const QString &value)
    {
        // The row is found again on each call, and the write goes through the edit that
        // editDomainRow returns.
        const int row = doc->domains().FindDomainRow(domain);
        doc->editDomainRow(row).domains().SetString(row, column, value);
    }

    // Both tests are needed: a started lookup has already left the queue. For example,
    // fifthPingWaitsInTheQueue has four pings running while only one entry is queued.
    bool idle() const { return engine->queue().isEmpty() && !engine->AreLookupsRunning(); }

    // Returns an empty string when the log can't be opened, so "no alert" compares equal whether
    // the log is missing or empty.
    QString changeLog() const
    {
        QFile f(ChangeLogPath(*doc));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = f.readAll().mid(2); // after the byte-order mark
        // The rest is read as UTF-16 code units in host byte order: size/2 units, so an odd
        // trailing byte is dropped.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }
};

// Declares the World in the calling test's scope, so it lives until the test ends. Each QVERIFY
// returns from the test on failure, so no later line runs without a document, an engine or the
// name server override.
#define SET_UP_WORLD(w, ...)                                                                                           \
    World w;                                                                                                           \
    QUINTOR_REQUIRE_DNSMASQ(w.dns);                                                                                    \
    QVERIFY(w.setUp(__VA_ARGS__));                                                                                     \
    QVERIFY(setDnsServerOverride(w.dns.hostPort()));                                                                   \
    Clock::setFixed(kStart); /* after the roots, which start every test on the system's clock */

// Runs what is queued until nothing is queued or running.
#define DRAIN(w)                                                                                                       \
    do {                                                                                                               \
        (w).engine->ProcessLookupQueue();                                                                              \
        QTRY_VERIFY_WITH_TIMEOUT((w).idle(), 30000);                                                                   \
    } while (false)

} // namespace

class TestNetworkCheckStores : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so one test's DNS override and fixed clock can't leak into
    // the next.
    void cleanup()
    {
        setDnsServerOverride(QString());
        Clock::reset();
    }

    // The mask's network kinds are queued, in the dispatcher's order, only while due.
    void networkKindsAreQueuedWhileDue()
    {
        SET_UP_WORLD(w, {QStringLiteral("site.test"), QStringLiteral("locked.test")});
        // Write protection keeps locked.test out of the queue and counts it in
        // report.writeProtected.
        w.setText(QStringLiteral("locked.test"), Col::WriteProtect, QStringLiteral("yes"));
        const quint32 kinds = LOOKUP_DNS | LOOKUP_PING | LOOKUP_MX;
        QCOMPARE(w.engine->SupportedLookupMask() & kinds, kinds);
        LookupRequestReport report =
            w.engine->AddDomainsToLookupQueue({QStringLiteral("site.test"), QStringLiteral("locked.test")}, kinds);
        // Three entries, all for site.test, one per kind in the order dns, ping, mx; each entry is
        // written as kind::domain::-.
        QCOMPARE(w.engine->queue().size(), 3);
        QCOMPARE(w.engine->queue().at(0), QStringLiteral("dns::site.test::-"));
        QCOMPARE(w.engine->queue().at(1), QStringLiteral("ping::site.test::-"));
        QCOMPARE(w.engine->queue().at(2), QStringLiteral("mx::site.test::-"));
        QCOMPARE(report.queued, 1);
        QCOMPARE(report.writeProtected, 1);
        QCOMPARE(StatusText::LookupRequest(report), QStringLiteral("1 row is write-protected and was not looked up"));
        // Running the lookups stamps site.test at kStart, which makes the next request not due.
        DRAIN(w);

        // Fresh results are not asked again, unless the command forces it; the command says
        // why nothing happened.
        report = w.engine->AddDomainsToLookupQueue({QStringLiteral("site.test")}, kinds);
        QVERIFY(w.engine->queue().isEmpty());
        QCOMPARE(report.queued, 0);
        QCOMPARE(report.notDue, 1);
        QCOMPARE(StatusText::LookupRequest(report),
                 QStringLiteral("1 row was checked within the last %1 minutes; use Whois Check Selected to check again")
                     .arg(Setting::LookupInterval.def));
        // The clock moves by exactly one interval, and the row counts as due again at that
        // boundary.
        Clock::advance(qint64(Setting::LookupInterval.def) * 60 * 1000);
        w.engine->AddDomainsToLookupQueue({QStringLiteral("site.test")}, kinds);
        QCOMPARE(w.engine->queue().size(), 3);
        // Asked twice before the first run: queued already, not "checked".
        report = w.engine->AddDomainsToLookupQueue({QStringLiteral("site.test")}, kinds);
        QCOMPARE(report.alreadyQueued, 1);
        QCOMPARE(report.notDue, 0);
        QCOMPARE(StatusText::LookupRequest(report), QStringLiteral("1 row is queued already"));
        w.engine->RemoveFromLookupQueue(QStringLiteral("all"));
        // Back at kStart, site.test is not due again, so only the force flag can queue it.
        Clock::setFixed(kStart);
        w.engine->setForceNetworkChecks(true);
        w.engine->AddDomainsToLookupQueue({QStringLiteral("site.test"), QStringLiteral("locked.test")}, kinds);
        // Forcing queues the three kinds for site.test, but the write-protected row still stays
        // out.
        QCOMPARE(w.engine->queue().size(), 3);
    }

    // A run of lookups in the status bar: work added during the run adds to its total, the
    // rate and time left appear once two seconds have passed, and the run ends when nothing
    // is outstanding; the next work starts a new run.
    void lookupProgressFollowsARun()
    {
        // update() takes the count of outstanding work and a time in milliseconds; done is total
        // minus outstanding.
        LookupProgress p;
        p.update(0, 0);
        QVERIFY(!p.active());
        QVERIFY(p.text().isEmpty());
        p.update(100, 1000);
        QVERIFY(p.active());
        QCOMPARE(p.text(), QStringLiteral("0 of 100 done"));
        // Only one second has passed since the run began at 1000 ms, so there is no rate yet and
        // secondsLeft is -1.
        p.update(80, 2000); // too early for a rate
        QCOMPARE(p.secondsLeft(), -1);
        QCOMPARE(p.text(), QStringLiteral("20 of 100 done"));
        // Outstanding rose from 80 to 130 while done stayed at 20, so the total grows by 50, to
        // 150.
        p.update(130, 3000); // 50 more queued while 0 finished
        QCOMPARE(p.total(), 150);
        QCOMPARE(p.done(), 20);
        // Done is 150 - 110 = 40 over the 4 s since 1000 ms, giving 10/s; 110 left / 10 = 11 s.
        p.update(110, 5000); // 40 in 4 s
        QCOMPARE(p.rate(), 10.0);
        QCOMPARE(p.secondsLeft(), 11);
        QCOMPARE(p.text(), QStringLiteral("40 of 150 done, 10/s, about 11 s left"));
        // Done is 45 over 64 s, about 0.703/s, shown as 0.7. 105 / 0.703 is about 149 s, shown as
        // "about 2 min".
        p.update(110 - 5, 65000); // slow now: 45 in 64 s, 105 to go
        QCOMPARE(p.text(), QStringLiteral("45 of 150 done, 0.7/s, about 2 min left"));
        // Nothing is outstanding, so the run ends; the next update starts a new run with a total
        // of 3.
        p.update(0, 70000);
        QVERIFY(!p.active());
        QVERIFY(p.text().isEmpty());
        p.update(3, 71000);
        QCOMPARE(p.text(), QStringLiteral("0 of 3 done"));
    }

    // The first check of a domain has nothing to compare with; a later one that finds
    // another address raises the alert, into the list and the change log alike.
    void dnsChangeIsAlertedAfterAnEarlierCheck()
    {
        SET_UP_WORLD(w, {QStringLiteral("site.test")});
        QVERIFY(Setting::AlertOnDnsChange.set(1));
        QVERIFY(w.engine->QueueDnsCheck(QStringLiteral("site.test"), false));
        DRAIN(w);
        QCOMPARE(w.text(QStringLiteral("site.test"), Col::IP), QStringLiteral("127.0.0.8"));
        QCOMPARE(w.date(QStringLiteral("site.test"), StampColumn::Dns), OleDateTime::fromDateTime(kStart));
        QVERIFY(w.engine->alerts().isEmpty());
        // This is the first check, so the empty stored address gives nothing to compare and no log
        // entry.
        QCOMPARE(w.changeLog(), QString());

        // The row held another address when the next day's check runs.
        w.setText(QStringLiteral("site.test"), Col::IP, QStringLiteral("10.0.0.1"));
        // Twenty-five hours later, so the new stamp can be told apart from the first one.
        Clock::advance(qint64(25) * 3600 * 1000);
        QVERIFY(w.engine->QueueDnsCheck(QStringLiteral("site.test"), false));
        DRAIN(w);
        const OleDateTime now = OleDateTime::fromDateTime(kStart.addSecs(25 * 3600));
        // Alert text ends in CRLF; the same string goes into the engine's list and the change log.
        const QString expected = QStringLiteral("Domain: site.test, DNS Change (Old:10.0.0.1, New:127.0.0.8) @ ") +
                                 FormatDateTime(now) + QStringLiteral("\r\n");
        QCOMPARE(w.engine->alerts().size(), 1);
        QCOMPARE(w.engine->alerts().at(0).text, expected);
        QCOMPARE(w.engine->alerts().at(0).time, Clock::now());
        // Raised but not yet delivered.
        QVERIFY(!w.engine->alerts().at(0).delivered);
        QCOMPARE(w.changeLog(), expected);
        QCOMPARE(w.date(QStringLiteral("site.test"), StampColumn::Dns), now);
    }

    void dnsChangeAlertRules_data()
    {
        QTest::addColumn<QString>("oldIp");
        QTest::addColumn<QDateTime>("oldCheck"); // invalid: never checked
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("newIp");
        QTest::addColumn<bool>("alert");
        const QDateTime before = kStart.addDays(-2);
        QTest::newRow("changed") << QStringLiteral("127.0.0.1") << before << 1 << QStringLiteral("127.0.0.2") << true;
        QTest::newRow("alerts off") << QStringLiteral("127.0.0.1") << before << 0 << QStringLiteral("127.0.0.2")
                                    << false;
        QTest::newRow("unchanged") << QStringLiteral("127.0.0.2") << before << 1 << QStringLiteral("127.0.0.2")
                                   << false;
        // An empty address with no stamp counts as never checked: no alert, even though the new
        // address differs.
        QTest::newRow("never checked") << QStringLiteral("") << QDateTime() << 1 << QStringLiteral("127.0.0.2")
                                       << false;
        // A stored stamp dated 2050 also raises no alert, as with a row never checked.
        QTest::newRow("stamp beyond 2049") << QStringLiteral("127.0.0.1") << QDateTime(QDate(2050, 1, 1), QTime(0, 0))
                                           << 1 << QStringLiteral("127.0.0.2") << false;
        // "-" stands for no address, and a change to or from it raises the alert.
        QTest::newRow("stops resolving") << QStringLiteral("127.0.0.1") << before << 1 << QStringLiteral("-") << true;
        QTest::newRow("resolves again") << QStringLiteral("-") << before << 1 << QStringLiteral("127.0.0.2") << true;
        QTest::newRow("letter case is no change")
            << QStringLiteral("a.b") << before << 1 << QStringLiteral("A.B") << false;
    }
    // StoreIpResult is called directly, without the engine, and returns the row it wrote.
    void dnsChangeAlertRules()
    {
        QFETCH(QString, oldIp);
        QFETCH(QDateTime, oldCheck);
        QFETCH(int, setting);
        QFETCH(QString, newIp);
        QFETCH(bool, alert);
        SET_UP_WORLD(w, {QStringLiteral("row.test"), QStringLiteral("other.test")});
        QVERIFY(Setting::AlertOnDnsChange.set(setting));
        const int row = w.doc->domains().FindDomainRow(QStringLiteral("row.test"));
        {
            CVelmarDoc::Edit edit = w.doc->editDomainRow(row);
            edit.domains().SetString(row, Col::IP, oldIp);
            if (oldCheck.isValid())
                edit.domains().SetDate(row, StampColumn::Dns, OleDateTime::fromDateTime(oldCheck).value);
        }
        // Cleared so that isModified() afterwards shows the store marked the document.
        w.doc->setModified(false);
        // Exactly one domainRowUpdated signal, carrying the stored row, is expected.
        QSignalSpy redrawn(w.doc.get(), &CVelmarDoc::domainRowUpdated);
        CEventAlertArray alerts;
        QCOMPARE(StoreIpResult(*w.doc, alerts, QStringLiteral("row.test"), newIp), row);
        QCOMPARE(w.text(QStringLiteral("row.test"), Col::IP), newIp);
        // The stamp becomes the current time whatever the old stamp was, including the 2050 case.
        QCOMPARE(w.date(QStringLiteral("row.test"), StampColumn::Dns), OleDateTime::fromDateTime(kStart));
        QVERIFY(w.doc->isModified());
        QCOMPARE(redrawn.size(), 1);
        QCOMPARE(redrawn.at(0).at(0).toInt(), row);
        // The other row's address must stay untouched.
        QCOMPARE(w.text(QStringLiteral("other.test"), Col::IP), QString());
        QCOMPARE(alerts.size(), alert ? 1 : 0);
        const QString text = alert ? AlertText::DnsChange(QStringLiteral("row.test"), oldIp, newIp,
                                                          FormatDateTime(OleDateTime::fromDateTime(kStart)))
                                   : QString();
        if (alert)
            QCOMPARE(alerts.at(0).text, text);
        // The change log holds the same text as the alert, or nothing when no alert is raised.
        QCOMPARE(w.changeLog(), text);
    }

    void resultForADomainWithoutARowIsDropped()
    {
        SET_UP_WORLD(w, {QStringLiteral("row.test")});
        QVERIFY(Setting::AlertOnDnsChange.set(1));
        w.doc->setModified(false);
        CEventAlertArray alerts;
        // No row holds gone.test, so each store returns -1, leaves the document unmodified and
        // raises no alert.
        QCOMPARE(StoreIpResult(*w.doc, alerts, QStringLiteral("gone.test"), QStringLiteral("127.0.0.1")), -1);
        QCOMPARE(StoreMxResult(*w.doc, QStringLiteral("gone.test"), {QStringLiteral("mx.test")}, {QStringLiteral("-")}),
                 -1);
        QCOMPARE(StorePingResult(*w.doc, alerts, QStringLiteral("gone.test"), 12), -1);
        QVERIFY(!w.doc->isModified());
        QVERIFY(alerts.isEmpty());
    }

    // With "Append WWW for DNS Check" the name asked is www. + the row's domain; the answer
    // goes into the row that was queued, also when the row's own name starts with "www.".
    void appendWwwWritesTheQueuedRow_data()
    {
        QTest::addColumn<int>("appendWww");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("ip");
        QTest::newRow("on") << 1 << QStringLiteral("site.test") << QStringLiteral("www.site.test")
                            << QStringLiteral("127.0.0.7");
        QTest::newRow("off") << 0 << QStringLiteral("site.test") << QStringLiteral("www.site.test")
                             << QStringLiteral("127.0.0.8");
        QTest::newRow("off, row named www.")
            << 0 << QStringLiteral("www.site.test") << QStringLiteral("site.test") << QStringLiteral("127.0.0.7");
        QTest::newRow("on, row named www.")
            << 1 << QStringLiteral("www.site.test") << QStringLiteral("site.test") << QStringLiteral("-");
    }
    void appendWwwWritesTheQueuedRow()
    {
        QFETCH(int, appendWww);
        QFETCH(QString, row);
        QFETCH(QString, other);
        QFETCH(QString, ip);
        SET_UP_WORLD(w, {QStringLiteral("site.test"), QStringLiteral("www.site.test")});
        QVERIFY(Setting::AppendWww.set(appendWww));
        QVERIFY(w.engine->QueueDnsCheck(row, false));
        DRAIN(w);
        QCOMPARE(w.text(row, Col::IP), ip);
        QVERIFY(w.date(row, StampColumn::Dns).isValid());
        // The row that was not queued gets neither an address nor a stamp.
        QCOMPARE(w.text(other, Col::IP), QString());
        QVERIFY(!w.date(other, StampColumn::Dns).isValid());
    }

    void mxColumnsFollowTheAnswer()
    {
        SET_UP_WORLD(w, {QStringLiteral("multi.test"), QStringLiteral("nomail.test"), QStringLiteral("crowded.test")});
        // Earlier checks found more exchangers than there are now.
        for (const QString &d : {QStringLiteral("multi.test"), QStringLiteral("nomail.test")}) {
            w.setText(d, QStringLiteral("MX4"), QStringLiteral("old4.test"));
            w.setText(d, QStringLiteral("MXIP4"), QStringLiteral("10.0.0.4"));
            w.setText(d, QStringLiteral("MX2"), QStringLiteral("old2.test"));
        }
        QList<MxRecord> answer;
        // The resolver is asked directly, and the columns are compared with its order instead of
        // an order assumed here.
        QVERIFY(lookupMx("multi.test", &answer));
        QCOMPARE(answer.size(), 3);
        for (const QString &d :
             {QStringLiteral("multi.test"), QStringLiteral("nomail.test"), QStringLiteral("crowded.test")})
            QVERIFY(w.engine->QueueMxCheck(d, false));
        DRAIN(w);

        const QHash<QString, QString> addressOf{{QStringLiteral("mx1.test"), QStringLiteral("127.0.0.21")},
                                                {QStringLiteral("mx2.test"), QStringLiteral("127.0.0.22")},
                                                {QStringLiteral("mx3.test"), QStringLiteral("-")}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(w.text(QStringLiteral("multi.test"), NetColumn::Mx(i + 1)), answer.at(i).host);
            QCOMPARE(w.text(QStringLiteral("multi.test"), NetColumn::MxIp(i + 1)), addressOf.value(answer.at(i).host));
        }
        // The stale fourth exchanger is cleared, not kept.
        QCOMPARE(w.text(QStringLiteral("multi.test"), QStringLiteral("MX4")), QString());
        QCOMPARE(w.text(QStringLiteral("multi.test"), QStringLiteral("MXIP4")), QString());
        QCOMPARE(w.date(QStringLiteral("multi.test"), StampColumn::Mx), OleDateTime::fromDateTime(kStart));

        // With no exchangers, the first pair holds "-" and the stale MX2 and MX4 are cleared.
        QCOMPARE(w.text(QStringLiteral("nomail.test"), QStringLiteral("MX1")), QStringLiteral("-"));
        QCOMPARE(w.text(QStringLiteral("nomail.test"), QStringLiteral("MXIP1")), QStringLiteral("-"));
        QCOMPARE(w.text(QStringLiteral("nomail.test"), QStringLiteral("MX2")), QString());
        QCOMPARE(w.text(QStringLiteral("nomail.test"), QStringLiteral("MX4")), QString());
        QVERIFY(w.date(QStringLiteral("nomail.test"), StampColumn::Mx).isValid());

        // Fifty exchangers fill the first columns only.
        QVERIFY(!w.text(QStringLiteral("crowded.test"), NetColumn::Mx(kMaxMxRecords)).isEmpty());
        QCOMPARE(w.doc->domains().FindHeading(NetColumn::Mx(kMaxMxRecords + 1)), -1);
        QCOMPARE(w.doc->domains().FindHeading(NetColumn::MxIp(kMaxMxRecords + 1)), -1);
    }

    void pingResults_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("alert");
        QTest::newRow("loopback") << QStringLiteral("lo.test") << 1 << true << false;
        QTest::newRow("unresolvable, alerts on") << QStringLiteral("nosuch.test") << 1 << false << true;
        QTest::newRow("unresolvable, alerts off") << QStringLiteral("nosuch.test") << 0 << false << false;
    }
    void pingResults()
    {
        QFETCH(QString, domain);
        QFETCH(int, setting);
        QFETCH(bool, answered);
        QFETCH(bool, alert);
        SET_UP_WORLD(w, {domain});
        QVERIFY(Setting::AlertOnPingFailure.set(setting));
        QVERIFY(w.engine->QueuePingCheck(domain, false));
        DRAIN(w);
        const CGenericData time =
            w.doc->domains().GetValue(w.doc->domains().FindDomainRow(domain), NetColumn::PingTime);
        // The ping time is stored as a 4-byte integer: zero or more when answered, -1 when not.
        // The stamp is set either way.
        QCOMPARE(time.kind(), quint16(CGenericData::VT_I4));
        if (answered)
            QVERIFY(time.toLong() >= 0);
        else
            QCOMPARE(time.toLong(), -1);
        QCOMPARE(w.date(domain, StampColumn::Ping), OleDateTime::fromDateTime(kStart));
        const QString text = alert ? QStringLiteral("Domain: %1, Ping Failed At: %2\r\n")
                                         .arg(domain, FormatDateTime(OleDateTime::fromDateTime(kStart)))
                                   : QString();
        QCOMPARE(w.engine->alerts().size(), alert ? 1 : 0);
        if (alert)
            QCOMPARE(w.engine->alerts().at(0).text, text);
        QCOMPARE(w.changeLog(), text);
        // A failed ping shows no prompt.
        QVERIFY(w.prompt.messages.isEmpty());
    }

    // Four pings run at once; a fifth waits in the queue, and starts once a slot is free.
    void fifthPingWaitsInTheQueue()
    {
        QStringList rows;
        for (int i = 1; i <= 5; ++i)
            rows << QStringLiteral("p%1.lo.test").arg(i);
        SET_UP_WORLD(w, rows);
        for (const QString &d : rows)
            QVERIFY(w.engine->QueuePingCheck(d, false));
        QSignalSpy done(w.engine.get(), &CLookupEngine::lookupsDone);
        // A single ProcessLookupQueue call starts four pings and leaves the fifth queued.
        w.engine->ProcessLookupQueue();
        QCOMPARE(w.engine->pingRunning(), 4);
        QCOMPARE(w.engine->queue().size(), 1);
        QCOMPARE(w.engine->queue().at(0), QStringLiteral("ping::p5.lo.test::-"));
        QVERIFY(w.engine->AreLookupsRunning());
        const LookupStatus status = CurrentLookupStatus(*w.engine, w.doc.get(), false);
        QCOMPARE(StatusText::Connections(status), QStringLiteral("W:0 D:0 H:0 P:4"));

        // The test makes no further ProcessLookupQueue call, yet p5 still runs once a slot frees
        // and gets its stamp.
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        for (const QString &d : rows)
            QVERIFY2(w.date(d, StampColumn::Ping).isValid(), qPrintable(d));
        // lookupsDone comes once everything has finished.
        QTRY_VERIFY(!done.isEmpty());
    }

    void countersAndShutdown()
    {
        SET_UP_WORLD(w, {QStringLiteral("lo.test"), QStringLiteral("site.test")});
        w.engine->AddDomainsToLookupQueue({QStringLiteral("lo.test"), QStringLiteral("site.test")},
                                          LOOKUP_DNS | LOOKUP_MX | LOOKUP_PING);
        w.engine->ProcessLookupQueue();
        // One ProcessLookupQueue call starts all six lookups: two of each kind.
        QCOMPARE(w.engine->dnsRunning(), 2);
        QCOMPARE(w.engine->mxRunning(), 2);
        QCOMPARE(w.engine->pingRunning(), 2);
        QCOMPARE(StatusText::Connections(CurrentLookupStatus(*w.engine, w.doc.get(), false)),
                 QStringLiteral("W:0 D:2 H:0 P:2"));
        // Shutdown ends the running jobs at once.
        w.engine->Shutdown();
        QVERIFY(!w.engine->AreLookupsRunning());
        // Pending events are delivered, so any result still in flight would have had its chance to
        // store.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        // Ended jobs store nothing.
        for (const QString &d : {QStringLiteral("lo.test"), QStringLiteral("site.test")}) {
            QVERIFY(!w.date(d, StampColumn::Dns).isValid());
            QVERIFY(!w.date(d, StampColumn::Mx).isValid());
            QVERIFY(!w.date(d, StampColumn::Ping).isValid());
        }
    }

    void alertsGoWithTheirProject()
    {
        SET_UP_WORLD(w, {QStringLiteral("nosuch.test")});
        QVERIFY(Setting::AlertOnPingFailure.set(1));
        QVERIFY(w.engine->QueuePingCheck(QStringLiteral("nosuch.test"), false));
        DRAIN(w);
        QCOMPARE(w.engine->alerts().size(), 1);
        // Opening a new project empties the engine's alert list.
        QVERIFY(w.doc->NewProject(QStringLiteral("Q")));
        QVERIFY(w.engine->alerts().isEmpty());
    }
};

QUINTOR_TEST(TestNetworkCheckStores)
#include "test_network_check_stores.moc"
