/*
 * Tests the shipped TLD table and RDAP bootstrap, the parsers for tab-separated table files and
 * JSON snapshots, the update path that lays a user's snapshot or bootstrap over the built-in data,
 * and public suffix classification. Lookups go through TldTable::find and forDomain. The update
 * tests call UpdateUserTldTableFrom or UpdateUserRdapBootstrapFrom and then read the merged result
 * back through CurrentTldTable or CurrentRdapBootstrap. Those tests create a test::TempRoots first
 * and keep it for the whole test, so the user copy they write is the one read back afterwards.
 */
#include "temp_roots.h"
#include "test_main.h"

#include "net/public_suffix.h"
#include "net/rdap_bootstrap.h"
#include "net/tld_table.h"
#include "platform/settings_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quintor;

namespace {

// Writes bytes into a file inside the temporary folder and returns its path. The path is returned
// even when opening fails, so a write problem shows up later as a refused update rather than here.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

class TestTldTable : public QObject
{
    Q_OBJECT

private slots:
    // Spot checks of the shipped table: gTLDs, ccTLDs, IDN TLDs, RDAP services from outside
    // IANA's bootstrap, and a TLD with no public service at all.
    void bundledTableKnowsTodaysTlds_data()
    {
        QTest::addColumn<QString>("tld");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("whois");
        QTest::addColumn<QString>("rdap");
        // outsideBootstrap says whether the entry records a source for its RDAP service; an empty
        // rdap column means the TLD has no RDAP service in the table.
        QTest::addColumn<bool>("outsideBootstrap");
        QTest::newRow("com") << "com" << "generic" << "whois.verisign-grs.com" << "https://rdap.verisign.com/com/v1/" << false;
        QTest::newRow("dev") << "dev" << "generic" << "whois.nic.google" << "https://www.registry.google/rdap/" << false;
        QTest::newRow("xyz") << "xyz" << "generic" << "whois.nic.xyz" << "https://rdap.centralnic.com/xyz/" << false;
        QTest::newRow("br") << "br" << "country-code" << "whois.registro.br" << "https://rdap.registro.br/" << false;
        QTest::newRow("ai, whois only") << "ai" << "country-code" << "whois.nic.ai" << "" << false;
        QTest::newRow("io, RDAP outside bootstrap")
            << "io" << "country-code" << "whois.nic.io" << "https://rdap.identitydigital.services/rdap/" << true;
        QTest::newRow("de, RDAP outside bootstrap")
            << "de" << "country-code" << "whois.denic.de" << "https://rdap.denic.de/" << true;
        QTest::newRow("IDN ccTLD") << "xn--p1ai" << "country-code" << "whois.tcinet.ru" << "" << false;
        // find folds letter case and drops a leading dot, so ".COM" reaches the same entry as
        // "com".
        QTest::newRow("upper case, leading dot") << ".COM" << "generic" << "whois.verisign-grs.com"
                                                 << "https://rdap.verisign.com/com/v1/" << false;
        // A sponsored TLD whose RDAP service is outside the bootstrap, so its rdapSource is filled
        // just as it is for io and de.
        QTest::newRow("sponsored, RDAP the program listed before")
            << "aero" << "sponsored" << "whois.aero" << "https://rdap.identitydigital.services/rdap/" << true;
        QTest::newRow("infrastructure") << "arpa" << "infrastructure" << "whois.iana.org" << "" << false;
    }
    void bundledTableKnowsTodaysTlds()
    {
        QFETCH(QString, tld);
        QFETCH(QString, kind);
        QFETCH(QString, whois);
        QFETCH(QString, rdap);
        QFETCH(bool, outsideBootstrap);
        // A null entry fails here, before the field checks below would dereference it.
        const TldEntry *e = BundledTldTable().find(tld);
        QVERIFY(e);
        QCOMPARE(TldKindName(e->kind), kind);
        QCOMPARE(e->whoisHost, whois);
        QCOMPARE(e->rdapBase, rdap);
        // rdapSource is compared only for emptiness; its text is not checked.
        QCOMPARE(!e->rdapSource.isEmpty(), outsideBootstrap);
    }

