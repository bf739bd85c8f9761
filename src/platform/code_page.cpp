/*
 * Converts between text and Windows-1252 style single bytes, and chooses how to decode imported
 * files. A UTF-16LE byte order mark takes priority; otherwise a UTF-8 mark is dropped, valid UTF-8
 * is decoded as UTF-8, and anything else is read byte by byte through fromAnsi. kHigh drives both
 * directions, and reverseHigh is built from it once, on first use.
 */
#include "platform/code_page.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace quintor {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined bytes, which map to the C1
// control of the same value as Windows itself does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

const QHash<char16_t, char> &reverseHigh()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        // Only nonzero entries are inserted, so a lookup never yields one of the undefined bytes.
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] != 0)
                m.insert(kHigh[i], static_cast<char>(0x80 + i));
        }
        return m;
    }();
    return map;
}

} // namespace

QByteArray toAnsi(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Code points below 0x80 and in 0xA0..0xFF become the byte of the same value: U+00E9
        // becomes byte 0xE9.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(static_cast<char>(c));
        } else if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0) {
            out.append(static_cast<char>(c));
        } else {
            const auto it = reverseHigh().constFind(c);
            if (it != reverseHigh().constEnd()) {
                out.append(*it);
            } else {
                // A surrogate pair is one character of the text: one replacement.
                if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    ++i;
                // Any character without a byte becomes '?', so this conversion can lose text.
                out.append('?');
            }
        }
    }
    return out;
}

QString fromAnsi(QByteArrayView bytes)
{
    // Each byte gives exactly one UTF-16 unit, so the string is sized up front and filled in
    // place.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = b;
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            c = kHigh[b - 0x80];
        d[i] = QChar(c);
    }
    return out;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned int cp = 0;
        // Lead bytes 0xC0, 0xC1 and anything above 0xF4 fall to the else branch and are rejected
        // outright.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of bytes is invalid.
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Rejects overlong 3- and 4-byte forms, surrogates and values above 0x10FFFF: ED A0 80
        // builds 0xD800 and fails.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

QString decodeImportedText(QByteArrayView bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        QByteArrayView body = bytes.sliced(2);
        // An odd trailing byte cannot be a UTF-16 unit; it is dropped.
        body.truncate(body.size() & ~qsizetype(1));
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        return decoder.decode(body);
    }
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
        static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes = bytes.sliced(3);
    // The check runs on the bytes after any UTF-8 mark, and empty input counts as valid, giving an
    // empty string. Invalid UTF-8 is read as single bytes, without the stripped mark.
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromAnsi(bytes);
}

} // namespace quintor
