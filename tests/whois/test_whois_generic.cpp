// A server without a tuned record (most TLDs: no stored not-found phrase, no built-in row) is
// read with the not-found statements and labels of the registry back-ends that TLDs share. A
// registered answer must never read as free; the reading must not write the server's record.

#include "platform/settings_tree.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/whois_generic.h"
#include "whois/whois_parser.h"
#include "whois/whois_record.h"
#include "whois/whois_settings.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace quintor;

namespace {

// No default table names this host.
const QString kGenericServer = QStringLiteral("whois.registry.example");

// Reads a fixture from the whois fixtures folder as UTF-8. A file that cannot be opened gives an
// empty string, and each caller checks isEmpty before reading it as an answer.
QString fixture(const QString &path)
{
    QFile file(QStringLiteral(QUINTOR_FIXTURES_DIR "/whois/") + path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString isoDate(const OleDateTime &date)
{
    // An invalid date becomes an empty string, so a row that expects no date compares against the
    // empty "none". A valid date compares as yyyy-MM-dd, whatever time of day it carried.
    return date.isValid() ? date.date().toString(Qt::ISODate) : QString();
}

// Every registered answer among the fixtures: the generic answers and the tuned servers' ones.
QStringList registeredFixtures()
{
    // Paths stay relative to the whois fixtures folder, with "generic/" in front of the second
    // group, so fixture() can open each one as it is.
    QStringList files;
    const QDir dir(QStringLiteral(QUINTOR_FIXTURES_DIR "/whois"));
    for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files))
        files << name;
    // Only the generic answers whose names end in "_taken.txt" are added. The free answers in that
    // folder are meant to match a not-found phrase, so they are left out.
    for (const QString &name : QDir(dir.filePath(QStringLiteral("generic"))).entryList({QStringLiteral("*_taken.txt")}))
        files << QStringLiteral("generic/") + name;
    return files;
}

} // namespace

// Checks a host with no tuned record in two ways: through the whole-answer read and through the
// single operations. It also checks that a stored phrase of the user's own and a default server's
// built-in row take precedence over the generic reading.
class WhoisGenericTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheSharedBackEnds_data();
    void readsTheSharedBackEnds();

    void everyPhraseReadsItsOwnStatement();
    void noPhraseMatchesARegisteredAnswer();
    void registeredLinesMatchNoPhrase_data();
    void registeredLinesMatchNoPhrase();

    void ownAndTunedPhrasesWin();
};

