/*
 * Tests of the whois settings store, which works from four sources. The first is a TLD-to-server
 * list under kTldListKey, kept as a Count plus indexed entries and built from defaults the first
 * time it is loaded or searched. The second is per-server rows that are restored from built-in
 * defaults only when a value is read and found missing. The third is fallbacks for servers with no
 * rows, and the fourth is stored registrar aliases, a TLD check list and global connection
 * overrides. Each test opens its own test::TempRoots before touching settings, and lookups by
 * domain choose the longest known TLD suffix.
 */
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "temp_roots.h"
#include "test_main.h"
#include "whois/whois_settings.h"

using namespace quintor;

namespace {
const QString kUk = QStringLiteral("whois.nic.uk");
const QString kCo = QStringLiteral("whois.nic.co");
} // namespace

class TestWhoisSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultListIsCreatedOnFirstUse()
    {
        test::TempRoots roots;
        // Before the first load, Count reads as 0. Loading writes the default list of 43 TLDs,
        // which share 41 distinct servers, so some TLDs share a server (net and edu share com's).
        QCOMPARE(ReadWhoisNumber(kTldListKey, QStringLiteral("Count"), 0), 0);
        QStringList tlds, servers;
        QCOMPARE(LoadTldServerList(tlds, servers), 43);
        QCOMPARE(tlds.first(), QStringLiteral("com"));
        QCOMPARE(tlds.last(), QStringLiteral("ru"));
        QCOMPARE(servers.at(tlds.indexOf(QStringLiteral("net"))), kComNetRegistryServer);
        QCOMPARE(servers.at(tlds.indexOf(QStringLiteral("edu"))), kComNetRegistryServer);
        QCOMPARE(QSet<QString>(servers.begin(), servers.end()).size(), 41);
        // Entries are stored per index under keys named "Whois Server-<n>". This entry holds the
        // uk server.
        QCOMPARE(ReadWhoisString(kTldListKey, QStringLiteral("Whois Server-5")), kUk);
        // FindTldIndex ignores case and returns -1 for a TLD not in the list.
        QCOMPARE(FindTldIndex(QStringLiteral("COM")), 0);
        QCOMPARE(FindTldIndex(QStringLiteral("zz")), -1);
    }

    // The longest listed TLD that follows a dot wins. gov.uk is listed, so it beats uk, while
    // co.uk is not listed and falls to uk. A domain without a matching suffix, or whose suffix is
    // not preceded by a dot, yields "unknown".
    void serverForDomain_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("server");
        QTest::newRow("com") << "example.com" << kComNetRegistryServer;
        QTest::newRow("case-insensitive") << "EXAMPLE.CoM" << kComNetRegistryServer;
        QTest::newRow("co.uk falls to uk") << "example.co.uk" << kUk;
        QTest::newRow("gov.uk before uk") << "agency.gov.uk" << "whois.ja.net";
        QTest::newRow("com.co is co") << "example.com.co" << kCo;
        QTest::newRow("unknown tld") << "example.zz" << "unknown";
        QTest::newRow("no dot") << "example" << "unknown";
        QTest::newRow("suffix without dot is no match") << "examplecom" << "unknown";
    }
    void serverForDomain()
    {
        QFETCH(QString, domain);
        QFETCH(QString, server);
        test::TempRoots roots;
        QCOMPARE(GetWhoisServerForDomain(domain), server);
        // A lookup for a TLD already in the list, or for one with no default, leaves Count at 43.
        QCOMPARE(ReadWhoisNumber(kTldListKey, QStringLiteral("Count"), 0), 43); // unchanged
    }

    void longerTldWinsOnceAdded()
    {
        test::TempRoots roots;
        // Once co.uk is added, it takes precedence over uk for co.uk domains only. SplitDomainName
        // cuts at the same longest TLD, so "shop.example.co.uk" splits into "shop.example" and
        // "co.uk", and it returns false for an unknown TLD.
        QVERIFY(SetTldWhoisServer(QStringLiteral("co.uk"), QStringLiteral("whois.sub.test")));
        QCOMPARE(GetWhoisServerForDomain(QStringLiteral("example.co.uk")), QStringLiteral("whois.sub.test"));
        QCOMPARE(GetWhoisServerForDomain(QStringLiteral("example.uk")), kUk);
        QString name, tld;
        QVERIFY(SplitDomainName(QStringLiteral("shop.example.co.uk"), name, tld));
        QCOMPARE(name, QStringLiteral("shop.example"));
        QCOMPARE(tld, QStringLiteral("co.uk"));
        QVERIFY(!SplitDomainName(QStringLiteral("example.zz"), name, tld));
    }

    void missingDefaultTldIsAppended()
    {
        test::TempRoots roots;
        // The saved list lacks ru. Looking up a domain whose TLD has a built-in server but is
        // missing from the list appends it, which raises the count from 1 to 2.
        SaveTldServerList({QStringLiteral("com")}, {kComNetRegistryServer});
        QCOMPARE(GetWhoisServerForDomain(QStringLiteral("example.ru")), QStringLiteral("whois.tcinet.ru"));
        QStringList tlds, servers;
        QCOMPARE(LoadTldServerList(tlds, servers), 2);
        QCOMPARE(tlds, (QStringList{QStringLiteral("com"), QStringLiteral("ru")}));
        // An unknown TLD leaves the list alone and SplitDomainName never adds.
        QCOMPARE(GetWhoisServerForDomain(QStringLiteral("example.zz")), QStringLiteral("unknown"));
        QString name, tld;
        // de also has a default, yet SplitDomainName returns false and leaves the count at 2.
        QVERIFY(!SplitDomainName(QStringLiteral("example.de"), name, tld));
        QCOMPARE(LoadTldList(tlds), 2);
    }

    void storedEmptyServerIsReturned()
    {
        test::TempRoots roots;
        QVERIFY(SetTldWhoisServer(QStringLiteral("test"), QString()));
        // An empty server stored for a TLD is returned as it is, not replaced by "unknown".
        QCOMPARE(GetWhoisServerForDomain(QStringLiteral("a.test")), QString());
    }

    void saveWithUnequalListsWritesNothing()
    {
        test::TempRoots roots;
        QStringList tlds, servers;
        LoadTldServerList(tlds, servers);
        // A save with lists of unequal length writes nothing, and so does a save with empty lists.
        // The stored list still holds 43.
        SaveTldServerList({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("x")});
        SaveTldServerList({}, {});
        QCOMPARE(LoadTldList(tlds), 43);
        // Entries with an empty TLD are skipped; entries beyond Count are ignored.
        WriteWhoisString(kTldListKey, QStringLiteral("2"), QString());
        WriteWhoisString(kTldListKey, QStringLiteral("44"), QStringLiteral("extra"));
        QCOMPARE(LoadTldList(tlds), 42);
        QVERIFY(!tlds.contains(QStringLiteral("extra")));
    }

    void lazyDefaults()
    {
        test::TempRoots roots;
        const QString com = kComNetRegistryServer;
        // No SearchToken row exists before the first read. Reading it restores the server's query
        // row, which also writes the port 43 checked next.
        QVERIFY(!whoisTree().hasValue(com, WhoisValue::SearchToken));
        QCOMPARE(GetSearchToken(com), QStringLiteral("No match for \"|NO MATCH:"));
        QCOMPARE(ReadWhoisNumber(com, WhoisValue::Port, -1), 43); // the restore wrote the row
        QCOMPARE(GetWhoisCommandLine(com), QStringLiteral("domain"));
        QCOMPARE(GetReferralToken(com), QStringLiteral("Registrar WHOIS Server:|Whois Server:"));
        QCOMPARE(GetCleanupToken(com, 0), QStringLiteral("for detailed information."));
        QCOMPARE(GetCleanupToken(com, 1), QStringLiteral("NOTICE: The expiration date displayed"));
        QCOMPARE(GetMaxConnections(com), 4);
        QCOMPARE(GetIntervalSecs(com), 10);
        QCOMPARE(GetSearchToken(QStringLiteral("whois.denic.de")), QStringLiteral("{lf}Status: free|not found in database"));
        QCOMPARE(GetWhoisCommandLine(QStringLiteral("whois.denic.de")), QStringLiteral("-T dn"));
        // The command line is restored on its own, before any other value was read.
        QCOMPARE(GetWhoisCommandLine(QStringLiteral("whois.jprs.jp")), QStringLiteral("{D} /e"));
        QVERIFY(!whoisTree().hasValue(QStringLiteral("whois.jprs.jp"), WhoisValue::SearchToken));
        QCOMPARE(GetSearchToken(QStringLiteral("whois.cira.ca")),
                 QStringLiteral("Not found:|Domain status:         available"));
        // Server names are matched without regard to case ("WHOIS.NIC.FR", "DNS"). The "dns"
        // server has its own limits: 10 connections and a 0-second interval.
        QCOMPARE(GetDateFormat(QStringLiteral("WHOIS.NIC.FR")), QStringLiteral("ddmm"));
        QCOMPARE(GetDateFormat(QStringLiteral("whois.kr")), QStringLiteral("mmdd"));
        QCOMPARE(GetMaxConnections(QStringLiteral("dns")), 10);
        QCOMPARE(GetIntervalSecs(QStringLiteral("DNS")), 0);
    }

    // A fresh profile's first query to a server with a built-in command line must already
    // carry it; restoring it leaves the user's other values of that server alone, and an
    // empty command line the user chose stays empty.
    void commandLineIsRestoredAloneAndOnlyWhenMissing()
    {
        test::TempRoots roots;
        const QString denic = QStringLiteral("whois.denic.de");
        WriteWhoisString(denic, WhoisValue::SearchToken, QStringLiteral("my own token"));
        WriteWhoisNumber(denic, WhoisValue::Port, 4343);
        // The restore fills only the missing command line. The custom token and the port 4343
        // stay.
        QCOMPARE(GetWhoisCommandLine(denic), QStringLiteral("-T dn"));
        QCOMPARE(ReadWhoisString(denic, WhoisValue::SearchToken), QStringLiteral("my own token"));
        QCOMPARE(GetWhoisPort(denic), 4343);
        QCOMPARE(ReadWhoisString(denic, WhoisValue::CommandLine), QStringLiteral("-T dn"));

        // An empty command line stored on purpose counts as present and is not restored. A server
        // without a built-in value gives an empty command line.
        WriteWhoisString(denic, WhoisValue::CommandLine, QString());
        QCOMPARE(GetWhoisCommandLine(denic), QString());
        QCOMPARE(GetWhoisCommandLine(QStringLiteral("whois.registrar.test")), QString());
    }

    void serverWithoutRowsKeepsFallbacks()
    {
        test::TempRoots roots;
        const QString s = QStringLiteral("whois.registrar.test");
        // The token is read twice, and the rows check below confirms that reading a server without
        // defaults writes nothing. The fallbacks are an empty token, 1 connection, 10 seconds,
        // port 43 and no date format.
        QCOMPARE(GetSearchToken(s), QString());
        QCOMPARE(GetSearchToken(s), QString());
        QCOMPARE(GetMaxConnections(s), 1);
        QCOMPARE(GetIntervalSecs(s), 10);
        QCOMPARE(GetWhoisPort(s), 43);
        QCOMPARE(GetDateFormat(s), QString());
        QVERIFY(!whoisTree().keys().contains(s)); // nothing was written for it
    }

    void clearingSearchTokenRestoresTheQueryRow()
    {
        test::TempRoots roots;
        const QString de = QStringLiteral("whois.denic.de");
        WriteWhoisNumber(de, WhoisValue::Port, 4343);
        WriteWhoisString(de, WhoisValue::CommandLine, QStringLiteral("custom"));
        // A stored empty search token counts as missing. Restoring it rewrites the whole query
        // row, which also replaces the custom port and command line.
        WriteWhoisString(de, WhoisValue::SearchToken, QString());
        QCOMPARE(GetSearchToken(de), QStringLiteral("{lf}Status: free|not found in database"));
        QCOMPARE(GetWhoisPort(de), 43);
        QCOMPARE(GetWhoisCommandLine(de), QStringLiteral("-T dn"));
    }

    void restoreAllWritesEveryRow()
    {
        test::TempRoots roots;
        // An empty server name makes each restore write the rows of every server that has built-in
        // defaults.
        RestoreCleanupDefaults(QString());
        RestoreQueryDefaults(QString());
        RestoreDateFormatDefaults(QString());
        QCOMPARE(ReadWhoisString(QStringLiteral("whois.nic.pro"), WhoisValue::CleanupToken1),
                 QStringLiteral("All rights reserved.  RegistryPro."));
        QCOMPARE(ReadWhoisString(QStringLiteral("whois.registry.in"), WhoisValue::CleanupToken1),
                 QStringLiteral("you agree to abide by this policy. "));
        QCOMPARE(ReadWhoisString(QStringLiteral("whois.dns.be"), WhoisValue::SearchToken),
                 QStringLiteral("Status:\tAVAILABLE|Status:      FREE"));
        QCOMPARE(ReadWhoisString(QStringLiteral("whois.nic.it"), WhoisValue::DateFormat), QStringLiteral("mmdd"));
    }

    void extractionTokensFallBackToBuiltIn()
    {
        test::TempRoots roots;
        const QString s = QStringLiteral("whois.registrar.test");
        // The built-in registrar list has no surrounding white space. A stored list replaces it
        // entirely.
        const QString builtIn = GetExtractionTokens(s, WhoisValue::RegistrarToken, BuiltInList::Registrar);
        QVERIFY(builtIn.startsWith(QStringLiteral("Registrar:{lf}   Name:")));
        QCOMPARE(builtIn, builtIn.trimmed());
        WriteWhoisString(s, WhoisValue::RegistrarToken, QStringLiteral("Sponsor:"));
        QCOMPARE(GetExtractionTokens(s, WhoisValue::RegistrarToken, BuiltInList::Registrar), QStringLiteral("Sponsor:"));
        // A stored list too long to read is treated as empty: the built-in list serves.
        WriteWhoisString(s, WhoisValue::RegistrarToken, QString(300, QLatin1Char('x')));
        QCOMPARE(GetExtractionTokens(s, WhoisValue::RegistrarToken, BuiltInList::Registrar), builtIn);
    }

    void registrarAliases()
    {
        test::TempRoots roots;
        const QString raw = QStringLiteral("GoDaddy.com, LLC");
        // Without an alias, the raw name comes back unchanged. Setting an empty alias removes the
        // alias again.
        QCOMPARE(GetRegistrarAlias(raw), raw);
        SetRegistrarAlias(raw, QStringLiteral("GoDaddy"));
        QCOMPARE(GetRegistrarAlias(raw), QStringLiteral("GoDaddy"));
        SetRegistrarAlias(raw, QString());
        QCOMPARE(GetRegistrarAlias(raw), raw);
    }

    void tldCheckList()
    {
        test::TempRoots roots;
        QStringList tlds;
        // There are 33 built-in check TLDs, beginning com, net, org, biz, info, aero and ending
        // with ws.
        QCOMPARE(LoadTldCheckList(tlds), 33);
        QCOMPARE(tlds.mid(0, 5), (QStringList{QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("org"),
                                              QStringLiteral("biz"), QStringLiteral("info")}));
        QCOMPARE(tlds.at(5), QStringLiteral("aero"));
        QCOMPARE(tlds.last(), QStringLiteral("ws"));

        // Saving trims the ends of the text but keeps the text otherwise as typed. Loading splits
        // on semicolons, commas, blanks, tabs and line ends and drops the empty entry between
        // ";;". It keeps each entry's case, and it puts COM, net and Info first in the order of
        // the built-in list and the others after them.
        SaveTldCheckList(QStringLiteral("  de;;Info, zz\r\n\tnet  com.au COM  "));
        QCOMPARE(ReadWhoisString(kTldListKey, QStringLiteral("User Append")),
                 QStringLiteral("de;;Info, zz\r\n\tnet  com.au COM"));
        QCOMPARE(LoadTldCheckList(tlds), 6);
        QCOMPARE(tlds, (QStringList{QStringLiteral("COM"), QStringLiteral("net"), QStringLiteral("Info"),
                                    QStringLiteral("com.au"), QStringLiteral("de"), QStringLiteral("zz")}));
    }

    void globalOverrides()
    {
        test::TempRoots roots;
        // -1 means no global override is set.
        QCOMPARE(GlobalWhoisMaxConnections(), -1);
        SetGlobalWhoisOverrides(20, 1);
        QCOMPARE(GlobalWhoisMaxConnections(), 20);
        QCOMPARE(GlobalWhoisIntervalSecs(), 1);
        // Overrides are reset at startup only when the setting is 1. With 0, the 20 connections
        // stay.
        Setting::ResetGlobalWhoisAtStartup.set(0);
        ResetGlobalWhoisOverridesAtStartup();
        QCOMPARE(GlobalWhoisMaxConnections(), 20);
        Setting::ResetGlobalWhoisAtStartup.set(1);
        ResetGlobalWhoisOverridesAtStartup();
        QCOMPARE(GlobalWhoisMaxConnections(), -1);
        QCOMPARE(GlobalWhoisIntervalSecs(), -1);
    }

    void editorValueNames()
    {
        // The editor offers 24 value names, with "Interval (secs)" at index 8. The whois server
        // token is not one of them.
        QCOMPARE(WhoisEditorValueNames().size(), 24);
        QCOMPARE(WhoisEditorValueNames().at(8), QStringLiteral("Interval (secs)"));
        QCOMPARE(WhoisEditorValueNames().last(), QStringLiteral("Admin Phone Token"));
        QVERIFY(!WhoisEditorValueNames().contains(WhoisValue::WhoisServerToken));
    }
};

QUINTOR_TEST(TestWhoisSettings)
#include "test_whois_settings.moc"
