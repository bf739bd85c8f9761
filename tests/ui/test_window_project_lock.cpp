// The window and a project another program holds: offered read-only, never written; a project
// the window opens is held by it until it shows another.

#include "test_main.h"

#include "project_fixtures.h"
#include "scripted_prompt.h"
#include "temp_roots.h"

#include "data/document.h"
#include "data/project_lock.h"
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace quintor;

namespace {

const MainFrameOptions kFreshStart{.pso = true, .cbso = true, .dlo = true};

// The bytes of every file of the project folder, to show that nothing was written.
QByteArray folderDigest(const QString &projectFile)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QDir dir = QFileInfo(projectFile).absoluteDir();
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                                   QDir::Name)) {
        if (info.fileName() == QStringLiteral(".project.lock"))
            continue;
        hash.addData(info.fileName().toUtf8());
        QFile f(info.filePath());
        if (info.isFile() && f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    return hash.result();
}

} // namespace

class TestWindowProjectLock : public QObject
{
    Q_OBJECT

private slots:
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

    // A project held by a command-line run is offered read-only; Yes shows it and refuses every
    // save with the holder named, No leaves the window as it was.
    void heldProjectIsOfferedReadOnly_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("read-only") << int(Prompt::Yes);
        QTest::newRow("not opened") << int(Prompt::No);
    }
    void heldProjectIsOfferedReadOnly()
    {
        QFETCH(int, answer);
        const QString file = test::SaveProject(QStringLiteral("Alpha"), {QStringLiteral("one.com")});
        QVERIFY(!file.isEmpty());
        ProjectLock other(QStringLiteral("quintor-cli lookup"));
        QCOMPARE(other.tryAcquire(file), ProjectLock::Result::Acquired);
        const QByteArray before = folderDigest(file);

        CMainFrame frame(kFreshStart);
        frame.StartUp();
        m_prompt->answers = {Prompt::Answer(answer)};
        QCOMPARE(frame.OpenProjectFile(file), answer == Prompt::Yes);
        QCOMPARE(m_prompt->questions.size(), 1);
        const QString pid = QString::number(QCoreApplication::applicationPid());
        QVERIFY2(m_prompt->questions.first().startsWith(
                     QStringLiteral("The project Alpha is in use by quintor-cli lookup (pid %1) since ").arg(pid)),
                 qPrintable(m_prompt->questions.first()));
        QVERIFY(m_prompt->questions.first().contains(QStringLiteral("Open it read-only?")));
        if (answer != Prompt::Yes) {
            QVERIFY(frame.document()->pathName().isEmpty());
            QCOMPARE(frame.projectLock(), nullptr);
            return;
        }
        CVelmarDoc *doc = frame.document();
        QCOMPARE(doc->pathName(), file);
        QVERIFY(doc->isReadOnly());
        QCOMPARE(frame.projectLock(), nullptr);
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Manager: Alpha [read-only]"));

        QCOMPARE(frame.AddNamesToManager(QStringLiteral("two.com"), {}), 1);
        m_prompt->messages.clear();
        QCOMPARE(doc->SaveProject(), CVelmarDoc::SaveResult::Failed);
        QCOMPARE(m_prompt->messages.size(), 1);
        QVERIFY2(m_prompt->messages.first().startsWith(
                     QStringLiteral("Alpha is open read-only: it is in use by quintor-cli lookup (pid %1)").arg(pid)),
                 qPrintable(m_prompt->messages.first()));
        // Neither a termination nor the autosave writes anything into the project's folder.
        QVERIFY(!frame.EmergencySave(false));
        frame.Autosave();
        QCOMPARE(folderDigest(file), before);
        QVERIFY(doc->isModified());
        // The holder still has the project.
        QCOMPARE(ProjectLock::ReadHolder(file).program, QStringLiteral("quintor-cli lookup"));
        m_prompt->answers = {Prompt::No};
        QVERIFY(frame.close());
    }

    // The window holds the project it shows (and only that one); a second window is offered it
    // read-only, and the lock goes with the window.
    void windowHoldsTheProjectItShows()
    {
        const QString alpha = test::SaveProject(QStringLiteral("Alpha"), {QStringLiteral("one.com")});
        const QString beta = test::SaveProject(QStringLiteral("Beta"), {QStringLiteral("two.com")});
        QVERIFY(!alpha.isEmpty() && !beta.isEmpty());
        {
            CMainFrame frame(kFreshStart);
            frame.StartUp();
            QVERIFY(frame.OpenProjectFile(alpha));
            QVERIFY(frame.projectLock() && frame.projectLock()->isHeld());
            const LockHolder holder = ProjectLock::ReadHolder(alpha);
            QCOMPARE(holder.program, kWindowLockProgram);
            QCOMPARE(holder.pid, QCoreApplication::applicationPid());
            QVERIFY(holder.isWindow());
            // Opening it again keeps it; a save of it works again and again.
            QVERIFY(frame.OpenProjectFile(alpha));
            QVERIFY(m_prompt->questions.isEmpty());
            for (const QString &name : {QStringLiteral("a.com"), QStringLiteral("b.com")}) {
                QCOMPARE(frame.AddNamesToManager(name, {}), 1);
                QCOMPARE(frame.document()->SaveProject(), CVelmarDoc::SaveResult::Saved);
            }

            CMainFrame second(kFreshStart);
            second.StartUp();
            m_prompt->answers = {Prompt::No};
            QVERIFY(!second.OpenProjectFile(alpha));
            QCOMPARE(m_prompt->questions.size(), 1);
            QVERIFY2(m_prompt->questions.first().contains(QStringLiteral("is open in Quintor (pid ")),
                     qPrintable(m_prompt->questions.first()));

            // Another project: the first one is free again.
            QVERIFY(frame.OpenProjectFile(beta));
            ProjectLock probe(QStringLiteral("probe"));
            QCOMPARE(probe.tryAcquire(alpha), ProjectLock::Result::Acquired);
            probe.release();
            QCOMPARE(probe.tryAcquire(beta), ProjectLock::Result::Held);
            QVERIFY(frame.close());
        }
        ProjectLock after(QStringLiteral("probe"));
        QCOMPARE(after.tryAcquire(beta), ProjectLock::Result::Acquired);
    }

    // A save of the window never writes over what another program saved meanwhile: it says
    // why, and the changes wait in the recovery copy, which the next open offers.
    void saveOverAnotherProgramsChangeIsRefused()
    {
        const QString file = test::SaveProject(QStringLiteral("Alpha"), {QStringLiteral("one.com")});
        QVERIFY(!file.isEmpty());
        CMainFrame frame(kFreshStart);
        frame.StartUp();
        QVERIFY(frame.OpenProjectFile(file));
        QCOMPARE(frame.AddNamesToManager(QStringLiteral("mine.com"), {}), 1);
        {
            // A writer that does not know the lock.
            CVelmarDoc other;
            other.setRemembersProjects(false);
            QVERIFY(other.OpenProject(file));
            {
                CVelmarDoc::Edit edit = other.edit();
                edit.domains().BeginAddDomains();
                edit.domains().AddDomain(QStringLiteral("theirs.com"));
                edit.domains().EndAddDomains();
            }
            QCOMPARE(other.SaveProject(), CVelmarDoc::SaveResult::Saved);
        }
        m_prompt->messages.clear();
        QVERIFY(frame.EmergencySave(false));
        QCOMPARE(frame.document()->SaveProject(), CVelmarDoc::SaveResult::Failed);
        QCOMPARE(m_prompt->messages.size(), 1);
        QVERIFY2(m_prompt->messages.first().contains(QStringLiteral("another program changed its files")),
                 qPrintable(m_prompt->messages.first()));
        QVERIFY(m_prompt->messages.first().contains(QStringLiteral("kept in the recovery copy")));
        QVERIFY(CVelmarDoc::RecoveryCopyTime(file).isValid());

        CVelmarDoc disk;
        disk.setRemembersProjects(false);
        QVERIFY(disk.OpenProject(file));
        QVERIFY(disk.domains().FindDomainRow(QStringLiteral("theirs.com")) >= 0);
        QCOMPARE(disk.domains().FindDomainRow(QStringLiteral("mine.com")), -1);
        frame.document()->setModified(false);
        QVERIFY(frame.close());
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestWindowProjectLock)
#include "test_window_project_lock.moc"