// Each row names a fixture in the generic folder and everything the read must yield from it. A
// field the answer lacks is the empty "none", or "noServers" for name servers.
void WhoisGenericTest::readsTheSharedBackEnds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("evidence"); // a free answer's not-found line
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QString>("registrarId");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("updated");
    QTest::addColumn<QStringList>("nameServers");

    // "none" is a null QString. QString equality treats null and empty alike, so "none" matches a
    // field the reader leaves empty either way.
    const QString none;
    const QStringList noServers;
    const QStringList lower{QStringLiteral("ns1.lanternfish-hosting.example"),
                            QStringLiteral("ns2.lanternfish-hosting.example")};
    const QStringList upper{QStringLiteral("NS1.LANTERNFISH-HOSTING.EXAMPLE"),
                            QStringLiteral("NS2.LANTERNFISH-HOSTING.EXAMPLE")};
    // A free answer must yield no registrar, identifier, dates or name servers. Free rows
    // therefore differ only in tag, file and the not-found line expected as evidence.
    auto freeRow = [&](const char *tag, const char *file, const QString &evidence) {
        QTest::newRow(tag) << QString::fromLatin1(file) << kStatusAvailable << evidence << none << none << none << none
                           << none << noServers;
    };

    // The gTLD back-ends (Identity Digital, Google), with terms that say "not found" in a
    // sentence of their own; the registry-operator number in parentheses yields to the IANA line.
    freeRow("gTLD, free", "gtld_free.txt", QStringLiteral("Domain not found."));
    // Dates come in the order expiry, created, updated. Name servers are compared exactly, so
    // letter case is kept as read; that is why some rows expect the upper-case list.
    QTest::newRow("gTLD, taken") << "gtld_taken.txt" << kStatusTaken << none << "Lanternfish Names, LLC"
                                 << "4242"
                                 << "2026-05-12"
                                 << "2010-05-12"
                                 << "2025-04-10" << lower;
    freeRow("Afilias of old, free", "afilias_free.txt", QStringLiteral("NOT FOUND"));
    QTest::newRow("Afilias of old, taken") << "afilias_taken.txt" << kStatusTaken << none << "Lanternfish Names Inc."
                                           << "R151-LRMS"
                                           << "2026-05-12"
                                           << "2010-05-12"
                                           << "2025-04-10" << upper;
    freeRow("CentralNic, free", "centralnic_free.txt",
            QStringLiteral("The queried object does not exist: DOMAIN NOT FOUND"));
    QTest::newRow("CentralNic, taken") << "centralnic_taken.txt" << kStatusTaken << none << "Lanternfish Names, Inc."
                                       << "292"
                                       << "2026-05-12"
                                       << "2010-05-12"
                                       << "2025-04-10" << upper;
    freeRow("GoDaddy Registry, free", "godaddy_registry_free.txt", QStringLiteral("No Data Found"));
    freeRow("CoCCA, free", "cocca_free.txt", QStringLiteral("Domain Status: No Object Found"));
    freeRow("CoCCA status line, free", "cocca_status_free.txt", QStringLiteral("Status: Not Registered"));
    QTest::newRow("CoCCA, taken") << "cocca_taken.txt" << kStatusTaken << none << "Lanternfish Names OÜ" << none
                                  << "2026-05-12"
                                  << "2010-05-12"
                                  << "2025-04-10" << lower;
    freeRow("Nominet style, free", "nominet_free.txt", QStringLiteral("This domain name has not been registered."));
    QTest::newRow("Nominet style, taken")
        << "nominet_taken.txt" << kStatusTaken << none << "Lanternfish Names Ltd t/a Lanternfish"
        << "LANTERNFISH"
        << "2026-05-12"
        << "2010-05-12"
        << "2025-04-10" << lower;
    freeRow("Verisign style, free", "verisign_free.txt",
            QStringLiteral("No match for \"LANTERNFISH-TRADING.EXAMPLE\"."));
    // RIPE-style databases: the domain's "registered:" line, dates with dots read day first.
    freeRow("FRED, free", "fred_free.txt", QStringLiteral("%ERROR:101: no entries found"));
    QTest::newRow("FRED, taken") << "fred_taken.txt" << kStatusTaken << none << "REG-LANTERNFISH" << none
                                 << "2026-07-05"
                                 << "2010-05-12"
                                 << "2025-10-04" << lower;
    freeRow("AFNIC style, free", "afnic_free.txt", QStringLiteral("%% No entries found in the registry database."));
    freeRow("dotted labels, free", "traficom_free.txt", QStringLiteral("Domain not found"));
    QTest::newRow("dotted labels, taken")
        << "traficom_taken.txt" << kStatusTaken << none << "Lanternfish Names Oy" << none << "2026-07-04"
        << "2010-05-12"
        << "2025-04-10" << lower;
    freeRow("NASK, free", "nask_free.txt",
            QStringLiteral("No information available about domain name lanternfish-trading.example in the Registry "
                           "NASK database."));
    QTest::newRow("NASK, taken") << "nask_taken.txt" << kStatusTaken << none << "Lanternfish Names Sp. z o.o" << none
                                 << "2026-05-12"
                                 << "2010-05-12"
                                 << "2025-04-10" << lower;
    freeRow("status line, free", "status_line_free.txt", QStringLiteral("Status: available"));
    // In this bracketed layout only the updated date is expected; expiry and created stay empty.
    QTest::newRow("bracketed blocks, taken")
        << "bracket_blocks_taken.txt" << kStatusTaken << none << "Lanternfish Names SIA" << none << none << none
        << "2025-04-10" << lower;
    // A line with the single word "Available" is the whole expected evidence for this row.
    freeRow("ZACR, free", "zacr_free.txt", QStringLiteral("Available"));
}

