/*
 * Implements the project lock as a flock on a file beside the project file. tryAcquire opens or
 * creates that file and takes an exclusive lock without waiting; on success it replaces the file's
 * contents with one line of JSON naming the program, pid, host and start time. When another
 * process holds the lock, the same descriptor is read to report who it is, and ReadHolder does
 * that read without locking at all. acquire repeats tryAcquire until a deadline passes or
 * keepWaiting says stop. release empties the file before unlocking, the destructor calls it, and
 * one ProjectLock keeps at most one descriptor, so it holds at most one project.
 */
#include "data/project_lock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quintor {

namespace {

const QString kLockFileName = QStringLiteral(".project.lock");
// The holder's details are a few hundred bytes; anything longer is not ours.
constexpr qint64 kMaxLockFileBytes = 4096;
// Pause between tries in acquire; with a finite deadline the last pause is cut to the time that
// remains.
constexpr int kRetryMs = 200;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Missing or non-JSON bytes give an empty object, so every field stays empty or zero and isKnown()
// is false; program and host are cut to 200 and 255 characters so describe() stays short.
LockHolder parseHolder(const QByteArray &bytes)
{
    LockHolder h;
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    h.program = o.value(QStringLiteral("program")).toString().left(200);
    h.pid = o.value(QStringLiteral("pid")).toInteger();
    h.host = o.value(QStringLiteral("host")).toString().left(255);
    h.since = QDateTime::fromString(o.value(QStringLiteral("since")).toString(), Qt::ISODate);
    return h;
}

// pread reads from offset 0, so the descriptor's position does not matter; at most
// kMaxLockFileBytes are read, and a read error (-1) gives an empty array rather than a negative
// size.
QByteArray readHolderBytes(int fd)
{
    QByteArray bytes(kMaxLockFileBytes, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, bytes.data(), static_cast<size_t>(bytes.size()), 0);
    bytes.resize(n > 0 ? n : 0);
    return bytes;
}

} // namespace

bool LockHolder::isWindow() const
{
    return program == kWindowLockProgram;
}

// The host is shown only when it differs from this machine's name. Example: pid 99 of "quintor-cli
// lookup" on this host, since 10:02 today, gives "in use by quintor-cli lookup (pid 99) since
// 10:02"; a lock from an earlier day shows the date as yyyy-MM-dd before the time.
QString LockHolder::describe() const
{
    if (!isKnown())
        return QStringLiteral("in use by another program");
    QString who = QStringLiteral("%1 (pid %2").arg(program.isEmpty() ? QStringLiteral("another program") : program).arg(pid);
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        who += QStringLiteral(" on host ") + host;
    who += QLatin1Char(')');
    QString text = (isWindow() ? QStringLiteral("open in ") : QStringLiteral("in use by ")) + who;
    if (since.isValid()) {
        const QDateTime local = since.toLocalTime();
        const bool today = local.date() == QDate::currentDate();
        text += QStringLiteral(" since ") +
                local.toString(today ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return text;
}

ProjectLock::ProjectLock(QString program) : m_program(std::move(program)) {}

ProjectLock::~ProjectLock()
{
    release();
}

QString ProjectLock::LockFileFor(const QString &projectFilePath)
{
    return QFileInfo(projectFilePath).absolutePath() + QLatin1Char('/') + kLockFileName;
}

LockHolder ProjectLock::ReadHolder(const QString &projectFilePath)
{
    // Opens read-only and takes no lock, so it reads whatever the holder last wrote even while the
    // flock is held; a missing file gives an unknown holder.
    const QByteArray path = QFile::encodeName(LockFileFor(projectFilePath));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const LockHolder h = parseHolder(readHolderBytes(fd));
    ::close(fd);
    return h;
}

ProjectLock::Result ProjectLock::tryAcquire(const QString &projectFilePath)
{
    m_error.clear();
    m_holder = {};
    const QString lockFile = LockFileFor(projectFilePath);
    // Asking again for the project already held returns Acquired without reopening; flock locks
    // belong to the open file description, so a second open and flock here would fail with
    // EWOULDBLOCK against this process's own lock.
    if (isHeld() && LockFileFor(m_projectFile) == lockFile)
        return Result::Acquired;
    // Close-on-exec: a program started from here (a browser) must not inherit the lock.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = QStringLiteral("cannot open %1: %2").arg(lockFile, errnoText(errno));
        return Result::Failed;
    }
    // LOCK_NB makes a taken lock fail at once instead of blocking; only EWOULDBLOCK counts as
    // Held, and any other errno is Failed with its text.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            m_holder = parseHolder(readHolderBytes(fd));
        else
            m_error = QStringLiteral("cannot lock %1: %2").arg(lockFile, errnoText(error));
        ::close(fd);
        return error == EWOULDBLOCK ? Result::Held : Result::Failed;
    }
    // The old lock is released only after the new one is won, so a Held or Failed attempt leaves
    // the current project locked.
    release();
    m_fd = fd;
    m_projectFile = projectFilePath;
    // The wall clock, not the program's settable one: other programs read this.
    const QDateTime now = QDateTime::currentDateTime();
    // The time is written with its UTC offset, so a reader in another time zone converts it
    // correctly.
    const QJsonObject details{
        {QStringLiteral("program"), m_program},
        {QStringLiteral("pid"), static_cast<qint64>(QCoreApplication::applicationPid())},
        {QStringLiteral("host"), QSysInfo::machineHostName()},
        {QStringLiteral("since"), now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate)}};
    const QByteArray bytes = QJsonDocument(details).toJson(QJsonDocument::Compact) + '\n';
    // The details only inform whoever finds the project taken; the lock itself is the flock.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0) < 0)
        qWarning("project lock: cannot write the holder's details: %s", std::strerror(errno));
    return Result::Acquired;
}

// Example: waitMs 500 tries at about 0, 200 and 400 ms, then sleeps the remaining ~100 ms and
// tries once more; if that try is still Held, the expired deadline returns Held. waitMs 0 tries
// exactly once.
ProjectLock::Result ProjectLock::acquire(const QString &projectFilePath, int waitMs,
                                         const std::function<bool()> &keepWaiting)
{
    QDeadlineTimer deadline = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    for (;;) {
        const Result r = tryAcquire(projectFilePath);
        // Acquired and Failed return at once; only Held waits. keepWaiting is asked after each
        // Held try, so it can end the wait but never prevents the first attempt.
        if (r != Result::Held || deadline.hasExpired() || (keepWaiting && !keepWaiting()))
            return r;
        const qint64 pause = deadline.isForever() ? kRetryMs : std::clamp<qint64>(deadline.remainingTime(), 1, kRetryMs);
        QThread::msleep(static_cast<unsigned long>(pause));
    }
}

// Does nothing when no lock is held, so the destructor and repeated calls have no effect.
void ProjectLock::release()
{
    if (m_fd < 0)
        return;
    // Emptied first, so that nobody reads our details once the lock is gone.
    [[maybe_unused]] const int truncated = ::ftruncate(m_fd, 0);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    // Clearing the path together with m_fd = -1 keeps projectFile() empty whenever isHeld() is
    // false.
    m_projectFile.clear();
}

} // namespace quintor
