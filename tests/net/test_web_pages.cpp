// Reading the pages of the web visibility services and the trademark search, and the
// requests sent to them.

#include "net/trademark.h"
#include "net/web_visibility.h"
#include "test_main.h"

#include <QTest>

using namespace quintor;

class TestWebPages : public QObject
{
    Q_OBJECT

private slots:
    void countsOfEachLayout_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("count");
        // Each row names the parser to use and a page fragment. -1 means the page could not be
        // read, while 0 means it was read and reported no results.
        QTest::newRow("google stats block")
            << "google"
            << "<div id=\"resultStats\">About 1,234 results<nobr> (0.21 s)</nobr></div>" << 1234;
        // Thousands separators may be dots as well as commas; both are dropped, so "98.765" reads
        // as 98765.
        QTest::newRow("google unquoted stats block") << "google"
                                                     << "<div id=resultStats>About 98.765 results</div>" << 98765;
        // A stats block that is never closed is not read, and this page has no other form, so the
        // result is 0.
        QTest::newRow("google stats block without its end is skipped") << "google"
                                                                       << "<div id=resultStats>About 55 results" << 0;
        QTest::newRow("google bold results") << "google"
                                             << "x <b>1</b> - <b>10</b> of <b>7,050</b> results (<b>0.1</b>" << 7050;
        QTest::newRow("google of about") << "google"
                                         << "Results 1 - 10 of about <b>3,200</b> linking" << 3200;
        QTest::newRow("google german") << "google"
                                       << "von ungef\u00e4hr <b>4.500</b> f\u00fcr" << 4500;
        QTest::newRow("google chinese") << "google"
                                        << "\u7ea6\u6709<b>88</b>" << 88;
        QTest::newRow("google linking to") << "google"
                                           << "Pages linking to www.a.com  about <b>42</b>" << 42;
        // With only a range "1 - 10" on the page, the upper end of the range is the count.
        QTest::newRow("google range only") << "google"
                                           << "<b>1</b> - <b>10</b> here" << 10;
        // Unlike Bing and the Yahoo API, the Google parser gives 0, not -1, for a page it cannot
        // read.
        QTest::newRow("google nothing") << "google"
                                        << "<html>no count</html>" << 0;
        // A count above the int range is clamped to the int maximum instead of wrapping.
        QTest::newRow("google huge count stays in range")
            << "google"
            << "<div id=resultStats>About 25,270,000,000 results</div>" << 2147483647;
        QTest::newRow("bing count") << "bing"
                                    << "<span class=\"sb_count\">About 1,230,000 results</span>" << 1230000;
        // The not-found sentence decides the result even though a result count appears later on
        // the same page.
        QTest::newRow("bing none found wins") << "bing"
                                              << "We did not find any results for x. <span>5 results</span>" << 0;
        QTest::newRow("bing couldn't find") << "bing"
                                            << "We couldn't find any sites containing x" << 0;
        QTest::newRow("bing unreadable") << "bing"
                                         << "<html>layout changed</html>" << -1;
        QTest::newRow("yahoo api") << "yahoo"
                                   << "<ResultSet totalResultsAvailable=\"812\" first=\"1\">" << 812;
        QTest::newRow("yahoo api unreadable") << "yahoo"
                                              << "<ResultSet>" << -1;
        // The rank is the number after the last colon of the "Rank_" line, so "Rank_1:2:10" gives
        // 10.
        QTest::newRow("pagerank") << "pr"
                                  << "Rank_1:1:7" << 7;
        QTest::newRow("pagerank last colon") << "pr"
                                             << "Rank_1:2:10\n"
                                             << 10;
        // Without the "Rank_" marker the reply is unreadable, even though a colon and a number are
        // present.
        QTest::newRow("pagerank without marker") << "pr"
                                                 << "1:7" << -1;
    }
    void countsOfEachLayout()
    {
        QFETCH(QString, engine);
        QFETCH(QString, page);
        QFETCH(int, count);
        int got = -99;
        // Any engine name other than google, bing or yahoo goes to the PageRank parser, which is
        // what the "pr" rows rely on.
        if (engine == QStringLiteral("google"))
            got = ParseGoogleCount(page);
        else if (engine == QStringLiteral("bing"))
            got = ParseBingCount(page);
        else if (engine == QStringLiteral("yahoo"))
            got = ParseYahooApiCount(page);
        else
            got = ParsePageRank(page);
        QCOMPARE(got, count);
    }

    void alexaReadsRankLinksAndCreation_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("rank");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("month");
        // The month is the middle part of the three-part DATE, so "05-Mar-1999" gives "Mar".
        // Missing rank or links read as -1.
        QTest::newRow("all three") << "<ALEXA><LINKSIN NUM=\"321\"/><CREATED DATE=\"05-Mar-1999\" DAY=\"05\"/>"
                                      "<POPULARITY URL=\"a.com/\" TEXT=\"4567\" SOURCE=\"panel\"/></ALEXA>"
                                   << true << 4567 << 321 << "Mar";
        QTest::newRow("links only") << "<LINKSIN NUM=\"9\"/>" << true << -1 << 9 << "";
        // found is true only when at least one field was read, so a page with just a two-part date
        // counts as nothing found.
        QTest::newRow("date with two parts is not read") << "<CREATED DATE=\"Mar-1999\"/>" << false << -1 << -1 << "";
        QTest::newRow("nothing") << "<ALEXA/>" << false << -1 << -1 << "";
    }
    void alexaReadsRankLinksAndCreation()
    {
        QFETCH(QString, page);
        const AlexaReply r = ParseAlexa(page);
        QTEST(r.found, "found");
        QTEST(r.rank, "rank");
        QTEST(r.links, "links");
        QTEST(r.createdMonth, "month");
    }

    void requestsNameTheDomainOnce_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        const QString base = ServiceBase(QStringLiteral("search.test/"));
        QTest::newRow("google links") << BuildGoogleLinkUrl(base, QStringLiteral("WWW.Brand.com"))
                                      << "http://search.test/search?q=link:http://www.brand.com&hl=en";
        QTest::newRow("bing links") << BuildBingLinkUrl(base, QStringLiteral("brand.com"))
                                    << "http://search.test/search?q=+linkdomain:%20www.brand.com&count=10"
                                       "&setlang=en-US&showResults=1";
        // The market text is cut at the colon, then its two parts are swapped and the region
        // upper-cased: "be-fr:x" becomes "fr-BE".
        QTest::newRow("bing market cut at colon")
            << BuildBingSearchUrl(base, QStringLiteral("a b"), 100, QStringLiteral("be-fr:x"))
            << "http://search.test/search?q=a%20b&count=100&setlang=en-US&setmkt=fr-BE&showResults=1";
        QTest::newRow("alexa") << BuildAlexaUrl(ServiceBase(QStringLiteral("https://data.test")),
                                                QStringLiteral("brand.com"))
                               << "https://data.test/data?cli=10&dat=s&url=brand.com";
        // Only the first label of the domain is searched, and the {state} placeholder is left in
        // the URL for the caller to fill.
        QTest::newRow("trademark search") << TessSearchUrl(base, QStringLiteral("my-brand.com"))
                                          << "http://search.test/bin/gate.exe?p_plural=yes&p_L=100&p_s_ALL=my-brand"
                                             "&f=toc&a_default=search&state={state}";
    }
    void requestsNameTheDomainOnce()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(url, expected);
    }

    void emptyServiceSettingGivesNoBase()
    {
        QVERIFY(ServiceBase(QStringLiteral("  ")).isEmpty());
        QCOMPARE(ServiceBase(QStringLiteral("127.0.0.1:8080")), QStringLiteral("http://127.0.0.1:8080"));
    }

    // The check digit makes the Luhn sum of all digits but the leading 7 a multiple of ten.
    void pageRankChecksumCarriesAValidCheckDigit_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("plain") << "http://www.brand.com";
        QTest::newRow("long") << "http://www.a-very-long-name-with-many-letters.co.uk";
        QTest::newRow("non-ascii") << "http://www.br\u00e4nd.de";
    }
    void pageRankChecksumCarriesAValidCheckDigit()
    {
        QFETCH(QString, page);
        // The checksum is a '7', then the check digit, then the digits of the hash.
        const QString ch = PageRankChecksum(page);
        QVERIFY(ch.startsWith(QLatin1Char('7')));
        // The hash and check digit are rebuilt in the order Luhn expects, with the check digit
        // rightmost.
        const QString digits = ch.mid(2) + ch.at(1); // hash, then the check digit last
        int sum = 0;
        for (qsizetype i = 0; i < digits.size(); ++i) {
            int d = digits.at(digits.size() - 1 - i).unicode() - u'0';
            // Counting from the right, every second digit is doubled and reduced by 9 when above
            // 9, so 7 becomes 14 and then 5.
            if (i % 2 == 1) {
                d *= 2;
                if (d > 9)
                    d -= 9;
            }
            sum += d;
        }
        QCOMPARE(sum % 10, 0);
        // One changed character must change the checksum, and the same page must give the same
        // checksum again.
        QVERIFY(PageRankChecksum(page + QLatin1Char('x')) != ch);
        QCOMPARE(PageRankChecksum(page), ch);
    }

    void trademarkSearchText_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("text");
        QTest::newRow("first label") << "my-brand.com"
                                     << "my-brand";
        QTest::newRow("no dot") << "brand"
                                << "brand";
        // A dot in the first position does not end the first label, so ".brand" is kept whole.
        QTest::newRow("leading dot") << ".brand"
                                     << ".brand";
        // A question mark is percent-encoded, as it would otherwise start the query part of the
        // URL.
        QTest::newRow("question mark") << "wh?t.com"
                                       << "wh%3Ft";
    }
    void trademarkSearchText()
    {
        QFETCH(QString, domain);
        QTEST(TessSearchText(domain), "text");
    }

    void trademarkPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        // read is false only for a page matching none of the known layouts; the no-result pages
        // count as read with a count of 0.
        QTest::newRow("no results") << "Sorry, No results were found for your query." << true << 0 << 0;
        QTest::newRow("no records") << "No TESS records were found to match the criteria of your query" << true << 0
                                    << 0;
        QTest::newRow("one record without rows") << "<title>Record 1 out of 1</title>" << true << 1 << 0;
        // The count "1,204" is read from the header text and the rows are read from the table, so
        // the count can exceed the number of rows listed.
        QTest::newRow("rows") << "<TD>1,204 <B>Records(s) found</B> <TABLE>"
                                 "<TR><TD>1</TD><TD><A>78</A></TD><TD>RN1</TD><TD>BRAND</TD><TD>x</TD><TD>LIVE</TD>"
                                 "<TR><TD>2</TD><TD>79</TD><TD>RN2</TD><TD>BRAND 2</TD><TD>y</TD><TD>DEAD</TD></TABLE>"
                              << true << 1204 << 2;
        // A row with too few cells is not kept, and the page still counts as read.
        QTest::newRow("row cut short") << "<TD>1</TD><TD>78</TD><TD>RN1</TD>" << true << 0 << 0;
        QTest::newRow("neither") << "<html>maintenance</html>" << false << 0 << 0;
    }
    void trademarkPages()
    {
        QFETCH(QString, page);
        QFETCH(int, rows);
        CTessResultList list;
        QTEST(ParseTessResults(list, QStringLiteral("brand.com"), page), "read");
        QTEST(list.count, "count");
        QCOMPARE(list.rows.size(), rows);
        // The searched domain is recorded on the list whatever the page held.
        QCOMPARE(list.searched, QStringLiteral("brand.com"));
        if (rows > 0) {
            // The serial is read from inside the link tag of the first row's second cell.
            QCOMPARE(list.rows.at(0).serial, QStringLiteral("78"));
            QCOMPARE(list.rows.at(0).number, QStringLiteral("RN1"));
            QCOMPARE(list.rows.at(0).mark, QStringLiteral("BRAND"));
            QCOMPARE(list.rows.at(0).liveOrDead, QStringLiteral("LIVE"));
        }
    }

    void trademarkLoginToken_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("token");
        // The token is the state value of the search link; a page without one gives an empty
        // string.
        QTest::newRow("token") << "<a href=\"/bin/gate.exe?f=searchss&state=4801:abc.1.1\">New</a>"
                               << "4801:abc.1.1";
        QTest::newRow("none") << "<a href=\"/bin/gate.exe?f=login\">"
                              << "";
    }
    void trademarkLoginToken()
    {
        QFETCH(QString, page);
        QTEST(TessStateFromLoginPage(page), "token");
    }
};

QUINTOR_TEST(TestWebPages)
#include "test_web_pages.moc"
