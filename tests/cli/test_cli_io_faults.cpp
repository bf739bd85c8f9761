// What quintor-cli does when its output cannot be written or its input is no file: a full disk
// under an export or the RDAP bootstrap, standard output on a full device, a named pipe given as
// a file, unknown column names, and what a hostile server put into a field.

#include "fault_fixtures.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// quintor-cli over a settings root and data store path of the test's own.
class Cli
{
public:
    Run operator()(const QStringList &args, const QString &stdoutFile = {}) const
    {
        QProcess p;
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        p.start(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"),
                QStringList{u"--config"_s, m_config.path(), u"--data"_s, m_data.path() + u"/store"_s} + args);
        // A command that waits on a named pipe never ends: it is killed, and the test fails.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString file(const QString &name, const QByteArray &bytes = {}) const
    {
        const QString path = m_data.path() + u'/' + name;
        if (!bytes.isNull()) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        return path;
    }
    QString configRoot() const { return m_config.path(); }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void makeProject(const Cli &cli)
{
    QCOMPARE(cli({u"project"_s, u"new"_s, u"P"_s}).exitCode, 0);
    QCOMPARE(cli({u"project"_s, u"import"_s, u"P"_s, cli.file(u"names.txt"_s, "alpha.com\nbeta.net\n")}).exitCode, 0);
}

const QByteArray kBootstrap = R"({"version": "1.0", "publication": "2026-12-01T00:00:00Z",
    "services": [[["test"], ["https://rdap.nic.test/"]]]})";

} // namespace

class TestCliIoFaults : public QObject
{
    Q_OBJECT

private slots:
    // A file written on a full disk is refused with the cause, and the old file stays whole.
    void fullDiskWritesFailWithTheirCause()
    {
        QUINTOR_REQUIRE_ROOT();
        Cli cli;
        makeProject(cli);
        QTemporaryDir outDir;
        quintor::test::SmallDisk disk(outDir.path(), 256 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
        const QString out = outDir.filePath(u"rows.csv"_s);
        Run r = cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"csv"_s, u"--out"_s, out});
        QCOMPARE(r.exitCode, 0);
        const QByteArray before = readAll(out);
        QVERIFY(before.contains("alpha.com"));

