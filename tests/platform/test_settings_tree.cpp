/*
 * Qt Test cases for SettingsTree, the typed key/value store behind the whois tree and the
 * application profile. Each test creates a TempRoots so whoisTree() and profile() start in empty
 * folders. Calling setConfigRoot again makes the next access read the file from disk, which is how
 * the tests check what was really saved. The tests cover typed reads, case-insensitive lookup, the
 * whois string limit, damaged files, changes from another tree on the same file, threads, and
 * writes that fail on a small disk. The small-disk tests need root.
 */
#include "fault_fixtures.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "temp_roots.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <thread>
#include <vector>

using namespace quintor;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A whois tree with a few servers, TLDs and aliases, as a user's settings look.
void writeSomeSettings(SettingsTree &t)
{
    // The Batch holds this scope's writes so they reach the file together when it ends. That gives
    // 40 TLDs, 40 servers, 40 ports, a count and one alias.
    SettingsTree::Batch batch(t);
    for (int i = 1; i <= 40; ++i) {
        t.writeString(QStringLiteral("TLD List"), QString::number(i), QStringLiteral("tld%1").arg(i));
        t.writeString(QStringLiteral("TLD List"), QStringLiteral("Whois Server-%1").arg(i),
                      QStringLiteral("whois.nic%1.test").arg(i));
        t.writeNumber(QStringLiteral("whois.nic%1.test").arg(i), QStringLiteral("Port"), 43);
    }
    t.writeNumber(QStringLiteral("TLD List"), QStringLiteral("Count"), 40);
    t.writeString(QStringLiteral("Registrar Alias"), QStringLiteral("Some Registrar, Inc."), QStringLiteral("Some"));
}

} // namespace

class TestSettingsTree : public QObject
{
    Q_OBJECT

private slots:
    void keepsIntegersAndStringsApart()
    {
        test::TempRoots roots;
        // whoisTree() returns one shared tree, so this reference sees the same data as every other
        // caller.
        SettingsTree &t = whoisTree();
        t.writeNumber(QStringLiteral("whois.example.test"), QStringLiteral("Port"), 4343);
        t.writeString(QStringLiteral("whois.example.test"), QStringLiteral("Command Line"), QStringLiteral("43"));
        QCOMPARE(t.readNumber(QStringLiteral("whois.example.test"), QStringLiteral("Port"), 43), 4343);
        // A typed read of the other type yields the default, as a typed registry read does.
        QCOMPARE(t.readString(QStringLiteral("whois.example.test"), QStringLiteral("Port"), QStringLiteral("d")),
                 QStringLiteral("d"));
        // Text that looks like a number is still text: a number read of it yields the default.
        QCOMPARE(t.readNumber(QStringLiteral("whois.example.test"), QStringLiteral("Command Line"), -7), -7);

        // The types survive a reload from disk.
        setConfigRoot(roots.configRoot());
        SettingsTree &again = whoisTree();
        // Section and key are matched without regard to case, so "WHOIS.Example.TEST" and "port"
        // find the entry written in lower case.
        QCOMPARE(again.readNumber(QStringLiteral("WHOIS.Example.TEST"), QStringLiteral("port"), 43), 4343);
        QCOMPARE(again.readString(QStringLiteral("whois.example.test"), QStringLiteral("Command Line"), QString()),
                 QStringLiteral("43"));
    }

    // The program's fixed entries read an entry of the other type for what it says: a port
    // written as a number is no missing text, a switch written as text no missing number.
    void fixedEntriesReadEitherType()
    {
        test::TempRoots roots;
        profile().writeNumber(Setting::SmtpPort.sectionName(), Setting::SmtpPort.keyName(), 587);
        // A port stored as the number 587 reads as the text "587".
        QCOMPARE(Setting::SmtpPort.get(), QStringLiteral("587"));
        profile().writeString(Setting::AlertsByEmail.sectionName(), Setting::AlertsByEmail.keyName(),
                              QStringLiteral(" 1 "));
        // Text with spaces around a digit reads as that number, so surrounding blanks are ignored.
        QCOMPARE(Setting::AlertsByEmail.get(), 1);
        profile().writeString(Setting::AlertsByEmail.sectionName(), Setting::AlertsByEmail.keyName(),
                              QStringLiteral("yes"));
        // Text that is not a number gives the entry's def and not zero.
        QCOMPARE(Setting::AlertsByEmail.get(), Setting::AlertsByEmail.def);
        QCOMPARE(Setting::MailSubject.get(), QString());
    }

    void missingValuesYieldTheDefault()
    {
        test::TempRoots roots;
        QCOMPARE(whoisTree().readString(QStringLiteral("nokey"), QStringLiteral("x"), QStringLiteral("def")),
                 QStringLiteral("def"));
        QCOMPARE(whoisTree().readNumber(QStringLiteral("nokey"), QStringLiteral("x"), -1), -1);
        // Reading a missing value must not create the settings file.
        QVERIFY(!QFile::exists(whoisTree().filePath())); // reading creates nothing
    }

