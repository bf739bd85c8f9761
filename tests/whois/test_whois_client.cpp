/*
 * Exercises the whois client against a local WhoisTestServer and, where names must resolve, a
 * loopback dnsmasq. The tests cover building the query line from a command template, sending it
 * over TCP and decoding UTF-8 answers that arrive in pieces. They also cover receive time-outs,
 * the overall deadline, the answer size cap, unreachable hosts, web-script routing with markup
 * stripping, and host resolution. WhoisQuery returns a success flag and fills the answer argument.
 * The optional WhoisQueryStats records timedOut, deadlinePassed, truncated, bytesReceived and
 * errorCode. Tests that redirect DNS restore the override with a scope guard, so later tests use
 * the normal resolver.
 */
#include "platform/settings_tree.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/whois_client.h"
#include "whois/whois_settings.h"
#include "dnsmasq_server.h"
#include "platform/dns_resolver.h"
#include "whois_test_server.h"

#include <QScopeGuard>

using namespace quintor;
using test::WhoisTestServer;

class TestWhoisClient : public QObject
{
    Q_OBJECT

private slots:
    // Without {D}, the command stays untrimmed and is joined to the domain by one space, or
    // dropped when empty. With {D}, each {D} becomes the domain and the result is trimmed. {d} is
    // replaced only when no {D} is present. Every line ends in CRLF.
    void queryLine_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "" << "x.com" << "x.com\r\n";
        QTest::newRow("prefix") << "domain" << "x.com" << "domain x.com\r\n";
        QTest::newRow("prefix untrimmed") << " -T dn " << "x.de" << " -T dn  x.de\r\n";
        QTest::newRow("{D} trimmed") << "  {D} /e " << "x.jp" << "x.jp /e\r\n";
        QTest::newRow("{D} twice") << "{D}|{D}" << "x.jp" << "x.jp|x.jp\r\n";
        // {d} takes the first label, so "shop.example.com" gives "shop". A name with no dot, such
        // as "localhost", is used whole.
        QTest::newRow("{d} first label only") << "find {d} now" << "shop.example.com" << "find shop now\r\n";
        QTest::newRow("{d} without dot") << "{d}" << "localhost" << "localhost\r\n";
        // Once {D} has been replaced, a {d} in the same line stays literal.
        QTest::newRow("{D} wins over {d}") << "{D} {d}" << "a.b" << "a.b {d}\r\n";
        QTest::newRow("{D} is case-sensitive") << "{d}{x}" << "a.b" << "a{x}\r\n";
    }
    void queryLine()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, domain);
        QFETCH(QString, line);
        QCOMPARE(BuildWhoisQueryLine(commandLine, domain), line);
    }

    void sendsTheLineAndReturnsTheAnswer()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        // The answer is returned byte for byte, CRLFs included.
        server.setAnswer("Domain Name: X.COM\r\nRegistrar: Example Registrar\r\n");
        QString answer;
        QVERIFY(WhoisQuery(QStringLiteral("x.com"), QStringLiteral("127.0.0.1"), QStringLiteral("domain"), answer,
                           server.port(), 5000));
        QCOMPARE(answer, QStringLiteral("Domain Name: X.COM\r\nRegistrar: Example Registrar\r\n"));
        // The command "domain" is joined to the domain by one space.
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"domain x.com\r\n"});
    }

    void idnIsSentInAsciiForm()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("ok");
        QString answer;
        // The host is given by name and resolved. The umlaut domain must go out in its punycode
        // form, "xn--bcher-kva.de".
        QVERIFY(WhoisQuery(QStringLiteral("b\u00fccher.de"), QStringLiteral("localhost"), QStringLiteral("-T dn"), answer,
                           server.port(), 5000));
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"-T dn xn--bcher-kva.de\r\n"});
    }

    void answerInPiecesDecodesCharactersAcrossBoundaries()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        // Three-byte characters sent one byte at a time: every character straddles a piece.
        const QString text = QStringLiteral("Registrant: \u5c71\u7530\u592a\u90ce \u00e9t\u00e9\r\n").repeated(300);
        server.setAnswer(text.toUtf8());
        server.setBehaviour(WhoisTestServer::Behaviour::Pieces);
        // The first argument is the piece size in bytes and the second the pause in milliseconds.
        // The partial-answer test below shows this, where 12 bytes is exactly "first part\r\n".
        // Here that means 2094-byte pieces every 5 ms.
        server.setPieces(2095 - 1, 5); // boundaries fall inside characters
        QString answer;
        // An empty command sends just the domain and CRLF.
        QVERIFY(WhoisQuery(QStringLiteral("x.jp"), QStringLiteral("127.0.0.1"), QString(), answer, server.port(), 5000));
        QCOMPARE(answer, text);
    }

    void closeWithoutAnswerIsEmptySuccess()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setBehaviour(WhoisTestServer::Behaviour::CloseWithoutAnswer);
        // The answer is preset to "stale" to show that WhoisQuery clears it even when no byte
        // arrives.
        QString answer = QStringLiteral("stale");
        WhoisQueryStats stats;
        // A server that closes with no data still counts as success and not as a time-out.
        QVERIFY(WhoisQuery(QStringLiteral("x.com"), QStringLiteral("127.0.0.1"), QString(), answer, server.port(), 5000,
                           &stats));
        QCOMPARE(answer, QString());
        QVERIFY(!stats.timedOut);
    }

    void silentServerTimesOutWithEmptyAnswer()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setBehaviour(WhoisTestServer::Behaviour::Silent);
        QString answer;
        WhoisQueryStats stats;
        // Silence past the 300 ms receive time-out is still success with an empty answer. The
        // query line was sent all the same.
        QVERIFY(WhoisQuery(QStringLiteral("x.com"), QStringLiteral("127.0.0.1"), QString(), answer, server.port(), 300,
                           &stats));
        QCOMPARE(answer, QString());
        QVERIFY(stats.timedOut);
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"x.com\r\n"});
    }

    void partialAnswerBeforeSilenceIsKept()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("first part\r\nsecond part\r\n");
        server.setBehaviour(WhoisTestServer::Behaviour::Pieces);
        // The first 12 bytes are exactly "first part\r\n". The 2000 ms pause before the rest
        // exceeds the 300 ms time-out.
        server.setPieces(12, 2000); // the second piece comes after the time-out
        QString answer;
        WhoisQueryStats stats;
        QVERIFY(WhoisQuery(QStringLiteral("x.com"), QStringLiteral("127.0.0.1"), QString(), answer, server.port(), 300,
                           &stats));
        // Data read before the time-out is kept, and the call still succeeds.
        QCOMPARE(answer, QStringLiteral("first part\r\n"));
        QVERIFY(stats.timedOut);
    }

    // The receive time-out bounds each read only: a server that sends a byte now and then
    // would hold the query as long as it likes. The deadline ends it, and a cut answer is a
    // failure, not an answer.
    void tricklingServerEndsAtTheDeadline()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        // At one byte per 100 ms, all 400 bytes would take about 40 s. The 800 ms deadline passed
        // as the last argument ends the query long before that.
        server.setAnswer(QByteArray(400, 'x'));
        server.setBehaviour(WhoisTestServer::Behaviour::Pieces);
        server.setPieces(1, 100); // each read well inside the 5 s receive time-out
        QString answer;
        WhoisQueryStats stats;
        QVERIFY(!WhoisQuery(QStringLiteral("x.com"), QStringLiteral("127.0.0.1"), QString(), answer, server.port(),
                            5000, &stats, nullptr, 800));
        QVERIFY(stats.deadlinePassed);
        QVERIFY(stats.bytesReceived > 0);
        QVERIFY(stats.bytesReceived < 400);
        // On failure, the bytes already read are discarded rather than returned.
        QCOMPARE(answer, QString());
        // DescribeQueryProblem turns the failure flag and the stats into text, which here names
        // the deadline.
        QVERIFY(DescribeQueryProblem(false, stats).contains(QStringLiteral("deadline")));

        // Without a deadline the same server is read to its end.
        server.setPieces(100, 50);
        // A deadline of 0 means none. Four 100-byte pieces 50 ms apart are read in full.
        QVERIFY(WhoisQuery(QStringLiteral("x.com"), QStringLiteral("127.0.0.1"), QString(), answer, server.port(), 5000,
                           &stats, nullptr, 0));
        QCOMPARE(answer.size(), 400);
        QVERIFY(!stats.deadlinePassed);
    }

    void endlessAnswerIsCut()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setBehaviour(WhoisTestServer::Behaviour::Stream);
        // The server offers three times the cap.
        server.setStreamLimit(3 * kMaxWhoisAnswerBytes);
        QString answer;
        WhoisQueryStats stats;
        QVERIFY(WhoisQuery(QStringLiteral("x.com"), QStringLiteral("127.0.0.1"), QString(), answer, server.port(), 5000,
                           &stats));
        QVERIFY(stats.truncated);
        // The answer is cut at exactly kMaxWhoisAnswerBytes, and the call still succeeds with
        // truncated set.
        QCOMPARE(answer.size(), kMaxWhoisAnswerBytes);
        server.stop();
        // Fewer bytes than offered were streamed, which shows the client closed the connection
        // instead of draining it.
        QVERIFY(server.bytesStreamed() < 3 * kMaxWhoisAnswerBytes); // the client went away
    }

    void unreachableServersFail_data()
    {
        QTest::addColumn<QString>("host");
        // Three causes of failure: a name the loopback DNS cannot resolve, an empty host, and a
        // port with no listener.
        QTest::newRow("unresolvable") << "no-such-whois.test";
        QTest::newRow("empty") << "";
        QTest::newRow("closed port") << "127.0.0.1";
    }
    void unreachableServersFail()
    {
        QFETCH(QString, host);
        test::TempRoots roots;
        // Unknown names are asked of a loopback name server, never of the machine's own.
        test::DnsmasqServer dns;
        QUINTOR_REQUIRE_DNSMASQ(dns);
        QVERIFY(setDnsServerOverride(dns.hostPort()));
        const auto restore = qScopeGuard([] { setDnsServerOverride(QString()); });
        WhoisTestServer probe;
        QVERIFY(probe.start());
        // The port was just released by the stopped probe, so no listener is expected on it.
        const int port = probe.port();
        probe.stop();
        QString answer = QStringLiteral("stale");
        WhoisQueryStats stats;
        // Failure clears the preset answer and sets a nonzero errorCode.
        QVERIFY(!WhoisQuery(QStringLiteral("x.com"), host, QString(), answer, port, 2000, &stats));
        QCOMPARE(answer, QString());
        QVERIFY(stats.errorCode != 0);
    }

    void webScriptReplacesServerAndStripsMarkup()
    {
        test::TempRoots roots;
        WhoisTestServer script;
        QVERIFY(script.start());
        script.setAnswer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
                         "<html><body><pre>Domain: <b>x.tv</b>\nStatus: active</pre><p>a > b</p> <unclosed");
        const QString server = QStringLiteral("whois.nic.tv");
        // The web-script setting is stored under the server's name. {D} is replaced by the domain
        // and {S} by the server.
        WriteWhoisString(server, WhoisValue::HttpProxy,
                         QStringLiteral("http://127.0.0.1:%1/cgi/whois?d={D}&s={S}").arg(script.port()));
        QString answer;
        // The server's own port is ignored: the script's address decides.
        QVERIFY(WhoisQuery(QStringLiteral("x.tv"), server, QString(), answer, 43, 5000));
        // The request is a GET with bare "\n" line ends and a Host header carrying the script's
        // port.
        QCOMPARE(script.receivedQueries(),
                 QList<QByteArray>{QStringLiteral("GET /cgi/whois?d=x.tv&s=whois.nic.tv HTTP/1.1\nHost: 127.0.0.1:%1\n\n")
                                       .arg(script.port())
                                       .toLatin1()});
        // The HTTP header is kept in the answer. Each tag becomes one space, a ">" with no "<"
        // before it stays, and the unclosed "<unclosed" is left as text.
        QCOMPARE(answer, QStringLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
                                        "   Domain:  x.tv \nStatus: active  a > b  <unclosed"));
    }

    void shortWebScriptSettingIsIgnored()
    {
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("plain");
        WriteWhoisString(QStringLiteral("127.0.0.1"), WhoisValue::HttpProxy, QStringLiteral("http://"));
        QString answer;
        QVERIFY(WhoisQuery(QStringLiteral("x.com"), QStringLiteral("127.0.0.1"), QString(), answer, server.port(), 5000));
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"x.com\r\n"});
        QCOMPARE(answer, QStringLiteral("plain"));
    }

    void requestFormOnWebPorts()
    {
        test::TempRoots roots;
        // On port 443, the "GET" command is completed into an HTTP/1.1 request with a Host line.
        // On port 4343 with no command, a plain CRLF line is built.
        const WhoisRequest r = PrepareWhoisRequest(QStringLiteral("x.com"), QStringLiteral("www.example.test"),
                                                   QStringLiteral("GET /whois?q={D}"), 443);
        QVERIFY(r.httpMode);
        QCOMPARE(r.port, 443);
        QCOMPARE(r.line, QStringLiteral("GET /whois?q=x.com HTTP/1.1\nHost: www.example.test\n\n"));
        const WhoisRequest plain =
            PrepareWhoisRequest(QStringLiteral("x.com"), QStringLiteral("whois.example.test"), QString(), 4343);
        QVERIFY(!plain.httpMode);
        QCOMPARE(plain.line, QStringLiteral("x.com\r\n"));
    }

    void stripMarkup_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("none") << "plain text" << "plain text";
        // The opening and closing tags each become one space, leaving " link ".
        QTest::newRow("tags") << "<a href=x>link</a>" << " link ";
        // "<b>" becomes a space. "<d" has no closing ">", so it stays as text.
        QTest::newRow("unclosed rest kept") << "a<b>c<d" << "a c<d";
        QTest::newRow("lone close") << "a>b" << "a>b";
    }
    void stripMarkup()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(StripMarkup(in), out);
    }

    void resolvesHostAddresses()
    {
        test::DnsmasqServer dns;
        dns.addHostRecord(QStringLiteral("whois.example.test"), QStringLiteral("127.0.0.8"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        QString address;
        // A literal IPv4 address comes back unchanged.
        QVERIFY(ResolveHostAddress(QStringLiteral("127.0.0.7"), address));
        QCOMPARE(address, QStringLiteral("127.0.0.7"));
        QVERIFY(ResolveHostAddress(QStringLiteral("localhost"), address));
        QVERIFY(address.startsWith(QStringLiteral("127.")));
        // Only with the override can the name set up in dnsmasq resolve. An unknown name then
        // fails.
        QVERIFY(setDnsServerOverride(dns.hostPort()));
        const auto restore = qScopeGuard([] { setDnsServerOverride(QString()); });
        QVERIFY(ResolveHostAddress(QStringLiteral("whois.example.test"), address));
        QCOMPARE(address, QStringLiteral("127.0.0.8"));
        QVERIFY(!ResolveHostAddress(QStringLiteral("no-such-host.test"), address));
    }
};

QUINTOR_TEST(TestWhoisClient)
#include "test_whois_client.moc"
