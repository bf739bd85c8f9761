#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace quintor {

// Who holds a project's lock, as the holder wrote it into the lock file.
struct LockHolder
{
    QString program; // "Quintor", "quintor-cli lookup", ...
    qint64 pid = 0;
    QString host;
    QDateTime since;

    bool isKnown() const { return pid > 0; }
    // The desktop program holds it (a window has the project open).
    bool isWindow() const;
    // "open in Quintor (pid 1234) since 10:02", "in use by quintor-cli lookup (pid 99 on host
    // box) since 12 May 10:02", or "in use by another program" when the file said nothing.
    QString describe() const;
};

// The program name the desktop program writes into the locks it holds.
inline const QString kWindowLockProgram = QStringLiteral("Quintor");

// One program's claim to write a project: an advisory lock (flock) on a file in the project's
// folder, with the holder's details in it. Every program that writes a project takes it first
// and holds it while it may save; readers never take it. The kernel drops the lock when the
// holder's process ends in any way, so a lock left by a killed process is simply taken over.
// The file stays behind; its contents only matter while someone holds it.
class ProjectLock
{
public:
    enum class Result { Acquired, Held, Failed };

    explicit ProjectLock(QString program);
    ~ProjectLock();
    ProjectLock(const ProjectLock &) = delete;
    ProjectLock &operator=(const ProjectLock &) = delete;

    // The lock file of the project whose project file (NAME.qtr5) is projectFilePath.
    static QString LockFileFor(const QString &projectFilePath);
    // The holder named in the project's lock file (unknown when there is none).
    static LockHolder ReadHolder(const QString &projectFilePath);

    // Takes the lock of the project at projectFilePath at once. Held: another program has it
    // (holder() says who); Failed: the lock file cannot be made (errorString()). Taking the
    // lock of another project releases the one held.
    Result tryAcquire(const QString &projectFilePath);
    // Takes it, trying again every so often while it is held, for up to waitMs (-1: until it
    // is free). keepWaiting is asked between tries; false gives up (Held).
    Result acquire(const QString &projectFilePath, int waitMs, const std::function<bool()> &keepWaiting = {});
    void release();

    bool isHeld() const { return m_fd >= 0; }
    QString projectFile() const { return m_projectFile; }
    // After Held: who has the project.
    const LockHolder &holder() const { return m_holder; }
    QString errorString() const { return m_error; }

private:
    QString m_program;
    QString m_projectFile;
    int m_fd = -1;
    LockHolder m_holder;
    QString m_error;
};

} // namespace quintor
