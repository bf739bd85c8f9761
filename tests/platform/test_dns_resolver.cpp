/*
 * Tests the DNS resolver functions resolveA, resolveIPv4, reverseName and lookupMx against a
 * dnsmasq instance, and against a small crafted UDP server that returns hand-made answer sections.
 * The server address is set with setDnsServerOverride before each test and restored at the end, so
 * each lookup is sent to a server the test controls. Other cases cover how the override text is
 * parsed, how lookups fail when the server is unreachable or silent, how concurrent lookups
 * behave, and how the override is taken from the QUINTOR_DNS_SERVER variable in a child process.
 */
#include "dnsmasq_server.h"
#include "platform/dns_resolver.h"
#include "platform/tcp_client.h"
#include "test_main.h"

#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>

#include <algorithm>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <atomic>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quintor;
using quintor::test::DnsmasqServer;

namespace {

// inet_addr gives the address in network byte order, which is the form resolveA returns and
// reverseName takes.
quint32 address(const char *dotted)
{
    return inet_addr(dotted);
}

// Joins "preference host" pairs with commas, so {10, mx1.test} and {20, mx2.test} give "10
// mx1.test,20 mx2.test". An empty list gives an empty string, which the tests use to mean no
// records.
QString mxText(const QList<MxRecord> &records)
{
    QStringList parts;
    for (const MxRecord &r : records)
        parts << QString::number(r.preference) + u' ' + r.host;
    return parts.join(u',');
}

// A loopback UDP port that nobody listens on (bound for a moment, then released).
quint16 closedUdpPort()
{
    // Binding with port zero lets the system choose a free port, which getsockname reads back
    // before the socket is closed.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// Big-endian, as DNS fields are: u16(0x1234) gives the bytes 0x12, 0x34.
QByteArray u16(quint16 v)
{
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v >> 8);
    b[1] = static_cast<char>(v & 0xff);
    return b;
}

// A name in wire form ("a.test" -> 1 a 4 test 0).
QByteArray wireName(const QByteArray &dotted)
{
    QByteArray out;
    for (const QByteArray &label : dotted.split('.')) {
        out += static_cast<char>(label.size());
        out += label;
    }
    return out + '\0';
}

const QByteArray kQueriedName("alias.test");
// The question's name, by a pointer to it at offset 12 of the message.
const QByteArray kQuestionName("\xc0\x0c", 2);

// Owner name, type, class IN, a TTL of 60 seconds written as two 16-bit halves 0 and 60, the data
// length, then the data.
QByteArray record(const QByteArray &owner, quint16 type, const QByteArray &rdata)
{
    return owner + u16(type) + u16(ns_c_in) + u16(0) + u16(60) + u16(static_cast<quint16>(rdata.size())) + rdata;
}

QByteArray aRecord(const QByteArray &owner, const char *dotted)
{
    // The four bytes of the address are copied in memory order, which is already network order
    // because inet_addr returns it that way.
    const quint32 a = address(dotted);
    return record(owner, ns_t_a, QByteArray(reinterpret_cast<const char *>(&a), 4));
}

// The owner is always the question's name. The data is the preference followed by the exchanger
// name exactly as given, so rows can pass compressed or malformed names.
QByteArray mxRecord(int preference, const QByteArray &exchanger)
{
    return record(kQuestionName, ns_t_mx, u16(static_cast<quint16>(preference)) + exchanger);
}

// A name server that answers every question with the answer section it is given, echoing
// the question so that the resolver accepts the reply. It stands in for a broken or hostile
// server whose replies dnsmasq would never produce.
class CraftedDnsServer
{
public:
    // The socket is bound to a free loopback port, and the serving thread starts only after m_port
    // and m_fd are set.
    CraftedDnsServer()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The poll timeout in serve bounds how long join waits after m_stopping is set. The socket is
    // closed only after the thread has exited.
    ~CraftedDnsServer()
    {
        m_stopping = true;
        m_thread.join();
        ::close(m_fd);
    }

