/*
 * Tests the project store: which project names are valid, where the data directory and project
 * paths lie, and how new projects, saves, Save As and reopening behave, including when a file is
 * missing, cut short, unreadable, or the disk is full. Each slot creates its own TempRoots and
 * ScriptedPrompt before it touches the store, and reads the document's messages back from the
 * prompt's messages, questions and severities. After a failed operation, files are compared byte
 * for byte with their earlier contents to show that nothing was written. Two slots need root: one
 * mounts a small disk, the other reads files as nobody.
 */
#include "data/archive.h"
#include "data/document.h"
#include "data/project_store.h"
#include "fault_fixtures.h"
#include "platform/clock.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "project_fixtures.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/site_ips.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

using namespace quintor;

namespace {

// Builds the bytes the project file is expected to hold for one string: a fixed three-byte marker,
// one length byte, then the UTF-16 code units. For "Names" that is the marker, 0x05 and ten bytes.
// The length byte is s.size() cast to char, so it only matches for strings shorter than 256 units.
QByteArray wide(const QString &s)
{
    QByteArray b("\xff\xfe\xff", 3);
    b.append(static_cast<char>(s.size()));
    b.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    return b;
}

// Whole contents of a file, used to show that a failed save or open left the bytes on disk as they
// were.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Adds every name between one BeginAddDomains and one EndAddDomains on a single edit, so a test
// can add thousands of rows in one batch.
void addDomains(CVelmarDoc &doc, const QStringList &names)
{
    CVelmarDoc::Edit edit = doc.edit();
    edit.domains().BeginAddDomains();
    for (const QString &n : names)
        edit.domains().AddDomain(n);
    edit.domains().EndAddDomains();
}

} // namespace

