/*
 * Reads what the home page check needs out of a fetched page and its headers: the URL to fetch,
 * the decoded title, the redirect target, the status line, the Last-Modified value and whether
 * expected tokens are absent. Titles go through PageForTitle, which runs RemoveBetween three
 * times, then ExtractTitle, which runs DecodeEntities on what it finds. A text equal to "Site
 * Redirects" in any case counts as no body, so the redirect and token checks turn to the headers.
 * The functions work only on their arguments and share no state.
 */
#include "net/home_page.h"

#include <QStringList>

#include <array>

namespace quintor {

namespace {

const QString kSiteRedirects = QStringLiteral("Site Redirects");

// Views into the u"" literals of kEntities, which last for the whole program.
struct Replacement
{
    QStringView from;
    QStringView to;
};

// In this order: "&amp;" must come after "&lt;" and "&gt;", so that "&amp;lt;" stays "&lt;".
constexpr std::array<Replacement, 47> kEntities{{
    {u"\t", u" "},           {u"\r", u" "},           {u"\n", u" "},           {u"&nbsp;", u" "},
    {u"&gt;", u">"},         {u"&lt;", u"<"},         {u"&amp;", u"&"},        {u"&#39;", u"'"},
    {u"&#146;", u"'"},       {u"&apos;", u"'"},       {u"&quot;", u"\""},      {u"\u00C2", u""},
    {u"&#149;", u" "},       {u"&#169;", u"\u00A9"},  {u"&raquo;", u" "},      {u"&#187;", u"\u00BB"},
    {u"&#171;", u"\u00AB"},  {u"&copy;", u"\u00A9"},  {u"&#0160;", u" "},      {u"&#8226;", u" "},
    {u"&Uuml;", u"\u00DC"},  {u"&uuml;", u"\u00FC"},  {u"&euro;", u"\u20AC"},  {u"&szlig;", u"\u00DF"},
    {u"&ouml;", u"\u00F6"},  {u"&Ouml;", u"\u00D6"},  {u"&auml;", u"\u00E4"},  {u"&Auml;", u"\u00C4"},
    {u"&#8220;", u"\u201C"}, {u"&#8221;", u"\u201D"}, {u"&#8212;", u"\u2014"}, {u"&#183;", u"\u00B7"},
    {u"&#9679;", u" "},      {u"&#233;", u"\u00E9"},  {u"&#234;", u"\u00EA"},  {u"&#232;", u"\u00E8"},
    {u"&#0183;", u"\u00B7"}, {u"&#224;", u"\u00E0"},  {u"&#214;", u"\u00D6"},  {u"&#226;", u"\u00E2"},
    {u"&#231;", u"\u00E7"},  {u"&#244;", u"\u00F4"},  {u"&#32;", u" "},        {u"&#032;", u" "},
    {u"&#252;", u"\u00FC"},  {u"&#xFC;", u"\u00FC"},  {u"&#xF6;", u"\u00F6"},
}};

} // namespace

QString HomePageUrl(const QString &domain)
{
    QString url = (QStringLiteral("http://www.") + domain).toLower();
    url.replace(QStringLiteral("www.www."), QStringLiteral("www."));
    return url;
}

QString DecodeEntities(const QString &text)
{
    QString out = text;
    // Each entry runs over the whole result of the ones before it, so the order of kEntities
    // decides the output.
    for (const Replacement &r : kEntities)
        out.replace(r.from.data(), r.from.size(), r.to.data(), r.to.size(), Qt::CaseSensitive);
    return out;
}

QString RemoveBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    // An empty marker would match at every position, so the text comes back unchanged instead.
    if (startMarker.isEmpty() || endMarker.isEmpty())
        return text;
    // Built in one pass: a start marker cannot span the space left behind (no marker holds a
    // blank at its edge), so looking on after it finds what a search from the start would.
    QString out;
    qsizetype from = 0;
    // Each round copies the text from the last block's end up to the next start marker, adds one
    // space and jumps past the end marker: "a<!--x-->b" becomes "a b".
    for (;;) {
        const qsizetype start = text.indexOf(startMarker, from, Qt::CaseInsensitive);
        if (start < 0)
            break;
        // The end is looked for only after the whole start marker, so in "<!-->" the "-->"
        // overlapping the start does not close the block.
        const qsizetype end = text.indexOf(endMarker, start + startMarker.size(), Qt::CaseInsensitive);
        if (end < 0)
            break;
        out += QStringView(text).sliced(from, start - from);
        out += u' ';
        from = end + endMarker.size();
    }
    // The tail after the last removed block, or the whole text when no block was found.
    out += QStringView(text).sliced(from);
    return out;
}

QString PageForTitle(const QString &text)
{
    // Scripts go first, so a "<!--" or "<style" inside a script cannot open a block of its own.
    QString page = RemoveBetween(text, QStringLiteral("<script"), QStringLiteral("</script>"));
    page = RemoveBetween(page, QStringLiteral("<!--"), QStringLiteral("-->"));
    return RemoveBetween(page, QStringLiteral("<style"), QStringLiteral("</style>"));
}

QString ExtractTitle(const QString &page)
{
    static const QString open = QStringLiteral("<title>");
    static const QString close = QStringLiteral("</title>");
    const qsizetype start = page.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    const qsizetype end = page.indexOf(close, start + open.size(), Qt::CaseInsensitive);
    if (end < 0)
        return {};
    // The text between the tags is taken as it stands, blanks included.
    return DecodeEntities(page.mid(start + open.size(), end - start - open.size()));
}

QString GetRedirectLocation(const QString &text, const QString &headers)
{
    const QString body = text.compare(kSiteRedirects, Qt::CaseInsensitive) == 0 ? QString() : text;
    QString source;
    // Exactly one of the two sources must hold text; both filled or both empty give no location.
    if (body.isEmpty() && !headers.isEmpty())
        source = headers;
    else if (headers.isEmpty() && !body.isEmpty())
        source = body;
    else
        return {};
    static const QString marker = QStringLiteral("Location:");
    // Case-sensitive, unlike the Last-Modified search.
    const qsizetype at = source.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype from = at + marker.size();
    const qsizetype end = source.indexOf(QStringLiteral("\r\n"), from);
    return end < 0 ? source.mid(from) : source.mid(from, end - from);
}

QString HomePageStatus(const QString &headers)
{
    const qsizetype end = headers.indexOf(QStringLiteral("\r\n"));
    // Without a CRLF the whole header block is the first line before the length cap.
    return (end < 0 ? headers : headers.left(end)).left(kHomePageStatusLength);
}

QString LastModifiedText(const QString &headers)
{
    static const QString marker = QStringLiteral("Last-Modified:");
    const qsizetype at = headers.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype from = at + marker.size();
    const qsizetype end = headers.indexOf(u'\n', from);
    return end < 0 ? headers.mid(from) : headers.mid(from, end - from);
}

bool HomePageTokensMissing(const QString &text, const QString &headers, const QString &tokens)
{
    // "a||b" gives two pieces; a tokens string of only "|" gives none and so reports nothing
    // missing.
    const QStringList pieces = tokens.split(u'|', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return false;
    const QString &searched = text.compare(kSiteRedirects, Qt::CaseInsensitive) == 0 ? headers : text;
    for (const QString &piece : pieces) {
        // One piece found is enough for the page to count as matching.
        if (searched.contains(piece, Qt::CaseSensitive))
            return false;
    }
    return true;
}

} // namespace quintor
