// The registrar of a record is the name alone; the number or handle a registry writes beside
// it, and a "Registrar IANA ID:" line, go to the record's registrarIanaId.

#include "temp_roots.h"
#include "test_main.h"
#include "whois/whois_record.h"
#include "whois/whois_registrar.h"
#include "whois/whois_settings.h"

#include <QTest>

using namespace quintor;

// Three table-driven tests. The first splits one registrar value into a name and an ID. The second
// scans whole answers for a registrar IANA ID line. The third checks that a record read through
// ReadWhoisRecord keeps the two apart.
class WhoisRegistrarTest : public QObject
{
    Q_OBJECT

private slots:
    void splitsNameAndId_data();
    void splitsNameAndId();
    void readsIanaIdLines_data();
    void readsIanaIdLines();
    void recordsKeepTheNameAlone_data();
    void recordsKeepTheNameAlone();
};

// The rows show the splitting rules. A final parenthesised group containing a digit is taken as
// the ID, with or without a blank before it. A "[Tag = X]" suffix gives X and wins over such a
// group, and both are removed from the name. A leading sub-label such as "name:" or
// "Organization:" is dropped.
void WhoisRegistrarTest::splitsNameAndId_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");

    QTest::newRow("registry handle") << QStringLiteral("Lanternfish Names Inc. (R151-LRMS)")
                                     << QStringLiteral("Lanternfish Names Inc.") << QStringLiteral("R151-LRMS");
    QTest::newRow("IANA number") << QStringLiteral("Lanternfish Names, LLC (292)")
                                 << QStringLiteral("Lanternfish Names, LLC") << QStringLiteral("292");
    QTest::newRow("number without a blank")
        << QStringLiteral("Lanternfish Names(9999)") << QStringLiteral("Lanternfish Names") << QStringLiteral("9999");
    QTest::newRow("Nominet tag") << QStringLiteral("Lanternfish Names Ltd t/a Lanternfish [Tag = LANTERNFISH]")
                                 << QStringLiteral("Lanternfish Names Ltd t/a Lanternfish")
                                 << QStringLiteral("LANTERNFISH");
    QTest::newRow("tag with a hyphen") << QStringLiteral("123-Names Limited t/a 123-names [Tag = 123-NAMES]")
                                       << QStringLiteral("123-Names Limited t/a 123-names")
                                       << QStringLiteral("123-NAMES");
    QTest::newRow("tag after a handle, the tag wins")
        << QStringLiteral("Lanternfish Names (R1-LRMS) [Tag = LANTERNFISH]") << QStringLiteral("Lanternfish Names")
        << QStringLiteral("LANTERNFISH");
    // Block formats: the value came from the line under "Registrar:" with its own sub-label.
    QTest::newRow("sub-label name") << QStringLiteral("name:       Lanternfish Names OÜ")
                                    << QStringLiteral("Lanternfish Names OÜ") << QString();
    QTest::newRow("sub-label Organization") << QStringLiteral("Organization:     Lanternfish Names S.r.l")
                                            << QStringLiteral("Lanternfish Names S.r.l") << QString();
    QTest::newRow("sub-label and number") << QStringLiteral("Name: Lanternfish Names (4242)")
                                          << QStringLiteral("Lanternfish Names") << QStringLiteral("4242");
    // Parts of the name as the registrar writes it stay.
    QTest::newRow("word in parentheses") << QStringLiteral("Lanternfish Names, Inc (TLDs)")
                                         << QStringLiteral("Lanternfish Names, Inc (TLDs)") << QString();
    QTest::newRow("place in parentheses") << QStringLiteral("Harbourlight Cloud (Tallinn) OÜ")
                                          << QStringLiteral("Harbourlight Cloud (Tallinn) OÜ") << QString();
    QTest::newRow("web address in parentheses")
        << QStringLiteral("Lanternfish Names(http://names.lanternfish.example)")
        << QStringLiteral("Lanternfish Names(http://names.lanternfish.example)") << QString();
    QTest::newRow("abbreviation without a digit")
        << QStringLiteral("Harbourlight Intellectual Property (HLIP)")
        << QStringLiteral("Harbourlight Intellectual Property (HLIP)") << QString();
    QTest::newRow("a colon that is no sub-label") << QStringLiteral("Lanternfish: Names for Harbours")
                                                  << QStringLiteral("Lanternfish: Names for Harbours") << QString();
    // Splitting "(292)" would leave an empty name, so the whole value stays as the name and no ID
    // is given. An unclosed tag is not split either.
    QTest::newRow("nothing but a number") << QStringLiteral("(292)") << QStringLiteral("(292)") << QString();
    QTest::newRow("unclosed tag") << QStringLiteral("Lanternfish Names [Tag = LANTERNFISH")
                                  << QStringLiteral("Lanternfish Names [Tag = LANTERNFISH") << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void WhoisRegistrarTest::splitsNameAndId()
{
    QFETCH(QString, value);
    QFETCH(QString, name);
    QFETCH(QString, id);
    const RegistrarName split = SplitRegistrarName(value);
    QCOMPARE(split.name, name);
    QCOMPARE(split.id, id);
}

