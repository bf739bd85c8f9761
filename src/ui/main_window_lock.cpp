// The window and the project's lock: held while a project is shown, so that quintor-cli (a
// script, the monitor service) does not write the same project underneath it.

#include "ui/main_window.h"

#include "data/document.h"
#include "data/project_lock.h"
#include "lookup/lookup_engine.h"
#include "platform/log.h"
#include "platform/prompt.h"

#include <QFileInfo>

namespace quintor {

namespace {

// The headless monitor holds a project for a moment at each tick even when nothing is due:
// a window that opens the project then waits that moment out instead of asking.
constexpr int kLockPatienceMs = 1500;

bool sameLock(const ProjectLock *lock, const QString &path)
{
    return lock && lock->isHeld() && ProjectLock::LockFileFor(lock->projectFile()) == ProjectLock::LockFileFor(path);
}

} // namespace

bool CMainFrame::lockForOpening(const QString &path, std::unique_ptr<ProjectLock> &lock, QString &readOnlyReason)
{
    lock = std::make_unique<ProjectLock>(kWindowLockProgram);
    switch (lock->acquire(path, kLockPatienceMs)) {
    case ProjectLock::Result::Acquired:
        return true;
    case ProjectLock::Result::Failed:
        // A folder nobody can write: no program can save there, so no lock is needed.
        qCWarning(lcData).noquote() << "project opened without its lock:" << lock->errorString();
        lock.reset();
        return true;
    case ProjectLock::Result::Held:
        break;
    }
    const QString held = lock->holder().describe();
    lock.reset();
    const QString question =
        QStringLiteral("The project %1 is %2.\n\nOpen it read-only? It cannot be saved here while the other program "
                       "has it; Save As keeps changes under another name.")
            .arg(QFileInfo(path).completeBaseName(), held);
    if (askQuestion(question, Prompt::YesNo) != Prompt::Yes)
        return false;
    readOnlyReason = QStringLiteral("it is ") + held;
    return true;
}

bool CMainFrame::OpenProjectFile(const QString &path)
{
    std::unique_ptr<ProjectLock> lock;
    QString readOnly;
    // Opening the project shown again keeps the lock held for it.
    const bool holdsIt = sameLock(m_projectLock.get(), path);
    if (!holdsIt && !lockForOpening(path, lock, readOnly))
        return false;
    if (!m_doc->OpenProject(path)) {
        if (m_doc->pathName().isEmpty())
            m_projectLock.reset();
        return false;
    }
    m_doc->setReadOnly(readOnly);
    if (!holdsIt)
        m_projectLock = std::move(lock);
    // The queued lookups were the old project's.
    m_engine->RemoveFromLookupQueue(QStringLiteral("all"));
    OfferRecoveryCopy();
    OnDocumentUpdated();
    return true;
}

void CMainFrame::followProjectLock()
{
    const QString path = m_doc->pathName();
    // Inside an open the path is still the old one: OpenProjectFile sees to the lock then.
    if (path.isEmpty() || m_doc->isReadOnly() || sameLock(m_projectLock.get(), path))
        return;
    auto lock = std::make_unique<ProjectLock>(kWindowLockProgram);
    switch (lock->tryAcquire(path)) {
    case ProjectLock::Result::Acquired:
        m_projectLock = std::move(lock);
        return;
    case ProjectLock::Result::Held:
        m_doc->setReadOnly(QStringLiteral("it is ") + lock->holder().describe());
        showMessage(QStringLiteral("The project %1 is %2; it is shown read-only.")
                        .arg(m_doc->GetProjectName(), lock->holder().describe()),
                    Prompt::Warning);
        break;
    case ProjectLock::Result::Failed:
        qCWarning(lcData).noquote() << "project without its lock:" << lock->errorString();
        break;
    }
    m_projectLock.reset();
}

} // namespace quintor
