// Lookups of Domain Manager rows and the direct edits of rows: write protection, notes,
// home-page tokens and column imports.

#include "ui/main_window.h"

#include "data/document.h"
#include "data/project_store.h"
#include "data/record_edits.h"
#include "lookup/lookup_engine.h"
#include "lookup/lookup_queue.h"
#include "lookup/lookup_status.h"
#include "platform/prompt.h"
#include "ui/list_models.h"
#include "ui/lookup_dlgs.h"
#include "ui/text_entry_dlg.h"

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QTableView>

namespace quintor {

namespace {

// File-dialog filter. Each ";;" separates one entry. The first entry, CSV and text files, is the
// one offered by default.
const QString kCsvFilter = QStringLiteral("CSV Files (*.csv *.txt);;All Files (*)");

} // namespace

// Builds the window's lookup and row-edit commands. Each entry pairs a command id with its two
// texts (split at the newline) and its action. Most entries also carry a predicate that gates the
// command and, optionally, a menu text. Pause is added separately with a checked state. The four
// notes commands are generated in a loop at the end.
std::vector<CMainFrame::Command> CMainFrame::lookupCommands()
{
    // True only in Domain Manager mode with at least one row selected. The selection model is
    // checked for null before it is asked.
    auto selected = [this] {
        return m_doc->workingMode() == DomainManager && m_domainList->selectionModel() &&
               m_domainList->selectionModel()->hasSelection();
    };
    // Guards the whole-list commands: they are offered only when the Domain Manager list has rows.
    auto anyRows = [this] { return m_doc->workingMode() == DomainManager && m_domainModel->rowCount() > 0; };
    // Passes the same "all" key that clears the queue when a project is opened, so Stop Some is
    // offered only while something is queued.
    auto queued = [this] { return m_engine->IsQueued(QStringLiteral("all")); };
    auto projectOpen = [this] { return !m_doc->pathName().isEmpty(); };

    // The two selected-row ids run the same whois action under the same predicate, so either one
    // behaves identically.
    std::vector<Command> commands = {
        {Cmd::LookupSelected, QStringLiteral("Lookup Selected Domains\nLookup Selected"),
         [this] { OnLookupRows(true, LOOKUP_WHOIS); }, selected},
        {Cmd::LookupSelectedAlt, QStringLiteral("Lookup Selected Domains\nLookup Selected"),
         [this] { OnLookupRows(true, LOOKUP_WHOIS); }, selected},
        {Cmd::LookupAll, QStringLiteral("Lookup All Domains\nLookup All"),
         [this] { OnLookupRows(false, LOOKUP_WHOIS); }, anyRows},
        {Cmd::WhoisCheckSelected, QStringLiteral("Whois check of the selected domains, however recent\nWhois Check"),
         [this] { OnLookupRows(true, LOOKUP_WHOIS_FORCED); }, selected, QStringLiteral("&Whois Check Selected")},
        // The menu tells it from "Lookup All" (whois only), whose short text it shares.
        {Cmd::LookupEverything, QStringLiteral("Every lookup for every domain\nLookup All"),
         [this] { OnLookupRows(false, 0x17FF); }, anyRows, QStringLiteral("Every &Lookup of All Domains")},
        {Cmd::LookupSome, QStringLiteral("Choose the lookups to run\nLookup Some"), [this] { OnLookupSome(); }, anyRows,
         QStringLiteral("Lookup &Some...")},
        {Cmd::StopSome, QStringLiteral("Remove some kinds of lookups from the queue\nStop Some"),
         [this] { OnStopSome(); }, queued, QStringLiteral("S&top Some...")},
        {Cmd::SetWriteProtect, QStringLiteral("Exclude the selected domains from lookups\nWrite Protect"),
         [this] { OnWriteProtect(true); }, selected, QStringLiteral("Set Write Protect Flag...")},
        {Cmd::UnsetWriteProtect, QStringLiteral("Let the selected domains be looked up again\nUnprotect"),
         [this] { OnWriteProtect(false); }, selected, QStringLiteral("Unset Write Protect Flag...")},
        {Cmd::HomePageToken, QStringLiteral("Add Home Page Http Search Token Text\nPage Token"),
         [this] { OnEditToken(); }, selected},
        {Cmd::ImportNotes, QStringLiteral("Import Domain Notes\nImport Notes"), [this] { OnImportColumnData(); },
         projectOpen},
        {Cmd::ImportTokens, QStringLiteral("Import Home Page Http Search Token Text\nImport Tokens"),
         [this] { OnImportColumnData(); }, projectOpen},
    };
    // Pausing keeps everything queued; the running lookups finish.
    Command pause{Cmd::PauseLookups,
                  QStringLiteral("Pause all lookups\nPause Lookups"),
                  [this] {
                      // Toggles the engine's paused flag. OnTick then refreshes the window, as it
                      // does after each change to the queue.
                      m_engine->setPaused(!m_engine->isPaused());
                      OnTick();
                  },
                  {}};
    // Pause has no enabling predicate ({}); its checked state mirrors the engine, so the menu
    // shows whether lookups are paused.
    pause.checked = [this] { return m_engine->isPaused(); };
    commands.push_back(std::move(pause));
    // Four ids for the four notes columns. The loop captures which by value, so each action edits
    // its own column, 0 to 3.
    const int notesIds[] = {Cmd::NotesA, Cmd::NotesB, Cmd::NotesC, Cmd::NotesD};
    for (int which = 0; which < 4; ++which) {
        const QString column = NotesColumn(which);
        commands.push_back({notesIds[which],
                            QStringLiteral("Add Domain %1...\n%1").arg(column),
                            [this, which] { OnEditNotes(which); }, selected});
    }
    return commands;
}

// Queues the lookups chosen by mask for either the selected rows or every row. It returns early
// only when there is neither a project path nor any domain.
void CMainFrame::OnLookupRows(bool selectedOnly, quint32 mask)
{
    if (m_doc->pathName().isEmpty() && m_doc->domains().GetSize() == 0)
        return;
    const QStringList names = selectedOnly ? selectedDomainNames() : allDomainNames();
    if (names.isEmpty())
        return;
    // The report says how many rows were queued. StatusText turns the rows left out into a text
    // that is empty when none were.
    const LookupRequestReport report = m_engine->AddDomainsToLookupQueue(names, mask);
    OnTick();
    // Rows left out are said: a command that seems to do nothing leaves the user guessing.
    const QString leftOut = StatusText::LookupRequest(report);
    if (leftOut.isEmpty())
        return;
    // When nothing was queued at all, the text gets a full stop and a message box. A partial queue
    // only gets a notice.
    if (report.queued == 0)
        showMessage(leftOut + QLatin1Char('.'));
    else
        showNotice(leftOut);
}

// Offers the engine's supported lookup kinds. The dialog asks for an unavailable kind's reason
// through the callback, one bit at a time.
void CMainFrame::OnLookupSome()
{
    if (m_doc->domains().GetSize() == 0)
        return;
    CLookupDlg dialog(this, m_engine->SupportedLookupMask(),
                      [this](quint32 bit) { return m_engine->UnavailableReason(bit); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An accepted dialog with no kind chosen warns instead of queueing nothing silently.
    if (dialog.mask() == 0) {
        showMessage(QStringLiteral("Nothing to lookup!"), Prompt::Warning);
        return;
    }
    // Lookup mode 0 means the selected rows; any other mode means every row.
    OnLookupRows(dialog.lookupMode() == 0, dialog.mask());
}

void CMainFrame::OnStopSome()
{
    CStopLookupDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Removes the queued lookups whose prefixes were ticked, then refreshes as the other queue
    // commands do.
    StopCheckedLookups(*m_engine, dialog.checkedPrefixes());
    OnTick();
}

void CMainFrame::OnWriteProtect(bool on)
{
    // Applies the flag to the names selected now; the list is passed on as it is, even when empty.
    SetWriteProtect(*m_doc, selectedDomainNames(), on);
}

void CMainFrame::OnEditNotes(int which)
{
    const QStringList names = selectedDomainNames();
    if (names.isEmpty())
        return;
    // The editor opens prefilled from the rows' current column text. The rows change only if the
    // dialog is accepted.
    QString text = InitialEditText(*m_doc, names, NotesColumn(which));
    if (AskMultiLineText(this, NotesDialogTitle(which), EditText::NotesPrompt, text))
        EditNotes(*m_doc, names, which, text);
}

void CMainFrame::OnEditToken()
{
    const QStringList names = selectedDomainNames();
    if (names.isEmpty())
        return;
    QString text = InitialEditText(*m_doc, names, EditColumn::HomePageToken);
    if (AskMultiLineText(this, EditText::TokenTitle, EditText::TokenPrompt, text))
        EditHomePageToken(*m_doc, names, text);
}

void CMainFrame::OnImportColumnData()
{
    // Opens in the data directory. A cancelled dialog yields an empty path, so nothing is
    // imported.
    const QString path = QFileDialog::getOpenFileName(this, QString(), GetDataDirectory(), kCsvFilter);
    if (!path.isEmpty())
        ImportColumnData(m_doc.get(), path);
}

} // namespace quintor
