// The DNS, MX and ping checks against a test name server and ICMP echo to 127.0.0.1, and
// their running-job list (limits, reports on the owner's thread, cancelling).

#include "dnsmasq_server.h"
#include "fault_fixtures.h"
#include "test_main.h"

#include "net/icmp_echo.h"
#include "net/network_checks.h"
#include "platform/dns_resolver.h"

#include <QSignalSpy>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

using namespace quintor;

namespace {

quint32 loopback()
{
    return htonl(INADDR_LOOPBACK);
}

// Carries the outcome out of the worker thread: unavailable names the setup step that failed, and
// reply means something only when unavailable is empty.
struct IsolatedEcho
{
    QString unavailable; // why the network of its own could not be set up
    EchoReply reply;
};

// Namespaces and capabilities belong to a thread: the echo runs on a thread with a network
// of its own (its own loopback and its own ping group range), with or without CAP_NET_RAW,
// so that every kind of ICMP socket, and none, can be tried on one machine.
IsolatedEcho echoInANetworkOfItsOwn(const QByteArray &pingGroupRange, bool withRawSockets)
{
    // The lambda captures result by reference, which stays valid because the thread is joined
    // before result is returned.
    IsolatedEcho result;
    std::thread thread([&] {
        // Must run right after the failing call, before anything else can overwrite errno, so the
        // skip message shows the real cause.
        auto unavailable = [&](const char *what) {
            result.unavailable =
                QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        };
        // unshare needs privileges the test cannot assume, so a refusal is recorded in unavailable
        // and the test skips instead of failing; returning early from the lambda leaves reply
        // default-constructed.
        if (::unshare(CLONE_NEWNET) != 0)
            return unavailable("unshare(CLONE_NEWNET)");
        // A fresh network namespace starts with its loopback down; the datagram socket only serves
        // as a handle for the interface ioctls.
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq lo{};
        std::strcpy(lo.ifr_name, "lo");
        // The flags are read first so that setting IFF_UP keeps every other flag the interface
        // already has.
        bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &lo) == 0;
        if (up) {
            lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP);
            up = ::ioctl(s, SIOCSIFFLAGS, &lo) == 0;
        }
        if (s >= 0)
            ::close(s);
        if (!up)
            return unavailable("bringing the loopback up");
        // ping_group_range is kept per network namespace, so this write changes only the new
        // namespace and not the host's setting.
        const int range = ::open("/proc/sys/net/ipv4/ping_group_range", O_WRONLY | O_CLOEXEC);
        // A short write counts as a failure, the same as an open that failed.
        const bool written = range >= 0 && ::write(range, pingGroupRange.constData(), size_t(pingGroupRange.size())) ==
                                               pingGroupRange.size();
        if (range >= 0)
            ::close(range);
        if (!written)
            return unavailable("ping_group_range");
        if (!withRawSockets) {
            // Version 3 of the capability interface covers 64 capabilities, split over two 32-bit
            // data words, hence the array of two.
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[2] = {};
            if (::syscall(SYS_capget, &header, caps) != 0)
                return unavailable("capget");
            // Picks the word and the bit of CAP_NET_RAW and clears it from the effective set only,
            // so this thread can no longer open raw sockets.
            caps[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
            if (::syscall(SYS_capset, &header, caps) != 0)
                return unavailable("capset");
        }
        // kEchoTtl and a 2000 ms wait, the same argument positions that cancelledChecksGiveUp
        // fills with kEchoTimeoutMs.
        result.reply = SendIcmpEcho(loopback(), kEchoTtl, 2000);
    });
    thread.join();
    return result;
}

} // namespace

// Every test shares m_dns. initTestCase fills it once, and each test's resolver is pointed at it
// in init.
class TestNetworkChecks : public QObject
{
    Q_OBJECT

