#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include "data/domain_table.h"
#include "lookup/domain_finder.h"
#include "names/domain_input.h"
#include "net/net_text.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quintor;

namespace {

const QStringList kComNet{QStringLiteral("com"), QStringLiteral("net")};

void setIdn(bool on)
{
    writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Enable IDN Support"), on ? 1 : 0);
}

QStringList domainsOf(const CDomainManagerData &table)
{
    QStringList names;
    for (int row = 0; row < table.GetSize(); ++row)
        names << table.GetText(row, Col::Domain);
    return names;
}

using test::ProgressPrompt;

} // namespace

class TestDomainInput : public QObject
{
    Q_OBJECT

private slots:
    void addDomainsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tlds");
        QTest::addColumn<bool>("idn");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("word, dotted name and dotted word")
            << QStringLiteral("shop\nbest-deals.net\t.hello.") << kComNet << false
            << QStringList{QStringLiteral("shop.com"), QStringLiteral("shop.net"), QStringLiteral("best-deals.net"),
                           QStringLiteral("hello.com"), QStringLiteral("hello.net")};
        QTest::newRow("accent dropped without IDN") << QStringLiteral("Caf\u00e9") << QStringList{QStringLiteral("com")}
                                                    << false << QStringList{QStringLiteral("Caf.com")};
        QTest::newRow("accent kept with IDN") << QStringLiteral("Caf\u00e9") << QStringList{QStringLiteral("com")}
                                              << true << QStringList{QStringLiteral("Caf\u00e9.com")};
        QTest::newRow("outer hyphens") << QStringLiteral("--abc--") << QStringList{QStringLiteral("com")} << false
                                       << QStringList{QStringLiteral("abc.com")};
        QTest::newRow("runs of separators")
            << QStringLiteral("  a \r\n\r\n\t b  ") << QStringList{QStringLiteral("org")} << false
            << QStringList{QStringLiteral("a.org"), QStringLiteral("b.org")};
        QTest::newRow("no TLDs: dotted names only") << QStringLiteral("shop best.net\r\nother") << QStringList()
                                                    << false << QStringList{QStringLiteral("best.net")};
        QTest::newRow("leading dot after clean-up")
            << QStringLiteral("\u00e9.com x!y.info") << QStringList{QStringLiteral("com")} << false
            << QStringList{QStringLiteral("xy.info")};
        QTest::newRow("leading dot kept by IDN")
            << QStringLiteral("\u00e9.com") << QStringList() << true << QStringList{QStringLiteral("\u00e9.com")};
        QTest::newRow("nothing left") << QStringLiteral("... --- ?!") << kComNet << false << QStringList();
        QTest::newRow("same name twice in any case")
            << QStringLiteral("shop SHOP shop.com") << QStringList{QStringLiteral("com")} << false
            << QStringList{QStringLiteral("shop.com")};
    }
    void addDomainsText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tlds);
        QFETCH(bool, idn);
        QFETCH(QStringList, names);

        test::TempRoots roots;
        setIdn(idn);
        CDomainFinderData finder;
        QCOMPARE(AddDomainsText(text, tlds, finder), names.size());
        QCOMPARE(finder.records(), names);

        CDomainManagerData table;
        QCOMPARE(AddDomainsText(text, tlds, table), names.size());
        QCOMPARE(domainsOf(table), names);
    }

    void idnNameReachesLookupsEncoded()
    {
        test::TempRoots roots;
        setIdn(true);
        CDomainFinderData finder;
        AddDomainsText(QStringLiteral("Caf\u00e9"), {QStringLiteral("com")}, finder);
        QCOMPARE(finder.records(), QStringList{QStringLiteral("Caf\u00e9.com")});
        QCOMPARE(EncodeIdnName(finder.at(0)).ascii, QStringLiteral("xn--caf-dma.com"));
    }

    void targetsCountOnlyNewNames()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        finder.setRecords({QStringLiteral("shop.com;;;NA;;;1700000000;;;-;;;raw;;;0;;;0;;;0;;;-;;;-;;;-;;;")});
        QCOMPARE(AddDomainsText(QStringLiteral("SHOP"), kComNet, finder), 1);
        QCOMPARE(finder.size(), 2);
        QCOMPARE(finder.at(1), QStringLiteral("SHOP.net"));

        CDomainManagerData table;
        AddDomainsText(QStringLiteral("shop.com"), {}, table);
        QCOMPARE(AddDomainsText(QStringLiteral("Shop.com shop.net"), {}, table), 1);
        QCOMPARE(domainsOf(table), (QStringList{QStringLiteral("shop.com"), QStringLiteral("shop.net")}));
    }

    void generatedListIsCleanedAndCrossed()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        const QStringList names{QStringLiteral("Shop"), QStringLiteral("--x--"), QStringLiteral("best.net"),
                                QStringLiteral(".hello."), QStringLiteral("b\u00fccher")};
        QCOMPARE(AddGeneratedList(names, {QStringLiteral("com")}, finder), 5);
        QCOMPARE(finder.records(),
                 (QStringList{QStringLiteral("Shop.com"), QStringLiteral("x.com"), QStringLiteral("best.net"),
                              QStringLiteral("hello.com"), QStringLiteral("bcher.com")}));
        CDomainManagerData table;
        QCOMPARE(AddGeneratedList(names, {}, table), 1);
        QCOMPARE(domainsOf(table), QStringList{QStringLiteral("best.net")});
    }

    void progressAndQueueTimerFrameTheBatch()
    {
        test::TempRoots roots;
        ProgressPrompt prompt;
        QList<bool> timer;
        const QueueTimerHook hook = [&](bool running) { timer << running; };
        CDomainFinderData finder;

        QCOMPARE(AddDomainsText(QString(), kComNet, finder, hook), 0);
        QCOMPARE(AddGeneratedList({}, kComNet, finder, hook), 0);
        QVERIFY(timer.isEmpty());
        QVERIFY(prompt.titles.isEmpty());

        QCOMPARE(AddDomainsText(QStringLiteral("one two"), kComNet, finder, hook), 4);
        QCOMPARE(timer, (QList<bool>{false, true}));
        QCOMPARE(prompt.titles, QStringList{kAddingDomainsTitle});
        QCOMPARE(prompt.positions.last(), 100);
        QVERIFY(std::is_sorted(prompt.positions.begin(), prompt.positions.end()));
    }

    void cancelStopsAfterTheCurrentToken()
    {
        test::TempRoots roots;
        ProgressPrompt prompt;
        prompt.cancelAt = 1;
        CDomainFinderData finder;
        QCOMPARE(AddDomainsText(QStringLiteral("one two three"), kComNet, finder), 2);
        QCOMPARE(finder.records(), (QStringList{QStringLiteral("one.com"), QStringLiteral("one.net")}));

        prompt.positions.clear();
        CDomainManagerData table;
        QCOMPARE(AddGeneratedList({QStringLiteral("a.com"), QStringLiteral("b.com")}, {}, table), 1);
    }

    void sanitizeLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");

        QTest::newRow("accent") << QStringLiteral("Caf\u00e9") << QStringLiteral("Caf");
        QTest::newRow("outer hyphens") << QStringLiteral("--abc--") << QStringLiteral("abc");
        QTest::newRow("punctuation") << QStringLiteral("a_b!c d") << QStringLiteral("abcd");
        QTest::newRow("dots stay") << QStringLiteral("-.-a-") << QStringLiteral(".-a");
        QTest::newRow("hyphens after removal") << QStringLiteral("\u00e9-x-\u00e9") << QStringLiteral("x");
        QTest::newRow("kelvin sign is no k") << QStringLiteral("\u212aey") << QStringLiteral("ey");
        QTest::newRow("plain") << QStringLiteral("Ab12-CD.com") << QStringLiteral("Ab12-CD.com");
        QTest::newRow("empty") << QString() << QString();
    }
    void sanitizeLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(SanitizeLabel(text), clean);
    }

    void crossWithTlds_data()
    {
        QTest::addColumn<QStringList>("tlds");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("out");

        QTest::newRow("sorted without regard to case")
            << QStringList{QStringLiteral("com")}
            << QStringList{QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta.org")}
            << QStringList{QStringLiteral("Alpha.com"), QStringLiteral("beta.org"), QStringLiteral("zeta.com")};
        QTest::newRow("later of equal names stays")
            << QStringList{QStringLiteral("com")}
            << QStringList{QStringLiteral("Shop"), QStringLiteral("shop"), QStringLiteral("SHOP.com")}
            << QStringList{QStringLiteral("SHOP.com")};
        QTest::newRow("each TLD in turn") << kComNet << QStringList{QStringLiteral("b"), QStringLiteral("a")}
                                          << QStringList{QStringLiteral("a.com"), QStringLiteral("a.net"),
                                                         QStringLiteral("b.com"), QStringLiteral("b.net")};
        QTest::newRow("leading dot and empty names dropped")
            << kComNet << QStringList{QStringLiteral(".hidden"), QStringLiteral("\u00e9\u00e9"), QStringLiteral("--")}
            << QStringList();
        QTest::newRow("no TLDs") << QStringList() << QStringList{QStringLiteral("word"), QStringLiteral("Caf\u00e9.de")}
                                 << QStringList{QStringLiteral("Caf.de")};
    }
    void crossWithTlds()
    {
        QFETCH(QStringList, tlds);
        QFETCH(QStringList, names);
        QFETCH(QStringList, out);

        QStringList result{QStringLiteral("left over")};
        QCOMPARE(CrossWithTlds(tlds, names, result), out.size());
        QCOMPARE(result, out);
    }

    void readTextFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("Windows-1252 without mark") << QByteArray("Caf\xe9\r\nna\xefve.com\r\n\x80uro")
                                                   << QStringLiteral("Caf\u00e9\r\nna\u00efve.com\r\n\u20acuro");
        QTest::newRow("UTF-16LE after FF FE") << QByteArray("\xff\xfe"
                                                            "C\0a\0f\0\xe9\0\r\0\n\0\xac\x20",
                                                            16)
                                              << QStringLiteral("Caf\u00e9\r\n\u20ac");
        QTest::newRow("valid UTF-8") << QByteArray("Caf\xc3\xa9.com") << QStringLiteral("Caf\u00e9.com");
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void readTextFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        bool ok = false;
        QCOMPARE(ReadTextFile(path, &ok), text);
        QVERIFY(ok);
    }

    void missingFileReadsNothing()
    {
        QTemporaryDir dir;
        bool ok = true;
        QVERIFY(ReadTextFile(dir.filePath(QStringLiteral("absent.txt")), &ok).isEmpty());
        QVERIFY(!ok);
        QVERIFY(ReadTextFile(dir.path(), &ok).isEmpty()); // a folder is no text file
        QVERIFY(!ok);
    }

    void importedFileAddsOnlyDottedLines()
    {
        test::TempRoots roots;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("import.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString content = QStringLiteral("lanternfish.com\r\nword\r\nzur\u00fcck.de\r\n");
        file.write("\xff\xfe", 2);
        file.write(reinterpret_cast<const char *>(content.utf16()), content.size() * 2);
        file.close();

        CDomainManagerData table;
        QCOMPARE(AddDomainsText(ReadTextFile(path), {}, table), 2);
        QCOMPARE(domainsOf(table), (QStringList{QStringLiteral("lanternfish.com"), QStringLiteral("zurck.de")}));
    }

    void tldChecksPersistInTheProfile()
    {
        test::TempRoots roots;
        SaveTldCheckList(QStringLiteral("uk net com co.uk org"));
        QList<TldCheck> states = TldCheckStates();
        QCOMPARE(states.size(), 5);
        const QStringList order{QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("org"),
                                QStringLiteral("co.uk"), QStringLiteral("uk")};
        for (int i = 0; i < states.size(); ++i) {
            QCOMPARE(states[i].tld, order[i]);
            QVERIFY(!states[i].checked);
        }
        QVERIFY(CheckedTlds().isEmpty());

        states[3].checked = true;
        states[0].checked = true;
        QCOMPARE(GetCheckedTlds(states), (QStringList{QStringLiteral("com"), QStringLiteral("co.uk")}));
        QCOMPARE(TldCheckStates(), states);
        QCOMPARE(CheckedTlds(), (QStringList{QStringLiteral("com"), QStringLiteral("co.uk")}));
        QCOMPARE(profileInt(QStringLiteral("TLDs"), QStringLiteral("co.uk"), 0), 1);
        QVERIFY(profile().hasValue(QStringLiteral("TLDs"), QStringLiteral("org")));
        QCOMPARE(profileInt(QStringLiteral("TLDs"), QStringLiteral("org"), 1), 0);

        states[0].checked = false;
        SaveTldChecks(states);
        QCOMPARE(CheckedTlds(), QStringList{QStringLiteral("co.uk")});
    }

    void addDomainsDialogNeedsTldsForWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tlds");
        QTest::addColumn<QString>("message");

        QTest::newRow("word, no TLD") << QStringLiteral("shop") << QStringList() << kSelectTldsMessage;
        QTest::newRow("text with a dot") << QStringLiteral("shop\nbest.net") << QStringList() << QString();
        QTest::newRow("empty text") << QString() << QStringList() << QString();
        QTest::newRow("word with TLD") << QStringLiteral("shop") << QStringList{QStringLiteral("com")} << QString();
    }
    void addDomainsDialogNeedsTldsForWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tlds);
        QFETCH(QString, message);
        QCOMPARE(CheckAddDomainsInput(text, tlds), message);
    }
};

QUINTOR_TEST(TestDomainInput)
#include "test_domain_input.moc"
