// Alerts leaving the program: the batch that goes out when the lookup queue runs empty (tray
// notice, one mail read back from a real aiosmtpd, one form POST read back from a recording web
// server), the notice's rate limit by the program clock, failed mail and posts sent again, the
// web script's form body, the monitor's feeding, and the expiry and whois-change alerts.

#include "data/document.h"
#include "data/domain_table.h"
#include "lookup/alert_delivery.h"
#include "lookup/lookup_engine.h"
#include "lookup/lookup_status.h"
#include "lookup/network_results.h"
#include "lookup/whois_alerts.h"
#include "loopback_listener.h"
#include "platform/clock.h"
#include "platform/settings_keys.h"
#include "project_fixtures.h"
#include "recording_http_server.h"
#include "scripted_prompt.h"
#include "smtp_test_server.h"
#include "temp_roots.h"
#include "test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

using namespace quintor;

namespace {

// Each test that fixes the program clock starts it here. Stamps and expiry dates are set relative
// to it, so ages and days left come out as exact whole numbers.
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 30, 0));

// The web script is on loopback: no proxy of the environment may take the request.
class NoProxy
{
public:
    // Records whether http_proxy was set, as well as its value. This lets the destructor tell a
    // variable that was absent apart from one that was set to an empty string.
    NoProxy() : m_old(qgetenv("http_proxy")), m_wasSet(qEnvironmentVariableIsSet("http_proxy"))
    {
        qunsetenv("http_proxy");
    }
    ~NoProxy()
    {
        // A variable that was absent stays absent after the test; it is not put back as an empty
        // value.
        if (m_wasSet)
            qputenv("http_proxy", m_old);
    }

private:
    QByteArray m_old;
    bool m_wasSet;
};

// One opened project with its lookup engine. The program clock stays fixed at kStart from
// construction to destruction. Members are built in declaration order, so the temporary roots, the
// scripted prompt and the proxy override exist before any document is opened.
struct World
{
    test::TempRoots roots;
    test::ScriptedPrompt prompt;
    NoProxy noProxy;
    std::unique_ptr<CVelmarDoc> doc;
    std::unique_ptr<CLookupEngine> engine;

    // Fixed before setUp, so whatever the document or engine reads from the clock while being
    // built sees kStart.
    World() { Clock::setFixed(kStart); }
    ~World()
    {
        // The engine is torn down first, while the clock is still fixed and the document it was
        // built on still exists. Only after that does the clock go back to normal.
        engine.reset();
        Clock::reset();
    }

    // Saves a project named P with one row per string in rows, opens it, and builds the engine on
    // it. Returns false if the save gave an empty path or opening failed. row, setText, setDate
    // and changeAddress all dereference doc and engine, so setUp must succeed before any of them
    // is called.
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
    // The domain must be one of those given to setUp; the result is used as a row index without
    // any check.
    int row(const QString &domain) const { return doc->domains().FindDomainRow(domain); }
    void setText(const QString &domain, const QString &column, const QString &value)
    {
        const int r = row(domain);
        doc->editDomainRow(r).domains().SetString(r, column, value);
    }
    void setDate(const QString &domain, const QString &column, const QDateTime &when)
    {
        const int r = row(domain);
        // Dates are stored as the OLE date value of the given QDateTime.
        doc->editDomainRow(r).domains().SetDate(r, column, OleDateTime::fromDateTime(when).value);
    }
    // A DNS check that found another address than the row holds: a DNS-change alert.
    void changeAddress(const QString &domain, const QString &address)
    {
        DnsCheckResult r;
        r.domain = domain;
        r.name = domain;
        r.address = address;
        engine->OnDnsResult(r);
    }
    // Collects the alert texts in the order the engine holds them, which the tests treat as the
    // order the alerts were raised.
    QStringList alertTexts() const
    {
        QStringList texts;
        for (int i = 0; i < engine->alerts().size(); ++i)
            texts << engine->alerts().at(i).text;
        return texts;
    }
};

// Turns on mail alerts to an SMTP server on loopback at port, with plain security. Settings
// persist between tests, so each test sets the ones it relies on.
void useMail(quint16 port)
{
    Setting::AlertsByEmail.set(1);
    Setting::MailToEmail.set(QStringLiteral("owner@portfolio.test"));
    Setting::MailFromEmail.set(QStringLiteral("watch@portfolio.test"));
    Setting::MailSubject.set(QStringLiteral("Domain alerts"));
    Setting::SmtpServer.set(QStringLiteral("127.0.0.1"));
    Setting::SmtpPort.set(QString::number(port));
    Setting::SmtpSecurity.set(QStringLiteral("plain"));
}

void useWebScript(const QString &url, bool utf8)
{
    // The variable name "alerts" is what postedText looks for. utf8 chooses between UTF-8 and the
    // code page for the posted text.
    Setting::AlertsByWebScript.set(1);
    Setting::ScriptUrl.set(url);
    Setting::ScriptPostVariable.set(QStringLiteral("alerts"));
    Setting::PostAsUtf8.set(utf8 ? 1 : 0);
}

