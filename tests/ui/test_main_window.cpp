/*
 * Drives CMainFrame end to end under temporary roots and a scripted prompt that records questions,
 * messages and confirm buttons and gives answers from a list. The tests cover which project opens
 * at start-up under each MainFrameOptions and setting, saving an untitled project, emergency
 * saves, autosave recovery copies, and pane states kept per mode in profile sections. They also
 * cover window geometry, ribbon folding, the lookup queue pane's model, and the stop-all and exit
 * confirmations. Most tests save projects with SaveProject, build a frame and call StartUp before
 * checking. One test starts the built program as a separate process.
 */
#include "test_main.h"

#include "scripted_prompt.h"
#include "project_fixtures.h"
#include "temp_roots.h"

#include "data/document.h"
#include "lookup/lookup_engine.h"
#include "lookup/lookup_queue.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/command_table.h"
#include "ui/lookup_queue_pane.h"
#include "ui/main_window.h"
#include "ui/ribbon_page.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace quintor;

namespace {

// Start-up options that take nothing from the last session.
const MainFrameOptions kFreshStart{.pso = true, .cbso = true, .dlo = true};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // The prompt is made after the roots and dropped before them in cleanup, the reverse order.
    void init()
    {
        m_roots = std::make_unique<quintor::test::TempRoots>();
        m_prompt = std::make_unique<quintor::test::ScriptedPrompt>();
    }

    void cleanup()
    {
        m_prompt.reset();
        m_roots.reset();
    }

    // SaveProject also makes the file the most recent one, so a frame with default options opens
    // it at StartUp without showing any message.
    void reopensLastProjectAtStartUp()
    {
        const QString file = quintor::test::SaveProject(QStringLiteral("Alpha"), {QStringLiteral("one.com")});
        QVERIFY(!file.isEmpty());
        QCOMPARE(RecentFiles().value(0), file);

        CMainFrame frame;
        frame.StartUp();
        QCOMPARE(frame.document()->pathName(), file);
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Manager: Alpha"));
        QVERIFY(frame.isVisible());
        QVERIFY(m_prompt->messages.isEmpty());
    }

    // The project opened last is the one the next start opens, not the one opened
    // automatically at this start.
    void nextStartOpensTheProjectOpenedLast()
    {
        // Beta is saved second and is therefore what the first start opens. Opening Alpha by hand
        // must make Alpha what the next start opens, and close() has to succeed for that choice to
        // be kept.
        const QString alpha = quintor::test::SaveProject(QStringLiteral("Alpha"), {QStringLiteral("one.com")});
        const QString beta = quintor::test::SaveProject(QStringLiteral("Beta"), {QStringLiteral("two.com")});
        QVERIFY(!alpha.isEmpty() && !beta.isEmpty());
        {
            CMainFrame frame;
            frame.StartUp();
            QCOMPARE(frame.document()->pathName(), beta);
            QVERIFY(frame.OpenProjectFile(alpha));
            QCOMPARE(frame.document()->pathName(), alpha);
            QVERIFY(frame.close());
        }
        CMainFrame again;
        again.StartUp();
        QCOMPARE(again.document()->pathName(), alpha);
    }

    // "Save changes to Untitled?" answered Yes asks for a name and saves; cancelling the
    // name keeps the window and the changes.
    void savingAnUntitledProjectAsksForItsName()
    {
        // kFreshStart gives an untitled document; AddNamesToManager returns 1 for the one name
        // added and marks the document modified.
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        QCOMPARE(frame.AddNamesToManager(QStringLiteral("kept.com"), {}), 1);
        QVERIFY(frame.document()->isModified());

        QString asked;
        // An asker that returns an empty name counts as cancelling: SaveModified returns false and
        // the changes stay. Each SaveModified call takes one Yes from the scripted answers.
        frame.document()->setProjectNameAsker([&asked] {
            asked = QStringLiteral("asked");
            return QString();
        });
        m_prompt->answers << Prompt::Yes;
        QVERIFY(!frame.document()->SaveModified());
        QCOMPARE(asked, QStringLiteral("asked"));
        QVERIFY(frame.document()->isModified());

        // An asker that returns a name saves the project under that name and writes the file to
        // disk.
        frame.document()->setProjectNameAsker([] { return QStringLiteral("Named"); });
        m_prompt->answers << Prompt::Yes;
        QVERIFY(frame.document()->SaveModified());
        QVERIFY(!frame.document()->isModified());
        QCOMPARE(frame.document()->GetProjectName(), QStringLiteral("Named"));
        QVERIFY(QFileInfo::exists(frame.document()->pathName()));
    }

