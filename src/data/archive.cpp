/*
 * Reads and writes the archive encoding over a QIODevice. The reader pulls the device through a
 * byte buffer: fill() tops it up, reads take bytes from m_pos, and the first failure is kept in
 * m_error. The writer gathers bytes in a fixed 1 MiB buffer that flush() and putSlow() hand to the
 * device. Both number class descriptions and objects from one shared counter, so a reference the
 * writer emits resolves in the reader. ReadStringListFile and WriteStringListFile wrap a file that
 * holds one string list.
 */
#include "data/archive.h"

#include "platform/code_page.h"
#include "platform/file_set.h"

#include <QFile>

#include <cstring>

namespace quintor {

namespace {

// The read size when the buffer runs low, 1 MiB; a single larger need is read in one go.
constexpr qint64 kReadChunk = 1 << 20;
constexpr size_t kMaxClasses = 1024;

// Numbers and UTF-16 code units are copied with memcpy in host byte order, so the host must be
// little-endian.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the archive encoding is read and written as little-endian");

} // namespace

ArchiveReader::ArchiveReader(QIODevice *device) : m_device(device)
{
    const qint64 size = device->size();
    // A sequential device has no known size, so its byte count is taken as unlimited; remaining()
    // then reports the maximum, and length checks pass until a read actually runs short.
    m_deviceLeft = device->isSequential() ? std::numeric_limits<qint64>::max() : size - device->pos();
}

void ArchiveReader::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
}

bool ArchiveReader::fill(qint64 need)
{
    if (m_buffer.size() - m_pos >= need)
        return true;
    // Keep the unread tail, then read more.
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    while (m_buffer.size() < need && m_deviceLeft > 0) {
        // Example: need 10 with 4 bytes left in the buffer and 5 MiB on the device reads max(6, 1
        // MiB) = 1 MiB; a need of 3 MiB with an empty buffer reads 3 MiB at once.
        const qint64 want = std::max(need - m_buffer.size(), std::min<qint64>(kReadChunk, m_deviceLeft));
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + want);
        const qint64 got = m_device->read(m_buffer.data() + old, want);
        if (got < 0) {
            // A read error is not the end of the file: say so, so that callers can tell a
            // damaged file from one that could not be read.
            m_buffer.resize(old);
            m_deviceLeft = 0;
            m_ioFailed = true;
            // The I/O error replaces any earlier message, so errorString() reports the device's
            // reason rather than an early end.
            m_error.clear();
            fail(QStringLiteral("the file could not be read: %1").arg(m_device->errorString()));
            return false;
        }
        // Zero bytes means the device ended before its size said it would; reading stops and the
        // size check below decides.
        if (got == 0) {
            m_buffer.resize(old);
            m_deviceLeft = 0;
            break;
        }
        m_buffer.resize(old + got);
        if (m_deviceLeft != std::numeric_limits<qint64>::max())
            m_deviceLeft -= got;
    }
    if (m_buffer.size() - m_pos >= need)
        return true;
    fail(QStringLiteral("the file ends too early"));
    return false;
}

bool ArchiveReader::atEnd() const
{
    // True only when the buffer is used up and the device has nothing left; a sequential device is
    // never at its end here.
    return m_buffer.size() - m_pos == 0 && m_deviceLeft <= 0;
}

