#pragma once

#include <QString>
#include <QStringList>

namespace quintor {

// The invalid site IP list: addresses that do not count as a sign that a name is
// registered. One list for the whole process, shared by the lookup workers (which search
// and extend it) and the user's editor and the project store (which replace it); every
// access takes the list's lock.
namespace SiteIps {
QStringList list();
void replace(const QStringList &addresses);
bool contains(const QString &address);
// Appends the address unless present; true when it was added.
bool add(const QString &address);
} // namespace SiteIps

} // namespace quintor
