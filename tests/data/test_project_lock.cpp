// The project lock and the save's check of the files on disk, within one process: a lock is
// per open file, so a second ProjectLock here stands for another program.

#include "data/document.h"
#include "data/keyword_lists.h"
#include "data/project_lock.h"
#include "data/project_store.h"
#include "project_fixtures.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

using namespace quintor;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Puts the modification time (seconds and nanoseconds) of path back to what it was.
void restoreTime(const QString &path, const struct stat &was)
{
    const struct timespec times[2] = {was.st_atim, was.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

void addDomain(CVelmarDoc &doc, const QString &domain)
{
    CVelmarDoc::Edit edit = doc.edit();
    edit.domains().BeginAddDomains();
    edit.domains().AddDomain(domain);
    edit.domains().EndAddDomains();
}

} // namespace

class TestProjectLock : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
        m_file = test::SaveProject(QStringLiteral("Alpha"), {QStringLiteral("one.com"), QStringLiteral("two.com")});
        QVERIFY(!m_file.isEmpty());
    }
    void cleanup()
    {
        m_prompt.reset();
        m_roots.reset();
    }

    // One holder at a time; the other learns who has it; release (or the holder's end) frees it.
    void secondHolderLearnsWhoHasIt()
    {
        auto first = std::make_unique<ProjectLock>(QStringLiteral("quintor-cli lookup"));
        QCOMPARE(first->tryAcquire(m_file), ProjectLock::Result::Acquired);
        QVERIFY(first->isHeld());
        QCOMPARE(first->tryAcquire(m_file), ProjectLock::Result::Acquired); // its own again

        ProjectLock second(kWindowLockProgram);
        QCOMPARE(second.tryAcquire(m_file), ProjectLock::Result::Held);
        QVERIFY(!second.isHeld());
        const LockHolder &h = second.holder();
        QCOMPARE(h.program, QStringLiteral("quintor-cli lookup"));
        QCOMPARE(h.pid, QCoreApplication::applicationPid());
        QVERIFY(!h.isWindow());
        QVERIFY(h.since.isValid());
        QVERIFY2(h.describe().startsWith(
                     QStringLiteral("in use by quintor-cli lookup (pid %1) since ").arg(h.pid)),
                 qPrintable(h.describe()));
        // Waiting a while for a holder that stays gives up.
        QCOMPARE(second.acquire(m_file, 300), ProjectLock::Result::Held);

        first.reset();
        QCOMPARE(second.tryAcquire(m_file), ProjectLock::Result::Acquired);
        QVERIFY(ProjectLock::ReadHolder(m_file).isWindow());
        second.release();
        QVERIFY(!ProjectLock::ReadHolder(m_file).isKnown());
    }

    // Whatever the lock file holds, its reader neither fails nor believes it.
    void lockFileContentsAreOnlyInformation_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("described");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("in use by another program");
        QTest::newRow("not json") << QByteArray("\x01\x02garbage") << QStringLiteral("in use by another program");
        QTest::newRow("no pid") << QByteArray(R"({"program":"Quintor"})") << QStringLiteral("in use by another program");
        QTest::newRow("other host")
            << QByteArray(R"({"program":"Quintor","pid":77,"host":"elsewhere.invalid","since":"2020-01-02T03:04:00Z"})")
            << QStringLiteral("open in Quintor (pid 77 on host elsewhere.invalid) since %1")
                   .arg(QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC).toLocalTime().toString(
                       QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    void lockFileContentsAreOnlyInformation()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, described);
        QVERIFY(writeAll(ProjectLock::LockFileFor(m_file), contents));
        QCOMPARE(ProjectLock::ReadHolder(m_file).describe(), described);
        // Nobody holds it: whatever the file says, it is taken.
        ProjectLock lock(QStringLiteral("quintor-cli project import"));
        QCOMPARE(lock.tryAcquire(m_file), ProjectLock::Result::Acquired);
        QCOMPARE(ProjectLock::ReadHolder(m_file).program, QStringLiteral("quintor-cli project import"));
    }

    void folderWithoutRoomForALockFails()
    {
        ProjectLock lock(QStringLiteral("quintor-cli lookup"));
        QCOMPARE(lock.tryAcquire(m_roots->dataRoot() + QStringLiteral("/Gone/Gone.qtr5")), ProjectLock::Result::Failed);
        QVERIFY(lock.errorString().contains(QStringLiteral(".project.lock")));
    }

    // A save refuses files another program changed after the document read them, however the
    // change was made, and writes nothing; the recovery copy keeps the changes where wanted.
    void saveRefusesFilesChangedOnDisk_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how"); // 0 rewrite with other bytes, 1 remove, 2 same size and time
        QTest::addColumn<QString>("reason");
        QTest::newRow("data file rewritten") << kDomainDataFile << 0 << QStringLiteral("domaindata.bin was changed");
        QTest::newRow("finder file removed") << kDomainFinderFile << 1 << QStringLiteral("domainfinder.bin was removed");
        QTest::newRow("keyword file removed") << kKeywordListsFile << 1 << QStringLiteral("keywordlists.bin was removed");
        QTest::newRow("project file rewritten") << QStringLiteral("Alpha.qtr5") << 0
                                                << QStringLiteral("Alpha.qtr5 was changed");
        QTest::newRow("same size, same time") << kDomainDataFile << 2 << QStringLiteral("domaindata.bin was changed");
    }
    void saveRefusesFilesChangedOnDisk()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        QFETCH(QString, reason);
        CVelmarDoc doc;
        doc.setRemembersProjects(false);
        doc.setKeepsRecoveryOnRefusedSave(true);
        QVERIFY(doc.OpenProject(m_file));
        QVERIFY(doc.changeOnDisk().isEmpty());
        addDomain(doc, QStringLiteral("mine.com"));

        const QString path = QFileInfo(m_file).absolutePath() + QLatin1Char('/') + file;
        QByteArray theirs;
        if (how == 1) {
            QVERIFY(QFile::remove(path));
        } else {
            struct stat was{};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &was), 0);
            theirs = readAll(path);
            QVERIFY(!theirs.isEmpty());
            if (how == 0)
                theirs.append('x');
            theirs[theirs.size() - 1] = static_cast<char>(theirs.at(theirs.size() - 1) ^ 0x5a);
            QVERIFY(writeAll(path, theirs));
            if (how == 2)
                restoreTime(path, was);
        }
        QVERIFY2(doc.changeOnDisk().startsWith(reason), qPrintable(doc.changeOnDisk()));
        m_prompt->messages.clear();
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Failed);
        QVERIFY(doc.isModified());
        QCOMPARE(m_prompt->messages.size(), 1);
        QVERIFY2(m_prompt->messages.first().startsWith(
                     QStringLiteral("Alpha was not saved: another program changed its files since they were read (") +
                     reason),
                 qPrintable(m_prompt->messages.first()));
        QCOMPARE(QFileInfo::exists(path), how != 1);
        if (how != 1)
            QCOMPARE(readAll(path), theirs);
        // The changes wait in the recovery copy.
        QVERIFY(CVelmarDoc::RecoveryCopyTime(m_file).isValid());
    }

    // Its own saves are what the document compares with next: saving again and again works,
    // and a save that brings nothing new is not taken for another program's.
    void ownSavesWorkRepeatedly()
    {
        CVelmarDoc doc;
        doc.setRemembersProjects(false);
        QVERIFY(doc.OpenProject(m_file));
        for (int i = 0; i < 3; ++i) {
            addDomain(doc, QStringLiteral("n%1.com").arg(i));
            QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
            QVERIFY(doc.changeOnDisk().isEmpty());
        }
        doc.setModified(true);
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
        // Save As to a new name, then saves of that project.
        QVERIFY(doc.SaveProjectAs(QStringLiteral("Beta")));
        addDomain(doc, QStringLiteral("beta.com"));
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
        QVERIFY(m_prompt->messages.isEmpty());
    }

    // Read-only: saves are refused with the reason, nothing is written (recovery copy
    // included); Save As under another name writes a project of its own.
    void readOnlyDocumentWritesNothing()
    {
        CVelmarDoc doc;
        doc.setRemembersProjects(false);
        doc.setKeepsRecoveryOnRefusedSave(true);
        QVERIFY(doc.OpenProject(m_file));
        doc.setReadOnly(QStringLiteral("it is open in Quintor (pid 4242) since 10:02"));
        addDomain(doc, QStringLiteral("mine.com"));
        const QByteArray data = readAll(QFileInfo(m_file).absolutePath() + QLatin1Char('/') + kDomainDataFile);
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Failed);
        QCOMPARE(m_prompt->messages,
                 QStringList{QStringLiteral("Alpha is open read-only: it is open in Quintor (pid 4242) since 10:02. "
                                            "Nothing was written; Save As keeps your changes under another name.")});
        QString error;
        QVERIFY(!doc.SaveRecoveryCopy(&error));
        QVERIFY(!QFileInfo::exists(CVelmarDoc::RecoveryDirFor(m_file)));
        QCOMPARE(readAll(QFileInfo(m_file).absolutePath() + QLatin1Char('/') + kDomainDataFile), data);

        QVERIFY(doc.SaveProjectAs(QStringLiteral("Copy")));
        QVERIFY(!doc.isReadOnly());
        CVelmarDoc copy;
        copy.setRemembersProjects(false);
        QVERIFY(copy.OpenProjectByName(QStringLiteral("Copy")));
        QVERIFY(copy.domains().FindDomainRow(QStringLiteral("mine.com")) >= 0);
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
    QString m_file;
};

QUINTOR_TEST(TestProjectLock)
#include "test_project_lock.moc"