    // Ended from outside: a project with a file is saved to it; an untitled document goes
    // to the recovery copy, which the next start offers and restores.
    void endingFromOutsideKeepsTheWork()
    {
        // A project with a file: EmergencySave writes the added name to that file and the close
        // then asks nothing, so reopening the file finds both domains.
        const QString file = quintor::test::SaveProject(QStringLiteral("Kept"), {QStringLiteral("one.com")});
        {
            CMainFrame frame;
            frame.StartUp();
            QCOMPARE(frame.AddNamesToManager(QStringLiteral("two.com"), {}), 1);
            QVERIFY(frame.EmergencySave());
            QVERIFY(frame.close());
            QVERIFY(m_prompt->questions.isEmpty());
        }
        CVelmarDoc reopened;
        QVERIFY(reopened.OpenProject(file));
        QCOMPARE(reopened.domains().GetSize(), 2);

        {
            CMainFrame frame(kFreshStart);
            frame.StartUp();
            QCOMPARE(frame.AddNamesToManager(QStringLiteral("draft.com"), {}), 1);
            QVERIFY(frame.EmergencySave());
            QVERIFY(frame.close());
        }
        // An empty path asks for the untitled document's recovery copy; a valid time means the
        // copy exists.
        QVERIFY(CVelmarDoc::RecoveryCopyTime(QString()).isValid());
        CMainFrame again(kFreshStart);
        m_prompt->answers << Prompt::Yes;
        // The next fresh start asks exactly one question about the recovery copy. Yes restores
        // draft.com into a still-modified document.
        again.StartUp();
        QCOMPARE(m_prompt->questions.size(), 1);
        QVERIFY(m_prompt->questions.first().contains(QStringLiteral("recovery copy")));
        QCOMPARE(again.document()->domains().GetSize(), 1);
        QVERIFY(again.document()->domains().FindDomainRow(QStringLiteral("draft.com")) >= 0);
        QVERIFY(again.document()->isModified());
        // Cleared so the restored changes are not left pending when the frame is destroyed at the
        // end of the test.
        again.document()->setModified(false);
    }

    // The autosave writes the recovery copy of a modified project; declining it at the next
    // open discards it, and a normal save removes it.
    void autosaveCopyIsOfferedThenGone()
    {
        // Autosave writes a recovery copy of the modified project and FileSave removes it. A
        // second autosave followed by dropping the frame unsaved leaves the copy behind. At the
        // next start the No answer declines it: the saved file opens with its two domains,
        // three.com is lost, and the copy is gone.
        const QString file = quintor::test::SaveProject(QStringLiteral("Auto"), {QStringLiteral("one.com")});
        {
            CMainFrame frame;
            frame.StartUp();
            QCOMPARE(frame.AddNamesToManager(QStringLiteral("two.com"), {}), 1);
            frame.Autosave();
            QVERIFY(CVelmarDoc::RecoveryCopyTime(file).isValid());
            // A save makes the copy needless.
            QVERIFY(frame.RunCommand(Cmd::FileSave));
            QVERIFY(!CVelmarDoc::RecoveryCopyTime(file).isValid());
            QCOMPARE(frame.AddNamesToManager(QStringLiteral("three.com"), {}), 1);
            frame.Autosave();
            frame.document()->setModified(false); // as if the program had been killed
        }
        QVERIFY(CVelmarDoc::RecoveryCopyTime(file).isValid());
        CMainFrame again;
        m_prompt->answers << Prompt::No;
        again.StartUp();
        QCOMPARE(again.document()->domains().GetSize(), 2);
        QVERIFY(!CVelmarDoc::RecoveryCopyTime(file).isValid());
    }

