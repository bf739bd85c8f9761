/*
 * Checks the built-in WHOIS server defaults against short answers written in each registry's
 * style. ReadWhoisRecord, given the server DefaultServerForTld picks, must tell free, taken,
 * reserved and throttled answers apart, pull out the registrar, dates and name servers, and find
 * the referral server under both label spellings. Every slot first creates a test::TempRoots
 * before touching any settings. Two tests write to or inspect the stored settings tree to show
 * that UpgradeStoredWhoisDefaults replaces only old default values, records defaults version 1 and
 * then does nothing on later runs. A last check keeps every default search token readable.
 */
#include "platform/settings_tree.h"
#include "temp_roots.h"
#include "test_main.h"

#include "whois/whois_parser.h"
#include "whois/whois_record.h"
#include "whois/whois_settings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace quintor;

namespace {

// The registry layouts the built-in defaults are made for, in small answers written after the
// registries' own forms. The names are invented.
const char *const kNotFoundFirstLine = "\n>>> Last update of WHOIS database: 2025-04-10T08:00:00Z <<<\n\n"
                                       "Terms of Use: this service tells you whether a name is available or not.\n";

// Builds an answer for a registered name: the given domain, a Registrar WHOIS Server line naming
// whois.lanternfish-names.example, dates, two name servers and the update marker, followed by the
// terms text. Rows pass not-found phrases in the terms to show that they do not turn a registered
// name into a free one.
QString icannRegistryAnswer(const char *domain, const char *terms)
{
    return QStringLiteral("Domain Name: %1\n"
                          "Registry Domain ID: 1234_DOMAIN\n"
                          "Registrar WHOIS Server: whois.lanternfish-names.example\n"
                          "Updated Date: 2025-04-10T08:00:00Z\n"
                          "Creation Date: 2010-05-12T08:00:00Z\n"
                          "Registry Expiry Date: 2026-05-12T08:00:00Z\n"
                          "Registrar: Lanternfish Names, LLC\n"
                          "Name Server: ns1.lanternfish-hosting.example\n"
                          "Name Server: ns2.lanternfish-hosting.example\n"
                          ">>> Last update of WHOIS database: 2025-04-10T08:00:00Z <<<\n\n%2\n")
        .arg(QLatin1String(domain), QLatin1String(terms));
}

} // namespace

class WhoisDefaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void availabilityOfRegistryStyles_data();
    void availabilityOfRegistryStyles();
    void fieldsOfRegistryStyles_data();
    void fieldsOfRegistryStyles();
    void referralReadsTodaysAndOldLabel_data();
    void referralReadsTodaysAndOldLabel();
    void upgradeReplacesStoredOldDefaultsOnly();
    void upgradeRunsOnceAndLeavesFreshStoreAlone();
    void searchTokensFitTheStoredStringLimit();
};

