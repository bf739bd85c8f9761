#pragma once

#include <QString>
#include <QStringList>

namespace quintor {

// Named sets of TLDs the TLD check lists tick at once and `check --tld-set` takes: four built
// in, and the user's own, kept in the application profile.
namespace TldSetName {
inline const QString Popular = QStringLiteral("Popular");
inline const QString Default = QStringLiteral("Default");
inline const QString AllGeneric = QStringLiteral("All generic");
inline const QString AllCountryCode = QStringLiteral("All country code");
} // namespace TldSetName

// The profile section of the user's sets: name = the set's name, value = its TLDs, space separated.
inline const QString kTldSetsSection = QStringLiteral("TLD Sets");

// About thirty TLDs a name hunter asks first: the most used generic ones and the largest ccTLDs.
const QStringList &PopularTlds();
QStringList BuiltInTldSetNames();
// The user's sets, sorted without regard to letter case.
QStringList UserTldSetNames();
// The built-in sets, then the user's.
QStringList TldSetNames();
bool IsBuiltInTldSet(const QString &name);
// The TLDs of the set named name (any letter case), in its order; false when there is none.
// "All generic" and "All country code" come from the TLD table in use.
bool TldsOfSet(const QString &name, QStringList &tlds);
// Keeps (or replaces) a set of the user's. False, with the reason, for an empty or built-in
// name, a set without TLDs, or a profile that cannot be written.
bool SaveUserTldSet(const QString &name, const QStringList &tlds, QString *error = nullptr);
bool DeleteUserTldSet(const QString &name);

} // namespace quintor