    void bundledTableCoversTheRootZone()
    {
        const TldTable &t = BundledTldTable();
        // The size is printed in the failure message so a shrunken table shows how far it fell
        // below 1400.
        QVERIFY2(t.size() > 1400, qPrintable(QString::number(t.size())));
        int served = 0;
        for (const TldEntry &e : t.entries())
            served += !e.whoisHost.isEmpty() || !e.rdapBase.isEmpty();
        QVERIFY2(served > 1400, qPrintable(QString::number(served)));
        QCOMPARE(t.find(u"zz"), nullptr);
        // forDomain picks the entry for the last label, so "shop.example.com.br" gives "br" and
        // not "com".
        QCOMPARE(t.forDomain(u"shop.example.com.br")->tld, QStringLiteral("br"));
        // Pointers are compared, so a trailing dot must lead to the very entry find returns for
        // "com".
        QCOMPARE(t.forDomain(u"example.com."), t.find(u"com"));
        // The built-in RDAP list is the table's, with the services outside IANA's bootstrap.
        RdapBootstrap bootstrap;
        QString error;
        QVERIFY2(bootstrap.parse(BundledRdapBootstrap(), error), qPrintable(error));
        QVERIFY(bootstrap.size() > 1200);
        // io is outside IANA's bootstrap, yet the bundled bootstrap resolves it, so the table's
        // extra services are merged in.
        QCOMPARE(bootstrap.baseUrlFor(QStringLiteral("x.io")), QStringLiteral("https://rdap.identitydigital.services/rdap/"));
        // ai has only a whois host in the table, so the bootstrap has no RDAP URL for it.
        QCOMPARE(bootstrap.baseUrlFor(QStringLiteral("x.ai")), QString());
    }