void WhoisDefaultsTest::availabilityOfRegistryStyles_data()
{
    QTest::addColumn<QString>("tld");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("status");

    // The tail every free answer shares: the database-update marker and a terms sentence that
    // itself mentions whether a name is available.
    const QString notFound = QString::fromLatin1(kNotFoundFirstLine);
    QTest::newRow("com free") << "com"
                              << "No match for \"LANTERNFISH.COM\".\r\n>>> Last update of whois database: "
                                 "2025-04-10T08:00:00Z <<<\r\n"
                              << kStatusAvailable;
    // The terms hold "no match for" in lower case and "No match for" without a following quote.
    // Only the free answer's 'No match for "' with its quote must count, which matches the
    // upgraded token 'No match for "|NO MATCH:'.
    QTest::newRow("com registered, terms say no match")
        << "com"
        << icannRegistryAnswer("LANTERNFISH.COM", "A query that returns no match for a name does not mean the name is "
                                                  "available; No match for some names is withheld.")
        << kStatusTaken;
    // Matched by the second alternative of the same token, the upper-case NO MATCH:.
    QTest::newRow("edu free") << "edu"
                              << "NO MATCH: lanternfish.edu\n"
                              << kStatusAvailable;
    QTest::newRow("org free today") << "org" << QString(QStringLiteral("Domain not found.") + notFound)
                                    << kStatusAvailable;
    QTest::newRow("org free before") << "org" << QString(QStringLiteral("NOT FOUND") + notFound) << kStatusAvailable;
    // The terms hold "not found" in lower case and "Domain not found" without the period. The free
    // org rows instead open with "Domain not found." or the upper-case "NOT FOUND".
    QTest::newRow("org registered, terms say available")
        << "org"
        << icannRegistryAnswer("lanternfish.org", "Whether a name is available or not found here is no "
                                                  "promise; Domain not found is shown for free names.")
        << kStatusTaken;
    QTest::newRow("pro free today") << "pro" << QString(QStringLiteral("Domain not found.") + notFound)
                                    << kStatusAvailable;
    QTest::newRow("au free") << "au" << QString(QStringLiteral("NOT FOUND") + notFound) << kStatusAvailable;
    // Each TLD here gets a free row in the shared "No Data Found" layout and a registered row.
    // addRow puts the TLD into the row name through %s.
    for (const char *tld : {"biz", "us", "tel", "co", "in"}) {
        QTest::addRow("%s free today", tld)
            << tld
            << QString(QStringLiteral("No Data Found\nURL of the ICANN Whois Inaccuracy Complaint Form: "
                                      "https://www.icann.org/wicf/") +
                       notFound)
            << kStatusAvailable;
        QTest::addRow("%s registered", tld) << tld << icannRegistryAnswer("lanternfish.example", "") << kStatusTaken;
    }
    QTest::newRow("us free before") << "us"
                                    << "Not found: lanternfish.us\n"
                                    << kStatusAvailable;
    QTest::newRow("coop free") << "coop"
                               << "The queried object does not exist: DOMAIN NOT FOUND\n"
                               << kStatusAvailable;
    QTest::newRow("ws free today") << "ws"
                                   << "The queried object does not exist: lanternfish.ws.\n"
                                   << kStatusAvailable;
    QTest::newRow("ws free before") << "ws"
                                    << "No match for \"lanternfish.ws\".\n"
                                    << kStatusAvailable;
    QTest::newRow("name free") << "name"
                               << "Disclaimer: no warranty.\n ****\nNo match for \"LANTERNFISH.NAME\".\n>>> Last "
                                  "update of whois database: 2025-04-10T08:00:00Z <<<\n"
                               << kStatusAvailable;
    // "Not available for registration" must give the separate reserved status, not taken or
    // available.
    QTest::newRow("name reserved") << "name"
                                   << "Disclaimer: no warranty.\n ****\nNot available for registration.\n"
                                      "Second level domain name is reserved.\n"
                                   << kStatusReserved;
    QTest::newRow("nl free") << "nl"
                             << "lanternfish.nl is free\n"
                             << kStatusAvailable;
    // The terms say "is free of charge", so a bare "is free" would call this name free. In the
    // free row the phrase ends its line.
    QTest::newRow("nl registered, terms say is free")
        << "nl"
        << "Domain name: lanternfish.nl\nStatus: active\n\nUse of this service is free of charge; the data is "
           "free to read.\n"
        << kStatusTaken;
    QTest::newRow("nu free") << "nu"
                             << "# Copyright (c) 1997- The Registry.\n#\ndomain \"lanternfish.nu\" not found.\n"
                             << kStatusAvailable;
    QTest::newRow("se free") << "se"
                             << "domain \"lanternfish.se\" not found.\n"
                             << kStatusAvailable;
    QTest::newRow("de free") << "de"
                             << "Domain: lanternfish.de\nStatus: free\n"
                             << kStatusAvailable;
    // The name server host contains "free". Only "Status: free", as in the row above, may mark the
    // name as available.
    QTest::newRow("de registered on a freenet name server")
        << "de"
        << "Domain: lanternfish.de\nNserver: ns1.freenet.example\nStatus: connect\nChanged: 2025-04-10T08:00:00+02:00\n"
        << kStatusTaken;
    QTest::newRow("ca free") << "ca"
                             << "Not found: lanternfish.ca\n%\n% Use of this service is governed by terms.\n"
                             << kStatusAvailable;
    QTest::newRow("nz free") << "nz"
                             << "domain_name: lanternfish.nz\nquery_status: 220 Available\n"
                             << kStatusAvailable;
    // A query_status saying the name is not managed by this register still counts as available.
    // The request-denied status below gives throttled instead.
    QTest::newRow("nz outside the register")
        << "nz"
        << "domain_name: lanternfish.co.nz.nz\nquery_status: 510 Domain is not managed by this register\n"
        << kStatusAvailable;
    QTest::newRow("nz request denied says nothing about the name")
        << "nz"
        << "domain_name: lanternfish.nz\nquery_status: 440 Request Denied\n"
        << kStatusThrottled;
    QTest::newRow("ch free today") << "ch"
                                   << "The domain name is not registered.\n"
                                   << kStatusAvailable;
    QTest::newRow("eu free") << "eu"
                             << "% It allows persons to check whether a specific domain name\n% is still available or "
                                "not.\n\nDomain: lanternfish.eu\nScript: LATIN\n\nStatus: AVAILABLE\n"
                             << kStatusAvailable;
    // The old stored eu token "FREE", written in the upgrade test, would match "FREE OF CHARGE"
    // here. The upgraded tokens are built around "Status: AVAILABLE" and "Status: FREE", so this
    // answer stays taken.
    QTest::newRow("eu registered, terms say available and FREE")
        << "eu"
        << "% It allows persons to check whether a specific domain name\n% is still available or not. FREE "
           "OF CHARGE.\n\nDomain: lanternfish.eu\nScript: LATIN\n\nRegistrar:\n        Name: Free Names SAS\n"
        << kStatusTaken;
    QTest::newRow("it free") << "it"
                             << "Domain:             lanternfish.it\nStatus:             AVAILABLE\n"
                             << kStatusAvailable;
    QTest::newRow("it registered")
        << "it"
        << "Domain:             lanternfish.it\nStatus:             ok\nSigned:             no\n"
        << kStatusTaken;
    QTest::newRow("be free") << "be"
                             << "% availability is shown below\n\nDomain:\tlanternfish.be\nStatus:\tAVAILABLE\n"
                             << kStatusAvailable;
    // "NOT AVAILABLE" contains the word AVAILABLE from the free row, so the not-found test must
    // depend on what comes before that word.
    QTest::newRow("be registered") << "be"
                                   << "Domain:\tlanternfish.be\nStatus:\tNOT AVAILABLE\nRegistered:\tMon Jan "
                                      "1 2001\n"
                                   << kStatusTaken;
    QTest::newRow("kr free today")
        << "kr"
        << "query : lanternfish.kr\n\n# ENGLISH\n\nThe requested domain was not found in the Registry or "
           "Registrar's WHOIS Server.\n"
        << kStatusAvailable;
    QTest::newRow("cn free today") << "cn"
                                   << "No matching record.\n"
                                   << kStatusAvailable;
}

