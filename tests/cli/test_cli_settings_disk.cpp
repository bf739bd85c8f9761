/*
 * Runs quintor-cli against a settings root on a tiny mounted disk. One TLD setting is written
 * first, while space remains. The disk is then filled and the write from each data row is tried
 * again. The cli helper passes --config with the temporary directory and keeps only the exit code
 * and standard error. readAll takes a byte snapshot of the settings file, so a refused write can
 * be shown to leave it unchanged byte for byte.
 */
#include "fault_fixtures.h"
#include "test_main.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Run
{
    int exitCode = -1;
    QString err;
};

// Waits up to 60 s. A process that does not end normally reports -1 instead of its exit code.
Run cli(const QString &configDir, const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(QUINTOR_BIN_DIR "/quintor-cli"));
    p.setArguments(QStringList{QStringLiteral("--config"), configDir} + args);
    p.start();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// A missing or unreadable file reads as empty bytes, so a later comparison with the snapshot fails
// rather than throwing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Settings writes of quintor-cli on a disk that cannot take them.
class TestCliSettingsDisk : public QObject
{
    Q_OBJECT

private slots:
    void settingOnAFullDiskFailsAndKeepsTheFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("set a number") << QStringList{QStringLiteral("set"), QStringLiteral("whois.nic.test"),
                                                     QStringLiteral("Port"), QStringLiteral("4343")};
        QTest::newRow("set a text") << QStringList{QStringLiteral("set"), QStringLiteral("whois.nic.test"),
                                                   QStringLiteral("Search Token"), QStringLiteral("No match")};
        QTest::newRow("set a TLD") << QStringList{QStringLiteral("set-tld"), QStringLiteral("zz"),
                                                  QStringLiteral("whois.nic.zz")};
    }
    void settingOnAFullDiskFailsAndKeepsTheFile()
    {
        QFETCH(QStringList, args);
        QUINTOR_REQUIRE_ROOT();
        QTemporaryDir config;
        // 256 KiB is mounted over the temporary directory, so the whole settings root sits on the
        // small disk.
        quintor::test::SmallDisk disk(config.path(), 256 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
        const QString file = config.path() + QStringLiteral("/Tolvane Technologies/Whois Setup v2.json");
        QCOMPARE(cli(config.path(), {QStringLiteral("whois-config"), QStringLiteral("set-tld"), QStringLiteral("yy"),
                                     QStringLiteral("whois.nic.yy")})
                     .exitCode,
                 0);
        // The snapshot is taken before the disk is filled. It must already hold the yy entry, or
        // an unchanged file would prove nothing.
        const QByteArray before = readAll(file);
        QVERIFY(before.contains("whois.nic.yy"));

        QVERIFY(disk.fill());
        const Run r = cli(config.path(), QStringList{QStringLiteral("whois-config")} + args);
        QCOMPARE(r.exitCode, 2);
        // Exactly one newline on stderr: the refusal is reported once, as a single line.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.contains(QStringLiteral("not saved")), qPrintable(r.err));
        QCOMPARE(readAll(file), before);
    }
};

QUINTOR_TEST(TestCliSettingsDisk)
#include "test_cli_settings_disk.moc"
