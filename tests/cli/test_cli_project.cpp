/*
 * Checks the project sub-commands of quintor-cli end to end: new, import, rows, info and list,
 * each run as its own process over a fresh settings root and data store. Tests create a project,
 * import files written beside the store, and compare exact stdout, the number of stderr lines and
 * exit codes. They expect 1 for refused input and 2 where a project file could not be read or
 * written. The root-only test runs a copy of the CLI as the user nobody, so a file that cannot be
 * read is met by a real permission failure.
 */
#include "fault_fixtures.h"
#include "test_main.h"

#include "names/domain_input.h"
#include "net/net_text.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace quintor;

namespace {

// What one quintor-cli run left behind: its exit code, or -1 when Qt reports an abnormal exit, and
// its decoded stdout and stderr.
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
    Run operator()(const QStringList &args) const { return run(args, false); }
    // The same, run as the user "nobody".
    Run asNobody(const QStringList &args) const { return run(args, true); }
    QString configDir() const { return m_config.path(); }
    QString root() const { return m_data.path(); }
    // Projects live in the "store" subfolder, so imported files and the copy of the CLI written
    // into the data folder stay outside the store's listing.
    QString dataDir() const { return m_data.path() + QStringLiteral("/store"); }
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_data.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private:
    // Runs one command and waits up to 60 s. Runs as nobody go through runuser, using a copy of
    // the CLI that nobody can reach.
    Run run(const QStringList &args, bool nobody) const
    {
        QProcess p;
        QString program = QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli");
        if (nobody) {
            // The build folder may sit where nobody cannot reach it (a 0700 temporary folder):
            // nobody runs a copy inside the test's own folder.
            const QString copy = m_data.path() + QStringLiteral("/quintor-cli");
            if (!QFile::exists(copy))
                QFile::copy(program, copy);
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOther | QFileDevice::ReadOther);
            program = copy;
        }
        const QStringList cli{program, QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"),
                              dataDir()};
        if (nobody) {
            p.setProgram(QStringLiteral("runuser"));
            p.setArguments(QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + cli + args);
        } else {
            p.setProgram(cli.first());
            p.setArguments(cli.mid(1) + args);
        }
        p.start();
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

} // namespace

class TestCliProject : public QObject
{
    Q_OBJECT

private slots:
    // A new project makes a folder named after it in the store, holding a .qtr5 file of the same
    // name.
    void createImportAndRead()
    {
        Cli cli;
        Run r = cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("Portfolio")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFile::exists(cli.dataDir() + QStringLiteral("/Portfolio/Portfolio.qtr5")));

