// Character sets of web pages: which one a page names, and its bytes as text.

#include "net/http_engine.h"
#include "platform/code_page.h"

#include <QStringDecoder>

#include <array>

namespace quintor {

namespace {

struct CharsetMarker
{
    QStringView marker;
    int codePage;
    const char *name; // what the decoder calls it
};

// Searched in this order: "ISO-8859-15" and "ISO-8859-13" before "ISO-8859-1", which they begin with.
constexpr std::array<CharsetMarker, 29> kMarkers{{
    {u"charset=UTF-8", 65001, "UTF-8"},
    {u"charset=us-ascii", 20127, "US-ASCII"},
    {u"charset=usascii", 20127, "US-ASCII"},
    {u"charset=gb2312", 20936, "GB2312"},
    {u"charset=ISO-8859-13", 28603, "ISO-8859-13"},
    {u"charset=ISO-8859-15", 28605, "ISO-8859-15"},
    {u"charset=ISO-8859-1", 28591, "ISO-8859-1"},
    {u"charset=ISO-8859-2", 28592, "ISO-8859-2"},
    {u"charset=ISO-8859-3", 28593, "ISO-8859-3"},
    {u"charset=ISO-8859-4", 28594, "ISO-8859-4"},
    {u"charset=ISO-8859-5", 28595, "ISO-8859-5"},
    {u"charset=ISO-8859-6", 28596, "ISO-8859-6"},
    {u"charset=ISO-8859-7", 28597, "ISO-8859-7"},
    {u"charset=ISO-8859-8", 28598, "ISO-8859-8"},
    {u"charset=ISO-8859-9", 28599, "ISO-8859-9"},
    {u"charset=EUC-CN", 51936, "EUC-CN"},
    {u"charset=hz-gb-2312", 52936, "HZ-GB-2312"},
    {u"charset=x-cp50227", 50227, "ISO-2022-CN"},
    {u"charset=iso-2022-kr", 50225, "ISO-2022-KR"},
    {u"charset=x-iscii-de", 57002, "x-iscii-de"},
    {u"charset=x-iscii-be", 57003, "x-iscii-be"},
    {u"charset=x-iscii-ta", 57004, "x-iscii-ta"},
    {u"charset=x-iscii-te", 57005, "x-iscii-te"},
    {u"charset=x-iscii-as", 57006, "x-iscii-as"},
    {u"charset=x-iscii-or", 57007, "x-iscii-or"},
    {u"charset=x-iscii-ka", 57008, "x-iscii-ka"},
    {u"charset=x-iscii-ma", 57009, "x-iscii-ma"},
    {u"charset=x-iscii-gu", 57010, "x-iscii-gu"},
    {u"charset=x-iscii-pa", 57011, "x-iscii-pa"},
}};

// An empty name is refused before a decoder is built from it; any other name counts as known only
// when QStringDecoder accepts it.
bool decoderKnows(const QByteArray &name)
{
    return !name.isEmpty() && QStringDecoder(name.constData()).isValid();
}

// The charset a text names, by name first and by the table second; empty when none is usable.
QByteArray usableCharsetIn(QStringView text)
{
    // The named charset wins only when a decoder accepts it. Otherwise the table is tried. For
    // example, "charset=usascii" gives the name "usascii"; if the decoder rejects that, the table
    // maps the marker to code page 20127 and so to "US-ASCII".
    const QByteArray named = CharsetNameIn(text);
    if (decoderKnows(named))
        return named;
    const QByteArray fromTable = CharsetOfCodePage(CodePageFromCharset(text));
    return decoderKnows(fromTable) ? fromTable : QByteArray();
}

} // namespace

// Matches anywhere in the text, so a whole header block or page start can be passed. The first
// matching row in table order wins, and 0 means no row matched.
int CodePageFromCharset(QStringView text)
{
    for (const CharsetMarker &m : kMarkers) {
        if (text.contains(m.marker, Qt::CaseInsensitive))
            return m.codePage;
    }
    return 0;
}

// 1252 is answered before the table because no row holds it. For a code page in several rows, such
// as 20127, the first row's name is returned.
QByteArray CharsetOfCodePage(int codePage)
{
    if (codePage == 1252)
        return QByteArrayLiteral("windows-1252");
    for (const CharsetMarker &m : kMarkers) {
        if (m.codePage == codePage)
            return QByteArray(m.name);
    }
    return {};
}

QByteArray CharsetNameIn(QStringView text)
{
    static constexpr QStringView kKey = u"charset=";
    const qsizetype at = text.indexOf(kKey, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // Opening quotes and blanks are skipped, so `charset="iso-8859-2"` yields iso-8859-2 and the
    // closing quote ends the name.
    qsizetype i = at + kKey.size();
    while (i < text.size() && (text[i] == u'"' || text[i] == u'\'' || text[i] == u' '))
        ++i;
    QByteArray name;
    // Character set names are short ASCII words; anything else ends the name.
    for (; i < text.size() && name.size() < 40; ++i) {
        const char16_t c = text[i].unicode();
        const bool nameChar = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                              c == u'-' || c == u'_' || c == u'.' || c == u':';
        if (!nameChar)
            break;
        // The cast keeps every character whole, because only the ASCII characters checked above
        // get here.
        name.append(static_cast<char>(c));
    }
    return name;
}

// Only the first kHttpCharsetSniffBytes of the page are searched, read through the program's code
// page. A page charset is used only when the headers name none usable.
QByteArray PageCharset(QStringView headers, QByteArrayView pageStart)
{
    QByteArray chosen = usableCharsetIn(headers);
    if (chosen.isEmpty())
        chosen =
            usableCharsetIn(fromAnsi(pageStart.first(std::min<qsizetype>(pageStart.size(), kHttpCharsetSniffBytes))));
    return chosen.isEmpty() ? QByteArrayLiteral("UTF-8") : chosen;
}

// The decoded text is appended to out, not assigned. Empty input returns false and leaves out
// unchanged.
bool DecodeBytes(int codePage, QByteArrayView bytes, QString &out)
{
    if (bytes.isEmpty())
        return false;
    const QByteArray name = CharsetOfCodePage(codePage);
    QStringDecoder decoder(decoderKnows(name) ? name.constData() : "UTF-8");
    out += decoder.decode(bytes);
    return true;
}

} // namespace quintor
