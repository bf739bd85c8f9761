/*
 * Builds request addresses for the link-count, search, PageRank and traffic-rank services from a
 * base address. It reads their answers by searching the page text for fixed markers rather than
 * parsing HTML. Most parsers cut out the text next to a marker, strip tags and separators with
 * RemoveTags and withoutAll, and let LeadingInteger read the first number. When no count can be
 * found they return 0 or -1; Bing gives 0 for an explicit "no results" and -1 for an unreadable
 * page.
 */
#include "net/web_visibility.h"

#include "net/net_text.h"

#include <QStringList>

#include <limits>
#include <utility>

namespace quintor {

namespace {

// Removes every occurrence of each piece, in the order given, as case-sensitive plain text.
QString withoutAll(QString text, std::initializer_list<QStringView> pieces)
{
    for (QStringView piece : pieces)
        text.remove(piece.toString());
    return text;
}

// The text after the marker, or a null text when the marker is not in page.
QString after(const QString &page, QStringView marker, qsizetype from = 0)
{
    const qsizetype at = page.indexOf(marker, from);
    // Returning a null result, rather than an empty one, lets callers tell a missing marker from a
    // marker at the very end of page.
    if (at < 0)
        return QString();
    return page.mid(at + marker.size());
}

// The integer between the end of marker and the next double quote; -1 when either is missing.
int quotedIntegerAfter(const QString &page, QStringView marker, qsizetype from = 0)
{
    const qsizetype at = page.indexOf(marker, from);
    if (at < 0)
        return -1;
    const qsizetype start = at + marker.size();
    const qsizetype end = page.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return -1;
    // Text between the marker and the quote that holds no number gives 0, not -1.
    return LeadingInteger(QStringView(page).mid(start, end - start));
}

} // namespace

// Scans for each '<' and the next '>' and keeps the text in between. An unclosed '<' drops the
// rest: "a<b>c<d" gives "ac". A lone '>' stays.
QString RemoveTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        i = close + 1;
    }
    return out;
}

// "  -12ab" gives -12, and "+" alone gives 0. The value is held in 64 bits and clamped at the int
// maximum, so "99999999999" gives 2147483647 and "-99999999999" gives -2147483647.
int LeadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max();
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

QString WwwDomain(const QString &domain)
{
    QString name = (QStringLiteral("www.") + domain).toLower();
    name.replace(QStringLiteral("www.www."), QStringLiteral("www."));
    return name;
}

