#include "ui/main_window.h"

#include "data/document.h"
#include "platform/log.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace quintor {

void CMainFrame::StartUp()
{
    attachDocument();
    if (!m_info.fileName.isEmpty())
        OpenProjectFile(m_info.fileName);
    show();
    ReopenLastProject();
    // The keys (arrows, F5, Ctrl+A) act on the list from the start.
    focusCurrentList();
    if (m_doc->pathName().isEmpty())
        OfferRecoveryCopy();
    setAcceptDrops(true);

    m_autosave = new QTimer(this);
    m_autosave->setObjectName(QStringLiteral("autosave timer"));
    connect(m_autosave, &QTimer::timeout, this, &CMainFrame::Autosave);
    const int minutes = Setting::AutosaveMinutes.get();
    if (minutes > 0)
        m_autosave->start(minutes * 60 * 1000);
}

void CMainFrame::OfferRecoveryCopy()
{
    const QString path = m_doc->pathName();
    const QDateTime kept = CVelmarDoc::RecoveryCopyTime(path);
    if (!kept.isValid())
        return;
    const QString question =
        QStringLiteral("Changes to %1 were not saved when the program last ended; a recovery copy was kept on %2.\n\n"
                       "Restore them? (No discards the copy.)")
            .arg(m_doc->GetProjectName(), QLocale().toString(kept, QLocale::ShortFormat));
    if (askQuestion(question, Prompt::YesNo) == Prompt::Yes)
        m_doc->RestoreRecoveryCopy();
    else
        CVelmarDoc::RemoveRecoveryCopy(path);
}

void CMainFrame::Autosave()
{
    if (!m_doc->isModified())
        return;
    QString error;
    if (!m_doc->SaveRecoveryCopy(&error))
        qCWarning(lcData).noquote() << "recovery copy not written:" << error;
}

bool CMainFrame::EmergencySave(bool ending)
{
    if (ending)
        m_ending = true;
    if (!m_doc->isModified())
        return true;
    // A project with a file is saved as the user would; anything else goes to the recovery
    // copy, which the next start offers. Files another program changed are never written
    // over: the changes go to the recovery copy too, without a dialog at this moment.
    const QString change = m_doc->changeOnDisk();
    if (!change.isEmpty())
        qCWarning(lcData).noquote() << "not saved over another program's change:" << change;
    if (!m_doc->pathName().isEmpty() && !m_doc->isReadOnly() && change.isEmpty() &&
        m_doc->SaveProject() == CVelmarDoc::SaveResult::Saved)
        return true;
    QString error;
    if (m_doc->SaveRecoveryCopy(&error))
        return true;
    qCWarning(lcData).noquote() << "changes could not be saved:" << error;
    return false;
}

void CMainFrame::ReopenLastProject()
{
    if (m_info.dlo || !m_info.fileName.isEmpty())
        return;
    if (!Setting::EnableAutoDocLoad.isOn())
        return;
    const QString last = RecentFiles().value(0);
    // A last project that has gone away is passed over without a word.
    if (last.isEmpty() || !QFileInfo(last).isFile())
        return;
    OpenProjectFile(last);
}

} // namespace quintor
