/*
 * Builds the main window's command table and turns each command into a QAction keyed by its id. It
 * then lays those actions out in the menu bar, the list context menus, a tabbed ribbon and
 * per-mode key bindings. Every trigger passes through RunCommand, which re-evaluates the enabled
 * and checked state of all actions; menus and ribbon menus do the same just before they show.
 * buildCommandTable must run before the other builders, because they look actions up in m_actions
 * and silently skip ids they do not find. The remaining handlers open, create and save projects,
 * feed and check Domain Finder names, stop queued lookups, and open Pop Whois and the change log.
 */
#include "ui/main_window.h"

#include "names/domain_input.h"
#include "ui/add_domains_dlg.h"

#include "data/document.h"
#include "data/project_store.h"
#include "lookup/finder_commands.h"
#include "lookup/lookup_engine.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/help_dialogs.h"
#include "ui/pop_whois_dlg.h"
#include "ui/project_dialogs.h"
#include "ui/ribbon_page.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quintor {

using CommandLayout::kSeparator;

void CMainFrame::buildCommandTable()
{
    // The two stop commands are enabled only while the engine reports the "all" entry as queued.
    auto queued = [this] { return m_engine->IsQueued(QStringLiteral("all")); };
    // Returns a fresh handler for the given pane that flips its closed state each time it runs.
    auto togglePane = [this](int id) { return [this, id] { setPaneClosed(id, !isPaneClosed(id)); }; };
    m_commands.addAll({
        {Cmd::NewProject, QStringLiteral("Create a new project\nNew Project"), [this] { OnNewProject(); }, {}},
        {Cmd::OpenProject, QStringLiteral("Open an existing project\nOpen Project"), [this] { OnOpenProject(); }, {}},
        {Cmd::FileNew,
         QStringLiteral("Create a new project\nNew"),
         [this] { OnNewProject(); },
         {},
         QStringLiteral("&New Project...")},
        {Cmd::FileOpen,
         QStringLiteral("Open an existing project\nOpen"),
         [this] { OnOpenStandard(); },
         {},
         QStringLiteral("&Open Project...")},
        {Cmd::FileSave,
         QStringLiteral("Save the active project\nSave"),
         [this] { OnSaveProject(); },
         {},
         QStringLiteral("&Save")},
        {Cmd::FileSaveAs,
         QStringLiteral("Save the active project with a new name\nSave As"),
         [this] { OnSaveAs(); },
         {},
         QStringLiteral("Save &As...")},
        {Cmd::AppExit,
         QStringLiteral("Quit the application; prompts to save the project\nExit"),
         [this] { close(); },
         {},
         QStringLiteral("E&xit")},
        {Cmd::SendToTray, QStringLiteral("Minimize the application to system tray\nSystem Tray"),
         [this] { ToggleTray(); }, [this] { return m_tray != nullptr; }, QStringLiteral("Send To Tray")},
        {Cmd::QuickHelp, QStringLiteral("View Quick Help\nQuick Help"), togglePane(PaneId::Help), {}},
        {Cmd::UserGuide,
         QStringLiteral("Read the user guide\nUser Guide"),
         [this] { ShowUserGuide(this); },
         {},
         QStringLiteral("&User Guide")},
        {Cmd::KeyboardShortcuts,
         QStringLiteral("The keys of each working mode\nKeyboard Shortcuts"),
         [this] { ShowKeyboardShortcuts(this, m_commands); },
         {},
         QStringLiteral("&Keyboard Shortcuts")},
        {Cmd::AppAbout,
         QStringLiteral("Version and licences\nAbout"),
         [this] { ShowAbout(this); },
         {},
         QStringLiteral("&About Quintor")},
        {Cmd::HideHelp,
         QStringLiteral("Hide Quick Help\nHide Help"),
         [this] { setPaneClosed(PaneId::Help, true); },
         {}},
        {Cmd::ShowHelp,
         QStringLiteral("Show Quick Help\nView Help"),
         [this] { setPaneClosed(PaneId::Help, false); },
         {}},
        {Cmd::TogglePad, QStringLiteral("Toggle DomainPad Pane\nDomainPad"), togglePane(PaneId::ScratchPad), {}},
        {Cmd::ToggleQueue,
         QStringLiteral("Toggle Lookup Queue Pane\nLookup Queue"),
         togglePane(PaneId::LookupQueue),
         {}},
        {Cmd::ChangeLog, QStringLiteral("View Domain Record Change Log\nDomain Log"), [this] { OnChangeLog(); },
         [this] { return !changeLogPath().isEmpty(); }},
        {Cmd::StopAll, QStringLiteral("Stop all queued lookups\nStop All"), [this] { OnStopAll(); }, queued},
        {Cmd::StopAllFinder, QStringLiteral("Stop All Domain Finder Lookups\nStop All"),
         [this] {
             // Unlike OnStopAll, this empties the queue without asking; OnTick follows so the
             // display reflects the emptied queue.
             m_engine->RemoveFromLookupQueue(QStringLiteral("all"));
             OnTick();
         },
         queued},
        {Cmd::PopWhois,
         QStringLiteral("Query any whois server directly\nPop Whois"),
         [this] { OnPopWhois(); },
         {},
         QStringLiteral("&Pop Whois...")},
        {Cmd::AddDomainsFinder,
         QStringLiteral("Add domain names to the Domain Finder\nAdd Domains"),
         [this] { OnAddDomainsToFinder(); },
         {},
         QStringLiteral("&Add Domains (Finder)")},
        {Cmd::CheckSelectedFinder, QStringLiteral("Check the selected names\nCheck Selected"),
         [this] { OnCheckFinder(false); },
         [this] { return m_finderList->selectionModel() && m_finderList->selectionModel()->hasSelection(); },
         QStringLiteral("&Check Selected (Finder)")},
        {Cmd::CheckAllFinder, QStringLiteral("Check every name of the Domain Finder\nCheck All"),
         [this] { OnCheckFinder(true); }, [this] { return !m_doc->finder().isEmpty(); },
         QStringLiteral("C&heck All (Finder)")},
        {Cmd::DeleteAllFinder, QStringLiteral("Delete every name of the Domain Finder\nDelete All"),
         [this] { OnDeleteAllFinder(); }, [this] { return !m_doc->finder().isEmpty(); },
         QStringLiteral("Delete A&ll (Finder)")},
        {Cmd::ToggleDatePicker, QStringLiteral("Toggle Date Picker\nCalendar"), togglePane(PaneId::DatePicker), {}},
    });
    // The command groups defined elsewhere are appended after the entries above, so all of them
    // get actions in the loop below.
    m_commands.addAll(listCommands());
    m_commands.addAll(lookupCommands());
    m_commands.addAll(settingsCommands());
    m_commands.addAll(categoryCommands());
    // Each action carries the command id in its data and in the object name "Command<id>". It
    // takes its checkable flag from the command and has its status tip and tooltip set to the full
    // description.
    for (const Command &command : m_commands.commands()) {
        auto *act = new QAction(command.shortText(), this);
        act->setCheckable(command.isCheckable());
        act->setObjectName(QStringLiteral("Command%1").arg(command.id));
        act->setStatusTip(command.description());
        act->setToolTip(command.description());
        act->setData(command.id);
        const int id = command.id;
        // The id is copied into the lambda because the loop's command reference does not outlive
        // the loop. Routing through RunCommand refreshes all states after each run.
        connect(act, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions.insert(command.id, act);
    }
}

bool CMainFrame::RunCommand(int id)
{
    // When the table does not run the id, false is returned and no states are refreshed.
    if (!m_commands.run(id))
        return false;
    UpdateCommandStates();
    return true;
}

void CMainFrame::UpdateCommandStates()
{
    // Commands without an action are skipped, and the checked state is touched only for checkable
    // commands.
    for (const Command &command : m_commands.commands()) {
        if (QAction *act = m_actions.value(command.id)) {
            act->setEnabled(command.isEnabled());
            if (command.isCheckable())
                act->setChecked(command.isChecked());
        }
    }
}

void CMainFrame::buildMenus()
{
    auto menuEntry = [this](int id) -> QAction * {
        QAction *act = m_actions.value(id);
        if (!act)
            return nullptr;
        // The menu shows its own wording where it has one; the ribbon keeps the short text.
        const Command *command = m_commands.find(id);
        if (command && !command->menuText.isEmpty()) {
            // The menu copy forwards its trigger to the main action, so RunCommand still runs. It
            // follows the main action's enabled changes, and applyKeyBindings finds it in
            // m_menuActions.
            auto *menuAct = new QAction(command->menuText, this);
            menuAct->setStatusTip(act->statusTip());
            menuAct->setData(id);
            connect(menuAct, &QAction::triggered, act, &QAction::trigger);
            connect(act, &QAction::enabledChanged, menuAct, &QAction::setEnabled);
            m_menuActions.insert(id, menuAct);
            return menuAct;
        }
        return act;
    };
    const auto &menus = CommandLayout::menuLayout();
    for (size_t m = 0; m < menus.size(); ++m) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(menus[m].title));
        // kSeparator entries become separators; ids without an action are left out of the menu.
        for (int id : menus[m].ids) {
            if (id == kSeparator) {
                menu->addSeparator();
            } else if (QAction *act = menuEntry(id)) {
                menu->addAction(act);
            }
        }
        // "Send To Tray" goes before the last item of the first menu, behind a separator.
        if (m == 0 && m_tray) {
            // The result is the tray entry, then a separator, then the former last item. In an
            // empty first menu, last is null, so both are appended at the end.
            const QList<QAction *> items = menu->actions();
            QAction *last = items.isEmpty() ? nullptr : items.last();
            menu->insertAction(last, menuEntry(Cmd::SendToTray));
            menu->insertSeparator(last);
        }
        // The states are refreshed each time a menu opens, so the entries match the current
        // selection and mode.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
}

