/*
 * Drives the main window through its commands, keys, mouse clicks and dialogs, and checks what
 * reaches the document, the lookup engine, the clipboard, the status panes and the side panes.
 * Each test builds a fresh CMainFrame through the Window helper, which pauses the engine and stops
 * its timer so queued lookups stay put and can be counted. init() gives every test fresh temporary
 * roots and a ScriptedPrompt, whose answers list replies to confirmations and whose questions and
 * messages lists record what was asked and said. Modal dialogs are reached by a single-shot or
 * polling timer that fires inside the dialog's own event loop, edits the dialog and closes it so
 * the command can return.
 */
#include "test_main.h"

#include "scripted_prompt.h"
#include "temp_roots.h"

#include "data/document.h"
#include "data/record_edits.h"
#include "lookup/domain_finder.h"
#include "lookup/lookup_engine.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/alerts_setup_dlg.h"
#include "ui/column_spec.h"
#include "ui/command_table.h"
#include "ui/detail_views.h"
#include "ui/help_dialogs.h"
#include "ui/keyword_views.h"
#include "ui/list_legend.h"
#include "ui/list_models.h"
#include "ui/list_setup_dlgs.h"
#include "ui/main_window.h"
#include "whois/whois_settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace quintor;

namespace {

// Options every Window builds its frame with; the three flags are all switched on. Designated
// initializers must name the fields in their declaration order.
MainFrameOptions initLine()
{
    return {.pso = true, .cbso = true, .dlo = true};
}

// Clearing first makes the selection exactly the given rows, not a union with what was selected
// before. Each row is selected whole, through its column-0 index and the Rows flag, so
// selectedRows() reports it. The current index is left where it was, and an empty list leaves
// nothing selected.
void selectRows(QTableView *view, const QList<int> &rows)
{
    view->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// selectedRows() lists only fully selected rows, in the order they were selected, so the result is
// sorted to compare against literal lists: selecting {2, 0} gives {0, 2}.
QList<int> selectedRows(QTableView *view)
{
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A window with a portfolio of the given names, added through the window's own input path.
struct Window
{
    // StartUp() runs before the engine is touched. The names are joined with newlines and passed
    // to AddNamesToManager as one block of text, the same path the user's input takes, with an
    // empty second argument.
    explicit Window(const QStringList &names = {})
    {
        frame = std::make_unique<CMainFrame>(initLine());
        frame->StartUp();
        // With the engine paused and its timer stopped, a test can count what a command queued;
        // the destructor empties the queue again.
        frame->engine()->setPaused(true); // nothing leaves the queue while a test looks at it
        frame->engine()->stopTimer();
        if (!names.isEmpty())
            frame->AddNamesToManager(names.join(QLatin1Char('\n')), {});
    }
    // The frame is torn down with an empty lookup queue and without a pending unsaved change.
    ~Window()
    {
        frame->engine()->RemoveFromLookupQueue(QStringLiteral("all"));
        frame->document()->setModified(false);
    }
    CVelmarDoc &doc() { return *frame->document(); }
    // This is a table row, not a display position; the tests treat a negative value as "not in the
    // portfolio".
    int rowOf(const QString &name) { return doc().domains().FindDomainRow(name); }

    // Owned by the Window and destroyed after the destructor body has run.
    std::unique_ptr<CMainFrame> frame;
};

// Column positions differ from view to view, so tests look a column up by its exact header text;
// -1 when no header matches.
int columnNamed(const QAbstractItemModel *model, const QString &name)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == name)
            return c;
    }
    return -1;
}

// Names in display order, top to bottom, read from the Domain column. Without such a column the
// index is invalid and every entry comes back empty.
QStringList shownNames(const QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    const int column = columnNamed(model, QStringLiteral("Domain"));
    QStringList names;
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, column).data().toString();
    return names;
}

// Maps the sorted selected rows onto the shown names, so the result follows display order whatever
// order the rows were selected in.
QStringList selectedNames(QTableView *view)
{
    QStringList names;
    const QStringList shown = shownNames(view);
    for (int row : selectedRows(view))
        names << shown.at(row);
    return names;
}

// A click on a column's header, as the user makes it.
void clickHeader(QTableView *view, int column)
{
    QHeaderView *header = view->horizontalHeader();
    // The middle of the section in viewport coordinates; sectionViewportPosition already allows
    // for horizontal scrolling. The window must be shown for the section sizes to mean anything.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The header's sort mark: the column and direction, or -1 when none is shown.
std::pair<int, Qt::SortOrder> sortMark(const QTableView *view)
{
    const QHeaderView *header = view->horizontalHeader();
    // A hidden indicator and a section of -1 both count as "no mark", so a test compares only the
    // first member.
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() < 0)
        return {-1, Qt::AscendingOrder};
    return {header->sortIndicatorSection(), header->sortIndicatorOrder()};
}

} // namespace