    void badTableFilesAreRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // Each row gives only the start of the expected error, so the rest of the message may name
        // the line or field.
        QTest::newRow("empty") << QByteArray("# only a comment\n") << "no TLD is listed";
        QTest::newRow("too few fields") << QByteArray("com\tgeneric\n") << "line 1 is not";
        QTest::newRow("unknown kind") << QByteArray("com\tweird\twhois.x\t\t\n") << "line 1 is not";
        QTest::newRow("not a label") << QByteArray("co m\tgeneric\twhois.x\t\t\n") << "line 1 is not";
        QTest::newRow("blank in host") << QByteArray("# c\ncom\tgeneric\twhois x\t\t\n") << "line 2 has";
        QTest::newRow("file scheme") << QByteArray("com\tgeneric\t\tfile:///etc/\t\n") << "line 1 has";
    }
    void badTableFilesAreRefusedWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        TldTable t;
        QString why;
        // A good one-entry table is loaded first so that the failed parse below can be seen to
        // leave it in place.
        QVERIFY(t.parseTable("com\tgeneric\twhois.a\thttps://r.a/\t\n", why));
        QVERIFY(!t.parseTable(bytes, why));
        QVERIFY2(why.startsWith(error), qPrintable(why));
        // A refused file, even one whose first lines are valid, must not replace or add to the
        // table.
        QCOMPARE(t.size(), 1); // unchanged
    }

    // The three forms a snapshot comes in, and the table's own form read back.
    void snapshotFormsReadAlike()
    {
        // alpha lists two whois hosts and two RDAP URLs, one http and one https, so the snapshot
        // parser must choose between them; beta lists none.
        const QByteArray one = "{\"tld\":\"alpha\",\"type\":\"cctld\",\"whoisServer\":[\"whois.shared.test\",\"whois.nic.alpha\"]," "\"rdapServers\":[\"http://r.alpha/domain/\",\"https://r.alpha/domain/\"]}";
        const QByteArray two = "{\"tld\":\"beta\",\"type\":\"generic\",\"whoisServer\":[],\"rdapServers\":[]}";
        // The same records as a single object, as an array, and as an object keyed by TLD. The
        // first form holds only alpha, so table sizes differ between forms.
        const QList<QByteArray> forms{one, '[' + one + ',' + two + ']', "{\"alpha\":" + one + ",\"beta\":" + two + '}'};
        for (const QByteArray &form : forms) {
            TldTable t;
            QString error;
            QVERIFY2(t.parseSnapshot(form, error), qPrintable(error));
            const TldEntry *a = t.find(u"alpha");
            QVERIFY(a);
            QCOMPARE(a->kind, TldKind::CountryCode);
            QCOMPARE(a->whoisHost, QStringLiteral("whois.nic.alpha")); // the registry's own host wins
            QCOMPARE(a->rdapBase, QStringLiteral("https://r.alpha/"));
            TldTable again;
            // Writing with toTableBytes and reading back with parseTable must keep both the
            // entries and the chosen RDAP base.
            QVERIFY2(again.parseTable(t.toTableBytes(), error), qPrintable(error));
            QCOMPARE(again.find(u"alpha")->rdapBase, a->rdapBase);
            QCOMPARE(again.size(), t.size());
        }
        TldTable t;
        QString error;
        QVERIFY(!t.parseSnapshot("{\"tld\": 5", error));
        QVERIFY(error.startsWith(QStringLiteral("not JSON")));
        // Two records are read: one whose TLD contains a blank and one that is not an object.
        // Neither yields a TLD, so the whole snapshot is refused with a count of 2.
        QVERIFY(!t.parseSnapshot("[{\"tld\":\"a b\"}, 3]", error));
        QCOMPARE(error, QStringLiteral("none of its 2 records names a TLD"));
    }

    // update-tlds: the snapshot's whois hosts take the place of the built-in ones, RDAP stays,
    // new TLDs are added; a bad file changes nothing.
    void userWhoisHostsLieOverTheBuiltInOnes()
    {
        test::TempRoots roots;
        QTemporaryDir dir;
        // Keyed form: io gets a new whois host and a different RDAP URL, and newtld is not in the
        // built-in table at all.
        const QString good = writeFile(dir, QStringLiteral("whoisservers.json"), "{" "\"io\": {\"tld\":\"io\",\"type\":\"cctld\",\"whoisServer\":[\"whois.new-io.test\"],\"rdapServers\":[\"https://other.test/domain/\"]}," "\"newtld\": {\"tld\":\"newtld\",\"type\":\"generic\",\"whoisServer\":[\"whois.nic.newtld\"],\"rdapServers\":[]}}");
        const TldTableUpdate update = UpdateUserTldTableFrom(good);
        QVERIFY2(update.ok, qPrintable(update.message));
        QCOMPARE(update.tlds, 2);
        // Both TLDs count as changed: io because its whois host differs, newtld because it is new.
        QCOMPARE(update.changed, 2);
        auto table = CurrentTldTable();
        QCOMPARE(table->find(u"io")->whoisHost, QStringLiteral("whois.new-io.test"));
        // The snapshot's RDAP URL for io is ignored; the built-in service stays.
        QCOMPARE(table->find(u"io")->rdapBase, QStringLiteral("https://rdap.identitydigital.services/rdap/"));
        QCOMPARE(table->find(u"newtld")->whoisHost, QStringLiteral("whois.nic.newtld"));
        // TLDs missing from the snapshot keep their built-in whois hosts.
        QCOMPARE(table->find(u"com")->whoisHost, QStringLiteral("whois.verisign-grs.com"));

        const QString bad = writeFile(dir, QStringLiteral("bad.json"), "<html>");
        const TldTableUpdate refused = UpdateUserTldTableFrom(bad);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.message.contains(QStringLiteral("is not a TLD snapshot")), qPrintable(refused.message));
        // The refused file leaves the earlier user update in force.
        QCOMPARE(CurrentTldTable()->find(u"io")->whoisHost, QStringLiteral("whois.new-io.test"));
        QVERIFY(!UpdateUserTldTableFrom(dir.path()).ok); // a folder

        // A damaged user copy falls back to the built-in hosts.
        QFile file(UserTldTablePath());
        // The user copy is overwritten in place, and CurrentTldTable, called again afterwards,
        // must not fail on it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("garbage\n");
        file.close();
        QCOMPARE(CurrentTldTable()->find(u"io")->whoisHost, QStringLiteral("whois.nic.io"));
    }

    // A downloaded IANA bootstrap lacks the services run outside it; they are laid over it.
    void downloadedBootstrapKeepsServicesOutsideIt()
    {
        test::TempRoots roots;
        QTemporaryDir dir;
        const QString path = writeFile(
            dir, QStringLiteral("dns.json"),
            "{\"services\":[[[\"com\"],[\"https://rdap.example.test/com/\"]],[[\"io\"],[\"https://wrong.test/\"]]]}");
        // The file lists com and io, with a different URL for io than the built-in one.
        const RdapBootstrapUpdate update = UpdateUserRdapBootstrapFrom(path);
        QVERIFY2(update.ok, qPrintable(update.message));
        const RdapBootstrap b = CurrentRdapBootstrap();
        QCOMPARE(b.baseUrlFor(QStringLiteral("x.com")), QStringLiteral("https://rdap.example.test/com/"));
        // The file's URL for io gives way to the service kept outside the bootstrap.
        QCOMPARE(b.baseUrlFor(QStringLiteral("x.io")), QStringLiteral("https://rdap.identitydigital.services/rdap/"));
        // de is not in the file at all but still resolves, because the outside services are added
        // to whatever the user's file holds.
        QCOMPARE(b.baseUrlFor(QStringLiteral("x.de")), QStringLiteral("https://rdap.denic.de/"));
        QCOMPARE(b.baseUrlFor(QStringLiteral("x.dev")), QString()); // the user's file rules the rest
    }
};