// The label may be lower case, indented, or prefixed with "Sponsoring", and tabs and CR LF are
// allowed. Lines without a number are skipped, so the third line's 9999 wins.
void WhoisRegistrarTest::readsIanaIdLines_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("id");

    QTest::newRow("ICANN layout") << QStringLiteral("Registrar: Lanternfish Names\nRegistrar IANA ID: 4242\n")
                                  << QStringLiteral("4242");
    QTest::newRow("sponsoring, indented, CR LF")
        << QStringLiteral("   Sponsoring Registrar: LANTERNFISH\r\n   Sponsoring Registrar IANA ID: 292\r\n")
        << QStringLiteral("292");
    QTest::newRow("other spelling") << QStringLiteral("registrar iana id:\t81\n") << QStringLiteral("81");
    QTest::newRow("first with a number wins")
        << QStringLiteral("Registrar IANA ID:\nRegistrar IANA ID: not applicable\nRegistrar IANA ID: 9999\n")
        << QStringLiteral("9999");
    // A "Reseller" label gives no ID, and neither does a label without a colon.
    QTest::newRow("not a registrar's") << QStringLiteral("Reseller IANA ID: 5\n") << QString();
    QTest::newRow("no colon") << QStringLiteral("Registrar IANA ID 4242\n") << QString();
    QTest::newRow("none") << QStringLiteral("Registrar: Lanternfish Names\n") << QString();
}

void WhoisRegistrarTest::readsIanaIdLines()
{
    QFETCH(QString, answer);
    QFETCH(QString, id);
    QCOMPARE(RegistrarIanaIdOf(answer), id);
}

// Each row's server is a TLD, resolved to its default server, or a full host name. An empty
// expected ID means the registrar value carries none.
void WhoisRegistrarTest::recordsKeepTheNameAlone_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("server"); // a TLD: its default server
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QString>("id");

    const QString generic = QStringLiteral("whois.registry.example");
    // The block formats of tuned registries.
    QTest::newRow("eu block") << QStringLiteral("Domain: lanternfish.eu\n\nRegistrar:\n        Name: Lanternfish "
                                                "Names BV\n        Website: https://lanternfish-names.example\n")
                              << QStringLiteral("eu") << QStringLiteral("Lanternfish Names BV") << QString();
    QTest::newRow("be block") << QStringLiteral("Domain:\tlanternfish.be\n\nRegistrar:\n\tName:\tLanternfish Names "
                                                "BV\n\tWebsite:\thttps://lanternfish-names.example\n")
                              << QStringLiteral("be") << QStringLiteral("Lanternfish Names BV") << QString();
    QTest::newRow("uk tag") << QStringLiteral("    Registrar:\n        Lanternfish Names Ltd t/a Lanternfish [Tag = "
                                              "LANTERNFISH]\n        URL: https://lanternfish-names.example\n")
                            << QStringLiteral("uk") << QStringLiteral("Lanternfish Names Ltd t/a Lanternfish")
                            << QStringLiteral("LANTERNFISH");
    // There is no blank after "Sponsoring Registrar:", and the handle R84-AFIN is still split off
    // as the ID.
    QTest::newRow("handle of a tuned registry")
        << QStringLiteral("Domain Name: LANTERNFISH.IN\nSponsoring Registrar:Lanternfish Names Inc. (R84-AFIN)\n")
        << QStringLiteral("in") << QStringLiteral("Lanternfish Names Inc.") << QStringLiteral("R84-AFIN");
    // The IANA line decides over the number in parentheses.
    QTest::newRow("IANA line first") << QStringLiteral(
                                            "Domain Name: lanternfish.example\nRegistrar: Lanternfish Names (9999)\n"
                                            "Registrar IANA ID: 4242\n")
                                     << generic << QStringLiteral("Lanternfish Names") << QStringLiteral("4242");
    // A block whose header stands alone, its name on a sub-labelled line below.
    QTest::newRow("name under a bare header")
        << QStringLiteral("domain:     lanternfish.example\n\nRegistrar:\nname:       Lanternfish Names OÜ\n"
                          "url:        https://lanternfish-names.example\n")
        << generic << QStringLiteral("Lanternfish Names OÜ") << QString();
}

void WhoisRegistrarTest::recordsKeepTheNameAlone()
{
    QFETCH(QString, answer);
    QFETCH(QString, server);
    QFETCH(QString, registrar);
    QFETCH(QString, id);
    test::TempRoots roots;
    if (!server.contains(u'.'))
        server = DefaultServerForTld(server);
    // Every answer is read as the registry's, since the server is passed as both the queried
    // server and the registry.
    const WhoisRecord r = ReadWhoisRecord(answer, server, server);
    QCOMPARE(r.registrar, registrar);
    QCOMPARE(r.registrarIanaId, id);
    // The alias is looked up by the name alone.
    QCOMPARE(r.registrarAlias, registrar);
}

QUINTOR_TEST(WhoisRegistrarTest)

#include "test_whois_registrar.moc"