    QString hostPort() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }
    // The answer count is stored apart from the records, so a row can claim more records than it
    // sends.
    void setAnswer(int count, const QByteArray &records)
    {
        QMutexLocker lock(&m_mutex);
        m_count = count;
        m_records = records;
    }

private:
    void serve()
    {
        while (!m_stopping) {
            pollfd p{m_fd, POLLIN, 0};
            // The 50 ms poll timeout makes the loop check m_stopping again even when no query
            // arrives.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[1500];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
            // Shorter than the 12-byte DNS header, so there is no question to echo.
            if (n < 12)
                continue;
            const QByteArray query(buf, n);
            // Walks the question's labels by their length bytes. For "alias.test": 12 + 6 = 18, 18
            // + 5 = 23, the zero is at 23, and end becomes 28.
            qsizetype end = 12;
            while (end < query.size() && query.at(end) != 0)
                end += 1 + static_cast<unsigned char>(query.at(end));
            end += 5; // the closing zero, type and class
            // A question that runs past the received bytes gets no reply.
            if (end > query.size())
                continue;
            // Held while building the reply so that setAnswer on the test thread cannot change the
            // count and records in between.
            QMutexLocker lock(&m_mutex);
            // The reply copies the query's ID and uses fixed flag and question-count bytes. Then
            // come the answer count from setAnswer, zeros for the two remaining counts, the echoed
            // question, and the crafted records.
            const QByteArray reply = query.left(2) + QByteArray("\x81\x80\x00\x01", 4) +
                                     u16(static_cast<quint16>(m_count)) + QByteArray(4, '\0') +
                                     query.mid(12, end - 12) + m_records;
            ::sendto(m_fd, reply.constData(), static_cast<size_t>(reply.size()), 0, reinterpret_cast<sockaddr *>(&from),
                     len);
        }
    }

    int m_fd = -1;
    quint16 m_port = 0;
    // Set by the destructor on the test thread and read by serve on its own thread, hence atomic.
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    // Guards m_count and m_records, which setAnswer writes and serve reads.
    QMutex m_mutex;
    int m_count = 0;
    QByteArray m_records;
};

} // namespace

class TestDnsResolver : public QObject
{
    Q_OBJECT

    DnsmasqServer m_dns;
    // The override in force before this class ran, restored in cleanupTestCase.
    QString m_serverBefore;

private slots:
    void initTestCase()
    {
        // Saved before any test changes the override, so cleanupTestCase can put it back.
        m_serverBefore = dnsServerOverride();
        m_dns.addAddress(QStringLiteral("alpha.test"), QStringLiteral("127.0.0.3"));
        m_dns.addWildcard(QStringLiteral("wild.test"), QStringLiteral("127.0.0.9"));
        m_dns.addHostRecord(QStringLiteral("target.test"), QStringLiteral("127.0.0.20"));
        m_dns.addCname(QStringLiteral("alias.test"), QStringLiteral("target.test"));
        m_dns.addCname(QStringLiteral("alias2.test"), QStringLiteral("alias.test"));
        m_dns.addHostRecord(QStringLiteral("v6only.test"), QStringLiteral("::1"));
        m_dns.addTxt(QStringLiteral("txtonly.test"), QStringLiteral("no address here"));
        // The mail records are added out of preference order; mailExchangers sorts what it gets
        // before comparing.
        m_dns.addMx(QStringLiteral("multi.test"), QStringLiteral("mx2.test"), 20);
        m_dns.addMx(QStringLiteral("multi.test"), QStringLiteral("mx1.test"), 10);
        m_dns.addMx(QStringLiteral("multi.test"), QStringLiteral("mx3.test"), 30);
        m_dns.addHostRecord(QStringLiteral("mx1.test"), QStringLiteral("127.0.0.31"));
        m_dns.addHostRecord(QStringLiteral("mx2.test"), QStringLiteral("127.0.0.32"));
        m_dns.addMx(QStringLiteral("single.test"), QStringLiteral("mail.single.test"), 5);
        m_dns.addPtr(QStringLiteral("127.0.0.4"), QStringLiteral("reverse.test"));
        // localhost gets an address here that differs from the system's, so
        // switchingTheServerOffUsesTheSystemAgain can tell which resolver answered.
        m_dns.addAddress(QStringLiteral("localhost"), QStringLiteral("127.0.0.77"));
        QUINTOR_REQUIRE_DNSMASQ(m_dns);
    }

    // Runs before every test because several tests point the override elsewhere or set it to
    // unusable text.
    void init() { QVERIFY(setDnsServerOverride(m_dns.hostPort())); }

    void cleanupTestCase()
    {
        setDnsServerOverride(m_serverBefore);
        m_dns.stop();
    }

