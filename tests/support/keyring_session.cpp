/*
 * Brings up a throwaway desktop session for child programs: a dbus-daemon, then a
 * gnome-keyring-daemon unlocked on that bus. Both run with HOME and XDG_RUNTIME_DIR inside a
 * temporary folder the object owns. start builds the environment step by step, since the keyring
 * needs the bus address the daemon prints. It reports success only once the bus says the Secret
 * Service name is owned. stop, also run by the destructor, ends the keyring before its bus.
 */
#include "keyring_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace quintor::test {

KeyringSession::~KeyringSession()
{
    stop();
}

bool KeyringSession::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    // The runtime folder is left owner-only (0700).
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Starting from the keyring-free environment drops any outer session bus and display, so no
    // child reaches the caller's own keyring.
    m_env = EnvironmentWithoutKeyring();
    m_env.insert(QStringLiteral("HOME"), home);
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_bus.setProcessEnvironment(m_env);
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(10000) || !m_bus.waitForReadyRead(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    // --print-address=1 makes the daemon write its address as one line on standard output, read
    // here once the first bytes are there.
    const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    m_keyring.setProcessEnvironment(m_env);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                             QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(10000)) {
        m_error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring.errorString();
        return false;
    }
    // --unlock reads the login keyring's password from standard input.
    m_keyring.write("test-pass");
    m_keyring.waitForBytesWritten(5000); // no event loop runs here to write it later
    m_keyring.closeWriteChannel();

    // Up once the Secret Service's name is owned on the bus.
    QElapsedTimer waited;
    waited.start();
    QByteArray lastAnswer;
    // Asks the bus every 100 ms for up to 20 s, each query given 5 s; the last answer goes into
    // the error message.
    while (waited.elapsed() < 20000) {
        QProcess ask;
        ask.setProcessEnvironment(m_env);
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        if (ask.waitForFinished(5000)) {
            lastAnswer = ask.readAllStandardOutput() + ask.readAllStandardError();
            if (lastAnswer.contains("boolean true"))
                return true;
        }
        QThread::msleep(100);
    }
    m_error = QStringLiteral("the keyring did not come up on %1: %2 %3 (the bus says: %4)")
                  .arg(address, QString::fromUtf8(m_keyring.readAllStandardOutput()),
                       QString::fromUtf8(m_keyring.readAllStandardError()), QString::fromUtf8(lastAnswer));
    return false;
}

void KeyringSession::stop()
{
    // Keyring first, then the bus it is attached to; each gets TERM, then a kill after 5 s, and
    // one already stopped is skipped.
    for (QProcess *p : {&m_keyring, &m_bus}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QProcessEnvironment EnvironmentWithoutKeyring()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

} // namespace quintor::test