void CMainFrame::applyKeyBindings(int mode)
{
    // The keys given to the previous mode's actions are removed first, so no key from another mode
    // stays active.
    for (QAction *act : std::as_const(m_keyActions))
        act->setShortcuts({});
    m_keyActions.clear();
    for (const KeyBinding &binding : CommandLayout::keyBindings()) {
        const int id = binding.commandIn(mode);
        // One action per key: the menu's copy where there is one, so that the menu shows it.
        QAction *act = id ? m_menuActions.value(id, m_actions.value(id)) : nullptr;
        if (!act)
            continue;
        // The keys are appended rather than replaced, so two bindings for the same command both
        // take effect.
        act->setShortcuts(act->shortcuts() << binding.keys);
        // Keys work with the menu bar hidden too.
        if (!actions().contains(act))
            addAction(act);
        // The action is recorded once, so the next call clears its shortcuts.
        if (!m_keyActions.contains(act))
            m_keyActions << act;
    }
}

void CMainFrame::buildContextMenus()
{
    // The list widgets receive the main actions, not the menu copies, so context entries show the
    // short text. Each separator is a new QAction owned by that list.
    auto fill = [this](QWidget *list, const std::vector<int> &ids) {
        for (int id : ids) {
            if (id == kSeparator) {
                auto *separator = new QAction(list);
                separator->setSeparator(true);
                list->addAction(separator);
            } else if (QAction *act = m_actions.value(id)) {
                list->addAction(act);
            }
        }
    };
    fill(m_domainList, CommandLayout::domainContextMenu());
    fill(m_finderList, CommandLayout::finderContextMenu());
}

