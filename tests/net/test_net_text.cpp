#include "test_main.h"

#include "net/net_text.h"
#include "platform/clock.h"
#include "platform/prompt.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <algorithm>

using namespace quintor;

namespace {

class ScriptedPrompt : public Prompt
{
public:
    void message(const QString &text) override { messages << text; }
    Answer question(const QString &, Buttons) override { return No; }
    QStringList messages;
};

QString fromCodePoints(const char32_t *text)
{
    return QString::fromUcs4(text);
}

} // namespace

class TestNetText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Clock::reset();
        setPrompt(nullptr);
        setUrlOpener({});
    }

    void punycodeEncodesRfcSamples_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");

        // The samples of RFC 3492 section 7.1. The RFC writes some outputs in mixed case
        // (its case annotation); our rule copies basic code points in lower case and writes
        // lower-case digits, so the expected text is the RFC's output in lower case.
        const auto row = [](const char *name, const char32_t *cps, const char *rfcOutput) {
            QTest::newRow(name) << fromCodePoints(cps) << QString::fromLatin1(rfcOutput).toLower();
        };
        row("A arabic",
            U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
            "egbpdaj6bu4bxfgehfvwxn");
        row("B chinese simplified", U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587",
            "ihqwcrb4cv8a8dqg056pqjye");
        row("C chinese traditional", U"\u4ED6\u5011\u7232\u4EC0\u9EBD\u4E0D\u8AAA\u4E2D\u6587",
            "ihqwctvzc91f659drss3x8bo0yb");
        row("D czech",
            U"\u0050\u0072\u006F\u010D\u0070\u0072\u006F\u0073\u0074\u011B\u006E\u0065\u006D\u006C\u0075\u0076\u00ED"
            U"\u010D\u0065\u0073\u006B\u0079",
            "Proprostnemluvesky-uyb24dma41a");
        row("E hebrew",
            U"\u05DC\u05DE\u05D4\u05D4\u05DD\u05E4\u05E9\u05D5\u05D8\u05DC\u05D0\u05DE\u05D3\u05D1\u05E8\u05D9\u05DD"
            U"\u05E2\u05D1\u05E8\u05D9\u05EA",
            "4dbcagdahymbxekheh6e0a7fei0b");
        row("F hindi",
            U"\u092F\u0939\u0932\u094B\u0917\u0939\u093F\u0928\u094D\u0926\u0940\u0915\u094D\u092F\u094B\u0902\u0928"
            U"\u0939\u0940\u0902\u092C\u094B\u0932\u0938\u0915\u0924\u0947\u0939\u0948\u0902",
            "i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd");
        row("G japanese",
            U"\u306A\u305C\u307F\u3093\u306A\u65E5\u672C\u8A9E\u3092\u8A71\u3057\u3066\u304F\u308C\u306A\u3044\u306E"
            U"\u304B",
            "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa");
        row("H korean",
            U"\uC138\uACC4\uC758\uBAA8\uB4E0\uC0AC\uB78C\uB4E4\uC774\uD55C\uAD6D\uC5B4\uB97C\uC774\uD574\uD55C\uB2E4"
            U"\uBA74\uC5BC\uB9C8\uB098\uC88B\uC744\uAE4C",
            "989aomsvi5e83db1d2a355cv1e0vak1dwrv93d5xbh15a0dt30a5jpsd879ccm6fea98c");
        row("I russian",
            U"\u043F\u043E\u0447\u0435\u043C\u0443\u0436\u0435\u043E\u043D\u0438\u043D\u0435\u0433\u043E\u0432\u043E"
            U"\u0440\u044F\u0442\u043F\u043E\u0440\u0443\u0441\u0441\u043A\u0438",
            "b1abfaaepdrnnbgefbaDotcwatmq2g4l");
        row("J spanish",
            U"\u0050\u006F\u0072\u0071\u0075\u00E9\u006E\u006F\u0070\u0075\u0065\u0064\u0065\u006E\u0073\u0069\u006D"
            U"\u0070\u006C\u0065\u006D\u0065\u006E\u0074\u0065\u0068\u0061\u0062\u006C\u0061\u0072\u0065\u006E\u0045"
            U"\u0073\u0070\u0061\u00F1\u006F\u006C",
            "PorqunopuedensimplementehablarenEspaol-fmd56a");
        row("K vietnamese",
            U"\u0054\u1EA1\u0069\u0073\u0061\u006F\u0068\u1ECD\u006B\u0068\u00F4\u006E\u0067\u0074\u0068\u1EC3\u0063"
            U"\u0068\u1EC9\u006E\u00F3\u0069\u0074\u0069\u1EBF\u006E\u0067\u0056\u0069\u1EC7\u0074",
            "TisaohkhngthchnitingVit-kjcr8268qyxafd2f1b9g");
        row("L", U"\u0033\u5E74\u0042\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b");
        row("M",
            U"\u5B89\u5BA4\u5948\u7F8E\u6075\u002D\u0077\u0069\u0074\u0068\u002D\u0053\u0055\u0050\u0045\u0052\u002D"
            U"\u004D\u004F\u004E\u004B\u0045\u0059\u0053",
            "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n");
        row("N",
            U"\u0048\u0065\u006C\u006C\u006F\u002D\u0041\u006E\u006F\u0074\u0068\u0065\u0072\u002D\u0057\u0061\u0079"
            U"\u002D\u305D\u308C\u305E\u308C\u306E\u5834\u6240",
            "Hello-Another-Way--fc4qua05auwb3674vfr0b");
        row("O", U"\u3072\u3068\u3064\u5C4B\u6839\u306E\u4E0B\u0032", "2-u9tlzr9756bt3uc0v");
        row("P", U"\u004D\u0061\u006A\u0069\u3067\u004B\u006F\u0069\u3059\u308B\u0035\u79D2\u524D",
            "MajiKoi5-783gue6qz075azm5e");
        row("Q", U"\u30D1\u30D5\u30A3\u30FC\u0064\u0065\u30EB\u30F3\u30D0", "de-jg4avhby1noc0d");
        row("R", U"\u305D\u306E\u30B9\u30D4\u30FC\u30C9\u3067", "d9juau41awczczp");
        row("S all basic", U"\u002D\u003E\u0020\u0024\u0031\u002E\u0030\u0030\u0020\u003C\u002D", "-> $1.00 <--");
    }

    void punycodeEncodesRfcSamples()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(PunycodeEncode(label), expected);
    }

    void punycodeRefusesOverlongOutput()
    {
        // Each non-basic code point costs at least one output character.
        const QString label(520, QChar(0x00E9));
        QVERIFY(!PunycodeEncode(QString(100, QChar(0x00E9))).isEmpty());
        QVERIFY(PunycodeEncode(label).isEmpty());

        const IdnResult idn = EncodeIdnName(label + QStringLiteral(".com"));
        QCOMPARE(idn.ascii, label + QStringLiteral(".com"));
        QVERIFY(!idn.encoded);
    }

    void encodeIdnName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ascii");
        QTest::addColumn<bool>("encoded");

        QTest::newRow("ascii unchanged, case kept")
            << QStringLiteral("Www.Example.COM") << QStringLiteral("Www.Example.COM") << false;
        QTest::newRow("empty labels and outer dots dropped")
            << QStringLiteral("..www..example.com.") << QStringLiteral("www.example.com") << false;
        QTest::newRow("only dots") << QStringLiteral("...") << QString() << false;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("one label encoded")
            << QStringLiteral("b\u00FCcher.de") << QStringLiteral("xn--bcher-kva.de") << true;
        // Upper-case ASCII inside an encoded label is lowered; the non-ASCII capital is not
        // folded, so it encodes differently from its small letter.
        QTest::newRow("basic letters lowered, others kept")
            << QStringLiteral("B\u00DCCHER.DE") << QStringLiteral("xn--bcher-2pa.DE") << true;
        QTest::newRow("surrogate pair is one code point")
            << fromCodePoints(U"a\U0001F600b.net") << QStringLiteral("xn--ab-no82a.net") << true;
        QTest::newRow("rfc czech sample inside a name")
            << fromCodePoints(U".Pro\u010Dprost\u011Bnemluv\u00ED\u010Desky.cz.")
            << QStringLiteral("xn--proprostnemluvesky-uyb24dma41a.cz") << true;
    }

    void encodeIdnName()
    {
        QFETCH(QString, name);
        QFETCH(QString, ascii);
        QFETCH(bool, encoded);
        const IdnResult idn = EncodeIdnName(name);
        QCOMPARE(idn.ascii, ascii);
        QCOMPARE(idn.encoded, encoded);
    }

    void getHostFromUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");

        QTest::newRow("upper-case scheme and path")
            << QStringLiteral("HTTP://www.Example.com/a/b?c=d") << QStringLiteral("www.Example.com");
        QTest::newRow("https mixed case")
            << QStringLiteral("HtTpS://secure.example.org/") << QStringLiteral("secure.example.org");
        QTest::newRow("port stays") << QStringLiteral("http://example.com:8080/index.html")
                                    << QStringLiteral("example.com:8080");
        QTest::newRow("user part stays") << QStringLiteral("http://user@example.com")
                                         << QStringLiteral("user@example.com");
        QTest::newRow("no scheme no slash") << QStringLiteral("example.com") << QStringLiteral("example.com");
        QTest::newRow("no scheme with path") << QStringLiteral("example.com/page") << QStringLiteral("example.com");
        QTest::newRow("other scheme cut at first slash")
            << QStringLiteral("ftp://files.example.com/x") << QStringLiteral("ftp:");
        QTest::newRow("empty") << QString() << QString();
    }

    void getHostFromUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QCOMPARE(GetHostFromUrl(url), host);
    }

    void hostOfPastedUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isUrl");
        QTest::addColumn<QString>("host");

        QTest::newRow("path") << QStringLiteral("http://www.example-site.test/page") << true
                              << QStringLiteral("www.example-site.test");
        QTest::newRow("user, password and port") << QStringLiteral("HTTPS://me:secret@Host.test:8443/x") << true
                                                 << QStringLiteral("Host.test");
        QTest::newRow("query without path") << QStringLiteral("http://a.test?q=/b") << true << QStringLiteral("a.test");
        QTest::newRow("fragment") << QStringLiteral("https://a.test#top") << true << QStringLiteral("a.test");
        QTest::newRow("at sign in the path") << QStringLiteral("http://a.test/@b") << true << QStringLiteral("a.test");
        QTest::newRow("other scheme") << QStringLiteral("svn+ssh://repo.test/trunk") << true
                                      << QStringLiteral("repo.test");
        QTest::newRow("bare host") << QStringLiteral("http://a.test") << true << QStringLiteral("a.test");
        QTest::newRow("empty host") << QStringLiteral("http:///x") << true << QString();
        QTest::newRow("colon without port stays") << QStringLiteral("http://a.test:x/") << true
                                                  << QStringLiteral("a.test:x");
        QTest::newRow("no scheme") << QStringLiteral("www.a.test/page") << false << QString();
        QTest::newRow("scheme not a word") << QStringLiteral("1x://a.test") << false << QString();
        QTest::newRow("nothing before") << QStringLiteral("://a.test") << false << QString();
        QTest::newRow("mail address") << QStringLiteral("mailto:me@a.test") << false << QString();
    }
    void hostOfPastedUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, isUrl);
        QFETCH(QString, host);
        QStringView found;
        QCOMPARE(HostOfPastedUrl(text, found), isUrl);
        if (isUrl)
            QCOMPARE(found.toString(), host);
    }

    void printableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain stays") << QStringLiteral("Caf\u00e9 \u4e00 \U0001F600") << 0
                                     << QStringLiteral("Caf\u00e9 \u4e00 \U0001F600");
        QTest::newRow("escape and newline") << QStringLiteral("a\u001b[2Jb\nc\td") << 0
                                            << QStringLiteral("a\\u001B[2Jb\\u000Ac\\u0009d");
        QTest::newRow("DEL and C1") << QStringLiteral("x\u007fy\u0085") << 0 << QStringLiteral("x\\u007Fy\\u0085");
        QTest::newRow("right-to-left override") << QStringLiteral("evil\u202etxt.exe") << 0
                                                << QStringLiteral("evil\\u202Etxt.exe");
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029") << 0
                                                       << QStringLiteral("a\\u2028b\\u2029");
        QTest::newRow("tag character past the first plane") << QStringLiteral("a\U000E0041") << 0
                                                            << QStringLiteral("a\\U000E0041");
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + u'x' + QChar(0xDC00) << 0
                                         << QStringLiteral("\\uD800x\\uDC00");
        QTest::newRow("cut") << QStringLiteral("abcdef") << 3 << QStringLiteral("abc...");
        QTest::newRow("not cut at its length") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
    }
    void printableText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(QString, shown);
        QCOMPARE(PrintableText(text, maxLength), shown);
    }

    void urlEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("space") << QStringLiteral("a b") << QStringLiteral("a%20b");
        QTest::newRow("e acute") << QStringLiteral("caf\u00E9") << QStringLiteral("caf%C3%A9");
        QTest::newRow("reserved kept") << QStringLiteral("$&+,./:;=?@-_!*()'%")
                                       << QStringLiteral("$&+,./:;=?@-_!*()'%");
        QTest::newRow("letters and digits kept") << QStringLiteral("AZaz09") << QStringLiteral("AZaz09");
        QTest::newRow("quote and others") << QStringLiteral("\"#<>~") << QStringLiteral("%22%23%3C%3E%7E");
        QTest::newRow("control characters") << QStringLiteral("\r\n") << QStringLiteral("%0D%0A");
        QTest::newRow("three-byte form") << QStringLiteral("\u20AC1") << QStringLiteral("%E2%82%AC1");
        QTest::newRow("surrogate pair as one character")
            << fromCodePoints(U"\U0001F600") << QStringLiteral("%F0%9F%98%80");
    }

    void urlEncode()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(UrlEncode(text), encoded);
    }

    void toUtf8RoundTripWidensEachByte()
    {
        QCOMPARE(ToUtf8RoundTrip(QStringLiteral("plain")), QStringLiteral("plain"));
        QCOMPARE(ToUtf8RoundTrip(QStringLiteral("\u00E9\u20AC")), QStringLiteral("\u00C3\u00A9\u00E2\u0082\u00AC"));
        QCOMPARE(ToUtf8RoundTrip(QString()), QString());
    }

    void base64Encode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoded");

        // RFC 4648 section 10.
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("f") << QByteArray("f") << QStringLiteral("Zg==");
        QTest::newRow("fo") << QByteArray("fo") << QStringLiteral("Zm8=");
        QTest::newRow("foo") << QByteArray("foo") << QStringLiteral("Zm9v");
        QTest::newRow("foob") << QByteArray("foob") << QStringLiteral("Zm9vYg==");
        QTest::newRow("fooba") << QByteArray("fooba") << QStringLiteral("Zm9vYmE=");
        QTest::newRow("foobar") << QByteArray("foobar") << QStringLiteral("Zm9vYmFy");
        // The last two letters of the alphabet are "+" and "/", not the URL-safe ones.
        QTest::newRow("high bytes") << QByteArray("\xFB\xFF\xBF", 3) << QStringLiteral("+/+/");
        QTest::newRow("login prompt") << QByteArray("User Name\0", 10) << QStringLiteral("VXNlciBOYW1lAA==");
    }

    void base64Encode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoded);
        QCOMPARE(Base64Encode(bytes), encoded);
    }

    void randomTokenIsThirtyLowerCaseLettersAndDigits()
    {
        Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 20, 30)));
        static const QRegularExpression shape(QStringLiteral("^[a-z0-9]{30}$"));
        QSet<QChar> seen;
        for (int i = 0; i < 20; ++i) {
            const QString token = MakeRandomToken();
            QVERIFY2(shape.match(token).hasMatch(), qPrintable(token));
            for (const QChar c : token)
                seen.insert(c);
            Clock::advance(1000);
        }
        // Both halves of the range occur: letters and digits.
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](QChar c) { return c.isDigit(); }));
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](QChar c) { return c.isLower(); }));
    }

    void randomTokenRepeatsWithinOneClockSecond()
    {
        Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 20, 30, 5)));
        const QString first = MakeRandomToken();
        Clock::advance(990);
        QCOMPARE(MakeRandomToken(), first);
        Clock::advance(10);
        const QString nextSecond = MakeRandomToken();
        QVERIFY(nextSecond != first);
        Clock::advance(-1000);
        QCOMPARE(MakeRandomToken(), first);
    }

    void throttleRecordsUpdateCaseInsensitivelyAndAppend()
    {
        const QDateTime start(QDate(2024, 3, 1), QTime(12, 0, 0));
        Clock::setFixed(start);
        CHttpThrottleArray throttle;
        QVERIFY(throttle.GetHostLastAccess(QStringLiteral("www.example.com")).isNull());

        throttle.RecordHostAccess(QStringLiteral("WWW.Example.com"));
        QCOMPARE(throttle.size(), 1);
        QCOMPARE(throttle.at(0).spare, -1);
        QCOMPARE(throttle.GetHostLastAccess(QStringLiteral("www.example.com")), OleDateTime::fromDateTime(start));

        Clock::advance(5000);
        throttle.RecordHostAccess(QStringLiteral("www.EXAMPLE.com"));
        QCOMPARE(throttle.size(), 1);
        QCOMPARE(throttle.at(0).host, QStringLiteral("WWW.Example.com"));
        QCOMPARE(throttle.GetHostLastAccess(QStringLiteral("Www.Example.Com")).toDateTime(), start.addSecs(5));

        throttle.RecordHostAccess(QStringLiteral("whois.example.net"));
        QCOMPARE(throttle.size(), 2);
        QCOMPARE(throttle.GetHostLastAccess(QStringLiteral("whois.example.net")).toDateTime(), start.addSecs(5));
        QVERIFY(throttle.GetHostLastAccess(QStringLiteral("example.com")).isNull());
    }

    void isAdLink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ad");

        QTest::newRow("search engine pagead")
            << QStringLiteral("http://pagead2.googlesyndication.com/pagead/iclk?sa=l") << true;
        QTest::newRow("search engine redirect, upper case")
            << QStringLiteral("HTTP://WWW.GOOGLE.COM/URL?SA=L&ai=x") << true;
        QTest::newRow("portal click") << QStringLiteral("http://g.msn.com/0AD0001/act2.aspx?x=1") << true;
        QTest::newRow("portal plus ad host")
            << QStringLiteral("http://rc.yahoo.com/click/overture.com/d/sr/?x") << true;
        QTest::newRow("plain search") << QStringLiteral("http://www.google.com/search?q=names") << false;
        QTest::newRow("pagead elsewhere") << QStringLiteral("http://example.com/pagead/") << false;
        QTest::newRow("portal page") << QStringLiteral("http://www.msn.com/act2.aspx") << false;
        QTest::newRow("ad host without portal") << QStringLiteral("http://www.overture.com/d/") << false;
        QTest::newRow("ad host without slash") << QStringLiteral("http://search.yahoo.com/?q=overture.com") << false;
    }

    void isAdLink()
    {
        QFETCH(QString, url);
        QFETCH(bool, ad);
        QCOMPARE(IsAdLink(url), ad);
    }

    void openUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openerSucceeds");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");

        const QString noUrl = QStringLiteral("No URL Specified");
        const QString ad = QStringLiteral("Unable to open URL\nIt appears to be a PPC advertisement.");
        QTest::newRow("empty") << QString() << true << 0 << noUrl << QString();
        QTest::newRow("white space only") << QStringLiteral(" \t \r\n") << true << 0 << noUrl << QString();
        QTest::newRow("trimmed, blanks replaced") << QStringLiteral("  http://example.com/a b  c\t") << true << 33
                                                  << QString() << QStringLiteral("http://example.com/a%20b%20%20c");
        QTest::newRow("opener fails silently") << QStringLiteral("http://example.com/") << false << 0 << QString()
                                               << QStringLiteral("http://example.com/");
        QTest::newRow("advertisement refused")
            << QStringLiteral(" http://www.google.com/url?sa=L&q=x ") << true << 0 << ad << QString();
    }

    void openUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, openerSucceeds);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, opened);

        ScriptedPrompt prompt;
        setPrompt(&prompt);
        QStringList openedUrls;
        setUrlOpener([&](const QString &u) {
            openedUrls << u;
            return openerSucceeds;
        });

        QCOMPARE(OpenUrl(url), result);
        QCOMPARE(prompt.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(openedUrls, opened.isEmpty() ? QStringList() : QStringList{opened});
    }
};

QUINTOR_TEST(TestNetText)
#include "test_net_text.moc"