        QVERIFY(disk.fill());
        r = cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"csv"_s, u"--out"_s, out});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(u"No space left on device"_s), qPrintable(r.err));
        QVERIFY(!r.err.contains(u"rows exported"_s));
        QCOMPARE(readAll(out), before);
        QCOMPARE(QDir(outDir.path()).entryList({u".~*"_s}, QDir::Files | QDir::Hidden), QStringList());
    }

    void fullDiskBootstrapUpdateFailsAndKeepsTheOldOne()
    {
        QUINTOR_REQUIRE_ROOT();
        Cli cli;
        const QString source = cli.file(u"dns.json"_s, kBootstrap);
        quintor::test::SmallDisk disk(cli.configRoot(), 256 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
        QCOMPARE(cli({u"rdap-bootstrap"_s, u"update"_s, u"--from"_s, source}).exitCode, 0);
        QVERIFY(disk.fill());
        QByteArray other = kBootstrap;
        other.replace("rdap.nic.test", "rdap.other.test");
        const Run r = cli({u"rdap-bootstrap"_s, u"update"_s, u"--from"_s, cli.file(u"other.json"_s, other)});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(u"No space left on device"_s), qPrintable(r.err));
        QCOMPARE(readAll(cli.configRoot() + u"/Tolvane Technologies/RDAP Bootstrap.json"_s), kBootstrap);
    }

    // What a command prints counts only when it was written: standard output on a full device
    // fails the command, with the cause.
    void fullStandardOutputFailsTheCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("project list") << QStringList{u"project"_s, u"list"_s};
        QTest::newRow("project rows") << QStringList{u"project"_s, u"rows"_s, u"P"_s};
        QTest::newRow("project export") << QStringList{u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"tsv"_s};
        QTest::newRow("whois-config tlds") << QStringList{u"whois-config"_s, u"tlds"_s};
        QTest::newRow("--help") << QStringList{u"--help"_s};
    }
    void fullStandardOutputFailsTheCommand()
    {
        QFETCH(QStringList, args);
        Cli cli;
        makeProject(cli);
        const Run r = cli(args, u"/dev/full"_s);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(u"No space left on device"_s), qPrintable(r.err));
        QCOMPARE(r.err.count(u"quintor-cli:"_s), 1);
    }

    // A named pipe where a file belongs is refused at once instead of waiting for a writer.
    void namedPipeInsteadOfAFileIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("project import") << QStringList{u"project"_s, u"import"_s, u"P"_s, u"@"_s} << 1;
        QTest::newRow("project import-columns") << QStringList{u"project"_s, u"import-columns"_s, u"P"_s, u"@"_s} << 1;
        QTest::newRow("parse") << QStringList{u"parse"_s, u"--server"_s, u"whois.verisign-grs.com"_s, u"@"_s} << 1;
        // The bootstrap's own exit status for a source that cannot be read.
        QTest::newRow("rdap-bootstrap update")
            << QStringList{u"rdap-bootstrap"_s, u"update"_s, u"--from"_s, u"@"_s} << 2;
    }
    void namedPipeInsteadOfAFileIsRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        Cli cli;
        makeProject(cli);
        const QString pipe = cli.file(u"names.fifo"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        args.replace(args.indexOf(u"@"_s), pipe);
        const Run r = cli(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(u"is a named pipe, not a file"_s), qPrintable(r.err));
    }

    // Column names are checked: a misspelt one is refused with the names there are.
    void unknownColumnsAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("rows") << QStringList{u"project"_s, u"rows"_s, u"P"_s, u"--columns"_s, u"#,Domain,Notes"_s};
        QTest::newRow("export") << QStringList{u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"csv"_s,
                                               u"--columns"_s, u"Domain:w100,Notes"_s};
    }
    void unknownColumnsAreRefused()
    {
        QFETCH(QStringList, args);
        Cli cli;
        makeProject(cli);
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains(u"unknown column \"Notes\"; the columns are: #, Domain,"_s), qPrintable(r.err));
        QVERIFY(r.err.contains(u"Notes-A"_s));
    }

    // A save killed half-way leaves its temporary files in the project folder; opening the
    // project removes them (a kill during a save must not cost disk space for ever).
    void openingAProjectRemovesWhatAKilledSaveLeft()
    {
        Cli cli;
        makeProject(cli);
        const QString folder = cli.file(u"store/P"_s);
        QVERIFY(QFileInfo(folder).isDir());
        const QString leftover = folder + u"/.~k1ll3d.tmp"_s;
        {
            QFile f(leftover);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(64 * 1024, 'x'));
        }
        const time_t then = time(nullptr) - 600;
        const utimbuf times{then, then};
        QCOMPARE(::utime(QFile::encodeName(leftover).constData(), &times), 0);
        QCOMPARE(cli({u"project"_s, u"info"_s, u"P"_s}).exitCode, 0);
        QVERIFY(!QFile::exists(leftover));
    }

    // Every command answers --help with its own usage and exit status 0.
    void commandHelpSucceeds_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"whois", "parse", "project", "check", "lookup", "monitor", "mail-password", "generate",
                              "keywords", "rdap-bootstrap", "settings"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void commandHelpSucceeds()
    {
        QFETCH(QString, command);
        Cli cli;
        const Run r = cli({command, u"--help"_s});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith("Usage: quintor-cli"));
        const QByteArray entry = QByteArray("\n  ") + command.toUtf8() + ' ';
        QVERIFY2(r.out.contains(entry), r.out.constData());
        QCOMPARE(r.err, QString());
    }
};

QUINTOR_TEST(TestCliIoFaults)
#include "test_cli_io_faults.moc"
