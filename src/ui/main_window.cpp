/*
 * Builds and runs the main window around one document and one lookup engine, both held by the
 * frame through unique_ptr; the engine is constructed with a pointer to the document. The
 * constructor builds the status bar, tray, commands, menus, ribbon, client area and panes in that
 * order. It then attaches the list models, restores the layouts and the pane states, and starts
 * the engine's timer. Engine ticks drive OnTick, which refreshes the message pane, the queue list,
 * the status bar and the command states; document signals drive OnDocumentUpdated. SwitchMode uses
 * the mode number as the index of both the list page and the ribbon page, and saves and restores
 * the pane visibility of each mode.
 */
#include "ui/main_window.h"

#include "data/project_lock.h"

#include "data/document.h"
#include "lookup/domain_finder.h"
#include "lookup/lookup_engine.h"
#include "lookup/lookup_status.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/alphabet_bar.h"
#include "ui/detail_views.h"
#include "ui/domain_pad_pane.h"
#include "ui/keyword_views.h"
#include "ui/list_legend.h"
#include "ui/list_models.h"
#include "ui/lookup_queue_pane.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace quintor {

namespace {

// Runs an action when the watched widget is clicked with the left button.
class ClickFilter : public QObject
{
public:
    // The filter consumes the left-button release by returning true, so the watched widget never
    // sees it; other buttons and other events pass through.
    ClickFilter(std::function<void()> action, QObject *parent) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

const QString kTitle = QStringLiteral("Quintor");

QString buildDate()
{
    // __DATE__ pads a one-digit day with an extra space; simplified() collapses it to a single
    // space.
    return QStringLiteral(__DATE__).simplified();
}

QString paneSectionForMode(int mode)
{
    // Every mode other than DomainManager maps to the second section, but savePaneStates and
    // restorePaneStates call this only for the two list modes.
    return mode == CMainFrame::DomainManager ? FrameProfile::ModeSection0 : FrameProfile::ModeSection1;
}

} // namespace

CMainFrame::CMainFrame(const MainFrameOptions &info, QWidget *parent)
    : QMainWindow(parent), m_info(info), m_doc(std::make_unique<CVelmarDoc>(nullptr, true)),
      m_engine(std::make_unique<CLookupEngine>(m_doc.get()))
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(kTitle);
    setDockOptions(dockOptions() | QMainWindow::AllowTabbedDocks);
    // When the document needs a name for a new project, it asks through this callback, which shows
    // the frame's prompt.
    m_doc->setProjectNameAsker([this] { return AskNewProjectName(); });
    m_doc->setKeepsRecoveryOnRefusedSave(true);

    buildStatusBar();
    buildTray();
    buildCommandTable();
    buildMenus();
    buildRibbon();
    buildClientArea();
    // The panes are built before restoreLayouts runs, because restoreState matches the saved docks
    // by their object names.
    buildPanes();
    buildContextMenus();
    applyKeyBindings(m_doc->workingMode());
    restoreLayouts();

    // The lists show the document through thin models: only the visible cells are formatted.
    m_domainModel = new CDomainListModel(*m_doc, this);
    // The stored view is chosen before the model is attached to the list, so the view's first
    // queries already use it.
    m_domainModel->SelectStoredView();
    m_domainList->setModel(m_domainModel);
    m_finderModel = new CFinderListModel(*m_doc, this);
    m_finderList->setModel(m_finderModel);
    setupListViews();
    connect(m_doc.get(), &CVelmarDoc::finderRecordUpdated, this, [this](int index) {
        // Only an update to the record that the finder currently shows (compared without case)
        // re-runs the selection handling; out-of-range indexes and other names are ignored.
        if (index >= 0 && index < m_doc->finder().size() &&
            CDomainFinderData::RecordName(m_doc->finder().at(index))
                    .compare(m_doc->finder().currentName(), Qt::CaseInsensitive) == 0)
            OnFinderSelectionChanged();
    });
    connect(m_doc.get(), &CVelmarDoc::domainRowUpdated, this, [this](int) {
        // The calendar is refreshed only while its pane is open; opening the pane refreshes it
        // anyway.
        if (!isPaneClosed(PaneId::DatePicker))
            refreshDatePicker();
    });
    connect(m_engine.get(), &CLookupEngine::whoisResultStored, this,
            [this](const QString &domain, const QString &, const QString &, int) {
                // Outside Domain Finder mode the raw whois pane shows a domain-list row, so only
                // then does a new whois result go to it.
                if (!finderActive())
                    m_rawWhois->OnDomainUpdated(*m_doc, domain);
            });

