/*
 * Checks CommandTable, which keeps commands by id, each with a two-part prompt, an action and
 * optional enable and checked rules. run calls an action only for a known id whose enable rule, if
 * any, returns true, and reports whether it did. A second add for an id is refused and the first
 * entry stays. The prompt splits at its first newline into a description and a short text.
 */
#include "test_main.h"

#include "ui/command_table.h"

#include <QTest>

using namespace quintor;

class TestCommandTable : public QObject
{
    Q_OBJECT

private slots:
    void runsOnlyKnownEnabledCommands_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("ran");

        // Ids 1 to 3 are registered below and 4 is not; an empty rule counts as enabled.
        QTest::newRow("no enable rule") << 1 << true;
        QTest::newRow("rule says yes") << 2 << true;
        QTest::newRow("rule says no") << 3 << false;
        QTest::newRow("unknown id") << 4 << false;
    }

    void runsOnlyKnownEnabledCommands()
    {
        QFETCH(int, id);
        QFETCH(bool, ran);
        QList<int> called;
        CommandTable table;
        table.addAll({
            {1, QStringLiteral("One\n1"), [&] { called << 1; }, {}},
            {2, QStringLiteral("Two\n2"), [&] { called << 2; }, [] { return true; }},
            {3, QStringLiteral("Three\n3"), [&] { called << 3; }, [] { return false; }},
        });
        // run's result and isEnabled agree, and the action is called exactly once when run
        // succeeds.
        QCOMPARE(table.run(id), ran);
        QCOMPARE(called, ran ? QList<int>{id} : QList<int>{});
        QCOMPARE(table.isEnabled(id), ran);
    }

    // An id names one command: a second entry for it is refused, and the first one runs.
    void keepsTheFirstEntryOfAnId()
    {
        QStringList ran;
        CommandTable table;
        QVERIFY(table.add({7, QStringLiteral("First\nFirst"), [&] { ran << QStringLiteral("first"); }, {}}));
        QVERIFY(!table.add({7, QStringLiteral("Second\nSecond"), [&] { ran << QStringLiteral("second"); }, {}}));
        QCOMPARE(table.commands().size(), size_t(1));
        QVERIFY(table.find(7));
        QCOMPARE(table.find(7)->prompt, QStringLiteral("First\nFirst"));
        QVERIFY(table.run(7));
        QCOMPARE(ran, QStringList{QStringLiteral("first")});
        QVERIFY(!table.find(8));
    }

    void checkedStateComesFromTheRule()
    {
        bool on = false;
        CommandTable table;
        CommandTable::Command choice{1, QStringLiteral("View\nView"), [&] { on = !on; }, {}};
        choice.checked = [&] { return on; };
        table.add(std::move(choice));
        table.add({2, QStringLiteral("Plain\nPlain"), [] {}, {}});

        // A command is checkable only when it has a checked rule.
        QVERIFY(table.find(1)->isCheckable());
        QVERIFY(!table.find(2)->isCheckable());
        QVERIFY(!table.isChecked(1));
        QVERIFY(table.run(1));
        QVERIFY(table.isChecked(1));
        QVERIFY(!table.isChecked(2));
        // An unknown id reads as unchecked.
        QVERIFY(!table.isChecked(3));
    }

    void promptSplitsIntoDescriptionAndShortText_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shortText");

        QTest::newRow("both parts") << QStringLiteral("Stop all queued lookups\nStop All")
                                    << QStringLiteral("Stop all queued lookups") << QStringLiteral("Stop All");
        QTest::newRow("one part serves both")
            << QStringLiteral("Columns") << QStringLiteral("Columns") << QStringLiteral("Columns");
        // Only the first newline splits; later ones stay in the short text.
        QTest::newRow("only the first break splits")
            << QStringLiteral("Line\nShort\nMore") << QStringLiteral("Line") << QStringLiteral("Short\nMore");
    }

    void promptSplitsIntoDescriptionAndShortText()
    {
        QFETCH(QString, prompt);
        const CommandTable::Command command{1, prompt, [] {}, {}};
        QTEST(command.description(), "description");
        QTEST(command.shortText(), "shortText");
    }
};

QUINTOR_TEST(TestCommandTable)
#include "test_command_table.moc"