void WhoisDefaultsTest::availabilityOfRegistryStyles()
{
    QFETCH(QString, tld);
    QFETCH(QString, answer);
    QFETCH(QString, status);
    test::TempRoots roots;
    // Each TLD in the table must have a built-in server, otherwise there are no tokens to test.
    const QString server = DefaultServerForTld(tld);
    QVERIFY(!server.isEmpty());
    // Each answer is read twice, once as written and once with every \n turned into \r\n, so
    // tokens and rules must hold under both. For the com free row, which already uses \r\n, the
    // second pass gives \r\r\n line ends.
    for (const QString &text : {answer, QString(answer).replace(QLatin1String("\n"), QLatin1String("\r\n"))}) {
        const WhoisRecord record = ReadWhoisRecord(text, server, server);
        QCOMPARE(record.availability, status);
    }
}

void WhoisDefaultsTest::fieldsOfRegistryStyles_data()
{
    QTest::addColumn<QString>("tld");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QStringList>("nameServers");

    const QStringList ns{QStringLiteral("ns1.lanternfish-hosting.example"),
                         QStringLiteral("ns2.lanternfish-hosting.example")};
    // The registrar comes from the Name line under the "Registrar:" heading, trimmed of the space
    // after the tab. The Name under "Registrar Technical Contacts:" must not be taken.
    QTest::newRow("be registrar without its label")
        << "be"
        << "Domain:\tlanternfish.be\nStatus:\tNOT AVAILABLE\n\nRegistrar Technical Contacts:\n\tName:\tTech "
           "Person\n\nRegistrar:\n\tName:\t Lanternfish Names BV\n\tWebsite: https://names.example\n\n"
           "Nameservers:\n\tns1.lanternfish-hosting.example\n\tns2.lanternfish-hosting.example\n"
        << "Lanternfish Names BV" << QString() << QString() << ns;
    QTest::newRow("eu registrar without its label")
        << "eu"
        << "Domain: lanternfish.eu\nScript: LATIN\n\nRegistrar:\n        Name: Lanternfish Names BV\n        "
           "Website: https://names.example\n\nName servers:\n        ns1.lanternfish-hosting.example\n        "
           "ns2.lanternfish-hosting.example\n"
        << "Lanternfish Names BV" << QString() << QString() << ns;
    // The Registrar heading here has no colon, and the registrar is the Organization line, not the
    // Name line. The created time 08:00:00 is dropped by comparing only the date.
    QTest::newRow("it registrar and name servers")
        << "it"
        << "Domain:             lanternfish.it\nStatus:             ok\nCreated:            2010-05-12 "
           "08:00:00\nExpire Date:        2026-05-12\n\nRegistrar\n  Organization:     Lanternfish Names Srl\n  "
           "Name:             LANTERNFISH-REG\n\nNameservers\n  ns1.lanternfish-hosting.example\n  "
           "ns2.lanternfish-hosting.example\n"
        << "Lanternfish Names Srl"
        << "2010-05-12"
        << "2026-05-12" << ns;
    // Labels and values are separated by tabs. The first registration date is in day, month-name,
    // year form, and the name servers follow their heading one per line.
    QTest::newRow("ch registrar and first registration")
        << "ch"
        << "Domain name:\nlanternfish.ch\n\nHolder of domain name:\nnot shown\n\nRegistrar\tLanternfish Names "
           "AG\n\nFirst registration date\t12 May 2010\n\nName servers\nns1.lanternfish-hosting.example\n"
           "ns2.lanternfish-hosting.example\n"
        << "Lanternfish Names AG"
        << "2010-05-12" << QString() << ns;
    // Neither the Registrar WHOIS Server line nor the Registrar URL line may be read as the
    // registrar, so the registrar stays empty.
    QTest::newRow("registry answer without a registrar name")
        << "com"
        << "Domain Name: LANTERNFISH.COM\nRegistrar WHOIS Server: whois.lanternfish-names.example\nRegistrar URL: "
           "http://names.example\nName Server: ns1.lanternfish-hosting.example\nName Server: "
           "ns2.lanternfish-hosting.example\n"
        << QString() << QString() << QString() << ns;
    // The registrar keeps its bracketed link intact. The created column is empty, so the "2010.
    // 05. 12." date goes unchecked while the expiry is checked. Name servers come from Host Name
    // lines under two headings.
    QTest::newRow("kr agency and host names")
        << "kr"
        << "query : lanternfish.kr\n\n# ENGLISH\n\nDomain Name                 : lanternfish.kr\nRegistered Date "
           "            : 2010. 05. 12.\nExpiration Date             : 2026. 05. 12.\nAuthorized Agency           : "
           "Lanternfish Names(http://names.example)\n\nPrimary Name Server\n   Host Name                : "
           "ns1.lanternfish-hosting.example\n\nSecondary Name Server\n   Host Name                : "
           "ns2.lanternfish-hosting.example\n"
        << "Lanternfish Names(http://names.example)" << QString() << "2026-05-12" << ns;
    // The expected registrar drops the trailing period of "Inc.". The "(YYYY-MM-DD)" after each
    // date must not spoil the parse.
    QTest::newRow("tw provider")
        << "tw"
        << "Domain Name: lanternfish.tw\n   Record expires on 2026-05-12 (YYYY-MM-DD)\n   Record created on "
           "2010-05-12 (YYYY-MM-DD)\n\n   Domain servers in listed order:\n      ns1.lanternfish-hosting.example\n"
           "      ns2.lanternfish-hosting.example\n\nRegistration Service Provider: Lanternfish Names, Inc.\n"
        << "Lanternfish Names, Inc"
        << "2010-05-12"
        << "2026-05-12" << ns;
    QTest::newRow("cn times")
        << "cn"
        << "Domain Name: lanternfish.cn\nSponsoring Registrar: Lanternfish Names Co\nName Server: "
           "ns1.lanternfish-hosting.example\nName Server: ns2.lanternfish-hosting.example\nRegistration Time: "
           "2010-05-12 08:00:00\nExpiration Time: 2026-05-12 08:00:00\n"
        << "Lanternfish Names Co"
        << "2010-05-12"
        << "2026-05-12" << ns;
    QTest::newRow("hk name servers information")
        << "hk"
        << "Domain Name:  LANTERNFISH.HK\n\nName Servers Information:\n\nns1.lanternfish-hosting.example\n"
           "ns2.lanternfish-hosting.example\n\nStatus: Active\n"
        << QString() << QString() << QString() << ns;
    // Labels are in square brackets and dates use slashes. No registrar line is present, so the
    // registrar is empty.
    QTest::newRow("jp registered date")
        << "jp"
        << "Domain Information:\n[Domain Name]                   LANTERNFISH.JP\n\n[Name Server]                   "
           "ns1.lanternfish-hosting.example\n[Name Server]                   ns2.lanternfish-hosting.example\n"
           "[Registered Date]               2010/05/12\n[Expires on]                    2026/05/31\n"
        << QString() << "2010-05-12"
        << "2026-05-31" << ns;
}

