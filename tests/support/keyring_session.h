#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace quintor::test {

// A private D-Bus session with an unlocked gnome-keyring (Secret Service) in it, for programs
// the test starts: environment() is what they run with (their own HOME and runtime folder).
class KeyringSession
{
public:
    KeyringSession() = default;
    ~KeyringSession();
    KeyringSession(const KeyringSession &) = delete;
    KeyringSession &operator=(const KeyringSession &) = delete;

    // False, with errorString(), when dbus-daemon or gnome-keyring-daemon are missing or the
    // keyring did not come up.
    bool start();
    void stop();
    QProcessEnvironment environment() const { return m_env; }
    QString errorString() const { return m_error; }
    // The Secret Service's process (to stop and continue it, as a keyring that answers late).
    qint64 keyringPid() const { return m_keyring.processId(); }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QProcessEnvironment m_env;
    QString m_error;
};

// The environment of a desktop without any keyring: no session bus, no display.
QProcessEnvironment EnvironmentWithoutKeyring();

} // namespace quintor::test
