#pragma once

#include <QString>

#include <algorithm>
#include <vector>

#include "platform/ole_date.h"

namespace quintor {

// One cell value: an OLE Automation VARIANT kind with its value. The program creates five
// kinds (empty, 32-bit integer, date, text, byte); the others can come from a file and are
// kept as read.
class CGenericData
{
public:
    enum Kind : quint16 {
        VT_EMPTY = 0,
        VT_NULL = 1,
        VT_I2 = 2,
        VT_I4 = 3,
        VT_R4 = 4,
        VT_R8 = 5,
        VT_CY = 6,
        VT_DATE = 7,
        VT_BSTR = 8,
        VT_ERROR = 10,
        VT_BOOL = 11,
        VT_I1 = 16,
        VT_UI1 = 17,
        VT_UI2 = 18,
        VT_UI4 = 19,
        VT_I8 = 20,
        VT_UI8 = 21,
        VT_ARRAY = 0x2000,
        VT_BYREF = 0x4000,
    };

    CGenericData() = default;
    static CGenericData fromLong(qint32 v);
    static CGenericData fromByte(quint8 v);
    static CGenericData fromDate(double oleDays);
    static CGenericData fromDate(const OleDateTime &d); // an invalid or null date gives an empty cell
    static CGenericData fromString(const QString &s);
    // Any kind with its raw value bits (the low bytes of bits, as the archive stores them).
    static CGenericData fromRaw(quint16 kind, quint64 bits);

    quint16 kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == VT_EMPTY; }
    quint64 bits() const { return m_bits; }
    const QString &string() const { return m_text; } // kind 8 only

    qint32 toLong() const;   // the value read as a 32-bit integer (0 when it is none)
    quint8 toByte() const;   // the first byte of the value
    double toDouble() const; // numbers and dates
    // The value as a date; invalid for kinds that are no number, null for an empty cell.
    OleDateTime toDate() const;
    // The text form: decimal numbers, dates in the user's locale (the date alone when the
    // time of day is zero), text as it is. ok is false for kinds that have no text form.
    QString text(bool *ok = nullptr) const;

    // -1, 0 or 1 for this cell against other, read as this cell's kind. Text compares the
    // other way round (other against this), folding A-Z unless ordinal is set.
    int Compare(const CGenericData &other, bool ordinal) const;

    // Exact: same kind and same value; text byte for byte.
    bool operator==(const CGenericData &o) const;
    bool operator!=(const CGenericData &o) const { return !(*this == o); }

    // The byte count of the value that follows the kind in the archive (-1: text, -2: not storable).
    static int payloadSize(quint16 kind);

private:
    quint16 m_kind = VT_EMPTY;
    quint64 m_bits = 0;
    QString m_text;
};

// Letters A-Z folded to a-z, nothing else: the comparison names, headings and lists use.
QString foldAZ(QStringView s);
int compareFoldAZ(QStringView a, QStringView b);
inline bool equalFoldAZ(QStringView a, QStringView b) { return a.size() == b.size() && compareFoldAZ(a, b) == 0; }

// Puts indices in the order of their texts (texts[i] is the text of index i) as compareFoldAZ
// orders them: A to Z, or Z to A when descending. Indices whose texts are equal keep their
// relative order either way. Each text is read a few units at a time and only as far as it
// differs from the others, so long shared beginnings cost no more than one pass.
void SortByFoldedText(std::vector<int> &indices, const std::vector<QStringView> &texts, bool descending);

// Puts indices in the order of their keys (keys[i] is the key of index i), smallest first or,
// when descending, largest first. Indices whose keys are equal keep their relative order.
// Keys must be totally ordered by < (no NaN).
template <typename Key> void SortByKey(std::vector<int> &indices, const std::vector<Key> &keys, bool descending)
{
    struct Item
    {
        Key key;
        quint32 sequence;
        int index;
    };
    std::vector<Item> items;
    items.reserve(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        items.push_back({keys[static_cast<size_t>(indices[i])], static_cast<quint32>(i), indices[i]});
    std::sort(items.begin(), items.end(), [descending](const Item &a, const Item &b) {
        if (a.key < b.key || b.key < a.key)
            return descending ? b.key < a.key : a.key < b.key;
        return a.sequence < b.sequence;
    });
    for (size_t i = 0; i < items.size(); ++i)
        indices[i] = items[i].index;
}

// The decimal number at the start of text, read leniently (as atoi does): leading blanks and
// one sign allowed, digits up to the first other character, 0 when there are none; a value
// beyond 32 bits is clamped.
qint32 LeadingInt32(QStringView text);

} // namespace quintor
