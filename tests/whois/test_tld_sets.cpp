/*
 * Checks how TLD sets are looked up and stored. Built-in sets are fetched by name in any letter
 * case. Each must hold and leave out given suffixes, reach a minimum size and list no suffix
 * twice. User sets are saved, normalised, replaced under a new spelling, refused, read back and
 * deleted. Each test builds a TempRoots before it touches any set.
 */
#include "temp_roots.h"
#include "test_main.h"

#include "whois/tld_sets.h"
#include "whois/whois_settings.h"

#include <QTest>

using namespace quintor;

namespace {
// Splits on single spaces and drops empty pieces, so "com  io" gives {"com", "io"}.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}
} // namespace

class TestTldSets : public QObject
{
    Q_OBJECT

private slots:
    void builtInSets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("has");
        QTest::addColumn<QStringList>("hasNot");
        QTest::addColumn<int>("atLeast");
        // The names come in mixed letter case ("popular", "ALL COUNTRY CODE"), so the lookup must
        // match names without regard to case.
        QTest::newRow("Popular") << QStringLiteral("popular") << words("com io ai dev app de uk")
                                 << words("aero arpa") << 28;
        QTest::newRow("Default") << QStringLiteral("Default") << words("com gov.uk ru") << words("io") << 43;
        QTest::newRow("All generic") << QStringLiteral("All generic") << words("com dev aero xyz")
                                     << words("de io arpa") << 1100;
        QTest::newRow("All country code") << QStringLiteral("ALL COUNTRY CODE") << words("de io xn--p1ai br")
                                          << words("com dev") << 300;
    }
    void builtInSets()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, has);
        QFETCH(QStringList, hasNot);
        QFETCH(int, atLeast);
        test::TempRoots roots;
        QStringList tlds;
        QVERIFY(TldsOfSet(name, tlds));
        // When the set is too small, the failure message shows the actual count.
        QVERIFY2(tlds.size() >= atLeast, qPrintable(QString::number(tlds.size())));
        for (const QString &t : has)
            QVERIFY2(tlds.contains(t), qPrintable(t));
        for (const QString &t : hasNot)
            QVERIFY2(!tlds.contains(t), qPrintable(t));
        // removeDuplicates returns how many entries it dropped, so zero means no TLD appears
        // twice.
        QCOMPARE(tlds.removeDuplicates(), 0);
    }

    void userSetsAreKeptInTheProfile()
    {
        test::TempRoots roots;
        QString error;
        // The input ".COM", "co.uk", "com", " " must come back as {"com", "co.uk"}. The leading
        // dot and upper case are dropped, the second "com" folds into the first and keeps its
        // place, and the blank entry is skipped.
        QVERIFY2(SaveUserTldSet(QStringLiteral("Mine"), {QStringLiteral(".COM"), QStringLiteral("co.uk"),
                                                        QStringLiteral("com"), QStringLiteral(" ")},
                                &error),
                 qPrintable(error));
        QStringList tlds;
        QVERIFY(TldsOfSet(QStringLiteral("mine"), tlds));
        QCOMPARE(tlds, (QStringList{QStringLiteral("com"), QStringLiteral("co.uk")}));
        // User sets are listed after the built-in names.
        QCOMPARE(TldSetNames().last(), QStringLiteral("Mine"));
        // Saved again under another letter case: one set, the new spelling.
        QVERIFY(SaveUserTldSet(QStringLiteral("MINE"), {QStringLiteral("io")}));
        QCOMPARE(UserTldSetNames(), QStringList{QStringLiteral("MINE")});
        QVERIFY(TldsOfSet(QStringLiteral("Mine"), tlds));
        QCOMPARE(tlds, QStringList{QStringLiteral("io")});

        // A built-in name cannot be overwritten, even in another letter case, and the error text
        // says why.
        QVERIFY(!SaveUserTldSet(QStringLiteral("popular"), {QStringLiteral("io")}, &error));
        QVERIFY(error.contains(QStringLiteral("built-in")));
        QVERIFY(!SaveUserTldSet(QStringLiteral("Bad"), {QStringLiteral("a b")}, &error));
        QVERIFY(!SaveUserTldSet(QStringLiteral("Empty"), {}, &error));
        QVERIFY(!SaveUserTldSet(QString(), {QStringLiteral("io")}, &error));
        // A failed lookup empties the output list, which held {"io"} just before.
        QVERIFY(!TldsOfSet(QStringLiteral("Bad"), tlds));
        QVERIFY(tlds.isEmpty());

        // Built-in sets cannot be deleted. A user set is found for deletion whatever its letter
        // case.
        QVERIFY(!DeleteUserTldSet(QStringLiteral("Popular")));
        QVERIFY(DeleteUserTldSet(QStringLiteral("mine")));
        QVERIFY(!TldsOfSet(QStringLiteral("Mine"), tlds));
    }
};

QUINTOR_TEST(TestTldSets)
#include "test_tld_sets.moc"