    test::DnsmasqServer m_dns;

private slots:
    void initTestCase()
    {
        // named.test has both a forward and a PTR record, while unnamed.test below has no PTR,
        // which is where a "-" reverse name comes from.
        m_dns.addAddress(QStringLiteral("named.test"), QStringLiteral("127.0.0.3"));
        m_dns.addPtr(QStringLiteral("127.0.0.3"), QStringLiteral("reverse.named.test"));
        m_dns.addAddress(QStringLiteral("unnamed.test"), QStringLiteral("127.0.0.4"));
        m_dns.addAddress(QStringLiteral("lo.test"), QStringLiteral("127.0.0.1"));
        m_dns.addPtr(QStringLiteral("127.0.0.1"), QStringLiteral("loopback.test"));
        // Preferences out of order, so that answer order and preference order differ.
        m_dns.addMx(QStringLiteral("multi.test"), QStringLiteral("mx2.test"), 20);
        m_dns.addMx(QStringLiteral("multi.test"), QStringLiteral("mx1.test"), 10);
        // nowhere.test gets no address record, so its exchanger's address is expected as "-".
        m_dns.addMx(QStringLiteral("multi.test"), QStringLiteral("nowhere.test"), 30);
        m_dns.addAddress(QStringLiteral("mx1.test"), QStringLiteral("127.0.0.21"));
        m_dns.addAddress(QStringLiteral("mx2.test"), QStringLiteral("127.0.0.22"));
        // An address but no MX record, used by mxCheckWithoutExchangers.
        m_dns.addAddress(QStringLiteral("nomail.test"), QStringLiteral("127.0.0.9"));
        // More exchangers than an answer over UDP can carry, each with an address.
        for (int i = 1; i <= 50; ++i) {
            // Preferences i % 7 repeat and are out of order. Each mxN.crowded.test maps to
            // 127.0.1.N, which mxCheckOfACrowdedAnswerStaysBounded rebuilds from the host name.
            m_dns.addMx(QStringLiteral("crowded.test"), QStringLiteral("mx%1.crowded.test").arg(i), i % 7);
            m_dns.addAddress(QStringLiteral("mx%1.crowded.test").arg(i), QStringLiteral("127.0.1.%1").arg(i));
        }
    }

    // Runs before every test, so each test resolves through m_dns; cleanup removes the override
    // again after each one.
    void init()
    {
        QUINTOR_REQUIRE_DNSMASQ(m_dns);
        QVERIFY(setDnsServerOverride(m_dns.hostPort()));
    }

    void cleanup() { setDnsServerOverride(QString()); }