void WhoisDefaultsTest::fieldsOfRegistryStyles()
{
    QFETCH(QString, tld);
    QFETCH(QString, answer);
    QFETCH(QString, registrar);
    QFETCH(QString, created);
    QFETCH(QString, expiry);
    QFETCH(QStringList, nameServers);
    test::TempRoots roots;
    const QString server = DefaultServerForTld(tld);
    const WhoisRecord r = ReadWhoisRecord(answer, server, server);
    // An invalid date maps to an empty string. Created and expiry are compared only when the row
    // gives a value, so an empty column means unchecked, not "must be empty".
    auto iso = [](const OleDateTime &d) { return d.isValid() ? d.date().toString(Qt::ISODate) : QString(); };
    // Every row in this table is a registered answer, expected to give the status string "NA".
    QCOMPARE(r.availability, QStringLiteral("NA"));
    QCOMPARE(r.registrar, registrar);
    if (!created.isEmpty())
        QCOMPARE(iso(r.created), created);
    if (!expiry.isEmpty())
        QCOMPARE(iso(r.expiry), expiry);
    // Name servers must come out in the order the answer lists them.
    QCOMPARE(r.nameServers, nameServers);
}

void WhoisDefaultsTest::referralReadsTodaysAndOldLabel_data()
{
    QTest::addColumn<QString>("tld");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("referral");

    // com, net, cc and tv each get a current-style answer and an older one that uses the shorter
    // "Whois Server:" label.
    for (const char *tld : {"com", "net", "cc", "tv"}) {
        QTest::addRow("%s today", tld) << tld << icannRegistryAnswer("LANTERNFISH.EXAMPLE", "")
                                       << "whois.lanternfish-names.example";
        QTest::addRow("%s before", tld) << tld
                                        << "   Domain Name: LANTERNFISH.EXAMPLE\n   Registrar: LANTERNFISH NAMES\n"
                                           "   Whois Server: whois.old-names.example\n"
                                        << "whois.old-names.example";
    }
    // Today's label wins wherever it stands: the old one may appear in a registrar's own notes.
    QTest::newRow("both labels") << "com"
                                 << "Notes: Whois Server: whois.notes.example\nRegistrar WHOIS Server: "
                                    "whois.lanternfish-names.example\n"
                                 << "whois.lanternfish-names.example";
}

