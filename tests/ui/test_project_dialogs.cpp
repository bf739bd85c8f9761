/*
 * Drives the project Save As and Open dialogs against a temporary settings root and a scripted
 * prompt, both built fresh for each test by init and dropped by cleanup. The Save As tests put
 * text in the name box, call accept directly, and then read what the scripted prompt recorded
 * (messages, severities, questions) and what went into the stored name history. The Open tests
 * check which entry the dialog preselects from a list of project names and a requested name.
 */
#include "test_main.h"

#include "scripted_prompt.h"
#include "temp_roots.h"

#include "data/project_store.h"
#include "ui/pop_whois_dlg.h"
#include "ui/project_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quintor;

class TestProjectDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test starts from empty roots and a prompt with no
    // scripted answers; the prompt records what the dialogs would have shown the user.
    void init()
    {
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
    }

    void cleanup()
    {
        // Drops the prompt before the roots, the reverse of the order init made them in.
        m_prompt.reset();
        m_roots.reset();
    }

    void saveAsRefusesAnEmptyName()
    {
        CProjectSaveAsDlg dialog({QStringLiteral("Alpha")}, QStringLiteral("Save Project As"), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Project As"));
        // OK waits for a name; blanks are no name.
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        dialog.nameBox()->setEditText(QStringLiteral("Beta"));
        QVERIFY(ok->isEnabled());
        dialog.nameBox()->setEditText(QStringLiteral("   "));
        QVERIFY(!ok->isEnabled());
        // setCurrentText followed by a direct accept shows that accept itself refuses a blank
        // name, even though the disabled OK button is bypassed.
        dialog.nameBox()->setCurrentText(QStringLiteral("   "));
        dialog.accept();
        // Rejected is also the result of a dialog that was never closed, so this shows accept
        // returned without accepting.
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
        QCOMPARE(m_prompt->messages, QStringList{ProjectText::InvalidName});
        QCOMPARE(m_prompt->severities, QList<Prompt::Severity>{Prompt::Warning});
        QVERIFY(m_prompt->questions.isEmpty());
    }

    // The name of an existing project (in any case) is taken only when the user says so.
    void saveAsAsksBeforeTakingAnExistingName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");

        // Columns: the text typed, whether the overwrite question is asked, the scripted answer,
        // and whether the dialog ends accepted. "BETA" matches "Beta" without case, and Cancel
        // ends the same way No does.
        QTest::newRow("new name") << QStringLiteral("Gamma") << false << int(Prompt::No) << true;
        QTest::newRow("existing, yes") << QStringLiteral("Alpha") << true << int(Prompt::Yes) << true;
        QTest::newRow("existing in other case, no") << QStringLiteral("BETA") << true << int(Prompt::No) << false;
        QTest::newRow("existing, cancel") << QStringLiteral("Beta") << true << int(Prompt::Cancel) << false;
    }

    void saveAsAsksBeforeTakingAnExistingName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        // The answer is queued for every row; in the "new name" row it is never used because no
        // question is asked.
        m_prompt->answers << Prompt::Answer(answer);
        CProjectSaveAsDlg dialog({QStringLiteral("Alpha"), QStringLiteral("Beta")}, QStringLiteral("New"), nullptr);
        // The spaces around the name show that name() returns the typed text trimmed.
        dialog.nameBox()->setCurrentText(QStringLiteral(" ") + typed + QStringLiteral(" "));
        dialog.accept();
        QCOMPARE(dialog.name(), typed);
        QCOMPARE(m_prompt->questions, asked ? QStringList{ProjectText::overwriteQuestion(typed)} : QStringList{});
        QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
        // Only a name taken goes into the history the next dialog offers.
        const QStringList history = LoadComboHistory(ProjectProfile::ProjectNames, 20);
        QCOMPARE(history, accepted ? QStringList{typed} : QStringList{});
        // A dialog with no existing projects lists exactly the history entries in its combo box,
        // but it still starts with an empty name instead of preselecting one of them.
        CProjectSaveAsDlg next({}, QStringLiteral("New"), nullptr);
        QCOMPARE(next.nameBox()->count(), int(history.size()));
        QVERIFY(next.name().isEmpty());
    }

    void openPreselectsTheNamedProject_data()
    {
        QTest::addColumn<QString>("preselect");
        QTest::addColumn<QString>("selected");

        // The preselect name matches without case; an unknown or null name falls back to the first
        // project.
        QTest::newRow("named, other case") << QStringLiteral("beta") << QStringLiteral("Beta");
        QTest::newRow("unknown name: the first") << QStringLiteral("Gone") << QStringLiteral("Alpha");
        QTest::newRow("no name: the first") << QString() << QStringLiteral("Alpha");
    }

    void openPreselectsTheNamedProject()
    {
        QFETCH(QString, preselect);
        CProjectOpenDlg dialog({QStringLiteral("Alpha"), QStringLiteral("Beta")}, preselect, nullptr);
        // QTEST compares against the "selected" column of the current data row.
        QTEST(dialog.selected(), "selected");
        QVERIFY(dialog.browsed().isEmpty());
    }

    void openWithoutProjectsSelectsNothing()
    {
        // With no projects there is nothing to match and nothing to fall back to, so the list is
        // empty and selected() is empty.
        CProjectOpenDlg dialog({}, QStringLiteral("Alpha"), nullptr);
        QCOMPARE(dialog.projectList()->count(), 0);
        QVERIFY(dialog.selected().isEmpty());
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestProjectDialogs)
#include "test_project_dialogs.moc"
