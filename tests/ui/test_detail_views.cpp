/*
 * Checks the detail panes against a document built in each test: the raw whois view for portfolio
 * rows and finder names, the offers bar with its buy and help links, the quick help pane and its
 * topic parser, and the date picker that marks expiry days. Most tests set up a TempRoots first,
 * then write settings, whois servers or document rows, and read back the pane's text or state. The
 * helpers fill rows in one batch, so row numbers follow the order of the names.
 */
#include "temp_roots.h"
#include "test_main.h"

#include "data/document.h"
#include "lookup/raw_whois.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/detail_views.h"
#include "whois/whois_settings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QUrlQuery>

using namespace quintor;

namespace {

// Both names sit under the test TLD, which useTestServer points at its own server.
const QString kAlpha = QStringLiteral("alpha.test");
const QString kBeta = QStringLiteral("beta.test");

// A server of its own for the test TLD, with no clean-up tokens: answers are only trimmed.
void useTestServer()
{
    SetTldWhoisServer(QStringLiteral("test"), QStringLiteral("whois.registry.test"));
}

// Rows get numbers 0, 1, ... in list order; the SetDate calls below depend on that.
void addDomains(CDomainManagerData &table, const QStringList &names)
{
    table.BeginAddDomains();
    for (const QString &name : names)
        table.AddDomain(name);
    table.EndAddDomains();
}

void setWhois(CVelmarDoc &doc, const QString &domain, const QString &registry, const QString &registrar)
{
    // Each write takes its own edit on the row found for the domain.
    const int row = doc.domains().FindDomainRow(domain);
    doc.edit().domains().SetString(row, Col::RegistryWhois, registry);
    doc.edit().domains().SetString(row, Col::RegistrarWhois, registrar);
}

// A finder record with all twelve fields; raw is the stored raw whois text.
QString finderRecord(const QString &name, const QString &status, const QString &raw)
{
    // Fields are joined with ";;;": name first, status second, raw text fifth; the rest are fixed
    // values.
    return QStringList{name,
                       status,
                       QStringLiteral("0"),
                       QStringLiteral("whois.registry.test"),
                       raw,
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       QStringLiteral("-"),
                       QStringLiteral("-"),
                       QStringLiteral("-"),
                       QString()}
        .join(QStringLiteral(";;;"));
}

double oleDay(int year, int month, int day, int hour = 0)
{
    // The hour lets two times fall on the same day.
    return OleDateTime::fromYmdHms(year, month, day, hour).value;
}

bool isBold(const CDatePickerPane &pane, const QDate &date)
{
    // A marked day is drawn bold, so the weight shows what the month page marks.
    return pane.dateTextFormat(date).fontWeight() == QFont::Bold;
}

} // namespace

class TestDetailViews : public QObject
{
    Q_OBJECT

private slots:
    void rawWhoisPaneShowsTheJoinedAnswers_data()
    {
        QTest::addColumn<int>("appendName");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("name not appended") << 0 << QString();
        // With the setting on, a header line naming the domain and a blank line come before the
        // answers.
        QTest::newRow("name appended") << 1 << QStringLiteral("[Raw Whois Data For: alpha.test]\n\n");
    }

    void rawWhoisPaneShowsTheJoinedAnswers()
    {
        QFETCH(int, appendName);
        QFETCH(QString, prefix);
        test::TempRoots roots;
        useTestServer();
        Setting::AppendDomainName.set(appendName);
        CVelmarDoc doc;
        addDomains(doc.edit().domains(), {kAlpha, kBeta});
        // Leading spaces, CRLF line ends and trailing blank lines are given so the expected text
        // shows each part trimmed, line ends turned into LF, and the two parts joined by a blank
        // line, a dash rule and a blank line.
        setWhois(doc, kAlpha, QStringLiteral("  Registry part\r\n"), QStringLiteral("Registrar part\r\n\r\n"));

        CRawWhoisDataView view;
        QVERIFY(view.isReadOnly());
        view.ShowDomain(doc, kAlpha);
        QCOMPARE(view.toPlainText(), prefix + QStringLiteral("Registry part\n\n------\n\nRegistrar part"));
        QCOMPARE(view.shownDomain(), kAlpha);
    }

