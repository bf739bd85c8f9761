// The alert mail from the command line: the test mail with the profile's settings against a
// real aiosmtpd, the SMTP password in a real keyring (gnome-keyring in a private D-Bus session)
// and without one, and the profile's entries.

#include "keyring_session.h"
#include "smtp_test_server.h"
#include "test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using quintor::test::KeyringSession;
using quintor::test::SmtpTestServer;

namespace {

// Outcome of one quintor-cli run, with both streams decoded as UTF-8.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Only --config is given, since these commands touch settings and mail but no project store. The
// environment chooses whether a keyring can be reached.
Run cli(const QString &configDir, const QStringList &args, const QProcessEnvironment &env,
        const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"), QStringList{QStringLiteral("--config"), configDir} + args);
    p.waitForStarted();
    // The input is written, then standard input is closed, so a command that reads a password line
    // sees end of input after it instead of waiting.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // An abnormal exit reports -1, so a crash is never read as a valid exit status.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Every file under the settings root, as one text.
QByteArray allSettingsFiles(const QString &root)
{
    // The raw bytes of every file under root, in every subfolder, are joined, so one contains()
    // check finds the password in any settings file; files that cannot be opened are skipped.
    QByteArray all;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

const QString kSection = QStringLiteral("Alert Settings");
// The password the test server accepts for the login "keeper"; the tests look for these bytes in
// output and in settings files.
const QString kPassword = QStringLiteral("corr3ct horse");

} // namespace

class TestCliMail : public QObject
{
    Q_OBJECT

private:
    // The profile of a user who sends alert mail through server with a login.
    void configure(const QString &config, const SmtpTestServer &server, const QProcessEnvironment &env)
    {
        // Each entry is section, key and value, passed as the three arguments to "settings set".
        const QList<QStringList> entries{
            {kSection, QStringLiteral("SMTP Server"), QStringLiteral("127.0.0.1")},
            {kSection, QStringLiteral("SMTP Port"), QString::number(server.port())},
            {kSection, QStringLiteral("From Email"), QStringLiteral("watch@portfolio.test")},
            {kSection, QStringLiteral("To Email"), QStringLiteral("owner@portfolio.test")},
            {kSection, QStringLiteral("Subject"), QStringLiteral("Domain alerts")},
            {kSection, QStringLiteral("SMTP Login"), QStringLiteral("keeper")},
            // The login goes over STARTTLS (the default) to a server with a certificate of its own.
            {kSection, QStringLiteral("SMTP CA File"), server.certificateFile()},
        };
        for (const QStringList &e : entries)
            QCOMPARE(cli(config, QStringList{QStringLiteral("settings"), QStringLiteral("set")} + e, env).exitCode, 0);
    }

    void startServer(SmtpTestServer &server)
    {
        // The login and STARTTLS match what configure() writes, so a test mail can only succeed
        // with kPassword.
        SmtpTestServer::Options options;
        options.login = QStringLiteral("keeper");
        options.password = kPassword;
        options.startTls = true;
        QVERIFY2(server.start(options), qPrintable(server.errorString()));
    }

private slots:
    // With a keyring: the password goes there and nowhere else, and the test mail finds it.
    void passwordInTheKeyring()
    {
        KeyringSession keyring;
        // Without gnome-keyring or a D-Bus session the test is skipped, not failed.
        if (!keyring.start())
            QSKIP(qPrintable(keyring.errorString()));
        // The child gets this environment so that it talks to the private keyring session.
        const QProcessEnvironment env = keyring.environment();
        QTemporaryDir config;
        SmtpTestServer server;
        startServer(server);
        configure(config.path(), server, env);

        Run r = cli(config.path(), {QStringLiteral("mail-password"), QStringLiteral("set")}, env,
                    kPassword.toUtf8() + "\n");
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("keyring")));
        // status names where the password is kept: "keyring" here, and "profile" or "none" in the
        // other tests.
        QCOMPARE(cli(config.path(), {QStringLiteral("mail-password"), QStringLiteral("status")}, env).out,
                 QStringLiteral("keyring\n"));
        QVERIFY(!allSettingsFiles(config.path()).contains(kPassword.toUtf8()));

        // mail-test sends the test mail; stdout begins with the server's reply, 250, and neither
        // stream may echo the password.
        r = cli(config.path(), {QStringLiteral("mail-test")}, env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("server: 250")), qPrintable(r.out));
        QVERIFY(!r.out.contains(kPassword) && !r.err.contains(kPassword));
        const auto got = server.messages();
        // Exactly one message arrived, and it was sent after an AUTH LOGIN.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().value(QStringLiteral("auth")).toString(), QStringLiteral("LOGIN"));
        QVERIFY(
            got.first().value(QStringLiteral("text")).toString().contains(QStringLiteral("This is a test mail from")));

