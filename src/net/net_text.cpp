/*
 * Holds networking text helpers. A throttle array keeps one last-access time per host for pacing
 * fetches. Other functions cut hosts out of URLs and percent-encode text. MakeRandomToken makes
 * clock-seeded tokens, and EncodeIdnName turns internationalised names into Punycode labels. The
 * rest makes text safe to show or put in one field, spots advertisement links and opens a URL with
 * the desktop. The functions share no state except the throttle records.
 */
#include "net/net_text.h"

#include "platform/clock.h"
#include "platform/prompt.h"

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

namespace quintor {

// ---- Throttle records

OleDateTime CHttpThrottleArray::GetHostLastAccess(const QString &host) const
{
    // Linear search, ignoring case. A host that was never recorded gives the null date.
    for (const CHttpThrottle &r : m_records) {
        if (r.host.compare(host, Qt::CaseInsensitive) == 0)
            return r.lastAccess;
    }
    return OleDateTime::null();
}

void CHttpThrottleArray::RecordHostAccess(const QString &host)
{
    RecordHostAccessAt(host, OleDateTime::now());
}

void CHttpThrottleArray::RecordHostAccessAt(const QString &host, const OleDateTime &now)
{
    // Updates the record of the host, compared without case, or appends one. There is at most one
    // record per host, and records are never removed.
    for (CHttpThrottle &r : m_records) {
        if (r.host.compare(host, Qt::CaseInsensitive) == 0) {
            r.lastAccess = now;
            return;
        }
    }
    CHttpThrottle record;
    record.host = host;
    record.lastAccess = now;
    m_records.append(record);
}

// ---- URLs and encodings

QString GetHostFromUrl(const QString &url)
{
    QString host = url;
    if (host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        host.remove(0, 7);
    else if (host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        host.remove(0, 8);
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        host.truncate(slash);
    return host;
}

bool HostOfPastedUrl(QStringView text, QStringView &host)
{
    const qsizetype sep = text.indexOf(u"://");
    // Refuses text with no "://" or with an empty scheme before it.
    if (sep <= 0)
        return false;
    const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!isAsciiLetter(text.front()))
        return false;
    // The scheme must start with an ASCII letter and contain only letters, digits, '+', '-' and
    // '.'.
    for (const QChar c : text.first(sep)) {
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    // The authority ends at the first '/', '?', '#' or backslash. host becomes a view into text
    // and is valid only while text's storage lives.
    QStringView authority = text.sliced(sep + 3);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const QChar c = authority.at(i);
        if (c == u'/' || c == u'?' || c == u'#' || c == u'\\') {
            authority.truncate(i);
            break;
        }
    }
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.sliced(at + 1);
    // A port is digits after the last colon; anything else after a colon stays and is refused
    // later as no part of a name.
    const qsizetype colon = authority.lastIndexOf(u':');
    if (colon >= 0) {
        bool digits = true;
        for (const QChar c : authority.sliced(colon + 1))
            digits = digits && c >= u'0' && c <= u'9';
        // An empty port also counts as digits, so "host:" gives "host", while "a.b:x" stays
        // "a.b:x".
        if (digits)
            authority.truncate(colon);
    }
    host = authority;
    return true;
}

namespace {

bool isUrlSafe(char16_t c)
{
    // '%' is kept, so sequences that are already encoded pass through unchanged.
    static const QString kKept = QStringLiteral("$&+,./:;=?@-_!*()'%");
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    return kKept.contains(QChar(c));
}

void appendPercentBytes(QString &out, const QByteArray &bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Each byte becomes %XX in uppercase hex. The UTF-8 bytes C3 A9 of "é" give "%C3%A9".
    for (const char b : bytes) {
        const auto v = static_cast<unsigned char>(b);
        out += QLatin1Char('%');
        out += QLatin1Char(kHex[v >> 4]);
        out += QLatin1Char(kHex[v & 0x0F]);
    }
}

} // namespace

QString UrlEncode(const QString &text)
{
    QString out;
    out.reserve(text.size() * 3);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (isUrlSafe(c.unicode())) {
            out += c;
            continue;
        }
        // A surrogate pair is one character: its halves alone would only give replacement bytes.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            appendPercentBytes(out, text.mid(i, 2).toUtf8());
            ++i;
            continue;
        }
        // A space becomes "%20" this way.
        appendPercentBytes(out, QString(c).toUtf8());
    }
    return out.isEmpty() ? text : out;
}