    void rawWhoisPaneExplainsAnEmptyTable()
    {
        test::TempRoots roots;
        Setting::AppendDomainName.set(1);
        CVelmarDoc doc;
        CRawWhoisDataView view;
        view.ShowDomain(doc, kAlpha);
        // An empty table gets fixed help text, with no domain header even with the setting on.
        QCOMPARE(view.toPlainText(), kRawWhoisEmptyTableText);
        QVERIFY(view.toPlainText().startsWith(QStringLiteral("\n\n****\n\nUse the 'Add Domains'")));
    }

    void rawWhoisPaneFollowsOnlyItsOwnDomain()
    {
        test::TempRoots roots;
        useTestServer();
        CVelmarDoc doc;
        addDomains(doc.edit().domains(), {kAlpha, kBeta});
        setWhois(doc, kAlpha, QStringLiteral("old alpha"), QString());
        setWhois(doc, kBeta, QStringLiteral("old beta"), QString());

        CRawWhoisDataView view;
        view.ShowDomain(doc, kAlpha);
        setWhois(doc, kAlpha, QStringLiteral("new alpha"), QString());
        setWhois(doc, kBeta, QStringLiteral("new beta"), QString());
        // An update for a domain the pane is not showing leaves the old text; its own domain is
        // read again.
        view.OnDomainUpdated(doc, kBeta);
        QCOMPARE(view.toPlainText(), QStringLiteral("old alpha"));
        view.OnDomainUpdated(doc, kAlpha);
        QCOMPARE(view.toPlainText(), QStringLiteral("new alpha"));

        // A message is not a domain: no update replaces it.
        view.ShowMessage(kMultipleDomainsSelected);
        QCOMPARE(view.shownDomain(), QString());
        view.OnDomainUpdated(doc, kAlpha);
        QCOMPARE(view.toPlainText(), kMultipleDomainsSelected);
    }

    void rawWhoisPaneShowsFinderNames()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        // The second record is a bare name with no other fields.
        doc.edit().finder().setRecords(
            {finderRecord(kAlpha, QStringLiteral("NA"), QStringLiteral("Domain: alpha\nTaken")), kBeta});
        CRawWhoisDataView view;
        view.ShowFinderName(doc, kAlpha);
        // The server has no tuned record: the generic reading finds no not-found phrase, and says so.
        QCOMPARE(view.toPlainText(),
                 QStringLiteral("Read as: NA \u2014 'no not-found phrase in the answer'\n\nDomain: alpha\nTaken"));
        QCOMPARE(view.shownDomain(), kAlpha);

        // Finder names match whatever the case of their letters.
        doc.edit().finder().setRecords(
            {finderRecord(kAlpha, QStringLiteral("NA"), QStringLiteral("Looked up again")), kBeta});
        // Upper-case letters still match the shown finder name, and the new raw text replaces the
        // old.
        view.OnDomainUpdated(doc, QStringLiteral("ALPHA.test"));
        QCOMPARE(view.toPlainText(),
                 QStringLiteral("Read as: NA \u2014 'no not-found phrase in the answer'\n\nLooked up again"));