qint64 ArchiveReader::remaining() const
{
    if (m_deviceLeft == std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    return (m_buffer.size() - m_pos) + m_deviceLeft;
}

bool ArchiveReader::readBytesSlow(char *out, qint64 n)
{
    // Checked first, so a negative or oversized n fails before anything is copied into out.
    if (n < 0 || n > remaining()) {
        fail(QStringLiteral("the file ends too early"));
        return false;
    }
    while (n > 0) {
        // Copying in steps of at most 1 MiB keeps the buffer near one chunk, even for a very long
        // field.
        const qint64 step = std::min<qint64>(n, kReadChunk);
        if (!fill(step))
            return false;
        std::memcpy(out, m_buffer.constData() + m_pos, static_cast<size_t>(step));
        m_pos += step;
        out += step;
        n -= step;
    }
    return true;
}


QByteArray ArchiveReader::peek(qint64 n)
{
    if (m_buffer.size() - m_pos < n) {
        // A look ahead past the end is no failure of the stream.
        const QString before = m_error;
        fill(n);
        // Only an early-end message is undone; a device error stays recorded.
        if (!m_ioFailed)
            m_error = before;
    }
    return m_buffer.mid(m_pos, std::min<qint64>(n, m_buffer.size() - m_pos));
}

bool ArchiveReader::namesClass(quint32 index, const char *className) const
{
    for (const ClassSeen &c : m_classes) {
        if (c.index == index)
            return qstrcmp(c.name.constData(), className) == 0;
    }
    return false;
}

bool ArchiveReader::readCount(quint32 &n)
{
    quint16 w = 0;
    if (!readWord(w))
        return false;
    // 0xFFFF is the escape that announces a DWORD count, as writeCount emits it.
    if (w != 0xFFFF) {
        n = w;
        return true;
    }
    return readDword(n);
}

bool ArchiveReader::readString(QString &s)
{
    s.clear();
    // Length forms: a byte below 0xFF; FF and a WORD below 0xFFFF; FF FFFF and a DWORD; FF FFFF
    // FFFFFFFF and an int64 of at most 0x7FFFFFFF. The bytes FF FE FF ahead of the length mark
    // UTF-16. Example: FF FE FF 03 is followed by 3 code units, 6 bytes.
    bool wide = false;
    quint64 length = 0;
    quint8 b = 0;
    if (!readByte(b))
        return false;
    if (b == 0xFF) {
        quint16 w = 0;
        if (!readWord(w))
            return false;
        if (w == 0xFFFE) {
            // The UTF-16 mark; the length follows in its own short or long form.
            wide = true;
            if (!readByte(b))
                return false;
            if (b == 0xFF && !readWord(w))
                return false;
        }
        // Without the mark, b is still the leading 0xFF and w holds the WORD length. After the
        // mark, b is the length byte, and w was reread only when b is 0xFF.
        if (b == 0xFF) {
            if (w < 0xFFFF) {
                length = w;
            } else {
                quint32 d = 0;
                if (!readDword(d))
                    return false;
                length = d;
                if (d == 0xFFFFFFFF) {
                    qint64 l64 = 0;
                    if (!readInt64(l64))
                        return false;
                    // Capped at 31 bits, so that twice the length still fits, and a negative int64
                    // cannot pass as a huge unsigned length.
                    if (l64 < 0 || l64 > 0x7FFFFFFF) {
                        fail(QStringLiteral("a string length is out of range"));
                        return false;
                    }
                    length = static_cast<quint64>(l64);
                }
            }
        } else {
            length = b;
        }
    } else {
        length = b;
    }
    const quint64 bytes = wide ? length * 2 : length;
    // Checked against the bytes that are left before the string is resized, so a forged length
    // fails without allocating.
    if (bytes > static_cast<quint64>(remaining())) {
        fail(QStringLiteral("a string runs past the end of the file"));
        return false;
    }
    if (length == 0)
        return true;
    if (wide) {
        // The code units are copied straight into the QString's storage, relying on the
        // little-endian host.
        s.resize(static_cast<qsizetype>(length));
        return readBytes(reinterpret_cast<char *>(s.data()), static_cast<qint64>(bytes));
    }
    QByteArray raw(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!readBytes(raw.data(), raw.size()))
        return false;
    s = fromAnsi(raw);
    return true;
}

bool ArchiveReader::readStringList(QStringList &list)
{
    list.clear();
    quint32 n = 0;
    if (!readDword(n))
        return false;
    // Every string takes at least one byte: room is made for no more than the file can hold,
    // and a count beyond that ends at the first string that is not there.
    list.reserve(static_cast<qsizetype>(std::min<quint64>(n, static_cast<quint64>(remaining()))));
    for (quint32 i = 0; i < n; ++i) {
        QString s;
        if (!readString(s))
            return false;
        list << s;
    }
    return true;
}

ArchiveReader::Tag ArchiveReader::readObjectTag(const char *expectedClass)
{
    quint16 w = 0;
    if (!readWord(w))
        return Tag::Failed;
    if (w == 0)
        return Tag::Null;
    const QByteArray *className = nullptr;
    QByteArray described;
    if (w == 0xFFFF) {
        quint16 schema = 0, len = 0;
        if (!readWord(schema) || !readWord(len))
            return Tag::Failed;
        // Names of 1 to 63 bytes are accepted; described gets no terminating byte of its own, and
        // QByteArray keeps one after its data for qstrcmp.
        if (len == 0 || len > 63) {
            fail(QStringLiteral("a class name has a bad length"));
            return Tag::Failed;
        }
        described.resize(len);
        if (!readBytes(described.data(), len))
            return Tag::Failed;
        // Files name a handful of classes; thousands are a hostile file.
        if (m_classes.size() >= kMaxClasses) {
            fail(QStringLiteral("the file describes too many classes"));
            return Tag::Failed;
        }
        // Example: the first description gets index 1 and its object 2, so the next new class gets
        // 3, and a later reference to the first class is the word 0x8001.
        m_classes.push_back({m_nextIndex++, described});
        className = &described;
    } else {
        quint32 index = 0;
        if (w == 0x7FFF) {
            quint32 d = 0;
            if (!readDword(d))
                return Tag::Failed;
            if (!(d & 0x80000000u)) {
                fail(QStringLiteral("an object refers to another object"));
                return Tag::Failed;
            }
            index = d & 0x7FFFFFFFu;
        } else if (w & 0x8000) {
            index = w & 0x7FFF;
        } else {
            fail(QStringLiteral("an object refers to another object"));
            return Tag::Failed;
        }
        for (const ClassSeen &c : m_classes) {
            if (c.index == index) {
                className = &c.name;
                break;
            }
        }
        if (!className) {
            fail(QStringLiteral("an object names an unknown class"));
            return Tag::Failed;
        }
    }
    if (qstrcmp(className->constData(), expectedClass) != 0) {
        fail(QStringLiteral("found an object of class %1 where %2 was expected")
                 .arg(QString::fromLatin1(*className), QString::fromLatin1(expectedClass)));
        return Tag::Failed;
    }
    ++m_nextIndex; // the object itself takes an index
    return Tag::Object;
}

ArchiveWriter::ArchiveWriter(QIODevice *device) : m_device(device), m_buffer(new char[kCapacity])
{
}

ArchiveWriter::~ArchiveWriter()
{
    // The result of this last flush is lost; call flush() before destruction to learn of a failed
    // write.
    flush();
}

bool ArchiveWriter::flush()
{
    if (m_length > 0) {
        if (m_device->write(m_buffer.get(), static_cast<qint64>(m_length)) != static_cast<qint64>(m_length))
            m_failed = true;
        // The bytes are dropped even after a short write, so a later flush does not send them
        // twice; m_failed stays set.
        m_length = 0;
    }
    return !m_failed;
}

void ArchiveWriter::putSlow(const void *data, size_t n)
{
    // Buffered bytes go out first to keep their order. Data larger than the whole buffer is then
    // written directly, and anything else starts the emptied buffer.
    flush();
    if (n > kCapacity) {
        if (m_device->write(static_cast<const char *>(data), static_cast<qint64>(n)) != static_cast<qint64>(n))
            m_failed = true;
        return;
    }
    std::memcpy(m_buffer.get(), data, n);
    m_length = n;
}

void ArchiveWriter::writeCount(quint32 n)
{
    // Strictly below, so 0xFFFF itself takes the long form: the reader treats a WORD of 0xFFFF as
    // the escape.
    if (n < 0xFFFF) {
        writeWord(static_cast<quint16>(n));
    } else {
        writeWord(0xFFFF);
        writeDword(n);
    }
}

void ArchiveWriter::writeString(QStringView s)
{
    writeByte(0xFF);
    writeWord(0xFFFE);
    const auto len = static_cast<quint64>(s.size());
    // Example: a length of 300 gives FF FE FF FF 2C 01 and then 600 bytes. Lengths of 0xFFFE or
    // more take the DWORD form.
    if (len < 0xFF) {
        writeByte(static_cast<quint8>(len));
    } else if (len < 0xFFFE) {
        writeByte(0xFF);
        writeWord(static_cast<quint16>(len));
    } else {
        writeByte(0xFF);
        writeWord(0xFFFF);
        writeDword(static_cast<quint32>(len));
    }
    writeBytes(reinterpret_cast<const char *>(s.utf16()), static_cast<qint64>(len * 2));
}

void ArchiveWriter::writeStringList(const QStringList &list)
{
    // A full DWORD count, not writeCount's short form, matching readStringList.
    writeDword(static_cast<quint32>(list.size()));
    for (const QString &s : list)
        writeString(s);
}

void ArchiveWriter::writeObjectTag(const char *className, quint16 schema)
{
    const ClassEntry *found = nullptr;
    for (const ClassEntry &e : m_classes) {
        // QByteArray compares its contents with the C string, not the pointers.
        if (e.name == className) {
            found = &e;
            break;
        }
    }
    if (!found) {
        const QByteArray name(className);
        writeWord(0xFFFF);
        writeWord(schema);
        writeWord(static_cast<quint16>(name.size()));
        writeBytes(name.constData(), name.size());
        m_classes.push_back({name, m_nextIndex++});
    } else if (found->index < 0x7FFF) {
        writeWord(static_cast<quint16>(0x8000 | found->index));
    } else {
        writeWord(0x7FFF);
        writeDword(0x80000000u | found->index);
    }
    // The object takes the next index too, matching the reader's count.
    ++m_nextIndex;
}

bool ReadStringListFile(const QString &path, QStringList &list, QString *error)
{
    list.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    ArchiveReader r(&f);
    const bool ok = r.readStringList(list);
    // The message names the path and the reader's first failure; an open failure gives the
    // device's message alone.
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, r.errorString());
    return ok;
}

bool WriteStringListFile(const QString &path, const QStringList &list, QString *error)
{
    FileSet set;
    if (QIODevice *device = set.add(path)) {
        ArchiveWriter w(device);
        w.writeStringList(list);
        w.flush(); // a failed write is found by commit()
    }
    if (!set.commit()) {
        if (error)
            *error = set.errorString();
        return false;
    }
    return true;
}

} // namespace quintor
