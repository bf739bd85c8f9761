#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "data/document.h"
#include "lookup/domain_export.h"
#include "lookup/lookup_status.h"
#include "names/domain_input.h"
#include "ui/command_table.h"
#include "ui/main_frame_options.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QAction;
class QDockWidget;
class QLabel;
class QMimeData;
class QModelIndex;
class QProgressBar;
class QSplitter;
class QSystemTrayIcon;
class QTabBar;
class QTableView;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QToolBar;

namespace quintor {

class CDatePickerPane;
class CDomainPadList;
class ProjectLock;
class CDomainListModel;
class CFinderListModel;
class CListModelBase;
class CLookupEngine;
class CLookupQueueList;
class COffersView;
class CQuickHelpView;
class CRawWhoisDataView;
class CVelmarDoc;

// Profile names of the main window's pane states (the fixed entries are in settings_keys.h).
namespace FrameProfile {
// Pane states of modes 0 and 1 are kept under these sections, in this order.
inline const QString ModeSection0 = QStringLiteral("Domain Finder");
inline const QString ModeSection1 = QStringLiteral("Keywords");
inline const QString CategoryClosedKey = QStringLiteral("Category Tree Closed");
inline const QString QueueClosedKey = QStringLiteral("Lookup Queue Closed");
inline const QString PadClosedKey = QStringLiteral("Domain Scratch Pad");
} // namespace FrameProfile

// Pane and status pane identifiers.
namespace PaneId {
inline constexpr int Categories = 130;
inline constexpr int LookupQueue = 131;
inline constexpr int ScratchPad = 132;
inline constexpr int DatePicker = 134;
inline constexpr int Help = 407;
inline constexpr int Logo = 2115;
inline constexpr int Database = 32932;
inline constexpr int Total = 32864;
inline constexpr int Display = 32865;
inline constexpr int Queue = 32866;
inline constexpr int Connections = 32867;
inline constexpr int Progress = 32868; // done/total, rate and time left of a run of lookups
} // namespace PaneId

// The main window: shows the document and the lookup engine it owns. The domain list and
// the Domain Finder list are plain table views whose models are set from outside.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    enum Mode { DomainManager = 0, DomainFinder = 1, Keywords = 2 };

    using Command = CommandTable::Command;