    // The quick help starts hidden.
    setPaneClosed(PaneId::Help, true);
    // Runs after the help pane is hidden, so the per-mode states stored for the current mode apply
    // on top of that.
    restorePaneStates(m_doc->workingMode());

    connect(m_engine.get(), &CLookupEngine::tickHandled, this, &CMainFrame::OnTick);
    // The counters come back to 0 as soon as the last lookup ends, not at the next tick.
    connect(m_engine.get(), &CLookupEngine::lookupsDone, this, &CMainFrame::OnTick);
    connect(m_engine.get(), &CLookupEngine::lookupFailed, this, [this](const QString &domain, const QString &reason) {
        showNotice(StatusText::LookupFailed(domain, reason));
    });
    connect(m_doc.get(), &CVelmarDoc::contentChanged, this, &CMainFrame::OnDocumentUpdated);
    // Both slots hang on projectChanged; Qt calls them in connection order, so the project lock is
    // followed before the views are updated.
    connect(m_doc.get(), &CVelmarDoc::projectChanged, this, &CMainFrame::followProjectLock);
    connect(m_doc.get(), &CVelmarDoc::projectChanged, this, &CMainFrame::OnDocumentUpdated);
    connect(m_doc.get(), &CVelmarDoc::domainPadChanged, this, &CMainFrame::OnDocumentUpdated);
    // Ticks can reach OnTick only once the event loop runs, after the constructor has finished.
    m_engine->startTimer();

    // When nothing saved can be restored, this sets m_splitFirstTime so that the first show
    // applies the 70/30 split.
    restoreSplitters();
    refreshDetailPanes();
    // -1 updates every part of the title, including the help topic and the scratch pad caption.
    UpdateFrameTitle(-1);
    UpdateStatusBar();
    UpdateCommandStates();
}

CMainFrame::~CMainFrame()
{
    // The widgets outlive the engine and the document (members go before the base class),
    // so nothing they signal may reach back into either.
    for (QDockWidget *dock : std::as_const(m_panes))
        dock->toggleViewAction()->disconnect(this);
    // The queue model reads the engine's queue by reference, so the view lets go of it before the
    // engine is shut down.
    m_queueList->setModel(nullptr);
    // The engine's workers go before the document they write into.
    m_engine->Shutdown();
    // Views never outlive what they show: the widgets and models that read the document or the
    // engine go now, while both still exist, not later in ~QWidget (which hides its children
    // first, and hiding a view asks its model for rows).
    disconnect(m_doc.get(), nullptr, this, nullptr);
    disconnect(m_engine.get(), nullptr, this, nullptr);
    // Every descendant is covered, not only direct children, so nothing nested can signal the
    // frame's slots during teardown.
    const QList<QObject *> parts = findChildren<QObject *>();
    for (QObject *part : parts)
        disconnect(part, nullptr, this, nullptr);
    // Direct children only: deleting a parent widget deletes its own children.
    const QList<QWidget *> widgets = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *widget : widgets)
        delete widget;
    // Models parented to the frame go after the widgets that showed them.
    const QList<QAbstractItemModel *> models = findChildren<QAbstractItemModel *>(QString(), Qt::FindDirectChildrenOnly);
    for (QAbstractItemModel *model : models)
        delete model;
    // The engine is destroyed here, explicitly, while the document still exists.
    m_engine.reset();
}

