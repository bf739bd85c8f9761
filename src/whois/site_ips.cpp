/*
 * Keeps one process-wide address list behind a single mutex. Each public call takes the lock, and
 * the unlocked helper does the searching under a lock its caller already holds.
 */
#include "whois/site_ips.h"

#include <QMutex>

namespace quintor::SiteIps {

namespace {
QMutex g_mutex;
QStringList g_list;

// Case-insensitive linear search. The caller must hold g_mutex, which lets add test and append
// under one lock.
bool has(const QString &address)
{
    for (const QString &a : std::as_const(g_list)) {
        if (a.compare(address, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

QStringList list()
{
    QMutexLocker lock(&g_mutex);
    return g_list;
}

void replace(const QStringList &addresses)
{
    QMutexLocker lock(&g_mutex);
    g_list = addresses;
}

bool contains(const QString &address)
{
    QMutexLocker lock(&g_mutex);
    return has(address);
}

bool add(const QString &address)
{
    QMutexLocker lock(&g_mutex);
    if (has(address))
        return false;
    g_list << address;
    return true;
}

} // namespace quintor::SiteIps