void WhoisDefaultsTest::referralReadsTodaysAndOldLabel()
{
    QFETCH(QString, tld);
    QFETCH(QString, answer);
    QFETCH(QString, referral);
    test::TempRoots roots;
    const QString server = DefaultServerForTld(tld);
    // The "both labels" row expects the label listed first in "Registrar WHOIS Server:|Whois
    // Server:" to win even though the other label comes earlier in the text, so the alternatives
    // are tried in token order.
    QCOMPARE(ReadWhoisRecord(answer, server, server).referral, referral);
}

void WhoisDefaultsTest::upgradeReplacesStoredOldDefaultsOnly()
{
    test::TempRoots roots;
    // A settings file as an earlier version leaves it: old defaults written when first read,
    // one search token the user edited, and no defaults version.
    const QString path = whoisTree().filePath();
    // The settings directory may not exist yet in the fresh roots. It must be created before the
    // file can be opened for writing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({
 "whois.internic.net": {"Port": 43, "Command Line": "domain", "Search Token": "No match for",
                        "Whois Server Token": "Whois Server:"},
 "whois.eu": {"Port": 43, "Command Line": "", "Search Token": "FREE"},
 "whois.nic.it": {"Port": 43, "Command Line": "", "Search Token": "No entries found|Status: AVAILABLE"},
 "whois.nic.tv": {"Whois Server Token": "Referral:"},
 "whois.nic.fr": {"Search Token": "No entries found"}
})");
    file.close();
    setConfigRoot(configRoot()); // read the file afresh
    // Confirms the old value was loaded before the upgrade runs, so the change that follows is the
    // upgrade's own doing.
    QCOMPARE(ReadWhoisString(QStringLiteral("whois.internic.net"), WhoisValue::SearchToken),
             QStringLiteral("No match for"));

    // The count of 3 matches the three values checked below as changed: the internic search token,
    // the internic referral token and the eu search token. The stored it, tv and fr values are
    // kept.
    QCOMPARE(UpgradeStoredWhoisDefaults(), 3);
    QCOMPARE(GetSearchToken(QStringLiteral("whois.internic.net")), QStringLiteral("No match for \"|NO MATCH:"));
    QCOMPARE(GetReferralToken(QStringLiteral("whois.internic.net")),
             QStringLiteral("Registrar WHOIS Server:|Whois Server:"));
    QCOMPARE(GetSearchToken(QStringLiteral("whois.eu")),
             QStringLiteral("{lf}Status: AVAILABLE|{lf}Status: FREE|Status:      FREE"));
    // The user's edits stay, and so does a default that did not change.
    QCOMPARE(GetSearchToken(QStringLiteral("whois.nic.it")), QStringLiteral("No entries found|Status: AVAILABLE"));
    QCOMPARE(GetReferralToken(QStringLiteral("whois.nic.tv")), QStringLiteral("Referral:"));
    QCOMPARE(GetSearchToken(QStringLiteral("whois.nic.fr")), QStringLiteral("No entries found"));
    // Values that were never stored are left to the lazy defaults.
    QVERIFY(!whoisTree().hasValue(QStringLiteral("whois.nic.biz"), WhoisValue::SearchToken));

    // The file says which defaults it holds, and the next start changes nothing.
    setConfigRoot(configRoot());
    // The upgrade stores defaults version 1. After a fresh read, that version is what the next
    // start finds.
    QCOMPARE(ReadWhoisNumber(kDefaultsKey, kDefaultsVersionName, 0), 1);
    // An old default is written back on purpose. Because the version is already 1, the second run
    // replaces nothing and returns 0.
    WriteWhoisString(QStringLiteral("whois.internic.net"), WhoisValue::SearchToken, QStringLiteral("No match for"));
    QCOMPARE(UpgradeStoredWhoisDefaults(), 0);
    QCOMPARE(GetSearchToken(QStringLiteral("whois.internic.net")), QStringLiteral("No match for"));
}