void CMainFrame::buildClientArea()
{
    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_caption = new QLabel(client);
    m_caption->setObjectName(QStringLiteral("CaptionBar"));
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setBold(true);
    // A fixed pixel size, so the caption keeps its height whatever the font scaling.
    captionFont.setPixelSize(16);
    m_caption->setFont(captionFont);
    m_caption->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_caption);

    auto makeList = [](const QString &name, QWidget *parent) {
        auto *view = new QTableView(parent);
        view->setObjectName(name);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSortingEnabled(false); // header clicks go through the models' own rules
        view->setWordWrap(false);
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->verticalHeader()->hide();
        // Rows have a fixed height of the font height plus 6; for example, a font 16 px high gives
        // 24 px rows.
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->horizontalHeader()->setSectionsClickable(true);
        view->horizontalHeader()->setHighlightSections(false);
        return view;
    };

    // Row 1: the list of the current mode. Row 2: the offers bar over the detail view.
    m_outerSplitter = new QSplitter(Qt::Vertical, client);
    m_outerSplitter->setObjectName(QStringLiteral("MainSplitter"));
    // Pages are added in mode order (domain list, finder list, keywords) because SwitchMode uses
    // the mode as the stack index.
    m_listStack = new QStackedWidget(m_outerSplitter);
    m_domainList = makeList(QStringLiteral("DomainList"), m_listStack);
    m_finderList = makeList(QStringLiteral("FinderList"), m_listStack);
    m_keywordsPage = new CKeywordListsView(*m_doc, m_listStack);
    m_keywordsPage->setObjectName(QStringLiteral("KeywordsPage"));
    auto *domainPage = new CListPage(m_domainList, m_listStack);
    // Only the domain list page carries the alphabet bar.
    domainPage->setTopBar(new CAlphabetBar(*m_doc, domainPage));
    m_listStack->addWidget(domainPage);
    m_listStack->addWidget(new CListPage(m_finderList, m_listStack));
    m_listStack->addWidget(m_keywordsPage);

    m_detailSplitter = new QSplitter(Qt::Vertical, m_outerSplitter);
    m_detailSplitter->setObjectName(QStringLiteral("DetailView Splitter"));
    m_offers = new COffersView(m_detailSplitter);
    m_offers->setObjectName(QStringLiteral("OffersBar"));
    m_detailView = new QTabWidget(m_detailSplitter);
    m_detailView->setObjectName(QStringLiteral("DetailView"));
    m_rawWhois = new CRawWhoisDataView(m_detailView);
    m_rawWhois->setObjectName(QStringLiteral("RawWhois"));
    m_detailView->addTab(m_rawWhois, QStringLiteral("Raw Whois"));
    m_detailSplitter->addWidget(m_offers);
    m_detailSplitter->addWidget(m_detailView);
    // The offers bar keeps its size and can never be collapsed; the detail view takes all extra
    // height.
    m_detailSplitter->setStretchFactor(0, 0);
    m_detailSplitter->setStretchFactor(1, 1);
    m_detailSplitter->setCollapsible(0, false);
    // A few lines of whois are enough when space is short (large scale factors): the list
    // keeps the height.
    m_detailView->setMinimumHeight(m_detailView->tabBar()->sizeHint().height() + 4 * fontMetrics().height());
    // When the window is resized, extra height is shared 3:2 between the list and the detail row.
    m_outerSplitter->setStretchFactor(0, 3);
    m_outerSplitter->setStretchFactor(1, 2);
    layout->addWidget(m_outerSplitter, 1);
    setCentralWidget(client);

    // Only the domain list reacts to double clicks here.
    connect(m_domainList, &QAbstractItemView::doubleClicked, this, &CMainFrame::OnDomainDoubleClicked);
}

void CMainFrame::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    m_messagePane = new QLabel(QStringLiteral("Ready"), bar);
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    bar->addWidget(m_messagePane, 1);

    // A run of lookups: how far it is, how fast it goes and how long it has left.
    auto *progress = new QLabel(bar);
    // Named by its id like the other panes, and hidden until a run of lookups is active.
    progress->setObjectName(QStringLiteral("StatusPane%1").arg(PaneId::Progress));
    progress->setToolTip(QStringLiteral("Lookups done of those queued since the queue was last empty"));
    progress->hide();
    bar->addPermanentWidget(progress);
    m_statusPanes.insert(PaneId::Progress, progress);
    m_busy = new QProgressBar(bar);
    // A 0..0 range shows a moving busy bar; UpdateStatusBar replaces it with a real range while a
    // run is active.
    m_busy->setRange(0, 0);
    m_busy->setMaximumWidth(80);
    m_busy->setTextVisible(false);
    m_busy->hide();
    bar->addPermanentWidget(m_busy);
    // The clock gives the progress tracker elapsed milliseconds, from which it works out the rate
    // and the time left.
    m_progressClock.start();

    auto *logo = new QLabel(kTitle % QLatin1Char(' ') % buildDate(), bar);
    logo->setObjectName(QStringLiteral("LogoPane"));
    QFont logoFont = logo->font();
    logoFont.setBold(true);
    logo->setFont(logoFont);
    logo->setStyleSheet(QStringLiteral("color: gray"));
    bar->addPermanentWidget(logo);

    struct PaneDef
    {
        int id;
        const char *tip;
        int width;
    };
    // The widths are minimums; the panes can grow with their text.
    static const PaneDef defs[] = {
        {PaneId::Database, "Database Type", 100},
        {PaneId::Total, "Total Domains In Display", 100},
        {PaneId::Display, "Displayed Domains", 100},
        {PaneId::Queue, "Domains Queued For Lookups", 100},
        {PaneId::Connections, "Connection Status\nW:Whois, D:DNS\nP:Ping, H:http", 120},
    };
    for (const PaneDef &def : defs) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPane%1").arg(def.id));
        label->setToolTip(QString::fromLatin1(def.tip));
        label->setMinimumWidth(def.width);
        bar->addPermanentWidget(label);
        m_statusPanes.insert(def.id, label);
    }
    // A click on the queue count opens the choice of what to look up.
    m_statusPanes[PaneId::Queue]->installEventFilter(new ClickFilter([this] { OnLookupSome(); }, this));
}

