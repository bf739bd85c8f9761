#include "test_main.h"

#include "keyring_session.h"
#include "scripted_prompt.h"
#include "temp_roots.h"

#include "platform/secrets.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/alerts_setup_dlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>
#include <signal.h>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// Set in the child process that runs inside the private keyring session: the keyring's pid.
const char *const kKeyringPidVariable = "QUINTOR_TEST_SLOW_KEYRING_PID";

// A prompt whose questions run an action (as a user who does something else while a question
// is open) before they are answered.
class BusyPrompt : public test::ScriptedPrompt
{
public:
    Answer question(const QString &text, Buttons buttons) override
    {
        if (whileAsked)
            whileAsked();
        return ScriptedPrompt::question(text, buttons);
    }
    std::function<void()> whileAsked;
};

bool keepsPasswordInProfile()
{
    return profile().hasValue(Section::AlertSettings.toString(), Secrets::SmtpPassword);
}

} // namespace

// A desktop keyring that answers late: the first time a password is stored, the desktop asks
// the user to create a keyring, and the program's own question (keep it in the profile?) opens
// while that request is still under way. The late answer must find the request alive, whatever
// the user answered meanwhile. The keyring is a real Secret Service in a private session bus,
// stopped (SIGSTOP) to hold its answers back; the dialog runs in a child process on that bus.
class TestLateKeyring : public QObject
{
    Q_OBJECT

private slots:
    void passwordSurvivesAKeyringThatAnswersLate()
    {
        const QByteArray pid = qgetenv(kKeyringPidVariable);
        if (pid.isEmpty()) {
            runInKeyringSession();
            return;
        }
        test::TempRoots roots;
        const pid_t keyring = pid.toInt();
        Secrets::SetKeyringWait(500);
        BusyPrompt prompt;
        Setting::AlertsByEmail.set(1);
        CAlertsSetupDlg dlg;
        QSignalSpy answered(Secrets::notifier(), &Secrets::Notifier::keyringAnswered);

        // The user types a password, and while the question is open types another one; then the
        // keyring answers, and the user says No (keep it for this session).
        QVERIFY(::kill(keyring, SIGSTOP) == 0);
        prompt.answers = {test::ScriptedPrompt::No};
        bool typedAgain = false;
        prompt.whileAsked = [&] {
            if (std::exchange(typedAgain, true))
                return;
            QVERIFY(Secrets::KeyringRequestPending());
            QVERIFY(dlg.SetGridValue(Secrets::SmtpPassword, u"second-pw"_s));
            ::kill(keyring, SIGCONT);
            QVERIFY(answered.wait(20000));
        };
        QVERIFY(dlg.SetGridValue(Secrets::SmtpPassword, u"first-pw"_s));
        QCOMPARE(prompt.questions.size(), 1); // never a second question on the same request
        QTRY_VERIFY_WITH_TIMEOUT(!Secrets::KeyringRequestPending(), 20000);
        QString kept;
        QCOMPARE(Secrets::Get(Secrets::SmtpPassword, kept), Secrets::Store::Keyring);
        QCOMPARE(kept, u"second-pw"_s);
        QCOMPARE(dlg.statusLabel()->text(), u"The password is kept in the desktop keyring."_s);

        // Again, and this time the user chooses the profile before the keyring answers: the late
        // answer takes the password over and the copy in the clear goes.
        answered.clear();
        prompt.whileAsked = nullptr;
        QVERIFY(::kill(keyring, SIGSTOP) == 0);
        prompt.answers = {test::ScriptedPrompt::Yes};
        QVERIFY(dlg.SetGridValue(Secrets::SmtpPassword, u"third-pw"_s));
        QCOMPARE(prompt.questions.size(), 2);
        QVERIFY(keepsPasswordInProfile());
        ::kill(keyring, SIGCONT);
        QVERIFY(answered.wait(20000));
        QVERIFY(!keepsPasswordInProfile());
        QCOMPARE(Secrets::Get(Secrets::SmtpPassword, kept), Secrets::Store::Keyring);
        QCOMPARE(kept, u"third-pw"_s);
        QCOMPARE(dlg.statusLabel()->text(), u"The password is kept in the desktop keyring."_s);
    }

private:
    // Starts the keyring and runs this test again in a process on its bus (the keyring library
    // keeps its first bus for the life of the process).
    void runInKeyringSession()
    {
        test::KeyringSession keyring;
        if (!keyring.start()) {
            if (qEnvironmentVariable("CI") == u"true"_s)
                QFAIL(qPrintable(keyring.errorString()));
            QSKIP(qPrintable(keyring.errorString()));
        }
        QProcessEnvironment env = keyring.environment();
        env.insert(QString::fromLatin1(kKeyringPidVariable), QString::number(keyring.keyringPid()));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"-class"_s, u"TestLateKeyring"_s, u"passwordSurvivesAKeyringThatAnswersLate"_s});
        QVERIFY(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        // The keyring may be left stopped by a failed child; continue it so that it can end.
        ::kill(pid_t(keyring.keyringPid()), SIGCONT);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    }
};

QUINTOR_TEST(TestLateKeyring)
#include "test_late_keyring.moc"
