#include "platform/file_set.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quintor {

namespace {

QString systemError(int error)
{
    return qt_error_string(error);
}

// A short hidden name in the target's folder: short, so that a target whose own name is at
// the file system's length limit can still be written.
QString temporaryNameBeside(const QString &path)
{
    const QString dir = QFileInfo(path).absolutePath();
    return dir + QStringLiteral("/.~") + QString::number(QRandomGenerator::global()->generate64(), 36) +
           QStringLiteral(".tmp");
}

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void syncFolderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileSet::FileSet() = default;

FileSet::~FileSet()
{
    if (!m_committed)
        discard();
    for (Entry &e : m_entries) {
        if (e.backupLock >= 0)
            ::close(e.backupLock);
    }
}

void FileSet::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
}

QIODevice *FileSet::add(const QString &path, Access access)
{
    Entry &e = m_entries.emplace_back();
    e.target = path;
    const QFileInfo info(path);
    e.existed = info.exists() || info.isSymLink();
    for (int attempt = 0; !e.file; ++attempt) {
        auto file = std::make_unique<QFile>(temporaryNameBeside(path));
        // Unbuffered: a write that fails says so at once instead of at an unchecked flush.
        const bool opened =
            access == Access::OwnerOnly
                ? file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                : file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
        if (opened) {
            // Held while this writer lives: a temporary file nobody holds was left by a writer
            // that died, and may be removed.
            ::flock(file->handle(), LOCK_EX | LOCK_NB);
            e.temp = file->fileName();
            e.file = std::move(file);
        } else if (attempt == 7 || !QFileInfo::exists(file->fileName())) {
            // Only a clash with an existing name is worth another try.
            fail(QStringLiteral("cannot create a file beside %1: %2").arg(path, file->errorString()));
            return nullptr;
        }
    }
    if (e.existed && access == Access::AsBefore)
        e.file->setPermissions(QFile::permissions(path));
    return e.file.get();
}

void FileSet::keepOldAs(const QString &path, const QString &copyPath)
{
    for (Entry &e : m_entries) {
        if (e.target == path)
            e.keepAs = copyPath;
    }
}

bool FileSet::finishWriting(Entry &e)
{
    QFile &f = *e.file;
    if (f.error() != QFileDevice::NoError) {
        fail(QStringLiteral("cannot write %1: %2").arg(e.target, f.errorString()));
        return false;
    }
    if (!f.flush() || ::fsync(f.handle()) != 0) {
        fail(QStringLiteral("cannot write %1: %2").arg(e.target, systemError(errno)));
        return false;
    }
    f.close();
    if (f.error() != QFileDevice::NoError) {
        fail(QStringLiteral("cannot write %1: %2").arg(e.target, f.errorString()));
        return false;
    }
    return true;
}

bool FileSet::linkOrCopy(const QString &from, const QString &to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // Some file systems have no hard links; a copy does the same job at the cost of space.
    return QFile::copy(from, to);
}

bool FileSet::commit()
{
    if (m_committed)
        return m_error.isEmpty();
    bool ok = m_error.isEmpty();
    for (Entry &e : m_entries) {
        if (!ok)
            break;
        ok = e.file && finishWriting(e);
    }
    // Copies of the old files are made before anything is replaced.
    for (Entry &e : m_entries) {
        if (!ok)
            break;
        if (!e.existed)
            continue;
        if (!e.keepAs.isEmpty()) {
            if (!linkOrCopy(e.target, e.keepAs)) {
                fail(QStringLiteral("cannot keep a copy of %1 as %2").arg(e.target, e.keepAs));
                ok = false;
                break;
            }
            e.keptCopy = true;
        }
        if (m_entries.size() > 1) {
            const QString backup = temporaryNameBeside(e.target);
            if (!linkOrCopy(e.target, backup)) {
                fail(QStringLiteral("cannot replace %1: %2").arg(e.target, systemError(errno)));
                ok = false;
                break;
            }
            e.backup = backup;
            // Held like the temporary files, so that nobody takes it for a dead writer's.
            e.backupLock = ::open(QFile::encodeName(backup).constData(), O_RDONLY | O_CLOEXEC);
            if (e.backupLock >= 0)
                ::flock(e.backupLock, LOCK_EX | LOCK_NB);
        }
    }
    for (Entry &e : m_entries) {
        if (!ok)
            break;
        if (!renameOver(e.temp, e.target)) {
            fail(QStringLiteral("cannot replace %1: %2").arg(e.target, systemError(errno)));
            ok = false;
            break;
        }
        e.renamed = true;
    }
    if (!ok) {
        discard();
        m_committed = true;
        return false;
    }
    for (Entry &e : m_entries) {
        if (!e.backup.isEmpty())
            QFile::remove(e.backup);
        e.backup.clear();
    }
    if (!m_entries.empty()) {
        syncFolderOf(m_entries.front().target);
        // What a writer killed in the middle of an earlier save left here goes now.
        RemoveStaleTemporaries(QFileInfo(m_entries.front().target).absolutePath());
    }
    m_committed = true;
    return true;
}

void FileSet::discard()
{
    for (Entry &e : m_entries) {
        if (e.file)
            e.file->close();
        if (e.renamed) {
            // Put the old file back; a target that did not exist before goes again.
            if (!e.backup.isEmpty())
                renameOver(e.backup, e.target);
            else if (!e.existed)
                QFile::remove(e.target);
        } else if (!e.temp.isEmpty()) {
            QFile::remove(e.temp);
        }
        if (!e.backup.isEmpty())
            QFile::remove(e.backup);
        if (e.keptCopy)
            QFile::remove(e.keepAs); // the old file stays in its place
        e.keptCopy = false;
        e.backup.clear();
        e.renamed = false;
        e.temp.clear();
    }
}

QString NotRegularFileReason(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    QString kind = QStringLiteral("a special file");
    if (S_ISFIFO(st.st_mode))
        kind = QStringLiteral("a named pipe");
    else if (S_ISSOCK(st.st_mode))
        kind = QStringLiteral("a socket");
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        kind = QStringLiteral("a device");
    else if (S_ISDIR(st.st_mode))
        kind = QStringLiteral("a folder");
    return QStringLiteral("%1 is %2, not a file").arg(path, kind);
}

int RemoveStaleTemporaries(const QString &folder)
{
    // A writer takes its lock right after creating the file: one this young may be in between.
    constexpr qint64 kGraceSecs = 10;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".~*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st = {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kGraceSecs &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error, FileSet::Access access)
{
    FileSet set;
    if (QIODevice *device = set.add(path, access))
        device->write(bytes); // a failed write is found by commit()
    const bool ok = set.commit();
    if (!ok && error)
        *error = set.errorString();
    return ok;
}

} // namespace quintor
