/*
 * Unit tests for the whois answer parser, covering token-list extraction, availability decisions,
 * boilerplate cleanup, name-server and referral extraction, and full parses of stored sample
 * answers. Most checks are data-driven. A slot named X_data declares columns and adds rows, and
 * QTest then runs X once per row; X QFETCHes the row's values and compares what the parser
 * returns. Tests that depend on per-server settings first build a test::TempRoots. They then write
 * only the values the row needs for kTestServer with WriteWhoisString, before calling the parser
 * with that server name.
 */
#include "temp_roots.h"
#include "test_main.h"

#include "whois/whois_date.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

#include <QFile>
#include <QTest>

using namespace quintor;

namespace {

// A server with no built-in defaults: only what a test writes applies to it.
const QString kTestServer = QStringLiteral("whois.registry.test");

// Reads a sample answer from the whois folder under QUINTOR_FIXTURES_DIR as UTF-8. It returns an
// empty string when the file cannot be opened, which fullParseOfRealisticAnswers reports through
// QVERIFY2 with the file name.
QString fixture(const QString &name)
{
    // The macro and "/whois/" are joined as adjacent string literals at compile time; only the
    // file name is appended at run time.
    QFile file(QStringLiteral(QUINTOR_FIXTURES_DIR "/whois/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Turns every LF into CR LF so one fixture can be parsed with both line-end styles. Input that
// already held CR LF would become CR CR LF.
QString crlf(QString text)
{
    return text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

// Gives yyyy-MM-dd for a valid date and an empty string otherwise, so an empty expected column
// stands for a field that was not found or not parsed.
QString isoDate(const OleDateTime &date)
{
    return date.isValid() ? date.date().toString(Qt::ISODate) : QString();
}

} // namespace

// Each private slot is a QTest test function, and every X_data slot feeds rows to the slot X.
class WhoisParserTest : public QObject
{
    Q_OBJECT

private slots:
    void tokenGrammar_data();
    void tokenGrammar();
    // Checks what ExtractByTokens leaves in its text argument when the restore flag is false, and
    // when it is true.
    void extractByTokensShortensTextUnlessRestored();

    void availability_data();
    void availability();

    void cleanupCutsBoilerplate_data();
    void cleanupCutsBoilerplate();

    void serverListReplacesBuiltInList_data();
    void serverListReplacesBuiltInList();

    void nameServers_data();
    void nameServers();
    void normalizeNameServer_data();
    void normalizeNameServer();
    void manyNameServersInAHugeAnswer_data();
    void manyNameServersInAHugeAnswer();

    void referral_data();
    void referral();

    void fullParseOfRealisticAnswers_data();
    void fullParseOfRealisticAnswers();

    // Spot-checks the compiled-in token lists and the mapping from a token setting name to its
    // list.
    void builtInListsKeepTheirTokens();
};

// Each row gives an answer, a token list whose entries are separated by CR LF, and the value
// ExtractByTokens must return. The rows spell out the grammar: {lf} and {rf} stand for LF and CR,
// spaces in a token are literal, and list order decides precedence. A "@@" splits an anchor from
// the token searched after it, and "#L#n" after an anchor picks the n-th non-empty line.
void WhoisParserTest::tokenGrammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("value");

    // The token may leave out the colon; the colon and the spaces after the label are not part of
    // the value, which runs to the line end.
    QTest::newRow("value on the label's line") << QStringLiteral("Domain: x\nExpiration Date: 2026-05-12\nStatus: ok\n")
                                               << QStringLiteral("Expiration Date") << QStringLiteral("2026-05-12");
    // When nothing follows the label on its line, the value comes from the next non-empty line,
    // with its indent trimmed.
    QTest::newRow("label and colon alone, blank line, indented value")
        << QStringLiteral("Expiration Date:\n\n        12-May-2026\nStatus: ok\n") << QStringLiteral("Expiration Date")
        << QStringLiteral("12-May-2026");
    // The same layout with CR LF ends must give the same value, so a CR must never reach the
    // result.
    QTest::newRow("CR LF line ends") << QStringLiteral("Expiration Date:\r\n\r\n   12-May-2026\r\nStatus: ok\r\n")
                                     << QStringLiteral("Expiration Date") << QStringLiteral("12-May-2026");
    // With no line end after it, the value runs to the end of the text.
    QTest::newRow("last line without line end") << QStringLiteral("Domain: x\nRegistrar: Lanternfish Names")
                                                << QStringLiteral("Registrar:") << QStringLiteral("Lanternfish Names");
    // The dots before the colon and the tabs around the date are trimmed away, leaving only
    // "2026-05-12".
    QTest::newRow("value trimmed of dots, dashes and tabs")
        << QStringLiteral("Expiry Date.......:\t2026-05-12\t\nx\n") << QStringLiteral("Expiry Date")
        << QStringLiteral("2026-05-12");
    // The closing bracket after the label is dropped together with the run of spaces that follows
    // it.
    QTest::newRow("leading bracket dropped") << QStringLiteral("[Expires on]        2026/05/31\n")
                                             << QStringLiteral("Expires on") << QStringLiteral("2026/05/31");

    // A plain "Registrar:" would first match inside "Sponsoring Registrar:" and give "Wrong Co".
    // The leading {lf} only matches where a line begins, so the second line wins.
    QTest::newRow("{lf} ties the label to a line start")
        << QStringLiteral("Sponsoring Registrar: Wrong Co\nRegistrar: Right Co\n") << QStringLiteral("{lf}Registrar:")
        << QStringLiteral("Right Co");
    // "Status:{rf}" matches "Status:" followed by CR, and the value comes from the next non-empty
    // line, "active".
    QTest::newRow("{rf} stands for CR") << QStringLiteral("Status:\r\n   active\r\nDomain: x\r\n")
                                        << QStringLiteral("Status:{rf}") << QStringLiteral("active");
    // The three spaces in the token must match the indent exactly.
    QTest::newRow("three spaces are part of the label")
        << QStringLiteral("Registrar:\n   Name: Lanternfish Names\n") << QStringLiteral("Registrar:{lf}   Name:")
        << QStringLiteral("Lanternfish Names");
    // The text has two spaces, so the first token fails and "Registrar:" is tried. Its line is
    // empty, so the next line, "  Name: Lanternfish Names", is taken whole and trimmed.
    QTest::newRow("two spaces do not match three; next token used")
        << QStringLiteral("Registrar:\n  Name: Lanternfish Names\nStatus: ok\n")
        << QStringLiteral("Registrar:{lf}   Name:\r\nRegistrar:") << QStringLiteral("Name: Lanternfish Names");

    // Both labels occur, and "Expiration Date" comes first in the text. Because "Expires" is
    // listed first, its date 2027-02-02 is returned.
    QTest::newRow("first token in list order wins, not the earliest in the text")
        << QStringLiteral("Expiration Date: 2026-01-01\nExpires: 2027-02-02\n")
        << QStringLiteral("Expires\r\nExpiration Date") << QStringLiteral("2027-02-02");
    // Swapping the list order swaps the result, which shows that list position and not text
    // position decides.
    QTest::newRow("list order reversed") << QStringLiteral("Expiration Date: 2026-01-01\nExpires: 2027-02-02\n")
                                         << QStringLiteral("Expiration Date\r\nExpires")
                                         << QStringLiteral("2026-01-01");
    // "Status:" is found at the very end with nothing after it. The result is empty, and "Domain:"
    // is never tried, although it would give "x".
    QTest::newRow("found token with no value ends the search")
        << QStringLiteral("Domain: x\nStatus:") << QStringLiteral("Status:\r\nDomain:") << QString();
    // The empty entries around and between the tokens, and the lone LF before Expires, do not stop
    // the search, so the missing label is passed over and Expires is found.
    QTest::newRow("empty lines of the list are skipped")
        << QStringLiteral("Expires: 2027-02-02\n") << QStringLiteral("\r\n\r\nNo Such Label\r\n\r\n\nExpires\r\n\r\n")
        << QStringLiteral("2027-02-02");
    // "Expires" does not match "EXPIRES", so nothing is found.
    QTest::newRow("search is case-sensitive")
        << QStringLiteral("EXPIRES: 2027-02-02\n") << QStringLiteral("Expires") << QString();
    // A single "#" works as a label, and the spaces after it are trimmed from the value.
    QTest::newRow("one-character label") << QStringLiteral("Holder\n#  Lanternfish Trading Ltd\nCountry: GB\n")
                                         << QStringLiteral("#") << QStringLiteral("Lanternfish Trading Ltd");
    // An empty list yields an empty value.
    QTest::newRow("empty list") << QStringLiteral("Expires: 2027-02-02\n") << QString() << QString();

    // "Registrant" is the anchor. "Address:" is searched only after it, so the Admin address that
    // comes earlier is skipped.
    QTest::newRow("anchor: token searched only after it")
        << QStringLiteral("Admin\nAddress: 1 Wrong Street\nRegistrant\nAddress: 2 Right Street\n")
        << QStringLiteral("Registrant@@Address:") << QStringLiteral("2 Right Street");
    // The anchor "Tech" is absent, so that whole token fails and the next entry, "Phone:", gives
    // the value.
    QTest::newRow("missing anchor fails the token")
        << QStringLiteral("Phone: 555-0100\n") << QStringLiteral("Tech@@Phone:\r\nPhone:")
        << QStringLiteral("555-0100");
    QTest::newRow("line form: numbered line after the anchor, empty lines not counted")
        << QStringLiteral("Registrant:\r\nLanternfish Trading Ltd\r\n\r\n] 12 Harbour Road\r\nPort Example\r\n")
        << QStringLiteral("Registrant:@@#L#2") << QStringLiteral("12 Harbour Road");
    // Only two lines follow the anchor, so "#L#5" fails. The plain "Registrant:" entry then takes
    // the next line.
    QTest::newRow("line form: too few lines falls back to a plain search")
        << QStringLiteral("Registrant:\nLanternfish Trading Ltd\nCountry: GB\n")
        << QStringLiteral("Registrant:@@#L#5\r\nRegistrant:") << QStringLiteral("Lanternfish Trading Ltd");
}

// Every grammar row runs with the restore flag set, so the text must come back unchanged.
void WhoisParserTest::tokenGrammar()
{
    QFETCH(QString, text);
    QFETCH(QString, tokens);
    QFETCH(QString, value);
    // ExtractByTokens takes the text by reference and may cut it, so it works on a copy that is
    // compared with the original afterwards.
    QString working = text;
    QCOMPARE(ExtractByTokens(working, tokens, true), value);
    QCOMPARE(working, text);
}

// With the restore flag false, the text is cut to what follows the matched label. After
// "Registrar:" that leaves " Lanternfish Names\nStatus: ok\n", with the leading space kept.
void WhoisParserTest::extractByTokensShortensTextUnlessRestored()
{
    const QString text = QStringLiteral("Domain: x\nRegistrar: Lanternfish Names\nStatus: ok\n");
    QString working = text;
    QCOMPARE(ExtractByTokens(working, QStringLiteral("No Such Label\r\nRegistrar:"), false),
             QStringLiteral("Lanternfish Names"));
    QCOMPARE(working, QStringLiteral(" Lanternfish Names\nStatus: ok\n"));

    // With an anchor, what follows the anchor is kept even when its token is then missing.
    working = text;
    // The anchor "Registrar:" is found and the text is cut after it. "Expires" is then missing, so
    // the result is empty, yet the text stays cut.
    QCOMPARE(ExtractByTokens(working, QStringLiteral("Registrar:@@Expires"), false), QString());
    QCOMPARE(working, QStringLiteral(" Lanternfish Names\nStatus: ok\n"));

    // Setting the flag back to true leaves the text whole again.
    working = text;
    QCOMPARE(ExtractByTokens(working, QStringLiteral("Status:"), true), QStringLiteral("ok"));
    QCOMPARE(working, text);
}

// Each row sets the server's search token, the answer, the expected status, and the address
// DecideAvailability must write. The address is "-" unless the answer reports a resolved IP
// address. A token may hold alternatives split by '|', and a leading '~' means "available when
// this label is absent". Matching is case-sensitive, and {lf} is expanded inside the token.
void WhoisParserTest::availability_data()
{
    QTest::addColumn<QString>("searchToken");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("address");

    // This answer is shared by the rows that expect kStatusTaken, because none of their tokens
    // occur in it.
    const QString taken = QStringLiteral("Domain Name: LANTERNFISH.TEST\nRegistrant: Lanternfish Trading Ltd\n");
    // The not-found phrase may be followed by anything, here the quoted name.
    QTest::newRow("not-found phrase followed by the name")
        << QStringLiteral("No match for") << QStringLiteral("No match for \"LANTERNFISH.TEST\".\r\n")
        << kStatusAvailable << QStringLiteral("-");
    QTest::newRow("registered") << QStringLiteral("No match for") << taken << kStatusTaken << QStringLiteral("-");
    QTest::newRow("first alternative") << QStringLiteral("is not a registered domain|is free")
                                       << QStringLiteral("lanternfish.test is not a registered domain\n")
                                       << kStatusAvailable << QStringLiteral("-");
    QTest::newRow("second alternative") << QStringLiteral("is not a registered domain|is free")
                                        << QStringLiteral("lanternfish.test is free\n") << kStatusAvailable
                                        << QStringLiteral("-");
    QTest::newRow("no alternative present")
        << QStringLiteral("is not a registered domain|is free") << taken << kStatusTaken << QStringLiteral("-");
    // "Registrant:" is absent from this answer, so the '~' token reports it available.
    QTest::newRow("~ matches when its label is absent")
        << QStringLiteral("~Registrant:") << QStringLiteral("Domain Name: LANTERNFISH.TEST\n") << kStatusAvailable
        << QStringLiteral("-");
    QTest::newRow("~ with its label present")
        << QStringLiteral("~Registrant:") << taken << kStatusTaken << QStringLiteral("-");
    // The list " | No Data Found  |" splits into a blank part, " No Data Found  " and an empty
    // part. After trimming, only "No Data Found" is looked for.
    QTest::newRow("alternatives trimmed, empty ones skipped")
        << QStringLiteral(" | No Data Found  |") << QStringLiteral("No Data Found\n") << kStatusAvailable
        << QStringLiteral("-");
    // The lower-case text does not match "NOT FOUND", so the domain counts as taken.
    QTest::newRow("test is case-sensitive")
        << QStringLiteral("NOT FOUND") << QStringLiteral("not found\n") << kStatusTaken << QStringLiteral("-");
    // {lf} becomes a line feed, so the token matches "Status:" followed by "free" on the next
    // line.
    QTest::newRow("{lf} inside the token")
        << QStringLiteral("Status:{lf}free") << QStringLiteral("Domain: lanternfish.test\nStatus:\nfree\n")
        << kStatusAvailable << QStringLiteral("-");
    // A server without a token of its own is read with the generic phrases.
    QTest::newRow("no token configured") << QString() << taken << kStatusTaken << QStringLiteral("-");
    // An answer with no configured token is still recognised as available from the generic line
    // "Domain not found.".
    QTest::newRow("no token configured, generic not-found line")
        << QString() << QStringLiteral("Domain not found.\n") << kStatusAvailable << QStringLiteral("-");
    // A "resolves to an IP Address [...]" line gives kStatusResolves, and the address between the
    // brackets is handed back through the out parameter.
    QTest::newRow("DNS pre-check answer")
        << QStringLiteral("No match for")
        << QStringLiteral("The domain lanternfish.test resolves to an IP Address [192.0.2.7].\n\nSo it is most likely "
                          "not available for registration.\n")
        << kStatusResolves << QStringLiteral("192.0.2.7");
    // The resolve line is recognised on a server with no token as well.
    QTest::newRow("DNS pre-check answer on a server without a token")
        << QString() << QStringLiteral("The domain lanternfish.test resolves to an IP Address [198.51.100.20].\n")
        << kStatusResolves << QStringLiteral("198.51.100.20");
}

// The token is written only when the row has one, so empty rows exercise the server with nothing
// configured.
void WhoisParserTest::availability()
{
    QFETCH(QString, searchToken);
    QFETCH(QString, answer);
    QFETCH(QString, status);
    QFETCH(QString, address);
    test::TempRoots roots;
    if (!searchToken.isEmpty())
        WriteWhoisString(kTestServer, WhoisValue::SearchToken, searchToken);

    // The sentinel value proves that DecideAvailability writes the address on every path, and "-"
    // is what it writes for rows that do not resolve.
    QString gotAddress = QStringLiteral("unchanged");
    QCOMPARE(DecideAvailability(answer, kTestServer, gotAddress), status);
    QCOMPARE(gotAddress, address);
    // For the rows that do not resolve, IsRegisteredAnswer must agree with the status: it is true
    // exactly when the status is not kStatusAvailable.
    if (status != kStatusResolves)
        QCOMPARE(IsRegisteredAnswer(answer, kTestServer), status != kStatusAvailable);
}

// The leading token drops everything up to and including its first occurrence, the trailing token
// drops everything from its first occurrence on, and the rest is trimmed.
void WhoisParserTest::cleanupCutsBoilerplate_data()
{
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("trailing");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("cleaned");

    const QString answer = QStringLiteral("Terms of use apply.\nEND OF TERMS\n\nDomain: lanternfish.test\n"
                                          "Status: active\n\nNOTICE: data is provided as is.\n");
    // The text after "END OF TERMS" and before "NOTICE:" is kept, and trimming removes the blank
    // lines at both ends.
    QTest::newRow("both cut") << QStringLiteral("END OF TERMS") << QStringLiteral("NOTICE:") << answer
                              << QStringLiteral("Domain: lanternfish.test\nStatus: active");
    QTest::newRow("only leading") << QStringLiteral("END OF TERMS") << QString() << answer
                                  << QStringLiteral("Domain: lanternfish.test\nStatus: active\n\nNOTICE: data is "
                                                    "provided as is.");
    QTest::newRow("only trailing") << QString() << QStringLiteral("NOTICE:") << answer
                                   << QStringLiteral("Terms of use apply.\nEND OF TERMS\n\nDomain: "
                                                     "lanternfish.test\nStatus: active");
    // When neither token occurs, the answer is only trimmed.
    QTest::newRow("tokens absent: trimmed answer")
        << QStringLiteral("NOPE") << QStringLiteral("NOPE EITHER") << answer << answer.trimmed();
    // Here the trailing token "END OF TERMS" comes before the leading token "Status:". Only the
    // text before the trailing token survives: "Terms of use apply.".
    QTest::newRow("trailing token before leading token") << QStringLiteral("Status:") << QStringLiteral("END OF TERMS")
                                                         << answer << QStringLiteral("Terms of use apply.");
    // Cutting after the first "--" and before the first "==" leaves " body one -- body two ",
    // which trimming turns into the expected value.
    QTest::newRow("first occurrences count") << QStringLiteral("--") << QStringLiteral("==")
                                             << QStringLiteral("head -- body one -- body two == tail one == tail two")
                                             << QStringLiteral("body one -- body two");
    // An empty answer stays empty.
    QTest::newRow("empty answer") << QStringLiteral("END OF TERMS") << QStringLiteral("NOTICE:") << QString()
                                  << QString();
}

// Each cut token is a separate server setting, and an empty column leaves its setting unwritten.
void WhoisParserTest::cleanupCutsBoilerplate()
{
    QFETCH(QString, leading);
    QFETCH(QString, trailing);
    QFETCH(QString, answer);
    QFETCH(QString, cleaned);
    test::TempRoots roots;
    if (!leading.isEmpty())
        WriteWhoisString(kTestServer, WhoisValue::CleanupToken1, leading);
    if (!trailing.isEmpty())
        WriteWhoisString(kTestServer, WhoisValue::CleanupToken2, trailing);
    QCOMPARE(CleanupWhoisText(answer, kTestServer), cleaned);
}

// storedList is the registrar token list written for the server, and an empty value means none is
// written. registrar is what ExtractField must return from the fixed answer in the body.
void WhoisParserTest::serverListReplacesBuiltInList_data()
{
    QTest::addColumn<QString>("storedList");
    QTest::addColumn<QString>("registrar");

    // With nothing stored, the built-in list finds "Sponsoring Registrar:" and gives "Right Co".
    QTest::newRow("built-in list") << QString() << QStringLiteral("Right Co");
    // "Reseller Registrar:" has no colon after "Reseller", so the first "Reseller:" is on the last
    // line.
    QTest::newRow("server list replaces it") << QStringLiteral("Reseller:") << QStringLiteral("Harbourlight Web");
    // A stored list whose labels are all missing gives an empty result; the built-in list is not
    // tried after it.
    QTest::newRow("server list is never merged with the built-in one")
        << QStringLiteral("No Such Label\r\nAnother Missing Label") << QString();
    // The settings store reads a value this long as missing, so the built-in list serves.
    QTest::newRow("over-long server list")
        << QStringLiteral("Reseller:\r\n") + QString(300, u'x') << QStringLiteral("Right Co");
}

// Reads the registrar from one fixed answer under each stored-list setting from the _data rows.
void WhoisParserTest::serverListReplacesBuiltInList()
{
    QFETCH(QString, storedList);
    QFETCH(QString, registrar);
    test::TempRoots roots;
    if (!storedList.isEmpty())
        WriteWhoisString(kTestServer, WhoisValue::RegistrarToken, storedList);

    // "Registrar:" occurs first in the text, but list R tries "{lf}Sponsoring Registrar:" earlier.
    const QString answer = QStringLiteral("Domain: lanternfish.test\nReseller Registrar: Wrong Co\n"
                                          "Sponsoring Registrar: Right Co\nReseller: Harbourlight Web\n");
    // ExtractField reads the server's RegistrarToken setting and uses BuiltInList::Registrar when
    // that setting is missing.
    QCOMPARE(ExtractField(answer, kTestServer, WhoisValue::RegistrarToken, BuiltInList::Registrar), registrar);
}

// Each row pairs an answer with the host names ExtractNameServers must return, in order. They
// cover labelled lines, header blocks, tab- or space-separated addresses, repeated hosts and the
// point where a block ends.
void WhoisParserTest::nameServers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("servers");

    // Lines that carry a label each give one host, and the DNSSEC line that follows is not taken
    // as one.
    QTest::newRow("one label per line")
        << QStringLiteral("Domain: lanternfish.test\nName Server: ns1.host.example\nName Server: ns2.host.example\n"
                          "DNSSEC: unsigned\n")
        << QStringList{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example")};
    // The hosts under the header keep their upper-case letters, and the expiry sentence after the
    // block is not read as a host.
    QTest::newRow("header line followed by host lines")
        << QStringLiteral("Domain servers in listed order:\n\n   NS1.HOST.EXAMPLE\n   NS2.HOST.EXAMPLE\n"
                          "   NS3.HOST.EXAMPLE\n   NS4.HOST.EXAMPLE\n\nRecord expires on 12-May-2026.\n")
        << QStringList{QStringLiteral("NS1.HOST.EXAMPLE"), QStringLiteral("NS2.HOST.EXAMPLE"),
                       QStringLiteral("NS3.HOST.EXAMPLE"), QStringLiteral("NS4.HOST.EXAMPLE")};
    // A header block is read to its end, each host once, up to thirteen.
    QString fifteen = QStringLiteral("Name servers:\n");
    // Fifteen hosts are written under one header, but only the first kMaxListedNameServers are
    // expected back.
    QStringList thirteen;
    for (int i = 1; i <= 15; ++i) {
        fifteen += QStringLiteral("  ns%1.host.example\n").arg(i);
        if (i <= kMaxListedNameServers)
            thirteen << QStringLiteral("ns%1.host.example").arg(i);
    }
    QTest::newRow("header layout stops at thirteen") << fifteen << thirteen;
    // Each host appears once per address, yet is listed once. The tab and address after it are
    // dropped, and the registration-date line is not taken.
    QTest::newRow("header layout, a line per address of each host")
        << QStringLiteral("Name servers\nns2.host.example\t192.0.2.29\nns2.host.example\t2001:db8::2f\n"
                          "ns3.host.example\t192.0.2.32\nns3.host.example\t2001:db8::53\n"
                          "ns4.host.example\t192.0.2.26\nns4.host.example\t2001:db8::a7\n\n"
                          "First registration date\tbefore 1 January 1996\n")
        << QStringList{QStringLiteral("ns2.host.example"), QStringLiteral("ns3.host.example"),
                       QStringLiteral("ns4.host.example")};
    // What follows the block is not read as hosts: the words of the terms of use that end a
    // sentence ("limits.") or a section's header pass the host test on their own.
    QTest::newRow("header block ends before the terms of use")
        << QStringLiteral("    Name servers:\n        ns1.host.example          192.0.2.2\n"
                          "        ns2.host.example         192.0.2.21\n\n"
                          "    WHOIS lookup made at 09:41:55 12-Oct-2019\n\n-- \n"
                          "You may not exceed query rate or volume\nlimits. The data may lag behind the\n"
                          "register.\n")
        << QStringList{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example")};
    // The whitespace-only and empty lines after NS2 lead into the next section's header. The lines
    // "a." and "b." after it are not read as hosts.
    QTest::newRow("header block ends at the next section")
        << QStringLiteral("Name Servers Information:\n\nNS1.HOST.EXAMPLE\nNS2.HOST.EXAMPLE\n  \n\n\n"
                          "Status Information:\n\nDomain Prohibit Status:\n\na.\nb.\n")
        << QStringList{QStringLiteral("NS1.HOST.EXAMPLE"), QStringLiteral("NS2.HOST.EXAMPLE")};
    // Only the Hostname values are returned; the Handle line under each host adds nothing.
    QTest::newRow("header block with a handle under each host")
        << QStringLiteral("Domain: lanternfish.test\n\nNameservers\nHostname:             ns1.host.example\nHandle:    "
                          "           H1-TEST\n"
                          "Hostname:             ns2.host.example\nHandle:               H1-TEST\n"
                          "Hostname:             ns3.host.example\nHandle:               H1-TEST\n")
        << QStringList{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example"),
                       QStringLiteral("ns3.host.example")};
    // Each host has its own indented label, the first under a header of its own.
    QTest::newRow("indented labels under headers")
        << QStringLiteral("Primary Name Server\n   Host Name                : ns1.host.example\n\n"
                          "Secondary Name Server\n   Host Name                : ns2.host.example\n"
                          "   Host Name                : ns3.host.example\n"
                          "   Host Name                : ns4.host.example\n\n")
        << QStringList{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example"),
                       QStringLiteral("ns3.host.example"), QStringLiteral("ns4.host.example")};
    // The empty line between the two hosts does not end the block, and the CR LF ends and the
    // addresses are stripped.
    QTest::newRow("header layout, hosts with addresses, blank line skipped")
        << QStringLiteral("    Name servers:\r\n        ns1.host.example     192.0.2.10\r\n\r\n"
                          "        ns2.host.example     2001:db8::10\r\n")
        << QStringList{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example")};
    // The bare address gives no host, and the next nserver line is still read.
    QTest::newRow("bare address yields nothing") << QStringLiteral("nserver: 192.0.2.1\nnserver: ns2.host.example\n")
                                                 << QStringList{QStringLiteral("ns2.host.example")};
    // The host is found whether the address comes after it or before it.
    QTest::newRow("host then address, address then host")
        << QStringLiteral("nserver: ns1.host.example 192.0.2.1\nnserver: 192.0.2.2 ns2.host.example\n")
        << QStringList{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example")};
    // A bracketed label is matched like any other label.
    QTest::newRow("bracket labels") << QStringLiteral("[Name Server]                   ns1.host.example\n"
                                                      "[Name Server]                   ns2.host.example\n")
                                    << QStringList{QStringLiteral("ns1.host.example"),
                                                   QStringLiteral("ns2.host.example")};
    // One line per address of a host: the host counts once, in any letter case, and the
    // servers after it are still read.
    QTest::newRow("host once per address")
        << QStringLiteral("nserver: ns1.host.example 192.0.2.1\nnserver: NS1.host.example 2001:db8::1\n"
                          "nserver: ns2.host.example 192.0.2.2\nnserver: ns2.host.example 2001:db8::2\n"
                          "nserver: ns3.host.example\n")
        << QStringList{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example"),
                       QStringLiteral("ns3.host.example")};
    // With no name servers at all, the list is empty and the count is zero.
    QTest::newRow("no name servers") << QStringLiteral("Domain: lanternfish.test\nStatus: active\n") << QStringList();
}

// ExtractNameServers returns the number of hosts it found.
void WhoisParserTest::nameServers()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, servers);
    test::TempRoots roots;
    // The list starts with a stale entry, so the comparison shows that it is replaced and not
    // appended to.
    QStringList list{QStringLiteral("stale entry")};
    QCOMPARE(ExtractNameServers(answer, kTestServer, list), servers.size());
    QCOMPARE(list, servers);
}

// Each row gives one raw line and the host NormalizeNameServer must pull out of it, or an empty
// string when it must reject the line.
void WhoisParserTest::normalizeNameServer_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("host");

    // Surrounding whitespace and the CR LF are trimmed, and letter case is kept.
    QTest::newRow("host") << QStringLiteral(" \tNS1.Host.Example\r\n") << QStringLiteral("NS1.Host.Example");
    QTest::newRow("host and address") << QStringLiteral("ns1.host.example\t192.0.2.1")
                                      << QStringLiteral("ns1.host.example");
    QTest::newRow("address and host") << QStringLiteral("192.0.2.1   ns1.host.example")
                                      << QStringLiteral("ns1.host.example");
    // A line that holds only an address gives no host.
    QTest::newRow("bare address") << QStringLiteral("192.0.2.1") << QString();
    // An address with more than one other word is rejected as a whole.
    QTest::newRow("address and several words") << QStringLiteral("192.0.2.1 ns1.host.example extra") << QString();
    // A name without a dot is not a host.
    QTest::newRow("no dot") << QStringLiteral("localhost") << QString();
    QTest::newRow("leading dot") << QStringLiteral(".host.example") << QString();
    // Five dotted numbers do not form an IPv4 address, so the line is kept as a host name.
    QTest::newRow("five-part number is no address") << QStringLiteral("1.2.3.4.5") << QStringLiteral("1.2.3.4.5");
    QTest::newRow("empty") << QString() << QString();
}

void WhoisParserTest::normalizeNameServer()
{
    QFETCH(QString, line);
    QFETCH(QString, host);
    QCOMPARE(NormalizeNameServer(line), host);
}

// count is the number of "Name Server:" lines, and tailLength is the length of the run of dots
// appended after the last line.
void WhoisParserTest::manyNameServersInAHugeAnswer_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tailLength");

    // 100000 labelled lines with no tail.
    QTest::newRow("a labelled server on every line") << 100000 << 0;
    // 20000 lines followed by 2000000 dots.
    QTest::newRow("followed by a long run of dots") << 20000 << 2000000;
}

void WhoisParserTest::manyNameServersInAHugeAnswer()
{
    // A hostile answer of a few MiB must be read in one sweep; a rescan per server (of the
    // text, or of its tail) would not finish.
    QFETCH(int, count);
    QFETCH(int, tailLength);
    test::TempRoots roots;
    QString answer = QStringLiteral("Domain Name: LANTERNFISH.TEST\r\n");
    // The longest line, "Name Server: ns99999.host.example\r\n", has 35 characters, so 40 per line
    // is enough. The extra 64 covers the first line and the DNSSEC line, which together have 49.
    answer.reserve(count * 40 + tailLength + 64);
    for (int i = 0; i < count; ++i)
        answer += QStringLiteral("Name Server: ns%1.host.example\r\n").arg(i);
    // The dots end the text with no line end after them.
    answer += QStringLiteral("DNSSEC: unsigned\r\n") + QString(tailLength, u'.');

    QStringList list;
    // Every labelled line counts, unlike the header layout rows, and the servers come back in text
    // order from ns0 to ns(count-1).
    QCOMPARE(ExtractNameServers(answer, kTestServer, list), count);
    QCOMPARE(list.first(), QStringLiteral("ns0.host.example"));
    QCOMPARE(list.last(), QStringLiteral("ns%1.host.example").arg(count - 1));
}

// Each row gives an answer and the referral server expected from the default com registry server.
void WhoisParserTest::referral_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("referral");

    // The leading indent and the trailing space are trimmed, and the CR LF is dropped.
    QTest::newRow("labelled line") << QStringLiteral(
                                          "   Whois Server: whois.lanternfish-names.example \r\n   Status: ok\r\n")
                                   << QStringLiteral("whois.lanternfish-names.example");
    QTest::newRow("first occurrence") << QStringLiteral("Whois Server: one.example\nWhois Server: two.example\n")
                                      << QStringLiteral("one.example");
    // Unlike an ExtractByTokens value, a referral on a last line with no line end is not returned.
    QTest::newRow("at the end without line end")
        << QStringLiteral("Domain: x\nWhois Server: whois.lanternfish.example") << QString();
    // The label "Registrar WHOIS Server:" is recognised as well.
    QTest::newRow("today's label") << QStringLiteral("Registrar WHOIS Server: whois.lanternfish.example\n")
                                   << QStringLiteral("whois.lanternfish.example");
    // A whois host inside a URL line is not taken as a referral.
    QTest::newRow("label absent") << QStringLiteral("Registrar URL: http://whois.lanternfish.example\n") << QString();
}

// Each answer is read twice: once for the default com server, which must give the row's referral,
// and once for kTestServer, which must always give an empty result.
void WhoisParserTest::referral()
{
    QFETCH(QString, answer);
    QFETCH(QString, referral);
    test::TempRoots roots;
    // The com/net registry server carries the referral label by default; others have none.
    QCOMPARE(ExtractReferralServer(answer, DefaultServerForTld(QStringLiteral("com"))), referral);
    QCOMPARE(ExtractReferralServer(answer, kTestServer), QString());
}

// Each fixture is a full stored answer, with the values every parser step must pull from it.
// cleanedStart and cleanedEnd must begin and end the cleaned text.
void WhoisParserTest::fullParseOfRealisticAnswers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tld"); // empty: the registrar's own server
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("updated");
    QTest::addColumn<QStringList>("nameServers");
    QTest::addColumn<QString>("referral");
    QTest::addColumn<QString>("cleanedStart");
    QTest::addColumn<QString>("cleanedEnd");