void WhoisGenericTest::readsTheSharedBackEnds()
{
    QFETCH(QString, file);
    QFETCH(QString, status);
    QFETCH(QString, evidence);
    QFETCH(QString, registrar);
    QFETCH(QString, registrarId);
    QFETCH(QString, expiry);
    QFETCH(QString, created);
    QFETCH(QString, updated);
    QFETCH(QStringList, nameServers);
    test::TempRoots roots;

    // Each fixture is read twice: first with its line ends as stored, then with every "\n" turned
    // into "\r\n". A reader that splits lines on only one of these endings fails one of the
    // passes.
    for (const bool crlf : {false, true}) {
        QString answer = fixture(QStringLiteral("generic/") + file);
        // An unreadable fixture fails here, with its name in the message, before anything is read.
        QVERIFY2(!answer.isEmpty(), qPrintable(file));
        if (crlf)
            answer.replace(QLatin1String("\n"), QLatin1String("\r\n"));

        const WhoisRecord r = ReadWhoisRecord(answer, kGenericServer, kGenericServer);
        QCOMPARE(r.availability, status);
        // Evidence is compared only for free rows. Taken rows carry "none" in that column, and
        // their evidence is left unchecked.
        if (status == kStatusAvailable)
            QCOMPARE(r.evidence, evidence);
        QCOMPARE(r.registrar, registrar);
        QCOMPARE(r.registrarIanaId, registrarId);
        QCOMPARE(isoDate(r.expiry), expiry);
        QCOMPARE(isoDate(r.created), created);
        QCOMPARE(isoDate(r.updated), updated);
        QCOMPARE(r.nameServers, nameServers);

        // The single operations read the server the same way.
        QString address;
        // Only the status has to agree with the full read; the address that DecideAvailability
        // fills in is not checked.
        QCOMPARE(DecideAvailability(answer, kGenericServer, address), status);
        // In these rows every status other than available is taken, so IsRegisteredAnswer must be
        // true for exactly the taken rows.
        QCOMPARE(IsRegisteredAnswer(answer, kGenericServer), status != kStatusAvailable);
        // A new list in each pass keeps the first pass's servers out of the second pass's
        // comparison.
        QStringList servers;
        ExtractNameServers(answer, kGenericServer, servers);
        QCOMPARE(servers, nameServers);
    }
    // Reading stores nothing: a settings file does not fill up with every server ever asked.
    QVERIFY(!whoisTree().keys().contains(kGenericServer, Qt::CaseInsensitive));
}

void WhoisGenericTest::everyPhraseReadsItsOwnStatement()
{
    // Each phrase as registries write it: the asked name in place of "*", in capitals or not,
    // behind a comment mark, with a full stop and with tabs between the words; in a sentence
    // of the terms of use it is no statement.
    for (const QString &phrase : GenericNotFoundPhrases()) {
        // replace changes a QString in place, and the loop variable is a const reference, so each
        // phrase is copied before "*" is replaced.
        const QString statement = QString(phrase).replace(u'*', QStringLiteral("Lanternfish-Trading.example"));
        // The "% " form is expected back with its mark and its full stop. So the finder returns
        // the whole trimmed line, not just the phrase it matched.
        const QStringList forms{statement, statement.toUpper(), QStringLiteral("% ") + statement + u'.',
                                QString(statement).replace(u' ', QStringLiteral("\t\t"))};
        for (const QString &form : forms) {
            // The statement is the second line, after a domain header. The finder must look past
            // the first line and return only the matching line.
            const QString answer = QStringLiteral("Domain: lanternfish-trading.example\n") + form + u'\n';
            QVERIFY2(GenericNotFoundLine(answer) == form.trimmed(), qPrintable(form));
        }
        const QString sentence =
            QStringLiteral("If the registry says ") + statement + QStringLiteral(" the name may still be held back.\n");
        // The same words inside a longer sentence must give an empty result. A match has to be the
        // line's own statement, not a piece of it.
        QVERIFY2(GenericNotFoundLine(sentence).isEmpty(), qPrintable(sentence));
    }
}

void WhoisGenericTest::noPhraseMatchesARegisteredAnswer()
{
    test::TempRoots roots;
    const QStringList files = registeredFixtures();
    // A wrong fixtures path would give an empty list, and the loop would pass without reading
    // anything. Requiring twelve or more files makes that case fail.
    QVERIFY(files.size() >= 12);
    for (const QString &file : files) {
        const QString answer = fixture(file);
        QVERIFY2(!answer.isEmpty(), qPrintable(file));
        // The failure message names the file and the line the finder wrongly returned.
        QVERIFY2(GenericNotFoundLine(answer).isEmpty(), qPrintable(file + u": " + GenericNotFoundLine(answer)));
        // The full read on the generic host must also call every registered fixture taken,
        // including the answers written for tuned servers.
        QCOMPARE(ReadWhoisRecord(answer, kGenericServer, kGenericServer).availability, kStatusTaken);
    }
}