// Each slot sets up its own temporary roots and scripted prompt, so no project, setting or message
// carries over from one slot to the next.
class TestProjectStore : public QObject
{
    Q_OBJECT

private slots:
    // Refused: path separators, the dot names, surrounding blanks, control characters, invisible
    // or direction-changing characters, tag characters and unpaired surrogates. Accepted: accented
    // letters, other scripts, and a correctly paired character beyond the first plane.
    void projectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Portfolio 2026" << true;
        QTest::newRow("dots inside") << "my.names" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("outer blanks") << " x " << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("leading dot dot") << "../escape" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("control") << QStringLiteral("a\nb") << false;
        QTest::newRow("DEL") << QStringLiteral("a\u007fb") << false;
        QTest::newRow("C1 control") << QStringLiteral("a\u009bb") << false;
        QTest::newRow("right-to-left override") << QStringLiteral("evil\u202etxt") << false;
        QTest::newRow("zero width space") << QStringLiteral("a\u200bb") << false;
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << false;
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << false;
        QTest::newRow("tag character") << QStringLiteral("a\U000E0041") << false;
        QTest::newRow("lone high surrogate") << QString(u'a') + QChar(0xD800) << false;
        QTest::newRow("lone low surrogate") << QChar(0xDC00) + QString(u'a') << false;
        QTest::newRow("accents and other scripts") << QStringLiteral("Caf\u00e9 \u4e00") << true;
        QTest::newRow("character past the first plane") << QStringLiteral("Names \U0001F600") << true;
    }
    void projectNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(IsValidProjectName(name), valid);
    }

    void pathsAndListing()
    {
        test::TempRoots roots;
        const QString data = GetDataDirectory();
        QVERIFY(data.endsWith(QLatin1Char('/')));
        // An empty root means the data directory, and the path is root/name/name.qtr5; with the
        // last argument false the folder is not created, with true it is.
        QCOMPARE(BuildProjectPath(QStringLiteral("P"), QString(), false), data + QStringLiteral("P/P.qtr5"));
        QVERIFY(!QDir(data + QStringLiteral("P")).exists());
        BuildProjectPath(QStringLiteral("P"), QString(), true);
        QVERIFY(QDir(data + QStringLiteral("P")).exists());
        const QString other = roots.dataRoot() + QStringLiteral("/elsewhere");
        QCOMPARE(BuildProjectPath(QStringLiteral("Q"), other, false), other + QStringLiteral("/Q/Q.qtr5"));

        // A directory without its project file is not a project.
        QDir().mkpath(data + QStringLiteral("NotAProject"));
        test::ScriptedPrompt prompt;
        CVelmarDoc a;
        QVERIFY(a.NewProject(QStringLiteral("Alpha")));
        CVelmarDoc b;
        QVERIFY(b.NewProject(QStringLiteral("beta")));
        // NotAProject has no project file, so only Alpha and beta are listed. Passing a name
        // leaves that project out regardless of case, so "ALPHA" removes Alpha.
        QCOMPARE(ListProjects(QString()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta")}));
        QCOMPARE(ListProjects(QStringLiteral("ALPHA")), QStringList{QStringLiteral("beta")});
    }

    void dataDirectorySetting()
    {
        test::TempRoots roots;
        // With the variable unset, GetDataDirectory below is checked against the stored setting.
        qunsetenv("QUINTOR_DATA_HOME");
        const QString chosen = roots.dataRoot() + QStringLiteral("/store");
        QVERIFY(SetDataDirectory(chosen)); // stored with a separator added
        QCOMPARE(Setting::DataDirectory.get(), chosen + QLatin1Char('/'));
        QCOMPARE(GetDataDirectory(), chosen + QLatin1Char('/'));
        QVERIFY(QDir(chosen).exists()); // created on first use
        // The same directory given again with its trailing separator is refused, because it equals
        // the stored value once the separator is added.
        QVERIFY(!SetDataDirectory(chosen + QLatin1Char('/')));
    }

    void newProjectWritesItsFiles()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        QCOMPARE(doc.GetProjectName(), QStringLiteral("Untitled"));
        // NewProject must emit projectChanged exactly once.
        QSignalSpy notify(&doc, &CVelmarDoc::projectChanged);
        QVERIFY(doc.NewProject(QStringLiteral("Names")));
        const QString dir = GetDataDirectory() + QStringLiteral("Names/");
        QCOMPARE(doc.pathName(), dir + QStringLiteral("Names.qtr5"));
        QVERIFY(QFile::exists(dir + QStringLiteral("domaindata.bin")));
        QVERIFY(QFile::exists(dir + QStringLiteral("domainfinder.bin")));
        // The project file: signature, data store path, name, an empty text.
        QCOMPARE(readAll(doc.pathName()), wide(QStringLiteral("OVPF.V.FF.01")) + wide(GetDataDirectory()) +
                                              wide(QStringLiteral("Names")) + QByteArray("\xff\xfe\xff\x00", 4));
        QCOMPARE(notify.size(), 1);
        // A new project goes to the front of the recent files and counts as unmodified.
        QCOMPARE(RecentFiles().value(0), doc.pathName());
        QVERIFY(!doc.isModified());
        QVERIFY(prompt.messages.isEmpty());
    }

    void newProjectWithTheOpenNameIsRefused()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("Same")));
        addDomains(doc, {QStringLiteral("keep.com")});
        // Project names compare without regard to case, so "SAME" is the open project. It is
        // refused and the open document keeps its one row.
        QVERIFY(!doc.NewProject(QStringLiteral("SAME")));
        QCOMPARE(prompt.messages, QStringList{ProjectText::SameName});
        QCOMPARE(doc.domains().GetSize(), 1);
        // A name that would leave the data directory is refused, and no folder appears beside it.
        QVERIFY(!doc.NewProject(QStringLiteral("../outside")));
        QCOMPARE(prompt.messages.last(), ProjectText::InvalidName);
        QVERIFY(!QFile::exists(roots.dataRoot() + QStringLiteral("/outside")));
    }

    void saveAndReopenKeepsEverything()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        QString path;
        {
            CVelmarDoc doc;
            QVERIFY(doc.NewProject(QStringLiteral("Round")));
            addDomains(doc, {QStringLiteral("b.com"), QStringLiteral("a.net"), QStringLiteral("c\u00e9.de")});
            // Row 1 is a.net. A value with a CR LF pair must come back with both characters.
            doc.edit().domains().SetString(1, QStringLiteral("Notes-A"), QStringLiteral("line1\r\nline2"));
            doc.edit().domains().SetDate(0, QStringLiteral("Registry Expiry"), 45000.5);
            doc.edit().domains().categories << QStringLiteral("Mine");
            doc.edit().domains().SetPivotText(QStringLiteral("a.net"));
            doc.edit().finder().setRecords(QStringList{QStringLiteral("free.com"), QStringLiteral("x;;;y")});
            QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
            path = doc.pathName();
        }
        CVelmarDoc doc;
        QVERIFY(doc.OpenProject(path));
        QCOMPARE(doc.GetProjectName(), QStringLiteral("Round"));
        QCOMPARE(doc.domains().GetSize(), 3);
        QCOMPARE(doc.domains().GetText(2, QStringLiteral("Domain")), QStringLiteral("c\u00e9.de"));
        QCOMPARE(doc.domains().GetText(1, QStringLiteral("Notes-A")), QStringLiteral("line1\r\nline2"));
        QCOMPARE(doc.domains().GetValue(0, QStringLiteral("Registry Expiry")).toDouble(), 45000.5);
        QCOMPARE(doc.domains().categories.last(), QStringLiteral("Mine"));
        QCOMPARE(doc.domains().GetPivotText(), QStringLiteral("a.net"));
        // Three rows were added, so the serial counter must be 4 after reopening; it is stored
        // with the project, not worked out from the rows.
        QCOMPARE(doc.domains().nextSid, 4u);
        QCOMPARE(doc.finder().records(), (QStringList{QStringLiteral("free.com"), QStringLiteral("x;;;y")}));
        // Opening a project records it as the current project in the settings.
        QCOMPARE(Setting::CurrentProject.get(), QStringLiteral("Round"));
        QVERIFY(prompt.messages.isEmpty());
    }

    void saveAsMovesToANewDirectory()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        // An empty name is refused even for an untitled document.
        QVERIFY(!doc.SaveProjectAs(QString()));
        addDomains(doc, {QStringLiteral("one.com")});
        // An untitled document cannot be saved in place; the caller is told to ask for a name.
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::NeedsName); // never saved yet
        QVERIFY(doc.SaveProjectAs(QStringLiteral("First")));
        QVERIFY(doc.SaveProjectAs(QStringLiteral("Second")));
        // "second" names the project already open, because names compare without regard to case.
        QVERIFY(!doc.SaveProjectAs(QStringLiteral("second"))); // the same project
        QCOMPARE(doc.GetProjectName(), QStringLiteral("Second"));
        // Save As leaves the earlier project folder on disk, and it still reopens with its own
        // rows.
        QCOMPARE(ListProjects(QString()), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
        CVelmarDoc reopened;
        QVERIFY(reopened.OpenProjectByName(QStringLiteral("First")));
        QCOMPARE(reopened.domains().GetText(0, QStringLiteral("Domain")), QStringLiteral("one.com"));
    }

    void failedSaveLeavesTheOldProjectIntact()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("Safe")));
        addDomains(doc, {QStringLiteral("first.com")});
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
        const QString dir = GetDataDirectory() + QStringLiteral("Safe/");
        const QByteArray projectBefore = readAll(doc.pathName());
        const QByteArray dataBefore = readAll(dir + QStringLiteral("domaindata.bin"));

        // The finder list cannot be written (its name is taken by a directory). The save sees
        // that the file it read is gone before it writes anything, and says so; a write that
        // fails on the way is the full-disk cases' part below.
        QVERIFY(QFile::remove(dir + QStringLiteral("domainfinder.bin")));
        // A directory now holds the finder file's name, so the file the document read is gone. The
        // save refuses before writing anything.
        QVERIFY(QDir().mkpath(dir + QStringLiteral("domainfinder.bin")));
        addDomains(doc, {QStringLiteral("second.com")});
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Failed);
        QVERIFY2(prompt.messages.last().contains(QStringLiteral("(domainfinder.bin was changed")),
                 qPrintable(prompt.messages.last()));
        // A save that failed is shown as an error, not as a notice.
        QCOMPARE(prompt.severities.last(), Prompt::Error);
        QVERIFY(doc.isModified());
        QCOMPARE(readAll(doc.pathName()), projectBefore);
        // The save is all or nothing: the file that could be written was not replaced alone.
        QCOMPARE(readAll(dir + QStringLiteral("domaindata.bin")), dataBefore);
        // No temporary file is left beside the project's files.
        const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        // The entries are ordered by name ignoring case, which puts Safe.qtr5 last. The finder
        // name is a directory and not a file, so it is absent, and no temporary file is left.
        QCOMPARE(files, (QStringList{QStringLiteral("domaindata.bin"), QStringLiteral("keywordlists.bin"),
                                     QStringLiteral("Safe.qtr5")}));
    }

    // Mounts a 512 KiB disk as the data root and fills it, so a real write fails part way through.
    void saveOnAFullDiskKeepsEveryFile()
    {
        QUINTOR_REQUIRE_ROOT();
        test::TempRoots roots;
        test::SmallDisk disk(roots.dataRoot(), 512 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("Full")));
        addDomains(doc, {QStringLiteral("first.com")});
        doc.edit().finder().setRecords(QStringList{QStringLiteral("free.com")});
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
        const QString dir = GetDataDirectory() + QStringLiteral("Full/");
        QDir folder(dir);
        QHash<QString, QByteArray> before;
        for (const QString &f : folder.entryList(QDir::Files | QDir::Hidden))
            before.insert(f, readAll(dir + f));
        // Four files after the first save; every one must keep its bytes after the failed save.
        QCOMPARE(before.size(), 4);

        QVERIFY(disk.fill());
        QStringList names;
        // Two thousand rows need more room than the filled disk has left.
        for (int i = 0; i < 2000; ++i)
            names << QStringLiteral("name%1.com").arg(i);
        addDomains(doc, names);
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Failed);
        QVERIFY(prompt.messages.last().startsWith(ProjectText::ErrorSaving));
        QVERIFY(doc.isModified());
        QHash<QString, QByteArray> after;
        for (const QString &f : folder.entryList(QDir::Files | QDir::Hidden))
            after.insert(f, readAll(dir + f));
        QCOMPARE(after, before);

        // A new project that cannot be written leaves no folder behind.
        prompt.answers = {Prompt::No};
        QVERIFY(!doc.NewProject(QStringLiteral("NoRoom")));
        QVERIFY(!QFileInfo::exists(GetDataDirectory() + QStringLiteral("NoRoom")));
        QCOMPARE(doc.GetProjectName(), kUntitled);
    }

    void failedNewProjectLeavesNothingBehind()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        const QStringList before = QDir(GetDataDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The folder name fits the file system, the project file's name does not.
        const QString name(252, QLatin1Char('n'));
        CVelmarDoc doc;
        QVERIFY(!doc.NewProject(name));
        QVERIFY(prompt.messages.last().startsWith(ProjectText::ErrorSaving));
        QCOMPARE(QDir(GetDataDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(doc.GetProjectName(), kUntitled);
        QVERIFY(doc.pathName().isEmpty());
        // A failed new project is not added to the recent files.
        QVERIFY(RecentFiles().isEmpty());

        // Save As to such a name keeps the document the project it was.
        QVERIFY(doc.NewProject(QStringLiteral("Kept")));
        const QString kept = doc.pathName();
        // The failed Save As removes its folder: afterwards only Kept is listed and only its
        // folder remains.
        QVERIFY(!doc.SaveProjectAs(name));
        QCOMPARE(doc.GetProjectName(), QStringLiteral("Kept"));
        QCOMPARE(doc.pathName(), kept);
        QCOMPARE(ListProjects(QString()), QStringList{QStringLiteral("Kept")});
        QCOMPARE(QDir(GetDataDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Kept")});
    }

    // A data file that exists but cannot be read is never taken for an empty project: the
    // open is refused and nothing can be saved over the file.
    void unreadableDataRefusesToOpen()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        QStringList names;
        for (int i = 0; i < 1000; ++i)
            names << QStringLiteral("row%1.com").arg(i);
        const QString path = test::SaveProject(QStringLiteral("Locked"), names);
        QVERIFY(!path.isEmpty());
        const QString data = GetDataDirectory() + QStringLiteral("Locked/domaindata.bin");
        const QByteArray bytes = readAll(data);

        // Its name is taken by something that cannot be read as a file.
        QVERIFY(QFile::rename(data, data + QStringLiteral(".aside")));
        QVERIFY(QDir().mkdir(data));
        CVelmarDoc doc;
        QVERIFY(!doc.OpenProject(path));
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY2(prompt.messages.last().contains(QStringLiteral("cannot be read")), qPrintable(prompt.messages.last()));
        QCOMPARE(doc.GetProjectName(), kUntitled);
        QCOMPARE(doc.domains().GetSize(), 0);
        // The refused open leaves the document untitled, so a save cannot reach the Locked
        // project's files.
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::NeedsName);
        QVERIFY(QDir().rmdir(data));
        QVERIFY(QFile::rename(data + QStringLiteral(".aside"), data));
        // A refused open does not become the current project in the settings.
        QVERIFY(Setting::CurrentProject.get().isEmpty());
        QCOMPARE(readAll(data), bytes);
    }

    void unreadableDataRefusesToOpenForAnotherUser()
    {
        // Root is needed to give the file to root and to read files as nobody afterwards.
        QUINTOR_REQUIRE_ROOT();
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        const QString path = test::SaveProject(QStringLiteral("Theirs"), {QStringLiteral("a.com"), QStringLiteral("b.com")});
        QVERIFY(!path.isEmpty());
        const QString dir = GetDataDirectory() + QStringLiteral("Theirs/");
        const QString data = dir + QStringLiteral("domaindata.bin");
        const QByteArray bytes = readAll(data);
        // The folders are open to nobody; the table's file is root's alone.
        QVERIFY(test::giveToNobody(roots.dataRoot()));
        QVERIFY(::chown(QFile::encodeName(data).constData(), 0, 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0600) == 0);
        QVERIFY(::chmod(QFile::encodeName(roots.configRoot()).constData(), 0777) == 0);

        CVelmarDoc doc;
        bool opened = true;
        {
            test::FileAccessAsNobody nobody;
            QVERIFY(nobody.isActive());
            opened = doc.OpenProject(path);
            addDomains(doc, {QStringLiteral("new.com")});
            // As in the unreadable case, the document stays untitled and the save asks for a name.
            QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::NeedsName);
        }
        QVERIFY(!opened);
        QVERIFY2(prompt.messages.value(0).contains(QStringLiteral("Permission denied")), qPrintable(prompt.messages.value(0)));
        QCOMPARE(readAll(data), bytes);
    }

    void damagedDataIsKeptBeforeTheFirstSave()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names << QStringLiteral("name%1.com").arg(i);
        const QString path = test::SaveProject(QStringLiteral("Torn"), names, {QStringLiteral("found.com")});
        QVERIFY(!path.isEmpty());
        const QString dir = GetDataDirectory() + QStringLiteral("Torn/");
        QFile f(dir + QStringLiteral("domaindata.bin"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cuts the table's file to half its size, so only some rows can be read.
        QVERIFY(f.resize(f.size() / 2));
        f.close();
        const QByteArray torn = readAll(dir + QStringLiteral("domaindata.bin"));
        const QByteArray finderBytes = readAll(dir + QStringLiteral("domainfinder.bin"));

        // The fixed clock makes the damaged copy's name predictable: the file's name, ".damaged-",
        // then the time as yyyyMMdd-HHmmss.
        Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        CVelmarDoc doc;
        QVERIFY(doc.OpenProject(path));
        QVERIFY(prompt.messages.last().contains(QStringLiteral("dated copy")));
        const int readRows = doc.domains().GetSize();
        // Some rows load, but not all sixty.
        QVERIFY(readRows > 0 && readRows < 60);
        addDomains(doc, {QStringLiteral("added.com")});
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
        const QString copy = dir + QStringLiteral("domaindata.bin.damaged-20260304-050607");
        QCOMPARE(readAll(copy), torn);
        QVERIFY(prompt.messages.last().contains(QStringLiteral("domaindata.bin.damaged-20260304-050607")));
        // The first save after a damaged load copies the damaged bytes aside under the dated name.
        // The finder file, which was not damaged, keeps its bytes.
        QCOMPARE(readAll(dir + QStringLiteral("domainfinder.bin")), finderBytes);

        // One copy is enough: later saves write over the repaired file only.
        addDomains(doc, {QStringLiteral("later.com")});
        // A later clock would give a different copy name, yet the second save makes no second
        // copy.
        Clock::advance(60000);
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
        QCOMPARE(QDir(dir).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).size(), 1);
        CVelmarDoc again;
        QVERIFY(again.OpenProject(path));
        // The rows read, plus added.com and later.com, and no load errors now that the file was
        // rewritten whole.
        QCOMPARE(again.domains().GetSize(), readRows + 2);
        QVERIFY(again.lastLoadErrors().isEmpty());
    }

    void damagedDataLoadsWhatItCan()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        QString path;
        {
            CVelmarDoc doc;
            QVERIFY(doc.NewProject(QStringLiteral("Cut")));
            QStringList names;
            for (int i = 0; i < 50; ++i)
                names << QStringLiteral("name%1.com").arg(i);
            addDomains(doc, names);
            QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
            path = doc.pathName();
        }
        const QString data = GetDataDirectory() + QStringLiteral("Cut/domaindata.bin");
        QFile f(data);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cutting two thirds into the file leaves a readable start: more than ten rows load, but
        // not all fifty.
        f.resize(f.size() * 2 / 3);
        f.close();

        CVelmarDoc doc;
        QVERIFY(doc.OpenProject(path));
        QVERIFY(doc.domains().GetSize() > 10);
        QVERIFY(doc.domains().GetSize() < 50);
        QCOMPARE(doc.domains().GetText(0, QStringLiteral("Domain")), QStringLiteral("name0.com"));
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY(!doc.lastLoadErrors().isEmpty());
        // New domains never reuse a serial number of a loaded row.
        QVERIFY(doc.domains().nextSid > doc.domains().SidOfRow(doc.domains().GetSize() - 1));

        // A damaged project file still opens: the name falls back to the file's own.
        QFile pf(path);
        QVERIFY(pf.open(QIODevice::ReadWrite));
        // Twenty bytes cannot hold the whole project file; the open still succeeds and takes the
        // name from the file's base name.
        pf.resize(20);
        pf.close();
        CVelmarDoc again;
        QVERIFY(again.OpenProject(path));
        QCOMPARE(again.GetProjectName(), QStringLiteral("Cut"));
    }

    void modifiedProjectIsOfferedForSaving()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("One")));
        addDomains(doc, {QStringLiteral("unsaved.com")});
        // The first project has unsaved rows, so a new project asks first. Cancel keeps One open,
        // and Yes saves One before Two is made.
        prompt.answers = {Prompt::Cancel};
        QVERIFY(!doc.NewProject(QStringLiteral("Two")));
        QCOMPARE(prompt.questions.last(), QStringLiteral("Save changes to One?"));
        QCOMPARE(doc.GetProjectName(), QStringLiteral("One"));
        prompt.answers = {Prompt::Yes};
        QVERIFY(doc.NewProject(QStringLiteral("Two")));
        CVelmarDoc check;
        QVERIFY(check.OpenProjectByName(QStringLiteral("One")));
        QCOMPARE(check.domains().GetSize(), 1);
    }

    void sharedListsLiveInTheDataStore()
    {
        test::TempRoots roots;
        {
            // The shared lists are written by the time this document is destroyed; the data-store
            // file is checked right after.
            CVelmarDoc doc(nullptr, true);
            QVERIFY(doc.domainPad().isEmpty());
            doc.edit().domainPad() =
                QStringList{QStringLiteral("b.com"), QStringLiteral("A.com"), QStringLiteral("a.COM")};
            doc.edit().taggedEmails() = QStringList{QStringLiteral("x@y.test")};
            SiteIps::replace(QStringList{QStringLiteral("203.0.113.9")});
        }
        QVERIFY(QFile::exists(GetDataDirectory() + QStringLiteral("domainpad.bin")));
        // Clears the in-memory list, so the value read back below can only come from disk.
        SiteIps::replace({});
        CVelmarDoc doc(nullptr, true);
        // "A.com" and "a.COM" differ only in case, so one entry survives, the first seen, and the
        // list comes back ordered: "A.com", then "b.com".
        QCOMPARE(doc.domainPad(), (QStringList{QStringLiteral("A.com"), QStringLiteral("b.com")}));
        QCOMPARE(doc.taggedEmails(), QStringList{QStringLiteral("x@y.test")});
        QCOMPARE(SiteIps::list(), QStringList{QStringLiteral("203.0.113.9")});
    }
};

QUINTOR_TEST(TestProjectStore)
#include "test_project_store.moc"
