/*
 * Tests GetRawWhois, which builds whois text from the registry and registrar answers stored in a
 * domain row, in the form asked for and either raw or cleaned. configureServers maps the .test
 * suffix to the registry server and gives each server its own clean-up tokens, plus the registry's
 * token for the line that names the registrar server. addRow then writes the chosen answers into a
 * fresh table. Each test creates its test::TempRoots before configuring the servers. The cases
 * show that each answer is cleaned with its own server's tokens, and that the registrar server is
 * found in the registry's raw answer.
 */
#include "temp_roots.h"
#include "test_main.h"

#include "data/domain_table.h"
#include "lookup/raw_whois.h"
#include "whois/whois_settings.h"

#include <QTest>

using namespace quintor;

namespace {

// The .test suffix is mapped to kRegistryServer in configureServers.
const QString kDomain = QStringLiteral("alpha.test");
const QString kRegistryServer = QStringLiteral("whois.registry.test");
const QString kRegistrarServer = QStringLiteral("whois.registrar.test");

// Registry answer: its referral line stands after the trailing clean-up token, so the
// clean-up cuts it away and the registrar's server must be read from the raw answer.
const QString kRegistryRaw = QStringLiteral("REG-HEAD\r\nDomain Name: alpha.test\r\nREG-TAIL\r\n"
                                            "Registrar Whois: whois.registrar.test\r\n");
// kRegistryRaw cut after REG-HEAD and before REG-TAIL, then trimmed.
const QString kRegistryClean = QStringLiteral("Domain Name: alpha.test");
// A registry answer that names no registrar server.
const QString kRegistryNoReferral = QStringLiteral("REG-HEAD\r\nDomain Name: alpha.test\r\nREG-TAIL\r\n");
// Registrar answer: cleaned with the registry's tokens it would keep its own head and tail.
const QString kRegistrarRaw = QStringLiteral("RAR-HEAD\r\nRegistrant: Someone\r\nRAR-TAIL\r\nREG-TAIL\r\n");
// kRegistrarRaw cut between RAR-HEAD and RAR-TAIL, then trimmed; the extra REG-TAIL line is
// dropped too.
const QString kRegistrarClean = QStringLiteral("Registrant: Someone");

// Settings are written under the test's TempRoots, so each test must create its roots before
// calling this.
void configureServers()
{
    SetTldWhoisServer(QStringLiteral("test"), kRegistryServer);
    WriteWhoisString(kRegistryServer, WhoisValue::CleanupToken1, QStringLiteral("REG-HEAD"));
    WriteWhoisString(kRegistryServer, WhoisValue::CleanupToken2, QStringLiteral("REG-TAIL"));
    WriteWhoisString(kRegistryServer, WhoisValue::WhoisServerToken, QStringLiteral("Registrar Whois:"));
    WriteWhoisString(kRegistrarServer, WhoisValue::CleanupToken1, QStringLiteral("RAR-HEAD"));
    WriteWhoisString(kRegistrarServer, WhoisValue::CleanupToken2, QStringLiteral("RAR-TAIL"));
}

// An empty string leaves its column unset, so the "only" and "neither" cases test answers that are
// truly absent.
int addRow(CDomainManagerData &table, const QString &registry, const QString &registrar)
{
    table.BeginAddDomains();
    table.AddDomain(kDomain);
    table.EndAddDomains();
    const int row = table.FindDomainRow(kDomain);
    if (!registry.isEmpty())
        table.SetString(row, Col::RegistryWhois, registry);
    if (!registrar.isEmpty())
        table.SetString(row, Col::RegistrarWhois, registrar);
    return row;
}

} // namespace

class TestRawWhois : public QObject
{
    Q_OBJECT

private slots:
    void givesTheAskedForm_data()
    {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("cleanup");
        QTest::addColumn<QString>("expected");

        // Forms: 0 joins both answers, 1 gives the registry answer, 2 the registrar answer, 3 the
        // registrar answer or else the registry's, 4 the reverse; 5 is unknown.
        const QString joiner = kRawWhoisJoiner;
        QTest::newRow("joined, cleaned") << kRegistryRaw << kRegistrarRaw << 0 << true
                                         << kRegistryClean + joiner + kRegistrarClean;
        QTest::newRow("joined, raw") << kRegistryRaw << kRegistrarRaw << 0 << false
                                     << kRegistryRaw + joiner + kRegistrarRaw;
        QTest::newRow("joined, registry only") << kRegistryRaw << QString() << 0 << true << kRegistryClean;
        QTest::newRow("joined, registrar only") << QString() << kRegistrarRaw << 0 << false << kRegistrarRaw;
        QTest::newRow("joined, neither") << QString() << QString() << 0 << true << QString();
        QTest::newRow("registry form") << kRegistryRaw << kRegistrarRaw << 1 << true << kRegistryClean;
        QTest::newRow("registry form without registry") << QString() << kRegistrarRaw << 1 << true << QString();
        QTest::newRow("registrar form") << kRegistryRaw << kRegistrarRaw << 2 << true << kRegistrarClean;
        QTest::newRow("registrar form without registrar") << kRegistryRaw << QString() << 2 << true << QString();
        QTest::newRow("registrar first") << kRegistryRaw << kRegistrarRaw << 3 << true << kRegistrarClean;
        QTest::newRow("registrar first falls back") << kRegistryRaw << QString() << 3 << true << kRegistryClean;
        QTest::newRow("registry first") << kRegistryRaw << kRegistrarRaw << 4 << true << kRegistryClean;
        QTest::newRow("registry first falls back") << QString() << kRegistrarRaw << 4 << false << kRegistrarRaw;
        // Without a referral there is no registrar server: its answer is only trimmed.
        QTest::newRow("no referral in the registry answer")
            << kRegistryNoReferral << kRegistrarRaw << 2 << true << kRegistrarRaw.trimmed();
        QTest::newRow("unknown form") << kRegistryRaw << kRegistrarRaw << 5 << true << QString();
    }

    void givesTheAskedForm()
    {
        QFETCH(QString, registry);
        QFETCH(QString, registrar);
        QFETCH(int, form);
        QFETCH(bool, cleanup);
        QFETCH(QString, expected);

        test::TempRoots roots;
        configureServers();
        // Confirms that the suffix maps to the registry server, whose tokens clean the registry
        // answer.
        QCOMPARE(GetWhoisServerForDomain(kDomain), kRegistryServer);
        CDomainManagerData table;
        const int row = addRow(table, registry, registrar);
        QVERIFY(row >= 0);
        QCOMPARE(GetRawWhois(table, row, form, cleanup), expected);
    }

    void rowsOutsideTheTableGiveNothing()
    {
        test::TempRoots roots;
        configureServers();
        CDomainManagerData table;
        const int row = addRow(table, kRegistryRaw, kRegistrarRaw);
        // Rows before the start, past the end, or in an empty table each give an empty string.
        QCOMPARE(GetRawWhois(table, -1, 0, true), QString());
        QCOMPARE(GetRawWhois(table, -1, 0, false), QString());
        QCOMPARE(GetRawWhois(table, row + 1, 0, true), QString());
        QCOMPARE(GetRawWhois(CDomainManagerData(), 0, 4, false), QString());
    }
};

QUINTOR_TEST(TestRawWhois)
#include "test_raw_whois.moc"
