/*
 * Qt Test cases for the platform layer: Windows-1252 conversion and the rule for decoding imported
 * text, OLE day numbers and the settable clock, and the blocking TCP socket with its IPv4 name
 * lookup. Each class is a QObject whose private slots QtTest runs as test functions, and each
 * _data slot fills the rows that its matching slot reads with QFETCH. The TCP tests talk to a
 * whois test server on loopback that each test starts for itself. The lookup test also needs a
 * dnsmasq server, which QUINTOR_REQUIRE_DNSMASQ skips or fails when it is missing.
 */
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/dns_resolver.h"
#include "platform/ole_date.h"
#include "platform/tcp_client.h"
#include "test_main.h"
#include "dnsmasq_server.h"
#include "whois_test_server.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace quintor;

// Each row is checked in both directions, so every row must map one to one. The last row requires
// a byte with no assigned character to become the code point of the same value and to come back
// unchanged.
class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void windows1252BothWays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("abc XYZ 09") << QStringLiteral("abc XYZ 09");
        QTest::newRow("euro and quotes") << QByteArray("\x80\x93q\x94") << QStringLiteral("\u20ac\u201cq\u201d");
        QTest::newRow("latin-1 range") << QByteArray("caf\xe9 \xfc") << QStringLiteral("caf\u00e9 \u00fc");
        QTest::newRow("undefined byte keeps its value") << QByteArray("\x81") << QStringLiteral("\u0081");
    }
    void windows1252BothWays()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(fromAnsi(bytes), text);
        QCOMPARE(toAnsi(text), bytes);
    }

    // Each character outside the code page becomes one question mark, even one that takes a
    // surrogate pair in UTF-16. Five characters go in and five bytes come out.
    void unmappableBecomesQuestionMark()
    {
        QCOMPARE(toAnsi(QStringLiteral("a\u4e2db\U0001F600c")), QByteArray("a?b?c"));
    }

    // The rows fix the order of choices: a UTF-16LE mark comes first, then strict UTF-8 with any
    // mark dropped. Anything that fails strict UTF-8, such as overlong or cut-off sequences, is
    // read as 1252 byte by byte.
    void importedTextRule_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The explicit lengths keep the embedded zero bytes, where a plain C string would end.
        QTest::newRow("utf-16le with mark") << QByteArray("\xff\xfe" "a\0\xe9\0", 6) << QStringLiteral("a\u00e9");
        // A lone trailing byte after UTF-16LE text is dropped and is not decoded.
        QTest::newRow("utf-16le odd byte dropped") << QByteArray("\xff\xfe" "a\0b", 5) << QStringLiteral("a");
        QTest::newRow("valid utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
        QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbfok") << QStringLiteral("ok");
        QTest::newRow("not utf-8 is 1252") << QByteArray("caf\xe9\x80") << QStringLiteral("caf\u00e9\u20ac");
        QTest::newRow("overlong utf-8 is 1252") << QByteArray("\xc0\xaf") << QStringLiteral("\u00c0\u00af");
        QTest::newRow("cut utf-8 is 1252") << QByteArray("ab\xe2\x82") << QStringLiteral("ab\u00e2\u201a");
    }
    void importedTextRule()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeImportedText(bytes), text);
    }
};

