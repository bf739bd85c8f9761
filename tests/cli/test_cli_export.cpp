/*
 * Drives the quintor-cli executable as a child process to check project export, the category
 * commands, and the refusal of bad export, category and column-import input. Each test builds a
 * Cli, which owns two temporary folders that it passes to every run as --config and --data. Runs
 * within one test therefore share one store, while separate tests start empty. makeProject must
 * run first in every test, because export, category and import-columns all act on project P. Each
 * result comes back as a Run, and files written by the program are read back through readAll and
 * utf16.
 */
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Outcome of one child run. out stays as raw bytes because exports carry byte order marks and
// UTF-16 text that must be compared exactly.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// quintor-cli over a settings root and data store path of the test's own, holding project P.
class Cli
{
public:
    Run operator()(const QStringList &args) const
    {
        QProcess p;
        // Global options go before the subcommand's own arguments. The store lives in a store
        // subfolder of the data folder, which is where badInputIsRefused looks for domaindata.bin.
        p.start(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"),
                QStringList{u"--config"_s, m_config.path(), u"--data"_s, m_data.path() + u"/store"_s} + args);
        p.waitForFinished(60000);
        // A crash or kill yields -1 instead of whatever exitCode() reports, so such a run can
        // never pass for 0, 1 or 2.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Returns a path inside the data folder. The file is written only when bytes is non-null, so
    // the default argument just names a target for --out, while a literal, even an empty one,
    // creates the file.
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

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

// Gives an empty array when the file can't be opened, so a missing file reads the same as an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Treats every two bytes as one QChar and drops an odd last byte, so callers strip the two-byte
// byte order mark first.
QString utf16(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

// Project P with these names, in this order.
void makeProject(const Cli &cli, const QByteArray &names)
{
    QCOMPARE(cli({u"project"_s, u"new"_s, u"P"_s}).exitCode, 0);
    // A failing QCOMPARE here returns only from this helper and marks the test failed; the caller
    // still carries on.
    QCOMPARE(cli({u"project"_s, u"import"_s, u"P"_s, cli.file(u"names.txt"_s, names)}).exitCode, 0);
}

} // namespace

class TestCliExport : public QObject
{
    Q_OBJECT

private slots:
    void exportsTheListedRowsInEveryFormat()
    {
        Cli cli;
        // Import order sets the row numbers: quark.com is row 1 and 7up.net is row 3.
        makeProject(cli, "quark.com\nalpha.com\n7up.net\nqueen.org\n");
        // Only alpha.com and queen.org appear in notes.csv, so the command reports 2 matched rows.
        // The alpha note is quoted because it holds a comma and a newline.
        QCOMPARE(cli({u"project"_s, u"import-columns"_s, u"P"_s,
                      cli.file(u"notes.csv"_s, "Domain,Notes-A\nalpha.com,\"=1+2, and\nmore\"\nqueen.org,q\n")})
                     .out,
                 QByteArray("2\n"));

        Run r = cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"csv"_s, u"--columns"_s,
                     u"#:w50f,Domain:w110,Notes-A"_s});
        QCOMPARE(r.exitCode, 0);
        // CSV starts with a UTF-8 byte order mark and ends rows with CR LF. The header shows bare
        // column names, without the :w and f suffixes. The note's inner newline stays LF inside
        // its quotes, and its leading = gains an apostrophe.
        QCOMPARE(r.out,
                 QByteArray("\xEF\xBB\xBF#,Domain,Notes-A\r\n1,quark.com,\r\n2,alpha.com,\"'=1+2, and\nmore\"\r\n"
                            "3,7up.net,\r\n4,queen.org,q\r\n"));
        // The row count goes to stderr, so stdout holds only the file's bytes.
        QVERIFY(r.err.contains(u"4 rows exported"_s));

        r = cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"tsv"_s, u"--columns"_s, u"Domain,Notes-A"_s,
                 u"--filter"_s, u"q"_s});
        QCOMPARE(r.exitCode, 0);
        // TSV has no header row. With this data only the two q names pass the q filter, and a row
        // without a note ends in a bare tab.
        QCOMPARE(r.out, QByteArray("quark.com\t\r\nqueen.org\tq\r\n"));

        r = cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"tsv"_s, u"--columns"_s, u"Domain"_s, u"--filter"_s,
                 u"#"_s});
        // # picks 7up.net, the only name here that starts with a digit.
        QCOMPARE(r.out, QByteArray("7up.net\r\n"));

        // Selected rows come in display order; a name that is not listed is left out and said so.
        const QString names = cli.file(u"names-out.txt"_s);
        r = cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"txt"_s, u"--out"_s, names, u"--selected"_s,
                 u"queen.org"_s, u"ALPHA.com"_s, u"missing.com"_s});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.contains(u"missing.com"_s));
        // Selection ignores case (ALPHA.com matched alpha.com) and follows row order, putting
        // alpha before queen although queen was named first. The txt file is UTF-16LE after an FF
        // FE mark. The explicit length 44 is needed because of the zero bytes: each name of 9
        // characters plus CR LF makes 11 characters, or 22 bytes, and two names make 44.
        QCOMPARE(readAll(names), QByteArray("\xFF\xFE") + QByteArray("a\0l\0p\0h\0a\0.\0c\0o\0m\0\r\0\n\0"
                                                                     "q\0u\0e\0e\0n\0.\0o\0r\0g\0\r\0\n\0",
                                                                     44));

        const QString xml = cli.file(u"raw.xml"_s);
        r = cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"xml"_s, u"--out"_s, xml});
        QCOMPARE(r.exitCode, 0);
        // mid(2) skips the byte order mark before the rest is read as UTF-16.
        const QString text = utf16(readAll(xml).mid(2));
        QVERIFY(text.startsWith(u"<?xml version=\"1.0\" ?>\r\n<domainset>\r\n"_s));
        // One record per row, and P has four rows.
        QCOMPARE(text.count(u"<record>"_s), 4);
    }

    void categoriesEndToEnd()
    {
        Cli cli;
        makeProject(cli, "quark.com\nalpha.com\nqueen.org\n");
        // set prints 1 here. Category names match regardless of case across set, clear and
        // --category.
        QCOMPARE(cli({u"project"_s, u"category"_s, u"P"_s, u"set"_s, u"quark.com"_s, u"parked domains"_s}).out,
                 QByteArray("1\n"));
        QCOMPARE(cli({u"project"_s, u"category"_s, u"P"_s, u"set"_s, u"alpha.com"_s, u"Parked Domains"_s}).exitCode, 0);
        QCOMPARE(cli({u"project"_s, u"category"_s, u"P"_s, u"clear"_s, u"quark.com"_s, u"Parked Domains"_s}).exitCode,
                 0);
        Run r = cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"tsv"_s, u"--columns"_s, u"Domain"_s,
                     u"--category"_s, u"PARKED DOMAINS"_s});
        // quark.com was cleared again, leaving alpha.com as the only member.
        QCOMPARE(r.out, QByteArray("alpha.com\r\n"));

        // "All Domains" moves like any other name, and the order is saved.
        QCOMPARE(cli({u"project"_s, u"category"_s, u"P"_s, u"move"_s, u"all domains"_s, u"down"_s}).out,
                 QByteArray("2\n"));
        // Each move prints the name's 1-based position after the move: All Domains at 2 and Parked
        // Domains at 1, which is the order the list below shows.
        QCOMPARE(cli({u"project"_s, u"category"_s, u"P"_s, u"move"_s, u"Parked Domains"_s, u"up"_s}).out,
                 QByteArray("1\n"));
        // The list comes from a new process, so the order it shows was read back from the store.
        r = cli({u"project"_s, u"category"_s, u"P"_s, u"list"_s, u"--json"_s});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray list = QJsonDocument::fromJson(r.out).object().value(u"categories"_s).toArray();
        // Twelve categories in all. All Domains counts all three names, while Parked Domains
        // counts only alpha.com.
        QCOMPARE(list.size(), 12);
        QCOMPARE(list.at(0).toObject().value(u"name"_s).toString(), u"Parked Domains"_s);
        QCOMPARE(list.at(0).toObject().value(u"members"_s).toInt(), 1);
        QCOMPARE(list.at(1).toObject().value(u"name"_s).toString(), u"All Domains"_s);
        QCOMPARE(list.at(1).toObject().value(u"members"_s).toInt(), 3);
    }

    void badInputIsRefused_data()
    {
        // Each row gives the arguments after project, plus a fragment that the single stderr line
        // must contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no format") << QStringList{u"export"_s, u"P"_s} << u"usage: project export"_s;
        QTest::newRow("unknown format") << QStringList{u"export"_s, u"P"_s, u"--format"_s, u"pdf"_s}
                                        << u"usage: project export"_s;
        QTest::newRow("domains without --selected")
            << QStringList{u"export"_s, u"P"_s, u"--format"_s, u"csv"_s, u"a.com"_s} << u"usage: project export"_s;
        QTest::newRow("--selected without domains")
            << QStringList{u"export"_s, u"P"_s, u"--format"_s, u"csv"_s, u"--selected"_s} << u"at least one"_s;
        QTest::newRow("category and filter")
            << QStringList{u"export"_s,         u"P"_s,        u"--format"_s, u"csv"_s, u"--category"_s,
                           u"Parked Domains"_s, u"--filter"_s, u"a"_s}
            << u"cannot be used together"_s;
        QTest::newRow("unknown category")
            << QStringList{u"export"_s, u"P"_s, u"--format"_s, u"csv"_s, u"--category"_s, u"Nope"_s}
            << u"no category"_s;
        QTest::newRow("no such filter") << QStringList{u"export"_s, u"P"_s,        u"--format"_s,
                                                       u"csv"_s,    u"--filter"_s, u"nonsense"_s}
                                        << u"is no filter"_s;
        QTest::newRow("no rows under the filter")
            << QStringList{u"export"_s, u"P"_s, u"--format"_s, u"csv"_s, u"--filter"_s, u"z"_s}
            << u"no rows to export"_s;
        QTest::newRow("unknown project") << QStringList{u"export"_s, u"Q"_s, u"--format"_s, u"csv"_s}
                                         << u"no project named"_s;
        // set refuses All Domains as a category to join.
        QTest::newRow("join all domains") << QStringList{u"category"_s, u"P"_s, u"set"_s, u"a.com"_s, u"All Domains"_s}
                                          << u"no category a domain can join"_s;
        QTest::newRow("unknown domain") << QStringList{u"category"_s, u"P"_s, u"set"_s, u"zz.com"_s,
                                                       u"Parked Domains"_s}
                                        << u"no domain"_s;
        QTest::newRow("move sideways") << QStringList{u"category"_s, u"P"_s, u"move"_s, u"Parked Domains"_s, u"left"_s}
                                       << u"usage: project category"_s;
        QTest::newRow("import without a file")
            << QStringList{u"import-columns"_s, u"P"_s, u"/nonexistent/file.csv"_s} << u"cannot read"_s;
    }
    void badInputIsRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Cli cli;
        makeProject(cli, "a.com\n");
        // Snapshot of the store file. If the file doesn't exist, both reads are empty and the last
        // check still holds.
        const QByteArray before = readAll(cli.file(u"store/P/domaindata.bin"_s));
        const Run r = cli(QStringList{u"project"_s} + args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Exactly one newline: the refusal is a single line with nothing after it.
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.out.isEmpty());
        // A refused command must leave the stored bytes as they were.
        QCOMPARE(readAll(cli.file(u"store/P/domaindata.bin"_s)), before);
    }

    void invalidColumnFileIsRefused()
    {
        Cli cli;
        makeProject(cli, "a.com\n");
        // Unlike notes.csv above, this header has no Domain column.
        const Run r = cli({u"project"_s, u"import-columns"_s, u"P"_s, cli.file(u"bad.csv"_s, "Name,Other\nx,y\n")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(u"Invalid CSV file"_s), qPrintable(r.err));
    }

    void failedExportKeepsTheOldFile()
    {
        Cli cli;
        makeProject(cli, "a.com\n");
        // The target's folder is a file: nothing can be written there.
        const QString blocker = cli.file(u"blocker"_s, "x");
        const Run r =
            cli({u"project"_s, u"export"_s, u"P"_s, u"--format"_s, u"csv"_s, u"--out"_s, blocker + u"/out.csv"_s});
        // Exit code 2 marks a failure while writing, as distinct from 1 for refused input.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(u"export failed"_s));
        // The blocker file still holds its single byte.
        QCOMPARE(readAll(blocker), QByteArray("x"));
    }
};

QUINTOR_TEST(TestCliExport)
#include "test_cli_export.moc"