QString ToUtf8RoundTrip(const QString &text)
{
    // Each UTF-8 byte becomes one Latin-1 character: "é" (bytes C3 A9) gives the two characters
    // U+00C3 U+00A9.
    return QString::fromLatin1(text.toUtf8());
}

QString Base64Encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QString MakeRandomToken()
{
    // A generator of our own, seeded with the clock's second, keeps the token reproducible
    // within one second (the wildcard probe relies on that) without reseeding the process-wide
    // rand() under other threads.
    const qint64 seconds = Clock::currentMSecsSinceEpoch() / 1000;
    std::minstd_rand generator(static_cast<std::uint_fast32_t>(static_cast<quint64>(seconds) & 0x7FFFFFFF));
    QString token;
    token.reserve(30);
    for (int i = 0; i < 30; ++i) {
        // Values 0-25 map to 'a'-'z' and 26-35 to '0'-'9', so the token is 30 characters of
        // lowercase letters and digits.
        const int r = static_cast<int>(generator() % 36);
        token += r < 26 ? QLatin1Char(static_cast<char>('a' + r)) : QLatin1Char(static_cast<char>('0' + r - 26));
    }
    return token;
}

// ---- Internationalised names

namespace {

// The Punycode parameters. kMaxLabelOutput caps a label's output at 512 characters.
constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 128;
constexpr qsizetype kMaxLabelOutput = 512;
constexpr std::uint32_t kMaxInt = std::numeric_limits<std::uint32_t>::max();

QChar encodeDigit(std::uint32_t d)
{
    // 0-25 give 'a'-'z' and 26-35 give '0'-'9'.
    return QLatin1Char(static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)));
}

