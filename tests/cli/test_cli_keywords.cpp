/*
 * Runs quintor-cli as a child process against throwaway settings and data folders to test the
 * keywords command. It covers a chain of list edits, each read back as JSON; bad input that must
 * leave the saved list file unchanged byte for byte; an unknown project; and a list file cut in
 * half. KeywordsCli creates the project "Words" in its constructor, so tests check ready() first.
 * Every keywords call goes through operator(), which adds "keywords --project Words", and
 * entries() reads a list back with "list NAME --json". Each test builds its own KeywordsCli, so
 * tests share no files.
 */
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Outcome of one quintor-cli process, with both streams decoded as UTF-8.
struct Run
{
    // Stays -1 when the process did not end with a normal exit, so a crash never reads as a valid
    // exit code.
    int exitCode = -1;
    QString out;
    QString err;
};

// quintor-cli with its own settings root and data store path, and one project "Words".
class KeywordsCli
{
public:
    // The project is made here, and the result is kept in m_ready so each test can QVERIFY it
    // instead of going on against a store with no project.
    KeywordsCli()
    {
        m_ready = run({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("Words")}).exitCode == 0;
    }
    bool ready() const { return m_ready; }

    Run run(const QStringList &args) const
    {
        QProcess p;
        p.setProgram(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"));
        // The settings root and the store are private to this object; the store is the "store"
        // subfolder, so files written by file() sit beside it rather than inside it.
        p.setArguments(QStringList{QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"), dataDir()} +
                       args);
        p.start();
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // keywords --project Words ARGS...
    Run operator()(const QStringList &args) const
    {
        return run(QStringList{QStringLiteral("keywords"), QStringLiteral("--project"), QStringLiteral("Words")} +
                   args);
    }
    QStringList entries(const QString &list) const
    {
        // A reply that is not a JSON object, such as an error on stderr with empty stdout, yields
        // an empty list, so the caller's comparison fails instead of crashing.
        const Run r = (*this)({QStringLiteral("list"), list, QStringLiteral("--json")});
        QStringList out;
        for (const QJsonValue &v : QJsonDocument::fromJson(r.out.toUtf8()).object().value(u"entries").toArray())
            out << v.toString();
        return out;
    }
    // The export step in toolkitCommandsChangeAndSaveTheList writes to "/../export.txt" relative
    // to this, which lands in the root of m_data, outside the store.
    QString dataDir() const { return m_data.path() + QStringLiteral("/store"); }
    // The bytes of this file are compared before and after a refused command, and the file is
    // truncated to damage it.
    QString listFile() const { return dataDir() + QStringLiteral("/Words/keywordlists.bin"); }
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_data.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
    bool m_ready = false;
};

// A file that cannot be opened reads as an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Splits on '|' and keeps empty fields: "replace|A|shop|" gives {"replace", "A", "shop", ""},
// which is how the "empty replacement" row passes an empty argument.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

} // namespace

class TestCliKeywords : public QObject
{
    Q_OBJECT

private slots:
    void toolkitCommandsChangeAndSaveTheList()
    {
        KeywordsCli cli;
        QVERIFY(cli.ready());
        // The list is named "a" here but read back as "A", so list names are taken without regard
        // to case.
        Run r =
            cli({QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("red big car"), QStringLiteral("Shop")});
        QCOMPARE(r.exitCode, 0);
        // The file has a CRLF line, a blank line and an entry with leading, inner and trailing
        // spaces; the expected list shows line ends and blank lines dropped, while the spaces
        // inside an entry are kept as given.
        const QString file = cli.file(QStringLiteral("words.txt"), "shop\r\n\r\n  web  host \nWeb Host\n1ab2cd3\n");
        r = cli({QStringLiteral("add"), QStringLiteral("A"), QStringLiteral("--file"), file});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(cli.entries(QStringLiteral("A")), words("red big car|Shop|shop|  web  host |Web Host|1ab2cd3"));

        // Six entries become four: "Shop"/"shop" and "  web  host "/"Web Host" match when case and
        // extra spaces are ignored. The first spelling survives with its spaces collapsed, and the
        // list comes back sorted.
        r = cli({QStringLiteral("dedupe"), QStringLiteral("A")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("2 duplicate entries removed.\n"));
        QCOMPARE(cli.entries(QStringLiteral("A")), words("1ab2cd3|red big car|Shop|web host"));
        // Running dedupe again on a list with no duplicates reports that rather than "0 ...
        // removed".
        r = cli({QStringLiteral("dedupe"), QStringLiteral("A")});
        QCOMPARE(r.out, QStringLiteral("No duplicates found\n"));

        // Each row: the command, then the list it leaves.
        const QList<QPair<QStringList, QStringList>> steps = {
            {{QStringLiteral("clean"), QStringLiteral("A"), QStringLiteral("--preset"), QStringLiteral("1"),
              QStringLiteral("--at"), QStringLiteral("middle")},
             words("1abcd3|red big car|Shop|web host")},
            {{QStringLiteral("delete-words"), QStringLiteral("A"), QStringLiteral("less"), QStringLiteral("2")},
             words("red big car|web host")},
            {{QStringLiteral("replace"), QStringLiteral("A"), QStringLiteral("car"), QStringLiteral("auto"),
              QStringLiteral("--multiply")},
             words("red big car|web host|red big auto")},
            {{QStringLiteral("sort"), QStringLiteral("A"), QStringLiteral("--by"), QStringLiteral("length"),
              QStringLiteral("--desc")},
             words("red big auto|red big car|web host")},
            {{QStringLiteral("case"), QStringLiteral("A"), QStringLiteral("first")},
             words("Red Big Auto|Red Big Car|Web Host")},
            {{QStringLiteral("delete-containing"), QStringLiteral("A"), QStringLiteral("Big"), QStringLiteral("--at"),
              QStringLiteral("middle")},
             words("Web Host")},
            {{QStringLiteral("append"), QStringLiteral("A"), QStringLiteral("s"), QStringLiteral("--at"),
              QStringLiteral("end"), QStringLiteral("--multiply")},
             words("Web Host|Web Hosts")},
            {{QStringLiteral("wrap"), QStringLiteral("A"), QStringLiteral("exact")}, words("[Web Host]|[Web Hosts]")},
        };
        // Each step works on what the previous one left, so the order matters. The preset-1 clean
        // at middle turns "1ab2cd3" into "1abcd3" but keeps the outer digits. "delete-words less
        // 2" drops the one-word entries. "--multiply" adds changed copies beside the originals
        // instead of replacing them. "case first" capitalises each word. "delete-containing Big"
        // at middle removes both "Red Big" entries.
        for (const auto &[args, expected] : steps) {
            r = cli(args);
            // The failing command line and its stderr go into the message, so a broken step names
            // itself.
            QVERIFY2(r.exitCode == 0, qPrintable(args.join(QLatin1Char(' ')) + QStringLiteral(": ") + r.err));
            QCOMPARE(cli.entries(QStringLiteral("A")), expected);
        }

        // The target "e" is given in lower case and read back as "E".
        r = cli({QStringLiteral("copy"), QStringLiteral("A"), QStringLiteral("e")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(cli.entries(QStringLiteral("E")), words("[Web Host]|[Web Hosts]"));
        // Without a list name, --json gives every list, A to E, with its entry count; B, C and D
        // were never touched and show 0.
        r = cli({QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(r.out.trimmed(), QStringLiteral("{\"A\":2,\"B\":0,\"C\":0,\"D\":0,\"E\":2}"));

        r = cli({QStringLiteral("export"), QStringLiteral("A"), QStringLiteral("--csv")});
        // On stdout, --csv joins the entries with ", " on a single line.
        QCOMPARE(r.out, QStringLiteral("[Web Host], [Web Hosts]\n"));
        const QString out = cli.dataDir() + QStringLiteral("/../export.txt");
        r = cli({QStringLiteral("export"), QStringLiteral("A"), QStringLiteral("--out"), out});
        QCOMPARE(r.exitCode, 0);
        // The expected file is UTF-16LE: the FF FE byte order mark, then each character followed
        // by a zero byte, with CRLF between entries and no final line end; this works only because
        // every character here is ASCII.
        QByteArray expected("\xff\xfe", 2);
        for (char c : QByteArray("[Web Host]\r\n[Web Hosts]"))
            expected.append(c).append('\0');
        QCOMPARE(readAll(out), expected);
    }

    void badInputChangesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        // Each row gives the arguments after "keywords --project Words" and a piece of text that
        // stderr must contain.
        QTest::newRow("unknown list") << words("list|F") << "unknown keyword list \"F\"";
        QTest::newRow("no list") << words("dedupe") << "usage";
        QTest::newRow("unknown command") << words("shuffle|A") << "usage";
        QTest::newRow("empty replacement") << words("replace|A|shop|") << "neither empty";
        QTest::newRow("bad position") << words("delete-containing|A|x|--at|top") << "unknown position \"top\"";
        QTest::newRow("append in the middle") << words("append|A|x|--at|middle") << "--at start or --at end";
        QTest::newRow("unknown preset") << words("clean|A|--preset|6") << "unknown preset \"6\"";
        QTest::newRow("both chars and preset") << words("clean|A|--preset|1|--chars|x") << "usage";
        QTest::newRow("bad word count") << words("delete-words|A|fewer|2") << "less, equal or more";
        QTest::newRow("copy to itself") << words("copy|A|a") << "to itself";
        // Only the file name is checked, so the message has to name the file it could not read.
        QTest::newRow("missing file") << words("add|A|--file|/nonexistent/words.txt") << "words.txt";
        QTest::newRow("words and file") << words("add|A|x|--file|f") << "not both";
        QTest::newRow("unknown option") << words("sort|A|--fast") << "unknown option --fast";
        QTest::newRow("unknown sort") << words("sort|A|--by|colour") << "unknown sort";
    }

    void badInputChangesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        KeywordsCli cli;
        QVERIFY(cli.ready());
        // One entry is added first so that the list file exists with content; otherwise "before"
        // and "after" could both be empty reads and prove nothing.
        QCOMPARE(cli({QStringLiteral("add"), QStringLiteral("A"), QStringLiteral("shop")}).exitCode, 0);
        const QByteArray before = readAll(cli.listFile());
        const Run r = cli(args);
        // Every row must fail with exit status 1 and leave the list file exactly as it was.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QCOMPARE(readAll(cli.listFile()), before);
    }

    void unknownProjectIsRefused()
    {
        KeywordsCli cli;
        // Goes through run() directly, because operator() always names the project "Words".
        const Run r = cli.run({QStringLiteral("keywords"), QStringLiteral("--project"), QStringLiteral("Nowhere"),
                               QStringLiteral("list")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("no project named \"Nowhere\"")), qPrintable(r.err));
    }

    void damagedListFileIsReadAsFarAsItGoes()
    {
        KeywordsCli cli;
        QVERIFY(cli.ready());
        QStringList many;
        // With 300 entries, half the file still holds more than 100 whole entries, and the cut
        // falls inside one of them.
        for (int i = 0; i < 300; ++i)
            many << QStringLiteral("keyword number %1").arg(i);
        QCOMPARE(cli(QStringList{QStringLiteral("add"), QStringLiteral("A")} + many).exitCode, 0);
        const QByteArray whole = readAll(cli.listFile());
        QFile f(cli.listFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(whole.size() / 2));
        f.close();

        Run r = cli({QStringLiteral("list"), QStringLiteral("A")});
        // Reading a damaged file is not fatal: exit status 2 and the file's name on stderr, while
        // stdout still holds the entries before the cut, in order, one per line.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("keywordlists.bin")), qPrintable(r.err));
        const QStringList read = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(read.size() > 100 && read.size() < 300);
        QCOMPARE(read, many.first(read.size()));

        // A change saves what was read; the damaged file stays beside it.
        r = cli({QStringLiteral("add"), QStringLiteral("B"), QStringLiteral("more")});
        // The change is saved from what was read, yet the command still ends with 2 so that the
        // user learns where the damaged copy went.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("keywordlists.bin.damaged-")), qPrintable(r.err));
        QCOMPARE(cli.entries(QStringLiteral("B")), QStringList{QStringLiteral("more")});
        const QStringList copies = QDir(cli.dataDir() + QStringLiteral("/Words"))
                                       .entryList({QStringLiteral("keywordlists.bin.damaged-*")}, QDir::Files);
        // Exactly one damaged copy is kept beside the new file.
        QCOMPARE(copies.size(), 1);
        // The file written by the save is whole again, so a later list exits with 0.
        QCOMPARE(cli({QStringLiteral("list")}).exitCode, 0);
    }
};

QUINTOR_TEST(TestCliKeywords)
#include "test_cli_keywords.moc"
