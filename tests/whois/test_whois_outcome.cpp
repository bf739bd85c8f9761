// Answers that are neither "found" nor "not found": refusals for rate limits, silence,
// reservations and names in the registry's deletion cycle. Each reads as its own status and
// keeps the line it was read from; ordinary answers that share some of their words stay as
// they were.

#include "platform/settings_keys.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/whois_lookup.h"
#include "whois/whois_outcome.h"
#include "whois/whois_parser.h"
#include "whois/whois_record.h"
#include "whois/whois_settings.h"
#include "whois_test_server.h"

#include <QFile>

using namespace quintor;
using test::WhoisTestServer;

namespace {

const QString kServer = QStringLiteral("whois.outcome.test");

// Reads a fixture from the whois fixtures folder as UTF-8. A file that cannot be opened turns its
// row into an empty answer, which cannot meet that row's expected taken status.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(QUINTOR_FIXTURES_DIR "/whois/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Builds the parse settings directly, not from stored server settings. They hold two not-found
// phrases joined by "|", both of which the rows below expect to read as free, plus the built-in
// label list for each field.
WhoisParseSettings settings()
{
    WhoisParseSettings s;
    s.server = kServer;
    s.searchToken = QStringLiteral("No match for|NOT FOUND");
    s.statusTokens = BuiltInListText(BuiltInList::Status);
    s.updatedTokens = BuiltInListText(BuiltInList::Updated);
    s.expiryTokens = BuiltInListText(BuiltInList::Expiry);
    s.registrarTokens = BuiltInListText(BuiltInList::Registrar);
    s.nameServerTokens = BuiltInListText(BuiltInList::NameServers);
    return s;
}

// A registered answer whose terms of use talk about limits, as long answers do.
const QString kRegisteredWithTerms =
    QStringLiteral("Domain Name: BUSY.TEST\n"
                   "Registrar: Example Registrar\n"
                   "Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited\n"
                   "Updated Date: 2026-01-02T00:00:00Z\n"
                   "Name Server: NS1.HOST.TEST\n"
                   "\n"
                   "Terms of use: queries are subject to a rate limit; when it is exceeded access is\n"
                   "suspended. If your query is refused, try again later. All rights reserved.\n"
                   "Reserved names and premium names are listed at the registry's site.\n");

} // namespace