    explicit CMainFrame(const MainFrameOptions &info = {}, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // Start-up after construction: attaches the document (opening the named project file),
    // shows the window and reopens the last project when allowed.
    void StartUp();
    // Saves what is unsaved without asking (a project with a file to its file, anything
    // else to the recovery copy): for a session that ends or a signal to stop. With ending
    // the window then closes without questions. False when nothing could be written.
    bool EmergencySave(bool ending = true);
    // Writes the recovery copy of a modified document (the autosave timer's work).
    void Autosave();

    CVelmarDoc *document() const { return m_doc.get(); }
    CLookupEngine *engine() const { return m_engine.get(); }
    const MainFrameOptions &startOptions() const { return m_info; }

    CDomainListModel *domainListModel() const { return m_domainModel; }
    CFinderListModel *finderListModel() const { return m_finderModel; }
    // The Add Domains flow without its dialog: the names go through the input rules into
    // the Domain Finder; the number added.
    int AddNamesToFinder(const QString &text, const QStringList &tlds);
    QTableView *domainListView() const { return m_domainList; }
    QTableView *finderListView() const { return m_finderList; }
    CDomainPadList *domainPadList() const { return m_scratchPad; }
    // The Add Domains flow for the Domain Manager; the number of new rows.
    int AddNamesToManager(const QString &text, const QStringList &tlds);
    // Imports a text file (or a legacy .zur file for the Domain Manager) into a list.
    int ImportFile(const QString &path, bool toFinder);
    // The Domain Manager rows selected in the list, as domain names.
    // The table row of the only selected row, -1 when none or several (several says which).
    int singleDomainRow(bool *several = nullptr) const;
    QStringList selectedDomainNames() const;
    QStringList allDomainNames() const;
    QStringList selectedFinderNames() const;
    // The web address "Open in Browser" would open for the current selection, or empty.
    QString browserAddress() const;
    // The focused row's domain and the whois server of its last lookup ("-" or empty when none).
    std::pair<QString, QString> focusedDomain() const;
    // The address a double-click on the domain opens (spaces sent as %20).
    static QString DoubleClickUrl(const QString &domain);
    CRawWhoisDataView *rawWhoisView() const { return m_rawWhois; }
    COffersView *offersView() const { return m_offers; }
    CQuickHelpView *quickHelp() const { return m_help; }
    CDatePickerPane *datePicker() const { return m_datePicker; }
    QSplitter *outerSplitter() const { return m_outerSplitter; }
    // The help topic of the current context.
    QString helpTopic() const;

    int mode() const;
    void SwitchMode(int mode);
    void UpdateFrameTitle(int pane = -1);
    void UpdateStatusBar();
    void UpdateCommandStates();
    bool AreLookupsRunning() const;

    // Opens a project file (named, dropped or recent); false when nothing was opened. The
    // window holds the project's lock while it shows it; a project another program holds is
    // offered read-only.
    bool OpenProjectFile(const QString &path);
    // The lock the window holds on its project, or nullptr (none open, or read-only).
    const ProjectLock *projectLock() const { return m_projectLock.get(); }

    // Runs a command of the table; false when it is unknown or disabled.
    bool RunCommand(int id);
    // Where an export goes: a file dialog unless a chooser is set (title, start, filter).
    using ExportPathChooser = std::function<QString(const QString &, const QString &, const QString &)>;
    void setExportPathChooser(ExportPathChooser chooser) { m_exportPathChooser = std::move(chooser); }
    // Generated names (crossed with tlds) go to the Domain Finder, which comes to the front.
    int AddGeneratedToFinder(const QStringList &names, const QStringList &tlds);
    QAction *action(int id) const { return m_actions.value(id); }
    const CommandTable &commands() const { return m_commands; }

    QString captionText() const;
    QString statusPaneText(int paneId) const;
    QString messageText() const;
    bool isBusyShown() const;
    QDockWidget *pane(int paneId) const;
    bool isPaneClosed(int paneId) const;
    CLookupQueueList *queueList() const { return m_queueList; }
    QTabBar *ribbonTabs() const { return m_ribbonTabs; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildCommandTable();
    void buildMenus();
    // Gives each key to the command it runs in mode (and takes the others' keys back).
    void applyKeyBindings(int mode);
    void buildContextMenus();
    void buildRibbon();
    void buildClientArea();
    void buildStatusBar();
    void buildPanes();
    void buildTray();
    void restoreLayouts();
    void saveLayouts();
    void attachDocument();
    // The lock for opening the project at path (empty when its folder cannot hold one);
    // readOnlyReason is set when the user chose to open a project another program holds
    // read-only. False: the user chose not to open it.
    bool lockForOpening(const QString &path, std::unique_ptr<ProjectLock> &lock, QString &readOnlyReason);
    // After New or Save As the document is another project: the lock follows it.
    void followProjectLock();
    void ReopenLastProject();
    void OnTick();
    void OnDocumentUpdated();
    void setPaneClosed(int paneId, bool closed);
    void savePaneStates(int mode);
    void restorePaneStates(int mode);
    void ToggleTray();
    void focusCurrentList();
    void applySplitterRule();
    // Adds names through the input rules with the queue's timer resting; the number added.
    // Runs add in one edit of the document, then reports what it added, skipped and refused.
    int addNames(const std::function<AddNamesResult(CVelmarDoc::Edit &, const QueueTimerHook &)> &add);
    void restoreSplitters();
    // Models, header clicks and widths, selections kept across reloads, the row legends.
    void setupListViews();
    void OnDomainSelectionChanged();
    void OnFinderSelectionChanged();
    void OnDomainDoubleClicked(const QModelIndex &index);
    void refreshDetailPanes();
    void refreshDatePicker();
    std::vector<Command> listCommands();
    std::vector<Command> lookupCommands();
    // The general settings and the editors of the lists the projects share.
    std::vector<Command> settingsCommands();
    // Memberships of categories and the order of their names.
    std::vector<Command> categoryCommands();
    void OnCategorizeSelection(bool remove);
    void OnCategoryEditor();
    void OnFindInList();
    void OnReorderCategories();

    // List commands.
    void OnSelectView(int id);
    void OnSetupColumns(int viewId);
    void OnSetupColours(int viewId);
    void OnAutoFitColumns();
    void OnSelectAll(int how);
    void OnDeleteSelected();
    void OnRegistrarAlias();
    void OnOpenInBrowser();
    void OnAddDomainsToManager();
    void OnImport(bool toFinder);
    void OnDeleteSelectedFinder();
    void OnDeleteAvailableFinder();
    void OnUndo();
    // Asks before a delete unless the user said not to ask again; true to go ahead.
    bool confirmDelete(const QString &question);
    void OnCopyAvailable();
    void OnCopyNames(bool selectedOnly);
    void OnAddToDomainPad();
    // Sends the finder's selected names (or every name found available) to the portfolio.
    void OnAddFinderToManager(bool availableOnly);
    ExportRequest exportRequest(bool selectedOnly, bool namesOnly, const QString &title) const;
    // The rows in the view's columns, or in the columns given.
    void OnCopyRows(bool selectedOnly, QChar separator, const QStringList &columns = {});
    void OnCopyChosenColumns(bool selectedOnly);
    void OnExportRows(bool selectedOnly, ExportFormat format);
    // A note in the message pane that stays for a few ticks, then gives way to the engine's.
    void showNotice(const QString &text);
    void OnSetDataStorePath();
    QTableView *activeList() const;
    static int SingleSelectedRow(const QTableView *view, bool *several = nullptr);
    CListModelBase *activeModel() const;
    bool finderActive() const;

    // Lookup and row edit commands.
    void OnLookupRows(bool selectedOnly, quint32 mask);
    void OnLookupSome();
    void OnStopSome();
    void OnWriteProtect(bool on);
    void OnEditNotes(int which);
    void OnEditToken();
    void OnImportColumnData();

    void OnNewProject();
    // The project-name dialog; empty when cancelled.
    QString AskNewProjectName(const QString &caption = QStringLiteral("Save Project As"));
    // Asks whether to restore the recovery copy of the open project (or of an untitled one).
    void OfferRecoveryCopy();
    void OnOpenProject();
    void OnOpenStandard();
    void OnSaveProject();
    void OnSaveAs();
    void OnSaveProjectAsDialog();
    void OnStopAll();
    void OnAddDomainsToFinder();
    void OnCheckFinder(bool all);
    void OnDeleteAllFinder();
    void OnPopWhois();
    void OnChangeLog();
    QString changeLogPath() const;

    static QStringList droppedProjects(const QMimeData *mime);

    MainFrameOptions m_info;
    std::unique_ptr<CVelmarDoc> m_doc;
    std::unique_ptr<ProjectLock> m_projectLock;
    std::unique_ptr<CLookupEngine> m_engine;
    bool m_documentAttached = false;

    CommandTable m_commands;
    QHash<int, QAction *> m_actions;
    // The menu's own copies of commands that have a menu wording; they carry the keys.
    QHash<int, QAction *> m_menuActions;
    QList<QAction *> m_keyActions; // the actions that carry a key in the current mode

    QToolBar *m_ribbon = nullptr;
    QTabBar *m_ribbonTabs = nullptr;
    QStackedWidget *m_ribbonPages = nullptr;
    QLabel *m_caption = nullptr;
    QSplitter *m_outerSplitter = nullptr;
    QSplitter *m_detailSplitter = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QTableView *m_domainList = nullptr;
    QTableView *m_finderList = nullptr;
    QWidget *m_keywordsPage = nullptr;
    CDomainListModel *m_domainModel = nullptr;
    CFinderListModel *m_finderModel = nullptr;
    QTabWidget *m_detailView = nullptr;
    CRawWhoisDataView *m_rawWhois = nullptr;
    COffersView *m_offers = nullptr;
    CDatePickerPane *m_datePicker = nullptr;
    QTimer *m_dateRefresh = nullptr;
    bool m_firstShow = true;
    bool m_splitFirstTime = false; // no stored splitter position: sized at the first show
    bool m_ending = false;
    QTimer *m_autosave = nullptr;

    QLabel *m_messagePane = nullptr;
    QString m_notice;
    ExportPathChooser m_exportPathChooser;
    QDeadlineTimer m_noticeDeadline;
    QProgressBar *m_busy = nullptr;
    LookupProgress m_progress;
    QElapsedTimer m_progressClock;
    QHash<int, QLabel *> m_statusPanes;

    QHash<int, QDockWidget *> m_panes;
    CLookupQueueList *m_queueList = nullptr;
    CDomainPadList *m_scratchPad = nullptr;
    CQuickHelpView *m_help = nullptr;

    QSystemTrayIcon *m_tray = nullptr;
    bool m_inTray = false;
    QPointer<QWidget> m_popWhois;
};

} // namespace quintor