    void resolvesAddresses_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("error");
        QTest::newRow("address record") << QByteArray("alpha.test") << true << QStringLiteral("127.0.0.3") << 0;
        QTest::newRow("letter case and trailing dot")
            << QByteArray("ALPHA.Test.") << true << QStringLiteral("127.0.0.3") << 0;
        QTest::newRow("wildcard zone, deep name")
            << QByteArray("www.deep.wild.test") << true << QStringLiteral("127.0.0.9") << 0;
        QTest::newRow("wildcard zone, apex") << QByteArray("wild.test") << true << QStringLiteral("127.0.0.9") << 0;
        QTest::newRow("cname") << QByteArray("alias.test") << true << QStringLiteral("127.0.0.20") << 0;
        QTest::newRow("chain of two cnames") << QByteArray("alias2.test") << true << QStringLiteral("127.0.0.20") << 0;
        // A dotted address is returned as is, without a query.
        QTest::newRow("dotted address") << QByteArray("127.0.0.200") << true << QStringLiteral("127.0.0.200") << 0;
        QTest::newRow("no such name") << QByteArray("nosuch.test") << false << QString() << int(EAI_NONAME);
        QTest::newRow("only an IPv6 address") << QByteArray("v6only.test") << false << QString() << int(EAI_NODATA);
        QTest::newRow("only a text record") << QByteArray("txtonly.test") << false << QString() << int(EAI_NODATA);
        // The server refuses names outside its zones, and that is reported as EAI_AGAIN, not as a
        // missing name.
        QTest::newRow("outside the server's zones is refused, not missing")
            << QByteArray("outside.example") << false << QString() << int(EAI_AGAIN);
        // Empty names, empty labels, labels over the 63-byte DNS limit and names with an embedded
        // zero byte are refused with EAI_NONAME.
        QTest::newRow("empty") << QByteArray() << false << QString() << int(EAI_NONAME);
        QTest::newRow("empty label") << QByteArray("a..test") << false << QString() << int(EAI_NONAME);
        QTest::newRow("label of 64 bytes") << (QByteArray(64, 'a') + ".test") << false << QString() << int(EAI_NONAME);
        QTest::newRow("zero byte") << QByteArray("alpha.test\0x", 12) << false << QString() << int(EAI_NONAME);
    }
    void resolvesAddresses()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, found);
        QFETCH(QString, address);
        QFETCH(int, error);
        // Sentinels show that a failed lookup leaves the result untouched and always sets the
        // error.
        const quint32 untouched = 0xdeadbeef;
        quint32 result = untouched;
        int err = 12345;
        QCOMPARE(resolveA(name, &result, &err), found);
        if (found) {
            QCOMPARE(ipv4ToText(result), address);
        } else {
            QCOMPARE(err, error);
            QCOMPARE(result, untouched);
        }
    }

    void connectsResolveThroughTheSetServer()
    {
        quint32 result = 0;
        // resolveIPv4 goes through the same override as resolveA, so the CNAME is followed by
        // dnsmasq.
        QVERIFY(resolveIPv4("alias.test", &result));
        QCOMPARE(ipv4ToText(result), QStringLiteral("127.0.0.20"));
    }

    void reverseNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("pointer record") << QStringLiteral("127.0.0.4") << QStringLiteral("reverse.test");
        QTest::newRow("from a host record") << QStringLiteral("127.0.0.20") << QStringLiteral("target.test");
        QTest::newRow("none") << QStringLiteral("127.0.0.99") << QString();
    }
    void reverseNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QString host = QStringLiteral("untouched");
        // Qualified because the fetched QString named address hides the file's address function.
        const bool found = reverseName(::address(address.toLatin1().constData()), &host);
        QCOMPARE(found, !name.isEmpty());
        // On failure the output string must keep its old value.
        QCOMPARE(host, found ? name : QStringLiteral("untouched"));
    }

    void mailExchangers_data()
    {
        QTest::addColumn<QByteArray>("domain");
        QTest::addColumn<QString>("sorted");
        QTest::newRow("three preferences")
            << QByteArray("multi.test") << QStringLiteral("10 mx1.test,20 mx2.test,30 mx3.test");
        QTest::newRow("one") << QByteArray("SINGLE.test") << QStringLiteral("5 mail.single.test");
        QTest::newRow("name without mail records") << QByteArray("target.test") << QString();
        QTest::newRow("no such name") << QByteArray("nosuch.test") << QString();
        QTest::newRow("invalid name") << QByteArray("a..test") << QString();
    }
    void mailExchangers()
    {
        QFETCH(QByteArray, domain);
        QFETCH(QString, sorted);
        // Pre-filled so the test can see that lookupMx clears the list before filling it, or
        // leaves it empty on failure.
        QList<MxRecord> records{{1, QStringLiteral("left over")}};
        QCOMPARE(lookupMx(domain, &records), !sorted.isEmpty());
        // lookupMx keeps the answer order, as mailExchangerAnswers shows, so the list is sorted
        // before comparing.
        std::sort(records.begin(), records.end(),
                  [](const MxRecord &a, const MxRecord &b) { return a.preference < b.preference; });
        QCOMPARE(mxText(records), sorted);
    }

    void switchingTheServerOffUsesTheSystemAgain()
    {
        // dnsmasq gives localhost another address than the system's hosts file does, so the
        // answer shows who was asked without sending anything beyond this machine.
        quint32 result = 0;
        QVERIFY(resolveA("localhost", &result));
        QCOMPARE(ipv4ToText(result), QStringLiteral("127.0.0.77"));
        QCOMPARE(dnsServerOverride(), m_dns.hostPort());

        QVERIFY(setDnsServerOverride(QString()));
        QCOMPARE(dnsServerOverride(), QString());
        QVERIFY(resolveA("localhost", &result));
        // With the override cleared, the system's resolver gives localhost its usual address.
        QCOMPARE(ipv4ToText(result), QStringLiteral("127.0.0.1"));

        QVERIFY(setDnsServerOverride(m_dns.hostPort()));
        QVERIFY(resolveA("localhost", &result));
        QCOMPARE(ipv4ToText(result), QStringLiteral("127.0.0.77"));
    }

    void serverTextForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("address and port") << QStringLiteral("127.0.0.1:5353") << true;
        QTest::newRow("address alone means port 53") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("blanks around") << QStringLiteral(" 127.0.0.1:53 ") << true;
        QTest::newRow("host name") << QStringLiteral("localhost:53") << false;
        QTest::newRow("IPv6") << QStringLiteral("[::1]:53") << false;
        QTest::newRow("port 0") << QStringLiteral("127.0.0.1:0") << false;
        QTest::newRow("port too large") << QStringLiteral("127.0.0.1:65536") << false;
        QTest::newRow("port not a number") << QStringLiteral("127.0.0.1:dns") << false;
        QTest::newRow("missing port") << QStringLiteral("127.0.0.1:") << false;
    }
    void serverTextForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Valid texts return at once; init sets the test server again before the next row.
        QCOMPARE(setDnsServerOverride(text), valid);
        if (valid)
            return;
        // A server that cannot be used makes lookups fail; they never go to the system instead.
        QCOMPARE(dnsServerOverride(), text);
        quint32 result = 0;
        int err = 0;
        QVERIFY(!resolveA("localhost", &result, &err));
        QCOMPARE(err, int(EAI_FAIL));
        QString host;
        QVERIFY(!reverseName(address("127.0.0.1"), &host));
        QList<MxRecord> records;
        QVERIFY(!lookupMx("localhost", &records));
        // A dotted address still resolves, since it needs no server.
        QVERIFY(resolveA("127.0.0.5", &result));
    }

    void deadServerFailsInsteadOfHanging_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("nothing listens") << false;
        QTest::newRow("server never answers") << true;
    }
    void deadServerFailsInsteadOfHanging()
    {
        QFETCH(bool, silent);
        // A bound socket that never reads is what a name server lost behind a firewall looks
        // like; a closed port is refused at once.
        int silentFd = -1;
        // A closed port by default. For the silent case it is replaced by the port of a socket
        // that is bound but never read.
        quint16 port = closedUdpPort();
        if (silent) {
            silentFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof sa;
            QCOMPARE(::bind(silentFd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
            ::getsockname(silentFd, reinterpret_cast<sockaddr *>(&sa), &len);
            port = ntohs(sa.sin_port);
        }
        // Closes the silent socket on every exit, including an early return from a failed QCOMPARE
        // or QVERIFY.
        const auto closeSilent = qScopeGuard([silentFd] {
            if (silentFd >= 0)
                ::close(silentFd);
        });
        QVERIFY(setDnsServerOverride(QStringLiteral("127.0.0.1:") + QString::number(port)));

        quint32 result = 0;
        int err = 0;
        // Both a refused port and a silent server must end in EAI_AGAIN rather than blocking.
        QVERIFY(!resolveA("alpha.test", &result, &err));
        QCOMPARE(err, int(EAI_AGAIN));
        QList<MxRecord> records;
        QVERIFY(!lookupMx("multi.test", &records));
        // A failed lookup leaves the list empty.
        QVERIFY(records.isEmpty());
        QString host;
        QVERIFY(!reverseName(address("127.0.0.4"), &host));
        // A dotted address needs no server at all.
        QVERIFY(resolveA("127.0.0.5", &result));
        QCOMPARE(ipv4ToText(result), QStringLiteral("127.0.0.5"));
    }

    void brokenAddressAnswers_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("error");
        const QByteArray target = wireName("target.test");
        const QByteArray other = wireName("other.test");
        // A CNAME from the question to target.test, then an A record for target.test with its name
        // written out; the chain is followed to 127.0.0.20.
        QTest::newRow("well formed cname and address, for contrast")
            << 2 << (record(kQuestionName, ns_t_cname, target) + aRecord(target, "127.0.0.20"))
            << QStringLiteral("127.0.0.20") << 0;
        QTest::newRow("no records") << 0 << QByteArray() << QString() << int(EAI_NODATA);
        // An A record with 3 data bytes is not used, so the name has no address.
        QTest::newRow("address of three bytes")
            << 1 << record(kQuestionName, ns_t_a, QByteArray("\x7f\0\0", 3)) << QString() << int(EAI_NODATA);
        // An A record for a name other than the one asked is ignored.
        QTest::newRow("address of another name") << 1 << aRecord(other, "127.0.0.21") << QString() << int(EAI_NODATA);
        QTest::newRow("cname chain leads elsewhere")
            << 2 << (record(kQuestionName, ns_t_cname, target) + aRecord(other, "127.0.0.21")) << QString()
            << int(EAI_NODATA);
        // A CNAME pointing at its own owner is a loop and fails with EAI_FAIL rather than an
        // address.
        QTest::newRow("cname to itself") << 2
                                         << (record(kQuestionName, ns_t_cname, kQuestionName) +
                                             aRecord(kQuestionName, "127.0.0.22"))
                                         << QString() << int(EAI_FAIL);
        // The record follows the header and the question; its data is a pointer to itself.
        const int rdataOffset = 12 + static_cast<int>(wireName(kQueriedName).size()) + 4 + 2 + 10;
        // The data is a compression pointer to offset 40, which is the pointer itself, so reading
        // the name must stop with EAI_FAIL.
        QTest::newRow("compression loop in cname target")
            << 1 << record(kQuestionName, ns_t_cname, QByteArray("\xc0") + static_cast<char>(rdataOffset)) << QString()
            << int(EAI_FAIL);
        QTest::newRow("compression pointer past the end")
            << 1 << record(kQuestionName, ns_t_cname, QByteArray("\xc0\xff", 2)) << QString() << int(EAI_FAIL);
        // The header claims two answers, but only one is sent.
        QTest::newRow("more records counted than sent")
            << 2 << aRecord(kQuestionName, "127.0.0.23") << QString() << int(EAI_FAIL);
        // The 12 bytes are the 2-byte owner pointer and the 10 fixed fields. The length says 4
        // data bytes follow, but none do.
        QTest::newRow("record cut short")
            << 1 << aRecord(kQuestionName, "127.0.0.24").left(12) << QString() << int(EAI_FAIL);
    }
    void brokenAddressAnswers()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, records);
        QFETCH(QString, address);
        QFETCH(int, error);
        // A new server per row, so each row's answer is the only one it can send.
        CraftedDnsServer server;
        server.setAnswer(count, records);
        QVERIFY(setDnsServerOverride(server.hostPort()));
        quint32 result = 0;
        int err = 0;
        // kQueriedName is resolved, so the question pointer in the crafted records refers to
        // alias.test.
        QCOMPARE(resolveA(kQueriedName, &result, &err), !address.isEmpty());
        if (!address.isEmpty())
            QCOMPARE(ipv4ToText(result), address);
        else
            QCOMPARE(err, error);
    }

    void mailExchangerAnswers_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("expected");
        // Preferences are listed out of order and must come back in that same order.
        QTest::newRow("answer order, not preference order")
            << 3
            << (mxRecord(30, wireName("c.test")) + mxRecord(10, wireName("a.test")) + mxRecord(20, wireName("b.test")))
            << QStringLiteral("30 c.test,10 a.test,20 b.test");
        // lookupMx asks for example.test, so the pointer to offset 12 completes "mail" as
        // "mail.example.test".
        QTest::newRow("exchanger compressed against the question")
            << 1 << mxRecord(7, QByteArray("\x04mail\xc0\x0c", 7)) << QStringLiteral("7 mail.example.test");
        QTest::newRow("other records skipped")
            << 2 << (aRecord(kQuestionName, "127.0.0.1") + mxRecord(1, wireName("m.test")))
            << QStringLiteral("1 m.test");
        // Two data bytes hold only the preference, with no room for a name, so the record is
        // dropped.
        QTest::newRow("data too short for an exchanger") << 1 << record(kQuestionName, ns_t_mx, u16(10)) << QString();
        // The first record's name has no closing zero within its 7 data bytes, so it is dropped
        // and only the second record is kept.
        QTest::newRow("exchanger runs past its record")
            << 2
            << (record(kQuestionName, ns_t_mx, u16(10) + QByteArray("\x04mail", 5)) + mxRecord(2, wireName("n.test")))
            << QStringLiteral("2 n.test");
        // An exchanger that is just the root name yields no mail record, and the lookup returns
        // false.
        QTest::newRow("null exchanger means no mail") << 1 << mxRecord(0, QByteArray(1, '\0')) << QString();
    }
    void mailExchangerAnswers()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, records);
        QFETCH(QString, expected);
        CraftedDnsServer server;
        server.setAnswer(count, records);
        QVERIFY(setDnsServerOverride(server.hostPort()));
        QList<MxRecord> out;
        QCOMPARE(lookupMx("example.test", &out), !expected.isEmpty());
        QCOMPARE(mxText(out), expected);
    }

    void manyThreadsAtOnce()
    {
        // Worker threads count failures here rather than using QCOMPARE; the total is checked on
        // the test thread after every thread has joined.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        // 8 threads times 25 rounds times 5 lookups gives 1000 lookups against one resolver at
        // once.
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&wrong] {
                for (int i = 0; i < 25; ++i) {
                    quint32 a = 0;
                    if (!resolveA("alpha.test", &a) || ipv4ToText(a) != QStringLiteral("127.0.0.3"))
                        ++wrong;
                    if (!resolveA("alias2.test", &a) || ipv4ToText(a) != QStringLiteral("127.0.0.20"))
                        ++wrong;
                    int err = 0;
                    if (resolveA("nosuch.test", &a, &err) || err != EAI_NONAME)
                        ++wrong;
                    QList<MxRecord> mx;
                    if (!lookupMx("multi.test", &mx) || mx.size() != 3)
                        ++wrong;
                    QString host;
                    if (!reverseName(address("127.0.0.4"), &host) || host != QStringLiteral("reverse.test"))
                        ++wrong;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
    }
};