    void pingAverage_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<int>("average");
        // Lost echoes (-1) are left out of the mean: (20 + 40) / 2 = 30.
        QTest::newRow("one echo lost") << QList<int>{20, -1, 40} << 30;
        // The integer mean truncates: 5 / 3 = 1.
        QTest::newRow("all answered, mean truncated") << QList<int>{1, 2, 2} << 1;
        QTest::newRow("every echo lost") << QList<int>{-1, -1, -1} << -1;
        QTest::newRow("name did not resolve") << QList<int>{-1} << -1;
        QTest::newRow("zero is an answer") << QList<int>{0, -1, -1} << 0;
        // -2 marks an echo still pending, which counts neither as an answer nor as a loss.
        QTest::newRow("pending entries do not count") << QList<int>{-2, 7, -2} << 7;
        QTest::newRow("no entries") << QList<int>{} << -1;
        // The sum 4000000000 is larger than INT_MAX (2147483647), so PingAverage must add in a
        // wider type before dividing by 2.
        QTest::newRow("long waits do not overflow") << QList<int>{2000000000, 2000000000} << 2000000000;
    }
    void pingAverage()
    {
        QFETCH(QList<int>, times);
        QFETCH(int, average);
        QCOMPARE(PingAverage(times), average);
    }

    void internetChecksum_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("sum");
        // An echo request header with identifier 0x1234 and sequence 1: 0x0800 + 0x1234 + 0x0001.
        QTest::newRow("echo header") << QByteArray::fromHex("0800000012340001") << 0xe5ca;
        // The carry out of the top bit is added back in.
        QTest::newRow("carry folded") << QByteArray::fromHex("ffff0001") << 0xfffe;
        // An odd last byte counts as the high byte of a word.
        QTest::newRow("odd length") << QByteArray::fromHex("0001f2") << 0x0dfe;
        // With no words the sum is 0, and its one's complement is 0xffff. The rows above follow
        // the same steps: 0x1a35 gives 0xe5ca, 0xffff + 0x0001 folds to 0x0001 and gives 0xfffe,
        // and 0x0001 + 0xf200 gives 0x0dfe.
        QTest::newRow("empty") << QByteArray() << 0xffff;
    }
    void internetChecksum()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, sum);
        // Read as unsigned so that bytes above 0x7f are not sign-extended.
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        QCOMPARE(int(InternetChecksum(data, size_t(bytes.size()))), sum);
        // Only for even, non-empty input: after an odd byte the appended checksum would straddle
        // two words. Example: 0x1a35 + 0xe5ca = 0xffff, whose complement is 0.
        if (bytes.size() % 2 == 0 && !bytes.isEmpty()) {
            // A message carrying its own checksum sums to zero.
            QByteArray withSum = bytes + QByteArray(1, char(sum >> 8)) + QByteArray(1, char(sum & 0xff));
            const auto *d = reinterpret_cast<const unsigned char *>(withSum.constData());
            QCOMPARE(int(InternetChecksum(d, size_t(withSum.size()))), 0);
        }
    }

    void echoToLoopbackIsAnswered()
    {
        const EchoReply reply = SendIcmpEcho(loopback());
        // Fails with the same explanation users get when neither kind of ICMP socket is allowed.
        QVERIFY2(!reply.permissionDenied, qPrintable(PingNotPermittedText(reply.socketError)));
        QVERIFY(reply.ok);
        QVERIFY(reply.roundTripMs >= 0);
        QCOMPARE(reply.replyAddress, QStringLiteral("127.0.0.1"));
    }

    // Twelve echoes at once, as four pings make: on a raw socket each sees every reply of
    // the machine, and must pass over the others' replies to find its own.
    void concurrentEchoesEachGetTheirOwnReply()
    {
        // replies is sized before any thread starts and each thread writes only slot i, so no lock
        // is needed and no reallocation can move the slots.
        std::vector<std::thread> threads;
        std::vector<EchoReply> replies(12);
        for (size_t i = 0; i < replies.size(); ++i)
            threads.emplace_back([&replies, i] { replies[i] = SendIcmpEcho(loopback()); });
        for (auto &t : threads)
            t.join();
        for (const EchoReply &r : replies)
            QVERIFY(r.ok);
    }

    // The unprivileged ICMP socket first, a raw socket when that is refused, and when the
    // system allows neither, a failed echo that says so.
    void echoThroughEachKindOfSocket_data()
    {
        QTest::addColumn<QByteArray>("pingGroupRange");
        QTest::addColumn<bool>("withRawSockets");
        QTest::addColumn<bool>("answered");
        // "0 0" lets group 0, root's group, open unprivileged ICMP sockets, and "1 0" is an empty
        // range that lets no group open them.
        QTest::newRow("unprivileged ICMP socket only") << QByteArray("0 0") << false << true;
        QTest::newRow("raw socket only") << QByteArray("1 0") << true << true;
        QTest::newRow("neither") << QByteArray("1 0") << false << false;
    }
    void echoThroughEachKindOfSocket()
    {
        QFETCH(QByteArray, pingGroupRange);
        QFETCH(bool, withRawSockets);
        QFETCH(bool, answered);
        // unshare and capset both need root.
        QUINTOR_REQUIRE_ROOT();
        const IsolatedEcho echo = echoInANetworkOfItsOwn(pingGroupRange, withRawSockets);
        if (!echo.unavailable.isEmpty())
            QSKIP(qPrintable(echo.unavailable));
        QCOMPARE(echo.reply.ok, answered);
        // permissionDenied must be set exactly when no echo got through.
        QCOMPARE(echo.reply.permissionDenied, !answered);
        if (answered) {
            QVERIFY(echo.reply.roundTripMs >= 0);
            QCOMPARE(echo.reply.replyAddress, QStringLiteral("127.0.0.1"));
        } else {
            QCOMPARE(echo.reply.socketError, EPERM);
            QCOMPARE(echo.reply.roundTripMs, -1);
            QVERIFY(PingNotPermittedText(echo.reply.socketError).contains(QStringLiteral("ping_group_range")));
        }
    }

    // A shutdown does not wait for what a cancelled check would still ask.
    void cancelledChecksGiveUp()
    {
        // cancel is already true before the calls, so both must return at once; crowded.test would
        // otherwise produce records.
        std::atomic<bool> cancel{true};
        const EchoReply reply = SendIcmpEcho(loopback(), kEchoTtl, kEchoTimeoutMs, &cancel);
        QVERIFY(!reply.ok);
        QCOMPARE(reply.roundTripMs, -1);
        // "-" is what the results use for an address that is missing.
        QCOMPARE(reply.replyAddress, QStringLiteral("-"));
        const MxCheckResult mx = RunMxCheck(QStringLiteral("crowded.test"), &cancel);
        QVERIFY(mx.names.isEmpty());
        QVERIFY(mx.addresses.isEmpty());
    }

    void dnsCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reverse");
        QTest::newRow("address and reverse name")
            << QStringLiteral("named.test") << QStringLiteral("127.0.0.3") << QStringLiteral("reverse.named.test");
        QTest::newRow("address without reverse name")
            << QStringLiteral("unnamed.test") << QStringLiteral("127.0.0.4") << QStringLiteral("-");
        QTest::newRow("does not resolve")
            << QStringLiteral("nosuch.test") << QStringLiteral("-") << QStringLiteral("-");
        // A dotted address is taken as its own address and still gets its reverse lookup.
        QTest::newRow("dotted address") << QStringLiteral("127.0.0.3") << QStringLiteral("127.0.0.3")
                                        << QStringLiteral("reverse.named.test");
        QTest::newRow("empty name") << QString() << QStringLiteral("-") << QStringLiteral("-");
    }
    void dnsCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, reverse);
        // Both the domain and the name, even an empty name, must come back unchanged in the
        // result.
        const DnsCheckResult r = RunDnsCheck(QStringLiteral("row.test"), name);
        QCOMPARE(r.domain, QStringLiteral("row.test"));
        QCOMPARE(r.name, name);
        QCOMPARE(r.address, address);
        QCOMPARE(r.reverseName, reverse);
    }

    void mxCheckKeepsTheAnswersOrder()
    {
        QList<MxRecord> answer;
        // lookupMx gives the raw answer, in the order the name server sent it, which is the order
        // RunMxCheck must keep.
        QVERIFY(lookupMx("multi.test", &answer));
        QStringList answerOrder;
        for (const MxRecord &mx : answer)
            answerOrder << mx.host;
        // Without this the test would not tell answer order from preference order.
        QVERIFY(!std::is_sorted(answer.begin(), answer.end(),
                                [](const MxRecord &a, const MxRecord &b) { return a.preference < b.preference; }));

        const MxCheckResult r = RunMxCheck(QStringLiteral("multi.test"));
        QCOMPARE(r.domain, QStringLiteral("multi.test"));
        QCOMPARE(r.names, answerOrder);
        const QHash<QString, QString> addressOf{{QStringLiteral("mx1.test"), QStringLiteral("127.0.0.21")},
                                                {QStringLiteral("mx2.test"), QStringLiteral("127.0.0.22")},
                                                {QStringLiteral("nowhere.test"), QStringLiteral("-")}};
        const QHash<QString, int> preferenceOf{
            {QStringLiteral("mx1.test"), 10}, {QStringLiteral("mx2.test"), 20}, {QStringLiteral("nowhere.test"), 30}};
        // names, addresses and preferences are parallel lists, matched by index.
        QCOMPARE(r.addresses.size(), r.names.size());
        QCOMPARE(r.preferences.size(), r.names.size());
        for (qsizetype i = 0; i < r.names.size(); ++i) {
            QCOMPARE(r.addresses.at(i), addressOf.value(r.names.at(i)));
            QCOMPARE(r.preferences.at(i), preferenceOf.value(r.names.at(i)));
        }
    }

    void mxCheckWithoutExchangers_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::newRow("address but no mail records") << QStringLiteral("nomail.test");
        QTest::newRow("no such name") << QStringLiteral("nosuch.test");
        QTest::newRow("invalid name") << QStringLiteral("a..test");
    }
    // Whether the name is missing, has no MX record or is malformed, the result is three empty
    // lists and not an error entry.
    void mxCheckWithoutExchangers()
    {
        QFETCH(QString, domain);
        const MxCheckResult r = RunMxCheck(domain);
        QVERIFY(r.names.isEmpty());
        QVERIFY(r.addresses.isEmpty());
        QVERIFY(r.preferences.isEmpty());
    }

    void mxCheckOfACrowdedAnswerStaysBounded()
    {
        QList<MxRecord> answer;
        QVERIFY(lookupMx("crowded.test", &answer));
        QCOMPARE(answer.size(), 50); // the whole answer arrived (over TCP)
        // Only the first kMaxMxRecords exchangers are kept, in answer order.
        const MxCheckResult r = RunMxCheck(QStringLiteral("crowded.test"));
        QCOMPARE(r.names.size(), kMaxMxRecords);
        QCOMPARE(r.addresses.size(), kMaxMxRecords);
        for (int i = 0; i < kMaxMxRecords; ++i) {
            QCOMPARE(r.names.at(i), answer.at(i).host);
            const QString n = answer.at(i).host.section(QLatin1Char('.'), 0, 0).mid(2);
            QCOMPARE(r.addresses.at(i), QStringLiteral("127.0.1.") + n);
        }
    }

    void pingOfLoopbackAndOfAnUnresolvableName()
    {
        const CNetworkTests lo = RunPing(QStringLiteral("lo.test"));
        QCOMPARE(lo.target, QStringLiteral("lo.test"));
        QCOMPARE(lo.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(lo.echoTimes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(lo.echoTimes.at(i) >= 0);
            QCOMPARE(lo.replyAddresses.at(i), QStringLiteral("127.0.0.1"));
            QCOMPARE(lo.replyNames.at(i), QStringLiteral("loopback.test"));
        }
        QVERIFY(lo.average() >= 0);
        QVERIFY(!lo.notPermitted);

        // A name that does not resolve leaves one lost entry with empty reply strings, so the
        // average is -1, as in pingAverage's "name did not resolve" row.
        const CNetworkTests none = RunPing(QStringLiteral("nosuch.test"));
        QVERIFY(none.address.isEmpty());
        QCOMPARE(none.echoTimes, QList<int>{-1});
        QCOMPARE(none.replyAddresses, QStringList{QString()});
        QCOMPARE(none.replyNames, QStringList{QString()});
        QCOMPARE(none.average(), -1);
    }

    // Four pings run at once; a fifth is refused until one has been reported and removed.
    void fifthPingWaitsForAFreeSlot()
    {
        QObject owner;
        QStringList pinged;
        // The callbacks come in DNS, MX, ping order; empty ones here mean DNS and MX results are
        // simply dropped.
        CNetworkCheckArray jobs(&owner, {{}, {}, [&](const CNetworkTests &job) { pinged << job.target; }});
        for (int i = 1; i <= 4; ++i)
            QVERIFY(jobs.StartPing(QStringLiteral("p%1.lo.test").arg(i)));
        // The refused start does not run later: the final list holds p5 only once, from the start
        // after a slot was freed.
        QVERIFY(!jobs.StartPing(QStringLiteral("p5.lo.test")));
        QCOMPARE(jobs.pingRunning(), 4);
        // DNS and MX checks have no limit of their own.
        QVERIFY(jobs.StartDnsCheck(QStringLiteral("named.test"), QStringLiteral("named.test")));
        QVERIFY(jobs.StartMxCheck(QStringLiteral("multi.test")));
        QCOMPARE(jobs.dnsRunning(), 1);
        QCOMPARE(jobs.mxRunning(), 1);
        // QTRY spins the event loop, and a ping's slot is freed only after its report has been
        // delivered on this thread.
        QTRY_VERIFY(!pinged.isEmpty());
        QVERIFY(jobs.StartPing(QStringLiteral("p5.lo.test")));
        QTRY_VERIFY(!jobs.anyRunning());
        pinged.sort();
        QCOMPARE(pinged,
                 (QStringList{QStringLiteral("p1.lo.test"), QStringLiteral("p2.lo.test"), QStringLiteral("p3.lo.test"),
                              QStringLiteral("p4.lo.test"), QStringLiteral("p5.lo.test")}));
    }

    // Each callback records the thread it runs on, and all of them must be the test's own thread,
    // where owner lives.
    void resultsReachTheOwnersThread()
    {
        QObject owner;
        QList<QThread *> threads;
        DnsCheckResult dns;
        MxCheckResult mx;
        CNetworkCheckArray jobs(&owner, {[&](const DnsCheckResult &r) {
                                             threads << QThread::currentThread();
                                             dns = r;
                                         },
                                         [&](const MxCheckResult &r) {
                                             threads << QThread::currentThread();
                                             mx = r;
                                         },
                                         [&](const CNetworkTests &) { threads << QThread::currentThread(); }});
        jobs.StartDnsCheck(QStringLiteral("named.test"), QStringLiteral("www.named.test"));
        jobs.StartMxCheck(QStringLiteral("multi.test"));
        jobs.StartPing(QStringLiteral("lo.test"));
        // The reports arrive as events, so QTRY's event processing is what lets them be delivered
        // at all.
        QTRY_COMPARE(threads.size(), 3);
        QVERIFY(std::all_of(threads.begin(), threads.end(), [](QThread *t) { return t == QThread::currentThread(); }));
        QVERIFY(!jobs.anyRunning());
        QCOMPARE(dns.domain, QStringLiteral("named.test"));
        QCOMPARE(dns.name, QStringLiteral("www.named.test"));
        // multi.test was given three exchangers in initTestCase.
        QCOMPARE(mx.names.size(), 3);
    }

    void cancelledJobsReportNothing()
    {
        QObject owner;
        int reports = 0;
        CNetworkCheckArray jobs(&owner,
                                {[&](const DnsCheckResult &) { ++reports; }, [&](const MxCheckResult &) { ++reports; },
                                 [&](const CNetworkTests &) { ++reports; }});
        for (int i = 0; i < 4; ++i)
            jobs.StartPing(QStringLiteral("lo.test"));
        jobs.StartDnsCheck(QStringLiteral("named.test"), QStringLiteral("named.test"));
        jobs.StartMxCheck(QStringLiteral("multi.test"));
        // CancelAll empties the list at once, with no waiting, as the next check shows.
        jobs.CancelAll();
        QVERIFY(!jobs.anyRunning());
        // Any report already posted before the cancel would be delivered here, so the count of 0
        // shows that cancelled jobs never reach a callback.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(reports, 0);
        // The list takes new jobs afterwards.
        QVERIFY(jobs.StartPing(QStringLiteral("lo.test")));
        QTRY_COMPARE(reports, 1);
    }
};

QUINTOR_TEST(TestNetworkChecks)
#include "test_network_checks.moc"
