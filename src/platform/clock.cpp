/*
 * Keeps one mutex-guarded clock state shared by every reader: either a fixed moment, or the system
 * time plus an offset. now() goes through currentMSecsSinceEpoch, so both follow the same mode.
 */
#include "platform/clock.h"

#include <QMutex>

namespace quintor::Clock {

namespace {
QMutex g_mutex;
bool g_fixed = false;
qint64 g_fixedMs = 0;
qint64 g_offsetMs = 0;
} // namespace

qint64 currentMSecsSinceEpoch()
{
    QMutexLocker lock(&g_mutex);
    if (g_fixed)
        return g_fixedMs;
    return QDateTime::currentMSecsSinceEpoch() + g_offsetMs;
}

QDateTime now()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
}

void setFixed(const QDateTime &moment)
{
    QMutexLocker lock(&g_mutex);
    // An invalid moment leaves any offset from advance in place; only reset clears it.
    g_fixed = moment.isValid();
    g_fixedMs = g_fixed ? moment.toMSecsSinceEpoch() : 0;
}

void advance(qint64 ms)
{
    QMutexLocker lock(&g_mutex);
    if (g_fixed)
        g_fixedMs += ms;
    else
        g_offsetMs += ms;
}

void reset()
{
    QMutexLocker lock(&g_mutex);
    g_fixed = false;
    g_fixedMs = 0;
    g_offsetMs = 0;
}

} // namespace quintor::Clock
