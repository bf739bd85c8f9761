#pragma once

#include <QObject>
#include <QString>

namespace quintor::Secrets {

// Where a secret is kept. The desktop keyring (Secret Service) is the place; without one the
// secret lives in this process's memory, or in the profile when the user asks for that.
enum class Store { None, Keyring, Session, Profile };

QString StoreName(Store store); // "keyring", "session", "profile", "none"

// The alert mail's SMTP password.
inline const QString SmtpPassword = QStringLiteral("SMTP Password");

struct StoreResult
{
    Store where = Store::None;
    QString note; // why the keyring was not used, for the user; empty when it was
};

// Where a secret may go when no keyring answers.
enum class Fallback {
    Session, // kept in this process's memory
    Profile, // stored in the profile ("Alert Settings"), readable by anyone who can read the file
    Nowhere, // not kept at all: nothing changes, and the result says Store::None
};

// Keeps value under name: in the keyring when one answers; else as fallback says. An empty
// value removes the secret everywhere.
//
// A keyring that does not answer in time may still answer later (a desktop that first asks
// the user to create a keyring does): its request is kept alive, and a late success moves the
// newest value into the keyring and removes the other copies; keyringAnswered() then tells.
// While such a request is pending the keyring is not asked again.
StoreResult Set(const QString &name, const QString &value, Fallback fallback);
inline StoreResult Set(const QString &name, const QString &value, bool allowProfile)
{
    return Set(name, value, allowProfile ? Fallback::Profile : Fallback::Session);
}

// The secret: this session's copy, else the keyring's, else the profile's. A copy found in
// the profile while a keyring answers moves into the keyring. Store::None when there is none.
Store Get(const QString &name, QString &value);

// False, with the reason, when no keyring answers (no session bus, no Secret Service).
bool KeyringAvailable(QString *why = nullptr);

// True while a keyring request that timed out has not been answered yet.
bool KeyringRequestPending();

// How long a keyring request is waited for before the keyring counts as absent (10 s).
void SetKeyringWait(int milliseconds);

// Tells of keyring requests answered after their time had run out.
class Notifier : public QObject
{
    Q_OBJECT
signals:
    // The late answer settled where the secret called name is kept now.
    void keyringAnswered(const QString &name, quintor::Secrets::Store where);
};
Notifier *notifier();

} // namespace quintor::Secrets