    void longWhoisStringsReadAsDefault()
    {
        test::TempRoots roots;
        const QString key = QStringLiteral("whois.example.test");
        whoisTree().writeString(key, QStringLiteral("a"), QString(254, QLatin1Char('x')));
        whoisTree().writeString(key, QStringLiteral("b"), QString(255, QLatin1Char('x')));
        // The limit lies between 254 and 255 characters. A 255-character value is written but
        // reads back as the default.
        QCOMPARE(whoisTree().readString(key, QStringLiteral("a"), QString()).size(), 254);
        QCOMPARE(whoisTree().readString(key, QStringLiteral("b"), QStringLiteral("def")), QStringLiteral("def"));
        // The application profile has no such limit.
        profile().writeString(QStringLiteral("Settings"), QStringLiteral("Long"), QString(1000, QLatin1Char('y')));
        QCOMPARE(profileString(QStringLiteral("Settings"), QStringLiteral("Long")).size(), 1000);
    }

    void textSurvivesAnyCharacters()
    {
        test::TempRoots roots;
        // The name and value hold quotes, brackets, equals signs, semicolons, backslashes, CR LF,
        // a tab and a character outside the BMP. All of them must survive a reload from disk.
        const QString name = QStringLiteral("Ünïcode = \"Registrar\" [x]; \\ name");
        const QString value = QStringLiteral("line1\r\nline2\t{lf}\u00e9\U0001F600\"\\");
        whoisTree().writeString(QStringLiteral("Registrar Alias"), name, value);
        setConfigRoot(roots.configRoot());
        QCOMPARE(whoisTree().readString(QStringLiteral("Registrar Alias"), name, QString()), value);
    }