        view.ShowFinderName(doc, kBeta); // never looked up
        // A name never looked up shows nothing.
        QCOMPARE(view.toPlainText(), QString());
        view.ShowFinderName(doc, kNoDomainSelected);
        QCOMPARE(view.toPlainText(), kNoDomainSelected);
        QCOMPARE(view.shownDomain(), QString());
    }

    // The pane's first line names the status and the line of the answer it was read from; a
    // text stored with that line already is not given a second one.
    void rawWhoisPaneHeadsTheTextWithItsEvidence()
    {
        test::TempRoots roots;
        useTestServer();
        const QString server = QStringLiteral("whois.registry.test");
        // Gives the test server a not-found phrase; the header quotes the answer line that
        // contains it.
        WriteWhoisString(server, WhoisValue::SearchToken, QStringLiteral("No match for"));
        CVelmarDoc doc;
        doc.edit().finder().setRecords(
            {finderRecord(kAlpha, QStringLiteral("Available"), QStringLiteral("% Registry\nNo match for ALPHA.TEST\n")),
             finderRecord(kBeta, QStringLiteral("Lookup Failed [Throttled]"),
                          QStringLiteral("Read as: Lookup Failed [Throttled] — '440 Request Denied'\n\n"
                                         "440 Request Denied"))});
        CRawWhoisDataView view;
        view.ShowFinderName(doc, kAlpha);
        QCOMPARE(view.toPlainText(), QStringLiteral("Read as: Available — 'No match for ALPHA.TEST'\n\n"
                                                    "% Registry\nNo match for ALPHA.TEST\n"));
        // This raw text already begins with its header line, so it is shown as stored.
        view.ShowFinderName(doc, kBeta);
        QCOMPARE(view.toPlainText(), QStringLiteral("Read as: Lookup Failed [Throttled] — '440 Request Denied'\n\n"
                                                    "440 Request Denied"));

        // A portfolio row: its availability and its registry answer, with the expected release.
        addDomains(doc.edit().domains(), {kAlpha});
        setWhois(doc, kAlpha,
                 QStringLiteral("Domain Name: ALPHA.TEST\r\nDomain Status: pendingDelete\r\n"
                                "Updated Date: 2026-03-01T10:00:00Z\r\n"),
                 QString());
        // Row 0 is alpha.test, the only portfolio row.
        doc.edit().domains().SetString(0, Col::Availability, QStringLiteral("NA [Pending Delete]"));
        view.ShowDomain(doc, kAlpha);
        // Here the expected release comes out five days after the answer's Updated Date line.
        QVERIFY2(view.toPlainText().startsWith(
                     QStringLiteral("Read as: NA [Pending Delete] — 'Domain Status: pendingDelete'; expected release "
                                    "about 2026-03-06")),
                 qPrintable(view.toPlainText()));
        QVERIFY(view.toPlainText().endsWith(QStringLiteral("\n\nDomain Name: ALPHA.TEST\nDomain Status: pendingDelete\n"
                                                           "Updated Date: 2026-03-01T10:00:00Z")));
    }

    void offersButtonsNeedASiteAddress()
    {
        test::TempRoots roots;
        COffersView bar;
        // The bar has a fixed height of 36.
        QCOMPARE(bar.height(), 36);
        bar.SetCurrentName(kAlpha, QStringLiteral("Available"));
        // With no site address both buttons hide and both links are empty.
        QVERIFY(bar.buyButton()->isHidden());
        QVERIFY(bar.newsButton()->isHidden());
        QCOMPARE(bar.buyUrl(), QString());
        QCOMPARE(bar.newsUrl(), QString());

        Setting::WebSiteAddress.set(QStringLiteral("https://site.test/go"));
        bar.SetCurrentName(kAlpha, QStringLiteral("Available"));
        QVERIFY(!bar.buyButton()->isHidden());
        QVERIFY(!bar.newsButton()->isHidden());
        QCOMPARE(bar.nameLabel()->text(), kAlpha);
        QCOMPARE(bar.newsButton()->toolTip(), QStringLiteral("Access online knowledge base"));
    }

    void offersUrlsCarryTheNameEncoded()
    {
        test::TempRoots roots;
        Setting::WebSiteAddress.set(QStringLiteral("https://site.test/go"));
        const QString oldVersion = QCoreApplication::applicationVersion();
        // The application version is global, so it is saved here and restored at the end.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        QStringList opened;
        // Links are recorded instead of opened.
        setUrlOpener([&opened](const QString &url) {
            opened << url;
            return true;
        });

        COffersView bar;
        // The name holds &, =, #, <, a non-ASCII letter and + so the test can check none of them
        // adds a query item, ends the query or gets rendered.
        const QString hostile = QStringLiteral("x&page=evil#<b>é+1.com");
        bar.SetCurrentName(hostile, QString());
        // Plain text keeps the label from reading the <b> as markup.
        QCOMPARE(bar.nameLabel()->textFormat(), Qt::PlainText);
        QVERIFY(bar.buyButton()->isEnabled());

        const QString buy = bar.buyUrl();
        QVERIFY2(buy.startsWith(QStringLiteral("https://site.test/go?page=buydomain&source=desktop&partner=&"
                                               "version=1.2.3&domain=")),
                 qPrintable(buy));
        QVERIFY2(buy.endsWith(QStringLiteral("domain=x%26page%3Devil%23%3Cb%3E%C3%A9%2B1.com")), qPrintable(buy));
        const QUrlQuery query{QUrl(buy)};
        // Decoding the query gives back the name unchanged, and page keeps its single value.
        QCOMPARE(query.queryItemValue(QStringLiteral("domain"), QUrl::FullyDecoded), hostile);
        QCOMPARE(query.allQueryItemValues(QStringLiteral("page")), QStringList{QStringLiteral("buydomain")});

        QCOMPARE(bar.newsUrl(), QStringLiteral("https://site.test/go?page=docs&source=desktop&partner=&version=1.2.3"));

        bar.buyButton()->click();
        bar.newsButton()->click();
        QCOMPARE(opened, (QStringList{buy, bar.newsUrl()}));

        // Restores the global opener and version for later tests.
        setUrlOpener({});
        QCoreApplication::setApplicationVersion(oldVersion);
    }

    void buyDomainIsOfferedForOneAvailableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no name") << QString() << QStringLiteral("Available") << false;
        QTest::newRow("name with a space") << QStringLiteral("a b.com") << QStringLiteral("Available") << false;
        QTest::newRow("selection text") << kMultipleDomainsSelected << QString() << false;
        QTest::newRow("taken") << QStringLiteral("alpha.com") << QStringLiteral("NA") << false;
        QTest::newRow("resolves") << QStringLiteral("alpha.com") << QStringLiteral("NA [Resolves]") << false;
        QTest::newRow("available") << QStringLiteral("alpha.com") << QStringLiteral("Available") << true;
        QTest::newRow("not looked up") << QStringLiteral("alpha.com") << QString() << true;
    }

    void buyDomainIsOfferedForOneAvailableName()
    {
        QFETCH(QString, name);
        QFETCH(QString, status);
        QFETCH(bool, enabled);
        test::TempRoots roots;
        Setting::WebSiteAddress.set(QStringLiteral("https://site.test/"));
        COffersView bar;
        // Starting from another available name makes each row's result come from this call.
        bar.SetCurrentName(QStringLiteral("other.com"), QStringLiteral("Available"));
        bar.SetCurrentName(name, status);
        // Buy is enabled only for a single name with no space whose status is Available or empty;
        // the news button is always enabled.
        QCOMPARE(bar.buyButton()->isEnabled(), enabled);
        QVERIFY(bar.newsButton()->isEnabled());
    }

    void quickHelpTopicText_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString missing = QStringLiteral("<p>Help Not Available for this Topic</p>");
        const QString two = QStringLiteral("[[a]]\nfirst\n[[end]]\n[[b]]\nsecond\n[[end]]\n");
        // Markers may sit inside HTML comments; the section text between them is returned as it
        // is.
        QTest::newRow("comment-wrapped section") << QStringLiteral("<!--[[k]]-->\n<p>Body</p>\n<!--[[end]]-->")
                                                 << QStringLiteral("k") << QStringLiteral("\n<p>Body</p>\n");
        // When markers touch the body, the character next to each marker is cut too.
        QTest::newRow("trimming eats brackets at the very ends")
            << QStringLiteral("[[k]]<p>Body</p>[[end]]") << QStringLiteral("k") << QStringLiteral("p>Body</p");
        QTest::newRow("first section") << two << QStringLiteral("a") << QStringLiteral("\nfirst\n");
        QTest::newRow("second section") << two << QStringLiteral("b") << QStringLiteral("\nsecond\n");
        QTest::newRow("missing key") << two << QStringLiteral("c") << missing;
        QTest::newRow("keys are case-sensitive") << two << QStringLiteral("A") << missing;
        // An empty key reads the na section.
        QTest::newRow("empty key means na")
            << QStringLiteral("[[x]]\nx\n[[end]]\n[[na]]\nnone\n[[end]]") << QString() << QStringLiteral("\nnone\n");
    }

    void quickHelpTopicText()
    {
        QFETCH(QString, resource);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(CQuickHelpView::TopicText(resource, key), expected);
    }

    void quickHelpBuiltInTopicsKeepTheirMarkup()
    {
        const QString &help = CQuickHelpView::HelpResource();
        // Built-in sections start with a newline and a heading and end with a paragraph and a
        // newline.
        QCOMPARE(CQuickHelpView::TopicText(help, QStringLiteral("na")),
                 QStringLiteral("\n<h4>Help Not Available</h4>\n<p>Help is not available on this topic.</p>\n"));
        QCOMPARE(CQuickHelpView::TopicText(help, QStringLiteral("whois server")),
                 QStringLiteral("\n<h4>Whois Server</h4>\n<p></p>\n"));
        const QStringList topics{QStringLiteral("domain manager"), QStringLiteral("domain finder"),
                                 QStringLiteral("keywords"), QStringLiteral("lookup queue"),
                                 QStringLiteral("domain scratch pad")};
        for (const QString &topic : topics) {
            const QString text = CQuickHelpView::TopicText(help, topic);
            QVERIFY2(text.startsWith(QStringLiteral("\n<h4>")) && text.endsWith(QStringLiteral("</p>\n")),
                     qPrintable(topic));
        }
    }

    void quickHelpShowsTheTopicUnderTheTitle()
    {
        CQuickHelpView view;
        QCOMPARE(view.topic(), QString());
        // With no topic set, the pane shows the not-available text.
        QVERIFY(view.toPlainText().contains(QStringLiteral("Help is not available on this topic.")));
        view.ShowTopic(QStringLiteral("domain finder"));
        QCOMPARE(view.topic(), QStringLiteral("domain finder"));
        const QString text = view.toPlainText();
        // The view heads the topic with a title line and the topic's heading line.
        QVERIFY2(text.startsWith(QStringLiteral("Quintor\nDomain Finder\n")), qPrintable(text));
        view.ShowTopic(QStringLiteral("no such topic"));
        QVERIFY(view.toPlainText().endsWith(QStringLiteral("Help Not Available for this Topic")));
    }

    void datePickerMarksExpiryDays()
    {
        CDomainManagerData table;
        addDomains(table, {QStringLiteral("a.test"), QStringLiteral("b.test"), QStringLiteral("c.test"),
                           QStringLiteral("d.test"), QStringLiteral("e.test"), QStringLiteral("f.test")});
        table.SetDate(0, Col::RegistryExpiry, oleDay(2031, 5, 10));
        table.SetDate(1, Col::RegistryExpiry, oleDay(2031, 6, 2));
        // A later hour on the same day marks the same day.
        table.SetDate(2, Col::RegistryExpiry, oleDay(2031, 5, 10, 15)); // same day, in the afternoon
        // Dates outside 1971 to 2049 are never marked.
        table.SetDate(4, Col::RegistryExpiry, oleDay(2050, 1, 3));      // outside 1971-2049
        table.SetDate(5, Col::RegistryExpiry, oleDay(1970, 7, 4));

        CDatePickerPane pane;
        // The page is set before the marks are made, and they still show on it.
        pane.setCurrentPage(2031, 5);
        pane.SetDomains(table);
        QVERIFY(pane.isMarked(QDate(2031, 5, 10)));
        QVERIFY(pane.isMarked(QDate(2031, 6, 2)));
        QVERIFY(!pane.isMarked(QDate(2050, 1, 3)));
        QVERIFY(!pane.isMarked(QDate(1970, 7, 4)));
        QVERIFY(isBold(pane, QDate(2031, 5, 10)));
        QVERIFY(!isBold(pane, QDate(2031, 5, 11)));

        // Another month's marks appear when its page is shown.
        pane.setCurrentPage(2031, 8);
        QVERIFY(!isBold(pane, QDate(2031, 5, 10)));
        pane.setCurrentPage(2031, 6);
        QVERIFY(isBold(pane, QDate(2031, 6, 2)));

        // A new pass replaces the marks.
        table.SetDate(1, Col::RegistryExpiry, oleDay(2031, 6, 9));
        // A second pass drops the old marks and adds the new ones.
        pane.SetDomains(table);
        QVERIFY(!pane.isMarked(QDate(2031, 6, 2)));
        QVERIFY(!isBold(pane, QDate(2031, 6, 2)));
        QVERIFY(isBold(pane, QDate(2031, 6, 9)));
    }

    void datePickerReportsTheDomainsOfAClickedDay()
    {
        CDomainManagerData table;
        addDomains(table, {QStringLiteral("a.test"), QStringLiteral("b.test"), QStringLiteral("c.test")});
        table.SetDate(0, Col::RegistryExpiry, oleDay(2031, 5, 10));
        table.SetDate(1, Col::RegistryExpiry, oleDay(2031, 5, 11));
        table.SetDate(2, Col::RegistryExpiry, oleDay(2031, 5, 10, 9));

        CDatePickerPane pane;
        QSignalSpy spy(&pane, &CDatePickerPane::domainsExpiringOn);
        // Clicked before any table is given: no signal is sent.
        emit pane.clicked(QDate(2031, 5, 10)); // before any table: nothing to report
        QCOMPARE(spy.count(), 0);

        pane.SetDomains(table);
        emit pane.clicked(QDate(2031, 5, 10));
        QCOMPARE(spy.count(), 1);
        // Both domains expiring that day are reported, in table order, whatever the hour.
        QCOMPARE(spy.at(0).at(0).toStringList(), (QStringList{QStringLiteral("a.test"), QStringLiteral("c.test")}));
        // A day with no expiry sends no signal.
        emit pane.clicked(QDate(2031, 5, 12));
        QCOMPARE(spy.count(), 1);
    }
};

QUINTOR_TEST(TestDetailViews)
#include "test_detail_views.moc"