QString ServiceBase(const QString &setting)
{
    QString base = setting.trimmed();
    if (base.isEmpty())
        return base;
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString BuildGoogleLinkUrl(const QString &base, const QString &domain)
{
    return base +
           QStringLiteral("/search?q=%1&hl=en").arg(UrlEncode(QStringLiteral("link:http://") + WwwDomain(domain)));
}

QString BuildBingSearchUrl(const QString &base, const QString &term, int count, const QString &market)
{
    // Markets are matched case-sensitively on the part before ':'. "uk:x" selects en-GB, while
    // "UK" adds nothing.
    static const std::pair<QStringView, QStringView> kMarkets[] = {
        {u"us", u"en-US"}, {u"de", u"de-DE"}, {u"es", u"es-ES"}, {u"uk", u"en-GB"},    {u"au", u"en-AU"},
        {u"ca", u"en-CA"}, {u"in", u"en-IN"}, {u"nz", u"en-NZ"}, {u"za", u"en-ZA"},    {u"fr", u"fr-FR"},
        {u"it", u"it-IT"}, {u"ie", u"en-IE"}, {u"nl", u"nl-NL"}, {u"fi", u"fi-FI"},    {u"se", u"sv-SE"},
        {u"no", u"nb-NO"}, {u"cn", u"zh-CN"}, {u"gr", u"el-GR"}, {u"be-nl", u"nl-BE"}, {u"be-fr", u"fr-BE"}};
    // setlang is always en-US; the market only adds setmkt.
    QString url = base + QStringLiteral("/search?q=%1&count=%2&setlang=en-US").arg(UrlEncode(term)).arg(count);
    const QString m = market.section(QLatin1Char(':'), 0, 0);
    for (const auto &[name, code] : kMarkets) {
        if (m == name) {
            url += QStringLiteral("&setmkt=") + code.toString();
            break;
        }
    }
    return url + QStringLiteral("&showResults=1");
}

QString BuildGoogleSearchUrl(const QString &base, const QString &term, int count, const QString &market)
{
    // Both "be-" variants map to "be", and no market means "us". Any other name goes in
    // lower-cased, without being checked.
    QString m = market.section(QLatin1Char(':'), 0, 0).toLower();
    if (m == QStringLiteral("be-fr") || m == QStringLiteral("be-nl"))
        m = QStringLiteral("be");
    if (m.isEmpty())
        m = QStringLiteral("us");
    return base + QStringLiteral("/search?q=%1&num=%2&gl=%3").arg(UrlEncode(term)).arg(count).arg(m);
}

QString BuildYahooSearchUrl(const QString &base, const QString &term, int count, const QString &market)
{
    static const std::pair<QStringView, QStringView> kMarkets[] = {{u"fr", u"&vc=fr&vl=lang_fr&fl=1"},
                                                                   {u"de", u"&vc=de&vl=lang_de&fl=1"},
                                                                   {u"es", u"&vc=es&vl=lang_es&fl=1"},
                                                                   {u"us", u"&vc=us"},
                                                                   {u"uk", u"&vc=uk"},
                                                                   {u"ca", u"&vc=ca"},
                                                                   {u"au", u"&vc=au"},
                                                                   {u"in", u"&vc=in"}};
    // As with Bing, matching is case-sensitive, and an unknown market leaves the address without
    // regional parameters.
    QString url = base + QStringLiteral("/search?p=%1&n=%2").arg(UrlEncode(term)).arg(count);
    const QString m = market.section(QLatin1Char(':'), 0, 0);
    for (const auto &[name, extra] : kMarkets) {
        if (m == name) {
            url += extra.toString();
            break;
        }
    }
    return url;
}

QString BuildBingLinkUrl(const QString &base, const QString &domain)
{
    // The link query gets a leading '+' and always asks for 10 results, with no market.
    return BuildBingSearchUrl(base, QStringLiteral("+linkdomain: %1").arg(WwwDomain(domain)), 10, QString());
}

QString BuildYahooApiUrl(const QString &base, const QString &appId, const QString &domain)
{
    // results=1 asks for one record; ParseYahooApiCount reads only the total from the answer.
    return base +
           QStringLiteral("/SiteExplorerService/V1/inlinkData?appid=%1&query=%2&results=%3")
               .arg(UrlEncode(appId), UrlEncode(QStringLiteral("http://") + WwwDomain(domain)), QStringLiteral("1"));
}

QString BuildAlexaUrl(const QString &base, const QString &domain)
{
    return base + QStringLiteral("/data?cli=10&dat=s&url=%1").arg(UrlEncode(domain));
}

QString PageRankChecksum(const QString &pageUrl)
{
    // Two independent hashes of the UTF-16 units, woven together a nibble at a time.
    quint32 a = 0x811C9DC5u;
    quint32 b = 0x5BD1E995u;
    for (const QChar c : pageUrl) {
        a = (a ^ c.unicode()) * 0x01000193u;
        b = (b + c.unicode()) * 0x2545F491u;
        b ^= b >> 15;
    }
    // Even-numbered nibbles, lowest first, come from a and odd-numbered ones from b: bits 0-3 from
    // a, bits 4-7 from b, and so on.
    quint32 hash = 0;
    for (int nibble = 0; nibble < 8; ++nibble) {
        const quint32 from = (nibble % 2 == 0) ? a : b;
        hash |= from & (0xFu << (4 * nibble));
    }
    // A Luhn digit over the decimal digits: every second one from the right doubled.
    const QString digits = QString::number(hash);
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Digits are read from the right, and the rightmost one (i == 0) is among the doubled
        // ones.
        int d = digits.at(digits.size() - 1 - i).unicode() - u'0';
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    // Makes sum + check a multiple of 10: a sum of 37 gives 3, and a sum of 40 gives 0.
    const int check = (10 - sum % 10) % 10;
    return QStringLiteral("7%1%2").arg(check).arg(hash);
}

QString BuildPageRankUrl(const QString &base, const QString &pageUrl)
{
    // The checksum is computed over the raw address, while q carries the address encoded.
    return base + QStringLiteral("/tbr?client=navclient-auto&ch=%1&features=Rank&q=info:%2")
                      .arg(PageRankChecksum(pageUrl), UrlEncode(pageUrl));
}

int ParseGoogleCount(const QString &page)
{
    // The layouts the result page has had, newest first.
    if (const qsizetype at = page.indexOf(QStringLiteral("</b> results (<b>")); at >= 0) {
        QString before = page.left(at);
        before = before.mid(before.lastIndexOf(QLatin1Char('>')) + 1);
        return LeadingInteger(withoutAll(RemoveTags(before).trimmed(), {u",", u"."}));
    }
    // The "</div>" check only requires a closing tag somewhere after the marker. The count is then
    // the first number in all the remaining text once tags and the words about, results and search
    // are removed: "About 1,230 results" gives 1230.
    for (QStringView marker : {QStringView(u"<div id=resultStats>"), QStringView(u"<div id=\"resultStats\">")}) {
        const qsizetype at = page.indexOf(marker);
        if (at < 0 || page.indexOf(QStringLiteral("</div>"), at + marker.size()) < 0)
            continue;
        QString rest = RemoveTags(page.mid(at + marker.size())).toLower();
        rest = withoutAll(rest, {u"about", u"results", u"search"}).trimmed();
        return LeadingInteger(withoutAll(rest, {u",", u"."}));
    }
    static const QStringView kAboutMarkers[] = {
        u"of about <b>",
        u"von ungef\u00e4hr <b>",
        u"sur un total d'environ <b>",
        u"de aproximadamente <b>",
        u"su circa <b>",
        u"van circa <b>",
        u"af um \u00fea\u00f0 bil <b>",
        u"av ungef\u00e4r <b>",
        u"noin <b>",
        u"van omtrent <b>",
        u"av ca. <b>",
        u"\u0b95\u0bcd\u0b95\u0bbe\u0ba9 \u0b8f\u0bb1\u0b95\u0bcd\u0b95\u0bc1\u0bb1\u0bc8\u0baf <b>",
        u"\u0932\u0917\u092d\u0917 <b>",
        u"\u7ea6\u6709<b>"};
    // Only the first listed marker that appears in the page is tried; if no "</b>" follows it,
    // later markers are not checked. Spaces are removed as well, so "1 230" gives 1230.
    for (QStringView marker : kAboutMarkers) {
        const qsizetype at = page.indexOf(marker);
        if (at < 0)
            continue;
        if (page.indexOf(QStringLiteral("</b>"), at + marker.size()) >= 0)
            return LeadingInteger(withoutAll(page.mid(at + marker.size()), {u"\r", u"\n", u",", u".", u" "}));
        break; // the first marker found decides
    }
    // The count is taken as the last space-separated word of the whole page.
    if (page.contains(QStringLiteral(" linking to"))) {
        const QString trimmed = page.trimmed();
        const QString last = trimmed.mid(trimmed.lastIndexOf(QLatin1Char(' ')) + 1);
        return LeadingInteger(withoutAll(RemoveTags(last).trimmed(), {u",", u"."}));
    }
    // Last fallback: the upper end of a "1 - n" range.
    const QString range = QStringLiteral("<b>1</b> - <b>");
    if (const qsizetype at = page.indexOf(range);
        at >= 0 && page.indexOf(QStringLiteral("</b>"), at + range.size()) >= 0)
        return LeadingInteger(withoutAll(page.mid(at + range.size()), {u"\r", u"\n", u",", u".", u" "}));
    // When no layout matches the result is 0, not -1 as in the other parsers.
    return 0;
}

int ParseBingCount(const QString &page)
{
    // The no-result phrasings give 0, which keeps them apart from the -1 for a page that shows no
    // count.
    for (const QString &none : {QStringLiteral("We couldn't find any sites containing"),
                                QStringLiteral("We did not find any results containing"),
                                QStringLiteral("We did not find any results for")}) {
        if (page.contains(none))
            return 0;
    }
    const qsizetype at = page.indexOf(QStringLiteral(" results</span>"));
    if (at < 0)
        return -1;
    const QString before = page.left(at);
    // The count is the word just before " results</span>": "About 1,230 results</span>" gives
    // 1230.
    const QString word = before.mid(before.lastIndexOf(QLatin1Char(' ')) + 1).trimmed();
    return LeadingInteger(withoutAll(word, {u","}));
}

int ParseYahooApiCount(const QString &page)
{
    // Gives -1 when the attribute or its closing quote is missing.
    return quotedIntegerAfter(page, u"totalResultsAvailable=\"");
}

int ParsePageRank(const QString &page)
{
    if (!page.contains(QStringLiteral("Rank_1")))
        return -1;
    // The rank is the number after the last ':' anywhere in the page, so "Rank_1:1:6" gives 6.
    return LeadingInteger(QStringView(page).mid(page.lastIndexOf(QLatin1Char(':')) + 1));
}

AlexaReply ParseAlexa(const QString &page)
{
    AlexaReply reply;
    // Each of the three values sets found on its own. A page with none of them leaves rank and
    // links at -1 and the date fields at 0.
    if (page.contains(QStringLiteral("<LINKSIN NUM=\""))) {
        reply.links = quotedIntegerAfter(page, u"<LINKSIN NUM=\"");
        reply.found = true;
    }
    if (const qsizetype at = page.indexOf(QStringLiteral("<POPULARITY URL=\"")); at >= 0) {
        // TEXT=" is searched for only from the POPULARITY tag onward, so an earlier TEXT attribute
        // is not taken.
        const qsizetype text = page.indexOf(QStringLiteral("TEXT=\""), at);
        if (text >= 0) {
            reply.rank = quotedIntegerAfter(page, u"TEXT=\"", text);
            reply.found = true;
        }
    }
    const QString created = after(page, u"<CREATED DATE=\"");
    if (!created.isNull()) {
        const qsizetype end = created.indexOf(QLatin1Char('"'));
        // Without a closing quote nothing is split and the date stays unset. The date must have
        // exactly three dash-separated parts: day, month text and year.
        const QStringList parts = created.left(end < 0 ? 0 : end).split(QLatin1Char('-'));
        if (end >= 0 && parts.size() == 3) {
            reply.createdDay = LeadingInteger(parts.at(0));
            reply.createdMonth = parts.at(1).trimmed();
            reply.createdYear = LeadingInteger(parts.at(2));
            reply.found = true;
        }
    }
    return reply;
}

} // namespace quintor