    // SIGTERM ends the desktop program through its event loop (it saves first), not by the
    // signal's default death.
    void terminateSignalEndsTheProgramCleanly()
    {
        // Starts the built program with the offscreen platform and this test's config root. The
        // appearance of the settings file, awaited for up to 30 seconds, marks the point after
        // which a signal waits for the event loop. terminate() then sends SIGTERM, and a normal
        // exit with code 0 is expected.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUINTOR_BIN_DIR "/quintor"),
                {QStringLiteral("--config"), m_roots->configRoot(), QStringLiteral("init")});
        QVERIFY(p.waitForStarted());
        // The program writes its settings at start; from then on a signal waits for its loop.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_roots->settingsDir() + QStringLiteral("/Quintor.json")), 30000);
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // kFreshStart opens nothing even though a project was saved, leaving an untitled caption.
    void initSkipsLastProject()
    {
        QVERIFY(!quintor::test::SaveProject(QStringLiteral("Alpha"), {}).isEmpty());
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        QVERIFY(frame.document()->pathName().isEmpty());
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Manager: Untitled"));
    }

    // With EnableAutoDocLoad set to 0, default options also open nothing.
    void autoDocLoadOffSkipsLastProject()
    {
        QVERIFY(!quintor::test::SaveProject(QStringLiteral("Alpha"), {}).isEmpty());
        Setting::EnableAutoDocLoad.set(0);
        CMainFrame frame;
        frame.StartUp();
        QVERIFY(frame.document()->pathName().isEmpty());
    }

    // Alpha is saved last, yet the file named in the options is the one opened.
    void namedFileWinsOverLastProject()
    {
        const QString beta = quintor::test::SaveProject(QStringLiteral("Beta"), {});
        QVERIFY(!quintor::test::SaveProject(QStringLiteral("Alpha"), {}).isEmpty());
        MainFrameOptions info;
        info.fileName = beta;
        CMainFrame frame(info);
        frame.StartUp();
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Manager: Beta"));
    }

    // A most-recent entry pointing at a missing file opens nothing and shows no message.
    void missingLastProjectOpensNothingSilently()
    {
        writeProfileString(ProjectProfile::RecentFiles, QStringLiteral("File1"),
                           m_roots->dataRoot() + QStringLiteral("/Gone/Gone.qtr5"));
        CMainFrame frame;
        frame.StartUp();
        QVERIFY(frame.document()->pathName().isEmpty());
        QVERIFY(m_prompt->messages.isEmpty());
    }

    // Before StartUp the panes show NA placeholders and the message pane shows "Ready"; after it
    // they count the project's three domains and an empty queue.
    void statusBarBeforeAndAfterProject()
    {
        QVERIFY(!quintor::test::SaveProject(QStringLiteral("Alpha"), {QStringLiteral("one.com"), QStringLiteral("two.net"),
                                                      QStringLiteral("three.org")})
                     .isEmpty());
        CMainFrame frame;
        QCOMPARE(frame.statusPaneText(PaneId::Database), QStringLiteral("DB: NA"));
        QCOMPARE(frame.statusPaneText(PaneId::Total), QStringLiteral("Total: NA"));
        QCOMPARE(frame.statusPaneText(PaneId::Display), QStringLiteral("Display: NA"));
        QCOMPARE(frame.statusPaneText(PaneId::Queue), QStringLiteral("Queue: NA"));
        QCOMPARE(frame.statusPaneText(PaneId::Connections), QStringLiteral("W:0 D:0 H:0 P:0"));
        QCOMPARE(frame.messageText(), QStringLiteral("Ready"));

        frame.StartUp();
        QCOMPARE(frame.statusPaneText(PaneId::Database), QStringLiteral("DB: Flat File"));
        QCOMPARE(frame.statusPaneText(PaneId::Total), QStringLiteral("Total: 3"));
        QCOMPARE(frame.statusPaneText(PaneId::Display), QStringLiteral("Display: 3"));
        QCOMPARE(frame.statusPaneText(PaneId::Queue), QStringLiteral("Queue: 0"));
        QCOMPARE(frame.statusPaneText(PaneId::Connections), QStringLiteral("W:0 D:0 H:0 P:0"));

        // The Domain Finder counts its own list.
        frame.document()->edit().finder().InsertName(QStringLiteral("fresh.com"));
        frame.SwitchMode(CMainFrame::DomainFinder);
        QCOMPARE(frame.statusPaneText(PaneId::Total), QStringLiteral("Total: 1"));
        QCOMPARE(frame.statusPaneText(PaneId::Display), QStringLiteral("Display: 1"));
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Finder: Alpha"));
    }