// The text of a form body "alerts=..." as a web script reads it.
QString postedText(const QByteArray &body, bool utf8)
{
    // Splits at the first '=', checks that the name is exactly "alerts", percent-decodes the rest,
    // and decodes the bytes by the chosen encoding. For example, "alerts=a%26b%0D%0Ac" gives
    // "a&b\r\nc". A '+' is not turned into a blank, which fits because WebScriptBody writes blanks
    // as %20 and '+' as %2B.
    const qsizetype eq = body.indexOf('=');
    if (eq < 0 || body.left(eq) != "alerts")
        return QStringLiteral("<no alerts field>");
    const QByteArray raw = QByteArray::fromPercentEncoding(body.mid(eq + 1));
    return utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
}

QString mailText(const QJsonObject &m)
{
    // CRLF becomes LF and the ends are trimmed. This lets the mail body be compared with
    // expectedBatch whatever line endings the SMTP transport used.
    return m.value(QStringLiteral("text")).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
}

// Alerts end in "\r\n", so each one is trimmed before they are joined with a blank line. For
// example, {"A\r\n", "B\r\n"} becomes "A\n\nB".
QString expectedBatch(const QStringList &alerts)
{
    QStringList trimmed;
    for (const QString &a : alerts)
        trimmed << a.trimmed();
    return trimmed.join(QStringLiteral("\n\n"));
}

} // namespace