// The server named in QUINTOR_DNS_SERVER is honoured. The variable is read once per process,
// so the check runs in a child process that starts with it set.
class TestDnsServerFromEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void usesTheServerNamedInTheEnvironment()
    {
        // The child branch: the environment was set before the process started, so the override
        // was read from it.
        if (qEnvironmentVariableIsSet("QUINTOR_DNS_TEST_CHILD")) {
            QCOMPARE(dnsServerOverride(), qEnvironmentVariable("QUINTOR_DNS_SERVER"));
            quint32 result = 0;
            QVERIFY(resolveA("alpha.test", &result));
            QCOMPARE(ipv4ToText(result), QStringLiteral("127.0.0.3"));
            return;
        }
        DnsmasqServer dns;
        dns.addAddress(QStringLiteral("alpha.test"), QStringLiteral("127.0.0.3"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUINTOR_DNS_SERVER"), dns.hostPort());
        env.insert(QStringLiteral("QUINTOR_DNS_TEST_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The same test binary is run again, limited by -class to this class.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-class"), QStringLiteral("TestDnsServerFromEnvironment")});
        // -1 waits with no timeout.
        QVERIFY(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        // The channels are merged, so the child's failure messages appear in this test's failure
        // message.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }
};

QUINTOR_TEST(TestDnsResolver)
QUINTOR_TEST(TestDnsServerFromEnvironment)
#include "test_dns_resolver.moc"