void WhoisDefaultsTest::upgradeRunsOnceAndLeavesFreshStoreAlone()
{
    test::TempRoots roots;
    // A fresh store has nothing to replace, yet the version is still written. whois.eu keeps no
    // stored token and gets its default without one.
    QCOMPARE(UpgradeStoredWhoisDefaults(), 0);
    QCOMPARE(ReadWhoisNumber(kDefaultsKey, kDefaultsVersionName, 0), 1);
    QVERIFY(!whoisTree().hasValue(QStringLiteral("whois.eu"), WhoisValue::SearchToken));
    QCOMPARE(GetSearchToken(QStringLiteral("whois.eu")),
             QStringLiteral("{lf}Status: AVAILABLE|{lf}Status: FREE|Status:      FREE"));
}

void WhoisDefaultsTest::searchTokensFitTheStoredStringLimit()
{
    // A default longer than a stored string may be would read back as missing and leave the
    // server without a not-found test ("Setup Error").
    test::TempRoots roots;
    QStringList tlds, servers;
    // Fills two lists, TLDs and servers; only the servers are checked.
    LoadTldServerList(tlds, servers);
    for (const QString &server : std::as_const(servers))
        QVERIFY2(!GetSearchToken(server).isEmpty(), qPrintable(server));
}

QUINTOR_TEST(WhoisDefaultsTest)

#include "test_whois_defaults.moc"
