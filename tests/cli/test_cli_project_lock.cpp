// Two programs on one project: the real quintor-cli started twice on the same data store. The
// first is kept inside its run by a loopback whois server that answers late (or never); the
// second must be refused with the holder named, wait with --wait, or take over the lock of a
// first one that was killed. Readers are never held up, a save never writes over a change
// made under it, and the monitor service stays out of a project a window holds.

#include "temp_roots.h"
#include "test_main.h"
#include "whois_test_server.h"

#include "data/project_lock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using quintor::LockHolder;
using quintor::ProjectLock;
using quintor::test::WhoisTestServer;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// quintor-cli with its own settings and data store, a project "P" of two names whose TLD is
// asked at a loopback whois server.
class Cli
{
public:
    Cli() { quintor::test::WriteNoRdapBootstrap(m_config.path()); }

    std::unique_ptr<QProcess> start(const QStringList &args) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"));
        p->setArguments(QStringList{QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"),
                                    m_data.path()} +
                        args);
        p->start();
        p->waitForStarted();
        return p;
    }
    Run operator()(const QStringList &args) const
    {
        const std::unique_ptr<QProcess> p = start(args);
        p->waitForFinished(120000);
        return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                QString::fromUtf8(p->readAllStandardOutput()), QString::fromUtf8(p->readAllStandardError())};
    }
    bool prepare(quint16 whoisPort) const
    {
        const QString server = QStringLiteral("127.0.0.1");
        if ((*this)({QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("alpha"), server})
                .exitCode != 0)
            return false;
        const QList<QStringList> settings{{QStringLiteral("Port"), QString::number(whoisPort)},
                                          {QStringLiteral("Search Token"), QStringLiteral("No match for")},
                                          {QStringLiteral("Interval (secs)"), QStringLiteral("0")},
                                          {QStringLiteral("Max Connections"), QStringLiteral("4")}};
        for (const QStringList &s : settings) {
            if ((*this)({QStringLiteral("whois-config"), QStringLiteral("set"), server, s.at(0), s.at(1)}).exitCode != 0)
                return false;
        }
        const QString names = file(QStringLiteral("names.txt"), "a.alpha\nb.alpha\n");
        return (*this)({QStringLiteral("project"), QStringLiteral("new"), QStringLiteral("P")}).exitCode == 0 &&
               (*this)({QStringLiteral("project"), QStringLiteral("import"), QStringLiteral("P"), names}).exitCode == 0;
    }
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_config.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    QString projectFile() const { return m_data.path() + QStringLiteral("/P/P.qtr5"); }
    QString projectDir() const { return m_data.path() + QStringLiteral("/P/"); }
    QString rows() const
    {
        return (*this)({QStringLiteral("project"), QStringLiteral("rows"), QStringLiteral("P"), QStringLiteral("--columns"),
                        QStringLiteral("Domain,Registrar")})
            .out;
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

const QByteArray kTaken = "Domain Name: X\r\nRegistrar: Lock Test Registrar\r\n"
                          "Registry Expiry Date: 2031-01-02T00:00:00Z\r\n";

// A whois lookup of every row of P, kept inside its run by the server.
std::unique_ptr<QProcess> startLookup(const Cli &cli)
{
    return cli.start({QStringLiteral("lookup"), QStringLiteral("--project"), QStringLiteral("P"), QStringLiteral("--kinds"),
                      QStringLiteral("whois-forced"), QStringLiteral("--all")});
}

bool holdsProject(const Cli &cli, const QProcess &p)
{
    return ProjectLock::ReadHolder(cli.projectFile()).pid == p.processId();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCliProjectLock : public QObject
{
    Q_OBJECT

private slots:
    // Every command that writes the project is refused while another one runs, with the holder
    // named and exit status 2, and changes nothing; commands that only read go ahead.
    void secondWriterIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("writes");
        const QString p = QStringLiteral("P");
        QTest::newRow("category set") << QStringList{QStringLiteral("project"), QStringLiteral("category"), p,
                                                     QStringLiteral("set"), QStringLiteral("a.alpha"),
                                                     QStringLiteral("Parked Domains")}
                                      << true;
        QTest::newRow("category move") << QStringList{QStringLiteral("project"), QStringLiteral("category"), p,
                                                      QStringLiteral("move"), QStringLiteral("Parked Domains"),
                                                      QStringLiteral("down")}
                                       << true;
        QTest::newRow("import") << QStringList{QStringLiteral("project"), QStringLiteral("import"), p, QStringLiteral("@names")}
                                << true;
        QTest::newRow("import-columns") << QStringList{QStringLiteral("project"), QStringLiteral("import-columns"), p,
                                                       QStringLiteral("@columns")}
                                        << true;
        QTest::newRow("keywords add") << QStringList{QStringLiteral("keywords"), QStringLiteral("--project"), p,
                                                     QStringLiteral("add"), QStringLiteral("A"), QStringLiteral("shop")}
                                      << true;
        QTest::newRow("generate to finder")
            << QStringList{QStringLiteral("generate"), QStringLiteral("template"), QStringLiteral("s#"),
                           QStringLiteral("--tld"), QStringLiteral("alpha"), QStringLiteral("--to-finder"),
                           QStringLiteral("--project"), p}
            << true;
        QTest::newRow("lookup") << QStringList{QStringLiteral("lookup"), QStringLiteral("--project"), p,
                                               QStringLiteral("--kinds"), QStringLiteral("whois-forced"),
                                               QStringLiteral("a.alpha")}
                                << true;
        QTest::newRow("check into project") << QStringList{QStringLiteral("check"), QStringLiteral("c.alpha"),
                                                           QStringLiteral("--project"), p}
                                            << true;
        QTest::newRow("monitor once") << QStringList{QStringLiteral("monitor"), QStringLiteral("--project"), p,
                                                     QStringLiteral("--once")}
                                      << true;
        QTest::newRow("info") << QStringList{QStringLiteral("project"), QStringLiteral("info"), p} << false;
        QTest::newRow("rows") << QStringList{QStringLiteral("project"), QStringLiteral("rows"), p} << false;
        QTest::newRow("export") << QStringList{QStringLiteral("project"), QStringLiteral("export"), p,
                                               QStringLiteral("--format"), QStringLiteral("tsv")}
                                << false;
        QTest::newRow("category list") << QStringList{QStringLiteral("project"), QStringLiteral("category"), p,
                                                      QStringLiteral("list")}
                                       << false;
        QTest::newRow("keywords list") << QStringList{QStringLiteral("keywords"), QStringLiteral("--project"), p,
                                                      QStringLiteral("list")}
                                       << false;
    }
    void secondWriterIsRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, writes);
        WhoisTestServer whois;
        QVERIFY(whois.start());
        whois.setBehaviour(WhoisTestServer::Behaviour::Silent);
        Cli cli;
        QVERIFY(cli.prepare(whois.port()));
        args.replaceInStrings(QStringLiteral("@names"), cli.file(QStringLiteral("more.txt"), "c.alpha\n"));
        args.replaceInStrings(QStringLiteral("@columns"), cli.file(QStringLiteral("cols.csv"), "Domain,Notes\r\na.alpha,hi\r\n"));

        const std::unique_ptr<QProcess> first = startLookup(cli);
        QTRY_VERIFY_WITH_TIMEOUT(holdsProject(cli, *first), 30000);
        const QByteArray data = readAll(cli.projectDir() + QStringLiteral("domaindata.bin"));
        const QByteArray finder = readAll(cli.projectDir() + QStringLiteral("domainfinder.bin"));
        const QByteArray keywords = readAll(cli.projectDir() + QStringLiteral("keywordlists.bin"));

        const Run second = cli(args);
        if (writes) {
            QCOMPARE(second.exitCode, 2);
            const QString expected = QStringLiteral("quintor-cli: project P is in use by quintor-cli lookup (pid %1) since ")
                                         .arg(first->processId());
            QVERIFY2(second.err.startsWith(expected), qPrintable(second.err));
            QVERIFY2(second.err.trimmed().endsWith(QStringLiteral("; try again when it is done, or use --wait")),
                     qPrintable(second.err));
            QCOMPARE(second.out, QString());
        } else {
            QVERIFY2(second.exitCode == 0, qPrintable(second.err));
            QVERIFY(!second.out.isEmpty());
        }
        // Nothing was written, and the first still holds the project.
        QCOMPARE(readAll(cli.projectDir() + QStringLiteral("domaindata.bin")), data);
        QCOMPARE(readAll(cli.projectDir() + QStringLiteral("domainfinder.bin")), finder);
        QCOMPARE(readAll(cli.projectDir() + QStringLiteral("keywordlists.bin")), keywords);
        QVERIFY(holdsProject(cli, *first));
        first->kill();
        first->waitForFinished(30000);
    }

    // The loss this guards against: a category set while a lookup runs. With --wait it waits for
    // the lookup to save, then reads the project and adds its change: both are kept.
    void waitProceedsAfterRelease()
    {
        WhoisTestServer whois;
        QVERIFY(whois.start());
        whois.setAnswer(kTaken);
        whois.setAnswerDelay(3000);
        Cli cli;
        QVERIFY(cli.prepare(whois.port()));
        const std::unique_ptr<QProcess> first = startLookup(cli);
        QTRY_VERIFY_WITH_TIMEOUT(holdsProject(cli, *first), 30000);

        const std::unique_ptr<QProcess> second =
            cli.start({QStringLiteral("project"), QStringLiteral("category"), QStringLiteral("P"), QStringLiteral("set"),
                       QStringLiteral("a.alpha"), QStringLiteral("Parked Domains"), QStringLiteral("--wait")});
        QString err;
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(second->readAllStandardError()))
                                     .contains(QStringLiteral("project P is in use by quintor-cli lookup (pid %1) "
                                                              "since ")
                                                   .arg(first->processId())),
                                 30000);
        QVERIFY2(err.contains(QStringLiteral("; waiting until it is free")), qPrintable(err));
        QVERIFY(first->waitForFinished(120000));
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(second->waitForFinished(120000));
        QVERIFY2(second->exitCode() == 0, second->readAllStandardError().constData());

        const QString rows = cli.rows();
        QVERIFY2(rows.contains(QStringLiteral("a.alpha\tLock Test Registrar")), qPrintable(rows));
        QVERIFY2(rows.contains(QStringLiteral("b.alpha\tLock Test Registrar")), qPrintable(rows));
        const Run categories =
            cli({QStringLiteral("project"), QStringLiteral("category"), QStringLiteral("P"), QStringLiteral("list")});
        QVERIFY2(categories.out.contains(QStringLiteral("Parked Domains\t1\n")), qPrintable(categories.out));
    }

    // A holder killed outright leaves its lock file behind, but not its lock: the next writer
    // takes it over at once.
    void lockOfAKilledHolderIsTakenOver()
    {
        WhoisTestServer whois;
        QVERIFY(whois.start());
        whois.setBehaviour(WhoisTestServer::Behaviour::Silent);
        Cli cli;
        QVERIFY(cli.prepare(whois.port()));
        const std::unique_ptr<QProcess> first = startLookup(cli);
        QTRY_VERIFY_WITH_TIMEOUT(holdsProject(cli, *first), 30000);
        first->kill(); // SIGKILL: no clean-up of its own
        QVERIFY(first->waitForFinished(30000));
        QVERIFY(QFile::exists(ProjectLock::LockFileFor(cli.projectFile())));

        const Run r = cli({QStringLiteral("project"), QStringLiteral("category"), QStringLiteral("P"), QStringLiteral("set"),
                           QStringLiteral("b.alpha"), QStringLiteral("Parked Domains")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const Run categories =
            cli({QStringLiteral("project"), QStringLiteral("category"), QStringLiteral("P"), QStringLiteral("list")});
        QVERIFY2(categories.out.contains(QStringLiteral("Parked Domains\t1\n")), qPrintable(categories.out));
    }

    // A writer that does not take the lock (an older version, a copy tool) changes the project
    // while a lookup runs: the lookup's save writes nothing over it and says why.
    void saveRefusesFilesChangedUnderIt()
    {
        WhoisTestServer whois;
        QVERIFY(whois.start());
        whois.setAnswer(kTaken);
        whois.setAnswerDelay(2000);
        Cli cli;
        QVERIFY(cli.prepare(whois.port()));
        const std::unique_ptr<QProcess> first = startLookup(cli);
        QTRY_VERIFY_WITH_TIMEOUT(holdsProject(cli, *first), 30000);
        const QString keywordFile = cli.projectDir() + QStringLiteral("keywordlists.bin");
        const QByteArray data = readAll(cli.projectDir() + QStringLiteral("domaindata.bin"));
        const QByteArray theirs = readAll(keywordFile) + QByteArray(16, '\0');
        {
            QFile f(keywordFile);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(theirs), theirs.size());
        }
        QVERIFY(first->waitForFinished(120000));
        const QString err = QString::fromUtf8(first->readAllStandardError());
        QCOMPARE(first->exitCode(), 2);
        QVERIFY2(err.contains(QStringLiteral("P was not saved: another program changed its files since they were read "
                                             "(keywordlists.bin was changed")),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("quintor-cli: could not save project \"P\"")), qPrintable(err));
        QCOMPARE(readAll(keywordFile), theirs);
        QCOMPARE(readAll(cli.projectDir() + QStringLiteral("domaindata.bin")), data);
    }

    // The monitor service skips its runs while a window has the project, says so once, resumes
    // when the window lets go, and between runs leaves the project free for the window again.
    void monitorSkipsRunsWhileWindowHoldsProject()
    {
        WhoisTestServer whois;
        QVERIFY(whois.start());
        whois.setAnswer(kTaken);
        Cli cli;
        QVERIFY(cli.prepare(whois.port()));
        for (const auto &[section, key, value] :
             {std::tuple{QStringLiteral("Alert Settings"), QStringLiteral("Domain Whois"), QStringLiteral("1")},
              std::tuple{QStringLiteral("Settings"), QStringLiteral("Lookup Queue Poll Interval"), QStringLiteral("200")}})
            QCOMPARE(cli({QStringLiteral("settings"), QStringLiteral("set"), section, key, value}).exitCode, 0);

        auto window = std::make_unique<ProjectLock>(quintor::kWindowLockProgram);
        QCOMPARE(window->tryAcquire(cli.projectFile()), ProjectLock::Result::Acquired);
        const QByteArray data = readAll(cli.projectDir() + QStringLiteral("domaindata.bin"));
        const std::unique_ptr<QProcess> monitor =
            cli.start({QStringLiteral("monitor"), QStringLiteral("--project"), QStringLiteral("P")});
        QString err;
        const auto said = [&](const QString &text) {
            err += QString::fromUtf8(monitor->readAllStandardError());
            return err.contains(text);
        };
        const QString skipping = QStringLiteral("quintor-cli: monitor: project P is open in Quintor (pid %1) since ")
                                     .arg(QCoreApplication::applicationPid());
        QTRY_VERIFY_WITH_TIMEOUT(said(skipping), 30000);
        QVERIFY2(said(QStringLiteral("; skipping runs until it is free (the window runs the same lookups)\n")),
                 qPrintable(err));
        // Several ticks later: still nothing asked, nothing written, and it was said once.
        QTest::qWait(1500);
        QCOMPARE(whois.connectionCount(), 0);
        QCOMPARE(readAll(cli.projectDir() + QStringLiteral("domaindata.bin")), data);
        QCOMPARE(err.count(skipping), 1);

        window.reset();
        QTRY_VERIFY_WITH_TIMEOUT(said(QStringLiteral("quintor-cli: monitor: project P is free again; runs resume")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(whois.connectionCount() >= 2, 30000);
        // The run's results are saved and the project is free between runs.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(cli.projectDir() + QStringLiteral("domaindata.bin")) != data, 30000);
        ProjectLock again(quintor::kWindowLockProgram);
        QCOMPARE(again.acquire(cli.projectFile(), 30000), ProjectLock::Result::Acquired);
        monitor->terminate();
        QVERIFY(monitor->waitForFinished(60000));
        QVERIFY2(monitor->exitCode() == 0, monitor->readAllStandardError().constData());
        again.release();
        QVERIFY2(cli.rows().contains(QStringLiteral("a.alpha\tLock Test Registrar")), qPrintable(cli.rows()));
    }
};

QUINTOR_TEST(TestCliProjectLock)
#include "test_cli_project_lock.moc"