class TestAlertDelivery : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so a clock left fixed by an earlier test cannot leak into
    // the next one.
    void init() { Clock::reset(); }

    // Alerts raised while lookups wait stay until the queue is empty; then every one goes out
    // once, in the order raised: one notice, one mail, one post; later ticks send nothing more.
    void batchGoesOutOnceWhenTheQueueEmpties()
    {
        World w;
        test::SmtpTestServer smtp;
        // Default options: the server takes every mail.
        QVERIFY2(smtp.start({}), qPrintable(smtp.errorString()));
        test::RecordingHttpServer script;
        QVERIFY2(script.start(), qPrintable(script.errorString()));
        // The non-ASCII row carries a character through both the mail and the UTF-8 post.
        QVERIFY(w.setUp({QStringLiteral("alpha.test"), QStringLiteral("bücher.test"), QStringLiteral("gamma.test")}));
        useMail(smtp.port());
        useWebScript(script.url(), true);
        Setting::AlertTrayPopup.set(1);
        Setting::AlertOnDnsChange.set(1);
        for (const QString &d :
             {QStringLiteral("alpha.test"), QStringLiteral("bücher.test"), QStringLiteral("gamma.test")}) {
            // Each row gets an address and a DNS stamp two days old. A later DNS result with
            // another address then differs from what the row holds.
            w.setText(d, Col::IP, QStringLiteral("192.0.2.1"));
            w.setDate(d, StampColumn::Dns, kStart.addDays(-2));
        }
        // An item no starter takes keeps the queue busy.
        w.engine->setStarter(QStringLiteral("hold"), [](const QString &, const QString &) { return false; });
        QVERIFY(
            w.engine->AddToLookupQueue(QStringLiteral("hold"), QStringLiteral("x.test"), QStringLiteral("-"), false));

        // Two changes before the first tick and one after it. The alerts are raised in the order
        // gamma, alpha, bücher, which is neither row order nor name order.
        w.changeAddress(QStringLiteral("gamma.test"), QStringLiteral("192.0.2.7"));
        w.changeAddress(QStringLiteral("alpha.test"), QStringLiteral("192.0.2.8"));
        w.engine->OnLookupTick();
        w.changeAddress(QStringLiteral("bücher.test"), QStringLiteral("192.0.2.9"));
        w.engine->OnLookupTick();
        // While the queue is not empty, ticks hold all three alerts back and show no notice.
        QCOMPARE(w.engine->alerts().CountUndeliveredAlerts(), 3);
        QVERIFY(w.prompt.notices.isEmpty());

        // Empties the queue, including the held item. The next tick is the first to find it empty.
        w.engine->RemoveFromLookupQueue(QStringLiteral("all"));
        w.engine->OnLookupTick();
        const QStringList raised = w.alertTexts();
        QCOMPARE(raised.size(), 3);
        // Checking the first and last alert shows the batch keeps the order of raising.
        QVERIFY(raised.at(0).startsWith(QStringLiteral("Domain: gamma.test, DNS Change")));
        QVERIFY(raised.at(2).startsWith(QStringLiteral("Domain: bücher.test, DNS Change")));
        QCOMPARE(w.engine->alerts().CountUndeliveredAlerts(), 0);
        // Three alerts give exactly one tray notice, with the fixed title and text.
        QCOMPARE(w.prompt.notices,
                 QStringList{DeliveryText::PopupTitle + QStringLiteral(": ") + DeliveryText::PopupText});

        // Mail and post go out asynchronously, so the test waits up to 20 seconds for each to
        // arrive.
        QTRY_COMPARE_WITH_TIMEOUT(smtp.messages().size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(script.requests().size(), 1, 20000);
        QTRY_VERIFY(!w.engine->delivery().isBusy());
        // Extra ticks with nothing undelivered must send no second mail, post or notice.
        for (int i = 0; i < 3; ++i)
            w.engine->OnLookupTick();
        QTRY_VERIFY(!w.engine->delivery().isBusy());

        QCOMPARE(smtp.messages().size(), 1);
        QCOMPARE(mailText(smtp.messages().first()), expectedBatch(raised));
        const QList<test::RecordingHttpServer::Request> posts = script.requests();
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().method, QStringLiteral("POST"));
        QCOMPARE(posts.first().contentType, QStringLiteral("application/x-www-form-urlencoded"));
        // The post was sent as UTF-8, so it is decoded that way. CRLF is normalised to compare it
        // with the same text as the mail.
        QCOMPARE(postedText(posts.first().body, true).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 expectedBatch(raised));
        QCOMPARE(w.prompt.notices.size(), 1);
        // After a successful mail and post, the status text is empty.
        QVERIFY(w.engine->delivery().statusText().isEmpty());
    }

    // The form body keeps every character of the alert text: reserved characters, line breaks
    // and non-ASCII text come back as they were in either encoding.
    void webScriptBodyIsFormEncoded_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("body");
        // Blanks become %20 and ':' and ',' are escaped, so the text cannot be read as form
        // syntax.
        QTest::newRow("blanks and punctuation")
            << QStringLiteral("alerts") << QStringLiteral("Domain: a.test, Ping Failed") << false
            << QStringLiteral("alerts=Domain%3A%20a.test%2C%20Ping%20Failed");
        // '&', '=', '+' and '%' are escaped. Left as they are, they would split the form into
        // fields, end the name or be decoded as something else.
        QTest::newRow("form separators") << QStringLiteral("m") << QStringLiteral("a&b=c+d%e") << false
                                         << QStringLiteral("m=a%26b%3Dc%2Bd%25e");
        QTest::newRow("line breaks") << QStringLiteral("m") << QStringLiteral("x\r\ny") << true
                                     << QStringLiteral("m=x%0D%0Ay");
        // With UTF-8, 'ü' becomes the two bytes %C3%BC and '¥' becomes %C2%A5.
        QTest::newRow("UTF-8") << QStringLiteral("m") << QStringLiteral("bücher ¥") << true
                               << QStringLiteral("m=b%C3%BCcher%20%C2%A5");
        // With the code page, the same characters are one byte each: %FC and %A5.
        QTest::newRow("code page") << QStringLiteral("m") << QStringLiteral("bücher ¥") << false
                                   << QStringLiteral("m=b%FCcher%20%A5");
        // A character the code page cannot hold is sent as '?' (%3F).
        QTest::newRow("outside the code page")
            << QStringLiteral("m") << QStringLiteral("憨") << false << QStringLiteral("m=%3F");
        // The variable name is encoded too: its blank becomes %20.
        QTest::newRow("variable with a blank")
            << QStringLiteral("my var") << QStringLiteral("x") << false << QStringLiteral("my%20var=x");
    }
    void webScriptBodyIsFormEncoded()
    {
        QFETCH(QString, variable);
        QFETCH(QString, text);
        QFETCH(bool, utf8);
        QFETCH(QString, body);
        // WebScriptBody builds the whole "name=value" body from the variable, the text and the
        // encoding choice.
        QCOMPARE(WebScriptBody(variable, text, utf8), body);
    }

    // The notice comes at most once in five whole minutes; alerts in between still go out.
    void trayNoticeWaitsFiveWholeMinutes_data()
    {
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("secondNotice");
        // 299 seconds is still inside the wait and 300 ends it, so exactly five minutes is enough.
        // A clock set back an hour gives a negative gap, and that does not hold the notice back.
        QTest::newRow("2 minutes") << 120 << false;
        QTest::newRow("4:59") << 299 << false;
        QTest::newRow("5:00") << 300 << true;
        QTest::newRow("an hour") << 3600 << true;
        QTest::newRow("clock set back") << -3600 << true;
    }
    void trayNoticeWaitsFiveWholeMinutes()
    {
        QFETCH(int, secondsLater);
        QFETCH(bool, secondNotice);
        // There is no World here. The delivery object is used on its own, and the scripted prompt
        // records the notices.
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        Clock::setFixed(kStart);
        // Resets the clock on every way out of the function, including a failed comparison that
        // returns early.
        const auto restore = qScopeGuard([] { Clock::reset(); });
        Setting::AlertTrayPopup.set(1);
        CAlertDelivery delivery;
        CEventAlertArray alerts;
        RaiseAlert(alerts, QStringLiteral("Domain: a.test, Ping Failed At: 1\r\n"));
        // A non-empty result means something was delivered; that first delivery also shows the
        // notice.
        QVERIFY(!delivery.DeliverAlerts(alerts).isEmpty());
        QCOMPARE(prompt.notices.size(), 1);
        Clock::advance(qint64(secondsLater) * 1000);
        RaiseAlert(alerts, QStringLiteral("Domain: b.test, Ping Failed At: 2\r\n"));
        // Only alert b comes back, so alert a is not delivered twice. Each alert is wrapped in
        // quotes that close after its own "\r\n", followed by another "\r\n": "\"…At:
        // 2\r\n\"\r\n".
        QCOMPARE(delivery.DeliverAlerts(alerts), QStringLiteral("\"Domain: b.test, Ping Failed At: 2\r\n\"\r\n"));
        QCOMPARE(prompt.notices.size(), secondNotice ? 2 : 1);
        // Even when the notice is held back, the alert still counts as delivered.
        QCOMPARE(alerts.CountUndeliveredAlerts(), 0);
        // Nothing to deliver: no notice, whatever the time.
        Clock::advance(3600 * 1000);
        QVERIFY(delivery.DeliverAlerts(alerts).isEmpty());
        QCOMPARE(prompt.notices.size(), secondNotice ? 2 : 1);
    }

    // A mail the server could not take is reported, kept, and sent at a later delivery with
    // the alerts raised since, each batch its own paragraph.
    void failedMailIsReportedAndSentAgain()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        Clock::setFixed(kStart);
        const auto restore = qScopeGuard([] { Clock::reset(); });
        // Nothing listens on this port, so the first mail cannot connect.
        const quint16 port = test::ClosedLoopbackPort();
        useMail(port);
        CAlertDelivery delivery;
        QSignalSpy problems(&delivery, &CAlertDelivery::deliveryProblem);
        CEventAlertArray alerts;
        RaiseAlert(alerts, QStringLiteral("Domain: a.test, Ping Failed At: 1\r\n"));
        delivery.DeliverAlerts(alerts);
        // Blocks until the send attempt has finished, so the failure is already known when the
        // next line checks it.
        delivery.WaitForDelivery();
        QCOMPARE(problems.size(), 1);
        QVERIFY2(delivery.statusText().contains(QStringLiteral("not sent")), qPrintable(delivery.statusText()));
        // The mail that failed is kept, marked as failed, so it can be sent again.
        QCOMPARE(delivery.emails().size(), 1);
        QVERIFY(delivery.emails().at(0).hasFailed());
        // A second check must not report the same failure again.
        delivery.CheckMailOutcomes(); // told once
        QCOMPARE(problems.size(), 1);

        test::SmtpTestServer smtp;
        test::SmtpTestServer::Options options;
        options.port = port;
        // A server on the same port as before lets the kept mail get through this time.
        QVERIFY2(smtp.start(options), qPrintable(smtp.errorString()));
        // The clock moves forward by exactly the retry interval, so the kept mail counts as due at
        // the next delivery.
        Clock::advance(qint64(CEmailArray::kRetryAfterSecs) * 1000);
        RaiseAlert(alerts, QStringLiteral("Domain: b.test, Ping Failed At: 2\r\n"));
        delivery.DeliverAlerts(alerts);
        delivery.WaitForDelivery();
        QTRY_COMPARE_WITH_TIMEOUT(smtp.messages().size(), 1, 20000);
        // A single mail arrives. It carries the kept batch first, then the new one, separated by a
        // blank line.
        QCOMPARE(mailText(smtp.messages().first()),
                 QStringLiteral("Domain: a.test, Ping Failed At: 1\n\nDomain: b.test, Ping Failed At: 2"));
        QCOMPARE(problems.size(), 1);
        // A successful resend clears the "not sent" status and reports no new problem.
        QVERIFY2(delivery.statusText().isEmpty(), qPrintable(delivery.statusText()));
    }

    // The status line says so while alert mail could not be sent.
    void statusLineTellsOfUnsentMail()
    {
        World w;
        QVERIFY(w.setUp({QStringLiteral("alpha.test")}));
        // The port is closed, so the alert mail fails.
        useMail(test::ClosedLoopbackPort());
        Setting::AlertOnDnsChange.set(1);
        w.setText(QStringLiteral("alpha.test"), Col::IP, QStringLiteral("192.0.2.1"));
        w.setDate(QStringLiteral("alpha.test"), StampColumn::Dns, kStart.addDays(-2));
        w.changeAddress(QStringLiteral("alpha.test"), QStringLiteral("192.0.2.2"));
        w.engine->OnLookupTick();
        // The alert counts as delivered once it has been handed out, even though the mail later
        // fails.
        QCOMPARE(w.engine->alerts().CountUndeliveredAlerts(), 0);
        w.engine->delivery().WaitForDelivery();
        // The status line is built from the engine and the document. It shows the unsent mail
        // after "Ready".
        const QString line = CurrentLookupStatus(*w.engine, w.doc.get(), false).message;
        QVERIFY2(line.startsWith(QStringLiteral("Ready - Alert e-mail not sent (")), qPrintable(line));
    }

    // A post the script refused is reported and its text goes first in the next post.
    void failedPostIsPostedAgain()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        // There is no World here, so the proxy variable is cleared directly.
        NoProxy noProxy;
        test::RecordingHttpServer script;
        QVERIFY2(script.start(), qPrintable(script.errorString()));
        // The script answers 500, which delivery treats as a refused post.
        QVERIFY(script.setStatus(500));
        useWebScript(script.url(), false);
        CAlertDelivery delivery;
        QSignalSpy problems(&delivery, &CAlertDelivery::deliveryProblem);
        CEventAlertArray alerts;
        RaiseAlert(alerts, QStringLiteral("Domain: a.test, Ping Failed At: 1\r\n"));
        delivery.DeliverAlerts(alerts);
        // Posting is asynchronous, so the test waits for the problem signal instead of calling
        // WaitForDelivery.
        QTRY_COMPARE_WITH_TIMEOUT(problems.size(), 1, 20000);
        QVERIFY2(delivery.statusText().contains(QStringLiteral("not posted")), qPrintable(delivery.statusText()));
        // The kept text is trimmed, without the alert's trailing "\r\n".
        QCOMPARE(delivery.unpostedText(), QStringLiteral("Domain: a.test, Ping Failed At: 1"));

        QVERIFY(script.setStatus(200));
        QSignalSpy posted(&delivery, &CAlertDelivery::scriptPosted);
        RaiseAlert(alerts, QStringLiteral("Domain: b.test, Ping Failed At: 2\r\n"));
        delivery.DeliverAlerts(alerts);
        QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 1, 20000);
        const QList<test::RecordingHttpServer::Request> posts = script.requests();
        QCOMPARE(posts.size(), 2);
        // Decoded as the code page, because utf8 was off. The kept text comes first, then
        // "\r\n\r\n", then the new alert, with the line breaks left as sent.
        QCOMPARE(postedText(posts.at(1).body, false),
                 QStringLiteral("Domain: a.test, Ping Failed At: 1\r\n\r\nDomain: b.test, Ping Failed At: 2"));
        QVERIFY(delivery.unpostedText().isEmpty());
        // The successful post adds no problem; only the first failure was reported.
        QCOMPARE(problems.size(), 1);
    }

    // Two rows per tick into an empty queue, wrapping at the end; each kind queued only when its
    // own age has passed; the rows it feeds are checked for expiry as well.
    void monitorFeedsTwoRowsPerTickByEachKindsAge()
    {
        World w;
        QVERIFY(w.setUp({QStringLiteral("r1.test"), QStringLiteral("r2.test"), QStringLiteral("r3.test"),
                         QStringLiteral("r4.test"), QStringLiteral("r5.test")}));
        // DNS is due after 60 minutes and ping after 1440 minutes.
        Setting::AutoDns.set(1);
        Setting::DnsIntervalMinutes.set(60);
        Setting::AutoPing.set(1);
        Setting::PingIntervalMinutes.set(1440);
        // r2's DNS stamp is 30 minutes old, under 60, and r4's is 90 minutes old, over 60. r3's
        // ping stamp is 120 minutes old, under 1440. Rows without a stamp are due for that kind.
        w.setDate(QStringLiteral("r2.test"), StampColumn::Dns, kStart.addSecs(-30 * 60));   // DNS not due
        w.setDate(QStringLiteral("r4.test"), StampColumn::Dns, kStart.addSecs(-90 * 60));   // DNS due
        w.setDate(QStringLiteral("r3.test"), StampColumn::Ping, kStart.addSecs(-120 * 60)); // ping not due
        w.setDate(QStringLiteral("r3.test"), Col::RegistryExpiry, kStart.addDays(5));
        // The engine reads the auto-lookup settings only when this is called, so it must follow
        // the settings.
        w.engine->LoadAutoLookupSettings();
        QCOMPARE(w.engine->automatic().mask, quint32(LOOKUP_DNS | LOOKUP_PING));
        // Started at once: the queue is empty again at the next tick.
        for (const QString &kind : {LookupKind::Dns, LookupKind::Ping})
            w.engine->setStarter(kind, [](const QString &, const QString &) { return true; });

        // Queue items read "kind::domain::-".
        const auto queued = [&w] {
            QStringList items;
            for (int i = 0; i < w.engine->queue().size(); ++i)
                items << w.engine->queue().at(i);
            return items;
        };
        // Tick 1 feeds r1 and r2. r1 has no stamps and gets DNS then ping. r2's DNS is not due, so
        // it gets ping only.
        w.engine->OnLookupTick();
        QCOMPARE(queued(), (QStringList{QStringLiteral("dns::r1.test::-"), QStringLiteral("ping::r1.test::-"),
                                        QStringLiteral("ping::r2.test::-")}));
        // Neither r1 nor r2 has an expiry date, so no alert is raised.
        QVERIFY(w.engine->alerts().isEmpty());
        // The items from tick 1 were started and left the queue. Tick 2 feeds r3, DNS only because
        // its ping is not due, and r4, both kinds.
        w.engine->OnLookupTick();
        QCOMPARE(queued(), (QStringList{QStringLiteral("dns::r3.test::-"), QStringLiteral("dns::r4.test::-"),
                                        QStringLiteral("ping::r4.test::-")}));
        // Feeding r3 also checked its expiry, five days away, which raised one alert.
        QCOMPARE(w.alertTexts().size(), 1);
        QVERIFY2(w.alertTexts().first().startsWith(QStringLiteral("Domain: r3.test, Expires In 5 Days (")),
                 qPrintable(w.alertTexts().first()));
        // Tick 3 feeds r5 and then wraps around to r1. The starters write no stamps, so r1 is
        // still due for both kinds.
        w.engine->OnLookupTick();
        QCOMPARE(queued(), (QStringList{QStringLiteral("dns::r5.test::-"), QStringLiteral("ping::r5.test::-"),
                                        QStringLiteral("dns::r1.test::-"), QStringLiteral("ping::r1.test::-")}));
        // Switched off, the monitor feeds nothing.
        Setting::AutoDns.set(0);
        Setting::AutoPing.set(0);
        w.engine->LoadAutoLookupSettings();
        // This tick starts the four items left from tick 3 and, with both kinds off, feeds none.
        w.engine->OnLookupTick();
        QVERIFY(queued().isEmpty());
    }

    // Each threshold alerts once for an expiry date; a late start alerts for the tightest
    // threshold reached only; a renewed registration starts over.
    void expiryAlertsOncePerThreshold_data()
    {
        QTest::addColumn<QString>("thresholds");
        QTest::addColumn<QList<int>>("daysLeft"); // successive checks; 1000 renews to a new date
        QTest::addColumn<QList<int>>("alerted");
        // Thresholds 30, 7 and 1. Checks at 40 and 31 days raise nothing, 30 raises one alert, and
        // 29 and 20 raise none. Then 7 and 1 alert, and 0 is not a threshold, so nothing.
        QTest::newRow("counting down") << QStringLiteral("30,7,1") << QList<int>{40, 31, 30, 29, 20, 7, 6, 2, 1, 0}
                                       << QList<int>{30, 7, 1};
        // At 5 days both 30 and 7 have been passed, yet one alert is raised, reading 5 days. The
        // checks at 5 and 3 later add nothing.
        QTest::newRow("late start") << QStringLiteral("30,7,1") << QList<int>{5, 5, 3} << QList<int>{5};
        // The 'x' is dropped, the blanks are ignored and the duplicate 14 counts once. At 14 days
        // it alerts. At 0 days the threshold 1 has been reached, so the alert reads "0 Days".
        QTest::newRow("order and blanks in the setting")
            << QStringLiteral(" 1, 14 ,x,14") << QList<int>{20, 14, 9, 0} << QList<int>{14, 0};
        // Once the date has passed, no threshold alerts.
        QTest::newRow("expired") << QStringLiteral("30,7,1") << QList<int>{-1, -5} << QList<int>{};
        QTest::newRow("none set") << QString() << QList<int>{30, 1} << QList<int>{};
        // Renewing moves the expiry a year on, so 10 days before the new date alerts again.
        QTest::newRow("renewed") << QStringLiteral("30") << QList<int>{10, 1000, 10} << QList<int>{10, 10};
    }
    void expiryAlertsOncePerThreshold()
    {
        QFETCH(QString, thresholds);
        QFETCH(QList<int>, daysLeft);
        QFETCH(QList<int>, alerted);
        World w;
        QVERIFY(w.setUp({QStringLiteral("expiring.test")}));
        Setting::ExpiryAlertDays.set(thresholds);
        // 100 days after kStart, so the first check at 40 days left is still in the future.
        QDateTime expiry = kStart.addDays(100);
        w.setDate(QStringLiteral("expiring.test"), Col::RegistryExpiry, expiry);
        for (const int d : daysLeft) {
            // 1000 is not a day count. It stands for a renewal: the row gets the new date, and no
            // check is made for that step.
            if (d == 1000) {
                expiry = expiry.addYears(1);
                w.setDate(QStringLiteral("expiring.test"), Col::RegistryExpiry, expiry);
                continue;
            }
            // The clock is set d days before expiry, so the check sees exactly d days left.
            Clock::setFixed(expiry.addDays(-d));
            w.engine->CheckExpiryAlert(w.row(QStringLiteral("expiring.test")));
        }
        QStringList expected;
        for (const int d : alerted)
            expected << QStringLiteral("Domain: expiring.test, Expires In %1 Days").arg(d);
        QStringList got;
        for (const QString &t : w.alertTexts())
            got << t.left(t.indexOf(QStringLiteral(" (")));
        QCOMPARE(got, expected);
    }

    // The marks outlive the program: a monitor started again (or run once a day) does not
    // raise a threshold that was alerted before, and a damaged mark file costs one repeat at most.
    void expiryAlertsAreNotRaisedAgainAfterARestart()
    {
        World w;
        QVERIFY(w.setUp({QStringLiteral("expiring.test"), QStringLiteral("other.test")}));
        Setting::ExpiryAlertDays.set(QStringLiteral("30,7"));
        const QDateTime expiry = kStart.addDays(100);
        w.setDate(QStringLiteral("expiring.test"), Col::RegistryExpiry, expiry);
        w.setDate(QStringLiteral("other.test"), Col::RegistryExpiry, expiry);
        Clock::setFixed(expiry.addDays(-20));
        // The result is true when this check raised an alert.
        QVERIFY(w.engine->CheckExpiryAlert(w.row(QStringLiteral("expiring.test"))));
        // Nothing but the list to show it in: shown counts as told.
        w.engine->DeliverAlerts();

        // The marks file lives in the same folder as the project file.
        const QString marks = QFileInfo(w.doc->pathName()).absolutePath() + QStringLiteral("/expiryalerts.txt");
        QFile file(marks);
        QVERIFY(file.open(QIODevice::Append));
        // Appends a line with no separators and a line of odd bytes. The new engine must still
        // read the good mark written before them.
        file.write("garbage line without separators\n\xff\xfe|\n");
        file.close();

        // A new engine is a new program run.
        w.engine = std::make_unique<CLookupEngine>(w.doc.get());
        // The 30-day mark for this expiry survives the new engine, so no alert. other.test was
        // never raised, so it alerts.
        QVERIFY(!w.engine->CheckExpiryAlert(w.row(QStringLiteral("expiring.test"))));
        QVERIFY(w.engine->CheckExpiryAlert(w.row(QStringLiteral("other.test"))));
        Clock::setFixed(expiry.addDays(-6));
        // At 6 days the 7-day threshold is new, so it alerts once, and the second check raises
        // nothing.
        QVERIFY(w.engine->CheckExpiryAlert(w.row(QStringLiteral("expiring.test"))));
        QVERIFY(!w.engine->CheckExpiryAlert(w.row(QStringLiteral("expiring.test"))));
    }

    // A threshold is written to expiryalerts.txt only once its alert went out: a mail the server
    // refused or a post the script refused leaves it out, so that the next run (a new engine)
    // raises the alert again; a mail or post taken writes it.
    void expiryMarkWaitsForDelivery_data()
    {
        QTest::addColumn<QString>("way"); // "mail", "script"
        QTest::addColumn<bool>("accepted");
        QTest::newRow("mail accepted") << QStringLiteral("mail") << true;
        QTest::newRow("mail refused") << QStringLiteral("mail") << false;
        QTest::newRow("post accepted") << QStringLiteral("script") << true;
        QTest::newRow("post refused") << QStringLiteral("script") << false;
    }
    void expiryMarkWaitsForDelivery()
    {
        QFETCH(QString, way);
        QFETCH(bool, accepted);
        World w;
        test::SmtpTestServer smtp;
        test::RecordingHttpServer script;
        if (way == QStringLiteral("mail")) {
            test::SmtpTestServer::Options options;
            if (!accepted)
                options.rejectRecipients = {QStringLiteral("owner@portfolio.test")};
            QVERIFY2(smtp.start(options), qPrintable(smtp.errorString()));
            useMail(smtp.port());
        } else {
            QVERIFY2(script.start(), qPrintable(script.errorString()));
            QVERIFY(script.setStatus(accepted ? 200 : 500));
            useWebScript(script.url(), true);
        }
        // Opened after the mail or script settings are in place.
        QVERIFY(w.setUp({QStringLiteral("expiring.test")}));
        Setting::ExpiryAlertDays.set(QStringLiteral("30"));
        const QDateTime expiry = kStart.addDays(100);
        w.setDate(QStringLiteral("expiring.test"), Col::RegistryExpiry, expiry);
        Clock::setFixed(expiry.addDays(-20));
        const int row = w.row(QStringLiteral("expiring.test"));
        // The alert is raised here, but not yet delivered.
        QVERIFY(w.engine->CheckExpiryAlert(row));
        const QString marks = QFileInfo(w.doc->pathName()).absolutePath() + QStringLiteral("/expiryalerts.txt");
        QVERIFY(!QFileInfo::exists(marks)); // raised is not told

        QSignalSpy problems(&w.engine->delivery(), &CAlertDelivery::deliveryProblem);
        w.engine->DeliverAlerts();
        // Waits for the outcome, because the mark is written only once it is known.
        w.engine->delivery().WaitForDelivery();
        QCOMPARE(problems.size(), accepted ? 0 : 1);
        QFile file(marks);
        const QByteArray written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // A mark line reads "domain|ISO expiry date|threshold" followed by a newline.
        const QByteArray line = "expiring.test|" + expiry.date().toString(Qt::ISODate).toLatin1() + "|30\n";
        QCOMPARE(written, accepted ? line : QByteArray());
        // Within this run it is not raised twice, whatever became of it.
        QVERIFY(!w.engine->CheckExpiryAlert(row));

        // The next run: raised again only when it never went out.
        w.engine = std::make_unique<CLookupEngine>(w.doc.get());
        // The new engine raises the alert again exactly when the earlier delivery was refused.
        QCOMPARE(w.engine->CheckExpiryAlert(row), !accepted);
    }

    // A second lookup that finds another registrar, status, name servers or expiry raises one
    // alert naming what changed; a first lookup, an unchanged record or the switch off raise none.
    void whoisChangeAlert_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("lookedUpBefore");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("expected"); // the part in parentheses, empty: no alert
        // The expected part reads "Field: old -> new".
        QTest::newRow("registrar") << QStringLiteral("registrar") << true << true
                                   << QStringLiteral("Registrar: Old Registrar -> New Registrar");
        QTest::newRow("status") << QStringLiteral("status") << true << true
                                << QStringLiteral("Status: ok -> clientHold");
        // The new servers are given as ns2.a.test, ns1.b.test, but the alert shows them as
        // "ns1.b.test ns2.a.test".
        QTest::newRow("name servers") << QStringLiteral("ns") << true << true
                                      << QStringLiteral("Name Servers: ns1.a.test ns2.a.test -> ns1.b.test ns2.a.test");
        // The registrar differs only in letter case, which raises no alert.
        QTest::newRow("same record, other case") << QStringLiteral("case") << true << true << QString();
        QTest::newRow("first lookup") << QStringLiteral("registrar") << false << true << QString();
        QTest::newRow("switched off") << QStringLiteral("registrar") << true << false << QString();
    }
    void whoisChangeAlert()
    {
        QFETCH(QString, change);
        QFETCH(bool, lookedUpBefore);
        QFETCH(bool, switchOn);
        QFETCH(QString, expected);
        World w;
        QVERIFY(w.setUp({QStringLiteral("held.test")}));
        Setting::AlertOnDomainModifications.set(switchOn ? 1 : 0);
        // With no expiry thresholds, only a whois-change alert can appear.
        Setting::ExpiryAlertDays.set(QString());
        w.setText(QStringLiteral("held.test"), Col::Registrar, QStringLiteral("Old Registrar"));
        w.setText(QStringLiteral("held.test"), Col::Status, QStringLiteral("ok"));
        w.setText(QStringLiteral("held.test"), Col::NS1, QStringLiteral("ns1.a.test"));
        w.setText(QStringLiteral("held.test"), Col::NS2, QStringLiteral("ns2.a.test"));
        // A Lookedup date marks that an earlier lookup happened. Without it, the lookup counts as
        // the first one and raises no alert.
        if (lookedUpBefore)
            w.setDate(QStringLiteral("held.test"), Col::Lookedup, kStart.addDays(-1));
        WhoisRecord r;
        r.answer = QStringLiteral("Domain Name: HELD.TEST\n");
        r.availability = QStringLiteral("NA");
        r.fromRegistry = true;
        r.registrar =
            change == QStringLiteral("registrar") ? QStringLiteral("New Registrar") : QStringLiteral("Old Registrar");
        r.status = change == QStringLiteral("status") ? QStringLiteral("clientHold") : QStringLiteral("ok");
        r.nameServers = change == QStringLiteral("ns")
                            ? QStringList{QStringLiteral("ns2.a.test"), QStringLiteral("ns1.b.test")}
                            : QStringList{QStringLiteral("ns1.a.test"), QStringLiteral("ns2.a.test")};
        if (change == QStringLiteral("case"))
            r.registrar = QStringLiteral("OLD REGISTRAR");
        w.engine->StoreWhoisResult(QStringLiteral("held.test"), r, QStringLiteral("whois.held.test"));
        // The new registrar is stored whether or not an alert is raised; the case row stores "OLD
        // REGISTRAR".
        QCOMPARE(w.doc->domains().GetText(w.row(QStringLiteral("held.test")), Col::Registrar), r.registrar);
        if (expected.isEmpty()) {
            QCOMPARE(w.alertTexts(), QStringList());
            return;
        }
        QCOMPARE(w.alertTexts().size(), 1);
        // The alert names the domain, the changed fields in parentheses, and " @ " before the
        // rest.
        QVERIFY2(w.alertTexts().first().startsWith(QStringLiteral("Domain: held.test, Whois Record Modified (") +
                                                   expected + QStringLiteral(") @ ")),
                 qPrintable(w.alertTexts().first()));
    }

    // A stored answer whose expiry lies within a threshold alerts without waiting for the monitor.
    void storedWhoisAnswerRaisesExpiryAlert()
    {
        World w;
        QVERIFY(w.setUp({QStringLiteral("soon.test")}));
        WhoisRecord r;
        r.answer = QStringLiteral("Domain Name: SOON.TEST\n");
        r.availability = QStringLiteral("NA");
        r.fromRegistry = true;
        // The expiry is seven days after the fixed clock, so the alert reads "Expires In 7 Days".
        r.expiry = OleDateTime::fromDateTime(kStart.addDays(7));
        w.engine->StoreWhoisResult(QStringLiteral("soon.test"), r, QStringLiteral("whois.soon.test"));
        // Storing the same answer a second time raises no second alert for the same expiry date.
        w.engine->StoreWhoisResult(QStringLiteral("soon.test"), r, QStringLiteral("whois.soon.test"));
        QCOMPARE(w.alertTexts().size(), 1);
        QVERIFY2(w.alertTexts().first().startsWith(QStringLiteral("Domain: soon.test, Expires In 7 Days (")),
                 qPrintable(w.alertTexts().first()));
    }
};

QUINTOR_TEST(TestAlertDelivery)
#include "test_alert_delivery.moc"