    // Each mode keeps its own pane states. Switching from mode 0 writes them to ModeSection0: the
    // queue open (0), the pad closed by TogglePad (1) and the category pane closed (1). Switching
    // back reopens the queue and keeps the pad closed.
    void modeSwitchClosesAndReopensPanes()
    {
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        QVERIFY(!frame.isPaneClosed(PaneId::LookupQueue));
        QVERIFY(!frame.isPaneClosed(PaneId::ScratchPad));
        QVERIFY(frame.isPaneClosed(PaneId::Help));
        QVERIFY(frame.RunCommand(Cmd::TogglePad));
        QVERIFY(frame.isPaneClosed(PaneId::ScratchPad));

        // Choosing the ribbon tab switches the mode.
        frame.ribbonTabs()->setCurrentIndex(CMainFrame::Keywords);
        QCOMPARE(frame.mode(), int(CMainFrame::Keywords));
        QVERIFY(frame.isPaneClosed(PaneId::LookupQueue));
        QVERIFY(frame.isPaneClosed(PaneId::ScratchPad));
        QCOMPARE(profileInt(FrameProfile::ModeSection0, FrameProfile::QueueClosedKey, -1), 0);
        QCOMPARE(profileInt(FrameProfile::ModeSection0, FrameProfile::PadClosedKey, -1), 1);
        QCOMPARE(profileInt(FrameProfile::ModeSection0, FrameProfile::CategoryClosedKey, -1), 1);

        frame.SwitchMode(CMainFrame::DomainManager);
        QCOMPARE(frame.ribbonTabs()->currentIndex(), int(CMainFrame::DomainManager));
        QVERIFY(!frame.isPaneClosed(PaneId::LookupQueue));
        QVERIFY(frame.isPaneClosed(PaneId::ScratchPad));
    }

    // The finder's states go to ModeSection1: closing the queue there does not close it in the
    // manager, and it is closed again on return to the finder.
    void finderModeKeepsItsOwnPaneStates()
    {
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        frame.SwitchMode(CMainFrame::DomainFinder);
        QVERIFY(frame.RunCommand(Cmd::ToggleQueue));
        QVERIFY(frame.isPaneClosed(PaneId::LookupQueue));
        frame.SwitchMode(CMainFrame::DomainManager);
        QCOMPARE(profileInt(FrameProfile::ModeSection1, FrameProfile::QueueClosedKey, -1), 1);
        QVERIFY(!frame.isPaneClosed(PaneId::LookupQueue));
        frame.SwitchMode(CMainFrame::DomainFinder);
        QVERIFY(frame.isPaneClosed(PaneId::LookupQueue));
    }

    // The first window takes most of the screen; the next start puts it back where it was left.
    void windowGeometryIsRestored()
    {
        // Without pso the layout is remembered. The first window must be at least seven tenths of
        // the available width (1344 of 1920) or at least 800 px, and must fit the screen; the
        // 700x500 size set before closing must come back at the next start.
        const MainFrameOptions remembering{.cbso = true, .dlo = true};
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        {
            CMainFrame frame(remembering);
            frame.StartUp();
            QVERIFY2(frame.width() >= area.width() * 7 / 10 || frame.width() >= 800,
                     qPrintable(QStringLiteral("%1 of %2").arg(frame.width()).arg(area.width())));
            QVERIFY(frame.width() <= area.width() && frame.height() <= area.height());
            frame.setGeometry(QRect(area.topLeft() + QPoint(40, 30), QSize(700, 500)));
            QVERIFY(frame.close());
        }
        CMainFrame again(remembering);
        again.StartUp();
        QCOMPARE(again.size(), QSize(700, 500));
        again.close();
    }