class TestOleDate : public QObject
{
    Q_OBJECT

private slots:
    // Days are counted from midnight of 1899-12-30, and the time of day is the fraction. For
    // example, 1900-01-01 is two whole days later, and noon adds 0.5.
    void daysSinceTheEpoch_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<double>("days");
        QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("1900-01-01") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 2.0;
        QTest::newRow("noon 2010-05-12") << QDateTime(QDate(2010, 5, 12), QTime(12, 0)) << 40310.5;
        // Before the epoch the day part goes negative, but the time of day keeps a positive
        // fraction. So 06:00 on the 29th is -1 day plus 0.25, written -1.25, not the -0.75 that a
        // linear count would give.
        QTest::newRow("before the epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    }
    void daysSinceTheEpoch()
    {
        QFETCH(QDateTime, moment);
        QFETCH(double, days);
        const OleDateTime d = OleDateTime::fromDateTime(moment);
        QVERIFY(d.isValid());
        QCOMPARE(d.value, days);
        // The conversion has to round-trip exactly back to the same QDateTime.
        QCOMPARE(d.toDateTime(), moment);
    }

    void calendarIsChecked()
    {
        // An impossible date is marked Invalid and does not roll over into March. 2012 is a leap
        // year, so its 29 February is Valid.
        QCOMPARE(OleDateTime::fromYmdHms(2010, 2, 30).status, OleDateTime::Invalid);
        QCOMPARE(OleDateTime::fromYmdHms(2012, 2, 29).status, OleDateTime::Valid);
        QVERIFY(OleDateTime::null().isNull());
        QVERIFY(!OleDateTime::invalid().toDateTime().isValid());
    }

    // Clock is process-wide static state, so the test resets it before leaving and later tests see
    // real time again.
    void clockCanBeFixedAndAdvanced()
    {
        const QDateTime t(QDate(2030, 1, 2), QTime(3, 4, 5));
        Clock::setFixed(t);
        QCOMPARE(Clock::now(), t);
        Clock::advance(1500);
        QCOMPARE(Clock::now(), t.addMSecs(1500));
        // OleDateTime::now reads the same clock, so it follows the fixed and advanced time too.
        QCOMPARE(OleDateTime::now().toDateTime(), t.addMSecs(1500));
        Clock::reset();
        QVERIFY(qAbs(Clock::now().msecsTo(QDateTime::currentDateTime())) < 60000);
    }
};

class TestTcpClient : public QObject
{
    Q_OBJECT

private slots:
    void talksToALoopbackServer()
    {
        test::WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("hello\r\n");
        TcpSocket s;
        QVERIFY(s.connectTo("127.0.0.1", server.port(), 2000));
        QVERIFY(s.sendAll("query\r\n"));
        char buf[64];
        QByteArray got;
        qint64 n;
        // receive returns a byte count, 0 once the peer has closed, or -1 on error. The loop reads
        // until it gets one of the last two.
        while ((n = s.receive(buf, sizeof buf)) > 0)
            got.append(buf, n);
        QCOMPARE(n, qint64(0)); // closed by the peer
        QCOMPARE(got, QByteArray("hello\r\n"));
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"query\r\n"});
    }

    void receiveTimesOut()
    {
        test::WhoisTestServer server;
        QVERIFY(server.start());
        // A silent server accepts but never answers, so receive must give up and return -1. EAGAIN
        // and EWOULDBLOCK may be the same value or differ, so both are accepted.
        server.setBehaviour(test::WhoisTestServer::Behaviour::Silent);
        TcpSocket s;
        QVERIFY(s.connectTo("localhost", server.port(), 200));
        QVERIFY(s.sendAll("q\n"));
        char buf[16];
        QCOMPARE(s.receive(buf, sizeof buf), qint64(-1));
        QVERIFY(s.lastError() == EAGAIN || s.lastError() == EWOULDBLOCK);
    }

    void connectIsBoundedByTheTimeout()
    {
        // A listener that never accepts: once its queue is full the kernel drops further
        // handshakes, like a host that does not answer.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        QCOMPARE(::listen(fd, 0), 0);
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
        const quint16 port = ntohs(sa.sin_port);
        // The sockets are kept alive in fillers so their pending handshakes keep the listen queue
        // full.
        std::vector<std::unique_ptr<TcpSocket>> fillers;
        bool timedOut = false;
        // At most eight attempts are made. The first one that cannot connect within 300 ms must
        // fail with ETIMEDOUT and ends the loop. If all eight connect, the test fails.
        for (int i = 0; i < 8 && !timedOut; ++i) {
            auto s = std::make_unique<TcpSocket>();
            if (!s->connectTo("127.0.0.1", port, 300)) {
                QCOMPARE(s->lastError(), ETIMEDOUT);
                timedOut = true;
            }
            fillers.push_back(std::move(s));
        }
        ::close(fd);
        QVERIFY(timedOut);
    }

    void failuresAreReported()
    {
        // A port nobody listens on.
        test::WhoisTestServer probe;
        // Starting and then stopping a probe server yields a port number that no one is listening
        // on.
        QVERIFY(probe.start());
        const quint16 port = probe.port();
        probe.stop();
        TcpSocket s;
        QVERIFY(!s.connectTo("127.0.0.1", port, 1000));
        QCOMPARE(s.lastError(), ECONNREFUSED);
        QVERIFY(!s.isOpen());

        quint32 addr = 0;
        // Unknown names are asked of a loopback name server, never of the machine's own.
        test::DnsmasqServer dns;
        QUINTOR_REQUIRE_DNSMASQ(dns);
        QVERIFY(setDnsServerOverride(dns.hostPort()));
        QVERIFY(!resolveIPv4("no-such-host.test", &addr));
        // An empty string clears the override, so the lookups below use the default path again.
        setDnsServerOverride(QString());
        QVERIFY(!resolveIPv4("", &addr));
        // A dotted IPv4 literal resolves, and ipv4ToText prints it back unchanged.
        QVERIFY(resolveIPv4("127.0.0.9", &addr));
        QCOMPARE(ipv4ToText(addr), QStringLiteral("127.0.0.9"));
    }
};

QUINTOR_TEST(TestCodePage)
QUINTOR_TEST(TestOleDate)
QUINTOR_TEST(TestTcpClient)
#include "test_platform_misc.moc"