void CMainFrame::buildPanes()
{
    auto makePane = [this](int id, const QString &caption, QWidget *content) {
        auto *dock = new QDockWidget(caption, this);
        dock->setObjectName(QStringLiteral("Pane%1").arg(id));
        dock->setWidget(content);
        m_panes.insert(id, dock);
        return dock;
    };

    // The list reads the engine's queue by reference, which is why the destructor removes its
    // model before the engine is shut down.
    m_queueList = new CLookupQueueList(m_engine->queue());
    m_queueList->setObjectName(QStringLiteral("LookupQueueList"));
    QDockWidget *queuePane = makePane(PaneId::LookupQueue, QStringLiteral("Lookup Queue"), m_queueList);
    m_scratchPad = new CDomainPadList(*m_doc);
    m_scratchPad->setObjectName(QStringLiteral("DomainScratchPad"));
    // The pad's names go on to the finder to be checked, through the finder's input path.
    connect(m_scratchPad, &CDomainPadList::sendToFinder, this,
            [this](const QStringList &names) { AddNamesToFinder(names.join(QLatin1Char('\n')), {}); });
    QDockWidget *padPane = makePane(PaneId::ScratchPad, QStringLiteral("Domain Scratch Pad"), m_scratchPad);
    addDockWidget(Qt::LeftDockWidgetArea, queuePane);
    // The pad is tabbed with the queue pane, and raise() puts the queue in front.
    tabifyDockWidget(queuePane, padPane);
    queuePane->raise();
    // Starting sizes of 250 wide and 120 high; restoreLayouts may replace them with the saved
    // state or the side-pane width.
    resizeDocks({queuePane}, {250}, Qt::Horizontal);
    resizeDocks({queuePane}, {120}, Qt::Vertical);

    m_help = new CQuickHelpView;
    m_help->setObjectName(QStringLiteral("QuickHelp"));
    QDockWidget *helpPane = makePane(PaneId::Help, QStringLiteral("Help"), m_help);
    addDockWidget(Qt::RightDockWidgetArea, helpPane);
    resizeDocks({helpPane}, {250}, Qt::Horizontal);
    resizeDocks({helpPane}, {220}, Qt::Vertical);
    // The help follows the context while it is open.
    connect(helpPane, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        // The topic is recomputed each time the pane becomes visible, so it matches the current
        // mode.
        if (shown)
            m_help->ShowTopic(helpTopic());
    });

    m_datePicker = new CDatePickerPane;
    m_datePicker->setObjectName(QStringLiteral("DatePicker"));
    QDockWidget *datePane = makePane(PaneId::DatePicker, QStringLiteral("Domain Date Picker"), m_datePicker);
    addDockWidget(Qt::RightDockWidgetArea, datePane);
    // The date picker starts hidden; a saved layout can show it.
    datePane->hide();
    connect(datePane, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            refreshDatePicker();
    });
    connect(m_datePicker, &CDatePickerPane::domainsExpiringOn, this, [this](const QStringList &domains) {
        // The rows that expire on the picked day become the selection of the domain list.
        if (!m_domainModel || !m_domainList->selectionModel())
            return;
        QItemSelection selection;
        for (const QString &domain : domains) {
            // Domains that are not in the table, or not in the displayed rows (position -1), are
            // skipped.
            const int row = m_doc->domains().FindDomainRow(domain);
            const int position = row < 0 ? -1 : m_doc->domains().GetDisplayPosition(row);
            // The selection spans the whole row, from column 0 to the last column.
            if (position >= 0)
                selection.select(m_domainModel->index(position, 0),
                                 m_domainModel->index(position, m_domainModel->columnCount() - 1));
        }
        // ClearAndSelect replaces the old selection, so picking a day with no displayed domains
        // clears it.
        m_domainList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (!selection.isEmpty())
            m_domainList->scrollTo(selection.first().topLeft());
    });

    // Opening or closing any pane updates the command states, which include the pane toggles.
    for (QDockWidget *dock : std::as_const(m_panes))
        connect(dock->toggleViewAction(), &QAction::toggled, this, [this] { UpdateCommandStates(); });
}

