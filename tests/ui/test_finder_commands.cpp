/*
 * Tests the add-domains dialog and the main frame's Domain Finder commands. Each test makes its
 * own temporary roots and a scripted prompt that gives answers and records the messages and
 * questions shown. The dialog test shows that bare words need a chosen TLD and that the TLD marks
 * are kept. The frame test adds names, queues lookups for all or for the selected names with the
 * engine paused, and deletes all names once the prompt says yes.
 */
#include "data/document.h"
#include "lookup/lookup_engine.h"
#include "platform/settings_tree.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"
#include "ui/add_domains_dlg.h"
#include "ui/main_window.h"
#include "ui/tld_picker.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTableView>

using namespace quintor;

class TestFinderCommands : public QObject
{
    Q_OBJECT

private slots:
    void addDomainsDialogNeedsATldForBareWords()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CAddDomainsDlg dlg;
        QVERIFY(dlg.tldPicker()->count() > 5);
        QCOMPARE(dlg.tldPicker()->tldAt(0), QStringLiteral("com"));
        dlg.namesEdit()->setPlainText(QStringLiteral("shop"));
        // With a bare word and no TLD checked, accept() keeps the dialog open and shows exactly
        // one message.
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Rejected)); // still open
        QCOMPARE(prompt.messages, QStringList{QStringLiteral("Please select some TLDs in the check list.")});
        // Checking rows 0 and 1 gives com and net, in row order.
        dlg.tldPicker()->setChecked(0, true);
        dlg.tldPicker()->setChecked(1, true);
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.checkedTlds(), (QStringList{QStringLiteral("com"), QStringLiteral("net")}));
        // The marks are kept for the next time.
        CAddDomainsDlg again;
        // A second dialog made under the same temporary roots starts with row 1 still checked,
        // which shows the marks were saved.
        QVERIFY(again.tldPicker()->model()->isChecked(1));
        // Checking and then unchecking the check-all box clears every mark, including the ones
        // that were kept.
        again.checkAllBox()->setChecked(true);
        again.checkAllBox()->setChecked(false);
        QVERIFY(!again.tldPicker()->model()->isChecked(0));
    }

    void addThenCheckAllFillsTheQueue()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CMainFrame frame(MainFrameOptions{.pso = true, .cbso = true, .dlo = true});
        frame.StartUp();
        QVERIFY(!frame.action(Cmd::CheckAllFinder)->isEnabled() || frame.document()->finder().isEmpty());
        // Three entries, split by a newline and a tab, are added with two TLDs and give five
        // names; the first name queued below is shop.com, so a bare word is joined to com first.
        QCOMPARE(frame.AddNamesToFinder(QStringLiteral("shop\nbest-deals.net\t.hello."),
                                        {QStringLiteral("com"), QStringLiteral("net")}),
                 5);
        QCOMPARE(frame.document()->finder().size(), 5);
        QVERIFY(frame.document()->isModified());
        QCOMPARE(frame.finderListView()->model()->rowCount(), 5);
        frame.UpdateCommandStates();
        QVERIFY(frame.action(Cmd::CheckAllFinder)->isEnabled());

        // The timer must not start lookups while the test looks at the queue.
        frame.engine()->setPaused(true);
        QVERIFY(frame.RunCommand(Cmd::CheckAllFinder));
        QCOMPARE(frame.engine()->queue().size(), 5);
        QCOMPARE(frame.engine()->queue().at(0), QStringLiteral("avail::shop.com::dns"));

        // Check Selected queues the selected rows only.
        frame.engine()->RemoveFromLookupQueue(QStringLiteral("all"));
        // Only row 2 is selected, so Check Selected queues one name.
        frame.finderListView()->selectionModel()->select(frame.finderListView()->model()->index(2, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(frame.RunCommand(Cmd::CheckSelectedFinder));
        QCOMPARE(frame.engine()->queue().size(), 1);

        // Delete All asks first.
        prompt.answers = {Prompt::No};
        // The first answer, No, leaves all five names; the second answer, Yes, deletes them all.
        frame.RunCommand(Cmd::DeleteAllFinder);
        QCOMPARE(frame.document()->finder().size(), 5);
        prompt.answers = {Prompt::Yes};
        frame.RunCommand(Cmd::DeleteAllFinder);
        QVERIFY(frame.document()->finder().isEmpty());
        QCOMPARE(prompt.questions.last(), QStringLiteral("This will delete all domains in the list.\n\nAre you sure?"));
        // Leaves the queue empty and the document unmodified before the frame is destroyed at the
        // end of the scope.
        frame.engine()->RemoveFromLookupQueue(QStringLiteral("all"));
        frame.document()->setModified(false);
    }
};

QUINTOR_TEST(TestFinderCommands)
#include "test_finder_commands.moc"