// Builds a fixed toolbar that holds a tab bar above a stack with one CRibbonPage per layout tab.
// Each group gets only the actions that exist for its ids.
void CMainFrame::buildRibbon()
{
    m_ribbon = new QToolBar(QStringLiteral("Ribbon"), this);
    m_ribbon->setObjectName(QStringLiteral("Ribbon"));
    m_ribbon->setMovable(false);
    auto *host = new QWidget(m_ribbon);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ribbonTabs = new QTabBar(host);
    m_ribbonTabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_ribbonPages = new QStackedWidget(host);
    for (const CommandLayout::Tab &tab : CommandLayout::ribbonLayout()) {
        m_ribbonTabs->addTab(QString::fromLatin1(tab.title));
        auto *page = new CRibbonPage(m_ribbonPages);
        // Pages are named from the count before they are added, giving RibbonPage0, RibbonPage1
        // and so on, in tab order.
        page->setObjectName(QStringLiteral("RibbonPage%1").arg(m_ribbonPages->count()));
        for (const CommandLayout::Group &group : tab.groups) {
            QList<QAction *> actions;
            for (int id : group.ids) {
                if (QAction *act = m_actions.value(id))
                    actions << act;
            }
            page->addGroup(QString::fromLatin1(group.title), actions, group.asMenu, group.primary);
        }
        page->finish();
        connect(page, &CRibbonPage::menuAboutToShow, this, &CMainFrame::UpdateCommandStates);
        m_ribbonPages->addWidget(page);
    }
    layout->addWidget(m_ribbonTabs);
    layout->addWidget(m_ribbonPages);
    m_ribbon->addWidget(host);
    addToolBar(Qt::TopToolBarArea, m_ribbon);
    // The tab index is passed as the working mode number, so the tab order must match the mode
    // numbers.
    connect(m_ribbonTabs, &QTabBar::currentChanged, this, [this](int index) { SwitchMode(index); });
    // Ctrl+PgDown / Ctrl+PgUp go through the working modes as they go through tabs elsewhere.
    for (const auto &[key, step] : {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, 2}}) {
        auto *act = new QAction(this);
        act->setObjectName(step == 1 ? QStringLiteral("NextMode") : QStringLiteral("PreviousMode"));
        act->setShortcut(QKeySequence(Qt::CTRL | key));
        // Adding 2 modulo 3 steps back one mode: mode 0 goes to 2, and mode 2 plus 1 wraps to 0.
        connect(act, &QAction::triggered, this, [this, step] { SwitchMode((m_doc->workingMode() + step) % 3); });
        addAction(act);
    }
}

