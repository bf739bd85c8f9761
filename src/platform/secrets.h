#pragma once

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

// Keeps value under name: in the keyring when one answers; else for this session only, or in
// the profile ("Alert Settings") when allowProfile. An empty value removes the secret
// everywhere.
StoreResult Set(const QString &name, const QString &value, bool allowProfile);

// The secret: this session's copy, else the keyring's, else the profile's. A copy found in
// the profile while a keyring answers moves into the keyring. Store::None when there is none.
Store Get(const QString &name, QString &value);

// False, with the reason, when no keyring answers (no session bus, no Secret Service).
bool KeyringAvailable(QString *why = nullptr);

} // namespace quintor::Secrets