    // Every fixture gets a row for each line-end style. The " (CR LF)" suffix in the tag tells the
    // body to convert the text.
    for (const bool crlfEnds : {false, true}) {
        const char *const ends = crlfEnds ? " (CR LF)" : " (LF)";
        QTest::addRow("com registry%s", ends)
            << QStringLiteral("com_registry.txt") << QStringLiteral("com") << kStatusTaken
            << QStringLiteral("LANTERNFISH NAMES, LLC") << QStringLiteral("2026-05-12") << QStringLiteral("2010-05-12")
            << QStringLiteral("2025-04-10")
            << QStringList{QStringLiteral("NS1.LANTERNFISH-HOSTING.EXAMPLE"),
                           QStringLiteral("NS2.LANTERNFISH-HOSTING.EXAMPLE")}
            << QStringLiteral("whois.lanternfish-names.example") << QStringLiteral("Domain Name:")
            << QStringLiteral("GMT <<<");
        // A registrar's own answer uses a server name of its own and expects no referral.
        QTest::addRow("registrar%s", ends)
            << QStringLiteral("icann_registrar.txt") << QString() << kStatusTaken
            << QStringLiteral("Lanternfish Names, LLC") << QStringLiteral("2026-05-12") << QStringLiteral("2010-05-12")
            << QStringLiteral("2025-04-10")
            << QStringList{QStringLiteral("ns1.lanternfish-hosting.example"),
                           QStringLiteral("ns2.lanternfish-hosting.example")}
            << QString() << QStringLiteral("Domain Name:") << QStringLiteral("automated bulk collection.");
        QTest::addRow("uk registry%s", ends)
            << QStringLiteral("uk_registry.txt") << QStringLiteral("uk") << kStatusTaken
            << QStringLiteral("Lanternfish Names Ltd t/a Lanternfish [Tag = LANTERNFISH]")
            << QStringLiteral("2026-05-12") << QStringLiteral("2010-05-12") << QStringLiteral("2025-04-10")
            << QStringList{QStringLiteral("ns1.lanternfish-hosting.example"),
                           QStringLiteral("ns2.lanternfish-hosting.example")}
            << QString() << QStringLiteral("Domain name:") << QStringLiteral("--");
        // The jp answer gives no registrar, and its cleaned text begins and ends with bracketed
        // labels.
        QTest::addRow("jp registry%s", ends)
            << QStringLiteral("jp_registry.txt") << QStringLiteral("jp") << kStatusTaken << QString()
            << QStringLiteral("2026-05-31") << QStringLiteral("2010-05-12") << QStringLiteral("2025-06-01")
            << QStringList{QStringLiteral("ns1.lanternfish-hosting.example"),
                           QStringLiteral("ns2.lanternfish-hosting.example")}
            << QString() << QStringLiteral("[ This registry") << QStringLiteral("[Fax]");
    }
}

