#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstring>
#include <memory>
#include <vector>

namespace quintor {

// The object archive encoding every binary project file uses: little-endian numbers,
// counts, strings in an 8-bit or a UTF-16 form, class-tagged objects.
//
// The reader treats its input as hostile: every length is checked against the bytes that
// are left before anything is allocated, and a failure is remembered (the first one wins)
// so that callers can keep what was read and report the failure once.
class ArchiveReader
{
public:
    explicit ArchiveReader(QIODevice *device);
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    bool readByte(quint8 &v) { return get(&v, 1); }
    bool readWord(quint16 &v) { return get(&v, 2); }
    bool readDword(quint32 &v) { return get(&v, 4); }
    bool readLong(qint32 &v) { return get(&v, 4); }
    bool readInt64(qint64 &v) { return get(&v, 8); }
    bool readFloat(float &v) { return get(&v, 4); }
    bool readDouble(double &v) { return get(&v, 8); }
    bool readBytes(char *out, qint64 n)
    {
        if (n == 0)
            return true; // out may be null for an empty field; memcpy must not see it
        if (n > 0 && m_buffer.size() - m_pos >= n) {
            std::memcpy(out, m_buffer.constData() + m_pos, static_cast<size_t>(n));
            m_pos += n;
            return true;
        }
        return readBytesSlow(out, n);
    }
    // A WORD count, or 0xFFFF and a DWORD.
    bool readCount(quint32 &n);
    // Either string form; 8-bit strings are converted from Windows-1252.
    bool readString(QString &s);
    // A DWORD count and that many strings. The list is emptied first; strings read before a
    // failure are kept.
    bool readStringList(QStringList &list);

    // Up to n of the next bytes without taking them; fewer at the end of the file.
    QByteArray peek(qint64 n);
    // True when index is the index of a class described so far and that class is className.
    bool namesClass(quint32 index, const char *className) const;

    enum class Tag { Object, Null, Failed };
    // Reads an object tag and checks that it names expectedClass (a new class description
    // or a reference to one read before). A reference to an earlier object is refused: the
    // program never writes one.
    Tag readObjectTag(const char *expectedClass);

    bool atEnd() const;
    qint64 remaining() const;
    bool failed() const { return !m_error.isEmpty(); }
    // The device reported an error (not just an early end): the file could not be read whole.
    bool ioFailed() const { return m_ioFailed; }
    QString errorString() const { return m_error; }
    void clearError() { m_error.clear(); }
    void fail(const QString &why);

private:
    bool get(void *out, qint64 n)
    {
        if (m_buffer.size() - m_pos >= n) {
            std::memcpy(out, m_buffer.constData() + m_pos, static_cast<size_t>(n));
            m_pos += n;
            return true;
        }
        return readBytesSlow(static_cast<char *>(out), n);
    }
    bool readBytesSlow(char *out, qint64 n);
    bool fill(qint64 need);

    QIODevice *m_device;
    QByteArray m_buffer;
    qint64 m_pos = 0;       // in m_buffer
    qint64 m_deviceLeft = 0; // bytes of the device not yet in the buffer
    QString m_error;
    bool m_ioFailed = false;
    quint32 m_nextIndex = 1;
    struct ClassSeen
    {
        quint32 index;
        QByteArray name;
    };
    std::vector<ClassSeen> m_classes; // a file names a handful of classes
};

class ArchiveWriter
{
public:
    explicit ArchiveWriter(QIODevice *device);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    void writeByte(quint8 v) { put(&v, 1); }
    void writeWord(quint16 v) { put(&v, 2); }
    void writeDword(quint32 v) { put(&v, 4); }
    void writeLong(qint32 v) { put(&v, 4); }
    void writeInt64(qint64 v) { put(&v, 8); }
    void writeFloat(float v) { put(&v, 4); }
    void writeDouble(double v) { put(&v, 8); }
    // An empty text may have no storage: its null pointer must not reach memcpy.
    void writeBytes(const char *data, qint64 n)
    {
        if (n > 0)
            put(data, static_cast<size_t>(n));
    }
    void writeCount(quint32 n);
    // Always the UTF-16 form (FF FE FF, the length, the code units).
    void writeString(QStringView s);
    void writeStringList(const QStringList &list);
    // The class description the first time a class is written, a reference to it later.
    void writeObjectTag(const char *className, quint16 schema = 1);
    void writeNullObject() { writeWord(0); }

    // Pushes buffered bytes to the device; false when the device refused some.
    bool flush();
    bool failed() const { return m_failed; }

private:
    void put(const void *data, size_t n)
    {
        if (n == 0)
            return; // an empty string's data may be null; memcpy must not see it
        if (m_length + n <= kCapacity) {
            std::memcpy(m_buffer.get() + m_length, data, n);
            m_length += n;
            return;
        }
        putSlow(data, n);
    }
    void putSlow(const void *data, size_t n);

    static constexpr size_t kCapacity = 1 << 20;
    QIODevice *m_device;
    std::unique_ptr<char[]> m_buffer;
    size_t m_length = 0;
    bool m_failed = false;
    quint32 m_nextIndex = 1;
    struct ClassEntry
    {
        QByteArray name;
        quint32 index;
    };
    std::vector<ClassEntry> m_classes;
};

// A string list file: the archive's DWORD count and strings.
bool ReadStringListFile(const QString &path, QStringList &list, QString *error = nullptr);
// Written through a temporary file renamed over the old one.
bool WriteStringListFile(const QString &path, const QStringList &list, QString *error = nullptr);

} // namespace quintor
