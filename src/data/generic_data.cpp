#include "data/generic_data.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace quintor {

// Only U+0041..U+005A change: "AbÉ" becomes "abÉ", and accented or non-Latin letters stay as they
// are.
QString foldAZ(QStringView s)
{
    QString out = s.toString();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(u + 32);
    }
    return out;
}

// Units compare as folded UTF-16 numbers, not by locale: "_x" orders before "Ax" because '_'
// (0x5F) is below 'a' (0x61). A text that is a prefix of the other orders first: "ab" against
// "ABC" gives -1.
int compareFoldAZ(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.data();
    const QChar *pb = b.data();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = pa[i].unicode();
        char16_t y = pb[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

char16_t foldedUnit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

// Three units of text from position depth, A-Z folded, 17 bits each: a unit counts one more
// than its value so that the end of a text (0) orders before any unit, U+0000 included.
quint64 foldedDigit(QStringView text, qsizetype depth)
{
    // Example: "ab" at depth 0 gives ('a'+1)<<34 | ('b'+1)<<17 | 0. 0xFFFF+1 still fits in 17
    // bits, and three units use 51 of the 64 bits.
    quint64 digit = 0;
    for (qsizetype i = depth; i < depth + 3; ++i) {
        digit <<= 17;
        if (i < text.size())
            digit |= quint64(foldedUnit(text[i])) + 1;
    }
    return digit;
}

} // namespace

void SortByFoldedText(std::vector<int> &indices, const std::vector<QStringView> &texts, bool descending)
{
    // A radix sort from the first unit on: a group of texts that agree so far is ordered by
    // their next three units, and each run that still agrees (and goes on) is taken further.
    // A group lists its members in their original order (sequence), which keeps ties stable.
    struct Item
    {
        quint64 digit;
        const QChar *text;
        quint32 size;
        quint32 sequence;
        QStringView view() const { return QStringView(text, size); }
    };
    struct Group
    {
        size_t begin;
        size_t end;
        qsizetype depth;
    };
    // Each item keeps a pointer and a length into the caller's texts, so those strings must
    // outlive the sort. sequence is the item's position in indices before the sort.
    std::vector<Item> items;
    items.reserve(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        const QStringView text = texts[static_cast<size_t>(indices[i])];
        items.push_back({0, text.data(), static_cast<quint32>(text.size()), static_cast<quint32>(i)});
    }
    // std::sort is not stable, so equal digits fall back to sequence; this keeps ties in input
    // order for both directions.
    const auto before = [descending](const Item &a, const Item &b) {
        if (a.digit != b.digit)
            return descending ? a.digit > b.digit : a.digit < b.digit;
        return a.sequence < b.sequence;
    };
    // The third unit's bits of a digit; zero there means the text ended within these three units.
    constexpr quint64 kLastUnit = (quint64(1) << 17) - 1;
    constexpr size_t kPrefetchAhead = 16;
    constexpr size_t kSmallGroup = 48;
    std::vector<Group> pending;
    if (items.size() > 1)
        pending.push_back({0, items.size(), 0});
    while (!pending.empty()) {
        const Group g = pending.back();
        pending.pop_back();
        if (g.end - g.begin <= kSmallGroup) {
            // A few texts stay at hand once read: comparing them whole is quicker than
            // going back to them for every further three units.
            std::sort(items.begin() + static_cast<qsizetype>(g.begin), items.begin() + static_cast<qsizetype>(g.end),
                      [&g, descending](const Item &a, const Item &b) {
                          const int c = compareFoldAZ(a.view().sliced(g.depth), b.view().sliced(g.depth));
                          if (c != 0)
                              return descending ? c > 0 : c < 0;
                          return a.sequence < b.sequence;
                      });
            continue;
        }
        // While a text is at hand it is also matched against the group's first one: when
        // they all agree on these units, the group can skip everything they share.
        const QStringView first = items[g.begin].view();
        // common is the length of the prefix that every text scanned so far shares with the
        // group's first text. It only narrows while all digits are still equal.
        qsizetype common = first.size();
        bool sameLength = true;
        bool same = true;
        for (size_t i = g.begin; i < g.end; ++i) {
            // The texts lie far apart in memory: the next ones are asked for ahead of time.
            if (i + kPrefetchAhead < g.end)
                __builtin_prefetch(items[i + kPrefetchAhead].text + g.depth);
            Item &item = items[i];
            const QStringView text = item.view();
            item.digit = foldedDigit(text, g.depth);
            same = same && item.digit == items[g.begin].digit;
            if (same) {
                const qsizetype limit = std::min(common, text.size());
                // Equal digits already prove that units up to depth+3 agree, so matching resumes
                // there.
                qsizetype k = std::min(g.depth + 3, limit);
                while (k < limit && foldedUnit(text[k]) == foldedUnit(first[k]))
                    ++k;
                common = k;
                sameLength = sameLength && text.size() == first.size();
            }
        }
        if (same) {
            // Texts that ended inside these units, or all alike to their end, are equal.
            if ((items[g.begin].digit & kLastUnit) != 0 && !(sameLength && common == first.size()))
                pending.push_back({g.begin, g.end, std::max(common, g.depth + 3)});
            continue;
        }
        std::sort(items.begin() + static_cast<qsizetype>(g.begin), items.begin() + static_cast<qsizetype>(g.end),
                  before);
        for (size_t run = g.begin; run < g.end;) {
            size_t next = run + 1;
            while (next < g.end && items[next].digit == items[run].digit)
                ++next;
            // A run whose digit ends in a zero unit holds texts that all ended at the same point,
            // so they are equal and already in sequence order.
            if (next - run > 1 && (items[run].digit & kLastUnit) != 0)
                pending.push_back({run, next, g.depth + 3});
            run = next;
        }
    }
    // items[k].sequence is the former position in indices of the entry that now belongs at k.
    std::vector<int> sorted;
    sorted.reserve(items.size());
    for (const Item &item : items)
        sorted.push_back(indices[item.sequence]);
    indices = std::move(sorted);
}

qint32 LeadingInt32(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Digits clamp at 2^31 so that a negative value can reach INT32_MIN. "-99999999999" gives
    // -2147483648, "99999999999" gives 2147483647, "  +12ab" gives 12 and "x1" gives 0.
    constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        return static_cast<qint32>(-value);
    return static_cast<qint32>(std::min<qint64>(value, std::numeric_limits<qint32>::max()));
}

namespace {

template <typename T> T bitsAs(quint64 bits)
{
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

template <typename T> quint64 asBits(T v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    return bits;
}

bool isInteger(quint16 kind)
{
    switch (kind) {
    case CGenericData::VT_I2:
    case CGenericData::VT_I4:
    case CGenericData::VT_ERROR:
    case CGenericData::VT_BOOL:
    case CGenericData::VT_I1:
    case CGenericData::VT_UI1:
    case CGenericData::VT_UI2:
    case CGenericData::VT_UI4:
    case CGenericData::VT_I8:
    case CGenericData::VT_UI8:
        return true;
    default:
        return false;
    }
}

// Each kind is sign- or zero-extended by its own width: bits 0xFFFF read as VT_BOOL or VT_I2 give
// -1, and read as VT_UI2 give 65535. VT_UI8 values of 2^63 and above come back negative.
qint64 integerValue(quint16 kind, quint64 bits)
{
    switch (kind) {
    case CGenericData::VT_I2:
    case CGenericData::VT_BOOL:
        return bitsAs<qint16>(bits);
    case CGenericData::VT_I4:
    case CGenericData::VT_ERROR:
        return bitsAs<qint32>(bits);
    case CGenericData::VT_I1:
        return bitsAs<qint8>(bits);
    case CGenericData::VT_UI1:
        return bitsAs<quint8>(bits);
    case CGenericData::VT_UI2:
        return bitsAs<quint16>(bits);
    case CGenericData::VT_UI4:
        return bitsAs<quint32>(bits);
    case CGenericData::VT_I8:
    case CGenericData::VT_UI8:
        return static_cast<qint64>(bits);
    default:
        return 0;
    }
}

} // namespace

// The array and by-reference flags are tested before the switch, so VT_I4 | VT_ARRAY gives 0
// rather than 4.
int CGenericData::payloadSize(quint16 kind)
{
    if (kind & (VT_ARRAY | VT_BYREF))
        return 0;
    switch (kind) {
    case VT_EMPTY:
    case VT_NULL:
        return 0;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_ERROR:
    case VT_UI4:
    case VT_R4:
        return 4;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_I8:
    case VT_UI8:
        return 8;
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_BSTR:
        return -1;
    default:
        return -2;
    }
}

CGenericData CGenericData::fromLong(qint32 v)
{
    return fromRaw(VT_I4, static_cast<quint32>(v));
}

CGenericData CGenericData::fromByte(quint8 v)
{
    return fromRaw(VT_UI1, v);
}

CGenericData CGenericData::fromDate(double oleDays)
{
    return fromRaw(VT_DATE, asBits(oleDays));
}

CGenericData CGenericData::fromDate(const OleDateTime &d)
{
    return d.isValid() ? fromDate(d.value) : CGenericData();
}

CGenericData CGenericData::fromString(const QString &s)
{
    CGenericData v;
    v.m_kind = VT_BSTR;
    v.m_text = s;
    return v;
}

// Example: fromRaw(VT_I4, 0x1FFFFFFFF) stores 0xFFFFFFFF. Kinds with no fixed payload, VT_BSTR
// included, store bits 0.
CGenericData CGenericData::fromRaw(quint16 kind, quint64 bits)
{
    CGenericData v;
    v.m_kind = kind;
    const int size = payloadSize(kind);
    if (size > 0 && size < 8)
        bits &= (quint64(1) << (size * 8)) - 1;
    else if (size <= 0)
        bits = 0;
    v.m_bits = bits;
    return v;
}

qint32 CGenericData::toLong() const
{
    if (isInteger(m_kind))
        return static_cast<qint32>(integerValue(m_kind, m_bits));
    if (m_kind == VT_R4 || m_kind == VT_R8 || m_kind == VT_DATE || m_kind == VT_CY) {
        const double d = toDouble();
        if (std::isfinite(d) && d >= -2147483648.0 && d <= 2147483647.0)
            return static_cast<qint32>(std::nearbyint(d));
        return 0;
    }
    if (m_kind == VT_BSTR)
        return m_text.trimmed().toInt();
    return 0;
}

// The kind is not checked; for text cells m_bits is 0, so the result is 0.
quint8 CGenericData::toByte() const
{
    return static_cast<quint8>(m_bits & 0xFF);
}

// VT_CY holds ten-thousandths: bits 25000 read as 2.5. VT_UI8 is read unsigned here, before the
// default that would read it as signed. Empty and null cells reach the default and give 0.
double CGenericData::toDouble() const
{
    switch (m_kind) {
    case VT_R4:
        return bitsAs<float>(m_bits);
    case VT_R8:
    case VT_DATE:
        return bitsAs<double>(m_bits);
    case VT_CY:
        return static_cast<double>(static_cast<qint64>(m_bits)) / 10000.0;
    case VT_UI8:
        return static_cast<double>(m_bits);
    case VT_BSTR:
        return m_text.trimmed().toDouble();
    default:
        return static_cast<double>(integerValue(m_kind, m_bits));
    }
}

// VT_CY and text cells fall through to invalid, even when they hold a number.
OleDateTime CGenericData::toDate() const
{
    if (m_kind == VT_EMPTY)
        return OleDateTime::null();
    if (m_kind == VT_DATE || m_kind == VT_R8 || m_kind == VT_R4 || isInteger(m_kind)) {
        const double d = toDouble();
        if (std::isfinite(d) && OleDateTime::fromVariantDays(d).toDateTime().isValid())
            return OleDateTime::fromVariantDays(d);
    }
    return OleDateTime::invalid();
}

// ok stays true for empty and null cells, which give empty text. It turns false only for array or
// by-reference cells, VT_ERROR, dates outside QDateTime's range and unknown kinds.
QString CGenericData::text(bool *ok) const
{
    if (ok)
        *ok = true;
    if (m_kind & (VT_ARRAY | VT_BYREF)) {
        if (ok)
            *ok = false;
        return {};
    }
    switch (m_kind) {
    case VT_EMPTY:
    case VT_NULL:
        return {};
    case VT_BSTR:
        return m_text;
    case VT_BOOL:
        return bitsAs<qint16>(m_bits) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case VT_ERROR:
        if (ok)
            *ok = false;
        return {};
    case VT_R4:
    case VT_R8:
    case VT_CY:
        // Fifteen significant digits in the system locale, so the decimal separator follows the
        // user's settings.
        return QLocale::system().toString(toDouble(), 'g', 15);
    case VT_DATE: {
        const OleDateTime d = OleDateTime::fromVariantDays(toDouble());
        const QDateTime dt = d.toDateTime();
        if (!dt.isValid()) {
            if (ok)
                *ok = false;
            return {};
        }
        const QLocale locale = QLocale::system();
        if (dt.time() == QTime(0, 0))
            return locale.toString(dt.date(), QLocale::ShortFormat);
        return locale.toString(dt, QLocale::ShortFormat);
    }
    default:
        if (isInteger(m_kind))
            return m_kind == VT_UI8 ? QString::number(m_bits) : QString::number(integerValue(m_kind, m_bits));
        if (ok)
            *ok = false;
        return {};
    }
}

// An empty cell orders before every other cell, and two empty cells are equal. Only I1, UI1, I2,
// I4, R4, R8, DATE and BSTR compare; for any other kind this cell gives 0. A non-integer other is
// truncated: 3 against 3.7 gives 0. For text, this "a" against other "b" gives 1.
int CGenericData::Compare(const CGenericData &other, bool ordinal) const
{
    const bool thisEmpty = isEmpty();
    const bool otherEmpty = other.isEmpty();
    if (thisEmpty || otherEmpty)
        return thisEmpty == otherEmpty ? 0 : (thisEmpty ? -1 : 1);
    switch (m_kind) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_I4: {
        const qint64 a = integerValue(m_kind, m_bits);
        const qint64 b = isInteger(other.m_kind) ? integerValue(other.m_kind, other.m_bits)
                                                  : static_cast<qint64>(other.toDouble());
        return a > b ? 1 : (a == b ? 0 : -1);
    }
    case VT_R4:
    case VT_R8:
    case VT_DATE: {
        const double a = toDouble();
        const double b = other.toDouble();
        return a > b ? 1 : (a == b ? 0 : -1);
    }
    case VT_BSTR: {
        const QString b = other.m_kind == VT_BSTR ? other.m_text : other.text();
        const int c = ordinal ? QStringView(b).compare(QStringView(m_text)) : compareFoldAZ(b, m_text);
        return c > 0 ? 1 : (c < 0 ? -1 : 0);
    }
    default:
        return 0;
    }
}

bool CGenericData::operator==(const CGenericData &o) const
{
    if (m_kind != o.m_kind)
        return false;
    if (m_kind == VT_BSTR)
        return m_text == o.m_text;
    return m_bits == o.m_bits;
}

} // namespace quintor