        // A copy the user once kept in the profile moves into the keyring when one answers.
        QCOMPARE(cli(config.path(), {QStringLiteral("mail-password"), QStringLiteral("clear")}, env).exitCode, 0);
        // Run without a keyring in its environment, so the password lands in the profile; the next
        // line proves it is there.
        QCOMPARE(cli(config.path(),
                     {QStringLiteral("mail-password"), QStringLiteral("set"), QStringLiteral("--store-in-profile")},
                     quintor::test::EnvironmentWithoutKeyring(), kPassword.toUtf8() + "\n")
                     .exitCode,
                 0);
        QVERIFY(allSettingsFiles(config.path()).contains(kPassword.toUtf8()));
        // Merely asking for the status with the keyring present moves the profile copy into the
        // keyring: status says "keyring" and the settings files no longer hold the password.
        QCOMPARE(cli(config.path(), {QStringLiteral("mail-password"), QStringLiteral("status")}, env).out,
                 QStringLiteral("keyring\n"));
        QVERIFY(!allSettingsFiles(config.path()).contains(kPassword.toUtf8()));
    }

    // Without a keyring nothing is kept unless the user asks for the profile; the mail then
    // goes out with it, and a wrong password fails with the server's refusal.
    void passwordWithoutAKeyring()
    {
        const QProcessEnvironment env = quintor::test::EnvironmentWithoutKeyring();
        QTemporaryDir config;
        SmtpTestServer server;
        startServer(server);
        configure(config.path(), server, env);

        Run r = cli(config.path(), {QStringLiteral("mail-password"), QStringLiteral("set")}, env,
                    kPassword.toUtf8() + "\n");
        // Without a keyring a plain "set" fails with 2 and keeps nothing, so status says "none".
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("No desktop keyring answered")), qPrintable(r.err));
        QCOMPARE(cli(config.path(), {QStringLiteral("mail-password"), QStringLiteral("status")}, env).out,
                 QStringLiteral("none\n"));
        r = cli(config.path(), {QStringLiteral("mail-test")}, env);
        QCOMPARE(r.exitCode, 2);
        // mail-test then fails with 2 before any login, because no password is kept.
        QVERIFY2(r.err.contains(QStringLiteral("no password is kept")), qPrintable(r.err));

        r = cli(config.path(),
                {QStringLiteral("mail-password"), QStringLiteral("set"), QStringLiteral("--store-in-profile")}, env,
                "wrong one\n");
        // A wrong password is stored without complaint; only the server can judge it.
        QCOMPARE(r.exitCode, 0);
        r = cli(config.path(), {QStringLiteral("mail-test")}, env);
        QCOMPARE(r.exitCode, 2);
        // The server's refusal becomes exit status 2, and the wrong password is not repeated in
        // the message.
        QVERIFY2(r.err.contains(QStringLiteral("refused the login")), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("wrong one")));

        QCOMPARE(cli(config.path(),
                     {QStringLiteral("mail-password"), QStringLiteral("set"), QStringLiteral("--store-in-profile")},
                     env, kPassword.toUtf8() + "\n")
                     .exitCode,
                 0);
        r = cli(config.path(), {QStringLiteral("mail-test")}, env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Only the last test mail arrived, so the refused login delivered nothing.
        QCOMPARE(server.messages().size(), 1);
    }

    // A password kept in the profile at the user's request stays private and stays put: the
    // settings files are the owner's alone from their creation, a refused "set" leaves the
    // stored password as it was, and the generic settings commands never show it.
    void storedPasswordIsPrivateAndSurvivesARefusedSet()
    {
        const QProcessEnvironment env = quintor::test::EnvironmentWithoutKeyring();
        QTemporaryDir config;
        QCOMPARE(cli(config.path(),
                     {QStringLiteral("mail-password"), QStringLiteral("set"), QStringLiteral("--store-in-profile")},
                     env, kPassword.toUtf8() + "\n")
                     .exitCode,
                 0);
        QDirIterator it(config.path(), QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            // The User bits mirror the Owner bits for the file's owner and are masked out. What
            // remains must be exactly read and write for the owner, with no group, other or
            // execute bits.
            QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Guards against an empty folder, which would pass the loop above without checking
        // anything.
        QVERIFY(files > 0);

        const Run refused = cli(config.path(), {QStringLiteral("mail-password"), QStringLiteral("set")}, env,
                                "another one\n");
        // A plain "set" with no keyring is refused with 2 and must not delete or overwrite the
        // password already in the profile.
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains(QStringLiteral("Nothing was changed")), qPrintable(refused.err));
        QCOMPARE(cli(config.path(), {QStringLiteral("mail-password"), QStringLiteral("status")}, env).out,
                 QStringLiteral("profile\n"));
        QVERIFY(allSettingsFiles(config.path()).contains(kPassword.toUtf8()));

        // Both spellings are tried because key lookup ignores case, as settingsGetAndSet shows;
        // neither may reveal the password.
        for (const QString &key : {QStringLiteral("SMTP Password"), QStringLiteral("smtp password")}) {
            const Run shown = cli(config.path(), {QStringLiteral("settings"), QStringLiteral("get"), kSection, key}, env);
            // Refused with 1, and stderr points to the mail-password command instead.
            QCOMPARE(shown.exitCode, 1);
            QVERIFY(!shown.out.contains(kPassword) && !shown.err.contains(kPassword));
            QVERIFY2(shown.err.contains(QStringLiteral("mail-password")), qPrintable(shown.err));
        }
    }

    // The profile's entries from the command line, typed as the store keeps them.
    void settingsGetAndSet()
    {
        const QProcessEnvironment env = quintor::test::EnvironmentWithoutKeyring();
        QTemporaryDir config;
        Run r = cli(config.path(), {QStringLiteral("mail-test")}, env);
        // On an empty profile mail-test fails with 1, a settings problem, where the connection and
        // login failures in the other tests give 2.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("Please fill in the SMTP server and port.")));

        QCOMPARE(cli(config.path(),
                     {QStringLiteral("settings"), QStringLiteral("set"), kSection,
                      QStringLiteral("Expiry Highlight (Days)"), QStringLiteral("45")},
                     env)
                     .exitCode,
                 0);
        QCOMPARE(cli(config.path(),
                     {QStringLiteral("settings"), QStringLiteral("set"), kSection, QStringLiteral("Subject"),
                      QStringLiteral("Alerts: 3 names")},
                     env)
                     .exitCode,
                 0);
        // The key is looked up in lower case and still found.
        QCOMPARE(cli(config.path(),
                     {QStringLiteral("settings"), QStringLiteral("get"), kSection,
                      QStringLiteral("expiry highlight (days)")},
                     env)
                     .out,
                 QStringLiteral("45\n"));
        QCOMPARE(cli(config.path(),
                     {QStringLiteral("settings"), QStringLiteral("get"), kSection, QStringLiteral("Subject")}, env)
                     .out,
                 QStringLiteral("Alerts: 3 names\n"));
        // The value is kept as a JSON number, not the string "45".
        QVERIFY(allSettingsFiles(config.path()).contains("\"Expiry Highlight (Days)\": 45"));
        // Asking for a key that does not exist ends with 2.
        QCOMPARE(cli(config.path(),
                     {QStringLiteral("settings"), QStringLiteral("get"), kSection, QStringLiteral("Nothing")}, env)
                     .exitCode,
                 2);
        r = cli(config.path(),
                {QStringLiteral("settings"), QStringLiteral("set"), kSection, QStringLiteral("SMTP Password"),
                 QStringLiteral("x")},
                env);
        // The password cannot be set through the generic settings command; it is refused with 1
        // and the message names "mail-password set".
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("mail-password set")));
    }
};

QUINTOR_TEST(TestCliMail)
#include "test_cli_mail.moc"
