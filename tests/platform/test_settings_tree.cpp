#include "platform/settings_tree.h"
#include "temp_roots.h"
#include "test_main.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <thread>
#include <vector>

using namespace quintor;

class TestSettingsTree : public QObject
{
    Q_OBJECT

private slots:
    void keepsIntegersAndStringsApart()
    {
        test::TempRoots roots;
        SettingsTree &t = whoisTree();
        t.writeNumber(QStringLiteral("whois.example.test"), QStringLiteral("Port"), 4343);
        t.writeString(QStringLiteral("whois.example.test"), QStringLiteral("Command Line"), QStringLiteral("43"));
        QCOMPARE(t.readNumber(QStringLiteral("whois.example.test"), QStringLiteral("Port"), 43), 4343);
        // A typed read of the other type yields the default, as a typed registry read does.
        QCOMPARE(t.readString(QStringLiteral("whois.example.test"), QStringLiteral("Port"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(t.readNumber(QStringLiteral("whois.example.test"), QStringLiteral("Command Line"), -7), -7);

        // The types survive a reload from disk.
        setConfigRoot(roots.configRoot());
        SettingsTree &again = whoisTree();
        QCOMPARE(again.readNumber(QStringLiteral("WHOIS.Example.TEST"), QStringLiteral("port"), 43), 4343);
        QCOMPARE(again.readString(QStringLiteral("whois.example.test"), QStringLiteral("Command Line"), QString()),
                 QStringLiteral("43"));
    }

    void missingValuesYieldTheDefault()
    {
        test::TempRoots roots;
        QCOMPARE(whoisTree().readString(QStringLiteral("nokey"), QStringLiteral("x"), QStringLiteral("def")),
                 QStringLiteral("def"));
        QCOMPARE(whoisTree().readNumber(QStringLiteral("nokey"), QStringLiteral("x"), -1), -1);
        QVERIFY(!QFile::exists(whoisTree().filePath())); // reading creates nothing
    }

    void longWhoisStringsReadAsDefault()
    {
        test::TempRoots roots;
        const QString key = QStringLiteral("whois.example.test");
        whoisTree().writeString(key, QStringLiteral("a"), QString(254, QLatin1Char('x')));
        whoisTree().writeString(key, QStringLiteral("b"), QString(255, QLatin1Char('x')));
        QCOMPARE(whoisTree().readString(key, QStringLiteral("a"), QString()).size(), 254);
        QCOMPARE(whoisTree().readString(key, QStringLiteral("b"), QStringLiteral("def")), QStringLiteral("def"));
        // The application profile has no such limit.
        profile().writeString(QStringLiteral("Settings"), QStringLiteral("Long"), QString(1000, QLatin1Char('y')));
        QCOMPARE(profileString(QStringLiteral("Settings"), QStringLiteral("Long")).size(), 1000);
    }

    void textSurvivesAnyCharacters()
    {
        test::TempRoots roots;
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
        setConfigRoot(QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray whole = f.readAll();
        f.resize(whole.size() / 2); // cut in the middle
        f.close();

        setConfigRoot(roots.configRoot());
        QCOMPARE(whoisTree().readString(QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("def")),
                 QStringLiteral("def"));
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

    void rootComesFromTheEnvironment()
    {
        test::TempRoots roots;
        setConfigRoot(QString());
        QCOMPARE(configRoot(), roots.configRoot()); // QUINTOR_CONFIG_HOME, set by TempRoots
        QVERIFY(whoisTree().filePath().startsWith(roots.settingsDir()));
    }
};

QUINTOR_TEST(TestSettingsTree)
#include "test_settings_tree.moc"
