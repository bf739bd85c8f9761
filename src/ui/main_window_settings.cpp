/*
 * Builds the window's settings commands. The general settings dialog writes its values as they
 * change, so after it closes the window makes the lookup engine and the domain model reread theirs
 * and repaints the list. The tag-email and invalid-IP list editors are offered only while a
 * document exists.
 */
#include "ui/main_window.h"

#include "lookup/lookup_engine.h"
#include "ui/generic_setup_dlg.h"
#include "ui/list_models.h"
#include "ui/shared_list_dlgs.h"

#include <QTableView>

namespace quintor {

std::vector<CommandTable::Command> CMainFrame::settingsCommands()
{
    // Gates the two list editors, since the tag-email editor works on the document.
    auto hasDocument = [this] { return m_doc != nullptr; };
    return {
        {Cmd::GeneralSettings,
         QStringLiteral("General Application Settings\nApp Settings"),
         [this] {
             CGenericSetupDlg dialog(this);
             dialog.exec();
             // The values were written as they changed; what the window keeps is read again.
             m_engine->LoadAutoLookupSettings();
             m_domainModel->reloadSettings();
             m_domainList->viewport()->update();
         },
         {},
         QStringLiteral("General App Settings...")},
        {Cmd::TagEmails, QStringLiteral("Edit Tagged Email List\nTag Emails"),
         [this] { EditTaggedEmails(this, *m_doc); }, hasDocument, QStringLiteral("Tag Emails...")},
        {Cmd::InvalidIps, QStringLiteral("Edit Invalid Site IPs\nInvalid IPs"), [this] { EditInvalidSiteIps(this); },
         hasDocument, QStringLiteral("Invalid IPs...")},
    };
}

} // namespace quintor