class TestWhoisOutcome : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an answer, its expected status, whether it counts as a failure, and a
    // fragment the evidence line must contain.
    void readsEachAnswerAsItsStatus_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("availability");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("evidence"); // a part of the evidence line

        auto row = [](const char *name, const QString &answer, const QString &status, bool failed,
                      const QString &evidence) { QTest::newRow(name) << answer << status << failed << evidence; };
        // Refusals of the registries' rate limits and quotas.
        row("nz", QStringLiteral("440 Request Denied\r\n"), kStatusThrottled, true,
            QStringLiteral("440 Request Denied"));
        row("denic",
            QStringLiteral("% Error: 55000000002 Connection refused; access control limit reached. Max. connection "
                           "rate reached.\r\n"),
            kStatusThrottled, true, QStringLiteral("access control limit reached"));
        row("limit exceeded", QStringLiteral("WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS\n"),
            kStatusThrottled, true, QStringLiteral("WHOIS LIMIT EXCEEDED"));
        row("connection limit",
            QStringLiteral("Your connection limit exceeded. Please slow down and try again later.\n"), kStatusThrottled,
            true, QStringLiteral("connection limit exceeded"));
        row("interval", QStringLiteral("% Queried interval is too short.\n"), kStatusThrottled, true,
            QStringLiteral("Queried interval is too short"));
        row("too many requests", QStringLiteral("Error: Too many requests, please wait.\n"), kStatusThrottled, true,
            QStringLiteral("Too many requests"));
        // Two short lines containing "try again later" read as throttled. The longer free answer
        // below has the same words but stays free behind its not-found line.
        row("short try again", QStringLiteral("Service busy.\nPlease try again later.\n"), kStatusThrottled, true,
            QStringLiteral("try again later"));
        // Silence.
        row("empty", QString(), kStatusNoAnswer, true, QString());
        // An answer of only line breaks and spaces reads the same as an empty one.
        row("white space", QStringLiteral("\r\n  \r\n"), kStatusNoAnswer, true, QString());
        // Reservations.
        row("reserved", QStringLiteral("The domain name is reserved by the registry.\n"), kStatusReserved, false,
            QStringLiteral("reserved by the registry"));
        row("blocked", QStringLiteral("This name is blocked by DPML.\n"), kStatusReserved, false,
            QStringLiteral("blocked by DPML"));
        row("premium", QStringLiteral("gold.test is a premium domain; ask the registry.\n"), kStatusReserved, false,
            QStringLiteral("premium domain"));
        // Ordinary answers with similar words stay as they were.
        row("registered with terms", kRegisteredWithTerms, kStatusTaken, false,
            QStringLiteral("clientTransferProhibited"));
        // The rate-limit, "try again later" and "Reserved" wording all follow a not-found line,
        // and the answer must still read as free, with that line as its evidence.
        row("free with terms",
            QStringLiteral("No match for \"FREE.TEST\".\n\nTerms of use: a rate limit applies; when it is exceeded, "
                           "try again later.\nReserved names are listed elsewhere.\nLine\nLine\nLine\n"),
            kStatusAvailable, false, QStringLiteral("No match for \"FREE.TEST\"."));
        // A bare not-found phrase alone on its line is enough for free.
        row("short free", QStringLiteral("NOT FOUND\n"), kStatusAvailable, false, QStringLiteral("NOT FOUND"));
        // A registry's terms name its throttling in one paragraph line, after a not-found
        // line or beside registration data: the answer is still what it says.
        const QString throttleTerms =
            QStringLiteral("Terms of Use: The Whois service is provided for information purposes. ") +
            QStringLiteral("Queries to the Whois services are throttled. If too many queries are received from a "
                           "single IP address within a specified time, the service will begin to reject further "
                           "queries for a period of time to prevent disruption of Whois service access.\n");
        // A throttling paragraph placed after a not-found line and a dated marker line leaves the
        // answer free.
        row("free with a throttling paragraph",
            QStringLiteral("NOT FOUND\n>>> Last update: 2026-01-01 <<<\n\n") + throttleTerms, kStatusAvailable, false,
            QStringLiteral("NOT FOUND"));
        // A short refusal notice beside registration data leaves the answer taken. Its empty
        // fragment means any non-empty evidence passes.
        row("registered with a wrapped throttling notice",
            QStringLiteral("Domain Name: TAKEN.TEST\nRegistrar: Some Registrar, Inc.\nName Server: NS1.HOST.EXAMPLE\n"
                           "Domain Status: ok\n\nNOTICE: too many queries from one address are refused.\n"),
            kStatusTaken, false, QString());
        // Full registry and registrar answers must stay taken. Only the com fixture has its
        // evidence tied to a status value; the others need just some evidence.
        row("com registry", fixture(QStringLiteral("com_registry.txt")), kStatusTaken, false,
            QStringLiteral("clientDeleteProhibited"));
        row("uk registry", fixture(QStringLiteral("uk_registry.txt")), kStatusTaken, false, QString());
        row("jp registry", fixture(QStringLiteral("jp_registry.txt")), kStatusTaken, false, QString());
        row("registrar", fixture(QStringLiteral("icann_registrar.txt")), kStatusTaken, false, QString());
    }
    void readsEachAnswerAsItsStatus()
    {
        QFETCH(QString, answer);
        QFETCH(QString, availability);
        QFETCH(bool, failed);
        QFETCH(QString, evidence);
        test::TempRoots roots;
        const WhoisRecord r = ReadWhoisRecord(answer, settings(), true);
        QCOMPARE(r.availability, availability);
        // The failed column is checked twice, as a Failed outcome and as a retryable failure, so
        // the two must agree on every row.
        QCOMPARE(r.outcome == WhoisRecord::Outcome::Failed, failed);
        QCOMPARE(r.isRetryableFailure(), failed);
        // contains() with an empty fragment always succeeds. The next check is what makes the
        // silent rows still require some evidence.
        QVERIFY2(r.evidence.contains(evidence), qPrintable(r.evidence));
        QVERIFY(!r.evidence.isEmpty());
        // The first line of the text the views show names the status and its evidence.
        const QString line = r.readAsLine();
        QVERIFY(line.startsWith(QStringLiteral("Read as: ") + availability));
        QVERIFY(line.contains(r.evidence));
    }

    // Names in the deletion cycle: the status, its line and the day they are expected back.
    void deletionCycleStatusesWithTheirReleaseDate_data()
    {
        QTest::addColumn<QString>("statusLines");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("availability");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QString>("release");
        // Both release dates follow from the updated date 2026-03-01. Redemption is 35 days later
        // (30 days left in March plus 5 in April, so 2026-04-05), and pending delete is 5 days
        // later (2026-03-06). With both status lines present, redemption is chosen.
        QTest::newRow("redemption") << QStringLiteral(
                                           "Domain Status: redemptionPeriod https://icann.org/epp#redemptionPeriod\n"
                                           "Domain Status: pendingDelete https://icann.org/epp#pendingDelete\n")
                                    << QStringLiteral("2026-03-01T10:00:00Z") << kStatusRedemption
                                    << QStringLiteral(
                                           "Domain Status: redemptionPeriod https://icann.org/epp#redemptionPeriod")
                                    << QStringLiteral("2026-04-05");
        QTest::newRow("pending delete")
            << QStringLiteral("Domain Status: pendingDelete https://icann.org/epp#pendingDelete\n")
            << QStringLiteral("2026-03-01T10:00:00Z") << kStatusPendingDelete
            << QStringLiteral("Domain Status: pendingDelete https://icann.org/epp#pendingDelete")
            << QStringLiteral("2026-03-06");
        // The word appears only in a Remarks line, not in a status line, so the answer stays taken
        // and has no release date.
        QTest::newRow("only in a text, not a status line")
            << QStringLiteral("Domain Status: ok\nRemarks: names in redemptionPeriod can be restored\n")
            << QStringLiteral("2026-03-01T10:00:00Z") << kStatusTaken << QStringLiteral("Domain Status: ok")
            << QString();
    }
    void deletionCycleStatusesWithTheirReleaseDate()
    {
        QFETCH(QString, statusLines);
        QFETCH(QString, updated);
        QFETCH(QString, availability);
        QFETCH(QString, evidence);
        QFETCH(QString, release);
        test::TempRoots roots;
        // The answer is built from name, registrar, the row's status lines and the updated date,
        // so the updated date is the only date the reader has.
        const QString answer = QStringLiteral("Domain Name: OLD.TEST\nRegistrar: Example Registrar\n") + statusLines +
                               QStringLiteral("Updated Date: ") + updated + QStringLiteral("\n");
        const WhoisRecord r = ReadWhoisRecord(answer, settings(), true);
        QCOMPARE(r.availability, availability);
        // Deletion-cycle statuses are answered outcomes, not failures.
        QCOMPARE(r.outcome, WhoisRecord::Outcome::Answered);
        QCOMPARE(r.evidence, evidence);
        // An invalid release date maps to an empty string, so the row without a release date
        // compares equal.
        QCOMPARE(r.releaseDate.isValid() ? r.releaseDate.date().toString(Qt::ISODate) : QString(), release);
        if (!release.isEmpty())
            QVERIFY(r.readAsLine().contains(release));
    }

    // A free answer that mentions the deletion cycle is still free.
    void deletionWordsInAFreeAnswerStayFree()
    {
        test::TempRoots roots;
        // A not-found line comes first. The later "pendingDelete" status line must neither change
        // the free status nor set a release date.
        const WhoisRecord r = ReadWhoisRecord(
            QStringLiteral("No match for \"GONE.TEST\".\nDomain Status: pendingDelete names are not shown here\n"),
            settings(), true);
        QCOMPARE(r.availability, kStatusAvailable);
        QVERIFY(!r.releaseDate.isValid());
    }

    // Servers that stay silent, close without a word or reset the connection mid-answer give
    // no answer: a failure of its own, never a free or taken name.
    void silentClosingAndResettingServersGiveNoAnswer_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("closes") << int(WhoisTestServer::Behaviour::CloseWithoutAnswer);
        QTest::newRow("silent") << int(WhoisTestServer::Behaviour::Silent);
        QTest::newRow("reset mid-answer") << int(WhoisTestServer::Behaviour::ResetMidAnswer);
    }
    void silentClosingAndResettingServersGiveNoAnswer()
    {
        QFETCH(int, behaviour);
        test::TempRoots roots;
        WhoisTestServer server;
        QVERIFY(server.start());
        // The behaviour is set after the server starts and before any lookup begins.
        server.setBehaviour(WhoisTestServer::Behaviour(behaviour));
        // Half of it reads as "not found": a cut answer must not.
        server.setAnswer("No match for \"CUT.OTEST\".\r\n" + QByteArray(4000, 'x') + "\r\nDomain Name: CUT.OTEST\r\n");
        const QString host = QStringLiteral("127.0.0.1");
        // The test TLD points at the loopback host, and that host's port and not-found phrase are
        // stored, so a lookup of "cut.otest" reaches the local server.
        SetTldWhoisServer(QStringLiteral("otest"), host);
        WriteWhoisNumber(host, WhoisValue::Port, server.port());
        WriteWhoisString(host, WhoisValue::SearchToken, QStringLiteral("No match for"));
        // A one-second query deadline, far below the 30-second wait for the record.
        Setting::WhoisQueryDeadlineSecs.set(1);

        QObject owner;
        QList<WhoisRecord> records;
        // The callback expects WhoisAnswerReady even for a failed lookup. The record is appended
        // to the list before the lookup is removed, so nothing reads the lookup after its removal.
        CWhoisLookupArray lookups(&owner, [&](CWhoisLookup *lookup, int status) {
            QCOMPARE(status, int(WhoisAnswerReady));
            records.append(lookup->record);
            lookups.RemoveWhoisLookup(lookup);
        });
        QVERIFY(lookups.StartWhoisLookup(QStringLiteral("cut.otest"), QString(), true));
        QTRY_COMPARE_WITH_TIMEOUT(records.size(), 1, 30000);
        const WhoisRecord &r = records.first();
        QCOMPARE(r.availability, kStatusNoAnswer);
        QCOMPARE(r.outcome, WhoisRecord::Outcome::Failed);
        // Besides the status and the outcome, the answer kind must be NoAnswer, and the line the
        // views show must name the failure.
        QCOMPARE(r.kind, WhoisAnswerKind::NoAnswer);
        QVERIFY(!r.evidence.isEmpty());
        QVERIFY(r.readAsLine().startsWith(QStringLiteral("Read as: Lookup Failed [No Answer]")));
    }
};

QUINTOR_TEST(TestWhoisOutcome)
#include "test_whois_outcome.moc"