// Runs each parser step over one fixture and checks every extracted value.
void WhoisParserTest::fullParseOfRealisticAnswers()
{
    QFETCH(QString, file);
    QFETCH(QString, tld);
    QFETCH(QString, status);
    QFETCH(QString, registrar);
    QFETCH(QString, expiry);
    QFETCH(QString, created);
    QFETCH(QString, updated);
    QFETCH(QStringList, nameServers);
    QFETCH(QString, referral);
    QFETCH(QString, cleanedStart);
    QFETCH(QString, cleanedEnd);
    test::TempRoots roots;

    QString answer = fixture(file);
    QVERIFY2(!answer.isEmpty(), qPrintable(file));
    // No column holds the line-end style, so the data tag decides whether the LF fixture is
    // converted.
    if (QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("CR LF")))
        answer = crlf(answer);
    // An empty tld column selects a fixed registrar server name; otherwise the default server for
    // that TLD is used.
    const QString server = tld.isEmpty() ? QStringLiteral("whois.lanternfish-names.example") : DefaultServerForTld(tld);

    QString address;
    QCOMPARE(DecideAvailability(answer, server, address), status);
    // None of the fixtures resolve, so the address must be "-".
    QCOMPARE(address, QStringLiteral("-"));
    QCOMPARE(ExtractField(answer, server, WhoisValue::RegistrarToken, BuiltInList::Registrar), registrar);

    // The server's date format is read once and passed to every ParseWhoisDate call below.
    QString format = GetDateFormat(server);
    OleDateTime date;
    ParseWhoisDate(ExtractField(answer, server, WhoisValue::ExpiryDateToken, BuiltInList::Expiry), date, format);
    QCOMPARE(isoDate(date), expiry);
    ParseWhoisDate(ExtractField(answer, server, WhoisValue::CreatedDateToken, BuiltInList::Created), date, format);
    QCOMPARE(isoDate(date), created);
    ParseWhoisDate(ExtractField(answer, server, WhoisValue::UpdatedDateToken, BuiltInList::Updated), date, format);
    QCOMPARE(isoDate(date), updated);

    QStringList list;
    // The count ExtractNameServers returns is not checked here; only the list is compared.
    ExtractNameServers(answer, server, list);
    QCOMPARE(list, nameServers);
    QCOMPARE(ExtractReferralServer(answer, server), referral);

    // Only the start and end of the cleaned text are compared, and a failure prints its first or
    // last 60 characters.
    const QString cleaned = CleanupWhoisText(answer, server);
    QVERIFY2(cleaned.startsWith(cleanedStart), qPrintable(cleaned.left(60)));
    QVERIFY2(cleaned.endsWith(cleanedEnd), qPrintable(cleaned.right(60)));
}

