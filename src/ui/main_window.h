#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QAction;
class QDockWidget;
class QLabel;
class QListWidget;
class QMimeData;
class QProgressBar;
class QSplitter;
class QSystemTrayIcon;
class QTabBar;
class QTableView;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QToolBar;

namespace quintor {

class CLookupEngine;
class CLookupQueueList;
class CVelmarDoc;

// Profile names of the main window.
namespace FrameProfile {
inline const QString Settings = QStringLiteral("Settings");
inline const QString EnableAutoDocLoad = QStringLiteral("Enable Auto DocLoad");
inline const QString RecentFileList = QStringLiteral("Recent File List");
inline const QString File1 = QStringLiteral("File1");
inline const QString NormalLayout = QStringLiteral("NormalLayout");
inline const QString CommandBars = QStringLiteral("CommandBars");
inline const QString StateKey = QStringLiteral("State");
inline const QString RibbonVisibleKey = QStringLiteral("Ribbon Visible");
inline const QString MenuVisibleKey = QStringLiteral("Menu Visible");
// Pane states of modes 0 and 1 are kept under these sections, in this order.
inline const QString ModeSection0 = QStringLiteral("Domain Finder");
inline const QString ModeSection1 = QStringLiteral("Keywords");
inline const QString CategoryClosedKey = QStringLiteral("Category Tree Closed");
inline const QString QueueClosedKey = QStringLiteral("Lookup Queue Closed");
inline const QString PadClosedKey = QStringLiteral("Domain Scratch Pad");
} // namespace FrameProfile

// Command identifiers of the main window and the panes it hosts.
namespace Cmd {
inline constexpr int NewProject = 2201;
inline constexpr int OpenProject = 2202;
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int AppExit = 57665;
inline constexpr int SendToTray = 1430;
inline constexpr int RestoreWindow = 401;
inline constexpr int TrayExit = 1431;
inline constexpr int QuickHelp = 2203;
inline constexpr int HideHelp = 2204;
inline constexpr int ShowHelp = 2205;
inline constexpr int TogglePad = 32813;
inline constexpr int ToggleQueue = 32814;
inline constexpr int ChangeLog = 32917;
inline constexpr int StopAll = 32799;
inline constexpr int StopAllFinder = 32821;
inline constexpr int PopWhois = 32915;
inline constexpr int AddDomainsFinder = 32815;
inline constexpr int CheckSelectedFinder = 32817;
inline constexpr int CheckAllFinder = 32818;
inline constexpr int DeleteAllFinder = 32820;
} // namespace Cmd

// Pane and status pane identifiers.
namespace PaneId {
inline constexpr int Categories = 130;
inline constexpr int LookupQueue = 131;
inline constexpr int ScratchPad = 132;
inline constexpr int Help = 407;
inline constexpr int Logo = 2115;
inline constexpr int Database = 32932;
inline constexpr int Total = 32864;
inline constexpr int Display = 32865;
inline constexpr int Queue = 32866;
inline constexpr int Connections = 32867;
} // namespace PaneId

// The parsed command line: an optional project file and the switches. A switch may be
// written "pso", "-pso", "/pso" or "--pso"; "init" sets all three.
struct COVCommandLineInfo
{
    QString fileName;
    QString configDir;
    bool pso = false;  // do not restore the docking layout
    bool cbso = false; // do not restore the command bars
    bool dlo = false;  // do not reopen the last project

    // args without the program name.
    static COVCommandLineInfo Parse(const QStringList &args);
};

// The main window: shows the document and the lookup engine it owns. The domain list and
// the Domain Finder list are plain table views whose models are set from outside.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    enum Mode { DomainManager = 0, DomainFinder = 1, Keywords = 2 };

    // One entry of the command table: menus, the ribbon and the enable rules all come from it.
    struct Command
    {
        int id;
        QString prompt; // "description\nshort text"
        std::function<void()> handler;
        std::function<bool()> enabled; // empty: always enabled
        QString menuText = {};          // when the menu says it differently
    };

    explicit CMainFrame(const COVCommandLineInfo &info = {}, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // Start-up after construction: attaches the document (opening the named project file),
    // shows the window and reopens the last project when allowed.
    void StartUp();

    CVelmarDoc *document() const { return m_doc.get(); }
    CLookupEngine *engine() const { return m_engine.get(); }
    const COVCommandLineInfo &commandLine() const { return m_info; }

    // Models of the two lists, supplied by the list views.
    void setListModel(QAbstractItemModel *model);
    void setFinderModel(QAbstractItemModel *model);
    // The Add Domains flow without its dialog: the names go through the input rules into
    // the Domain Finder; the number added.
    int AddNamesToFinder(const QString &text, const QStringList &tlds);
    QTableView *domainListView() const { return m_domainList; }
    QTableView *finderListView() const { return m_finderList; }

    int mode() const { return m_mode; }
    void SwitchMode(int mode);
    void UpdateFrameTitle(int pane = -1);
    void UpdateStatusBar();
    void UpdateCommandStates();
    bool AreLookupsRunning() const;

    // Opens a project file (named, dropped or recent); false when nothing was opened.
    bool OpenProjectFile(const QString &path);

    // Runs a command of the table; false when it is unknown or disabled.
    bool RunCommand(int id);
    QAction *action(int id) const { return m_actions.value(id); }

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
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildCommandTable();
    void buildMenus();
    void buildRibbon();
    void buildClientArea();
    void buildStatusBar();
    void buildPanes();
    void buildTray();
    void restoreLayouts();
    void saveLayouts();
    void attachDocument();
    void ReopenLastProject();
    void OnTick();
    void OnDocumentUpdated();
    void setPaneClosed(int paneId, bool closed);
    void savePaneStates(int mode);
    void restorePaneStates(int mode);
    void ToggleTray();

    void OnNewProject();
    void OnOpenProject();
    void OnOpenStandard();
    void OnSaveProject();
    void OnSaveAs();
    void OnSaveProjectAsDialog();
    void OnStopAll();
    void OnAddDomainsToFinder();
    void OnCheckFinder(bool all);
    void OnDeleteAllFinder();
    QStringList selectedFinderNames() const;
    void OnPopWhois();
    void OnChangeLog();
    QString changeLogPath() const;

    static QStringList droppedProjects(const QMimeData *mime);

    COVCommandLineInfo m_info;
    std::unique_ptr<CVelmarDoc> m_doc;
    std::unique_ptr<CLookupEngine> m_engine;
    bool m_documentAttached = false;
    int m_mode = DomainManager;

    std::vector<Command> m_commands;
    QHash<int, QAction *> m_actions;

    QToolBar *m_ribbon = nullptr;
    QTabBar *m_ribbonTabs = nullptr;
    QStackedWidget *m_ribbonPages = nullptr;
    QLabel *m_caption = nullptr;
    QSplitter *m_outerSplitter = nullptr;
    QTableView *m_domainList = nullptr;
    QTableView *m_finderList = nullptr;
    QTabWidget *m_detailView = nullptr;

    QLabel *m_messagePane = nullptr;
    QProgressBar *m_busy = nullptr;
    QHash<int, QLabel *> m_statusPanes;

    QHash<int, QDockWidget *> m_panes;
    CLookupQueueList *m_queueList = nullptr;
    QListWidget *m_scratchPad = nullptr;
    QTextBrowser *m_help = nullptr;

    QSystemTrayIcon *m_tray = nullptr;
    bool m_inTray = false;
    QPointer<QWidget> m_popWhois;
};

} // namespace quintor
