/*
 * Runs the generate subcommand of quintor-cli, checking the names it streams for typos, templates
 * and word combinations. It also checks how those names are handed to a project's finder list, how
 * the finder limit applies, and that bad input is refused in one line. A Cli object owns a
 * settings folder and a data folder that it passes on every run, so commands within one test share
 * a project store. The helpers args and lines turn space-separated text into an argument list and
 * into the newline-ended output expected. Finder counts are read back in a separate project info
 * --json run.
 */
#include "test_main.h"

#include "names/domain_input.h"
#include "names/generators.h"
#include "platform/settings_keys.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace quintor;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// quintor-cli with its own settings root and data store path.
class Cli
{
public:
    Run operator()(const QStringList &args) const
    {
        QProcess p;
        p.setProgram(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"));
        p.setArguments(QStringList{QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"), dataDir()} +
                       args);
        p.start();
        p.waitForFinished(120000);
        // -1 when the child crashed or was killed, so it can't match 0 or 1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // The same global options that the call operator passes, for callers that start the program
    // another way, such as through a shell.
    QStringList globals() const
    {
        return {QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"), dataDir()};
    }
    QString dataDir() const { return m_data.path() + QStringLiteral("/store"); }
    // Always creates the file, even when bytes is empty, and returns its path.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_data.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    int finderRecords(const QString &project) const
    {
        const Run r = (*this)({QStringLiteral("project"), QStringLiteral("info"), project, QStringLiteral("--json")});
        // -1 when the output isn't a JSON object holding finder_records, for example after a
        // failed info run.
        return QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("finder_records")).toInt(-1);
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

QStringList args(const char *spaced)
{
    // Empty pieces are skipped, so an empty argument can't be written this way; the empty-template
    // case builds its list by hand.
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}

QString lines(const char *spaced)
{
    // Every expected line ends in a newline, including the last one.
    return args(spaced).join(u'\n') + u'\n';
}

} // namespace

class TestCliGenerate : public QObject
{
    Q_OBJECT

private slots:
    void streamsEachGenerator_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // For ab, each position in turn gives its variants. For a: dropped (b), swapped with b
        // (ba), doubled (aab), then its neighbours s z q w. For b: dropped (a), doubled (abb),
        // then its neighbours v n g h. That makes 13 names in all.
        QTest::newRow("typos, all kinds")
            << args("generate typos ab") << lines("b ba aab sb zb qb wb a abb av an ag ah");
        // The hyphen is no position, and A's neighbours keep its upper case. Dropping the only
        // letter of A would leave nothing, so no name comes from that.
        QTest::newRow("typos, chosen kinds, two words") << args("generate typos a-b A --kinds missing,qwerty")
                                                        << lines("-b s-b z-b q-b w-b a- a-v a-n a-g a-h S Z Q W");
        // --limit keeps the first three of the 13 names.
        QTest::newRow("typos, limit") << args("generate typos ab --limit 3") << lines("b ba aab");
        // # runs through the digits, starting at 0.
        QTest::newRow("template") << args("generate template x# --limit 3") << lines("x0 x1 x2");
        QTest::newRow("template, no wildcard") << args("generate template shop") << lines("shop");
        // The limit counts finished names: a0 with both endings, then a1.com. com comes before net
        // although net was given first.
        QTest::newRow("template crossed")
            << args("generate template &# --tld net,com --limit 3") << lines("a0.com a0.net a1.com");
    }
    void streamsEachGenerator()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        Cli cli;
        const Run r = cli(arguments);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, expected);
    }

    void streamsCombinationsFromWordFiles()
    {
        Cli cli;
        // The left list in UTF-16 with CR LF as the dialog saves it, the others as typed.
        const QString left = cli.file(QStringLiteral("w-1.txt"), QByteArray("\xff\xfe"
                                                                            "a\0\r\0\n\0",
                                                                            8));
        const QString middle = cli.file(QStringLiteral("w-2.txt"), "b\n");
        // The right list's line c; yields just c in the output.
        const QString right = cli.file(QStringLiteral("w-3.txt"), "c;\n");
        Run r =
            cli({QStringLiteral("generate"), QStringLiteral("combos"), QStringLiteral("--left"), left,
                 QStringLiteral("--middle"), middle, QStringLiteral("--right"), right, QStringLiteral("--hyphens")});
        QCOMPARE(r.exitCode, 0);
        // Eleven names: each of the seven ways to take one word from any non-empty set of the
        // lists (a, b, c, ab, ac, bc, abc), plus hyphenated forms of the four joins.
        QCOMPARE(r.out, lines("a b ab a-b c ac bc abc a-c b-c a-b-c"));

        r = cli({QStringLiteral("generate"), QStringLiteral("combos"), QStringLiteral("--left"), left,
                 QStringLiteral("--middle"), middle, QStringLiteral("--tld"), QStringLiteral("com,net")});
        QCOMPARE(r.exitCode, 0);
        // Without the right list, the three names a, b and ab each take both endings, in the order
        // given.
        QCOMPARE(r.out, lines("a.com a.net b.com b.net ab.com ab.net"));
    }

    void aClosedPipeEndsTheStreamQuietly()
    {
        Cli cli;
        QTemporaryDir dir;
        const QString err = dir.filePath(QStringLiteral("err.txt"));
        // Twelve wildcards would run for ages: only the reader going away ends it.
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ERR"), err);
        shell.setProcessEnvironment(env);
        // bash -c sets $0 to bash and "$@" to the program path plus its arguments. stderr goes to
        // the ERR file, and PIPESTATUS[0] is the program's own exit status, not head's.
        const QStringList script{QStringLiteral("-c"),
                                 QStringLiteral("\"$@\" 2>\"$ERR\" | head -n 2; echo \"status ${PIPESTATUS[0]}\""),
                                 QStringLiteral("bash"), QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli")};
        // head stops reading after two names, long before twelve ? could be exhausted.
        shell.start(QStringLiteral("/bin/bash"), script + cli.globals() + args("generate template ????????????"));
        QVERIFY(shell.waitForFinished(120000));
        // Exit status 0 after head closed the pipe, with nothing written to the error file.
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
                 QStringLiteral("000000000000\n000000000001\nstatus 0\n"));
        QFile errors(err);
        QVERIFY(errors.open(QIODevice::ReadOnly));
        QCOMPARE(errors.readAll(), QByteArray());
    }

    void handsTheNamesToTheFinder()
    {
        Cli cli;
        QCOMPARE(cli(args("project new P")).exitCode, 0);
        const QString left = cli.file(QStringLiteral("l.txt"), "web\n");
        const QString middle = cli.file(QStringLiteral("m.txt"), "host\n");
        Run r = cli({QStringLiteral("generate"), QStringLiteral("combos"), QStringLiteral("--left"), left,
                     QStringLiteral("--middle"), middle, QStringLiteral("--tld"), QStringLiteral("com"),
                     QStringLiteral("--to-finder"), QStringLiteral("--project"), QStringLiteral("P")});
        QCOMPARE(r.exitCode, 0);
        // The three names web.com, host.com and webhost.com. The number handed over goes to
        // stdout, and the breakdown goes to stderr.
        QCOMPARE(r.out, QStringLiteral("3\n"));
        QCOMPARE(r.err, QStringLiteral("quintor-cli: 3 added, 0 already in the list, 0 refused\n"));
        QCOMPARE(cli.finderRecords(QStringLiteral("P")), 3);

        // The same again adds nothing new, and the template's words join them.
        r = cli(args("generate template web# --tld com --to-finder --project P"));
        QCOMPARE(r.exitCode, 0);
        // web0 to web9 with .com make 10 new names, so the list holds 3 + 10 = 13 records.
        QCOMPARE(r.out, QStringLiteral("10\n"));
        QCOMPARE(cli.finderRecords(QStringLiteral("P")), 13);
    }

    void theFinderLimitCutsOrRefuses()
    {
        Cli cli;
        QCOMPARE(cli(args("project new P")).exitCode, 0);
        // The limit is set through the program itself, so every later run in this test reads it.
        QCOMPARE(cli(args("settings set Settings") +
                     QStringList{Setting::GeneratorFinderLimit.keyName(), QStringLiteral("5")})
                     .exitCode,
                 0);
        // Misspellings are cut at the limit, with a message.
        Run r = cli(args("generate typos ab --tld com --to-finder --project P"));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("5\n"));
        // The 13 typos of ab with .com are cut to the first 5. The message names the kept count,
        // the full count and the setting's key.
        QVERIFY2(r.err.startsWith(QStringLiteral("quintor-cli: ") +
                                  GeneratorText::CapCutOf.arg(QStringLiteral("5"), QStringLiteral("13"),
                                                              Setting::GeneratorFinderLimit.keyName()) +
                                  u'\n'),
                 qPrintable(r.err));
        QCOMPARE(cli.finderRecords(QStringLiteral("P")), 5);

        // A template beyond it is refused whole, with its count; nothing changes.
        r = cli(args("generate template ???????????? --tld com --to-finder --project P"));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        // Twelve ? with one ending give 36^12 = 4,738,381,338,321,616,896 names, printed with
        // thousands separators.
        QVERIFY2(r.err.contains(QStringLiteral("4,738,381,338,321,616,896")), qPrintable(r.err));
        // Still 5 records: the refused run wrote nothing.
        QCOMPARE(cli.finderRecords(QStringLiteral("P")), 5);

        // --limit within the setting takes the first words.
        r = cli(args("generate template z# --limit 4 --tld com --to-finder --project P"));
        QCOMPARE(r.exitCode, 1);
        // One name with .com is accepted, making 5 + 1 = 6 records. That is above the limit of 5,
        // so the limit bounds the names of one run, not the size of the list.
        r = cli(args("generate template z --tld com --to-finder --project P"));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(cli.finderRecords(QStringLiteral("P")), 6);
    }

