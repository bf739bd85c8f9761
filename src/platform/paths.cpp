/*
 * Resolves the project data directory from the first source that is set. The command-line override
 * is kept under a mutex, so another thread may set it while this one reads.
 */
#include "platform/paths.h"

#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace quintor {

namespace {
QMutex g_mutex;
QString g_override;

QString withSeparator(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

void setDataStoreOverride(const QString &dir)
{
    QMutexLocker lock(&g_mutex);
    g_override = dir;
}

QString dataStorePath()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty())
            return withSeparator(g_override);
    }
    const QByteArray env = qgetenv("QUINTOR_DATA_HOME");
    if (!env.isEmpty())
        return withSeparator(QString::fromLocal8Bit(env));
    const QString chosen = Setting::DataDirectory.get();
    if (!chosen.isEmpty())
        return withSeparator(chosen);
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents location the home directory is used.
    if (docs.isEmpty())
        docs = QDir::homePath();
    return withSeparator(docs) + QStringLiteral("Quintor Projects/");
}

} // namespace quintor