QString CMainFrame::AskNewProjectName(const QString &caption)
{
    // The open project is not offered: its name cannot be taken again.
    CProjectSaveAsDlg dialog(ListProjects(m_doc->pathName().isEmpty() ? QString() : m_doc->GetProjectName()), caption,
                             this);
    // An empty string is returned when the dialog is cancelled, which every caller treats as "do
    // nothing".
    return dialog.exec() == QDialog::Accepted ? dialog.name() : QString();
}

void CMainFrame::OnNewProject()
{
    const QString name = AskNewProjectName(QStringLiteral("New Project"));
    if (name.isEmpty())
        return;
    // The queued lookups were the old project's.
    if (m_doc->NewProject(name))
        m_engine->RemoveFromLookupQueue(QStringLiteral("all"));
    OnDocumentUpdated();
}

void CMainFrame::OnOpenProject()
{
    const QString current = m_doc->GetProjectName();
    CProjectOpenDlg dialog(ListProjects(current), Setting::CurrentProject.get(), this);
    const int result = dialog.exec();
    // A browsed file is opened whatever the dialog returned. Otherwise a project is opened only
    // when the dialog is accepted with a selection.
    if (!dialog.browsed().isEmpty()) {
        OpenProjectFile(dialog.browsed());
    } else if (result == QDialog::Accepted && !dialog.selected().isEmpty()) {
        OpenProjectFile(BuildProjectPath(dialog.selected(), QString(), false));
    }
}

void CMainFrame::OnOpenStandard()
{
    // With full browsing switched off, this falls back to the project list dialog. Otherwise a
    // file dialog opens at the data directory.
    if (!Setting::AllowFullProjectBrowsing.isOn()) {
        OnOpenProject();
        return;
    }
    const QString file = QFileDialog::getOpenFileName(this, QString(), GetDataDirectory(), kProjectFilter);
    if (!file.isEmpty())
        OpenProjectFile(file);
}

void CMainFrame::OnSaveProject()
{
    // A project without a name asks for one first. Cancelling that prompt leaves the project
    // unsaved, and the views are refreshed anyway.
    if (m_doc->SaveProject() == CVelmarDoc::SaveResult::NeedsName)
        OnSaveProjectAsDialog();
    OnDocumentUpdated();
}

void CMainFrame::OnSaveProjectAsDialog()
{
    const QString name = AskNewProjectName();
    if (!name.isEmpty())
        m_doc->SaveProjectAs(name);
}