class TestPublicSuffix : public QObject
{
    Q_OBJECT

private slots:
    void registrableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("registrable");
        QTest::addColumn<QString>("suffix");
        // Kinds go into the data table as ints and are compared as ints in registrableNames.
        const int reg = int(RegistrableName::Kind::Registrable);
        const int sub = int(RegistrableName::Kind::SubDomain);
        const int ps = int(RegistrableName::Kind::PublicSuffix);
        QTest::newRow("plain") << "example.com" << reg << "example.com" << "com";
        QTest::newRow("www") << "www.example.com" << sub << "example.com" << "com";
        QTest::newRow("two-label suffix") << "shop.example.co.uk" << sub << "example.co.uk" << "co.uk";
        QTest::newRow("under a two-label suffix") << "example.co.uk" << reg << "example.co.uk" << "co.uk";
        QTest::newRow("com.br") << "x.com.br" << reg << "x.com.br" << "com.br";
        QTest::newRow("co.jp") << "a.b.x.co.jp" << sub << "x.co.jp" << "co.jp";
        QTest::newRow("ac.nz") << "x.ac.nz" << reg << "x.ac.nz" << "ac.nz";
        // A name that is itself a public suffix has no registrable part, so registrable is empty.
        QTest::newRow("suffix alone") << "co.uk" << ps << "" << "co.uk";
        QTest::newRow("TLD alone") << "com" << ps << "" << "com";
        // Names under a company's suffix are that company's, not registrable.
        QTest::newRow("private section") << "me.blogspot.com" << sub << "blogspot.com" << "com";
        QTest::newRow("private github.io") << "a.b.github.io" << sub << "github.io" << "io";
        // The registrable part keeps the caller's letter case, while the suffix comes back in
        // lower case.
        QTest::newRow("upper case kept") << "WWW.Example.CO.UK" << sub << "Example.CO.UK" << "co.uk";
        QTest::newRow("trailing dot") << "www.example.com." << sub << "example.com" << "com";
        QTest::newRow("unknown TLD") << "www.taken.test" << sub << "taken.test" << "test";
        QTest::newRow("IDN TLD, ASCII form") << "www.xn--e1afmkfd.xn--p1ai" << sub << "xn--e1afmkfd.xn--p1ai"
                                             << "xn--p1ai";
        // A Unicode name is answered in Unicode form, not converted to the xn-- form of the row
        // above.
        QTest::newRow("IDN TLD, Unicode form") << QStringLiteral("www.\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444")
                                               << sub << QStringLiteral("\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444")
                                               << QStringLiteral("\u0440\u0444");
        // Wildcard rules and their exceptions.
        QTest::newRow("wildcard") << "a.b.ck" << reg << "a.b.ck" << "b.ck";
        QTest::newRow("wildcard exception") << "x.www.ck" << sub << "www.ck" << "ck";
    }
    void registrableNames()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, registrable);
        QFETCH(QString, suffix);
        const RegistrableName r = ClassifyRegistrableName(name);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.registrable, registrable);
        QCOMPARE(r.publicSuffix, suffix);
    }
};

QUINTOR_TEST(TestTldTable)
QUINTOR_TEST(TestPublicSuffix)
#include "test_tld_table.moc"
