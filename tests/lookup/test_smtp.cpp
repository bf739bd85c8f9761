// Alert mail: the message a mail reader gets (parsed by Python's email package on a real
// aiosmtpd server), the dialogue's outcomes (AUTH LOGIN, STARTTLS, refusals, silence) and the
// message list's merging and retries.

#include "lookup/smtp.h"
#include "loopback_listener.h"
#include "platform/clock.h"
#include "smtp_test_server.h"
#include "test_main.h"

#include <QJsonArray>
#include <QScopeGuard>

#include <sys/socket.h>
#include <unistd.h>

using namespace quintor;
using test::SmtpTestServer;

namespace {

// Builds a request to the loopback test server on the given port, with one sender, one recipient,
// a subject and a one-line CR LF body. Each test then changes only the fields it needs. The
// connect time-out is 5 s and the dialogue time-out 20 s.
SmtpRequest requestTo(quint16 port)
{
    SmtpRequest r;
    r.server = QStringLiteral("127.0.0.1");
    r.port = port;
    r.fromAddress = QStringLiteral("watch@portfolio.test");
    r.fromName = QStringLiteral("Portfolio Watch");
    r.recipients = {QStringLiteral("owner@portfolio.test")};
    r.toName = QStringLiteral("Owner");
    r.subject = QStringLiteral("Domain alerts");
    r.body = QStringLiteral("Domain: lanternfish.test, Ping Failed At: 14/12/2026 01:00:00\r\n");
    r.connectTimeoutMs = 5000;
    r.timeoutMs = 20000;
    r.security = SmtpSecurity::Plain; // the test server speaks TLS only when a case asks for it
    return r;
}

// The decoded text with LF line ends (the reader keeps CR LF in a 7-bit part).
QString textOf(const QJsonObject &message)
{
    // QJsonValue::toString returns a copy, so replace changes only the returned text. For example
    // "a\r\nb\r\n" comes back as "a\nb\n", so expected texts can be written with plain \n.
    return message.value(QStringLiteral("text")).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Each slot starts its own SmtpTestServer, so messages and commands recorded in one case never
// show up in another.
class TestSmtp : public QObject
{
    Q_OBJECT

private slots:
    // What a mail reader sees: every header parses, nothing typed into a header adds one, the
    // text comes back as it was written (non-ASCII, lines that begin with a dot, a long line).
    void messageReachesTheReaderIntact()
    {
        SmtpTestServer server;
        // Default options give a server with no login and no STARTTLS, which suits a Plain
        // request.
        QVERIFY2(server.start({}), qPrintable(server.errorString()));
        SmtpRequest r = requestTo(server.port());
        // A display name with a comma, double quotes and parentheses must be sent as a quoted
        // string. The From check expects the inner quotes escaped with backslashes.
        r.fromName = QStringLiteral("Watch, \"Quintor\" (alerts)");
        // A non-ASCII display name has to be encoded in the header. The check compares the form
        // the reader decodes, so any valid encoding passes.
        r.toName = QStringLiteral("Zoë Ångström");
        // The subject holds a CR LF followed by a Bcc line. The reader must get a single subject
        // with the break turned into a space, and the raw message must not contain a line starting
        // with "Bcc:".
        r.subject = QStringLiteral("Alerts für Zoë\r\nBcc: victim@elsewhere.test");
        // The second recipient must appear in the envelope after the first, in the order given.
        r.recipients << QStringLiteral("partner@portfolio.test");
        // At 1500 characters this is longer than the 998-character line limit of the mail
        // standards, so the client has to fold or encode it. The decoded text must still come back
        // as one unbroken line.
        const QString longLine = QString(1500, u'x');
        // Lines made of a single dot or starting with dots would end or corrupt the DATA phase
        // unless dot-stuffed. The last line has no CR LF, and the text carries non-ASCII.
        r.body =
            QStringLiteral("Domain: café.test, DNS Change (Old:-, New:192.0.2.7)\r\n.\r\n..two dots\r\n.hidden\r\n") +
            longLine + QStringLiteral("\r\nlast line");
        const SmtpResult result = SmtpSend(r);
        QVERIFY2(result.sent, qPrintable(result.error));
        // lastReply is the server's final answer to the message data; a 250 means the message was
        // accepted.
        QVERIFY2(result.lastReply.startsWith(QStringLiteral("250")), qPrintable(result.lastReply));

        const QList<QJsonObject> got = server.messages();
        // The test server records one message even though it has two recipients.
        QCOMPARE(got.size(), 1);
        const QJsonObject &m = got.first();
        // An empty defects list means the parser found nothing malformed in any header or in the
        // body.
        QCOMPARE(m.value(QStringLiteral("defects")).toArray(), QJsonArray());
        QCOMPARE(m.value(QStringLiteral("mail_from")).toString(), r.fromAddress);
        QCOMPARE(m.value(QStringLiteral("rcpt_tos")).toArray(),
                 (QJsonArray{QStringLiteral("owner@portfolio.test"), QStringLiteral("partner@portfolio.test")}));
        QCOMPARE(m.value(QStringLiteral("subject")).toString(),
                 QStringLiteral("Alerts für Zoë Bcc: victim@elsewhere.test"));
        QVERIFY(!m.value(QStringLiteral("raw")).toString().contains(QStringLiteral("\r\nBcc:")));
        QCOMPARE(m.value(QStringLiteral("from")).toString(),
                 QStringLiteral("\"Watch, \\\"Quintor\\\" (alerts)\" <watch@portfolio.test>"));
        QVERIFY2(
            m.value(QStringLiteral("to")).toString().startsWith(QStringLiteral("Zoë Ångström <owner@portfolio.test>")),
            qPrintable(m.value(QStringLiteral("to")).toString()));
        // These four headers are required even though the request never sets them: a Date, a
        // Message-ID with an @, MIME-Version 1.0 and a text/plain body.
        QVERIFY(!m.value(QStringLiteral("date")).isNull());
        QVERIFY(m.value(QStringLiteral("message_id")).toString().contains(QLatin1Char('@')));
        QCOMPARE(m.value(QStringLiteral("mime_version")).toString(), QStringLiteral("1.0"));
        QCOMPARE(m.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/plain"));
        QString expected = r.body;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // The body's last line has no line end, and the reader adds one. So "last line" comes back
        // as "last line\n", which is why a newline is appended to the expected text.
        QCOMPARE(textOf(m), expected + QLatin1Char('\n'));
    }

    void mailDateFollowsTheLocalOffset_data()
    {
        // The offset is in seconds east of UTC. For example 5 * 3600 + 1800 = 19800 s must print
        // as +0530.
        QTest::addColumn<int>("offsetSecs");
        QTest::addColumn<QString>("text");
        QTest::newRow("east") << 2 * 3600 << QStringLiteral("Mon, 14 Dec 2026 01:02:03 +0200");
        QTest::newRow("west") << -5 * 3600 << QStringLiteral("Mon, 14 Dec 2026 01:02:03 -0500");
        QTest::newRow("half hour") << 5 * 3600 + 1800 << QStringLiteral("Mon, 14 Dec 2026 01:02:03 +0530");
        // A zero offset must print as +0000.
        QTest::newRow("UTC") << 0 << QStringLiteral("Mon, 14 Dec 2026 01:02:03 +0000");
    }
    void mailDateFollowsTheLocalOffset()
    {
        QFETCH(int, offsetSecs);
        QFETCH(QString, text);
        // A fixed offset makes the result independent of the machine's time zone. Every row uses
        // the same wall-clock time, so MailDateText must keep that local time and only change the
        // offset suffix, not convert to UTC.
        const QDateTime t(QDate(2026, 12, 14), QTime(1, 2, 3), Qt::OffsetFromUTC, offsetSecs);
        QCOMPARE(MailDateText(t), text);
    }

    // Each way the dialogue can end, and what the user is told; the password never shows, and
    // it goes to the server only over TLS, or in the clear when the user chose plain.
    void dialogueOutcomes_data()
    {
        QTest::addColumn<QString>("serverLogin"); // empty: no AUTH
        QTest::addColumn<bool>("serverTls");
        QTest::addColumn<bool>("serverRefusesTls"); // offers STARTTLS, answers it 454
        QTest::addColumn<bool>("serverRequiresTls");
        QTest::addColumn<QString>("clientLogin");
        QTest::addColumn<QString>("clientPassword");
        QTest::addColumn<int>("security");
        // The outcome columns are: whether the message was sent, whether the server recorded it as
        // received over TLS, whether AUTH appeared among the server's commands, and a text the
        // error must contain.
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("authSent");
        QTest::addColumn<QString>("error");

        // The security mode is stored in the data column as an int and cast back to SmtpSecurity
        // before sending.
        const int plain = int(SmtpSecurity::Plain);
        const int startTls = int(SmtpSecurity::StartTls);
        const int required = int(SmtpSecurity::StartTlsRequired);
        // This shared error is expected whenever the client asked for STARTTLS but TLS could not
        // be set up, and it therefore sent nothing in the clear.
        const QString noTls = QStringLiteral("neither the login nor the message was sent");
        QTest::newRow("no login: no AUTH") << QString() << false << false << false << QString() << QString() << plain
                                           << true << false << false << QString();
        QTest::newRow("AUTH LOGIN") << "keeper" << false << false << false << "keeper"
                                    << "s3cret pass" << plain << true << false << true << QString();
        // The server expects "s3cret pass", so this login fails. AUTH was still sent, and the
        // error mentions the refusal.
        QTest::newRow("wrong password") << "keeper" << false << false << false << "keeper"
                                        << "wrong pass" << plain << false << false << true << "refused the login";
        QTest::newRow("STARTTLS when offered") << "keeper" << true << false << false << "keeper"
                                               << "s3cret pass" << startTls << true << true << true << QString();
        QTest::newRow("STARTTLS, no login") << QString() << true << false << false << QString() << QString() << startTls
                                            << true << true << false << QString();
        // With Plain the client does not use the STARTTLS the server offers, so the message goes
        // out unencrypted and the server records tls false.
        QTest::newRow("plain to a server that offers TLS") << QString() << true << false << false << QString()
                                                           << QString() << plain << true << false << false << QString();
        // The server refuses mail before STARTTLS. A Plain client gets its 530 and stops without
        // DATA.
        QTest::newRow("server requires TLS, client plain") << QString() << true << false << true << QString()
                                                           << QString() << plain << false << false << false << "530";
        // In StartTls mode, a missing STARTTLS offer makes the client stop before AUTH, so the
        // password is never sent unencrypted.
        QTest::newRow("STARTTLS not offered: no login in the clear")
            << "keeper" << false << false << false << "keeper"
            << "s3cret pass" << startTls << false << false << false << noTls;
        QTest::newRow("STARTTLS answered 454: no login in the clear")
            << "keeper" << false << true << false << "keeper"
            << "s3cret pass" << startTls << false << false << false << noTls;
        // The client stops even with no login to protect: it sends no message unencrypted when TLS
        // was asked for.
        QTest::newRow("STARTTLS not offered, no login: no message in the clear")
            << QString() << false << false << false << QString() << QString() << startTls << false << false << false
            << noTls;
        // In StartTlsRequired mode the error quotes the server's 454 rather than the shared noTls
        // text.
        QTest::newRow("starttls-required answered 454")
            << "keeper" << false << true << false << "keeper"
            << "s3cret pass" << required << false << false << false << "454";
    }
    void dialogueOutcomes()
    {
        QFETCH(QString, serverLogin);
        QFETCH(bool, serverTls);
        QFETCH(bool, serverRefusesTls);
        QFETCH(bool, serverRequiresTls);
        QFETCH(QString, clientLogin);
        QFETCH(QString, clientPassword);
        QFETCH(int, security);
        QFETCH(bool, sent);
        QFETCH(bool, tls);
        QFETCH(bool, authSent);
        QFETCH(QString, error);

        SmtpTestServer server;
        SmtpTestServer::Options options;
        options.login = serverLogin;
        // The server's password is the same in every row; only the client's password varies.
        options.password = QStringLiteral("s3cret pass");
        options.startTls = serverTls;
        options.refuseStartTls = serverRefusesTls;
        options.requireTls = serverRequiresTls;
        QVERIFY2(server.start(options), qPrintable(server.errorString()));
        SmtpRequest r = requestTo(server.port());
        r.login = clientLogin;
        r.password = clientPassword;
        r.security = static_cast<SmtpSecurity>(security);
        if (serverTls)
            r.caFile = server.certificateFile();
        const SmtpResult result = SmtpSend(r);
        QCOMPARE(result.sent, sent);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        // Neither the error nor the last reply may ever contain the password, whether or not the
        // login succeeded.
        if (!clientPassword.isEmpty())
            QVERIFY(!result.error.contains(clientPassword) && !result.lastReply.contains(clientPassword));
        const QStringList commands = server.commands();
        // commands is the list of SMTP verbs the server received, in order; it is joined into the
        // failure message to show the whole dialogue.
        QVERIFY2(commands.contains(QStringLiteral("AUTH")) == authSent, qPrintable(commands.join(u' ')));
        const QList<QJsonObject> got = server.messages();
        QCOMPARE(got.size(), sent ? 1 : 0);
        if (!sent)
            QVERIFY2(!commands.contains(QStringLiteral("DATA")), qPrintable(commands.join(u' ')));
        if (sent) {
            QCOMPARE(got.first().value(QStringLiteral("tls")).toBool(), tls);
            // The server records LOGIN as the mechanism whenever it required a login. With no
            // login configured, auth must be empty.
            QCOMPARE(got.first().value(QStringLiteral("auth")).toString(),
                     serverLogin.isEmpty() ? QString() : QStringLiteral("LOGIN"));
        }
    }

    // A failed dialogue names the server's refusal, not the "221" it says when the client
    // ends the dialogue afterwards.
    void failureQuotesTheRefusal_data()
    {
        // refusedAt picks which server option causes the refusal. refusal is the prefix the
        // server's reply must start with.
        QTest::addColumn<QString>("refusedAt");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("login refused") << QStringLiteral("password") << QStringLiteral("535 5.7.8");
        QTest::newRow("recipient refused")
            << QStringLiteral("recipient") << QStringLiteral("550 5.1.1 no such user here");
        QTest::newRow("STARTTLS refused") << QStringLiteral("starttls") << QStringLiteral("454 4.7.0");
        QTest::newRow("TLS required by the server")
            << QStringLiteral("server requires tls") << QStringLiteral("530 Must issue a STARTTLS command first");
    }
    void failureQuotesTheRefusal()
    {
        QFETCH(QString, refusedAt);
        QFETCH(QString, refusal);
        SmtpTestServer server;
        SmtpTestServer::Options options;
        // The request is declared here but filled only once the server has started, because the
        // port is known only then.
        SmtpRequest r;
        if (refusedAt == QStringLiteral("password")) {
            options.login = QStringLiteral("keeper");
            options.password = QStringLiteral("s3cret pass");
        } else if (refusedAt == QStringLiteral("recipient")) {
            options.rejectRecipients = {QStringLiteral("owner@portfolio.test")};
        } else if (refusedAt == QStringLiteral("starttls")) {
            options.refuseStartTls = true;
        } else {
            options.startTls = true;
            // The server offers STARTTLS but refuses mail without it. The client is left on Plain,
            // so it gets the server's 530.
            options.requireTls = true;
        }
        QVERIFY2(server.start(options), qPrintable(server.errorString()));
        r = requestTo(server.port());
        // Only the starttls row asks for STARTTLS, so the server's 454 matters. All other rows
        // stay on Plain.
        r.security = refusedAt == QStringLiteral("starttls") ? SmtpSecurity::StartTls : SmtpSecurity::Plain;
        if (refusedAt == QStringLiteral("password")) {
            r.login = QStringLiteral("keeper");
            r.password = QStringLiteral("wrong pass");
        }
        const SmtpResult result = SmtpSend(r);
        QVERIFY(!result.sent);
        // After a refusal the client still closes the dialogue, and the server answers that with
        // 221. lastReply must be the refusal, not the 221.
        QVERIFY2(result.lastReply.startsWith(refusal), qPrintable(result.lastReply));
        // The error quotes the refusal after "(server: ", so the user sees the server's own
        // reason.
        QVERIFY2(result.error.contains(QStringLiteral("(server: ") + refusal), qPrintable(result.error));
        QVERIFY2(!result.error.contains(QStringLiteral("221")), qPrintable(result.error));
    }

    // Refusals that end the dialogue early, each within its time-out and with its reason.
    void refusedAndSilentServers()
    {
        // A recipient the server refuses.
        SmtpTestServer server;
        SmtpTestServer::Options options;
        options.rejectRecipients = {QStringLiteral("owner@portfolio.test")};
        QVERIFY2(server.start(options), qPrintable(server.errorString()));
        SmtpResult result = SmtpSend(requestTo(server.port()));
        QVERIFY(!result.sent);
        // The refused recipient ends the dialogue with the server's 550, and no message is stored.
        QVERIFY2(result.error.contains(QStringLiteral("550")), qPrintable(result.error));
        QVERIFY(server.messages().isEmpty());

        // Nobody listening.
        result = SmtpSend(requestTo(test::ClosedLoopbackPort()));
        QVERIFY(!result.sent);
        QVERIFY2(result.error.contains(QStringLiteral("refused the connection")), qPrintable(result.error));

        // A server that accepts and never greets.
        quint16 port = 0;
        // Port 0 lets the system pick a free port, which is written into port. The backlog of 4
        // lets connects complete without accept ever being called, so the client connects but is
        // never greeted.
        const int fd = test::OpenLoopbackListener(0, 4, port);
        QVERIFY(fd >= 0);
        // The guard closes the listener on every exit from this slot, including an early return
        // from a failed QVERIFY.
        auto closeListener = qScopeGuard([fd] { ::close(fd); });
        SmtpRequest r = requestTo(port);
        // Only the dialogue time-out is shortened to 1.5 s; the connect itself succeeds at once.
        r.timeoutMs = 1500;
        result = SmtpSend(r);
        QVERIFY(!result.sent);
        QVERIFY2(result.error.contains(QStringLiteral("did not answer in time")), qPrintable(result.error));

        // Addresses that cannot go into an envelope are refused before any connection.
        r = requestTo(port);
        // The address contains '>' and CR LF followed by a second RCPT TO command. It must be
        // refused before connecting, because the silent listener would otherwise produce a
        // time-out error instead of "recipient:".
        r.recipients = {QStringLiteral("owner@portfolio.test>\r\nRCPT TO:<victim@elsewhere.test")};
        result = SmtpSend(r);
        QVERIFY(!result.sent);
        QVERIFY2(result.error.startsWith(QStringLiteral("recipient:")), qPrintable(result.error));
    }

    // Batches queued while no worker has the message join it; a failed message keeps its text
    // (and what is appended later) and goes out again with a later delivery after its delay.
    void emailListMergesAndRetries()
    {
        // The guard resets Clock on exit, so the time advanced below does not carry into later
        // tests.
        auto resetClock = qScopeGuard([] { Clock::reset(); });
        // Nothing listens on this port yet. The test server is started on the same port later, so
        // the retries reach it.
        const quint16 port = test::ClosedLoopbackPort();
        CEmailArray list;
        // Only the subject and text vary between calls. "Alerts:" and "-- end" become the first
        // and last lines of the sent text.
        auto queue = [&](const QString &subject, const QString &text) {
            list.QueueAlertEmail(subject, QStringLiteral("Watch"), QStringLiteral("watch@portfolio.test"),
                                 QStringLiteral("Owner"), QStringLiteral("owner@portfolio.test"), QString(), text,
                                 QStringLiteral("127.0.0.1"), QStringLiteral("Alerts:"), QStringLiteral("-- end"),
                                 QString(), QString(), port, SmtpSecurity::Plain);
        };
        queue(QStringLiteral("Domain alerts"), QStringLiteral("first\r\n"));
        queue(QStringLiteral("Domain alerts"), QStringLiteral("second\r\n"));
        queue(QStringLiteral("Other subject"), QStringLiteral("third\r\n"));
        // Messages with the same subject merge: three queued alerts make two messages, and the
        // texts are joined in the order they were queued.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).text, QStringLiteral("first\r\nsecond\r\n"));

        // The server is down: both fail and stay.
        list.SendPendingEmails();
        // waitForWorkers blocks until every worker started by SendPendingEmails has finished. Only
        // after that are the hasFailed results settled.
        list.waitForWorkers();
        QCOMPARE(list.size(), 2);
        QVERIFY(list.at(0).hasFailed() && list.at(1).hasFailed());
        queue(QStringLiteral("Domain alerts"), QStringLiteral("fourth\r\n"));
        QCOMPARE(list.size(), 2);
        // The later alert is appended to the failed message instead of starting a new one, so the
        // retry carries all three texts.
        QCOMPARE(list.at(0).text, QStringLiteral("first\r\nsecond\r\nfourth\r\n"));

        SmtpTestServer server;
        SmtpTestServer::Options options;
        options.port = port;
        QVERIFY2(server.start(options), qPrintable(server.errorString()));
        // Not on a tick, and not before the retry delay.
        list.SendPendingEmails(false);
        // A tick alone is not enough: the retry delay since the failure has not passed yet, so
        // nothing reaches the server.
        list.SendPendingEmails(true);
        list.waitForWorkers();
        QVERIFY(server.messages().isEmpty());
        // kRetryAfterSecs is in seconds while advance takes milliseconds, and the extra second
        // puts the clock past the delay.
        Clock::advance((CEmailArray::kRetryAfterSecs + 1) * 1000LL);
        list.SendPendingEmails(true);
        list.waitForWorkers();
        const QList<QJsonObject> got = server.messages();
        QCOMPARE(got.size(), 2);
        // Each message has a worker of its own: they arrive in either order.
        QStringList texts{textOf(got.at(0)), textOf(got.at(1))};
        // Sorting makes the comparison independent of which worker delivered first.
        texts.sort();
        // Each sent text is the leading line, the merged alert texts, a blank line and the closing
        // line, shown here with LF line ends.
        QCOMPARE(texts, (QStringList{QStringLiteral("Alerts:\nfirst\nsecond\nfourth\n\n-- end\n"),
                                     QStringLiteral("Alerts:\nthird\n\n-- end\n")}));
        // Sent messages leave the list with the next queueing.
        queue(QStringLiteral("Domain alerts"), QStringLiteral("fifth\r\n"));
        QCOMPARE(list.size(), 1);
        // Both earlier messages were sent, so they are gone. The new alert starts a message of its
        // own instead of merging into a sent one.
        QCOMPARE(list.at(0).text, QStringLiteral("fifth\r\n"));
    }
};

QUINTOR_TEST(TestSmtp)
#include "test_smtp.moc"