void CMainFrame::OnSaveAs()
{
    // The file dialog starts at the current project path, and the result of SaveToPath is not
    // checked.
    const QString file = QFileDialog::getSaveFileName(this, QString(), m_doc->pathName(), kProjectFilter);
    if (file.isEmpty())
        return;
    m_doc->SaveToPath(file);
    OnDocumentUpdated();
}

void CMainFrame::OnAddDomainsToFinder()
{
    CAddDomainsDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    AddNamesToFinder(dlg.text(), dlg.checkedTlds());
}

int CMainFrame::AddNamesToFinder(const QString &text, const QStringList &tlds)
{
    // The finder and the manager share addNames and differ only in the table handed to
    // AddNamesFromText.
    return addNames([&](CVelmarDoc::Edit &edit, const QueueTimerHook &hook) {
        return AddNamesFromText(text, tlds, edit.finder(), hook);
    });
}

int CMainFrame::AddNamesToManager(const QString &text, const QStringList &tlds)
{
    return addNames([&](CVelmarDoc::Edit &edit, const QueueTimerHook &hook) {
        return AddNamesFromText(text, tlds, edit.domains(), hook);
    });
}

// Runs the given add step inside a document edit, returns the number of names added and reports
// the outcome.
int CMainFrame::addNames(const std::function<AddNamesResult(CVelmarDoc::Edit &, const QueueTimerHook &)> &add)
{
    AddNamesResult result;
    {
        CVelmarDoc::Edit edit = m_doc->edit();
        // The queue's timer rests while a long list grows.
        result = add(edit, [this](bool running) {
            if (running)
                m_engine->startTimer();
            else
                m_engine->stopTimer();
        });
        // When nothing was added, the edit is marked unchanged, so a fruitless add does not count
        // as a change.
        if (result.added == 0)
            edit.setUnchanged();
    }
    // The braces end the edit before the status bar and the report are updated.
    UpdateStatusBar();
    ReportAddNames(result);
    return result.added;
}

void CMainFrame::OnCheckFinder(bool all)
{
    QStringList names;
    if (all) {
        // With all set, the names come from every finder record through RecordName; otherwise only
        // the selected finder names are checked.
        for (const QString &record : m_doc->finder().records())
            names << CDomainFinderData::RecordName(record).toString();
    } else {
        names = selectedFinderNames();
    }
    CheckFinderNames(*m_engine, names);
    OnTick();
}

void CMainFrame::OnDeleteAllFinder()
{
    // The undo step is taken before deleting and is discarded when nothing was deleted, so
    // deleting from an empty finder leaves no undo entry.
    m_doc->KeepForUndo(QStringLiteral("Delete All"));
    if (DeleteAllFinderNames(*m_doc, m_engine.get()) == 0)
        m_doc->DiscardLastUndo();
    UpdateStatusBar();
}

void CMainFrame::OnStopAll()
{
    if (askQuestion(EngineText::StopAllQuestion, Prompt::YesNo) == Prompt::Yes)
        m_engine->RemoveFromLookupQueue(QStringLiteral("all"));
    // OnTick runs even when the answer is No.
    OnTick();
}

void CMainFrame::OnPopWhois()
{
    // An open Pop Whois window is brought forward instead of a second one being created.
    if (m_popWhois) {
        m_popWhois->raise();
        m_popWhois->activateWindow();
        return;
    }
    auto *dialog = new CPopWhoisDlg(this);
    // WA_DeleteOnClose makes Qt delete the dialog when it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_popWhois = dialog;
    dialog->show();
}

QString CMainFrame::changeLogPath() const
{
    if (m_doc->pathName().isEmpty())
        return QString();
    // The log is looked for in the project file's folder. An unsaved project or a missing file
    // yields an empty path, which also disables the ChangeLog command.
    const QString path = QFileInfo(m_doc->pathName()).absolutePath() + QLatin1Char('/') + kChangeLogFile;
    return QFileInfo(path).isFile() ? path : QString();
}

void CMainFrame::OnChangeLog()
{
    const QString path = changeLogPath();
    if (!path.isEmpty())
        openWithDesktop(path);
}

} // namespace quintor
