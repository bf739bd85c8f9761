#pragma once

// Real faults for the readers and writers under test: a small file system that can be filled
// or made read-only, a device that fails part way, and file access as another user.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTest>

namespace quintor::test {

// Empty when this process can mount file systems and act as another user (it runs as root);
// otherwise the reason it cannot.
QString rootOnlyReason();

// A test that needs root: skipped without it, except under CI=true, where it fails.
#define QUINTOR_REQUIRE_ROOT()                                                                                         \
    do {                                                                                                               \
        const QString why_ = quintor::test::rootOnlyReason();                                                          \
        if (!why_.isEmpty()) {                                                                                         \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                QFAIL(qPrintable(why_));                                                                               \
            QSKIP(qPrintable(why_));                                                                                   \
        }                                                                                                              \
    } while (false)

// A tmpfs of the given size mounted over an existing folder for the object's lifetime; it is
// unmounted on every way out of the test.
class SmallDisk
{
public:
    SmallDisk(const QString &dir, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    // Takes every free block with a filler file; true when the disk is full afterwards.
    bool fill();
    // Removes the filler again.
    bool release();
    bool setReadOnly(bool readOnly);

private:
    QString m_dir;
    QString m_options;
    QString m_error;
    bool m_mounted = false;
};

// A device over data that fails with an I/O error once failAt bytes were read, where the
// data would go on; written bytes are taken up to failAt, then writes fail as on a full disk.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(QByteArray data, qint64 failAt, OpenMode mode = ReadOnly);
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    QByteArray written() const { return m_written; }

protected:
    qint64 readData(char *out, qint64 max) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray m_data;
    qint64 m_failAt;
    qint64 m_read = 0;
    QByteArray m_written;
};

// File access of this thread as the user "nobody" (its permission checks, none of root's
// overrides) for the object's lifetime.
class FileAccessAsNobody
{
public:
    FileAccessAsNobody();
    ~FileAccessAsNobody();
    FileAccessAsNobody(const FileAccessAsNobody &) = delete;
    FileAccessAsNobody &operator=(const FileAccessAsNobody &) = delete;
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};

// The numeric ids of "nobody"; -1 when the system has no such user.
int nobodyUid();
int nobodyGid();

// Hands path (and everything under it) to "nobody", so that a program run as that user may
// write there.
bool giveToNobody(const QString &path);

} // namespace quintor::test
