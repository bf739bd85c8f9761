/*
 * Table-driven checks of the home-page helpers: building the home URL from a domain, decoding a
 * fixed set of HTML entities, finding the title after PageForTitle strips comments, scripts and
 * styles, removing delimited blocks, reading the redirect target, status line and Last-Modified
 * value out of raw headers, and looking for expected tokens in a page. Each _data slot lists rows
 * and its partner slot fetches one row at a time, so a new case is one more newRow line.
 */
#include "test_main.h"

#include "net/home_page.h"

#include <QTest>

using namespace quintor;

class TestHomePage : public QObject
{
    Q_OBJECT

private slots:
    void homePageUrlAddsWwwOnce_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("url");

        QTest::newRow("plain") << QStringLiteral("Example.COM") << QStringLiteral("http://www.example.com");
        QTest::newRow("already www") << QStringLiteral("www.example.com") << QStringLiteral("http://www.example.com");
        QTest::newRow("www in capitals") << QStringLiteral("WWW.Example.com")
                                         << QStringLiteral("http://www.example.com");
    }
    void homePageUrlAddsWwwOnce()
    {
        QFETCH(QString, domain);
        QFETCH(QString, url);
        QCOMPARE(HomePageUrl(domain), url);
    }

    // Decoding is a single pass: "&amp;lt;" becomes "&lt;" and stops there. Tab, CR and LF each
    // become one blank, so "\r\n" gives the two blanks in "a b  c". Entities not in the list,
    // numeric ones included, and the upper-case "&AMP;" are left as written.
    void decodesTheListedEntitiesOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");

        QTest::newRow("ampersand") << QStringLiteral("Tom &amp; Jerry") << QStringLiteral("Tom & Jerry");
        QTest::newRow("decoded once") << QStringLiteral("a &amp;lt; b") << QStringLiteral("a &lt; b");
        QTest::newRow("line breaks and tabs") << QStringLiteral("a\tb\r\nc") << QStringLiteral("a b  c");
        QTest::newRow("quotes") << QStringLiteral("&quot;x&quot; &apos;y&#39; z&#146;")
                                << QStringLiteral("\"x\" 'y' z'");
        QTest::newRow("letters") << QStringLiteral("M&uuml;nchen &szlig; &euro;5 caf&#233;")
                                 << QString::fromUtf8("München ß €5 café");
        // A lone Â before another character is dropped, so "Â£10" reads "£10".
        QTest::newRow("a lone A-circumflex goes") << QString::fromUtf8("Â£10") << QString::fromUtf8("£10");
        // Bullet-like entities each turn into one blank rather than into a character.
        QTest::newRow("bullets become blanks")
            << QStringLiteral("a&#8226;b&#9679;c&raquo;d") << QStringLiteral("a b c d");
        QTest::newRow("others stay") << QStringLiteral("&hellip; &#8230; &AMP;")
                                     << QStringLiteral("&hellip; &#8230; &AMP;");
    }
    void decodesTheListedEntitiesOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(DecodeEntities(text), decoded);
    }

    // Titles are found by tag in any letter case and kept untrimmed, with entities decoded and the
    // line break turned into a blank. A title inside a comment, script or style does not count; a
    // script with no end does not hide what follows it; a title with no closing tag gives an empty
    // result.
    void findsTheTitleOutsideScriptsAndComments_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");

        QTest::newRow("plain") << QStringLiteral("<html><head><TITLE>My Site</Title></head>")
                               << QStringLiteral("My Site");
        QTest::newRow("not trimmed, entities decoded")
            << QStringLiteral("<title> Fish &amp; Chips\n</title>") << QStringLiteral(" Fish & Chips ");
        QTest::newRow("inside a comment")
            << QStringLiteral("<!-- <title>Old</title> --><title>New</title>") << QStringLiteral("New");
        QTest::newRow("only in a comment") << QStringLiteral("<!-- <title>Old</title> -->") << QString();
        QTest::newRow("inside a script")
            << QStringLiteral("<SCRIPT>document.write('<title>Fake</title>')</Script><title>Real</title>")
            << QStringLiteral("Real");
        QTest::newRow("an unclosed script leaves the rest")
            << QStringLiteral("<script>var x;<title>Kept</title>") << QStringLiteral("Kept");
        QTest::newRow("inside a style") << QStringLiteral("<style>/*<title>No</title>*/</style><title>Yes</title>")
                                        << QStringLiteral("Yes");
        QTest::newRow("no end") << QStringLiteral("<title>Unfinished") << QString();
        QTest::newRow("none") << QStringLiteral("<html></html>") << QString();
    }
    void findsTheTitleOutsideScriptsAndComments()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        QCOMPARE(ExtractTitle(PageForTitle(page)), title);
    }

    // Each complete start-to-end block becomes exactly one blank. An end seen before any start is
    // plain text, a start with no later end is left as it is, and a block runs from its first
    // start to the first end after it, so in "a<!--<!--x-->y-->z" only "<!--<!--x-->" goes,
    // leaving "a y-->z".
    void removeBetweenLeavesOneSpacePerBlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");

        QTest::newRow("two blocks") << QStringLiteral("a<!--x-->b<!--y-->c") << QStringLiteral("a b c");
        QTest::newRow("end before start does not count")
            << QStringLiteral("a-->b<!--c") << QStringLiteral("a-->b<!--c");
        QTest::newRow("second start unclosed") << QStringLiteral("a<!--x-->b<!--c") << QStringLiteral("a b<!--c");
        QTest::newRow("nested starts end at the first end")
            << QStringLiteral("a<!--<!--x-->y-->z") << QStringLiteral("a y-->z");
    }
    void removeBetweenLeavesOneSpacePerBlock()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(RemoveBetween(text, QStringLiteral("<!--"), QStringLiteral("-->")), result);
    }

    // GetRedirectLocation reads the Location header, leading blank included, only when the text is
    // the refused-redirect message; a real page that merely says Location gives nothing.
    // HomePageStatus returns the first header line, whatever it holds, cut to 120 characters: the
    // last row's 213-character line ("HTTP/1.1 200 " plus 200 x) keeps its first 120.
    void readsRedirectStatusAndDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QString>("status");

        const QString moved = QStringLiteral("HTTP/1.1 301 Moved Permanently\r\nLocation: http://www.b.test/\r\n\r\n");
        QTest::newRow("a refused redirect: from the headers")
            << QStringLiteral("Site Redirects") << moved << QStringLiteral(" http://www.b.test/")
            << QStringLiteral("HTTP/1.1 301 Moved Permanently");
        QTest::newRow("a page and headers: none") << QStringLiteral("<p>Location: x</p>") << moved << QString()
                                                  << QStringLiteral("HTTP/1.1 301 Moved Permanently");
        QTest::newRow("an error text alone")
            << QStringLiteral("The operation timed out") << QString() << QString() << QString();
        QTest::newRow("the error text as headers")
            << QStringLiteral("The operation timed out") << QStringLiteral("The operation timed out\r\ncurl words")
            << QString() << QStringLiteral("The operation timed out");
        QTest::newRow("a long status line is cut")
            << QString() << QStringLiteral("HTTP/1.1 200 ") + QString(200, u'x') + QStringLiteral("\r\n\r\n")
            << QString() << QString(QStringLiteral("HTTP/1.1 200 ") + QString(200, u'x')).left(120);
    }
    void readsRedirectStatusAndDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, headers);
        QFETCH(QString, redirect);
        QFETCH(QString, status);
        QCOMPARE(GetRedirectLocation(text, headers), redirect);
        QCOMPARE(HomePageStatus(headers), status);
    }

    // The value is everything after the colon up to the LF, so it starts with a blank and ends
    // with the CR, and the header name matches in lower case. With no such header the result is
    // empty.
    void lastModifiedTextKeepsItsCarriageReturn()
    {
        QCOMPARE(LastModifiedText(QStringLiteral("HTTP/1.1 200 OK\r\nlast-modified: Thu, 04 Mar 2021 05:06:07 GMT\r\n"
                                                 "ETag: x\r\n")),
                 QStringLiteral(" Thu, 04 Mar 2021 05:06:07 GMT\r"));
        QCOMPARE(LastModifiedText(QStringLiteral("HTTP/1.1 200 OK\r\n\r\n")), QString());
    }

    void tokensAreSearchedCaseSensitively_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<bool>("missing");

        const QString page = QStringLiteral("<p>Welcome to Acme Widgets</p>");
        QTest::newRow("no tokens") << page << QString() << false;
        QTest::newRow("only separators") << page << QStringLiteral("||") << false;
        QTest::newRow("found") << page << QStringLiteral("Acme") << false;
        QTest::newRow("second of two found") << page << QStringLiteral("Gadgets|Widgets") << false;
        QTest::newRow("another letter case") << page << QStringLiteral("acme widgets") << true;
        QTest::newRow("none found") << page << QStringLiteral("Gadgets|Gizmos") << true;
        QTest::newRow("a refused redirect: the headers")
            << QStringLiteral("site redirects") << QStringLiteral("www.b.test") << false;
        QTest::newRow("a refused redirect: not in the headers")
            << QStringLiteral("Site Redirects") << QStringLiteral("Site") << true;
    }
    void tokensAreSearchedCaseSensitively()
    {
        QFETCH(QString, text);
        QFETCH(QString, tokens);
        QFETCH(bool, missing);
        const QString headers = QStringLiteral("HTTP/1.1 302 Found\r\nLocation: http://www.b.test/\r\n\r\n");
        QCOMPARE(HomePageTokensMissing(text, headers, tokens), missing);
    }
};

QUINTOR_TEST(TestHomePage)
#include "test_home_page.moc"
