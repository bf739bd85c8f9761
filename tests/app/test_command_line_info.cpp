/*
 * Tests that COVCommandLineInfo::Parse turns a command line into its three switches, a file name
 * and a config directory. A data-driven test covers the spellings of the switches and the cases
 * where a word is a path rather than a switch. A separate test checks both forms of the config
 * option.
 */
#include "test_main.h"

#include "app/command_line_info.h"

#include <QTest>

using namespace quintor;

namespace {

COVCommandLineInfo parse(const QString &line)
{
    // Splits on single spaces and drops empty parts, so a test line cannot hold a path with
    // spaces, and an empty line gives an empty argument list.
    return COVCommandLineInfo::Parse(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

} // namespace

class TestCommandLineInfo : public QObject
{
    Q_OBJECT

private slots:
    void parsesCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("pso");
        QTest::addColumn<bool>("cbso");
        QTest::addColumn<bool>("dlo");
        QTest::addColumn<QString>("file");

        QTest::newRow("nothing") << QString() << false << false << false << QString();
        // The single word /init turns on pso, cbso and dlo together.
        QTest::newRow("init sets all three") << QStringLiteral("/init") << true << true << true << QString();
        QTest::newRow("dash form") << QStringLiteral("-pso") << true << false << false << QString();
        QTest::newRow("slash form") << QStringLiteral("/cbso") << false << true << false << QString();
        QTest::newRow("double dash form") << QStringLiteral("--dlo") << false << false << true << QString();
        // A bare word with no dash or slash still counts as a switch, in any letter case.
        QTest::newRow("bare word, any case") << QStringLiteral("DLO") << false << false << true << QString();
        // A path that starts with a slash and contains a switch name is kept as the file, while
        // the -pso after it is still read as a switch.
        QTest::newRow("absolute file is no switch") << QStringLiteral("/projects/dlo/Alpha.qtr5 -pso") << true << false
                                                    << false << QStringLiteral("/projects/dlo/Alpha.qtr5");
        // The word after --config is taken as its directory, so the file name is the word after
        // that.
        QTest::newRow("config directory is no file") << QStringLiteral("--config settings Alpha.qtr5") << false << false
                                                     << false << QStringLiteral("Alpha.qtr5");
    }

    void parsesCommandLine()
    {
        QFETCH(QString, line);
        const COVCommandLineInfo info = parse(line);
        QTEST(info.pso, "pso");
        QTEST(info.cbso, "cbso");
        QTEST(info.dlo, "dlo");
        QTEST(info.fileName, "file");
    }

    void commandLineKeepsConfigDirectory()
    {
        QCOMPARE(parse(QStringLiteral("--config settings")).configDir, QStringLiteral("settings"));
        // Both the separate-word form and the equals-sign form are accepted.
        QCOMPARE(parse(QStringLiteral("--config=other")).configDir, QStringLiteral("other"));
    }
};

QUINTOR_TEST(TestCommandLineInfo)
#include "test_command_line_info.moc"
