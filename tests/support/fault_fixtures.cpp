/*
 * Sets up real faults for tests that run as root. It provides a tmpfs over a folder that can be
 * filled, emptied and remounted read-only, and an in-memory QIODevice that stops reading and
 * writing at a set byte offset. It also gives a scope in which this thread's file-system ids are
 * those of "nobody". SmallDisk keeps its mount options so that each remount repeats the same size
 * and mode, and its failures go to m_error.
 */
#include "fault_fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quintor::test {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString lastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString rootOnlyReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root: mounts a small file system and acts as another user");
    if (nobodyUid() < 0)
        return QStringLiteral("the system has no user \"nobody\"");
    return {};
}

SmallDisk::SmallDisk(const QString &dir, qint64 bytes)
    : m_dir(dir), m_options(QStringLiteral("size=%1,mode=0755").arg(bytes))
{
    // Flags 0 makes a fresh mount that hides the folder's own content until unmount; the size
    // option caps it, so with bytes 65536 the tmpfs holds 64 KiB.
    if (::mount("tmpfs", native(dir).constData(), "tmpfs", 0, m_options.toLatin1().constData()) != 0) {
        m_error = QStringLiteral("cannot mount a tmpfs on %1: %2").arg(dir, lastSystemError());
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (!m_mounted)
        return;
    if (::umount2(native(m_dir).constData(), 0) != 0)
        ::umount2(native(m_dir).constData(), MNT_DETACH); // still busy: detach it, never leave it behind
}

bool SmallDisk::fill()
{
    QFile filler(m_dir + QStringLiteral("/.filler"));
    // Append keeps earlier filler when fill runs twice; Unbuffered sends each block straight to
    // the file, so the first short write marks the full disk.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = filler.errorString();
        return false;
    }
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    // A last small write shows whether any room is left.
    QFile probe(m_dir + QStringLiteral("/.probe"));
    bool full = true;
    if (probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        full = probe.write("x", 1) != 1;
        probe.close();
        probe.remove();
    }
    return full;
}

bool SmallDisk::release()
{
    return QFile::remove(m_dir + QStringLiteral("/.filler"));
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", native(m_dir).constData(), "tmpfs", flags, m_options.toLatin1().constData()) != 0) {
        m_error = lastSystemError();
        return false;
    }
    return true;
}

FailingDevice::FailingDevice(QByteArray data, qint64 failAt, OpenMode mode) : m_data(std::move(data)), m_failAt(failAt)
{
    open(mode | QIODevice::Unbuffered);
}

qint64 FailingDevice::readData(char *out, qint64 max)
{
    // Once failAt bytes were handed out, every further read is an error; with 100 bytes of data
    // and failAt 40, reads give 40 bytes and then -1.
    if (m_read >= m_failAt) {
        setErrorString(QStringLiteral("Input/output error"));
        return -1;
    }
    // Caps each read at the request, the bytes left before failAt and those left in data; when
    // data ends before failAt the result is 0, an ordinary end.
    const qint64 n = std::min({max, m_failAt - m_read, m_data.size() - m_read});
    if (n <= 0)
        return 0;
    std::memcpy(out, m_data.constData() + m_read, static_cast<size_t>(n));
    m_read += n;
    return n;
}

qint64 FailingDevice::writeData(const char *data, qint64 size)
{
    // Room is counted against all bytes taken so far; with failAt 10, a 6-byte write then an
    // 8-byte write are taken as 6 and 4, and the next write fails.
    const qint64 room = m_failAt - m_written.size();
    if (room <= 0) {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    const qint64 n = std::min(room, size);
    m_written.append(data, n);
    return n;
}

int nobodyUid()
{
    const passwd *pw = ::getpwnam("nobody");
    return pw ? static_cast<int>(pw->pw_uid) : -1;
}

int nobodyGid()
{
    const passwd *pw = ::getpwnam("nobody");
    return pw ? static_cast<int>(pw->pw_gid) : -1;
}

FileAccessAsNobody::FileAccessAsNobody()
{
    if (nobodyUid() < 0)
        return;
    // Linux keeps the file-system ids per thread; leaving uid 0 also drops root's overrides.
    ::setfsgid(static_cast<gid_t>(nobodyGid()));
    ::setfsuid(static_cast<uid_t>(nobodyUid()));
    // setfsuid returns the previous file-system uid, so calling it with -1, which changes nothing,
    // reads back whether the switch took.
    m_active = ::setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(nobodyUid());
}

FileAccessAsNobody::~FileAccessAsNobody()
{
    ::setfsuid(::geteuid());
    ::setfsgid(::getegid());
}

bool giveToNobody(const QString &path)
{
    const uid_t uid = static_cast<uid_t>(nobodyUid());
    const gid_t gid = static_cast<gid_t>(nobodyGid());
    // The top folder itself first, then every entry below, hidden ones included; lchown changes a
    // symbolic link rather than its target, and the first failure stops the walk.
    if (::chown(native(path).constData(), uid, gid) != 0)
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (::lchown(native(it.next()).constData(), uid, gid) != 0)
            return false;
    }
    return true;
}

} // namespace quintor::test
