#pragma once

// Archive bytes spelt out from the encoding rules, independent of ArchiveWriter, so that a
// fixture and the writer can be checked against each other; and small helpers to read an
// archive from memory and to capture what a writer produced.

#include "data/archive.h"
#include "data/generic_data.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstring>
#include <memory>

namespace quintor {

inline QString describe(const CGenericData &v)
{
    const QString value = v.kind() == CGenericData::VT_BSTR
                              ? QString(QLatin1Char('"') + v.string() + QLatin1Char('"'))
                              : QString(QStringLiteral("0x") + QString::number(v.bits(), 16));
    return QStringLiteral("kind %1 %2").arg(v.kind()).arg(value);
}

// Readable cells in QCOMPARE failures.
inline char *toString(const CGenericData &v)
{
    return QTest::toString(describe(v));
}

} // namespace quintor

namespace quintor::test {

class ArchiveBytes
{
public:
    ArchiveBytes &byte(quint8 v)
    {
        m_bytes.append(static_cast<char>(v));
        return *this;
    }
    ArchiveBytes &word(quint16 v) { return byte(v & 0xFF).byte(v >> 8); }
    ArchiveBytes &dword(quint32 v) { return word(v & 0xFFFF).word(v >> 16); }
    ArchiveBytes &qword(quint64 v) { return dword(v & 0xFFFFFFFFu).dword(v >> 32); }
    ArchiveBytes &raw(QByteArrayView b)
    {
        m_bytes.append(b);
        return *this;
    }
    // UTF-16 code units, little-endian, nothing else.
    ArchiveBytes &units(QStringView s)
    {
        for (QChar c : s)
            word(c.unicode());
        return *this;
    }
    // The UTF-16 string form with the shortest length form.
    ArchiveBytes &wideString(QStringView s)
    {
        byte(0xFF).word(0xFFFE);
        const auto n = static_cast<quint64>(s.size());
        if (n < 0xFF)
            byte(static_cast<quint8>(n));
        else if (n < 0xFFFE)
            byte(0xFF).word(static_cast<quint16>(n));
        else
            byte(0xFF).word(0xFFFF).dword(static_cast<quint32>(n));
        return units(s);
    }
    // The 8-bit string form with a one-byte length.
    ArchiveBytes &narrowString(QByteArrayView b) { return byte(static_cast<quint8>(b.size())).raw(b); }
    ArchiveBytes &count(quint32 n) { return n < 0xFFFF ? word(static_cast<quint16>(n)) : word(0xFFFF).dword(n); }

    // Object tags spelt by hand.
    ArchiveBytes &newClass(QByteArrayView name, quint16 schema = 1)
    {
        return word(0xFFFF).word(schema).word(static_cast<quint16>(name.size())).raw(name);
    }
    ArchiveBytes &classRef(quint32 index)
    {
        return index < 0x7FFF ? word(static_cast<quint16>(0x8000 | index)) : word(0x7FFF).dword(0x80000000u | index);
    }
    ArchiveBytes &nullObject() { return word(0); }

    // Object tags with the archive's index counting done here: the class description the
    // first time, a reference later; every class and every object takes an index.
    ArchiveBytes &object(const QByteArray &className)
    {
        const auto it = m_classIndex.constFind(className);
        if (it == m_classIndex.constEnd()) {
            newClass(className);
            m_classIndex.insert(className, m_nextIndex++);
        } else {
            classRef(*it);
        }
        ++m_nextIndex;
        return *this;
    }
    ArchiveBytes &rowTag() { return object(QByteArrayLiteral("CGenericDataRow")); }
    ArchiveBytes &cellTag() { return object(QByteArrayLiteral("CGenericData")); }
    // A whole cell object: tag, kind, payload.
    ArchiveBytes &cell(quint16 kind, QByteArrayView payload = {}) { return cellTag().word(kind).raw(payload); }
    ArchiveBytes &textCell(QStringView s)
    {
        return cellTag().word(8).dword(static_cast<quint32>(s.size() * 2)).units(s);
    }
    ArchiveBytes &longCell(qint32 v) { return cellTag().word(3).dword(static_cast<quint32>(v)); }
    ArchiveBytes &byteCell(quint8 v) { return cellTag().word(17).byte(v); }
    ArchiveBytes &dateCell(double days)
    {
        quint64 bits;
        std::memcpy(&bits, &days, sizeof bits);
        return cellTag().word(7).qword(bits);
    }
    ArchiveBytes &headings(const QStringList &names)
    {
        count(static_cast<quint32>(names.size()));
        for (const QString &n : names)
            wideString(n);
        return *this;
    }

    qsizetype size() const { return m_bytes.size(); }
    const QByteArray &bytes() const { return m_bytes; }
    operator const QByteArray &() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QHash<QByteArray, quint32> m_classIndex;
    quint32 m_nextIndex = 1;
};

// An archive reader over bytes held in memory.
class MemoryArchive
{
public:
    explicit MemoryArchive(const QByteArray &bytes) : m_bytes(bytes), m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_reader = std::make_unique<ArchiveReader>(&m_buffer);
    }
    ArchiveReader &reader() { return *m_reader; }
    ArchiveReader *operator->() { return m_reader.get(); }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<ArchiveReader> m_reader;
};

// The bytes a writer produced.
template <typename F> QByteArray writtenBy(F &&write)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        ArchiveWriter w(&buffer);
        write(w);
        w.flush();
    }
    return out;
}

} // namespace quintor::test
