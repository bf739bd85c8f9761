/*
 * Drives the input path that turns pasted text, generated word lists and imported files into
 * domain names, and checks that a CDomainFinderData and a CDomainManagerData receive the same
 * names and counts. Most tests create a test::TempRoots, then choose the IDN mode with setIdn,
 * then call AddDomainsText, AddNamesFromText, AddGeneratedList, AddNamesFromList or
 * ImportNamesFile and compare the stored names. They also compare the AddNamesResult counters and
 * the text built from them. A test::ProgressPrompt in scope scripts the progress dialog: it
 * records titles and positions and can cancel at a set step. Further tests cover SanitizeLabel,
 * CrossWithTlds, encoding detection in ReadTextFile, refusal of binary files, escaping of hidden
 * characters in reports, and the TLD tick states kept in the profile.
 */
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include "data/domain_table.h"
#include "lookup/domain_finder.h"
#include "names/domain_input.h"
#include "net/net_text.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quintor;

namespace {

// Two TLDs that most crossing cases use; each word yields its .com name and then its .net name, as
// the "each TLD in turn" row shows.
const QStringList kComNet{QStringLiteral("com"), QStringLiteral("net")};

// Writes 1 or 0 under Settings/"Enable IDN Support". Tests call it before adding names, because
// rows that differ only in this flag give different results.
void setIdn(bool on)
{
    writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Enable IDN Support"), on ? 1 : 0);
}

// Reads the Domain column row by row in table order, so a table can be compared with
// finder.records() as one QStringList.
QStringList domainsOf(const CDomainManagerData &table)
{
    QStringList names;
    for (int row = 0; row < table.GetSize(); ++row)
        names << table.GetText(row, Col::Domain);
    return names;
}

using test::ProgressPrompt;

} // namespace

// Qt Test class: each private slot is a test, and a slot named X_data adds rows that X runs once
// each, reading the columns back with QFETCH.
class TestDomainInput : public QObject
{
    Q_OBJECT

private slots:
    void addDomainsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tlds");
        QTest::addColumn<bool>("idn");
        QTest::addColumn<QStringList>("names");