std::uint32_t adaptBias(std::uint32_t delta, std::uint32_t numPoints, bool firstTime)
{
    // The first adaptation divides by kDamp (700), later ones by 2. For delta 1400, one point,
    // first time: 1400 / 700 = 2, then 2 + 2 / 1 = 4. 4 is not above 455, so the result is 36 * 4
    // / (4 + 38) = 3.
    delta = firstTime ? delta / kDamp : delta / 2;
    delta += delta / numPoints;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

QChar lowerBasic(uint c)
{
    // Folds ASCII uppercase to lowercase, so the basic part of the output is lowercase.
    return QLatin1Char(static_cast<char>(c >= 0x41 && c <= 0x5A ? c + 0x20 : c));
}

bool isAllBasic(QStringView label)
{
    for (const QChar c : label) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString PunycodeEncode(const QString &label)
{
    const QList<uint> input = label.toUcs4();
    QString out;
    // Basic (ASCII) code points are copied first, in order. The '-' delimiter follows only when
    // there was at least one.
    for (const uint c : input) {
        if (c < 0x80)
            out += lowerBasic(c);
    }
    const auto basicCount = static_cast<std::uint32_t>(out.size());
    std::uint32_t handled = basicCount;
    if (basicCount > 0)
        out += QLatin1Char('-');

    std::uint32_t n = kInitialN;
    std::uint32_t delta = 0;
    std::uint32_t bias = kInitialBias;
    const auto total = static_cast<std::uint32_t>(input.size());
    // Each pass finds the smallest code point not yet handled and encodes its positions as deltas.
    // "München" gives "mnchen" then "-3ya". There are 6 basic points and m is 0xFC, so delta =
    // (0xFC - 128) * 7 = 868. Passing 'm' makes it 869. The digits then come out as 1 + 868 % 35 =
    // 29 ('3'), then 24 ('y'), then 0 ('a').
    while (handled < total) {
        std::uint32_t m = kMaxInt;
        for (const uint c : input) {
            if (c >= n && c < m)
                m = c;
        }
        // Keeps (m - n) * (handled + 1) from overflowing 32 bits. An overflow makes the whole
        // label fail as empty.
        if (m - n > (kMaxInt - delta) / (handled + 1))
            return {};
        delta += (m - n) * (handled + 1);
        n = m;
        for (const uint c : input) {
            // Every code point already handled that stands before this position adds one to delta.
            if (c < n && ++delta == 0)
                return {};
            if (c != n)
                continue;
            std::uint32_t q = delta;
            for (std::uint32_t k = kBase;; k += kBase) {
                // The threshold t is 1 up to bias, 26 from bias + 26 on, and k - bias in between.
                const std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
                if (q < t)
                    break;
                out += encodeDigit(t + (q - t) % (kBase - t));
                q = (q - t) / (kBase - t);
            }
            out += encodeDigit(q);
            if (out.size() > kMaxLabelOutput)
                return {};
            bias = adaptBias(delta, handled + 1, handled == basicCount);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return out.size() > kMaxLabelOutput ? QString() : out;
}

IdnResult EncodeIdnName(const QString &name)
{
    IdnResult result;
    QStringList labels;
    // Empty labels are skipped, so "a..b." encodes as "a.b".
    for (const QStringView label : QStringView(name).split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (isAllBasic(label)) {
            labels << label.toString();
            continue;
        }
        const QString encoded = PunycodeEncode(label.toString());
        // A label that cannot be encoded (far too long) is passed on as it is; the server
        // or the resolver then refuses it.
        if (encoded.isEmpty()) {
            labels << label.toString();
            continue;
        }
        // Only labels with a non-ASCII character get the "xn--" prefix. ASCII labels keep their
        // case.
        labels << QStringLiteral("xn--") + encoded;
        result.encoded = true;
    }
    result.ascii = labels.join(QLatin1Char('.'));
    return result;
}

// ---- Text shown back to the user

bool IsHiddenCharacter(char32_t c)
{
    // Controls, format characters such as zero-width and bidi marks, line and paragraph
    // separators, and surrogates count as hidden.
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

QString PrintableText(QStringView text, qsizetype maxLength)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // maxLength counts UTF-16 units of the input. Zero or less means no limit, and a cut adds
        // "...".
        if (maxLength > 0 && i >= maxLength) {
            out += QStringLiteral("...");
            break;
        }
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        // A surrogate pair is tested as one code point. A lone surrogate has category
        // Other_Surrogate and is escaped.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        if (IsHiddenCharacter(c)) {
            const bool wide = c > 0xFFFF;
            out += (wide ? QStringLiteral("\\U") : QStringLiteral("\\u")) +
                   QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(wide ? 8 : 4, QLatin1Char('0'));
        } else {
            out += text.sliced(i, units);
        }
        i += units - 1;
    }
    return out;
}

namespace {
bool breaksAField(char16_t c)
{
    // C0 controls, DEL and the C1 range, and the line and paragraph separators.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}
} // namespace

QString PlainFieldText(const QString &text)
{
    // Text that has none of them comes back unchanged, without trimming.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return breaksAField(c.unicode()); }))
        return text;
    QString out = text;
    for (QChar &c : out) {
        if (breaksAField(c.unicode()))
            c = QLatin1Char(' ');
    }
    // Each one becomes a space before trimming: "a\tb\n" gives "a b".
    return out.trimmed();
}

// ---- Web addresses

bool IsAdLink(const QString &url)
{
    // Substring tests anywhere in the URL, ignoring case.
    const auto has = [&url](const char *part) { return url.contains(QLatin1String(part), Qt::CaseInsensitive); };
    if (has("google") && (has("pagead/") || has("url?sa=")))
        return true;
    if (has("msn.com") && has("act2.aspx?"))
        return true;
    return has("yahoo") && has("overture.com/");
}

int OpenUrl(const QString &url)
{
    QString address = url.trimmed();
    if (address.isEmpty()) {
        showMessage(QStringLiteral("No URL Specified"), Prompt::Warning);
        return 0;
    }
    // Spaces are encoded before the ad check and the opening.
    address.replace(QLatin1Char(' '), QLatin1String("%20"));
    if (IsAdLink(address)) {
        showMessage(QStringLiteral("Unable to open URL\nIt appears to be a PPC advertisement."), Prompt::Warning);
        return 0;
    }
    // The desktop's default handler already is the user's browser: there is no second route.
    return openWithDesktop(address) ? 33 : 0;
}

} // namespace quintor
