/*
 * Records, for a project file and the three data files beside it, whether each exists, its size,
 * its modification time in nanoseconds and a SHA-256 of its contents, then compares the disk
 * against that record. Read takes the snapshot once; changeOnDisk re-stats each file in the same
 * order and reports only the first one that appeared, vanished or changed contents.
 */
#include "data/project_files_state.h"

#include "data/keyword_lists.h"
#include "data/project_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace quintor {

ProjectFilesState::FileState ProjectFilesState::stat(const QString &path)
{
    FileState f;
    f.path = path;
    struct stat st{};
    // A failed stat leaves exists false and the other fields at their defaults.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return f;
    f.exists = true;
    f.size = static_cast<qint64>(st.st_size);
    // Whole seconds times 10^9 plus the nanoseconds: 2 s and 5 ns give 2000000005.
    f.modifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return f;
}

QByteArray ProjectFilesState::hashOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be opened or read gives an empty hash.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

ProjectFilesState ProjectFilesState::Read(const QString &projectFilePath)
{
    ProjectFilesState state;
    state.m_projectFile = projectFilePath;
    const QString dir = QFileInfo(projectFilePath).absolutePath() + QLatin1Char('/');
    for (const QString &path : QStringList{projectFilePath, dir + kDomainDataFile, dir + kDomainFinderFile,
                                           dir + kKeywordListsFile}) {
        FileState f = stat(path);
        if (f.exists)
            f.hash = hashOf(path);
        state.m_files << f;
    }
    return state;
}

QString ProjectFilesState::changeOnDisk() const
{
    for (const FileState &was : m_files) {
        const FileState now = stat(was.path);
        const QString name = QFileInfo(was.path).fileName();
        if (was.exists != now.exists)
            return was.exists ? QStringLiteral("%1 was removed").arg(name) : QStringLiteral("%1 was created").arg(name);
        // A file absent both then and now counts as unchanged.
        if (!now.exists)
            continue;
        // A rewrite with the same bytes (a save of the same data) loses nothing; only the
        // contents count, whatever the times say.
        if (was.size == now.size && hashOf(was.path) == was.hash)
            continue;
        // Nanoseconds divided by 10^6 give the milliseconds QDateTime expects.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(now.modifiedNs / 1000000);
        return QStringLiteral("%1 was changed at %2").arg(name, when.toString(QStringLiteral("HH:mm:ss")));
    }
    return {};
}

} // namespace quintor