// Commands of the main window as the user reaches them: key bindings, menu entries, deletes with
// undo, searches, copying and export, finder commands, lookup queueing, dialogs and panes.
class TestWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    // A fresh settings root and prompt for each test. The URL opener is replaced by one that only
    // records the address and returns true, as though the open succeeded, so tests can compare
    // m_opened.
    void init()
    {
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
        m_opened.clear();
        setUrlOpener([this](const QString &url) {
            m_opened << url;
            return true;
        });
    }

    void cleanup()
    {
        // An empty function puts the default opener back; the prompt and roots go in the reverse
        // order of their creation.
        setUrlOpener({});
        m_prompt.reset();
        m_roots.reset();
    }

    // Every key belongs to exactly one action in each mode (two would cancel each other out),
    // the one that runs the binding's command there, and works with the menu bar hidden.
    void eachKeyRunsItsCommandInEachMode()
    {
        Window w;
        // The three working modes are walked in turn; SwitchMode changes which command each
        // binding stands for.
        for (int mode : {int(CMainFrame::DomainManager), int(CMainFrame::DomainFinder), int(CMainFrame::Keywords)}) {
            w.frame->SwitchMode(mode);
            // Every action the frame owns that carries the binding's keys as a window-wide
            // shortcut counts as a holder of that key.
            for (const KeyBinding &binding : CommandLayout::keyBindings()) {
                QList<QAction *> holders;
                for (QAction *act : w.frame->findChildren<QAction *>()) {
                    // A pane's own keys (the keyword lists' undo) act only where the focus is
                    // in that pane, where the window leaves the key free.
                    const bool local = act->shortcutContext() == Qt::WidgetWithChildrenShortcut ||
                                       act->shortcutContext() == Qt::WidgetShortcut;
                    if (act->shortcuts().contains(binding.keys) && !local)
                        holders << act;
                }
                const QString what = QStringLiteral("%1 in mode %2").arg(binding.keys.toString()).arg(mode);
                // commandIn() gives 0 when the binding has no command in this mode, and then no
                // window-wide action may hold the key at all.
                const int id = binding.commandIn(mode);
                if (!id) {
                    QVERIFY2(holders.isEmpty(), qPrintable(what));
                    continue;
                }
                // Two holders would make the key ambiguous, and Qt then fires neither, so the
                // count must be exactly one.
                QVERIFY2(holders.size() == 1, qPrintable(what + QStringLiteral(": %1 actions").arg(holders.size())));
                // Each action carries its command id in data(), which is how the holder is matched
                // to the binding's command.
                QCOMPARE(holders.first()->data().toInt(), id);
                // Only actions added to the window itself keep their shortcuts working once the
                // menu bar is hidden.
                QVERIFY2(w.frame->actions().contains(holders.first()), qPrintable(what));
            }
        }
    }

    // No two entries of a menu read the same, and a view's "&" is shown, not taken as a mnemonic.
    void menuEntriesReadAsTheyShould()
    {
        Window w;
        for (QAction *menuAction : w.frame->menuBar()->actions()) {
            QStringList seen;
            for (QAction *entry : menuAction->menu()->actions()) {
                if (entry->isSeparator())
                    continue;
                QString text = entry->text();
                // First every lone "&" (a mnemonic marker) is dropped, then any "&&" left becomes
                // "&". For "Registrar && Status" the first "&" is kept because another follows it,
                // the second is removed, giving "Registrar & Status"; "&File" becomes "File".
                text.remove(QRegularExpression(QStringLiteral("&(?!&)")))
                    .replace(QStringLiteral("&&"), QStringLiteral("&"));
                QVERIFY2(!seen.contains(text), qPrintable(menuAction->text() + QStringLiteral(": ") + text));
                seen << text;
            }
        }
        // The view command's icon text must keep the literal ampersand rather than treat it as a
        // mnemonic.
        QCOMPARE(w.frame->action(32802)->iconText(), QStringLiteral("Domain Registrar & Status"));
    }

    // Keys pressed in the window: F5 queues the selected rows' lookups, Ctrl+A selects every
    // row of the list in front, Delete removes the finder's selected names.
    void keysPressedInTheWindow()
    {
        // Three portfolio names, so selection counts and Select All can be checked against fixed
        // rows.
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com")});
        // Shortcuts fire only in the active window, so the frame is shown and activated before any
        // key is sent.
        w.frame->show();
        QApplication::setActiveWindow(w.frame.get());
        QVERIFY(QTest::qWaitForWindowActive(w.frame.get()));
        QTableView *list = w.frame->domainListView();
        list->setFocus();
        selectRows(list, {1});
        // Enabled states are refreshed after the selection so the lookup action behind F5 is
        // enabled when the key arrives.
        w.frame->UpdateCommandStates();
        QTest::keyClick(list, Qt::Key_F5);
        // One row was selected, so F5 queued exactly one lookup.
        QCOMPARE(w.frame->engine()->queue().size(), 1);
        QTest::keySequence(list, QKeySequence::SelectAll);
        QCOMPARE(selectedRows(list), (QList<int>{0, 1, 2}));

        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("one.net\ntwo.net"), {});
        QTableView *finder = w.frame->finderListView();
        finder->setFocus();
        selectRows(finder, {0});
        w.frame->UpdateCommandStates();
        // The delete asks first; the scripted Yes lets it go ahead.
        m_prompt->answers = {Prompt::Yes};
        QTest::keyClick(finder, Qt::Key_Delete);
        // Row 0 (one.net) is gone from the finder, leaving two.net.
        QCOMPARE(w.doc().finder().size(), 1);
        QCOMPARE(w.doc().domains().GetSize(), 3); // the portfolio's rows are not the finder's

        // The finder's selected names go to the portfolio with Ctrl+M; Ctrl+PgDown / PgUp go
        // through the modes, and the list of the new mode takes the keys at once.
        selectRows(finder, {0});
        w.frame->UpdateCommandStates();
        // The selected row 0 is now two.net; Ctrl+M adds it to the portfolio, taking it from 3 to
        // 4 names.
        QTest::keyClick(finder, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(w.doc().domains().GetSize(), 4);
        // Ctrl+PgUp steps back from the finder to the Domain Manager.
        QTest::keyClick(finder, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(w.doc().workingMode(), int(CMainFrame::DomainManager));
        // Focus moves to the new mode's list after the switch has been handled, so this waits for
        // it.
        QTRY_VERIFY(list->hasFocus());
        // Ctrl+PgDown walks forward, Manager, then Finder, then Keywords, each sent to the list
        // that has the keys in that mode.
        QTest::keyClick(list, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::keyClick(finder, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.doc().workingMode(), int(CMainFrame::Keywords));
        // In Keywords mode the key goes to the frame itself; one more step wraps round to the
        // Domain Manager.
        QTest::keyClick(w.frame.get(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.doc().workingMode(), int(CMainFrame::DomainManager));
    }

    // Deletes in either list can be undone, one step after another, until the project is
    // saved; a delete that removed nothing leaves nothing to undo.
    void deletesCanBeUndoneUntilSaved()
    {
        // Two deletes in the manager and two in the finder build up the undo steps that the rest
        // of the test unwinds or drops.
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com")});
        QTableView *list = w.frame->domainListView();
        selectRows(list, {0, 1});
        m_prompt->answers = {Prompt::Yes};
        // Rows 0 and 1 are removed, leaving only gamma.com.
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        QCOMPARE(w.doc().domains().GetSize(), 1);

        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("one.net\ntwo.net\nthree.net"), {});
        selectRows(w.frame->finderListView(), {1});
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelectedFinder));
        QCOMPARE(w.doc().finder().size(), 2);
        m_prompt->answers = {Prompt::Yes};
        // Delete All empties the finder after the single-row delete left two names.
        QVERIFY(w.frame->RunCommand(Cmd::DeleteAllFinder));
        QVERIFY(w.doc().finder().isEmpty());

        w.doc().setModified(false);
        w.doc().KeepForUndo(QStringLiteral("test")); // a state kept before a later save...
        w.doc().setModified(false);                  // ...goes with the save
        // After the save every earlier delete step is gone too: undo reports failure and the
        // finder stays empty.
        QVERIFY(!w.doc().CanUndo());
        QVERIFY(!w.frame->RunCommand(Cmd::EditUndo));
        QCOMPARE(w.doc().finder().size(), 0);

        // Again, with nothing saved in between: each undo takes one step back.
        Window v({QStringLiteral("alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com")});
        // The record's id is taken before the delete so the undo can be shown to bring back the
        // same record, not an equal new one.
        const quint32 betaSid = v.doc().domains().SidOfRow(v.rowOf(QStringLiteral("beta.com")));
        selectRows(v.frame->domainListView(), {1});
        Setting::ConfirmDeletes.set(0); // asked once above; not again here
        // Row 1 (beta.com) is removed without a question.
        QVERIFY(v.frame->RunCommand(Cmd::DeleteSelected));
        v.frame->SwitchMode(CMainFrame::DomainFinder);
        v.frame->AddNamesToFinder(QStringLiteral("one.net\ntwo.net"), {});
        selectRows(v.frame->finderListView(), {0});
        QVERIFY(v.frame->RunCommand(Cmd::DeleteSelectedFinder));
        // No finder name is available, so the command succeeds but keeps no undo step; the next
        // undo therefore reverts the single-row finder delete.
        QVERIFY(v.frame->RunCommand(Cmd::DeleteAvailableFinder)); // nothing available: nothing kept
        QCOMPARE(v.doc().finder().size(), 1);
        // The first undo brings back the finder's deleted name (1 to 2) and leaves the portfolio
        // at 2.
        QVERIFY(v.frame->RunCommand(Cmd::EditUndo));
        QCOMPARE(v.doc().finder().size(), 2);
        QCOMPARE(v.doc().domains().GetSize(), 2);
        // The second undo restores beta.com to the portfolio, 2 to 3.
        QVERIFY(v.frame->RunCommand(Cmd::EditUndo));
        QCOMPARE(v.doc().domains().GetSize(), 3);
        QVERIFY(v.doc().isModified());
        const int row = v.rowOf(QStringLiteral("beta.com"));
        QVERIFY(row >= 0);
        QCOMPARE(v.doc().domains().SidOfRow(row), betaSid);
        // Both steps are used up, so nothing is left to undo.
        QVERIFY(!v.doc().CanUndo());
    }

    // The stacked widget in the middle shows the page of the current mode's list.
    void listFollowsTheMode()
    {
        Window w;
        // Each list shares its page of the stack with its colour legend.
        QWidget *domainPage = w.frame->domainListView()->parentWidget();
        QWidget *finderPage = w.frame->finderListView()->parentWidget();
        // The page's parent is the stack itself; the cast fails if the layout nests the pages
        // differently.
        auto *stack = qobject_cast<QStackedWidget *>(domainPage->parentWidget());
        QVERIFY(stack);
        QCOMPARE(stack->currentWidget(), domainPage);
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        QCOMPARE(stack->currentWidget(), finderPage);
        w.frame->SwitchMode(CMainFrame::Keywords);
        // Keywords mode shows a third page, neither of the two list pages.
        QVERIFY(stack->currentWidget() != domainPage);
        QVERIFY(stack->currentWidget() != finderPage);
        w.frame->SwitchMode(CMainFrame::DomainManager);
        QCOMPARE(stack->currentWidget(), domainPage);
    }

    // A view command rebuilds the portfolio's columns, checks its own menu entry, and is saved as
    // the current view.
    void viewCommandsSwitchColumnsAndStayChecked()
    {
        Window w({QStringLiteral("alpha.com")});
        // RunCommand returns true when the command ran.
        QVERIFY(w.frame->RunCommand(32803)); // "Network Related Data"
        CDomainListModel *model = w.frame->domainListModel();
        QCOMPARE(model->currentViewId(), 32803);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("IP"));
        QVERIFY(w.frame->action(32803)->isChecked());
        // The check moves: the view in use before (32800) is no longer checked.
        QVERIFY(!w.frame->action(32800)->isChecked());
        // The chosen view is stored in the settings as well.
        QCOMPARE(Setting::DomainViewId.get(), 32803);
        // Views belong to the Domain Manager's list.
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        // In the finder's mode the view command does not run and RunCommand returns false.
        QVERIFY(!w.frame->RunCommand(32800));
    }

    // Select All, Unselect All and Invert Selection act on the portfolio's rows.
    void selectionCommands()
    {
        Window w({QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com"), QStringLiteral("d.com")});
        QTableView *list = w.frame->domainListView();
        QVERIFY(w.frame->RunCommand(Cmd::SelectAll));
        QCOMPARE(selectedRows(list), (QList<int>{0, 1, 2, 3}));
        QVERIFY(w.frame->RunCommand(Cmd::UnselectAll));
        QVERIFY(selectedRows(list).isEmpty());
        selectRows(list, {0, 2});
        // Inverting {0, 2} of four rows gives {1, 3}.
        QVERIFY(w.frame->RunCommand(Cmd::InvertSelection));
        QCOMPARE(selectedRows(list), (QList<int>{1, 3}));
        // The window's list of selected names follows the same rows: b.com and d.com.
        QCOMPARE(w.frame->selectedDomainNames(), (QStringList{QStringLiteral("b.com"), QStringLiteral("d.com")}));
    }

    // The delete command is off without a selection, asks before deleting, marks the project only
    // when rows go, and can be told not to ask again.
    void deleteSelectedRemovesRowsAndMarksTheProject()
    {
        Window w({QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com")});
        w.doc().setModified(false);
        QTableView *list = w.frame->domainListView();
        w.frame->UpdateCommandStates();
        // With no selection the action is disabled.
        QVERIFY(!w.frame->action(Cmd::DeleteSelected)->isEnabled());
        selectRows(list, {0, 2});
        // It asks first, with the count; No keeps every row.
        m_prompt->answers = {Prompt::No};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        // Only the first line of the question is compared; the count in it is the two selected
        // rows.
        QCOMPARE(m_prompt->questions.last().section(u'\n', 0, 0),
                 QStringLiteral("Delete the 2 selected domains from the Domain Manager?"));
        QCOMPARE(w.doc().domains().GetSize(), 3);
        QVERIFY(!w.doc().isModified());
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        QCOMPARE(w.doc().domains().GetSize(), 1);
        // Rows 0 and 2 went, so b.com is now the only row.
        QCOMPARE(w.doc().domains().GetText(0, Col::Domain), QStringLiteral("b.com"));
        QVERIFY(w.doc().isModified());
        QCOMPARE(list->model()->rowCount(), 1);
        // The status bar's total follows the delete at once.
        QCOMPARE(w.frame->statusPaneText(PaneId::Total), QStringLiteral("Total: 1"));

        // "Don't ask again" with Yes: the next delete goes ahead without a question.
        w.frame->AddNamesToManager(QStringLiteral("d.com\ne.com"), {});
        selectRows(list, {0});
        m_prompt->answers = {Prompt::Yes};
        // The opt-out box is ticked together with Yes, which turns the confirmation setting off.
        m_prompt->optOutAnswer = true;
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        QVERIFY(!Setting::ConfirmDeletes.isOn());
        // The number of questions asked so far; the next delete must not add to it.
        const qsizetype asked = m_prompt->questions.size();
        selectRows(list, {0});
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        QCOMPARE(m_prompt->questions.size(), asked);
        QCOMPARE(w.doc().domains().GetSize(), 1);
    }

    // The three searches open today's result pages for the name in front, in either list.
    void searchCommandsOpenResultPages()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.net")});
        QTableView *list = w.frame->domainListView();
        // The name in front is the current row (beta.net), set without selecting anything.
        list->setCurrentIndex(list->model()->index(1, 1));
        w.frame->UpdateCommandStates();
        QVERIFY(w.frame->RunCommand(Cmd::SearchInGoogle));
        // Google's query carries the name and asks for 100 results in the US.
        QCOMPARE(m_opened.last(), QStringLiteral("https://www.google.com/search?q=beta.net&num=100&gl=us"));
        QVERIFY(w.frame->RunCommand(Cmd::SearchInYahoo));
        QCOMPARE(m_opened.last(), QStringLiteral("https://search.yahoo.com/search?p=beta.net&n=100"));
        QVERIFY(w.frame->RunCommand(Cmd::SearchInBing));
        QCOMPARE(m_opened.last(),
                 QStringLiteral("https://www.bing.com/search?q=beta.net&count=100&setlang=en-US&showResults=1"));

        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("shop-online.com"), {});
        QTableView *finder = w.frame->finderListView();
        // In the finder the current row supplies the name instead.
        finder->setCurrentIndex(finder->model()->index(0, 1));
        QVERIFY(w.frame->RunCommand(Cmd::SearchInGoogle));
        QCOMPARE(m_opened.last(), QStringLiteral("https://www.google.com/search?q=shop-online.com&num=100&gl=us"));
    }

    // The browser address needs exactly one selected row; a double-click either opens the custom
    // address or edits the row's categories.
    void openInBrowserAndDoubleClick()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.net")});
        QTableView *list = w.frame->domainListView();
        w.frame->UpdateCommandStates();
        // Nothing is selected yet, so there is no address.
        QVERIFY(w.frame->browserAddress().isEmpty());
        selectRows(list, {0, 1});
        QVERIFY(w.frame->browserAddress().isEmpty()); // exactly one row
        selectRows(list, {1});
        QCOMPARE(w.frame->browserAddress(), QStringLiteral("http://beta.net"));
        QVERIFY(w.frame->RunCommand(Cmd::OpenInBrowser));
        QCOMPARE(m_opened, QStringList{QStringLiteral("http://beta.net")});

        // Double-click opens the address template when category editing is off.
        Setting::EditCategoriesOnDoubleClick.set(0);
        // Both {D} and {d} are replaced by the name, and the space before "now" is percent-encoded
        // as %20, as the expected result shows.
        Setting::CustomDoubleClickUrl.set(QStringLiteral("http://check.example/?q={D}&again={d} now"));
        QCOMPARE(CMainFrame::DoubleClickUrl(QStringLiteral("alpha.com")),
                 QStringLiteral("http://check.example/?q=alpha.com&again=alpha.com%20now"));
        m_opened.clear();
        // The signal is emitted directly, so no window needs to be shown for the double-click
        // handler to run.
        emit list->doubleClicked(list->model()->index(0, 1));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().contains(QStringLiteral("q=alpha.com")));
        Setting::CustomDoubleClickUrl.set(QString());
        QCOMPARE(CMainFrame::DoubleClickUrl(QStringLiteral("alpha.com")), QStringLiteral("http://www.alpha.com"));
        // With category editing on (the default) the browser stays closed: the categories of
        // the row clicked are edited instead.
        Setting::EditCategoriesOnDoubleClick.set(1);
        m_opened.clear();
        QString caption;
        // The single-shot fires inside the event loop of the modal dialog the double-click opens;
        // it reads the caption and closes the dialog so the emit can return.
        QTimer::singleShot(0, [&caption] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                caption = dialog->windowTitle();
                dialog->close();
            }
        });
        emit list->doubleClicked(list->model()->index(0, 1));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(caption, QStringLiteral("alpha.com : Edit Categories"));
    }

    void rawWhoisPaneFollowsTheSelection()
    {
        // An empty portfolio, so the raw whois pane first shows its start text.
        Window w;
        CRawWhoisDataView *raw = w.frame->rawWhoisView();
        // An empty table explains how to start.
        QVERIFY(raw->toPlainText().contains(QStringLiteral("Use the 'Add Domains' or 'Import Domains' buttons")));

        w.frame->AddNamesToManager(QStringLiteral("alpha.com\nbeta.com"), {});
        // The raw answer is stored by table row; the pane reads it from there once the row is
        // selected.
        w.doc().edit().domains().SetString(w.rowOf(QStringLiteral("beta.com")), Col::RegistryWhois,
                                           QStringLiteral("Domain Name: BETA.COM\nRegistrar: Example Registrar\n"));
        QTableView *list = w.frame->domainListView();
        // The selection works on display positions, which need not equal table rows, so the
        // position is looked up for beta.com.
        const int betaPosition = w.doc().domains().GetDisplayPosition(w.rowOf(QStringLiteral("beta.com")));
        selectRows(list, {betaPosition});
        QVERIFY(raw->toPlainText().contains(QStringLiteral("Registrar: Example Registrar")));
        // The selected name becomes the list's pivot text.
        QCOMPARE(w.doc().domains().GetPivotText(), QStringLiteral("beta.com"));
        // Nothing selected: the domain chosen last stays in view.
        list->clearSelection();
        QVERIFY(raw->toPlainText().contains(QStringLiteral("Example Registrar")));
        selectRows(list, {0, 1});
        // With two rows selected the pane shows the fixed multiple-selection text instead of any
        // answer.
        QCOMPARE(raw->toPlainText(), QStringLiteral("Multiple domains are selected."));
    }

    void finderSelectionReachesOffersBarAndRawWhois()
    {
        Window w;
        w.frame->AddNamesToFinder(QStringLiteral("free-name.com\ntaken.com"), {});
        // The stored answer ends its lines with CRLF; the pane is expected to show single line
        // breaks.
        w.doc().edit().finder().UpdateFinderRecord(QStringLiteral("taken.com"),
                                                   QStringLiteral("Domain Name: TAKEN.COM\r\nRegistrar: Example\r\n"),
                                                   QStringLiteral("whois.example"));
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        QTableView *list = w.frame->finderListView();
        selectRows(list, {1});
        // Selecting the finder's row 1 makes taken.com its current name, and the offers pane
        // follows.
        QCOMPARE(w.doc().finder().currentName(), QStringLiteral("taken.com"));
        QCOMPARE(w.frame->offersView()->currentName(), QStringLiteral("taken.com"));
        // One line break per answer line, however the answer ended its lines.
        QVERIFY(w.frame->rawWhoisView()->toPlainText().contains(
            QStringLiteral("Domain Name: TAKEN.COM\nRegistrar: Example")));
        selectRows(list, {0, 1});
        // Both panes show the multiple-selection text for a two-row selection.
        QCOMPARE(w.frame->offersView()->currentName(), QStringLiteral("Multiple domains are selected."));
        QCOMPARE(w.frame->rawWhoisView()->toPlainText(), QStringLiteral("Multiple domains are selected."));
    }

    // What a finder is for: its available (or selected) names go to the portfolio in one
    // command, and the report says which were new.
    void finderNamesGoToThePortfolio()
    {
        Window w({QStringLiteral("two.com")});
        // two.com is already in the portfolio; one.com to four.com go into the finder.
        w.frame->AddNamesToFinder(QStringLiteral("one.com\ntwo.com\nthree.com\nfour.com"), {});
        QStringList records = w.doc().finder().records();
        // The records are ";;;"-separated fields; setting the second field to "Available" marks
        // two.com and three.com as available.
        records[1] = QStringLiteral("two.com;;;Available;;;0;;;whois.example;;;;;;0;;;0;;;0;;;-;;;-;;;-;;;");
        records[2] = QStringLiteral("three.com;;;Available;;;0;;;whois.example;;;;;;0;;;0;;;0;;;-;;;-;;;-;;;");
        w.doc().edit().finder().setRecords(records);
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        m_prompt->messages.clear();

        // Of the two available names only three.com is new, so the portfolio grows from 1 to 2 and
        // the one report message counts 1.
        QVERIFY(w.frame->RunCommand(Cmd::AddAvailableToManager));
        QCOMPARE(w.doc().domains().GetSize(), 2);
        QVERIFY(w.rowOf(QStringLiteral("three.com")) >= 0);
        QCOMPARE(m_prompt->messages.size(), 1);
        QVERIFY2(m_prompt->messages.first().contains(QStringLiteral("1")), qPrintable(m_prompt->messages.first()));

        // Nothing selected: the command is off; with a selection, only those names go.
        QVERIFY(!w.frame->RunCommand(Cmd::AddSelectedToManager));
        // Rows 0 and 3 are one.com and four.com, both new, taking the portfolio to 4.
        selectRows(w.frame->finderListView(), {0, 3});
        QVERIFY(w.frame->RunCommand(Cmd::AddSelectedToManager));
        QCOMPARE(w.doc().domains().GetSize(), 4);
        QVERIFY(w.rowOf(QStringLiteral("four.com")) >= 0);
        QVERIFY(w.doc().isModified());
    }

    // The generators are reached from the Domain Finder's menu; what they make lands in the
    // finder, crossed with the ticked TLDs, and the finder comes to the front.
    void generatedNamesLandInTheFinder()
    {
        Window w;
        QStringList finderMenu;
        for (QAction *a : w.frame->menuBar()->actions()) {
            // The menu is found by its text, mnemonic included.
            if (a->text() == QStringLiteral("Domain &Finder")) {
                for (QAction *item : a->menu()->actions())
                    finderMenu << item->text();
            }
        }
        QVERIFY(finderMenu.contains(QStringLiteral("Create From &Keywords...")));
        QVERIFY(finderMenu.contains(QStringLiteral("Create From &Templates...")));

        // Two stems crossed with two TLDs make four names, and the call returns how many were
        // added.
        QCOMPARE(w.frame->AddGeneratedToFinder({QStringLiteral("shop01"), QStringLiteral("shop02")},
                                               {QStringLiteral("com"), QStringLiteral("net")}),
                 4);
        // Adding generated names brings the finder's mode to the front.
        QCOMPARE(w.doc().workingMode(), int(CMainFrame::DomainFinder));
        QCOMPARE(w.doc().finder().size(), 4);
        QVERIFY(w.doc().finder().FindRecord(QStringLiteral("shop02.net")) >= 0);
    }

    // The Keywords mode shows the project's five keyword lists and follows their changes.
    void keywordsModeShowsTheKeywordLists()
    {
        Window w;
        w.frame->SwitchMode(CMainFrame::Keywords);
        // The keyword page is found by its object name among the frame's children.
        auto *view = w.frame->findChild<CKeywordListsView *>(QStringLiteral("KeywordsPage"));
        QVERIFY(view);
        QVERIFY(view->isVisibleTo(w.frame.get()));
        // One tab per keyword list, five in all.
        QCOMPARE(view->tabs()->count(), 5);
        // The change goes through the document with a lambda that edits list 0's entries in place;
        // it returns true when the list changed.
        QVERIFY(w.doc().ChangeKeywordList(
            0, [](QStringList &entries) { entries << QStringLiteral("garden tools") << QStringLiteral("seeds"); }));
        // The view of list 0 shows both new entries at once.
        QCOMPARE(view->listView(0)->listView()->model()->rowCount(), 2);
        QVERIFY(w.doc().isModified());
        // Ctrl+Z in the list undoes the list's change: the window leaves the key to it.
        w.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.frame.get()));
        QListView *list = view->listView(0)->listView();
        list->setFocus();
        // Ctrl+Z reaches the list's own undo, which takes back both entries of the one change.
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list->model()->rowCount(), 0);
    }

    // Help: the guide with its pictures, the keys of each mode, and what the program is built on.
    void helpMenuShowsGuideKeysAndAbout()
    {
        Window w;
        QStringList helpMenu;
        for (QAction *a : w.frame->menuBar()->actions()) {
            if (a->text() == QStringLiteral("&Help")) {
                for (QAction *item : a->menu()->actions())
                    helpMenu << item->text().section(QLatin1Char('\t'), 0, 0);
            }
        }
        // The empty string stands for the separator between the keys entry and About.
        QCOMPARE(helpMenu, (QStringList{QStringLiteral("&User Guide"), QStringLiteral("&Keyboard Shortcuts"), QString(),
                                        QStringLiteral("&About Quintor")}));

        // The shortcuts dialog is opened non-modally and found by its object name.
        QVERIFY(w.frame->RunCommand(Cmd::KeyboardShortcuts));
        auto *keys = w.frame->findChild<QDialog *>(QStringLiteral("ShortcutsDlg"));
        QVERIFY(keys);
        auto *table = keys->findChild<QTableWidget *>(QStringLiteral("ShortcutTable"));
        // Every key of the table, Redo, which only the keyword lists have, and the two mode keys.
        QCOMPARE(table->rowCount(), int(CommandLayout::keyBindings().size()) + 3);
        QStringList undoRow;
        for (int r = 0; r < table->rowCount(); ++r) {
            // Column 0 holds the key in the platform's native text, so Undo is matched in the same
            // form.
            if (table->item(r, 0)->text() == QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)) {
                // Columns 1 to 3 give the key's meaning in each of the three modes.
                for (int c = 1; c < 4; ++c)
                    undoRow << table->item(r, c)->text();
            }
        }
        QCOMPARE(undoRow, (QStringList{QStringLiteral("Undo Delete"), QStringLiteral("Undo Delete"),
                                       QStringLiteral("Undo (keyword list)")}));
        keys->close();

        QVERIFY(w.frame->RunCommand(Cmd::UserGuide));
        auto *guide = w.frame->findChild<QTextBrowser *>(QStringLiteral("UserGuide"));
        QVERIFY(guide);
        QVERIFY(guide->toPlainText().contains(QStringLiteral("Where data lives")));
        // The guide's picture must be loadable under the relative name the guide's text uses.
        const QVariant picture = guide->document()->resource(QTextDocument::ImageResource,
                                                             QUrl(QStringLiteral("docs/main-window-keywords.png")));
        QVERIFY(picture.isValid());

        const QString about = AboutText();
        QVERIFY(about.contains(QStringLiteral("libcurl")));
        // qVersion() is the Qt version at run time, which the About text names.
        QVERIFY(about.contains(QString::fromLatin1(qVersion())));
    }

    // Rows go to the clipboard as the list shows them (text and CSV), and to files through the
    // export writers; the user is told how many.
    void portfolioRowsCopyAndExport()
    {
        // Three names, of which rows 0 and 2 are selected for the copies and the names export.
        Window w({QStringLiteral("alpha.com"), QStringLiteral("gamma.net"), QStringLiteral("beta.org")});
        QTableView *list = w.frame->domainListView();
        selectRows(list, {0, 2});
        QVERIFY(w.frame->RunCommand(Cmd::CopySelectedRowsTab));
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        QVERIFY(mime->hasText());
        // Two line breaks for the two copied rows.
        QCOMPARE(mime->text().count(QStringLiteral("\r\n")), 2);
        // CSV goes to the clipboard as a second format next to plain text.
        QVERIFY(mime->hasFormat(QStringLiteral("text/csv")));
        QCOMPARE(w.frame->messageText(), QStringLiteral("2 rows copied to the clipboard"));

        QTemporaryDir dir;
        QString offered;
        // The chooser stands in for the save dialog: it records the start path offered and returns
        // a base path without an extension, to which the writer adds its own.
        w.frame->setExportPathChooser([&](const QString &, const QString &start, const QString &) {
            offered = start;
            return dir.filePath(QStringLiteral("portfolio"));
        });
        QVERIFY(w.frame->RunCommand(Cmd::ExportAllCsv));
        QVERIFY(offered.endsWith(QStringLiteral(".csv")));
        QFile csv(dir.filePath(QStringLiteral("portfolio.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The CSV file starts with the UTF-8 byte-order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("alpha.com"));
        QVERIFY(w.frame->messageText().startsWith(QStringLiteral("3 rows written to ")));

        // The names export writes only the selected names, so gamma.net (row 1) is missing.
        QVERIFY(w.frame->RunCommand(Cmd::ExportSelectedNames));
        QFile names(dir.filePath(QStringLiteral("portfolio.txt")));
        QVERIFY(names.open(QIODevice::ReadOnly));
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        // The file is UTF-16LE; the first two bytes, its byte-order mark, are skipped before
        // decoding.
        const QString text = utf16.decode(names.readAll().mid(2));
        QVERIFY2(text.contains(QStringLiteral("alpha.com\r\n")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("gamma.net")));

        // Select Columns & Selected Rows: the columns ticked in the copy dialog, in its order.
        QTimer poll;
        poll.setInterval(20);
        QString caption;
        connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<CListColSetupDlg *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            caption = dialog->windowTitle();
            QListWidget *columns = dialog->columnList();
            for (int i = 0; i < columns->count(); ++i) {
                // The item text holds the column name before a colon; only Domain stays ticked.
                const QString name = columns->item(i)->text().section(QLatin1Char(':'), 0, 0);
                columns->item(i)->setCheckState(name == QStringLiteral("Domain") ? Qt::Checked : Qt::Unchecked);
            }
            dialog->accept();
        });
        poll.start();
        QVERIFY(w.frame->RunCommand(Cmd::CopySelectedRowsChosenColumns));
        QCOMPARE(caption, QStringLiteral("Select Columns To Copy"));
        // Only the Domain column of the two selected rows, each row ended by CRLF.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha.com\r\nbeta.org\r\n"));
    }

    // Find (Ctrl+F): an equal name first, from the top; otherwise the next name containing the
    // text after the selection, wrapping round; the found row becomes the only selection.
    void findSelectsTheNameAndWraps()
    {
        // shop.com and shop.net both contain "shop", with myshop.net and tools.org in between, to
        // test the exact match, the search onward and the wrap.
        Window w({QStringLiteral("shop.com"), QStringLiteral("myshop.net"), QStringLiteral("tools.org"),
                  QStringLiteral("shop.net")});
        QTableView *list = w.frame->domainListView();
        QString typed;
        QString caption;
        QTimer poll;
        poll.setInterval(20);
        // The poll answers every Find prompt with the text set in typed, without stopping, since
        // the prompt opens several times.
        connect(&poll, &QTimer::timeout, [&] {
            if (auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                caption = ask->windowTitle();
                ask->setTextValue(typed);
                ask->accept();
            }
        });
        poll.start();
        // Returns -2 when the command did not run, -1 when not exactly one row is selected,
        // otherwise the selected row.
        auto findRow = [&](const QString &text) {
            typed = text;
            w.frame->UpdateCommandStates();
            if (!w.frame->RunCommand(Cmd::FindInList))
                return -2;
            const QList<int> rows = selectedRows(list);
            return rows.size() == 1 ? rows.first() : -1;
        };
        // Column 1 holds the name in this view.
        const auto nameAt = [list](int row) { return list->model()->index(row, 1).data().toString(); };
        // Blanks are trimmed and case is ignored: "  SHOP.NET " matches shop.net exactly, ahead of
        // the names that merely contain it.
        QCOMPARE(nameAt(findRow(QStringLiteral("  SHOP.NET "))), QStringLiteral("shop.net"));
        QCOMPARE(caption, QStringLiteral("Find Text"));
        // Selecting shop.com sets the starting point for the "contains" searches.
        selectRows(list, {0});
        QCOMPARE(nameAt(findRow(QStringLiteral("shop"))), QStringLiteral("myshop.net"));
        // The search goes on after the selection, skipping tools.org, to shop.net.
        QCOMPARE(nameAt(findRow(QStringLiteral("shop"))), QStringLiteral("shop.net"));
        QCOMPARE(nameAt(findRow(QStringLiteral("shop"))), QStringLiteral("shop.com")); // round to the top
        // A failed search leaves the selection on shop.com, row 0, and says so in the message
        // line.
        QCOMPARE(findRow(QStringLiteral("nowhere")), 0); // nothing found: the selection stays
        QVERIFY(w.frame->messageText().contains(QStringLiteral("was not found")));
    }

    // "New Project" asks under its own title, and nothing changes when it is cancelled.
    void newProjectAsksUnderItsOwnTitle()
    {
        Window w;
        QString title;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            // The poll rejects the first modal dialog it finds, after noting its title.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                title = dialog->windowTitle();
                dialog->reject();
            }
        });
        poll.start();
        const QString before = w.doc().GetProjectName();
        QVERIFY(w.frame->RunCommand(Cmd::NewProject));
        QCOMPARE(title, QStringLiteral("New Project"));
        // The cancelled command leaves the project's name as it was.
        QCOMPARE(w.doc().GetProjectName(), before);
    }

    void finderDeleteAndCopyCommands()
    {
        Window w;
        w.frame->AddNamesToFinder(QStringLiteral("one.com\ntwo.com\nthree.com\nfour.com"), {});
        const CDomainFinderData &finder = w.doc().finder();
        QStringList records = finder.records();
        records[1] = QStringLiteral("two.com;;;Available;;;0;;;whois.example;;;;;;0;;;0;;;0;;;-;;;-;;;-;;;");
        // four.com is marked "NA", which does not count as available; only two.com does.
        records[3] = QStringLiteral("four.com;;;NA;;;0;;;whois.example;;;;;;0;;;0;;;0;;;-;;;-;;;-;;;");
        w.doc().edit().finder().setRecords(records);
        w.frame->SwitchMode(CMainFrame::DomainFinder);

        // Only two.com is available, so it alone is copied, with a singular "name" in the note.
        QVERIFY(w.frame->RunCommand(Cmd::CopyAvailableFinder));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("two.com\r\n"));
        QCOMPARE(w.frame->messageText(), QStringLiteral("1 name copied to the clipboard"));

        QTableView *list = w.frame->finderListView();
        // Rows 0 and 3 are one.com and four.com.
        selectRows(list, {0, 3});
        QVERIFY(w.frame->RunCommand(Cmd::CopySelectedNames));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one.com\r\nfour.com\r\n"));
        // The note outlives a tick of the engine.
        emit w.frame->engine()->tickHandled();
        QCOMPARE(w.frame->messageText(), QStringLiteral("2 names copied to the clipboard"));

        w.doc().setModified(false);
        m_prompt->answers = {Prompt::Yes};
        // The two selected names go, leaving two.com and three.com.
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelectedFinder));
        QCOMPARE(finder.size(), 2);
        QVERIFY(w.doc().isModified());
        QCOMPARE(list->model()->rowCount(), 2);

        w.doc().setModified(false);
        // two.com is available, so it goes and only three.com stays.
        QVERIFY(w.frame->RunCommand(Cmd::DeleteAvailableFinder));
        QCOMPARE(finder.size(), 1);
        QCOMPARE(CDomainFinderData::RecordName(finder.at(0)).toString(), QStringLiteral("three.com"));
        QVERIFY(w.doc().isModified());
        // Nothing available left: nothing removed, the project stays unmodified.
        w.doc().setModified(false);
        QVERIFY(w.frame->RunCommand(Cmd::DeleteAvailableFinder));
        QCOMPARE(finder.size(), 1);
        QVERIFY(!w.doc().isModified());
    }

    void domainPadTakesEachNameOnce()
    {
        Window w;
        // Names keep their case; "Two.com" tests how duplicates that differ only in case are
        // handled.
        w.frame->AddNamesToFinder(QStringLiteral("one.com\nTwo.com\nthree.com"), {});
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        selectRows(w.frame->finderListView(), {0, 1});
        // Rows 0 and 1 give one.com and Two.com, in that order and case.
        QVERIFY(w.frame->RunCommand(Cmd::AddToDomainPad));
        QCOMPARE(w.doc().domainPad(), (QStringList{QStringLiteral("one.com"), QStringLiteral("Two.com")}));
        // The pane's title counts the names at once, without a full refresh.
        QCOMPARE(w.frame->pane(PaneId::ScratchPad)->windowTitle(), QStringLiteral("Domain Scratch Pad (2)"));
        // A change made past the window reaches the pane too.
        QCOMPARE(w.doc().AddToDomainPad({QStringLiteral("TWO.COM"), QStringLiteral("three.com")}), 1);
        QCOMPARE(w.doc().domainPad().size(), 3);
        QCOMPARE(w.frame->pane(PaneId::ScratchPad)->windowTitle(), QStringLiteral("Domain Scratch Pad (3)"));
        w.doc().ClearDomainPad();
        // With the pad empty the title shows no count.
        QCOMPARE(w.frame->pane(PaneId::ScratchPad)->windowTitle(), QStringLiteral("Domain Scratch Pad"));
    }

    // A click on the queue count opens "Lookup Some"; kinds that cannot be looked up are
    // shown greyed out there, with the reason.
    void queueCountOpensLookupSome()
    {
        Window w;
        QCOMPARE(w.frame->AddNamesToManager(QStringLiteral("one.com"), {}), 1);
        // Status panes are labels named "StatusPane" plus their pane id.
        auto *pane = w.frame->findChild<QLabel *>(QStringLiteral("StatusPane%1").arg(PaneId::Queue));
        QVERIFY(pane);
        QString opened;
        QStringList enabledRows;
        QStringList greyedRows;
        QString alexaTip;
        QString reasons;
        // The single-shot fires inside the dialog opened by the click; it sorts the lookup items
        // into enabled and greyed ones, takes one tooltip and the reasons text, then rejects the
        // dialog.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = dialog->objectName();
            if (auto *list = dialog->findChild<QListWidget *>(QStringLiteral("LookupItems"))) {
                for (int i = 0; i < list->count(); ++i) {
                    if (list->item(i)->flags() & Qt::ItemIsEnabled)
                        enabledRows << list->item(i)->text();
                    else
                        greyedRows << list->item(i)->text();
                    if (list->item(i)->text() == QStringLiteral("Alexa"))
                        alexaTip = list->item(i)->toolTip();
                }
            }
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("UnavailableReasons")))
                reasons = label->text();
            dialog->reject();
        });
        // A left click on the queue label is what opens the dialog.
        QTest::mouseClick(pane, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("LookupDlg"));
        // The enabled kinds, in the order the list shows them.
        QCOMPARE(enabledRows,
                 (QStringList{QStringLiteral("Domain Whois"), QStringLiteral("Ping"), QStringLiteral("DNS"),
                              QStringLiteral("Http"), QStringLiteral("Google Links"), QStringLiteral("Bing Links"),
                              QStringLiteral("MX")}));
        // Each greyed row says why: its service has no address.
        QCOMPARE(greyedRows, (QStringList{QStringLiteral("Alexa"), QStringLiteral("Google PR"),
                                          QStringLiteral("Yahoo Links"), QStringLiteral("US Tm")}));
        // The greyed row's tooltip names the setting that holds the missing address.
        QVERIFY2(alexaTip.contains(QStringLiteral("\"Alexa Data Host\"")), qPrintable(alexaTip));
        QVERIFY(reasons.contains(QStringLiteral("US Tm: ")));
    }

    // Tools > Setup Alerts and Setup Autoscan: what was switched in the dialogs is what the
    // monitor runs with once they close, and the list highlights with the new expiry days.
    void alertSettingsReachTheMonitorWhenTheDialogsClose()
    {
        // With a fresh root the monitor starts with the DNS check off.
        Window w;
        QVERIFY(!w.frame->engine()->automatic().dns);
        // The dialog asks the keyring for the password while it is built: wait until it is up.
        QTimer poll;
        poll.setInterval(20);
        // One poll serves both commands: the alerts grid for Setup Alerts and an integer prompt
        // for Setup Autoscan.
        connect(&poll, &QTimer::timeout, [&poll] {
            if (auto *dialog = qobject_cast<CAlertsSetupDlg *>(QApplication::activeModalWidget())) {
                poll.stop();
                // Column 1 of the grid row holds its check box.
                dialog->gridItem(QStringLiteral("DNS / IP Check"))->setCheckState(1, Qt::Checked);
                dialog->SetGridValue(QStringLiteral("DNS Interval (min)"), QStringLiteral("120"));
                // The settings take effect when the dialog is closed with its button.
                dialog->closeButton()->click();
            } else if (auto *entry = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                entry->setIntValue(45);
                entry->accept();
            }
        });
        poll.start();
        QVERIFY(w.frame->RunCommand(Cmd::SetupAlerts));
        // A stopped poll shows the dialog was found and handled before the command returned.
        QVERIFY(!poll.isActive());
        QVERIFY(w.frame->engine()->automatic().dns);
        QCOMPARE(w.frame->engine()->automatic().dnsMinutes, 120);

        poll.start();
        QVERIFY(w.frame->RunCommand(Cmd::SetupAutoscan));
        QVERIFY(!poll.isActive());
        QVERIFY(w.frame->engine()->automatic().whois);
        QCOMPARE(w.frame->engine()->automatic().whoisMinutes, 45);
    }

    void importsTextFilesIntoEitherList()
    {
        Window w;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four lines: a repeat of first.com and a dotless word, so only two names count.
        file.write("first.com\r\nsecond.net\r\nfirst.com\r\nbareword\r\n");
        file.close();
        // Imports tick no TLDs: a word without a dot adds nothing.
        QCOMPARE(w.frame->ImportFile(path, false), 2);
        QCOMPARE(w.doc().domains().GetSize(), 2);
        // The same file into the finder adds the same two names there.
        QCOMPARE(w.frame->ImportFile(path, true), 2);
        QCOMPARE(w.doc().finder().size(), 2);
        // A missing file adds nothing and returns 0.
        QCOMPARE(w.frame->ImportFile(dir.filePath(QStringLiteral("missing.txt")), true), 0);
    }

    void lookupCommandsQueueTheChosenRows()
    {
        Window w({QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com")});
        CLookupEngine *engine = w.frame->engine();
        QTableView *list = w.frame->domainListView();
        w.frame->UpdateCommandStates();
        // Lookup Selected is off without a selection, Lookup All is on with rows present.
        QVERIFY(!w.frame->action(Cmd::LookupSelected)->isEnabled());
        QVERIFY(w.frame->action(Cmd::LookupAll)->isEnabled());
        selectRows(list, {1});
        QVERIFY(w.frame->RunCommand(Cmd::LookupSelected));
        QCOMPARE(engine->queue().size(), 1);
        // Queue entries start with the kind, then the name, separated by "::".
        QVERIFY(engine->queue().at(0).startsWith(QStringLiteral("whois::b.com::")));
        // The queue is emptied between steps so each count starts from zero.
        engine->RemoveFromLookupQueue(QStringLiteral("all"));
        QVERIFY(w.frame->RunCommand(Cmd::LookupAll));
        QCOMPARE(engine->queue().size(), 3);
        // The status bar's queue count follows the three queued lookups.
        QCOMPARE(w.frame->statusPaneText(PaneId::Queue), QStringLiteral("Queue: 3"));
        w.frame->UpdateCommandStates();
        // A non-empty queue turns the stop command on.
        QVERIFY(w.frame->action(Cmd::StopSome)->isEnabled());
        engine->RemoveFromLookupQueue(QStringLiteral("all"));

        // Write-protected rows are left out of every lookup.
        selectRows(list, {0});
        QVERIFY(w.frame->RunCommand(Cmd::SetWriteProtect));
        // Column 0 of a write-protected row shows its number in brackets.
        QCOMPARE(w.frame->domainListModel()->GetDisplayText(0, 0), QStringLiteral("[1]"));
        QVERIFY(w.frame->RunCommand(Cmd::LookupAll));
        // Lookup All skips the protected a.com, queueing only two.
        QCOMPARE(engine->queue().size(), 2);
        QVERIFY(!engine->IsQueued(QStringLiteral("whois::a.com")));
        selectRows(list, {0});
        QVERIFY(w.frame->RunCommand(Cmd::UnsetWriteProtect));
        // Removing the protection gives the plain number back.
        QCOMPARE(w.frame->domainListModel()->GetDisplayText(0, 0), QStringLiteral("1"));
    }

    void serverSetupExplainsWhyNothingOpens()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.com")});
        QTableView *list = w.frame->domainListView();
        w.frame->UpdateCommandStates();
        // The command needs a current row, which the list does not have yet.
        QVERIFY(!w.frame->action(Cmd::WhoisSetupServer)->isEnabled()); // no focused row yet
        list->setCurrentIndex(list->model()->index(0, 1));
        w.frame->UpdateCommandStates();
        QVERIFY(w.frame->action(Cmd::WhoisSetupServer)->isEnabled());
        // A row never looked up has no server to set up, so only a message is shown.
        QVERIFY(w.frame->RunCommand(Cmd::WhoisSetupServer));
        QCOMPARE(m_prompt->messages.last(),
                 QStringLiteral("This domain has not been looked up yet.\nYou can do an 'advanced settings' only after "
                                "doing a whois lookup."));
        // A row answered by its registry's own server has no separate server to set up.
        w.doc().edit().domains().SetString(w.rowOf(QStringLiteral("beta.com")), Col::WhoisServer,
                                           GetWhoisServerForDomain(QStringLiteral("beta.com")).toUpper());
        list->setCurrentIndex(list->model()->index(1, 1));
        // Moving the current row makes beta.com the focused domain the command works on.
        QCOMPARE(w.frame->focusedDomain().first, QStringLiteral("beta.com"));
        QVERIFY(w.frame->RunCommand(Cmd::WhoisSetupServer));
        QCOMPARE(m_prompt->messages.last(),
                 QStringLiteral("This domain doesn't seem to have a separate registrar whois server.\nPlease use the "
                                "'basic whois settings' instead."));
    }

    void finishedLookupRedrawsItsRowAndKeepsTheSelection()
    {
        Window w({QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com")});
        QTableView *list = w.frame->domainListView();
        CDomainListModel *model = w.frame->domainListModel();
        // A view with the Registrar column, which the stored answer fills.
        QVERIFY(w.frame->RunCommand(32802)); // a view with the "Registrar" column
        const int registrarColumn = 2;
        QCOMPARE(model->headerData(registrarColumn, Qt::Horizontal).toString(), QStringLiteral("Registrar"));
        // Reverse the display so that display positions and table rows differ.
        model->SortByHeader(1, false);
        QCOMPARE(model->GetDisplayText(0, 1), QStringLiteral("c.com"));
        selectRows(list, {0, 1});
        // The spies count how the model reports the change: a reset would lose the selection,
        // dataChanged keeps it.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

        // Storing a.com's answer updates that one row, with no full reload.
        w.frame->engine()->StoreWhoisResult(QStringLiteral("a.com"),
                                            QStringLiteral("Domain Name: A.COM\nRegistrar: Example Registrar\n"),
                                            GetWhoisServerForDomain(QStringLiteral("a.com")));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        // The changed row is reported at its display position, not its table row.
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 2); // a.com is shown last
        QCOMPARE(model->GetDisplayText(2, registrarColumn), QStringLiteral("Example Registrar"));
        // The two selected rows stay selected across the update.
        QCOMPARE(selectedRows(list), (QList<int>{0, 1}));
    }

    // Runs the test twice: with the setting left as it is (-1) the panel comes back, with it
    // switched off (0) it stays hidden.
    void hiddenDataPanelIsGivenBackItsHalf_data()
    {
        QTest::addColumn<int>("prevent");
        QTest::addColumn<bool>("restored");
        QTest::newRow("default on") << -1 << true;
        QTest::newRow("switched off") << 0 << false;
    }

    void hiddenDataPanelIsGivenBackItsHalf()
    {
        QFETCH(int, prevent);
        QFETCH(bool, restored);
        // -1 leaves the setting untouched.
        if (prevent >= 0)
            Setting::PreventHiddenDataPanel.set(prevent);
        {
            // A plain frame, not a Window, so closing it goes through the frame's normal close
            // path and the next frame starts from what this one left.
            CMainFrame frame;
            frame.resize(900, 700);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            // The second pane must be collapsible for setSizes to take it down to 0.
            frame.outerSplitter()->setCollapsible(1, true);
            frame.outerSplitter()->setSizes({600, 0});
            QCOMPARE(frame.outerSplitter()->sizes().at(1), 0);
            QVERIFY(frame.close());
        }
        // With the panel hidden from the last run, the setting decides whether the second pane
        // gets space again.
        CMainFrame again;
        again.resize(900, 700);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        const QList<int> sizes = again.outerSplitter()->sizes();
        if (restored) {
            QVERIFY(sizes.at(0) > 0 && sizes.at(1) > 0);
            // When given back, the two panes split the splitter equally, within one pixel.
            QVERIFY(qAbs(sizes.at(0) - sizes.at(1)) <= 1);
        } else {
            QCOMPARE(sizes.at(1), 0);
        }
    }

    void datePickerAndQuickHelpPanes()
    {
        Window w;
        // The date picker starts closed and each toggle flips it.
        QVERIFY(w.frame->isPaneClosed(PaneId::DatePicker));
        QVERIFY(w.frame->RunCommand(Cmd::ToggleDatePicker));
        QVERIFY(!w.frame->isPaneClosed(PaneId::DatePicker));
        QVERIFY(w.frame->RunCommand(Cmd::ToggleDatePicker));
        QVERIFY(w.frame->isPaneClosed(PaneId::DatePicker));

        // The help pane shows the topic of the mode in use.
        QVERIFY(w.frame->RunCommand(Cmd::ShowHelp));
        // The help pane's topic follows the mode and changes when the mode does.
        QCOMPARE(w.frame->quickHelp()->topic(), QStringLiteral("domain manager"));
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        QCOMPARE(w.frame->quickHelp()->topic(), QStringLiteral("domain finder"));
    }

private:
    // Created in init() and reset in cleanup(), so each test gets its own.
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
    // Addresses the replaced URL opener was asked to open, in order.
    QStringList m_opened;
};

// The two lists as the user meets them: sort marks, column widths per view, selections that
// survive reloads, the raw whois pane that follows the current row.
class TestListWindow : public QObject
{
    Q_OBJECT

private slots:
    // The same fresh roots and prompt as the other class, without replacing the URL opener.
    void init()
    {
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
    }

    void cleanup()
    {
        m_prompt.reset();
        m_roots.reset();
    }

    // Clicking a header sorts by it and shows its mark; each view and each list keeps its mark for
    // the columns it has.
    void headerShowsHowEachListIsSorted()
    {
        Window w({QStringLiteral("delta.com"), QStringLiteral("alpha.com"), QStringLiteral("charlie.com")});
        // The window is sized and shown so header sections have real positions to click.
        w.frame->resize(1200, 800);
        w.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.frame.get()));
        QTableView *list = w.frame->domainListView();
        // No mark before the first click.
        QCOMPARE(sortMark(list).first, -1);

        const int domain = columnNamed(list->model(), QStringLiteral("Domain"));
        // The first click sorts ascending, the second descending.
        clickHeader(list, domain);
        QCOMPARE(sortMark(list), std::make_pair(domain, Qt::AscendingOrder));
        QCOMPARE(shownNames(list), (QStringList{QStringLiteral("alpha.com"), QStringLiteral("charlie.com"),
                                                QStringLiteral("delta.com")}));
        clickHeader(list, domain);
        QCOMPARE(sortMark(list), std::make_pair(domain, Qt::DescendingOrder));
        QCOMPARE(shownNames(list).first(), QStringLiteral("delta.com"));

        // Another view with the column shows the same order; one without it shows no mark,
        // and the mark is back with the view that has it.
        QVERIFY(w.frame->RunCommand(32802));
        QCOMPARE(sortMark(list),
                 std::make_pair(columnNamed(list->model(), QStringLiteral("Domain")), Qt::DescendingOrder));
        QVERIFY(w.frame->RunCommand(32800));
        const int expiry = columnNamed(list->model(), QStringLiteral("Registry Expiry"));
        // Sorting by Registry Expiry in the first view replaces the Domain sort.
        clickHeader(list, expiry);
        QCOMPARE(sortMark(list), std::make_pair(expiry, Qt::AscendingOrder));
        QVERIFY(w.frame->RunCommand(32802));
        // View 32802 has no Registry Expiry column, so no mark is shown there; back in 32800 it
        // returns.
        QCOMPARE(sortMark(list).first, -1);
        QVERIFY(w.frame->RunCommand(32800));
        QCOMPARE(sortMark(list), std::make_pair(expiry, Qt::AscendingOrder));

        // The finder's header, across a trip to the other list.
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("bravo.net\nalpha.net"), {});
        QTableView *finder = w.frame->finderListView();
        const int finderDomain = columnNamed(finder->model(), QStringLiteral("Domain"));
        // The finder's list sorts and marks on its own header.
        clickHeader(finder, finderDomain);
        QCOMPARE(sortMark(finder), std::make_pair(finderDomain, Qt::AscendingOrder));
        QCOMPARE(shownNames(finder), (QStringList{QStringLiteral("alpha.net"), QStringLiteral("bravo.net")}));
        w.frame->SwitchMode(CMainFrame::DomainManager);
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        // After a trip through the manager both lists still show their own marks.
        QCOMPARE(sortMark(finder), std::make_pair(finderDomain, Qt::AscendingOrder));
        QCOMPARE(sortMark(list), std::make_pair(expiry, Qt::AscendingOrder));
    }

    // A width dragged in one view belongs to that view: other views keep their own widths, and
    // the next start shows it again.
    void draggedWidthStaysWithItsView()
    {
        {
            // A fresh root, so the first view, 32800, is in use at start.
            Window w({QStringLiteral("alpha.com")});
            w.frame->resize(1200, 800);
            w.frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.frame.get()));
            QTableView *list = w.frame->domainListView();
            QHeaderView *header = list->horizontalHeader();
            QCOMPARE(w.frame->domainListModel()->currentViewId(), 32800);
            const int expiry = columnNamed(list->model(), QStringLiteral("Registry Expiry"));
            // A drag of the divider ends in this same resize.
            header->resizeSection(expiry, 277); // what a drag of the divider does

            // Each other view shows exactly its default spec's columns and widths, untouched by
            // the drag.
            for (const int view : {32802, 32803, 32809}) {
                QVERIFY(w.frame->RunCommand(view));
                const QList<ColumnSpecItem> own = ParseColumnSpec(FindDomainView(view)->defaultSpec);
                QCOMPARE(header->count(), own.size());
                for (int c = 0; c < own.size(); ++c)
                    QCOMPARE(header->sectionSize(c), own.at(c).width);
            }
            QVERIFY(w.frame->RunCommand(32800));
            QCOMPARE(header->sectionSize(expiry), 277);
            // Without pending changes the close goes ahead, and close() returns true.
            w.doc().setModified(false);
            QVERIFY(w.frame->close());
        }
        // The next start reads the dragged width back for the first view.
        Window again;
        QHeaderView *header = again.frame->domainListView()->horizontalHeader();
        const int expiry = columnNamed(again.frame->domainListView()->model(), QStringLiteral("Registry Expiry"));
        QCOMPARE(header->sectionSize(expiry), 277);
        // The custom view keeps its own width of 120 for the same column.
        QVERIFY(again.frame->RunCommand(32807)); // Custom View - A has the column too
        QCOMPARE(
            header->sectionSize(columnNamed(again.frame->domainListView()->model(), QStringLiteral("Registry Expiry"))),
            120);
    }

    // Reloads of the list (another view, notes, write protection, new names) keep the selection
    // and the current row by name; rows that are gone drop out.
    void selectionAndCurrentRowSurviveReloads()
    {
        QStringList names;
        // Three-digit zero-padded numbers make 200 names whose text order is their numeric order.
        for (int i = 0; i < 200; ++i)
            names << QStringLiteral("name%1.com").arg(i, 3, 10, QLatin1Char('0'));
        Window w(names);
        w.frame->resize(1000, 700);
        w.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.frame.get()));
        QTableView *list = w.frame->domainListView();
        // Rows far down the list, so keeping the scroll position is put to the test.
        selectRows(list, {150, 152, 153});
        // NoUpdate makes name152.com the current row without changing the selection.
        list->selectionModel()->setCurrentIndex(list->model()->index(152, 1), QItemSelectionModel::NoUpdate);
        // Scrolling row 152 to the middle gives a non-zero scroll value the reloads must keep.
        list->scrollTo(list->model()->index(152, 1), QAbstractItemView::PositionAtCenter);
        const int scroll = list->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        const QStringList chosen{QStringLiteral("name150.com"), QStringLiteral("name152.com"),
                                 QStringLiteral("name153.com")};
        QCOMPARE(selectedNames(list), chosen);

        // Each reload is named for the failure message and run in turn; their effects add up, so
        // every later check runs after all earlier reloads.
        const std::vector<std::pair<QString, std::function<void()>>> reloads = {
            {QStringLiteral("another view"), [&] { QVERIFY(w.frame->RunCommand(32809)); }},
            {QStringLiteral("the first view again"), [&] { QVERIFY(w.frame->RunCommand(32800)); }},
            {QStringLiteral("notes"), [&] { QCOMPARE(EditNotes(w.doc(), chosen, 0, QStringLiteral("keep")), 3); }},
            {QStringLiteral("write protection"), [&] { QCOMPARE(SetWriteProtect(w.doc(), chosen, true), 3); }},
            {QStringLiteral("new names"), [&] { w.frame->AddNamesToManager(QStringLiteral("extra.com"), {}); }},
        };
        for (const auto &[what, reload] : reloads) {
            reload();
            QVERIFY2(selectedNames(list) == chosen, qPrintable(what));
            QVERIFY2(list->currentIndex().isValid(), qPrintable(what));
            QVERIFY2(shownNames(list).at(list->currentIndex().row()) == QStringLiteral("name152.com"),
                     qPrintable(what));
            QVERIFY2(list->verticalScrollBar()->value() == scroll, qPrintable(what));
            // Three selected rows keep the raw pane on its multiple-selection text.
            QVERIFY2(w.frame->rawWhoisView()->toPlainText() == kMultipleDomainsSelected, qPrintable(what));
        }

        // A deleted row leaves the selection; the others stay.
        w.doc().edit().domains().DeleteDomains({QStringLiteral("name152.com")});
        QCOMPARE(selectedNames(list), (QStringList{QStringLiteral("name150.com"), QStringLiteral("name153.com")}));

        // The finder keeps its selection by name while names come and go around it.
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("one.net\ntwo.net\nthree.net"), {});
        QTableView *finder = w.frame->finderListView();
        selectRows(finder, {1});
        QCOMPARE(selectedNames(finder), QStringList{QStringLiteral("two.net")});
        // Deleting row 0 moves two.net up a row, yet the selection stays on it by name.
        QVERIFY(w.doc().edit().finder().DeleteSelected({0}) == 1);
        QCOMPARE(selectedNames(finder), QStringList{QStringLiteral("two.net")});
        QCOMPARE(w.frame->rawWhoisView()->shownDomain(), QStringLiteral("two.net"));
    }

    // Select All then Copy puts every name of the list in front on the clipboard.
    void selectAllThenCopyTakesEveryName()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com")});
        w.frame->show();
        QApplication::setActiveWindow(w.frame.get());
        QVERIFY(QTest::qWaitForWindowActive(w.frame.get()));
        QTableView *list = w.frame->domainListView();
        list->setFocus();
        list->setCurrentIndex(list->model()->index(1, 1));
        // Clearing first means any text found afterwards came from the copy.
        QApplication::clipboard()->clear();
        QTest::keySequence(list, QKeySequence::SelectAll);
        QTest::keySequence(list, QKeySequence::Copy);
        // Every shown name, each ended by CRLF, in display order.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha.com\r\nbeta.com\r\ngamma.com\r\n"));
        // A reload in between (a lookup stored, a flag set) leaves the selection to copy.
        QApplication::clipboard()->clear();
        // Setting write protection reloads the list between the two copies.
        QCOMPARE(SetWriteProtect(w.doc(), {QStringLiteral("gamma.com")}, true), 1);
        w.frame->UpdateCommandStates();
        QTest::keySequence(list, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha.com\r\nbeta.com\r\ngamma.com\r\n"));

        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("one.net\ntwo.net"), {});
        QTableView *finder = w.frame->finderListView();
        finder->setFocus();
        finder->setCurrentIndex(finder->model()->index(0, 1));
        QTest::keySequence(finder, QKeySequence::SelectAll);
        QTest::keySequence(finder, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one.net\r\ntwo.net\r\n"));
    }

    // The raw whois pane and the name above it always name the same domain: the current row of
    // the list in front, or the finder's current name where the keyword lists are shown.
    void rawWhoisFollowsTheCurrentRow()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com")});
        CRawWhoisDataView *raw = w.frame->rawWhoisView();
        // The name above the pane, as the offers view reports it.
        auto title = [&] { return w.frame->offersView()->currentName(); };
        // The finder has a current name of its own.
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("found.net"), {});
        selectRows(w.frame->finderListView(), {0});
        QCOMPARE(raw->shownDomain(), QStringLiteral("found.net"));
        QCOMPARE(title(), QStringLiteral("found.net"));

        w.frame->SwitchMode(CMainFrame::DomainManager);
        QTableView *list = w.frame->domainListView();
        selectRows(list, {1});
        QCOMPARE(raw->shownDomain(), QStringLiteral("beta.com"));
        QCOMPARE(title(), QStringLiteral("beta.com"));

        // Keyboard focus moved with nothing selected: the pane goes along.
        list->clearSelection();
        // NoUpdate moves the current row without selecting it, and the pane follows the current
        // row.
        list->selectionModel()->setCurrentIndex(list->model()->index(2, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(raw->shownDomain(), QStringLiteral("gamma.com"));
        QCOMPARE(title(), QStringLiteral("gamma.com"));

        // A reload while a row is selected leaves the pane on that row.
        selectRows(list, {0});
        // The notes edit reloads the list while alpha.com is selected.
        QCOMPARE(EditNotes(w.doc(), {QStringLiteral("alpha.com")}, 1, QStringLiteral("note")), 1);
        QCOMPARE(raw->shownDomain(), QStringLiteral("alpha.com"));
        QCOMPARE(title(), QStringLiteral("alpha.com"));

        // The keyword lists work for the finder: its current name, above and below.
        w.frame->SwitchMode(CMainFrame::Keywords);
        // The keyword lists' mode shows the finder's current name set earlier.
        QCOMPARE(raw->shownDomain(), QStringLiteral("found.net"));
        QCOMPARE(title(), QStringLiteral("found.net"));
        w.frame->SwitchMode(CMainFrame::DomainManager);
        QCOMPARE(raw->shownDomain(), QStringLiteral("alpha.com"));

        // The selected row is deleted from outside the list: no stale answer stays.
        w.doc().edit().domains().DeleteDomains({QStringLiteral("alpha.com")});
        // Once the record is deleted from the document, neither the pane nor the title may keep
        // naming it.
        QVERIFY(raw->shownDomain() != QStringLiteral("alpha.com"));
        QVERIFY(title() != QStringLiteral("alpha.com"));
    }

    // Each list explains its colours underneath, with the colours it draws them in.
    void legendExplainsTheRowColours()
    {
        Window w;
        // The list's parent is its page, which holds the legend under the list.
        auto *page = qobject_cast<CListPage *>(w.frame->domainListView()->parentWidget());
        QVERIFY(page);
        const ListViewStyle style = w.frame->domainListModel()->style();
        const QList<CRowLegend::Entry> entries = page->legend()->entries();
        // The portfolio's legend has two entries, each drawn in the back colour the model uses for
        // that kind of row.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).label, QStringLiteral("Available"));
        QCOMPARE(entries.at(0).back, ColorFromRef(style.backAvailable));
        QCOMPARE(entries.at(1).label, QStringLiteral("Expired or expires within 30 days"));
        QCOMPARE(entries.at(1).back, ColorFromRef(style.backSpecial));
        QVERIFY(entries.at(0).back != entries.at(1).back);

        // New colours and another number of days show at once.
        ListViewStyle changed = style;
        // Only the back colour of available rows changes here.
        changed.backAvailable = 0x00FF00;
        w.frame->domainListModel()->SetStyle(changed);
        Setting::ExpiryHighlightDays.set(45);
        // The expiry days are read again from the settings; the legend label follows at once.
        w.frame->domainListModel()->reloadSettings();
        QCOMPARE(page->legend()->entries().at(0).back, ColorFromRef(0x00FF00));
        QCOMPARE(page->legend()->entries().at(1).label, QStringLiteral("Expired or expires within 45 days"));

        auto *finderPage = qobject_cast<CListPage *>(w.frame->finderListView()->parentWidget());
        QVERIFY(finderPage);
        // The finder's legend explains only the available colour.
        QCOMPARE(finderPage->legend()->entries().size(), 1);
        QCOMPARE(finderPage->legend()->entries().at(0).label, QStringLiteral("Available"));
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
};

// Both test classes go through the same registration macro, and the moc output included after them
// supplies the Q_OBJECT code for classes declared in this .cpp.
QUINTOR_TEST(TestWindowCommands)
QUINTOR_TEST(TestListWindow)
#include "test_window_commands.moc"