    // The command row fits the window: groups that do not fit fold into one drop-down button
    // each, and every command stays reachable; widening the window unfolds them again.
    void commandRowFitsTheWindow()
    {
        // The frame is sized 1400, then 900, then 1400 wide, and both modes are checked at each
        // size. pageFits requires the right edge of every visible direct child to lie inside the
        // page, and the page's right edge to lie inside the frame.
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        auto pageFits = [&frame](const CRibbonPage *page) {
            int right = 0;
            for (const QWidget *child : page->findChildren<QWidget *>()) {
                if (child->isVisibleTo(page) && child->parentWidget() == page)
                    right = std::max(right, child->geometry().right());
            }
            return right < page->width() && page->mapTo(&frame, QPoint(page->width(), 0)).x() <= frame.width();
        };
        QList<int> foldedAtFullWidth;
        for (const QSize size : {QSize(1400, 900), QSize(900, 700), QSize(1400, 900)}) {
            frame.resize(size);
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            QApplication::processEvents();
            for (int mode : {CMainFrame::DomainManager, CMainFrame::DomainFinder}) {
                frame.SwitchMode(mode);
                QApplication::processEvents();
                // Every layout tab has its page whichever mode is current; the page is found by
                // the mode number in its object name.
                QCOMPARE(frame.findChildren<CRibbonPage *>().size(), int(CommandLayout::ribbonLayout().size()));
                const auto *page = frame.findChild<CRibbonPage *>(QStringLiteral("RibbonPage%1").arg(mode));
                QVERIFY(page && page->isVisible());
                QVERIFY2(pageFits(page), qPrintable(QStringLiteral("%1 wide").arg(size.width())));
                // Each command: a button of its own, or an entry of its folded group's menu.
                const CommandLayout::Tab &tab = CommandLayout::ribbonLayout().at(size_t(mode));
                for (int g = 0; g < page->groupCount(); ++g) {
                    for (int id : tab.groups.at(size_t(g)).ids) {
                        QAction *act = frame.action(id);
                        QVERIFY(act);
                        // foldedButton(g) is queried for every group, folded or not, so each group
                        // must have one with a menu.
                        const bool inMenu = page->foldedButton(g)->menu()->actions().contains(act);
                        bool onButton = false;
                        for (const QToolButton *button : page->findChildren<QToolButton *>())
                            onButton = onButton || (button->defaultAction() == act && button->isVisibleTo(page));
                        QVERIFY2(page->isGroupFolded(g) ? inMenu : onButton, tab.groups.at(size_t(g)).title);
                    }
                }
            }
            frame.SwitchMode(CMainFrame::DomainManager);
            QList<int> folded;
            const auto *page = frame.findChild<CRibbonPage *>(QStringLiteral("RibbonPage0"));
            for (int g = 0; g < page->groupCount(); ++g) {
                if (page->isGroupFolded(g))
                    folded << g;
            }
            // The first 1400 pass records the folded groups and the second must match it, which
            // shows that widening unfolds them again; the 900 pass must fold more groups.
            if (size.width() == 1400 && foldedAtFullWidth.isEmpty())
                foldedAtFullWidth = folded;
            else if (size.width() == 1400)
                QCOMPARE(folded, foldedAtFullWidth);
            else
                QVERIFY(folded.size() > foldedAtFullWidth.size());
            // The mode's primary groups (adding names, lookups) keep their buttons at 1400.
            if (size.width() == 1400) {
                for (int g = 0; g < page->groupCount(); ++g) {
                    const CommandLayout::Group &group = CommandLayout::ribbonLayout().at(0).groups.at(size_t(g));
                    QVERIFY2(!group.primary || !page->isGroupFolded(g), group.title);
                }
            }
        }
    }

    // The first arrangement leaves the list the main area: the side pane takes a fifth of the
    // width at most and the list most of the height.
    void listIsTheMainAreaTheFirstTime()
    {
        // A remembering frame with nothing saved yet gets the first arrangement; QTRY waits for
        // the layout to settle after exposure.
        CMainFrame frame(MainFrameOptions{.cbso = true, .dlo = true});
        frame.StartUp();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_VERIFY(frame.domainListView()->height() >
                    frame.findChild<QWidget *>(QStringLiteral("DetailView"))->height());
        // The 10 px allows for borders and splitter handles around a fifth of the width.
        QVERIFY(frame.pane(PaneId::LookupQueue)->width() <= frame.width() / 5 + 10);
        QVERIFY(frame.domainListView()->width() > frame.width() / 2);
    }

