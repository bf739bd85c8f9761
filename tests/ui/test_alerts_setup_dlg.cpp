/*
 * Tests the alerts setup dialog and the Setup Autoscan entry against a private settings root. init
 * gives each test fresh TempRoots and a ScriptedPrompt, whose answers, questions and messages the
 * tests set and read, and cleanup drops both. Grid edits go through SetGridValue and are checked
 * with gridValue, with a second dialog, or with the Setting values. The mail and web script tests
 * use real local servers. settingsBytes scans the files to prove what reached disk.
 */
#include "test_main.h"

#include "loopback_listener.h"
#include "proxy_environment.h"
#include "recording_http_server.h"
#include "scripted_prompt.h"
#include "smtp_test_server.h"
#include "temp_roots.h"

#include "lookup/alert_delivery.h"
#include "lookup/relookup.h"
#include "lookup/smtp.h"
#include "platform/secrets.h"
#include "platform/settings_keys.h"
#include "ui/alerts_setup_dlg.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// Everything the settings files hold, to show what was (not) written to disk.
QByteArray settingsBytes(const test::TempRoots &roots)
{
    // Joins the bytes of every file under the config root, in no set order, so a contains() check
    // finds a value wherever it was written; files that cannot be opened are skipped.
    QByteArray all;
    QDirIterator it(roots.configRoot(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// Runs the modal Setup Autoscan entry, typing value (or cancelling when value is empty).
bool runAutoscan(const QString &value, int *shown = nullptr)
{
    // OpenSetupAutoscan does not return until its dialog closes, so the answer is scheduled on a
    // zero-delay timer that fires inside the modal loop. If no QInputDialog is modal by then, the
    // callback does nothing.
    QTimer::singleShot(0, [value, shown] {
        auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // Records the value the entry opened with, before anything is typed.
        if (shown)
            *shown = dlg->intValue();
        if (value.isEmpty()) {
            dlg->reject();
            return;
        }
        auto *spin = dlg->findChild<QSpinBox *>();
        // Selecting first makes the typed digits replace the current value instead of adding to
        // it.
        spin->selectAll();
        QTest::keyClicks(spin, value);
        QTest::keyClick(spin, Qt::Key_Return);
    });
    return OpenSetupAutoscan(nullptr);
}

} // namespace

class TestAlertsSetupDlg : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Made anew for each test, so every test starts from empty settings and a reset clock.
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
    }
    void cleanup()
    {
        m_prompt.reset();
        m_roots.reset();
    }

    // The grid shows the profile (and the defaults where nothing is stored); every accepted
    // change is in the profile at once, a refused one leaves the stored value showing.
    void gridEditsWriteTheProfileAtOnce_data()
    {
        // Each row names a grid caption, the text typed, whether SetGridValue accepts it and what
        // the grid then shows. A refused value leaves the default showing: 30 highlight days, 0
        // for the popup, "30,7,1" alert days, 1440 minutes.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shownAfter");

        QTest::newRow("highlight days in range") << u"Expiry Highlight (Days)"_s << u"45"_s << true << u"45"_s;
        // The accepted range is 7 to 180; 6 and 181 both fall outside it.
        QTest::newRow("highlight days below 7") << u"Expiry Highlight (Days)"_s << u"6"_s << false << u"30"_s;
        QTest::newRow("highlight days above 180") << u"Expiry Highlight (Days)"_s << u"181"_s << false << u"30"_s;
        QTest::newRow("switch on") << u"Tray Popup"_s << u"1"_s << true << u"1"_s;
        QTest::newRow("switch takes 0 or 1 only") << u"Tray Popup"_s << u"2"_s << false << u"0"_s;
        // Stored and shown as typed, spacing included.
        QTest::newRow("expiry alert days") << u"Expiry Alert Days"_s << u"60, 14,2"_s << true << u"60, 14,2"_s;
        QTest::newRow("expiry alert days empty switches them off")
            << u"Expiry Alert Days"_s << QString() << true << QString();
        QTest::newRow("expiry alert days not numbers")
            << u"Expiry Alert Days"_s << u"30,soon"_s << false << u"30,7,1"_s;
        QTest::newRow("whois interval minimum") << u"Whois Interval (min)"_s << u"4"_s << false << u"1440"_s;
    }

    void gridEditsWriteTheProfileAtOnce()
    {
        QFETCH(QString, caption);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(QString, shownAfter);
        // The interval is editable while its switch is on.
        Setting::AutoWhois.set(1);
        CAlertsSetupDlg dlg;
        // Both the answer and the shown text are checked, so a refused edit must also leave the
        // display unchanged.
        QCOMPARE(dlg.SetGridValue(caption, value), accepted);
        QCOMPARE(dlg.gridValue(caption), shownAfter);
        // What a new dialog reads back is what the profile holds.
        CAlertsSetupDlg again;
        QCOMPARE(again.gridValue(caption), shownAfter);
    }

    // Mail items, their checks and the names they are stored under.
    void mailItemsAreCheckedBeforeTheyAreStored()
    {
        // Mail items take edits only while By Email is on, as switchesEnableTheirDependents shows.
        Setting::AlertsByEmail.set(1);
        CAlertsSetupDlg dlg;
        QVERIFY(dlg.SetGridValue(u"SMTP Server"_s, u"mail.example.test"_s));
        QCOMPARE(Setting::SmtpServer.get(), u"mail.example.test"_s);
        // A name and a number above 65535 are both refused, and the port keeps its default 25.
        QVERIFY(!dlg.SetGridValue(u"SMTP Port"_s, u"smtp"_s));
        QVERIFY(!dlg.SetGridValue(u"SMTP Port"_s, u"70000"_s));
        QCOMPARE(Setting::SmtpPort.get(), u"25"_s);
        // The status label names the item that was refused.
        QVERIFY(dlg.statusLabel()->text().contains(u"SMTP Port"_s));
        QVERIFY(dlg.SetGridValue(u"SMTP Port"_s, u"587"_s));
        QCOMPARE(Setting::SmtpPort.get(), u"587"_s);
        QVERIFY(!dlg.SetGridValue(u"SMTP Security"_s, u"sometimes"_s));
        QVERIFY(dlg.SetGridValue(u"SMTP Security"_s, u"TLS"_s));
        // Stored in lower case although "TLS" was typed.
        QCOMPARE(Setting::SmtpSecurity.get(), u"tls"_s);
        // The header keeps its lines as the mail will carry them.
        QVERIFY(dlg.SetGridValue(u"Header Message"_s, u"Portfolio watch\r\nalerts below"_s));
        QCOMPARE(Setting::MailHeader.get(), u"Portfolio watch\r\nalerts below"_s);
        // An unknown caption is refused, not created.
        QVERIFY(!dlg.SetGridValue(u"No Such Item"_s, u"x"_s));
    }

    // The switches enable what depends on them and show their test buttons, when the dialog
    // opens and when they are clicked.
    void switchesEnableTheirDependents()
    {
        // Ping on and every other switch at its default, so the dialog opens with only ping's
        // interval enabled.
        Setting::AutoPing.set(1);
        CAlertsSetupDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.gridItem(u"Email Options"_s)->isDisabled());
        QVERIFY(dlg.gridItem(u"SMTP Server"_s)->isDisabled());
        // A disabled item refuses the edit, and nothing is stored.
        QVERIFY(!dlg.SetGridValue(u"SMTP Server"_s, u"mail.example.test"_s));
        QVERIFY(Setting::SmtpServer.get().isEmpty());
        QVERIFY(dlg.testEmailButton()->isHidden());
        QVERIFY(dlg.testScriptButton()->isHidden());
        QVERIFY(dlg.gridItem(u"Whois Interval (min)"_s)->isDisabled());
        QVERIFY(!dlg.gridItem(u"Ping Interval (min)"_s)->isDisabled());

        // As the user does it: a click on the switch's box.
        QTreeWidgetItem *byEmail = dlg.gridItem(u"By Email"_s);
        // Column 1 holds the switch box; the new state is in the profile before the dialog is
        // closed.
        byEmail->setCheckState(1, Qt::Checked);
        QCOMPARE(Setting::AlertsByEmail.get(), 1);
        QVERIFY(!dlg.gridItem(u"SMTP Server"_s)->isDisabled());
        QVERIFY(dlg.testEmailButton()->isVisible());
        QVERIFY(dlg.testScriptButton()->isHidden());

        dlg.gridItem(u"Web Script"_s)->setCheckState(1, Qt::Checked);
        QVERIFY(dlg.testScriptButton()->isVisible());
        QVERIFY(!dlg.gridItem(u"Script URL"_s)->isDisabled());

        dlg.gridItem(u"Domain Whois"_s)->setCheckState(1, Qt::Checked);
        QCOMPARE(Setting::AutoWhois.get(), 1);
        QVERIFY(!dlg.gridItem(u"Whois Interval (min)"_s)->isDisabled());
        dlg.gridItem(u"Ping Check"_s)->setCheckState(1, Qt::Unchecked);
        QCOMPARE(Setting::AutoPing.get(), 0);
        QVERIFY(dlg.gridItem(u"Ping Interval (min)"_s)->isDisabled());
        // What the monitor reads after Close.
        const AutoLookupSettings automatic = LoadAutoLookupSettings();
        QVERIFY(automatic.whois);
        QVERIFY(!automatic.ping);
        // Close accepts the dialog instead of rejecting it.
        dlg.closeButton()->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // Without a keyring the password stays in memory unless the user asks for the profile; the
    // grid shows asterisks, never the password.
    void passwordGoesToTheKeyringOrStaysInMemory()
    {
        // Without a session bus address no keyring is reachable, which this test needs. The guard
        // puts the variable back and clears the stored password whatever the outcome.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto restore = qScopeGuard([bus] {
            if (!bus.isEmpty())
                qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
            Secrets::Set(Secrets::SmtpPassword, QString(), false);
        });
        Setting::AlertsByEmail.set(1);
        CAlertsSetupDlg dlg;
        // No declines keeping the password in the profile, which leaves it in session memory.
        m_prompt->answers = {Prompt::No};
        QVERIFY(dlg.SetGridValue(Secrets::SmtpPassword, u"s3cret-pw"_s));
        // Exactly one question is asked for each password entered.
        QCOMPARE(m_prompt->questions.size(), 1);
        QVERIFY(m_prompt->questions.first().contains(u"profile"_s));
        // Asterisks match the length: nine for s3cret-pw, eight for other-pw below.
        QCOMPARE(dlg.gridValue(Secrets::SmtpPassword), u"*********"_s);
        QString kept;
        QCOMPARE(Secrets::Get(Secrets::SmtpPassword, kept), Secrets::Store::Session);
        QCOMPARE(kept, u"s3cret-pw"_s);
        // settingsBytes reads the raw files, so this proves the password never reached disk.
        QVERIFY(!settingsBytes(*m_roots).contains("s3cret-pw"));
        QVERIFY(dlg.statusLabel()->text().contains(u"until the program ends"_s));

        m_prompt->answers = {Prompt::Yes};
        QVERIFY(dlg.SetGridValue(Secrets::SmtpPassword, u"other-pw"_s));
        QCOMPARE(Secrets::Get(Secrets::SmtpPassword, kept), Secrets::Store::Profile);
        QCOMPARE(kept, u"other-pw"_s);
        QCOMPARE(dlg.gridValue(Secrets::SmtpPassword), u"********"_s);
        // With Yes the password sits in the settings files in the clear.
        QVERIFY(settingsBytes(*m_roots).contains("other-pw"));

        // Back to memory only: the copy in the clear goes.
        m_prompt->answers = {Prompt::No};
        QVERIFY(dlg.SetGridValue(Secrets::SmtpPassword, u"third-pw"_s));
        QCOMPARE(Secrets::Get(Secrets::SmtpPassword, kept), Secrets::Store::Session);
        // Switching back to memory also removes the copy already on disk.
        QVERIFY(!settingsBytes(*m_roots).contains("other-pw"));
    }

    // "&Test Email" against a real mail server: sent, refused, and settings missing.
    void testEmailTellsTheOutcome()
    {
        test::SmtpTestServer smtp;
        // Empty options: no login, no STARTTLS, a free port.
        QVERIFY2(smtp.start({}), qPrintable(smtp.errorString()));
        Setting::AlertsByEmail.set(1);
        Setting::SmtpServer.set(u"127.0.0.1"_s);
        Setting::SmtpPort.set(QString::number(smtp.port()));
        // Plain matches a server started without STARTTLS.
        Setting::SmtpSecurity.set(u"plain"_s);
        Setting::MailToEmail.set(u"owner@example.test"_s);
        Setting::MailSubject.set(u"Portfolio alerts"_s);

        CAlertsSetupDlg dlg;
        QSignalSpy answered(&dlg, &CAlertsSetupDlg::testMailAnswered);
        dlg.testEmailButton()->click();
        // The button is disabled while the send is under way, so this is checked right after the
        // click.
        QVERIFY(!dlg.testEmailButton()->isEnabled());
        QVERIFY(answered.wait(10000));
        QCOMPARE(answered.first().first().toString(), MailText::TestSent);
        // The prompt shows the same text the signal carries.
        QCOMPARE(m_prompt->messages, QStringList{MailText::TestSent});
        // QTRY because the button may be enabled again only after the signal.
        QTRY_VERIFY(dlg.testEmailButton()->isEnabled());
        const QList<QJsonObject> messages = smtp.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().value(u"subject"_s).toString(), u"Portfolio alerts"_s);
        QVERIFY(messages.first().value(u"text"_s).toString().contains(u"This is a test mail from"_s));

        // Nothing listens: the reason, at once, not the five-second "not yet".
        Setting::SmtpPort.set(QString::number(test::ClosedLoopbackPort()));
        m_prompt->messages.clear();
        dlg.testEmailButton()->click();
        QVERIFY(answered.wait(10000));
        const QString refused = answered.last().first().toString();
        QVERIFY2(refused.startsWith(u"The test email was not sent: "_s), qPrintable(refused));

        Setting::SmtpServer.set(QString());
        // With no server the answer comes during the click itself, so the spy's last entry is read
        // without waiting.
        dlg.testEmailButton()->click();
        QCOMPARE(answered.last().first().toString(), MailText::FillServerAndPort);
        QCOMPARE(m_prompt->messages.last(), MailText::FillServerAndPort);
    }

    // "Test Web Script" posts the test text form-encoded, as alerts go, and says whether the
    // script took it.
    void testWebScriptPostsTheTestText()
    {
        const test::ProxyEnvironment noProxy{QString()};
        test::RecordingHttpServer script;
        QVERIFY2(script.start(), qPrintable(script.errorString()));
        Setting::AlertsByWebScript.set(1);
        Setting::ScriptUrl.set(script.url());
        Setting::ScriptPostVariable.set(u"alerts"_s);
        // With UTF-8 posting on, the decoded body is read back with fromUtf8.
        Setting::PostAsUtf8.set(1);

        CAlertsSetupDlg dlg;
        QSignalSpy finished(&dlg, &CAlertsSetupDlg::testPostFinished);
        dlg.testScriptButton()->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        const QList<test::RecordingHttpServer::Request> posts = script.requests();
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().method, u"POST"_s);
        const QByteArray body = posts.first().body;
        // The body is "alerts=" and the percent-encoded text; mid(7) skips those seven characters,
        // and the rest must equal the test text as CleanAlertText leaves it.
        QVERIFY(body.startsWith("alerts="));
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(body.mid(7))),
                 CleanAlertText(DeliveryText::TestScriptText));
        QVERIFY(dlg.statusLabel()->text().contains(u"took"_s));

        // From now on the server answers 500, which the dialog reports as not taken.
        QVERIFY(script.setStatus(500));
        dlg.testScriptButton()->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.last().first().toBool(), false);
        QVERIFY(dlg.statusLabel()->text().contains(u"could not"_s));

        Setting::ScriptPostVariable.set(QString());
        // A missing post variable is reported during the click, without any request, so no wait is
        // needed.
        dlg.testScriptButton()->click();
        QCOMPARE(finished.last().first().toBool(), false);
        QVERIFY(dlg.statusLabel()->text().contains(u"Script Post Variable"_s));
    }

    // "Setup Autoscan": the entry starts at the interval when automatic whois is on, else 0; 0
    // switches it off and keeps the interval; Cancel changes nothing.
    void setupAutoscanSwitchesAutomaticWhois()
    {
        // shown starts at -1 so the check proves the entry set it; in fresh roots automatic whois
        // is off, so it opens at 0.
        int shown = -1;
        QVERIFY(runAutoscan(u"90"_s, &shown));
        QCOMPARE(shown, 0);
        QCOMPARE(Setting::AutoWhois.get(), 1);
        QCOMPARE(Setting::WhoisIntervalMinutes.get(), 90);

        // Cancel returns false and changes nothing; the entry opened at 90 because whois is now
        // on.
        QVERIFY(!runAutoscan(QString(), &shown));
        QCOMPARE(shown, 90);
        QCOMPARE(Setting::AutoWhois.get(), 1);

        // 0 switches automatic whois off but keeps the 90-minute interval, and the next entry
        // opens at 0.
        QVERIFY(runAutoscan(u"0"_s));
        QCOMPARE(Setting::AutoWhois.get(), 0);
        QCOMPARE(Setting::WhoisIntervalMinutes.get(), 90);
        QVERIFY(!runAutoscan(QString(), &shown));
        QCOMPARE(shown, 0);
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
};

// Registers the class with the shared runner; the moc include follows because the Q_OBJECT class
// is declared in this .cpp.
QUINTOR_TEST(TestAlertsSetupDlg)
#include "test_alerts_setup_dlg.moc"