void WhoisGenericTest::registeredLinesMatchNoPhrase_data()
{
    QTest::addColumn<QString>("line");
    // Lines registered answers carry that share words with the statements.
    QTest::newRow("status not available") << QStringLiteral("Status:\tNOT AVAILABLE");
    // A label "available" followed by a dotted run and a date is a field with a value, not a
    // statement that the name is free.
    QTest::newRow("dotted date of release") << QStringLiteral("available..........: 4.8.2026 10:15:55");
    QTest::newRow("value not available") << QStringLiteral("Registrar: Not Available");
    QTest::newRow("status registered") << QStringLiteral("Registration status: Registered until expiry date.");
    QTest::newRow("notice in capitals") << QStringLiteral(
        "NOTE: FAILURE TO LOCATE A RECORD IN THE WHOIS DATABASE IS NOT INDICATIVE OF THE "
        "AVAILABILITY OF A DOMAIN NAME.");
    QTest::newRow("restricted name") << QStringLiteral(
        "remarks:\tThis domain is only available for registration under certain conditions");
    // "not found" after a label is the value of a field, not the answer's statement.
    QTest::newRow("signing not found") << QStringLiteral("DNSSEC: not found");
    QTest::newRow("transfer") << QStringLiteral("Available for transfer: no");
    QTest::newRow("registered name") << QStringLiteral("The domain lanternfish-trading.example is registered.");
    // A statement is a short line: a paragraph of terms that starts with the words is none.
    QTest::newRow("long terms line") << QStringLiteral("No entries found here mean nothing more than that ") +
                                            QString(120, u'x');
}

void WhoisGenericTest::registeredLinesMatchNoPhrase()
{
    QFETCH(QString, line);
    // Each line follows a domain-name header, as it would inside a registered answer. The finder
    // must return an empty string for every row.
    const QString answer = QStringLiteral("Domain Name: LANTERNFISH-TRADING.EXAMPLE\n") + line + u'\n';
    QCOMPARE(GenericNotFoundLine(answer), QString());
}

// The order of steps matters. The phrase written below stays in effect for the rest of this
// method, so the generic reads have to come before it.
void WhoisGenericTest::ownAndTunedPhrasesWin()
{
    test::TempRoots roots;
    const QString free = QStringLiteral("Domain not found.\n");
    const QString blockRegistrar = QStringLiteral("Domain: lanternfish-trading.example\n\nRegistrar\n\n"
                                                  "registrar..........: Lanternfish Names Oy\n");
    // With no stored record, the host reads generically. A bare "Domain not found." line reads as
    // free, and a registrar inside a labelled block with dotted padding is found.
    QCOMPARE(ReadWhoisRecord(free, kGenericServer, kGenericServer).availability, kStatusAvailable);
    QCOMPARE(ReadWhoisRecord(blockRegistrar, kGenericServer, kGenericServer).registrar,
             QStringLiteral("Lanternfish Names Oy"));

    // A phrase of the user's own: only it decides, and the lists carry no generic labels.
    WriteWhoisString(kGenericServer, WhoisValue::SearchToken, QStringLiteral("Nothing is known about"));
    // Once the server has its own phrase, the generic phrases are no longer used. The own phrase
    // does not occur in "Domain not found.", so the same answer now reads as taken.
    QCOMPARE(ReadWhoisRecord(free, kGenericServer, kGenericServer).availability, kStatusTaken);
    // The generic labels drop out as well, so the registrar in the block answer is no longer read.
    QCOMPARE(ReadWhoisRecord(blockRegistrar, kGenericServer, kGenericServer).registrar, QString());
    QVERIFY(!ReadsGenerically(kGenericServer));

    // A default server reads with its built-in row.
    const QString ch = DefaultServerForTld(QStringLiteral("ch"));
    // The default server for "ch" reads with its built-in row. The generic "Domain not found." is
    // therefore taken there, while that row's own wording reads as free.
    QCOMPARE(ReadWhoisRecord(free, ch, ch).availability, kStatusTaken);
    QCOMPARE(ReadWhoisRecord(QStringLiteral("The domain name is not registered.\n"), ch, ch).availability,
             kStatusAvailable);
    QVERIFY(!ReadsGenerically(ch));
}

QUINTOR_TEST(WhoisGenericTest)

#include "test_whois_generic.moc"