        // Three forms in one text: a bare word crossed with both TLDs, a dotted name kept as
        // typed, and ".hello.", which after losing its outer dots is a bare word and is crossed
        // too; results follow the order of the tokens.
        QTest::newRow("word, dotted name and dotted word")
            << QStringLiteral("shop\nbest-deals.net\t.hello.") << kComNet << false
            << QStringList{QStringLiteral("shop.com"), QStringLiteral("shop.net"), QStringLiteral("best-deals.net"),
                           QStringLiteral("hello.com"), QStringLiteral("hello.net")};
        // Without IDN the accented word gives nothing rather than a cleaned "Caf.com"; with IDN it
        // is kept with its typed case.
        QTest::newRow("accent refused without IDN") << QStringLiteral("Caf\u00e9") << QStringList{QStringLiteral("com")}
                                                    << false << QStringList();
        QTest::newRow("accent kept with IDN") << QStringLiteral("Caf\u00e9") << QStringList{QStringLiteral("com")}
                                              << true << QStringList{QStringLiteral("Caf\u00e9.com")};
        QTest::newRow("outer hyphens") << QStringLiteral("--abc--") << QStringList{QStringLiteral("com")} << false
                                       << QStringList{QStringLiteral("abc.com")};
        // Any run of spaces, tabs and CR/LF counts as a single separator, so no empty tokens are
        // made.
        QTest::newRow("runs of separators")
            << QStringLiteral("  a \r\n\r\n\t b  ") << QStringList{QStringLiteral("org")} << false
            << QStringList{QStringLiteral("a.org"), QStringLiteral("b.org")};
        // With no TLDs ticked, bare words are dropped and only names that already contain a dot
        // remain.
        QTest::newRow("no TLDs: dotted names only") << QStringLiteral("shop best.net\r\nother") << QStringList()
                                                    << false << QStringList{QStringLiteral("best.net")};
        // Names holding characters a name cannot take are dropped whole: "é.com" without IDN and
        // "x!y.info" add nothing, so only ok.info remains.
        QTest::newRow("names that cleaning would change")
            << QStringLiteral("\u00e9.com x!y.info ok.info") << QStringList{QStringLiteral("com")} << false
            << QStringList{QStringLiteral("ok.info")};
        QTest::newRow("leading dot kept by IDN")
            << QStringLiteral("\u00e9.com") << QStringList() << true << QStringList{QStringLiteral("\u00e9.com")};
        // The scheme, the path and the "www" label are stripped from a pasted address, leaving the
        // host's registrable name.
        QTest::newRow("pasted web address") << QStringLiteral("http://www.example-site.test/page") << kComNet << false
                                            << QStringList{QStringLiteral("example-site.test")};
        // A 70,005-character name is refused even with IDN on, so the count is 0.
        QTest::newRow("name of 70,000 characters") << QString(70000, u'x') + QStringLiteral(".test") << kComNet << true
                                                   << QStringList();
        QTest::newRow("nothing left") << QStringLiteral("... --- ?!") << kComNet << false << QStringList();
        // shop.com, SHOP.com and shop.com compare equal when case is ignored, so a single entry,
        // "shop.com", remains.
        QTest::newRow("same name twice in any case")
            << QStringLiteral("shop SHOP shop.com") << QStringList{QStringLiteral("com")} << false
            << QStringList{QStringLiteral("shop.com")};
    }
    void addDomainsText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tlds);
        QFETCH(bool, idn);
        QFETCH(QStringList, names);

        test::TempRoots roots;
        setIdn(idn);
        CDomainFinderData finder;
        // The return value is the number of names actually added, and it must match for both
        // containers.
        QCOMPARE(AddDomainsText(text, tlds, finder), names.size());
        QCOMPARE(finder.records(), names);

        CDomainManagerData table;
        QCOMPARE(AddDomainsText(text, tlds, table), names.size());
        QCOMPARE(domainsOf(table), names);
    }

    // Every name is added as typed (outer punctuation, the parts of a web address around its
    // host and the host's labels under its registrable name aside) or refused as a whole: never
    // turned into another name.
    void cleaningNeverChangesAName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("idn");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("refused");

        // Each row lists what is added and what is refused; a refused entry shows the token
        // exactly as typed, whole web address included.
        QTest::newRow("web address") << QStringLiteral("http://www.example-site.test/page") << false
                                     << QStringList{QStringLiteral("example-site.test")} << QStringList();
        // User info, port, query and fragment are dropped and the scheme is matched without regard
        // to case; Shop.Example.test is reduced to Example.test and keeps its typed case.
        QTest::newRow("web address with user, port, query")
            << QStringLiteral("HTTPS://user:pw@Shop.Example.test:8443/a?b=c#d ftp://files.other.test") << false
            << QStringList{QStringLiteral("Example.test"), QStringLiteral("other.test")} << QStringList();
        // An address with an empty host, or with a host holding "_", is refused as a whole and not
        // stripped down to something else.
        QTest::newRow("web address without host") << QStringLiteral("http:///page") << false << QStringList()
                                                  << QStringList{QStringLiteral("http:///page")};
        QTest::newRow("web address with a bad host") << QStringLiteral("http://a_b.test/") << false << QStringList()
                                                     << QStringList{QStringLiteral("http://a_b.test/")};
        QTest::newRow("accent without IDN") << QStringLiteral("caf\u00e9.test") << false << QStringList()
                                            << QStringList{QStringLiteral("caf\u00e9.test")};
        QTest::newRow("accent with IDN") << QStringLiteral("caf\u00e9.test") << true
                                         << QStringList{QStringLiteral("caf\u00e9.test")} << QStringList();
        // Quotes, brackets, commas, semicolons, "!", angle brackets, curly quotes and a trailing
        // dot around a name are stripped; the name itself is kept.
        QTest::newRow("surrounding punctuation")
            << QStringLiteral("\"alpha.test\", (beta.test); 'gamma.test'! <delta.test> \u201cepsilon.test.\u201d")
            << false
            << QStringList{QStringLiteral("alpha.test"), QStringLiteral("beta.test"), QStringLiteral("gamma.test"),
                           QStringLiteral("delta.test"), QStringLiteral("epsilon.test")}
            << QStringList();
        // Punctuation inside a name is refused even with IDN on, including "@" and a ":80" port
        // that follows a bare name.
        QTest::newRow("punctuation inside") << QStringLiteral("a_b.test x!y.info mail@site.test host.test:80") << true
                                            << QStringList()
                                            << QStringList{QStringLiteral("a_b.test"), QStringLiteral("x!y.info"),
                                                           QStringLiteral("mail@site.test"),
                                                           QStringLiteral("host.test:80")};
        // With IDN on, a bidi override, a zero-width space, a no-break space and DEL are still
        // refused, while "é" is accepted.
        QTest::newRow("hidden characters with IDN")
            << QStringLiteral("bad\u202ename.test zero\u200bwidth.test no\u00a0break.test "
                              "del\u007f.test ok\u00e9.test")
            << true << QStringList{QStringLiteral("ok\u00e9.test")}
            << QStringList{QStringLiteral("bad\u202ename.test"), QStringLiteral("zero\u200bwidth.test"),
                           QStringLiteral("no\u00a0break.test"), QStringLiteral("del\u007f.test")};
        QTest::newRow("empty label") << QStringLiteral("a..test") << false << QStringList()
                                     << QStringList{QStringLiteral("a..test")};
        // With no TLDs, AddNamesFromText reports a bare word as refused; a token of only
        // punctuation is neither added nor refused.
        QTest::newRow("bare word, no TLD") << QStringLiteral("shop") << false << QStringList()
                                           << QStringList{QStringLiteral("shop")};
        QTest::newRow("only punctuation") << QStringLiteral("-- \"\" ... ,") << false << QStringList() << QStringList();
    }
    void cleaningNeverChangesAName()
    {
        QFETCH(QString, text);
        QFETCH(bool, idn);
        QFETCH(QStringList, added);
        QFETCH(QStringList, refused);

        test::TempRoots roots;
        setIdn(idn);
        CDomainFinderData finder;
        // The TLD list is empty, so only dotted names can be added.
        const AddNamesResult result = AddNamesFromText(text, {}, finder);
        QCOMPARE(finder.records(), added);
        QCOMPARE(result.added, added.size());
        QStringList refusedNames;
        for (const RefusedName &r : result.refusedNames) {
            refusedNames << r.name;
            // Each refusal must carry a non-empty reason.
            QVERIFY(!r.reason.isEmpty());
        }
        QCOMPARE(refusedNames, refused);
        QCOMPARE(result.refused, refused.size());

        CDomainManagerData table;
        QCOMPARE(AddNamesFromText(text, {}, table).added, added.size());
        QCOMPARE(domainsOf(table), added);
    }

    // A host is asked and kept as the name a registry holds: "www.sunrisebakery.com" would
    // otherwise be read "Available" by a registry that knows nothing of sub-domains.
    void hostsAreReducedToTheirRegistrableName()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        const AddNamesResult result = AddNamesFromText(
            QStringLiteral("https://www.sunrisebakery.com/menu shop.oakharbor.com SunriseBakery.com co.uk "
                           "me.blogspot.com x.com.br"),
            {}, finder);
        QCOMPARE(finder.records(), (QStringList{QStringLiteral("sunrisebakery.com"), QStringLiteral("oakharbor.com"),
                                                QStringLiteral("blogspot.com"), QStringLiteral("x.com.br")}));
        QCOMPARE(result.duplicates, 1);
        QCOMPARE(result.reduced, 3);
        QCOMPARE(result.refusedNames,
                 (QList<RefusedName>{{QStringLiteral("co.uk"), InputText::PublicSuffix.arg(QStringLiteral("co.uk"))}}));
        QCOMPARE(AddNamesSummary(result),
                 QStringLiteral("4 added, 1 already in the list, 1 refused; 3 reduced to their registrable names"));
        const QStringList details = RefusedNamesText(result).split(u'\n');
        QCOMPARE(details.size(), 4);
        QCOMPARE(details.at(1), QStringLiteral("www.sunrisebakery.com: reduced to its registrable name sunrisebakery.com"));

        // Words crossed with the ticked TLDs go through the same rule.
        CDomainManagerData table;
        // Crossing "co" with "co.uk" and "uk" gives co.co.uk plus the bare suffix co.uk, which is
        // refused; "shop" gives shop.uk and shop.co.uk, so the table ends with three names.
        const AddNamesResult crossed =
            AddNamesFromText(QStringLiteral("co shop"), {QStringLiteral("uk"), QStringLiteral("co.uk")}, table);
        QCOMPARE(domainsOf(table), (QStringList{QStringLiteral("co.co.uk"), QStringLiteral("shop.uk"),
                                                QStringLiteral("shop.co.uk")}));
        QCOMPARE(crossed.refused, 1); // "co.uk" itself
    }

    void refusalsSayWhy()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        // setIdn is not called, and "é" is refused here as needing IDN.
        const AddNamesResult result = AddNamesFromText(
            QStringLiteral("caf\u00e9.test a_b!c.test bad\u202e.test"), {}, finder);
        QCOMPARE(result.refusedNames,
                 (QList<RefusedName>{
                     {QStringLiteral("caf\u00e9.test"), InputText::NeedsIdn.arg(QStringLiteral("\"\u00e9\""))},
                     {QStringLiteral("a_b!c.test"), InputText::NotInName.arg(QStringLiteral("\"_\", \"!\""))},
                     {QStringLiteral("bad\u202e.test"), InputText::NotInName.arg(QStringLiteral("\"\\u202E\""))}}));
    }

    // Lengths are those of the name's ASCII form: an IDN label counts with its Punycode.
    void lengthLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("idn");
        QTest::addColumn<QString>("reason");

        const QString label63(63, u'a');
        // 63 ASCII characters per label is the limit, so one more "a" makes the label too long.
        QTest::newRow("label of 63") << label63 + QStringLiteral(".test") << false << QString();
        QTest::newRow("label of 64") << label63 + QStringLiteral("a.test") << false << InputText::LabelTooLong;
        // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253
        const QString name253 = label63 + u'.' + label63 + u'.' + label63 + u'.' + QString(61, u'b');
        QTest::newRow("name of 253") << name253 << false << QString();
        QTest::newRow("name of 254") << name253 + u'b' << false << InputText::NameTooLong.arg(254);
        // Without IDN a single 70,000-character label is reported by the length of the whole name
        // (70,000 + 5 = 70005); with IDN it is reported as a label that is too long.
        QTest::newRow("70,000 characters") << QString(70000, u'x') + QStringLiteral(".test") << false
                                           << InputText::NameTooLong.arg(70005);
        QTest::newRow("70,000 characters with IDN")
            << QString(70000, QChar(0x4E00)) + QStringLiteral(".test") << true << InputText::LabelTooLong;

        // Short in UTF-16, long in Punycode.
        QString wide;
        // Thirty CJK characters spaced 397 code points apart: only 30 UTF-16 units, yet their
        // Punycode form goes past 63 characters.
        for (int i = 0; i < 30; ++i)
            wide += QChar(0x4E00 + i * 397);
        QTest::newRow("IDN label long as Punycode") << wide + QStringLiteral(".test") << true << InputText::LabelTooLong;
        const QString fits = wide.left(8);
        QTest::newRow("IDN label that fits") << fits + QStringLiteral(".test") << true << QString();
        QString many = fits;
        for (int i = 0; i < 14; ++i)
            many += u'.' + fits;
        // Each of the 15 labels is "xn--" plus the Punycode of fits, and 14 dots join them; if the
        // Punycode were 10 characters long this would be 15 * 14 + 14 = 224.
        const qsizetype asciiLength = 15 * (4 + PunycodeEncode(fits).size()) + 14;
        QTest::newRow("IDN name long as ASCII") << many << true << InputText::NameTooLong.arg(asciiLength);
    }
    void lengthLimits()
    {
        QFETCH(QString, name);
        QFETCH(bool, idn);
        QFETCH(QString, reason);

        test::TempRoots roots;
        setIdn(idn);
        CDomainManagerData table;
        const AddNamesResult result = AddNamesFromText(name, {}, table);
        // An empty reason means the name must be accepted.
        if (reason.isEmpty()) {
            // Accepted whole; a name of many labels is then kept as its registrable name.
            QCOMPARE(table.GetSize(), 1);
            QVERIFY(name.endsWith(domainsOf(table).constFirst()));
            QCOMPARE(result.refused, 0);
            // A name with more than one dot, such as name253 with three, is stored as its
            // registrable tail and counts as one reduction.
            QCOMPARE(result.reduced, name.count(u'.') > 1 ? 1 : 0);
        } else {
            QCOMPARE(table.GetSize(), 0);
            QCOMPARE(result.refusedNames.size(), 1);
            QCOMPARE(result.refusedNames.at(0).reason, reason);
            // A refused name is held at no more than 300 characters, even for the 70,005-character
            // input.
            QVERIFY(result.refusedNames.at(0).name.size() <= 300);
        }
    }

    void lengthCountsTheTld()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        const QString word(60, u'w');
        // A 60-character word with "com" is 64 characters, which passes; with a 64-character TLD
        // the crossed name is refused as a whole, and the report names it in full.
        const AddNamesResult result = AddNamesFromText(word, {QStringLiteral("com"), QString(64, u't')}, finder);
        QCOMPARE(finder.records(), QStringList{word + QStringLiteral(".com")});
        QCOMPARE(result.refusedNames,
                 (QList<RefusedName>{{word + u'.' + QString(64, u't'), InputText::LabelTooLong}}));
    }

    void reportCountsAddedDuplicatesAndRefused()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        // shop.com is added first, so "SHOP.com" in the next batch is a duplicate that ignores
        // case, and the second new.com is one as well.
        AddDomainsText(QStringLiteral("shop.com"), {}, finder);
        const AddNamesResult result =
            AddNamesFromText(QStringLiteral("SHOP.com new.com new.com caf\u00e9.com x_y.com"), {}, finder);
        QCOMPARE(result.added, 1);
        QCOMPARE(result.duplicates, 2);
        QCOMPARE(result.refused, 2);
        QVERIFY(!result.cancelled);
        QCOMPARE(AddNamesSummary(result), QStringLiteral("1 added, 2 already in the list, 2 refused"));
        // Each refusal is one "name: reason" line, joined by newlines with no newline at the end;
        // an empty result gives an empty string.
        QCOMPARE(RefusedNamesText(result), QStringLiteral("caf\u00e9.com: ") +
                                               InputText::NeedsIdn.arg(QStringLiteral("\"\u00e9\"")) +
                                               QStringLiteral("\nx_y.com: ") +
                                               InputText::NotInName.arg(QStringLiteral("\"_\"")));
        QCOMPARE(RefusedNamesText(AddNamesResult{}), QString());
    }

    void reportShowsHiddenCharactersEscaped()
    {
        AddNamesResult result;
        // Only two names are kept while refused is kMaxRefusedKept + 3, so the closing line
        // reports the remainder (kMaxRefusedKept + 3) - 2 = kMaxRefusedKept + 1.
        result.refused = kMaxRefusedKept + 3;
        result.refusedNames = {{QStringLiteral("evil\u202etxt.exe\u001b[31m"), QStringLiteral("why")},
                               {QString(500, u'x'), QStringLiteral("long")}};
        const QString text = RefusedNamesText(result);
        QCOMPARE(text.split(u'\n').at(0), QStringLiteral("evil\\u202Etxt.exe\\u001B[31m: why"));
        // A 500-character name is cut to 80 characters followed by "...".
        QCOMPARE(text.split(u'\n').at(1), QString(80, u'x') + QStringLiteral("...: long"));
        QCOMPARE(text.split(u'\n').at(2), InputText::MoreRefused.arg(kMaxRefusedKept + 1));
        for (const QChar c : text)
            QVERIFY(c == u'\n' || !IsHiddenCharacter(c.unicode()));
    }

    void cancelledBatchSaysSo()
    {
        test::TempRoots roots;
        ProgressPrompt prompt;
        // ProgressPrompt is not passed to the call; with cancelAt set to 1 the batch stops after
        // one name, and the summary adds "(stopped before the end)".
        prompt.cancelAt = 1;
        CDomainFinderData finder;
        const AddNamesResult result = AddNamesFromText(QStringLiteral("one.com two.com three.com"), {}, finder);
        QVERIFY(result.cancelled);
        QCOMPARE(AddNamesSummary(result), QStringLiteral("1 added, 0 already in the list, 0 refused (stopped before the end)"));
    }

    void idnNameReachesLookupsEncoded()
    {
        test::TempRoots roots;
        setIdn(true);
        CDomainFinderData finder;
        AddDomainsText(QStringLiteral("Caf\u00e9"), {QStringLiteral("com")}, finder);
        QCOMPARE(finder.records(), QStringList{QStringLiteral("Caf\u00e9.com")});
        // The name is stored as typed with its accent and capital; EncodeIdnName gives the
        // lower-case Punycode form that lookups use.
        QCOMPARE(EncodeIdnName(finder.at(0)).ascii, QStringLiteral("xn--caf-dma.com"));
    }

    void targetsCountOnlyNewNames()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        // A finder that already holds one full record whose first field is shop.com.
        finder.setRecords({QStringLiteral("shop.com;;;NA;;;1700000000;;;-;;;raw;;;0;;;0;;;0;;;-;;;-;;;-;;;")});
        // SHOP.com is a duplicate of shop.com when case is ignored, so only SHOP.net is added, in
        // its typed case.
        QCOMPARE(AddDomainsText(QStringLiteral("SHOP"), kComNet, finder), 1);
        QCOMPARE(finder.size(), 2);
        QCOMPARE(finder.at(1), QStringLiteral("SHOP.net"));

        CDomainManagerData table;
        AddDomainsText(QStringLiteral("shop.com"), {}, table);
        QCOMPARE(AddDomainsText(QStringLiteral("Shop.com shop.net"), {}, table), 1);
        QCOMPARE(domainsOf(table), (QStringList{QStringLiteral("shop.com"), QStringLiteral("shop.net")}));
    }

    void generatedListIsCleanedAndCrossed()
    {
        test::TempRoots roots;
        CDomainFinderData finder;
        const QStringList names{QStringLiteral("Shop"), QStringLiteral("--x--"), QStringLiteral("best.net"),
                                QStringLiteral(".hello."), QStringLiteral("b\u00fccher")};
        // Five entries give four names: the hyphens and outer dots are trimmed away, bare words
        // are crossed with "com", and "bücher" yields nothing without IDN.
        QCOMPARE(AddGeneratedList(names, {QStringLiteral("com")}, finder), 4);
        QCOMPARE(finder.records(), (QStringList{QStringLiteral("Shop.com"), QStringLiteral("x.com"),
                                                QStringLiteral("best.net"), QStringLiteral("hello.com")}));
        CDomainManagerData table;
        // The same list with no TLDs and no cleaning adds only best.net; the other four are
        // refused, and "bücher" is refused last as needing IDN.
        const AddNamesResult result = AddNamesFromList(names, {}, table);
        QCOMPARE(result.added, 1);
        QCOMPARE(domainsOf(table), QStringList{QStringLiteral("best.net")});
        QCOMPARE(result.refused, 4);
        QCOMPARE(result.refusedNames.last(),
                 (RefusedName{QStringLiteral("b\u00fccher"), InputText::NeedsIdn.arg(QStringLiteral("\"\u00fc\""))}));
    }

    void progressAndQueueTimerFrameTheBatch()
    {
        test::TempRoots roots;
        ProgressPrompt prompt;
        QList<bool> timer;
        const QueueTimerHook hook = [&](bool running) { timer << running; };
        CDomainFinderData finder;

        // Empty input returns 0 without pausing the queue timer or opening the progress prompt.
        QCOMPARE(AddDomainsText(QString(), kComNet, finder, hook), 0);
        QCOMPARE(AddGeneratedList({}, kComNet, finder, hook), 0);
        QVERIFY(timer.isEmpty());
        QVERIFY(prompt.titles.isEmpty());

        QCOMPARE(AddDomainsText(QStringLiteral("one two"), kComNet, finder, hook), 4);
        // The hook is called with false before the batch and with true after it; the prompt gets
        // one title, its positions never go down, and the last one is 100.
        QCOMPARE(timer, (QList<bool>{false, true}));
        QCOMPARE(prompt.titles, QStringList{kAddingDomainsTitle});
        QCOMPARE(prompt.positions.last(), 100);
        QVERIFY(std::is_sorted(prompt.positions.begin(), prompt.positions.end()));
    }

    void cancelStopsAfterTheCurrentToken()
    {
        test::TempRoots roots;
        ProgressPrompt prompt;
        prompt.cancelAt = 1;
        CDomainFinderData finder;
        // Cancelling at step 1 still finishes the current token, so "one" gives both one.com and
        // one.net before the batch stops.
        QCOMPARE(AddDomainsText(QStringLiteral("one two three"), kComNet, finder), 2);
        QCOMPARE(finder.records(), (QStringList{QStringLiteral("one.com"), QStringLiteral("one.net")}));

        // positions is cleared before the second batch, which also stops after its first name.
        prompt.positions.clear();
        CDomainManagerData table;
        QCOMPARE(AddGeneratedList({QStringLiteral("a.com"), QStringLiteral("b.com")}, {}, table), 1);
    }

    void sanitizeLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");

        // Characters outside a name are removed, not changed: "é" is dropped, and the Kelvin sign
        // is not folded to "k".
        QTest::newRow("accent") << QStringLiteral("Caf\u00e9") << QStringLiteral("Caf");
        QTest::newRow("outer hyphens") << QStringLiteral("--abc--") << QStringLiteral("abc");
        QTest::newRow("punctuation") << QStringLiteral("a_b!c d") << QStringLiteral("abcd");
        // Hyphens are trimmed from the ends but dots are not: "-.-a-" loses its first and last
        // hyphen and keeps ".-a".
        QTest::newRow("dots stay") << QStringLiteral("-.-a-") << QStringLiteral(".-a");
        // Hyphens are trimmed after removal, so "é-x-é" becomes "-x-" and then "x".
        QTest::newRow("hyphens after removal") << QStringLiteral("\u00e9-x-\u00e9") << QStringLiteral("x");
        QTest::newRow("kelvin sign is no k") << QStringLiteral("\u212aey") << QStringLiteral("ey");
        QTest::newRow("plain") << QStringLiteral("Ab12-CD.com") << QStringLiteral("Ab12-CD.com");
        QTest::newRow("empty") << QString() << QString();
    }
    void sanitizeLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(SanitizeLabel(text), clean);
    }

    void crossWithTlds_data()
    {
        QTest::addColumn<QStringList>("tlds");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("out");

        // The output is sorted without regard to case, and a dotted name passes through uncrossed.
        QTest::newRow("sorted without regard to case")
            << QStringList{QStringLiteral("com")}
            << QStringList{QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta.org")}
            << QStringList{QStringLiteral("Alpha.com"), QStringLiteral("beta.org"), QStringLiteral("zeta.com")};
        // Shop.com, shop.com and SHOP.com compare equal ignoring case, and the last of them,
        // SHOP.com, is the one kept.
        QTest::newRow("later of equal names stays")
            << QStringList{QStringLiteral("com")}
            << QStringList{QStringLiteral("Shop"), QStringLiteral("shop"), QStringLiteral("SHOP.com")}
            << QStringList{QStringLiteral("SHOP.com")};
        QTest::newRow("each TLD in turn") << kComNet << QStringList{QStringLiteral("b"), QStringLiteral("a")}
                                          << QStringList{QStringLiteral("a.com"), QStringLiteral("a.net"),
                                                         QStringLiteral("b.com"), QStringLiteral("b.net")};
        // ".hidden" is dropped for its leading dot; "éé" and "--" clean down to nothing and are
        // dropped.
        QTest::newRow("leading dot and empty names dropped")
            << kComNet << QStringList{QStringLiteral(".hidden"), QStringLiteral("\u00e9\u00e9"), QStringLiteral("--")}
            << QStringList();
        // With no TLDs a bare word is dropped, but a dotted name is cleaned, so "Café.de" becomes
        // "Caf.de".
        QTest::newRow("no TLDs") << QStringList() << QStringList{QStringLiteral("word"), QStringLiteral("Caf\u00e9.de")}
                                 << QStringList{QStringLiteral("Caf.de")};
    }
    void crossWithTlds()
    {
        QFETCH(QStringList, tlds);
        QFETCH(QStringList, names);
        QFETCH(QStringList, out);

        // result starts with an entry so the test can show that the output replaces the list
        // rather than being appended to it.
        QStringList result{QStringLiteral("left over")};
        QCOMPARE(CrossWithTlds(tlds, names, result), out.size());
        QCOMPARE(result, out);
    }

    void readTextFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        // Bytes with no BOM that are not valid UTF-8 are read as Windows-1252, so 0x80 becomes the
        // euro sign.
        QTest::newRow("Windows-1252 without mark") << QByteArray("Caf\xe9\r\nna\xefve.com\r\n\x80uro")
                                                   << QStringLiteral("Caf\u00e9\r\nna\u00efve.com\r\n\u20acuro");
        // The explicit length keeps the embedded NUL bytes, which a char-pointer constructor would
        // stop at.
        QTest::newRow("UTF-16LE after FF FE") << QByteArray("\xff\xfe"
                                                            "C\0a\0f\0\xe9\0\r\0\n\0\xac\x20",
                                                            16)
                                              << QStringLiteral("Caf\u00e9\r\n\u20ac");
        QTest::newRow("valid UTF-8") << QByteArray("Caf\xc3\xa9.com") << QStringLiteral("Caf\u00e9.com");
        // UTF-16 without a BOM is recognised in both byte orders from the layout of its bytes.
        QTest::newRow("UTF-16LE without mark") << QByteArray("a\0.\0b\0\r\0\n\0\xe9\0", 12)
                                               << QStringLiteral("a.b\r\n\u00e9");
        QTest::newRow("UTF-16BE after FE FF") << QByteArray("\xfe\xff\0a\0.\0b", 8) << QStringLiteral("a.b");
        QTest::newRow("UTF-16BE without mark") << QByteArray("\0a\0.\0b", 6) << QStringLiteral("a.b");
        // The literal is split after "\x01" because "b" is a hex digit and would otherwise be read
        // as part of the escape; a few control characters do not make the file count as binary.
        QTest::newRow("a few form feeds") << QByteArray("a.com\f\x01"
                                                                  "b.com\r\nc.com\r\n") << QStringLiteral("a.com\f\u0001b.com\r\nc.com\r\n");
        // An empty file reads as empty text and still sets ok to true.
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void readTextFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        bool ok = false;
        QCOMPARE(ReadTextFile(path, &ok), text);
        QVERIFY(ok);
    }

    void missingFileReadsNothing()
    {
        QTemporaryDir dir;
        // ok starts as true, so the check shows that a missing file and a folder both set it to
        // false.
        bool ok = true;
        QVERIFY(ReadTextFile(dir.filePath(QStringLiteral("absent.txt")), &ok).isEmpty());
        QVERIFY(!ok);
        QVERIFY(ReadTextFile(dir.path(), &ok).isEmpty()); // a folder is no text file
        QVERIFY(!ok);
    }

    // A binary file picked by mistake is refused whole instead of adding its byte runs as names.
    void filesThatAreNoTextAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        // The literal is split after "\x7f" because "E" and "F" are hex digits, and the length of
        // 24 keeps the NUL bytes.
        QByteArray elf("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24);
        static const char strings[] = "libc.so.6\0puts\0GLIBC_2.2.5\0example.com\0";
        // sizeof minus one drops the terminator but keeps the inner NULs; "example.com" inside
        // must not be added as a name.
        elf += QByteArray(strings, sizeof strings - 1);
        QTest::newRow("NUL bytes") << elf;
        QByteArray controls;
        for (int i = 0; i < 40; ++i)
            controls += "\x01\x02\x03\x1b\x7f" "a.com ";
        QTest::newRow("mostly control bytes") << controls;
        // With the BOM this decodes to "a", NUL, "b", NUL, and NUL characters make the file
        // binary.
        QTest::newRow("UTF-16 with NUL characters") << QByteArray("\xff\xfe" "a\0\0\0b\0\0\0", 10);
    }
    void filesThatAreNoTextAreRefused()
    {
        QFETCH(QByteArray, bytes);

        test::TempRoots roots;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        bool ok = true;
        QVERIFY(ReadTextFile(path, &ok).isEmpty());
        QVERIFY(!ok);
        CDomainFinderData finder;
        const AddNamesResult result = ImportNamesFile(path, finder);
        QCOMPARE(result.error, InputText::NotText.arg(path));
        // When error is set, the summary is the error text alone.
        QCOMPARE(AddNamesSummary(result), result.error);
        QVERIFY(finder.isEmpty());
        QCOMPARE(result.added + result.refused, 0);
    }

    void unreadableFileIsReported()
    {
        test::TempRoots roots;
        QTemporaryDir dir;
        CDomainManagerData table;
        const QString path = dir.filePath(QStringLiteral("absent\u202e.txt"));
        const AddNamesResult result = ImportNamesFile(path, table);
        QCOMPARE(result.error, InputText::CannotRead.arg(dir.filePath(QStringLiteral("absent\\u202E.txt"))));
        QCOMPARE(table.GetSize(), 0);
    }

    void importedFileAddsOnlyDottedLines()
    {
        test::TempRoots roots;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("import.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString content = QStringLiteral("lanternfish.com\r\nword\r\nzur\u00fcck.de\r\n");
        // A FF FE mark followed by the raw UTF-16 units of content.
        file.write("\xff\xfe", 2);
        file.write(reinterpret_cast<const char *>(content.utf16()), content.size() * 2);
        file.close();

        CDomainManagerData table;
        // Imported lines are not crossed with TLDs: "word" is refused with NoTld and "zurück.de"
        // as needing IDN.
        const AddNamesResult result = ImportNamesFile(path, table);
        QCOMPARE(result.added, 1);
        QCOMPARE(domainsOf(table), QStringList{QStringLiteral("lanternfish.com")});
        QCOMPARE(result.refusedNames,
                 (QList<RefusedName>{{QStringLiteral("word"), InputText::NoTld},
                                     {QStringLiteral("zur\u00fcck.de"), InputText::NeedsIdn.arg(QStringLiteral("\"\u00fc\""))}}));
    }

    void tldChecksPersistInTheProfile()
    {
        test::TempRoots roots;
        // The list is saved from a space-separated string; TldCheckStates returns it as com, net,
        // org, co.uk, uk, with nothing ticked.
        SaveTldCheckList(QStringLiteral("uk net com co.uk org"));
        QList<TldCheck> states = TldCheckStates();
        QCOMPARE(states.size(), 5);
        const QStringList order{QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("org"),
                                QStringLiteral("co.uk"), QStringLiteral("uk")};
        for (int i = 0; i < states.size(); ++i) {
            QCOMPARE(states[i].tld, order[i]);
            QVERIFY(!states[i].checked);
        }
        QVERIFY(CheckedTlds().isEmpty());

        states[3].checked = true;
        states[0].checked = true;
        // GetCheckedTlds returns the ticked TLDs in list order and also saves the states, since
        // TldCheckStates and CheckedTlds match them afterwards.
        QCOMPARE(GetCheckedTlds(states), (QStringList{QStringLiteral("com"), QStringLiteral("co.uk")}));
        QCOMPARE(TldCheckStates(), states);
        QCOMPARE(CheckedTlds(), (QStringList{QStringLiteral("com"), QStringLiteral("co.uk")}));
        // A tick is stored as 1 under TLDs/<tld>, and an unticked TLD still has a key holding 0;
        // the fallback of 1 shows that the 0 was stored.
        QCOMPARE(profileInt(QStringLiteral("TLDs"), QStringLiteral("co.uk"), 0), 1);
        QVERIFY(profile().hasValue(QStringLiteral("TLDs"), QStringLiteral("org")));
        QCOMPARE(profileInt(QStringLiteral("TLDs"), QStringLiteral("org"), 1), 0);

        states[0].checked = false;
        // SaveTldChecks persists the states too, so clearing com leaves only co.uk.
        SaveTldChecks(states);
        QCOMPARE(CheckedTlds(), QStringList{QStringLiteral("co.uk")});
    }

    void addDomainsDialogNeedsTldsForWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tlds");
        QTest::addColumn<QString>("message");

        // The warning appears only for words with no TLD ticked; a single dotted name in the text,
        // empty text, or one ticked TLD is enough to avoid it.
        QTest::newRow("word, no TLD") << QStringLiteral("shop") << QStringList() << kSelectTldsMessage;
        QTest::newRow("text with a dot") << QStringLiteral("shop\nbest.net") << QStringList() << QString();
        QTest::newRow("empty text") << QString() << QStringList() << QString();
        QTest::newRow("word with TLD") << QStringLiteral("shop") << QStringList{QStringLiteral("com")} << QString();
    }
    void addDomainsDialogNeedsTldsForWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tlds);
        QFETCH(QString, message);
        QCOMPARE(CheckAddDomainsInput(text, tlds), message);
    }
};

QUINTOR_TEST(TestDomainInput)
#include "test_domain_input.moc"