    void queuePaneTellsItsItemsInWords()
    {
        Setting::PollInterval.set(500);
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        // The model tester checks the queue model stays consistent through the inserts and
        // removals below and reports through QtTest.
        QAbstractItemModelTester tester(frame.queueList()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        CLookupEngine *engine = frame.engine();
        engine->setPaused(true); // the items stay where they are
        engine->AddToLookupQueue(LookupKind::HomePage, QStringLiteral("example.com"), QString(), false);
        engine->AddToLookupQueue(LookupKind::Dns, QStringLiteral("example.net"), QString(), false);
        engine->AddToLookupQueue(LookupKind::Avail, QStringLiteral("shop.com"), QStringLiteral("dns"), false);
        engine->AddToLookupQueue(LookupKind::Whois, QStringLiteral("shop.com"), QStringLiteral("whois.example.test"),
                                 false);

        // Each item in words; the tip keeps the item as the queue holds it.
        QAbstractItemModel *model = frame.queueList()->model();
        // QTRY is used because the model catches up with the queue some time after
        // AddToLookupQueue.
        QTRY_COMPARE(model->rowCount(), 4);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Queued lookup"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Home page check \u2014 example.com"));
        // The tooltip shows the entry as queued: the home page kind is stored as "VELM_NOHCW" and
        // the empty param leaves a trailing "::".
        QCOMPARE(model->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("VELM_NOHCW::example.com::"));
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("DNS check \u2014 example.net"));
        QCOMPARE(model->index(2, 1).data().toString(),
                 QStringLiteral("Availability check \u2014 shop.com (DNS first)"));
        QCOMPARE(model->index(3, 1).data().toString(),
                 QStringLiteral("Whois lookup \u2014 shop.com (at whois.example.test)"));
        QCOMPARE(frame.statusPaneText(PaneId::Queue), QStringLiteral("Queue: 4"));
        // While lookups are paused the connections pane shows that state instead of its counts.
        QCOMPARE(frame.statusPaneText(PaneId::Connections), QStringLiteral("Lookups Paused"));
        // StopAll is enabled only while something is queued, as the empty case below shows.
        QVERIFY(frame.action(Cmd::StopAll)->isEnabled());

        // "all" makes the engine empty the whole queue.
        engine->RemoveFromLookupQueue(QStringLiteral("all"));
        QTRY_COMPARE(model->rowCount(), 0);
        QCOMPARE(frame.statusPaneText(PaneId::Queue), QStringLiteral("Queue: 0"));
        QVERIFY(!frame.action(Cmd::StopAll)->isEnabled());
    }

    void stopAllAsksFirst()
    {
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        frame.engine()->setPaused(true);
        frame.engine()->AddToLookupQueue(LookupKind::Whois, QStringLiteral("example.com"), QString(), false);
        // Refreshes the command states so StopAll is enabled for the newly queued item; RunCommand
        // returns false for a disabled command.
        frame.UpdateCommandStates();

        // No leaves the queue alone; Yes empties it. Each run asks StopAllQuestion once, so two
        // questions are on record when the last, disabled run asks nothing.
        m_prompt->answers = {Prompt::No};
        QVERIFY(frame.RunCommand(Cmd::StopAll));
        QCOMPARE(m_prompt->questions, QStringList{EngineText::StopAllQuestion});
        QCOMPARE(frame.engine()->queue().size(), 1);

        m_prompt->answers = {Prompt::Yes};
        QVERIFY(frame.RunCommand(Cmd::StopAll));
        QCOMPARE(frame.engine()->queue().size(), 0);
        QCOMPARE(frame.statusPaneText(PaneId::Queue), QStringLiteral("Queue: 0"));
        // Nothing queued: the command is disabled and does not ask.
        QVERIFY(!frame.RunCommand(Cmd::StopAll));
        QCOMPARE(m_prompt->questions.size(), 2);
    }

    void exitDuringLookupsOffersStopAndQuit()
    {
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        frame.engine()->setPaused(true);
        frame.engine()->AddToLookupQueue(LookupKind::Whois, QStringLiteral("example.com"), QString(), false);

        // With lookups queued, close() asks SureToQuit through a confirm with a StopAndQuit
        // button. Cancel keeps the window and the queue every time it is answered.
        m_prompt->answers = {Prompt::Cancel};
        QVERIFY(!frame.close());
        QVERIFY(m_prompt->messages.isEmpty());
        QCOMPARE(m_prompt->questions, QStringList{EngineText::SureToQuit});
        QCOMPARE(m_prompt->confirmButtons, QStringList{EngineText::StopAndQuit});
        QVERIFY(frame.isVisible());
        QCOMPARE(frame.engine()->queue().size(), 1);

        m_prompt->answers = {Prompt::Cancel};
        QVERIFY(!frame.close());
        QCOMPARE(frame.engine()->queue().size(), 1);

        // Yes empties the queue and closes, and the window layout is saved on the way out.
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(frame.close());
        QCOMPARE(frame.engine()->queue().size(), 0);
        QVERIFY(m_prompt->messages.isEmpty());
        QVERIFY(!Setting::LayoutState.get().isEmpty());
    }

    void idleWindowClosesWithoutQuestions()
    {
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        QVERIFY(frame.close());
        QVERIFY(m_prompt->messages.isEmpty());
        QVERIFY(m_prompt->questions.isEmpty());
    }

    // The first frame moves Help to the bottom and saves that layout on close. With dlo alone the
    // saved area comes back. With pso added the saved layout is skipped and Help sits in its
    // default right area.
    void paneLayoutRestoredUnlessPso()
    {
        {
            CMainFrame frame(kFreshStart);
            frame.StartUp();
            QDockWidget *help = frame.pane(PaneId::Help);
            QCOMPARE(frame.dockWidgetArea(help), Qt::RightDockWidgetArea);
            frame.addDockWidget(Qt::BottomDockWidgetArea, help);
            QVERIFY(frame.close());
        }
        {
            CMainFrame frame(MainFrameOptions{.dlo = true});
            QCOMPARE(frame.dockWidgetArea(frame.pane(PaneId::Help)), Qt::BottomDockWidgetArea);
            QVERIFY(frame.isPaneClosed(PaneId::Help)); // the quick help always starts hidden
        }
        {
            CMainFrame frame(MainFrameOptions{.pso = true, .dlo = true});
            QCOMPARE(frame.dockWidgetArea(frame.pane(PaneId::Help)), Qt::RightDockWidgetArea);
        }
    }

    void worksWithoutTray()
    {
        CMainFrame frame(kFreshStart);
        // A tray icon exists only when the system offers a tray; without one, SendToTray fails.
        QCOMPARE(frame.trayIcon() == nullptr, !QSystemTrayIcon::isSystemTrayAvailable());
        if (!frame.trayIcon())
            QVERIFY(!frame.RunCommand(Cmd::SendToTray));
    }

    // ChangeLog is enabled only when kChangeLogFile exists next to the open project's file.
    // Creating the file changes nothing until UpdateCommandStates runs.
    void changeLogCommandNeedsTheLogFile()
    {
        const QString file = quintor::test::SaveProject(QStringLiteral("Alpha"), {});
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        QVERIFY(!frame.action(Cmd::ChangeLog)->isEnabled());
        QVERIFY(frame.OpenProjectFile(file));
        QVERIFY(!frame.action(Cmd::ChangeLog)->isEnabled());
        QFile log(QFileInfo(file).absolutePath() + QLatin1Char('/') + kChangeLogFile);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        frame.UpdateCommandStates();
        QVERIFY(frame.action(Cmd::ChangeLog)->isEnabled());
    }

private:
    // Temporary roots of the running test, made in init and dropped in cleanup after the prompt.
    std::unique_ptr<quintor::test::TempRoots> m_roots;
    // Scripted prompt whose answers, questions, messages and confirm buttons the tests set and
    // read.
    std::unique_ptr<quintor::test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestMainWindow)
#include "test_main_window.moc"