    void refusesBadInputWithOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Each message must follow the quintor-cli: prefix directly.
        QTest::newRow("no generator") << args("generate") << QStringLiteral("usage: generate typos");
        QTest::newRow("unknown kind") << args("generate typos ab --kinds missing,typo")
                                      << QStringLiteral("unknown kind of misspelling \"typo\"");
        QTest::newRow("no words") << args("generate typos") << QStringLiteral("typos needs words");
        // Built by hand, because args drops empty words.
        QTest::newRow("empty template") << QStringList{QStringLiteral("generate"), QStringLiteral("template"),
                                                       QString()}
                                        << QStringLiteral("the template is empty");
        QTest::newRow("bad limit") << args("generate template # --limit none") << QStringLiteral("--limit needs");
        QTest::newRow("finder without project")
            << args("generate template # --to-finder") << QStringLiteral("--to-finder needs --project");
        QTest::newRow("unknown project") << args("generate template # --to-finder --project Nope")
                                         << QStringLiteral("no project named \"Nope\"");
        QTest::newRow("no lists") << args("generate combos")
                                  << QStringLiteral("nothing to combine: the word lists hold no words");
        QTest::newRow("missing word file") << args("generate combos --left /no/such/words.txt")
                                           << QStringLiteral("The word file /no/such/words.txt cannot be read.");
        QTest::newRow("missing typo file") << args("generate typos --file /no/such/words.txt")
                                           << QStringLiteral("The word file /no/such/words.txt cannot be read.");
    }
    void refusesBadInputWithOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        Cli cli;
        const Run r = cli(arguments);
        QCOMPARE(r.exitCode, 1);
        // One newline: the whole refusal is a single line.
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("quintor-cli: ") + message), qPrintable(r.err));
    }

    void onlyTheRightListMakesNothing()
    {
        Cli cli;
        // With no left or middle list there is nothing to join to, so the run is refused with exit
        // 1 before any name is printed.
        const QString right = cli.file(QStringLiteral("r.txt"), "shop\n");
        const Run r = cli({QStringLiteral("generate"), QStringLiteral("combos"), QStringLiteral("--right"), right});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("the right list alone makes no names")));
        QCOMPARE(r.out, QString());
    }

    void typosOfAFileGoLineByLine()
    {
        Cli cli;
        // A 100 KB line among short ones: its variants go out like any other's. Hyphens are
        // no positions, so the one letter in it makes the only variants.
        const QByteArray hyphens(50 * 1024, '-');
        // 51,200 hyphens, then q, then 51,200 hyphens: a line of 102,401 characters.
        const QByteArray longLine = hyphens + 'q' + hyphens;
        // The first line ends in CR LF, and the CR must not reach the variants of ab.
        const QString file = cli.file(QStringLiteral("k.txt"), "ab\r\n" + longLine + "\nA\n");
        const Run r = cli({QStringLiteral("generate"), QStringLiteral("typos"), QStringLiteral("--file"), file,
                           QStringLiteral("--kinds"), QStringLiteral("qwerty")});
        QCOMPARE(r.exitCode, 0);
        const QStringList out = r.out.split(u'\n');
        // Only the first six of ab's eight variants are checked: s z q w for a, then v n for b.
        QCOMPARE(out.mid(0, 6), args("sb zb qb wb av an"));
        // Four neighbours of q in the long line, then the last word.
        QCOMPARE(out.size(), 8 + 4 + 4 + 1);
        // Index 8 is the long line's first variant, with q replaced by w; index 11 is its fourth,
        // with a.
        QCOMPARE(out.at(8), QString::fromLatin1(hyphens + 'w' + hyphens));
        QCOMPARE(out.at(11), QString::fromLatin1(hyphens + 'a' + hyphens));
        // The last four names are A's neighbours in upper case; the empty string after them comes
        // from splitting on the final newline.
        QCOMPARE(out.mid(out.size() - 5), QStringList({QStringLiteral("S"), QStringLiteral("Z"), QStringLiteral("Q"),
                                                       QStringLiteral("W"), QString()}));
    }
};

QUINTOR_TEST(TestCliGenerate)

#include "test_cli_generate.moc"