void CMainFrame::buildTray()
{
    // Without a system tray m_tray stays null, and ToggleTray does nothing.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(kTitle);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("RClickTrayIcon"));
    menu->addAction(QStringLiteral("&Restore Window..."), this, &CMainFrame::ToggleTray);
    // A queued close, as the tray menu is still open when the item is chosen.
    menu->addAction(QStringLiteral("E&xit"), this, [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    m_tray->setContextMenu(menu);
}

void CMainFrame::ToggleTray()
{
    if (!m_tray)
        return;
    // Alternates between a hidden window with a tray icon and the restored, active window with no
    // icon.
    if (!m_inTray) {
        hide();
        m_tray->show();
        m_inTray = true;
    } else {
        showNormal();
        raise();
        activateWindow();
        m_tray->hide();
        m_inTray = false;
    }
}

void CMainFrame::restoreLayouts()
{
    // The cbso switch skips the saved visibility of the ribbon and the menu bar; they keep their
    // built state.
    if (!m_info.cbso) {
        if (m_ribbon)
            m_ribbon->setVisible(Setting::RibbonVisible.isOn());
        menuBar()->setVisible(Setting::MenuVisible.isOn());
    }
    // The window where it was left; the first time, most of the screen it opens on, centred.
    const QString geometry = m_info.pso ? QString() : Setting::LayoutGeometry.get();
    // Geometry is stored as base64 text. Fallback example: an available area of 900x600 gives
    // 720x480, which is raised to 800x560 and then fits inside 900x600; an area of 700x500 is
    // capped at 700x500.
    if (geometry.isEmpty() || !restoreGeometry(QByteArray::fromBase64(geometry.toLatin1()))) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize size = (area.size() * 0.8).expandedTo(QSize(800, 560)).boundedTo(area.size());
            resize(size);
            move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
    if (!m_info.pso) {
        // A layout that does not load is ignored; the panes keep their first arrangement.
        const QString saved = Setting::LayoutState.get();
        if (!saved.isEmpty() && restoreState(QByteArray::fromBase64(saved.toLatin1())))
            return;
    }
    // The first arrangement: the list is the main area at any scale, so the side panes take a
    // fifth of the width at most.
    const int sideWidth = std::min(250, width() / 5);
    // The scratch pad shares the queue's dock area, so sizing the queue sizes that area.
    for (int id : {int(PaneId::LookupQueue), int(PaneId::Help)}) {
        if (QDockWidget *dock = pane(id))
            resizeDocks({dock}, {sideWidth}, Qt::Horizontal);
    }
}

void CMainFrame::saveLayouts()
{
    if (m_ribbon)
        Setting::RibbonVisible.set(m_ribbon->isHidden() ? 0 : 1);
    Setting::MenuVisible.set(menuBar()->isHidden() ? 0 : 1);
    Setting::LayoutGeometry.set(QString::fromLatin1(saveGeometry().toBase64()));
    // The dock state is saved only when panes exist.
    if (!m_panes.isEmpty())
        Setting::LayoutState.set(QString::fromLatin1(saveState().toBase64()));
    // Only the outer list/detail splitter is saved.
    Setting::LayoutSplitters.set(QString::fromLatin1(m_outerSplitter->saveState().toBase64()));
    m_domainModel->SaveSettings();
    m_finderModel->SaveSettings();
}

void CMainFrame::attachDocument()
{
    // Until this is called, UpdateStatusBar gives the status no document, so the status counts
    // leave the document out.
    m_documentAttached = true;
    OnDocumentUpdated();
}

void CMainFrame::restoreSplitters()
{
    if (m_info.pso)
        return;
    const QString saved = Setting::LayoutSplitters.get();
    if (!saved.isEmpty() && m_outerSplitter->restoreState(QByteArray::fromBase64(saved.toLatin1())))
        return;
    // Nothing saved, or a state that would not load: the first show then sizes the splitter.
    m_splitFirstTime = true;
}

void CMainFrame::applySplitterRule()
{
    // Neither the list nor the detail row may end up with no height at all: a user who
    // dragged one away would not find it again.
    if (!Setting::PreventHiddenDataPanel.isOn())
        return;
    m_outerSplitter->setCollapsible(0, false);
    m_outerSplitter->setCollapsible(1, false);
    QList<int> sizes = m_outerSplitter->sizes();
    // For example, sizes {0, 600} become {300, 300}; {601, 0} become {300, 301}.
    if (sizes.size() == 2 && (sizes[0] == 0 || sizes[1] == 0)) {
        const int sum = sizes[0] + sizes[1];
        m_outerSplitter->setSizes({sum / 2, sum - sum / 2});
    }
}

QDockWidget *CMainFrame::pane(int paneId) const
{
    return m_panes.value(paneId);
}

bool CMainFrame::isPaneClosed(int paneId) const
{
    // A pane that was never created (the category pane) counts as closed.
    const QDockWidget *dock = pane(paneId);
    return !dock || dock->isHidden();
}

void CMainFrame::setPaneClosed(int paneId, bool closed)
{
    QDockWidget *dock = pane(paneId);
    if (!dock)
        return;
    dock->setVisible(!closed);
    // Raised only when opened, so a pane that is tabbed with another comes to the front.
    if (!closed)
        dock->raise();
}

namespace {

// The order matches modeKey: index 0 is categories, 1 is the queue and 2 is the pad.
const int kModePanes[] = {PaneId::Categories, PaneId::LookupQueue, PaneId::ScratchPad};

const QString &modeKey(int i)
{
    switch (i) {
    case 0:
        return FrameProfile::CategoryClosedKey;
    case 1:
        return FrameProfile::QueueClosedKey;
    default:
        return FrameProfile::PadClosedKey;
    }
}

} // namespace

void CMainFrame::savePaneStates(int mode)
{
    if (mode != DomainManager && mode != DomainFinder)
        return;
    const QString section = paneSectionForMode(mode);
    // Writes 1 for a closed pane and 0 for an open one; a pane that was never created counts as
    // closed.
    for (int i = 0; i < 3; ++i)
        writeProfileInt(section, modeKey(i), isPaneClosed(kModePanes[i]) ? 1 : 0);
}

void CMainFrame::restorePaneStates(int mode)
{
    if (mode == DomainManager || mode == DomainFinder) {
        const QString section = paneSectionForMode(mode);
        for (int i = 0; i < 3; ++i)
            setPaneClosed(kModePanes[i], profileInt(section, modeKey(i), 0) != 0);
    }
    // Keywords mode closes all three panes whatever was stored; Finder mode always closes
    // Categories, even when it was stored open.
    if (mode == Keywords) {
        for (int id : kModePanes)
            setPaneClosed(id, true);
    } else if (mode == DomainFinder) {
        setPaneClosed(PaneId::Categories, true);
    }
    // Of the two panes docked together, the queue is the one in front.
    if (!isPaneClosed(PaneId::LookupQueue))
        pane(PaneId::LookupQueue)->raise();
}

void CMainFrame::focusCurrentList()
{
    QWidget *page = m_listStack->currentWidget();
    // A list page may hold the list with its legend: the list itself takes the focus.
    if (auto *list = page->findChild<QTableView *>(); list && !qobject_cast<QTableView *>(page))
        list->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::SwitchMode(int mode)
{
    // Modes outside DomainManager..Keywords are ignored.
    if (mode < DomainManager || mode > Keywords)
        return;
    // The current mode's panes are saved before the mode changes; choosing the same mode still
    // saves and restores them.
    savePaneStates(m_doc->workingMode());
    if (mode != m_doc->workingMode()) {
        m_doc->setWorkingMode(mode);
        if (m_ribbonTabs && m_ribbonTabs->currentIndex() != mode) {
            // The blocker keeps the tab bar from emitting change signals for this change made in
            // code.
            const QSignalBlocker block(m_ribbonTabs);
            m_ribbonTabs->setCurrentIndex(mode);
        }
        if (m_ribbonPages)
            m_ribbonPages->setCurrentIndex(mode);
        m_listStack->setCurrentIndex(mode);
        // The keys act on the list in front at once (arrows, Ctrl+A, F5).
        if (isVisible())
            focusCurrentList();
        applyKeyBindings(mode);
        OnDocumentUpdated();
    }
    restorePaneStates(mode);
    UpdateFrameTitle(-1);
    UpdateStatusBar();
}

int CMainFrame::mode() const
{
    return m_doc->workingMode();
}

bool CMainFrame::finderActive() const
{
    return m_doc->workingMode() == DomainFinder;
}

QString CMainFrame::helpTopic() const
{
    switch (m_doc->workingMode()) {
    case DomainFinder:
        return QStringLiteral("domain finder");
    case Keywords:
        return QStringLiteral("keywords");
    default:
        return QStringLiteral("domain manager");
    }
}

void CMainFrame::OnDomainSelectionChanged()
{
    const int row = singleDomainRow();
    // Only a single selected row becomes the pivot, the fallback domain that refreshDetailPanes
    // shows when nothing is selected.
    if (row >= 0) {
        const QString domain = m_doc->domains().GetText(row, Col::Domain);
        m_doc->SetDomainPivot(domain);
    }
    refreshDetailPanes();
    UpdateCommandStates();
}

void CMainFrame::OnFinderSelectionChanged()
{
    bool several = false;
    const int row = SingleSelectedRow(m_finderList, &several);
    // The finder only tells none, one and several apart.
    m_doc->SetFinderSelection(several ? QList<int>{-1, -1} : row >= 0 ? QList<int>{row} : QList<int>{});
    refreshDetailPanes();
    UpdateCommandStates();
}

void CMainFrame::refreshDetailPanes()
{
    // Returns early while the detail views do not exist yet.
    if (!m_rawWhois || !m_offers)
        return;
    // The offers bar is the title of the detail view: it names what the raw whois pane shows.
    if (m_doc->workingMode() != DomainManager) {
        // The keyword lists feed the Domain Finder: both show the finder's current name.
        const QString current = m_doc->finder().currentName();
        const int record = m_doc->finder().FindRecord(current);
        const bool message = current == kNoDomainSelected || current == kMultipleDomainsSelected;
        // A name that is neither a known record nor one of the two messages is shown as "no domain
        // selected".
        const QString shown = record >= 0 || message ? current : kNoDomainSelected;
        m_offers->SetCurrentName(shown, record < 0 ? QString()
                                                   : m_doc->finder().GetFinderCell(record, QStringLiteral("Status")));
        if (record < 0)
            m_rawWhois->ShowMessage(shown);
        else
            m_rawWhois->ShowFinderName(*m_doc, current);
        return;
    }
    const CDomainManagerData &table = m_doc->domains();
    bool several = false;
    int row = singleDomainRow(&several);
    if (several) {
        m_offers->SetCurrentName(kMultipleDomainsSelected, QString());
        m_rawWhois->ShowMessage(kMultipleDomainsSelected);
        return;
    }
    // Nothing selected: the row with the focus, else the last domain chosen.
    if (row < 0 && m_domainList->currentIndex().isValid())
        row = m_domainModel->TableRowAt(m_domainList->currentIndex().row());
    const QString domain = row >= 0 ? table.GetText(row, Col::Domain) : table.GetPivotText();
    const int shownRow = domain.isEmpty() ? -1 : table.FindDomainRow(domain);
    // A table with rows but no domain that can be found shows the message. An empty table goes on,
    // with shownRow at -1, to ShowDomain.
    if (table.GetSize() > 0 && shownRow < 0) {
        m_offers->SetCurrentName(kNoDomainSelected, QString());
        m_rawWhois->ShowMessage(kNoDomainSelected);
        return;
    }
    m_offers->SetCurrentName(shownRow < 0 ? kNoDomainSelected : domain,
                             shownRow < 0 ? QString() : table.GetText(shownRow, Col::Availability));
    m_rawWhois->ShowDomain(*m_doc, domain);
}

void CMainFrame::refreshDatePicker()
{
    // A busy portfolio changes often; the calendar catches up once things are quiet.
    if (!m_dateRefresh) {
        // The first call creates the timer and fills the calendar at once. Later calls restart the
        // 750 ms single shot, so updates arriving 100 ms apart fill it only once, 750 ms after the
        // last one.
        m_dateRefresh = new QTimer(this);
        m_dateRefresh->setSingleShot(true);
        m_dateRefresh->setInterval(750);
        connect(m_dateRefresh, &QTimer::timeout, this, [this] { m_datePicker->SetDomains(m_doc->domains()); });
        m_datePicker->SetDomains(m_doc->domains());
        return;
    }
    m_dateRefresh->start();
}

QString CMainFrame::captionText() const
{
    return m_caption->text();
}

void CMainFrame::UpdateFrameTitle(int pane)
{
    // The Domain Finder list carries the project's name.
    const QString name = m_doc->isReadOnly() ? m_doc->GetProjectName() + QStringLiteral(" [read-only]")
                                             : m_doc->GetProjectName();
    m_caption->setText(m_doc->workingMode() == DomainFinder ? QStringLiteral("Domain Finder: ") + name
                                                            : QStringLiteral("Domain Manager: ") + name);
    setWindowTitle(name % QStringLiteral(" - ") % kTitle);
    // The help topic is updated only on a full update (-1) and only while the help pane is open.
    if (pane == -1 && m_help && !isPaneClosed(PaneId::Help))
        m_help->ShowTopic(helpTopic());
    // -1 or the scratch pad id updates the pad's caption, for example "Domain Scratch Pad (3)".
    if (pane == -1 || pane == PaneId::ScratchPad) {
        QDockWidget *pad = m_panes.value(PaneId::ScratchPad);
        if (pad)
            pad->setWindowTitle(!m_doc->domainPad().isEmpty()
                                    ? QStringLiteral("Domain Scratch Pad (%1)").arg(m_doc->domainPad().size())
                                    : QStringLiteral("Domain Scratch Pad"));
    }
}

void CMainFrame::UpdateStatusBar()
{
    // The document is passed as null until attachDocument has been called.
    const LookupStatus status = CurrentLookupStatus(*m_engine, m_documentAttached ? m_doc.get() : nullptr,
                                                    m_doc->workingMode() == DomainFinder);
    m_statusPanes[PaneId::Database]->setText(StatusText::Database(status));
    m_statusPanes[PaneId::Total]->setText(StatusText::Total(status));
    m_statusPanes[PaneId::Display]->setText(StatusText::Display(status));
    m_statusPanes[PaneId::Queue]->setText(StatusText::Queue(status));
    m_statusPanes[PaneId::Connections]->setText(StatusText::Connections(status));
    // Fed with the queued lookups plus those in progress of each kind, and the elapsed time in
    // milliseconds.
    m_progress.update(status.queued + status.whois + status.dns + status.ping + status.http, m_progressClock.elapsed());
    QLabel *progress = m_statusPanes[PaneId::Progress];
    progress->setText(m_progress.text());
    progress->setVisible(m_progress.active());
    // Paused work is not running: the bar shows only while lookups are.
    m_busy->setVisible(AreLookupsRunning() || (m_progress.active() && !status.paused));
    if (m_progress.active()) {
        // While a run is active the real range replaces the 0..0 busy range, so the bar shows done
        // out of total.
        m_busy->setRange(0, m_progress.total());
        m_busy->setValue(m_progress.done());
    }
}

QString CMainFrame::statusPaneText(int paneId) const
{
    const QLabel *label = m_statusPanes.value(paneId);
    return label ? label->text() : QString();
}

QString CMainFrame::messageText() const
{
    return m_messagePane->text();
}

bool CMainFrame::isBusyShown() const
{
    return !m_busy->isHidden();
}

bool CMainFrame::AreLookupsRunning() const
{
    return m_engine->AreLookupsRunning();
}

void CMainFrame::OnTick()
{
    // A notice stays for 8 s; after that the engine's status message shows again.
    if (!m_notice.isEmpty() && m_noticeDeadline.hasExpired())
        m_notice.clear();
    m_messagePane->setText(m_notice.isEmpty() ? m_engine->statusMessage() : m_notice);
    // The queue model is reset on every tick.
    m_queueList->refresh();
    UpdateStatusBar();
    UpdateCommandStates();
}

void CMainFrame::showNotice(const QString &text)
{
    constexpr int kNoticeMs = 8000;
    m_notice = text;
    // The deadline is checked in OnTick, so the notice is replaced at the first tick after 8 s.
    m_noticeDeadline.setRemainingTime(kNoticeMs);
    m_messagePane->setText(text);
}

void CMainFrame::OnDocumentUpdated()
{
    // Runs on content, project and pad changes, so the pad list, the detail panes, the calendar,
    // the title, the status bar and the commands all follow the document.
    m_scratchPad->refresh();
    refreshDetailPanes();
    if (!isPaneClosed(PaneId::DatePicker))
        refreshDatePicker();
    UpdateFrameTitle(-1);
    UpdateStatusBar();
    UpdateCommandStates();
}

void CMainFrame::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The rows have their real heights only once the window is laid out.
    if (m_firstShow) {
        m_firstShow = false;
        applySplitterRule();
        if (m_splitFirstTime) {
            // The first time, the list is the main area: most of the height, at any scale.
            // Sized once the window manager has given the window its size.
            m_splitFirstTime = false;
            // Deferred through the event loop. For example, a total of 1000 gives 700 for the list
            // and 300 for the detail row.
            QTimer::singleShot(0, this, [this] {
                const QList<int> sizes = m_outerSplitter->sizes();
                if (sizes.size() != 2)
                    return;
                const int total = sizes[0] + sizes[1];
                m_outerSplitter->setSizes({total * 7 / 10, total - total * 7 / 10});
            });
        }
    }
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Ending from outside (a signal, the session) was saved already and asks nothing.
    if (!m_ending && (!m_engine->CanExit() || !m_doc->SaveModified())) {
        event->ignore();
        return;
    }
    saveLayouts();
    if (m_tray)
        m_tray->hide();
    // The engine is shut down here, and the destructor shuts it down again.
    m_engine->Shutdown();
    event->accept();
}

QStringList CMainFrame::droppedProjects(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        const QString path = url.toLocalFile();
        // Only local files whose names end in ".qtr5", in any case, count as projects.
        if (!path.isEmpty() && path.endsWith(QStringLiteral(".qtr5"), Qt::CaseInsensitive))
            files << path;
    }
    return files;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is accepted only when it carries at least one project file.
    if (!droppedProjects(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedProjects(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // One document at a time: the first project dropped is opened.
    OpenProjectFile(files.first());
}

} // namespace quintor