        // Windows-1252 text with CR LF, a duplicate in another case, blank lines and a bare
        // word (no TLD is ticked for an import, so it adds nothing). Without IDN support the
        // name with an accented letter is refused, not cut down to another name.
        const QString names =
            cli.file(QStringLiteral("names.txt"), "alpha.com\r\nBETA.net\r\n\r\n  caf\xe9.de \r\nALPHA.COM\r\nbare\r\n");
        // Trace of the file: alpha.com and BETA.net are added. The blank line adds nothing. The
        // accented name, with its surrounding spaces trimmed, is refused. ALPHA.COM repeats
        // alpha.com in another case. bare is refused. That gives 2 added, 1 already in the list
        // and 2 refused. Stdout holds the number added, and stderr holds the summary and then one
        // line per refused name in file order.
        r = cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("Portfolio"), names});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("2\n"));
        QCOMPARE(r.err, QStringLiteral("quintor-cli: 2 added, 1 already in the list, 2 refused\n"
                                       "quintor-cli: refused caf\u00e9.de: ") +
                            InputText::NeedsIdn.arg(QStringLiteral("\"\u00e9\"")) +
                            QStringLiteral("\nquintor-cli: refused bare: ") + InputText::NoTld + u'\n');
        // On the same file again, all three known names are duplicates and the same two are
        // refused, so 0 are added.
        r = cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("Portfolio"), names});
        QCOMPARE(r.out, QStringLiteral("0\n"));
        QVERIFY(r.err.startsWith(QStringLiteral("quintor-cli: 0 added, 3 already in the list, 2 refused\n")));

        r = cli({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("Portfolio"), QStringLiteral("--columns"),
                 QStringLiteral("#,Domain,SID")});
        QCOMPARE(r.exitCode, 0);
        // Rows keep the case first imported, as in BETA.net. # and SID both count from 1 in import
        // order.
        QCOMPARE(r.out, QStringLiteral("1\talpha.com\t1\n2\tBETA.net\t2\n"));

        r = cli({QStringLiteral("project"), QStringLiteral("info"), QStringLiteral("Portfolio"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("rows")).toInt(), 2);
        QCOMPARE(o.value(QStringLiteral("headings")).toArray(), (QJsonArray{QStringLiteral("Domain"), QStringLiteral("SID")}));
        QCOMPARE(o.value(QStringLiteral("categories")).toArray().size(), 12);
        QCOMPARE(o.value(QStringLiteral("finder_records")).toInt(), 0);
        // Two SIDs were handed out, so the next one is 3.
        QCOMPARE(o.value(QStringLiteral("next_sid")).toInt(), 3);
        QCOMPARE(o.value(QStringLiteral("pivot")).toString(), QString());

        r = cli({QStringLiteral("project"), QStringLiteral("list")});
        QCOMPARE(r.out, QStringLiteral("Portfolio\n"));
    }

    void badInputIsRefusedWithOneLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("path in name") << QStringList{QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("../evil")};
        QTest::newRow("unknown project") << QStringList{QStringLiteral("project"), QStringLiteral("info"), QStringLiteral("Nope")};
        QTest::newRow("unknown sub-command") << QStringList{QStringLiteral("project"), QStringLiteral("drop"), QStringLiteral("X")};
        QTest::newRow("missing file") << QStringList{QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"),
                                                     QStringLiteral("/no/such/file.txt")};
    }
    // Each bad command fails with exit 1 and exactly one line on stderr. The "../evil" row must
    // not leave a folder above the store.
    void badInputIsRefusedWithOneLine()
    {
        QFETCH(QStringList, args);
        Cli cli;
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!QDir(cli.dataDir() + QStringLiteral("/../evil")).exists());
    }

    void importReportsInJson()
    {
        Cli cli;
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        const QString names = cli.file(QStringLiteral("n.txt"), "\"https://www.shop.test/cart\",\nx_y.test\nevil\xe2\x80\xae.test\n");
        // The quoted URL with a path and a trailing comma becomes shop.test. The name with an
        // underscore, and the one holding U+202E, are refused.
        const Run r = cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names,
                           QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("added")).toInt(), 1);
        QCOMPARE(o.value(QStringLiteral("duplicates")).toInt(), 0);
        QCOMPARE(o.value(QStringLiteral("refused")).toInt(), 2);
        const QJsonArray refused = o.value(QStringLiteral("refused_names")).toArray();
        QCOMPARE(refused.size(), 2);
        QCOMPARE(refused.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("x_y.test"));
        QCOMPARE(refused.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("evil\\u202E.test"));
        QVERIFY(!r.err.contains(QChar(0x202E)));
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("P"), QStringLiteral("--columns"),
                      QStringLiteral("Domain")})
                     .out,
                 QStringLiteral("shop.test\n"));
        // The host was kept as its registrable name, and the report says so.
        QCOMPARE(o.value(QStringLiteral("reduced")).toInt(), 1);
        QCOMPARE(o.value(QStringLiteral("reduced_names")).toArray().at(0).toObject().value(QStringLiteral("reason")).toString(),
                 QStringLiteral("reduced to its registrable name shop.test"));
    }

    void importRefusesAFileThatIsNoText()
    {
        Cli cli;
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        // Written under a .txt name, but the content is not text.
        const QString binary = cli.file(QStringLiteral("program.txt"), QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0libc.so.6\0a.com\0", 26));
        const Run r = cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), binary});
        QCOMPARE(r.exitCode, 1);
        // The import is refused as a whole with exit 1 and the NotText message naming the file,
        // and info still shows 0 rows.
        QCOMPARE(r.err, QStringLiteral("quintor-cli: ") + InputText::NotText.arg(binary) + u'\n');
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("info"), QStringLiteral("P"), QStringLiteral("--json")})
                     .out.contains(QStringLiteral("\"rows\":0")),
                 true);
    }

    void errorsNeverEchoHiddenCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("escape sequence") << QStringLiteral("x\u001b]0;owned\u0007") << QStringLiteral("x\\u001B]0;owned\\u0007");
        QTest::newRow("right-to-left override") << QStringLiteral("evil\u202etxt") << QStringLiteral("evil\\u202Etxt");
        QTest::newRow("DEL") << QStringLiteral("a\u007fb") << QStringLiteral("a\\u007Fb");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a\\u2028b");
    }
    void errorsNeverEchoHiddenCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        Cli cli;
        for (const QString &sub : {QStringLiteral("new"), QStringLiteral("info")}) {
            const Run r = cli({QStringLiteral("project"), sub, name});
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(shown), qPrintable(r.err));
            // chopped(1) drops the newline that ends the message, which would otherwise be checked
            // as well.
            for (const QChar c : r.err.chopped(1))
                QVERIFY(!IsHiddenCharacter(c.unicode()));
        }
        // Neither "new" nor "info" leaves a project folder behind for the refused name.
        QVERIFY(QDir(cli.dataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    // A portfolio whose table file cannot be read is never taken for an empty one.
    void importIntoAnUnreadableProjectFailsAndChangesNothing()
    {
        // Root is needed to chown the table file and to run as nobody.
        QUINTOR_REQUIRE_ROOT();
        Cli cli;
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        QString many;
        for (int i = 0; i < 1000; ++i)
            many += QStringLiteral("row%1.com\n").arg(i);
        const QString names = cli.file(QStringLiteral("many.txt"), many.toLatin1());
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names}).out,
                 QStringLiteral("1000\n"));
        const QString one = cli.file(QStringLiteral("one.txt"), "one.com\n");

        // Everything is the user's own but the table's file, which they may not read.
        QVERIFY(quintor::test::giveToNobody(cli.root()));
        QVERIFY(quintor::test::giveToNobody(cli.configDir()));
        const QString data = cli.dataDir() + QStringLiteral("/P/domaindata.bin");
        // The table file alone goes back to root with mode 0600, so nobody owns everything else
        // but cannot read the rows.
        QVERIFY(::chown(QFile::encodeName(data).constData(), 0, 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0600) == 0);
        QFile f(data);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Kept for comparison, to show that no command below rewrote the table.
        const QByteArray before = f.readAll();
        f.close();

        const Run r = cli.asNobody({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), one});
        QCOMPARE(r.exitCode, 2);
        // Exit 2 with one stderr line: the read failure stops the import instead of letting it run
        // on what looks like an empty table.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.contains(QStringLiteral("Permission denied")), qPrintable(r.err));
        // The commands that work on a project say why they cannot, with the file failure's status.
        const QList<QStringList> others = {
            {QStringLiteral("check"), QStringLiteral("x.test"), QStringLiteral("--project"), QStringLiteral("P")},
            {QStringLiteral("lookup"), QStringLiteral("--project"), QStringLiteral("P"), QStringLiteral("--all")},
            {QStringLiteral("keywords"), QStringLiteral("--project"), QStringLiteral("P"), QStringLiteral("add"),
             QStringLiteral("A"), QStringLiteral("word")},
        };
        for (const QStringList &args : others) {
            const Run o = cli.asNobody(args);
            QCOMPARE(o.exitCode, 2);
            QVERIFY2(o.err.contains(QStringLiteral("Permission denied")), qPrintable(o.err));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // The project's four files and its lock file, and nothing left beside them.
        QCOMPARE(QDir(cli.dataDir() + QStringLiteral("/P")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".project.lock"), QStringLiteral("domaindata.bin"),
                              QStringLiteral("domainfinder.bin"), QStringLiteral("keywordlists.bin"),
                              QStringLiteral("P.qtr5")}));
    }

    void importIntoADamagedProjectKeepsTheDamagedFile()
    {
        Cli cli;
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        QString many;
        for (int i = 0; i < 100; ++i)
            many += QStringLiteral("row%1.com\n").arg(i);
        cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"),
             cli.file(QStringLiteral("many.txt"), many.toLatin1())});
        const QString data = cli.dataDir() + QStringLiteral("/P/domaindata.bin");
        QFile f(data);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cutting the file to half its size leaves a table that cannot be read to its end.
        QVERIFY(f.resize(f.size() / 2));
        f.seek(0);
        const QByteArray torn = f.readAll();
        f.close();

        // Reading it shows what could be read and says, with the file failure's status, that
        // it is not all.
        const Run info = cli({QStringLiteral("project"), QStringLiteral("info"), QStringLiteral("P")});
        // info prints what it could read but exits 2 and says the rest could not be read.
        QCOMPARE(info.exitCode, 2);
        QVERIFY2(info.out.contains(QStringLiteral("Rows: ")), qPrintable(info.out));
        QVERIFY2(info.err.contains(QStringLiteral("could not be read")), qPrintable(info.err));

        const Run r = cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"),
                           cli.file(QStringLiteral("one.txt"), "one.com\n")});
        // The import succeeds and adds its one row. Before writing, it keeps the torn file as one
        // domaindata.bin.damaged- copy, which must be byte for byte what was there.
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("1\n"));
        QVERIFY2(r.err.contains(QStringLiteral("domaindata.bin.damaged-")), qPrintable(r.err));
        const QStringList copies =
            QDir(cli.dataDir() + QStringLiteral("/P")).entryList({QStringLiteral("domaindata.bin.damaged-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(cli.dataDir() + QStringLiteral("/P/") + copies.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), torn);
    }

    void newThatCannotBeWrittenLeavesNothing()
    {
        Cli cli;
        // A folder name of 252 characters fits within the usual 255-byte name limit, but the
        // project file inside it needs 252 + 5 = 257 for ".qtr5", so writing fails. The failure
        // must leave the store with no entries, hidden ones included.
        const Run r = cli({QStringLiteral("project"), QStringLiteral("new"), QString(252, QLatin1Char('n'))});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(QDir(cli.dataDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // What the window opens next is the user's choice in the window: scripts that make, fill
    // or check projects leave the recent-project list and "Current project" alone.
    void commandsLeaveTheDesktopsRecentProjectsAlone()
    {
        Cli cli;
        const QString names = cli.file(QStringLiteral("n.txt"), "one.test\n");
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("A")}).exitCode, 0);
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("B")}).exitCode, 0);
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("A"), names}).exitCode, 0);
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("info"), QStringLiteral("B")}).exitCode, 0);
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("A")}).exitCode, 0);
        // If the CLI wrote no settings file at all, there is nothing to check.
        QFile profile(cli.configDir() + QStringLiteral("/Tolvane Technologies/Quintor.json"));
        if (!profile.open(QIODevice::ReadOnly))
            return; // nothing written at all
        const QJsonObject root = QJsonDocument::fromJson(profile.readAll()).object();
        // Neither the recent-file list nor "Current project" may appear, whichever project was
        // made, filled or read.
        QVERIFY2(!root.contains(QStringLiteral("Recent File List")), QJsonDocument(root).toJson().constData());
        QVERIFY(!root.value(QStringLiteral("Settings")).toObject().contains(QStringLiteral("Current project")));
    }

    void newRefusesAnExistingProject()
    {
        Cli cli;
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode, 0);
        const QString names = cli.file(QStringLiteral("n.txt"), "keep.com\n");
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names}).out, QStringLiteral("1\n"));
        // "p" counts as the project "P" that already exists. It is refused with exit 1 and the
        // existing rows are left as they were.
        const Run r = cli({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("p")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("exists")));
        QCOMPARE(cli({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("P"), QStringLiteral("--columns"),
                      QStringLiteral("Domain")})
                     .out,
                 QStringLiteral("keep.com\n"));
    }
};

QUINTOR_TEST(TestCliProject)
#include "test_cli_project.moc"