    void damagedFileStartsEmptyAndIsKept()
    {
        test::TempRoots roots;
        whoisTree().writeString(QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("text"));
        const QString path = whoisTree().filePath();
        // Clearing the root lets go of the loaded tree, so the file cut in half below is read
        // afresh when the root is set again.
        setConfigRoot(QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray whole = f.readAll();
        f.resize(whole.size() / 2); // cut in the middle
        f.close();

        setConfigRoot(roots.configRoot());
        QCOMPARE(whoisTree().readString(QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("def")),
                 QStringLiteral("def"));
        // A file that cannot be parsed leaves a load error, gives defaults for every read, and is
        // kept aside under a .damaged name.
        QVERIFY(!whoisTree().loadError().isEmpty());
        QVERIFY(QFile::exists(path + QStringLiteral(".damaged")));
    }

    void picksUpChangesOfAnotherProcess()
    {
        test::TempRoots roots;
        whoisTree().writeNumber(QStringLiteral("k"), QStringLiteral("n"), 1);
        // A second tree on the same file stands for another process.
        SettingsTree other(whoisTree().filePath());
        QCOMPARE(other.readNumber(QStringLiteral("k"), QStringLiteral("n"), 0), 1);
        // The pause gives the other write a later time stamp, so the first tree can tell the file
        // has changed.
        QThread::msleep(20); // a different time stamp
        other.writeNumber(QStringLiteral("k"), QStringLiteral("n"), 2);
        // A write first reloads a changed file, so it never overwrites the other's change.
        whoisTree().writeNumber(QStringLiteral("k"), QStringLiteral("m"), 3);
        SettingsTree check(whoisTree().filePath());
        QCOMPARE(check.readNumber(QStringLiteral("k"), QStringLiteral("n"), 0), 2);
        QCOMPARE(check.readNumber(QStringLiteral("k"), QStringLiteral("m"), 0), 3);
    }

    void concurrentReadersAndWriters()
    {
        test::TempRoots roots;
        SettingsTree &t = whoisTree();
        std::vector<std::thread> threads;
        // Four threads each write their own section 50 times and read a neighbour's. After the
        // reload, every section must hold its last value, 49, so no write was lost to another
        // thread.
        for (int w = 0; w < 4; ++w) {
            threads.emplace_back([&t, w] {
                for (int i = 0; i < 50; ++i) {
                    t.writeNumber(QStringLiteral("server%1").arg(w), QStringLiteral("n"), i);
                    (void)t.readNumber(QStringLiteral("server%1").arg((w + 1) % 4), QStringLiteral("n"), 0);
                }
            });
        }
        for (auto &th : threads)
            th.join();
        setConfigRoot(roots.configRoot());
        for (int w = 0; w < 4; ++w)
            QCOMPARE(whoisTree().readNumber(QStringLiteral("server%1").arg(w), QStringLiteral("n"), -1), 49);
    }

    // A full disk or a read-only folder: the write says it failed and why, the file keeps
    // every value it held, and the memory copy does not claim the value the disk lacks.
    void failedWriteKeepsTheFileAndSaysSo_data()
    {
        // Each row is run once: a full disk, or a read-only mount of the same small disk.
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("full disk") << false;
        QTest::newRow("read-only folder") << true;
    }
    void failedWriteKeepsTheFileAndSaysSo()
    {
        QFETCH(bool, readOnly);
        QUINTOR_REQUIRE_ROOT();
        test::TempRoots roots;
        // A 256 KiB disk mounted on the config root lets the test fill it or make it read-only on
        // purpose.
        test::SmallDisk disk(roots.configRoot(), 256 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
        setConfigRoot(roots.configRoot());
        SettingsTree &t = whoisTree();
        writeSomeSettings(t);
        QVERIFY(t.lastWriteError().isEmpty());
        const QByteArray before = readAll(t.filePath());
        // The last server's name shows that the whole batch reached the disk before the failure
        // was set up.
        QVERIFY(before.contains("whois.nic40.test"));

        if (readOnly)
            QVERIFY2(disk.setReadOnly(true), qPrintable(disk.error()));
        else
            QVERIFY(disk.fill());
        const QString server = QStringLiteral("whois.nic7.test");
        // A number write, a text write and a key removal must each fail on their own and report a
        // reason.
        QVERIFY(!t.writeNumber(server, QStringLiteral("Port"), 4343));
        QVERIFY(!t.lastWriteError().isEmpty());
        QVERIFY(!t.writeString(server, QStringLiteral("Search Token"), QStringLiteral("No match")));
        QVERIFY(!t.removeKey(QStringLiteral("TLD List")));
        // The file stays byte for byte as it was, and memory keeps the old port 43 instead of the
        // 4343 that never reached disk.
        QCOMPARE(readAll(t.filePath()), before);
        QCOMPARE(t.readNumber(server, QStringLiteral("Port"), -1), 43);
        QCOMPARE(t.readString(server, QStringLiteral("Search Token"), QStringLiteral("none")), QStringLiteral("none"));
        QCOMPARE(t.readNumber(QStringLiteral("TLD List"), QStringLiteral("Count"), 0), 40);
        // No temporary file is left on the disk.
        QStringList left = QDir(roots.settingsDir()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("RDAP Bootstrap.json")); // the fixture's, written before the disk filled
        QCOMPARE(left, QStringList{QStringLiteral("Whois Setup v2.json")});

        // The next run reads everything back.
        SettingsTree fresh(t.filePath());
        QVERIFY(fresh.loadError().isEmpty());
        QCOMPARE(fresh.readString(QStringLiteral("TLD List"), QStringLiteral("Whois Server-40"), QString()),
                 QStringLiteral("whois.nic40.test"));
        QCOMPARE(fresh.readString(QStringLiteral("Registrar Alias"), QStringLiteral("Some Registrar, Inc."), QString()),
                 QStringLiteral("Some"));

        // With room again the same write goes through.
        if (readOnly)
            QVERIFY(disk.setReadOnly(false));
        else
            QVERIFY(disk.release());
        QVERIFY(t.writeNumber(server, QStringLiteral("Port"), 4343));
        QVERIFY(t.lastWriteError().isEmpty());
        QCOMPARE(SettingsTree(t.filePath()).readNumber(server, QStringLiteral("Port"), -1), 4343);
        // Clearing the root lets go of every file on the small disk so it can be unmounted.
        setConfigRoot(QString()); // nothing holds the disk when it goes
    }

    void failedBatchTakesBackAllOfItsChanges()
    {
        QUINTOR_REQUIRE_ROOT();
        test::TempRoots roots;
        test::SmallDisk disk(roots.configRoot(), 256 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
        setConfigRoot(roots.configRoot());
        SettingsTree &t = profile();
        QVERIFY(t.writeString(QStringLiteral("Recent File List"), QStringLiteral("File1"), QStringLiteral("a.qtr5")));
        const QByteArray before = readAll(t.filePath());
        QVERIFY(disk.fill());
        {
            SettingsTree::Batch batch(t);
            // Inside a batch each write returns true. The failure only shows when the batch ends
            // and tries to write the file.
            QVERIFY(t.writeString(QStringLiteral("Recent File List"), QStringLiteral("File1"), QStringLiteral("b.qtr5")));
            QVERIFY(t.writeString(QStringLiteral("Recent File List"), QStringLiteral("File2"), QStringLiteral("a.qtr5")));
        }
        // The failed batch takes back both changes: File1 returns to its old value, and File2 is
        // never created.
        QVERIFY(!t.lastWriteError().isEmpty());
        QCOMPARE(readAll(t.filePath()), before);
        QCOMPARE(t.readString(QStringLiteral("Recent File List"), QStringLiteral("File1"), QString()),
                 QStringLiteral("a.qtr5"));
        QVERIFY(!t.hasValue(QStringLiteral("Recent File List"), QStringLiteral("File2")));
        setConfigRoot(QString());
    }

    void rootComesFromTheEnvironment()
    {
        test::TempRoots roots;
        setConfigRoot(QString());
        // With no root set, configRoot falls back to the environment variable that TempRoots sets.
        QCOMPARE(configRoot(), roots.configRoot()); // QUINTOR_CONFIG_HOME, set by TempRoots
        QVERIFY(whoisTree().filePath().startsWith(roots.settingsDir()));
    }
};

QUINTOR_TEST(TestSettingsTree)
#include "test_settings_tree.moc"