// Counts the entries in each built-in list, checks a few exact tokens, and checks which list each
// token name selects.
void WhoisParserTest::builtInListsKeepTheirTokens()
{
    // Spot checks of the compiled-in lists where a slip is easy to make: counts, spaces
    // inside tokens, and the lists a token name selects.
    auto tokens = [](BuiltInList list) { return BuiltInListText(list).split(QStringLiteral("\r\n")); };
    QCOMPARE(tokens(BuiltInList::Expiry).size(), 34);
    QCOMPARE(tokens(BuiltInList::Created).size(), 38);
    QCOMPARE(tokens(BuiltInList::Updated).size(), 25);
    QCOMPARE(tokens(BuiltInList::NameServers).size(), 39);
    QCOMPARE(tokens(BuiltInList::Registrar).size(), 28);
    QCOMPARE(tokens(BuiltInList::Status).size(), 14);
    QCOMPARE(tokens(BuiltInList::DomainId).size(), 3);
    QCOMPARE(tokens(BuiltInList::Owner).size(), 16);
    QCOMPARE(tokens(BuiltInList::AdminEmail).size(), 14);
    QCOMPARE(tokens(BuiltInList::BillingEmail).size(), 15);
    QCOMPARE(tokens(BuiltInList::TechEmail).size(), 15);
    QCOMPARE(tokens(BuiltInList::Organization).size(), 2);
    QCOMPARE(tokens(BuiltInList::Country).size(), 2);
    QCOMPARE(tokens(BuiltInList::RegistrantAddress).size(), 9);
    QCOMPARE(tokens(BuiltInList::AdminPhone).size(), 27);
    // BuiltInList::None has no text at all.
    QVERIFY(BuiltInListText(BuiltInList::None).isEmpty());

    // The first Registrar token is the one whose three-space indent tokenGrammar exercises.
    QCOMPARE(tokens(BuiltInList::Registrar).first(), QStringLiteral("Registrar:{lf}   Name:"));
    QVERIFY(tokens(BuiltInList::Registrar).contains(QStringLiteral("{lf}      Registrar:")));
    QVERIFY(tokens(BuiltInList::Registrar).contains(QStringLiteral("{lf}  Registrar:")));
    QVERIFY(tokens(BuiltInList::NameServers).contains(QStringLiteral("{lf}   DNS:")));
    QVERIFY(tokens(BuiltInList::AdminPhone).contains(QStringLiteral("{lf}    Tel.")));
    QCOMPARE(tokens(BuiltInList::Status).first(), QStringLiteral("{lf}   Status:"));

    QCOMPARE(BuiltInListForTokenName(WhoisValue::ExpiryDateToken), BuiltInList::Expiry);
    // The token name is given as a plain string here, so the lookup goes by the name's text.
    QCOMPARE(BuiltInListForTokenName(QStringLiteral("name server token")), BuiltInList::NameServers);
    QCOMPARE(BuiltInListForTokenName(WhoisValue::AdminPhoneToken), BuiltInList::AdminPhone);
    // The referral token name selects no built-in list.
    QCOMPARE(BuiltInListForTokenName(WhoisValue::WhoisServerToken), BuiltInList::None);
}

QUINTOR_TEST(WhoisParserTest)

#include "test_whois_parser.moc"
