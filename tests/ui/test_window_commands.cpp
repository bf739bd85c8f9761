#include "test_main.h"

#include "scripted_prompt.h"
#include "temp_roots.h"

#include "data/document.h"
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
#include "ui/list_models.h"
#include "ui/main_window.h"
#include "whois/whois_settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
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

MainFrameOptions initLine()
{
    return {.pso = true, .cbso = true, .dlo = true};
}

void selectRows(QTableView *view, const QList<int> &rows)
{
    view->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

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
    explicit Window(const QStringList &names = {})
    {
        frame = std::make_unique<CMainFrame>(initLine());
        frame->StartUp();
        frame->engine()->setPaused(true); // nothing leaves the queue while a test looks at it
        frame->engine()->stopTimer();
        if (!names.isEmpty())
            frame->AddNamesToManager(names.join(QLatin1Char('\n')), {});
    }
    ~Window()
    {
        frame->engine()->RemoveFromLookupQueue(QStringLiteral("all"));
        frame->document()->setModified(false);
    }
    CVelmarDoc &doc() { return *frame->document(); }
    int rowOf(const QString &name) { return doc().domains().FindDomainRow(name); }

    std::unique_ptr<CMainFrame> frame;
};

} // namespace

class TestWindowCommands : public QObject
{
    Q_OBJECT

private slots:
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
        setUrlOpener({});
        m_prompt.reset();
        m_roots.reset();
    }

    // Every key belongs to exactly one action in each mode (two would cancel each other out),
    // the one that runs the binding's command there, and works with the menu bar hidden.
    void eachKeyRunsItsCommandInEachMode()
    {
        Window w;
        for (int mode : {int(CMainFrame::DomainManager), int(CMainFrame::DomainFinder), int(CMainFrame::Keywords)}) {
            w.frame->SwitchMode(mode);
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
                const int id = binding.commandIn(mode);
                if (!id) {
                    QVERIFY2(holders.isEmpty(), qPrintable(what));
                    continue;
                }
                QVERIFY2(holders.size() == 1, qPrintable(what + QStringLiteral(": %1 actions").arg(holders.size())));
                QCOMPARE(holders.first()->data().toInt(), id);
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
                text.remove(QRegularExpression(QStringLiteral("&(?!&)")))
                    .replace(QStringLiteral("&&"), QStringLiteral("&"));
                QVERIFY2(!seen.contains(text), qPrintable(menuAction->text() + QStringLiteral(": ") + text));
                seen << text;
            }
        }
        QCOMPARE(w.frame->action(32802)->iconText(), QStringLiteral("Domain Registrar & Status"));
    }

    // Keys pressed in the window: F5 queues the selected rows' lookups, Ctrl+A selects every
    // row of the list in front, Delete removes the finder's selected names.
    void keysPressedInTheWindow()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com")});
        w.frame->show();
        QApplication::setActiveWindow(w.frame.get());
        QVERIFY(QTest::qWaitForWindowActive(w.frame.get()));
        QTableView *list = w.frame->domainListView();
        list->setFocus();
        selectRows(list, {1});
        w.frame->UpdateCommandStates();
        QTest::keyClick(list, Qt::Key_F5);
        QCOMPARE(w.frame->engine()->queue().size(), 1);
        QTest::keySequence(list, QKeySequence::SelectAll);
        QCOMPARE(selectedRows(list), (QList<int>{0, 1, 2}));

        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("one.net\ntwo.net"), {});
        QTableView *finder = w.frame->finderListView();
        finder->setFocus();
        selectRows(finder, {0});
        w.frame->UpdateCommandStates();
        m_prompt->answers = {Prompt::Yes};
        QTest::keyClick(finder, Qt::Key_Delete);
        QCOMPARE(w.doc().finder().size(), 1);
        QCOMPARE(w.doc().domains().GetSize(), 3); // the portfolio's rows are not the finder's

        // The finder's selected names go to the portfolio with Ctrl+M; Ctrl+PgDown / PgUp go
        // through the modes, and the list of the new mode takes the keys at once.
        selectRows(finder, {0});
        w.frame->UpdateCommandStates();
        QTest::keyClick(finder, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(w.doc().domains().GetSize(), 4);
        QTest::keyClick(finder, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(w.doc().workingMode(), int(CMainFrame::DomainManager));
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::keyClick(finder, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.doc().workingMode(), int(CMainFrame::Keywords));
        QTest::keyClick(w.frame.get(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.doc().workingMode(), int(CMainFrame::DomainManager));
    }

    // Deletes in either list can be undone, one step after another, until the project is
    // saved; a delete that removed nothing leaves nothing to undo.
    void deletesCanBeUndoneUntilSaved()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com")});
        QTableView *list = w.frame->domainListView();
        selectRows(list, {0, 1});
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        QCOMPARE(w.doc().domains().GetSize(), 1);

        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("one.net\ntwo.net\nthree.net"), {});
        selectRows(w.frame->finderListView(), {1});
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelectedFinder));
        QCOMPARE(w.doc().finder().size(), 2);
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteAllFinder));
        QVERIFY(w.doc().finder().isEmpty());

        w.doc().setModified(false);
        w.doc().KeepForUndo(QStringLiteral("test")); // a state kept before a later save...
        w.doc().setModified(false);                  // ...goes with the save
        QVERIFY(!w.doc().CanUndo());
        QVERIFY(!w.frame->RunCommand(Cmd::EditUndo));
        QCOMPARE(w.doc().finder().size(), 0);

        // Again, with nothing saved in between: each undo takes one step back.
        Window v({QStringLiteral("alpha.com"), QStringLiteral("beta.com"), QStringLiteral("gamma.com")});
        const quint32 betaSid = v.doc().domains().SidOfRow(v.rowOf(QStringLiteral("beta.com")));
        selectRows(v.frame->domainListView(), {1});
        Setting::ConfirmDeletes.set(0); // asked once above; not again here
        QVERIFY(v.frame->RunCommand(Cmd::DeleteSelected));
        v.frame->SwitchMode(CMainFrame::DomainFinder);
        v.frame->AddNamesToFinder(QStringLiteral("one.net\ntwo.net"), {});
        selectRows(v.frame->finderListView(), {0});
        QVERIFY(v.frame->RunCommand(Cmd::DeleteSelectedFinder));
        QVERIFY(v.frame->RunCommand(Cmd::DeleteAvailableFinder)); // nothing available: nothing kept
        QCOMPARE(v.doc().finder().size(), 1);
        QVERIFY(v.frame->RunCommand(Cmd::EditUndo));
        QCOMPARE(v.doc().finder().size(), 2);
        QCOMPARE(v.doc().domains().GetSize(), 2);
        QVERIFY(v.frame->RunCommand(Cmd::EditUndo));
        QCOMPARE(v.doc().domains().GetSize(), 3);
        QVERIFY(v.doc().isModified());
        const int row = v.rowOf(QStringLiteral("beta.com"));
        QVERIFY(row >= 0);
        QCOMPARE(v.doc().domains().SidOfRow(row), betaSid);
        QVERIFY(!v.doc().CanUndo());
    }

    void listFollowsTheMode()
    {
        Window w;
        auto *stack = qobject_cast<QStackedWidget *>(w.frame->domainListView()->parentWidget());
        QVERIFY(stack);
        QCOMPARE(stack->currentWidget(), w.frame->domainListView());
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        QCOMPARE(stack->currentWidget(), w.frame->finderListView());
        w.frame->SwitchMode(CMainFrame::Keywords);
        QVERIFY(stack->currentWidget() != w.frame->domainListView());
        QVERIFY(stack->currentWidget() != w.frame->finderListView());
        w.frame->SwitchMode(CMainFrame::DomainManager);
        QCOMPARE(stack->currentWidget(), w.frame->domainListView());
    }

    void viewCommandsSwitchColumnsAndStayChecked()
    {
        Window w({QStringLiteral("alpha.com")});
        QVERIFY(w.frame->RunCommand(32803)); // "Network Related Data"
        CDomainListModel *model = w.frame->domainListModel();
        QCOMPARE(model->currentViewId(), 32803);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("IP"));
        QVERIFY(w.frame->action(32803)->isChecked());
        QVERIFY(!w.frame->action(32800)->isChecked());
        QCOMPARE(Setting::DomainViewId.get(), 32803);
        // Views belong to the Domain Manager's list.
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        QVERIFY(!w.frame->RunCommand(32800));
    }

    void selectionCommands()
    {
        Window w({QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com"), QStringLiteral("d.com")});
        QTableView *list = w.frame->domainListView();
        QVERIFY(w.frame->RunCommand(Cmd::SelectAll));
        QCOMPARE(selectedRows(list), (QList<int>{0, 1, 2, 3}));
        QVERIFY(w.frame->RunCommand(Cmd::UnselectAll));
        QVERIFY(selectedRows(list).isEmpty());
        selectRows(list, {0, 2});
        QVERIFY(w.frame->RunCommand(Cmd::InvertSelection));
        QCOMPARE(selectedRows(list), (QList<int>{1, 3}));
        QCOMPARE(w.frame->selectedDomainNames(), (QStringList{QStringLiteral("b.com"), QStringLiteral("d.com")}));
    }

    void deleteSelectedRemovesRowsAndMarksTheProject()
    {
        Window w({QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com")});
        w.doc().setModified(false);
        QTableView *list = w.frame->domainListView();
        w.frame->UpdateCommandStates();
        QVERIFY(!w.frame->action(Cmd::DeleteSelected)->isEnabled());
        selectRows(list, {0, 2});
        // It asks first, with the count; No keeps every row.
        m_prompt->answers = {Prompt::No};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        QCOMPARE(m_prompt->questions.last().section(u'\n', 0, 0),
                 QStringLiteral("Delete the 2 selected domains from the Domain Manager?"));
        QCOMPARE(w.doc().domains().GetSize(), 3);
        QVERIFY(!w.doc().isModified());
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        QCOMPARE(w.doc().domains().GetSize(), 1);
        QCOMPARE(w.doc().domains().GetText(0, Col::Domain), QStringLiteral("b.com"));
        QVERIFY(w.doc().isModified());
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(w.frame->statusPaneText(PaneId::Total), QStringLiteral("Total: 1"));

        // "Don't ask again" with Yes: the next delete goes ahead without a question.
        w.frame->AddNamesToManager(QStringLiteral("d.com\ne.com"), {});
        selectRows(list, {0});
        m_prompt->answers = {Prompt::Yes};
        m_prompt->optOutAnswer = true;
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelected));
        QVERIFY(!Setting::ConfirmDeletes.isOn());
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
        list->setCurrentIndex(list->model()->index(1, 1));
        w.frame->UpdateCommandStates();
        QVERIFY(w.frame->RunCommand(Cmd::SearchInGoogle));
        QCOMPARE(m_opened.last(), QStringLiteral("https://www.google.com/search?q=beta.net&num=100&gl=us"));
        QVERIFY(w.frame->RunCommand(Cmd::SearchInYahoo));
        QCOMPARE(m_opened.last(), QStringLiteral("https://search.yahoo.com/search?p=beta.net&n=100"));
        QVERIFY(w.frame->RunCommand(Cmd::SearchInBing));
        QCOMPARE(m_opened.last(),
                 QStringLiteral("https://www.bing.com/search?q=beta.net&count=100&setlang=en-US&showResults=1"));

        w.frame->SwitchMode(CMainFrame::DomainFinder);
        w.frame->AddNamesToFinder(QStringLiteral("shop-online.com"), {});
        QTableView *finder = w.frame->finderListView();
        finder->setCurrentIndex(finder->model()->index(0, 1));
        QVERIFY(w.frame->RunCommand(Cmd::SearchInGoogle));
        QCOMPARE(m_opened.last(), QStringLiteral("https://www.google.com/search?q=shop-online.com&num=100&gl=us"));
    }

    void openInBrowserAndDoubleClick()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.net")});
        QTableView *list = w.frame->domainListView();
        w.frame->UpdateCommandStates();
        QVERIFY(w.frame->browserAddress().isEmpty());
        selectRows(list, {0, 1});
        QVERIFY(w.frame->browserAddress().isEmpty()); // exactly one row
        selectRows(list, {1});
        QCOMPARE(w.frame->browserAddress(), QStringLiteral("http://beta.net"));
        QVERIFY(w.frame->RunCommand(Cmd::OpenInBrowser));
        QCOMPARE(m_opened, QStringList{QStringLiteral("http://beta.net")});

        // Double-click opens the address template when category editing is off.
        Setting::EditCategoriesOnDoubleClick.set(0);
        Setting::CustomDoubleClickUrl.set(QStringLiteral("http://check.example/?q={D}&again={d} now"));
        QCOMPARE(CMainFrame::DoubleClickUrl(QStringLiteral("alpha.com")),
                 QStringLiteral("http://check.example/?q=alpha.com&again=alpha.com%20now"));
        m_opened.clear();
        emit list->doubleClicked(list->model()->index(0, 1));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().contains(QStringLiteral("q=alpha.com")));
        Setting::CustomDoubleClickUrl.set(QString());
        QCOMPARE(CMainFrame::DoubleClickUrl(QStringLiteral("alpha.com")), QStringLiteral("http://www.alpha.com"));
        // With category editing on (the default) the browser stays closed.
        Setting::EditCategoriesOnDoubleClick.set(1);
        m_opened.clear();
        emit list->doubleClicked(list->model()->index(0, 1));
        QVERIFY(m_opened.isEmpty());
    }

    void rawWhoisPaneFollowsTheSelection()
    {
        Window w;
        CRawWhoisDataView *raw = w.frame->rawWhoisView();
        // An empty table explains how to start.
        QVERIFY(raw->toPlainText().contains(QStringLiteral("Use the 'Add Domains' or 'Import Domains' buttons")));

        w.frame->AddNamesToManager(QStringLiteral("alpha.com\nbeta.com"), {});
        w.doc().edit().domains().SetString(w.rowOf(QStringLiteral("beta.com")), Col::RegistryWhois,
                                           QStringLiteral("Domain Name: BETA.COM\nRegistrar: Example Registrar\n"));
        QTableView *list = w.frame->domainListView();
        const int betaPosition = w.doc().domains().GetDisplayPosition(w.rowOf(QStringLiteral("beta.com")));
        selectRows(list, {betaPosition});
        QVERIFY(raw->toPlainText().contains(QStringLiteral("Registrar: Example Registrar")));
        QCOMPARE(w.doc().domains().GetPivotText(), QStringLiteral("beta.com"));
        // Nothing selected: the domain chosen last stays in view.
        list->clearSelection();
        QVERIFY(raw->toPlainText().contains(QStringLiteral("Example Registrar")));
        selectRows(list, {0, 1});
        QCOMPARE(raw->toPlainText(), QStringLiteral("Multiple domains are selected."));
    }

    void finderSelectionReachesOffersBarAndRawWhois()
    {
        Window w;
        w.frame->AddNamesToFinder(QStringLiteral("free-name.com\ntaken.com"), {});
        w.doc().edit().finder().UpdateFinderRecord(QStringLiteral("taken.com"),
                                                   QStringLiteral("Domain Name: TAKEN.COM\r\nRegistrar: Example\r\n"),
                                                   QStringLiteral("whois.example"));
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        QTableView *list = w.frame->finderListView();
        selectRows(list, {1});
        QCOMPARE(w.doc().finder().currentName(), QStringLiteral("taken.com"));
        QCOMPARE(w.frame->offersView()->currentName(), QStringLiteral("taken.com"));
        // One line break per answer line, however the answer ended its lines.
        QVERIFY(w.frame->rawWhoisView()->toPlainText().contains(
            QStringLiteral("Domain Name: TAKEN.COM\nRegistrar: Example")));
        selectRows(list, {0, 1});
        QCOMPARE(w.frame->offersView()->currentName(), QStringLiteral("Multiple domains are selected."));
        QCOMPARE(w.frame->rawWhoisView()->toPlainText(), QStringLiteral("Multiple domains are selected."));
    }

    // What a finder is for: its available (or selected) names go to the portfolio in one
    // command, and the report says which were new.
    void finderNamesGoToThePortfolio()
    {
        Window w({QStringLiteral("two.com")});
        w.frame->AddNamesToFinder(QStringLiteral("one.com\ntwo.com\nthree.com\nfour.com"), {});
        QStringList records = w.doc().finder().records();
        records[1] = QStringLiteral("two.com;;;Available;;;0;;;whois.example;;;;;;0;;;0;;;0;;;-;;;-;;;-;;;");
        records[2] = QStringLiteral("three.com;;;Available;;;0;;;whois.example;;;;;;0;;;0;;;0;;;-;;;-;;;-;;;");
        w.doc().edit().finder().setRecords(records);
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        m_prompt->messages.clear();

        QVERIFY(w.frame->RunCommand(Cmd::AddAvailableToManager));
        QCOMPARE(w.doc().domains().GetSize(), 2);
        QVERIFY(w.rowOf(QStringLiteral("three.com")) >= 0);
        QCOMPARE(m_prompt->messages.size(), 1);
        QVERIFY2(m_prompt->messages.first().contains(QStringLiteral("1")), qPrintable(m_prompt->messages.first()));

        // Nothing selected: the command is off; with a selection, only those names go.
        QVERIFY(!w.frame->RunCommand(Cmd::AddSelectedToManager));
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
            if (a->text() == QStringLiteral("Domain &Finder")) {
                for (QAction *item : a->menu()->actions())
                    finderMenu << item->text();
            }
        }
        QVERIFY(finderMenu.contains(QStringLiteral("Create From &Keywords...")));
        QVERIFY(finderMenu.contains(QStringLiteral("Create From &Templates...")));

        QCOMPARE(w.frame->AddGeneratedToFinder({QStringLiteral("shop01"), QStringLiteral("shop02")},
                                               {QStringLiteral("com"), QStringLiteral("net")}),
                 4);
        QCOMPARE(w.doc().workingMode(), int(CMainFrame::DomainFinder));
        QCOMPARE(w.doc().finder().size(), 4);
        QVERIFY(w.doc().finder().FindRecord(QStringLiteral("shop02.net")) >= 0);
    }

    // The Keywords mode shows the project's five keyword lists and follows their changes.
    void keywordsModeShowsTheKeywordLists()
    {
        Window w;
        w.frame->SwitchMode(CMainFrame::Keywords);
        auto *view = w.frame->findChild<CKeywordListsView *>(QStringLiteral("KeywordsPage"));
        QVERIFY(view);
        QVERIFY(view->isVisibleTo(w.frame.get()));
        QCOMPARE(view->tabs()->count(), 5);
        QVERIFY(w.doc().ChangeKeywordList(
            0, [](QStringList &entries) { entries << QStringLiteral("garden tools") << QStringLiteral("seeds"); }));
        QCOMPARE(view->listView(0)->listView()->model()->rowCount(), 2);
        QVERIFY(w.doc().isModified());
        // Ctrl+Z in the list undoes the list's change: the window leaves the key to it.
        w.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.frame.get()));
        QListView *list = view->listView(0)->listView();
        list->setFocus();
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
        QCOMPARE(helpMenu, (QStringList{QStringLiteral("&User Guide"), QStringLiteral("&Keyboard Shortcuts"), QString(),
                                        QStringLiteral("&About Quintor")}));

        QVERIFY(w.frame->RunCommand(Cmd::KeyboardShortcuts));
        auto *keys = w.frame->findChild<QDialog *>(QStringLiteral("ShortcutsDlg"));
        QVERIFY(keys);
        auto *table = keys->findChild<QTableWidget *>(QStringLiteral("ShortcutTable"));
        // Every key of the table, Redo, which only the keyword lists have, and the two mode keys.
        QCOMPARE(table->rowCount(), int(CommandLayout::keyBindings().size()) + 3);
        QStringList undoRow;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0)->text() == QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)) {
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
        const QVariant picture = guide->document()->resource(QTextDocument::ImageResource,
                                                             QUrl(QStringLiteral("docs/main-window-keywords.png")));
        QVERIFY(picture.isValid());

        const QString about = AboutText();
        QVERIFY(about.contains(QStringLiteral("libcurl")));
        QVERIFY(about.contains(QString::fromLatin1(qVersion())));
    }

    // Rows go to the clipboard as the list shows them (text and CSV), and to files through the
    // export writers; the user is told how many.
    void portfolioRowsCopyAndExport()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("gamma.net"), QStringLiteral("beta.org")});
        QTableView *list = w.frame->domainListView();
        selectRows(list, {0, 2});
        QVERIFY(w.frame->RunCommand(Cmd::CopySelectedRowsTab));
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        QVERIFY(mime->hasText());
        QCOMPARE(mime->text().count(QStringLiteral("\r\n")), 2);
        QVERIFY(mime->hasFormat(QStringLiteral("text/csv")));
        QCOMPARE(w.frame->messageText(), QStringLiteral("2 rows copied to the clipboard"));

        QTemporaryDir dir;
        QString offered;
        w.frame->setExportPathChooser([&](const QString &, const QString &start, const QString &) {
            offered = start;
            return dir.filePath(QStringLiteral("portfolio"));
        });
        QVERIFY(w.frame->RunCommand(Cmd::ExportAllCsv));
        QVERIFY(offered.endsWith(QStringLiteral(".csv")));
        QFile csv(dir.filePath(QStringLiteral("portfolio.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("alpha.com"));
        QVERIFY(w.frame->messageText().startsWith(QStringLiteral("3 rows written to ")));

        QVERIFY(w.frame->RunCommand(Cmd::ExportSelectedNames));
        QFile names(dir.filePath(QStringLiteral("portfolio.txt")));
        QVERIFY(names.open(QIODevice::ReadOnly));
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        const QString text = utf16.decode(names.readAll().mid(2));
        QVERIFY2(text.contains(QStringLiteral("alpha.com\r\n")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("gamma.net")));
    }

    // "New Project" asks under its own title, and nothing changes when it is cancelled.
    void newProjectAsksUnderItsOwnTitle()
    {
        Window w;
        QString title;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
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
        QCOMPARE(w.doc().GetProjectName(), before);
    }

    void finderDeleteAndCopyCommands()
    {
        Window w;
        w.frame->AddNamesToFinder(QStringLiteral("one.com\ntwo.com\nthree.com\nfour.com"), {});
        const CDomainFinderData &finder = w.doc().finder();
        QStringList records = finder.records();
        records[1] = QStringLiteral("two.com;;;Available;;;0;;;whois.example;;;;;;0;;;0;;;0;;;-;;;-;;;-;;;");
        records[3] = QStringLiteral("four.com;;;NA;;;0;;;whois.example;;;;;;0;;;0;;;0;;;-;;;-;;;-;;;");
        w.doc().edit().finder().setRecords(records);
        w.frame->SwitchMode(CMainFrame::DomainFinder);

        QVERIFY(w.frame->RunCommand(Cmd::CopyAvailableFinder));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("two.com\r\n"));
        QCOMPARE(w.frame->messageText(), QStringLiteral("1 name copied to the clipboard"));

        QTableView *list = w.frame->finderListView();
        selectRows(list, {0, 3});
        QVERIFY(w.frame->RunCommand(Cmd::CopySelectedNames));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one.com\r\nfour.com\r\n"));
        // The note outlives a tick of the engine.
        emit w.frame->engine()->tickHandled();
        QCOMPARE(w.frame->messageText(), QStringLiteral("2 names copied to the clipboard"));

        w.doc().setModified(false);
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(w.frame->RunCommand(Cmd::DeleteSelectedFinder));
        QCOMPARE(finder.size(), 2);
        QVERIFY(w.doc().isModified());
        QCOMPARE(list->model()->rowCount(), 2);

        w.doc().setModified(false);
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
        w.frame->AddNamesToFinder(QStringLiteral("one.com\nTwo.com\nthree.com"), {});
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        selectRows(w.frame->finderListView(), {0, 1});
        QVERIFY(w.frame->RunCommand(Cmd::AddToDomainPad));
        QCOMPARE(w.doc().domainPad(), (QStringList{QStringLiteral("one.com"), QStringLiteral("Two.com")}));
        // The pane's title counts the names at once, without a full refresh.
        QCOMPARE(w.frame->pane(PaneId::ScratchPad)->windowTitle(), QStringLiteral("Domain Scratch Pad (2)"));
        // A change made past the window reaches the pane too.
        QCOMPARE(w.doc().AddToDomainPad({QStringLiteral("TWO.COM"), QStringLiteral("three.com")}), 1);
        QCOMPARE(w.doc().domainPad().size(), 3);
        QCOMPARE(w.frame->pane(PaneId::ScratchPad)->windowTitle(), QStringLiteral("Domain Scratch Pad (3)"));
        w.doc().ClearDomainPad();
        QCOMPARE(w.frame->pane(PaneId::ScratchPad)->windowTitle(), QStringLiteral("Domain Scratch Pad"));
    }

    // A click on the queue count opens "Lookup Some"; kinds that cannot be looked up are
    // shown greyed out there, with the reason.
    void queueCountOpensLookupSome()
    {
        Window w;
        QCOMPARE(w.frame->AddNamesToManager(QStringLiteral("one.com"), {}), 1);
        auto *pane = w.frame->findChild<QLabel *>(QStringLiteral("StatusPane%1").arg(PaneId::Queue));
        QVERIFY(pane);
        QString opened;
        QStringList enabledRows;
        QStringList greyedRows;
        QString alexaTip;
        QString reasons;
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
        QTest::mouseClick(pane, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("LookupDlg"));
        QCOMPARE(enabledRows,
                 (QStringList{QStringLiteral("Domain Whois"), QStringLiteral("Ping"), QStringLiteral("DNS"),
                              QStringLiteral("Http"), QStringLiteral("Google Links"), QStringLiteral("Bing Links"),
                              QStringLiteral("MX")}));
        // Each greyed row says why: its service has no address.
        QCOMPARE(greyedRows, (QStringList{QStringLiteral("Alexa"), QStringLiteral("Google PR"),
                                          QStringLiteral("Yahoo Links"), QStringLiteral("US Tm")}));
        QVERIFY2(alexaTip.contains(QStringLiteral("\"Alexa Data Host\"")), qPrintable(alexaTip));
        QVERIFY(reasons.contains(QStringLiteral("US Tm: ")));
    }

    // Tools > Setup Alerts and Setup Autoscan: what was switched in the dialogs is what the
    // monitor runs with once they close, and the list highlights with the new expiry days.
    void alertSettingsReachTheMonitorWhenTheDialogsClose()
    {
        Window w;
        QVERIFY(!w.frame->engine()->automatic().dns);
        // The dialog asks the keyring for the password while it is built: wait until it is up.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&poll] {
            if (auto *dialog = qobject_cast<CAlertsSetupDlg *>(QApplication::activeModalWidget())) {
                poll.stop();
                dialog->gridItem(QStringLiteral("DNS / IP Check"))->setCheckState(1, Qt::Checked);
                dialog->SetGridValue(QStringLiteral("DNS Interval (min)"), QStringLiteral("120"));
                dialog->closeButton()->click();
            } else if (auto *entry = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                entry->setIntValue(45);
                entry->accept();
            }
        });
        poll.start();
        QVERIFY(w.frame->RunCommand(Cmd::SetupAlerts));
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
        file.write("first.com\r\nsecond.net\r\nfirst.com\r\nbareword\r\n");
        file.close();
        // Imports tick no TLDs: a word without a dot adds nothing.
        QCOMPARE(w.frame->ImportFile(path, false), 2);
        QCOMPARE(w.doc().domains().GetSize(), 2);
        QCOMPARE(w.frame->ImportFile(path, true), 2);
        QCOMPARE(w.doc().finder().size(), 2);
        QCOMPARE(w.frame->ImportFile(dir.filePath(QStringLiteral("missing.txt")), true), 0);
    }

    void lookupCommandsQueueTheChosenRows()
    {
        Window w({QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com")});
        CLookupEngine *engine = w.frame->engine();
        QTableView *list = w.frame->domainListView();
        w.frame->UpdateCommandStates();
        QVERIFY(!w.frame->action(Cmd::LookupSelected)->isEnabled());
        QVERIFY(w.frame->action(Cmd::LookupAll)->isEnabled());
        selectRows(list, {1});
        QVERIFY(w.frame->RunCommand(Cmd::LookupSelected));
        QCOMPARE(engine->queue().size(), 1);
        QVERIFY(engine->queue().at(0).startsWith(QStringLiteral("whois::b.com::")));
        engine->RemoveFromLookupQueue(QStringLiteral("all"));
        QVERIFY(w.frame->RunCommand(Cmd::LookupAll));
        QCOMPARE(engine->queue().size(), 3);
        QCOMPARE(w.frame->statusPaneText(PaneId::Queue), QStringLiteral("Queue: 3"));
        w.frame->UpdateCommandStates();
        QVERIFY(w.frame->action(Cmd::StopSome)->isEnabled());
        engine->RemoveFromLookupQueue(QStringLiteral("all"));

        // Write-protected rows are left out of every lookup.
        selectRows(list, {0});
        QVERIFY(w.frame->RunCommand(Cmd::SetWriteProtect));
        QCOMPARE(w.frame->domainListModel()->GetDisplayText(0, 0), QStringLiteral("[1]"));
        QVERIFY(w.frame->RunCommand(Cmd::LookupAll));
        QCOMPARE(engine->queue().size(), 2);
        QVERIFY(!engine->IsQueued(QStringLiteral("whois::a.com")));
        selectRows(list, {0});
        QVERIFY(w.frame->RunCommand(Cmd::UnsetWriteProtect));
        QCOMPARE(w.frame->domainListModel()->GetDisplayText(0, 0), QStringLiteral("1"));
    }

    void serverSetupExplainsWhyNothingOpens()
    {
        Window w({QStringLiteral("alpha.com"), QStringLiteral("beta.com")});
        QTableView *list = w.frame->domainListView();
        w.frame->UpdateCommandStates();
        QVERIFY(!w.frame->action(Cmd::WhoisSetupServer)->isEnabled()); // no focused row yet
        list->setCurrentIndex(list->model()->index(0, 1));
        w.frame->UpdateCommandStates();
        QVERIFY(w.frame->action(Cmd::WhoisSetupServer)->isEnabled());
        QVERIFY(w.frame->RunCommand(Cmd::WhoisSetupServer));
        QCOMPARE(m_prompt->messages.last(),
                 QStringLiteral("This domain has not been looked up yet.\nYou can do an 'advanced settings' only after "
                                "doing a whois lookup."));
        // A row answered by its registry's own server has no separate server to set up.
        w.doc().edit().domains().SetString(w.rowOf(QStringLiteral("beta.com")), Col::WhoisServer,
                                           GetWhoisServerForDomain(QStringLiteral("beta.com")).toUpper());
        list->setCurrentIndex(list->model()->index(1, 1));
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
        QVERIFY(w.frame->RunCommand(32802)); // a view with the "Registrar" column
        const int registrarColumn = 2;
        QCOMPARE(model->headerData(registrarColumn, Qt::Horizontal).toString(), QStringLiteral("Registrar"));
        // Reverse the display so that display positions and table rows differ.
        model->SortByHeader(1, false);
        QCOMPARE(model->GetDisplayText(0, 1), QStringLiteral("c.com"));
        selectRows(list, {0, 1});
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

        w.frame->engine()->StoreWhoisResult(QStringLiteral("a.com"),
                                            QStringLiteral("Domain Name: A.COM\nRegistrar: Example Registrar\n"),
                                            GetWhoisServerForDomain(QStringLiteral("a.com")));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 2); // a.com is shown last
        QCOMPARE(model->GetDisplayText(2, registrarColumn), QStringLiteral("Example Registrar"));
        QCOMPARE(selectedRows(list), (QList<int>{0, 1}));
    }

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
        if (prevent >= 0)
            Setting::PreventHiddenDataPanel.set(prevent);
        {
            CMainFrame frame;
            frame.resize(900, 700);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            frame.outerSplitter()->setCollapsible(1, true);
            frame.outerSplitter()->setSizes({600, 0});
            QCOMPARE(frame.outerSplitter()->sizes().at(1), 0);
            QVERIFY(frame.close());
        }
        CMainFrame again;
        again.resize(900, 700);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        const QList<int> sizes = again.outerSplitter()->sizes();
        if (restored) {
            QVERIFY(sizes.at(0) > 0 && sizes.at(1) > 0);
            QVERIFY(qAbs(sizes.at(0) - sizes.at(1)) <= 1);
        } else {
            QCOMPARE(sizes.at(1), 0);
        }
    }

    void datePickerAndQuickHelpPanes()
    {
        Window w;
        QVERIFY(w.frame->isPaneClosed(PaneId::DatePicker));
        QVERIFY(w.frame->RunCommand(Cmd::ToggleDatePicker));
        QVERIFY(!w.frame->isPaneClosed(PaneId::DatePicker));
        QVERIFY(w.frame->RunCommand(Cmd::ToggleDatePicker));
        QVERIFY(w.frame->isPaneClosed(PaneId::DatePicker));

        // The help pane shows the topic of the mode in use.
        QVERIFY(w.frame->RunCommand(Cmd::ShowHelp));
        QCOMPARE(w.frame->quickHelp()->topic(), QStringLiteral("domain manager"));
        w.frame->SwitchMode(CMainFrame::DomainFinder);
        QCOMPARE(w.frame->quickHelp()->topic(), QStringLiteral("domain finder"));
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
    QStringList m_opened;
};

QUINTOR_TEST(TestWindowCommands)
#include "test_window_commands.moc"
