// The all-or-nothing file writer beyond its happy path: what dead writers left behind, files
// only their owner may read, and paths that are no files.

#include "platform/file_set.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// Writes a small file. When ageSecs is positive, it sets both the access and modification times
// that many seconds in the past, so the tests can make a temporary look abandoned. With 0 the file
// keeps the current time.
void makeFile(const QString &path, qint64 ageSecs)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("half a save");
    f.close();
    if (ageSecs > 0) {
        // For example, an ageSecs of 3600 gives then = now - 3600, which makes the file an hour
        // old.
        const time_t then = time(nullptr) - ageSecs;
        const utimbuf times{then, then};
        QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
}

QStringList temporaries(const QString &dir)
{
    // Only hidden names of the form ".~*.tmp" are listed, which is how the tests expect the writer
    // to name its temporaries. QDir::Hidden is needed because the leading dot hides them on Unix.
    // Sorting makes comparisons against fixed lists independent of directory order.
    QStringList names = QDir(dir).entryList({u".~*.tmp"_s}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestFileSet : public QObject
{
    Q_OBJECT

private slots:
    // A writer killed half-way leaves its temporary file; the next write in that folder removes
    // it, but never one a live writer still holds, nor one just created.
    void leftoversOfDeadWritersGoWithTheNextWrite()
    {
        QTemporaryDir dir;
        // The hour-old and minute-old files are both expected to be removed, so 60 seconds already
        // counts as stale while a file just created does not.
        makeFile(dir.filePath(u".~dead1.tmp"_s), 3600);
        makeFile(dir.filePath(u".~dead2.tmp"_s), 60);
        makeFile(dir.filePath(u".~live.tmp"_s), 3600);
        makeFile(dir.filePath(u".~young.tmp"_s), 0);
        // This name lacks the ".~" prefix, so clean-up must leave it even though it is an hour
        // old.
        makeFile(dir.filePath(u"notes.tmp"_s), 3600); // not ours
        // flock locks belong to the open file description. While this descriptor stays open, a
        // lock attempt through any other descriptor fails, even one in this same process. That
        // marks the file as held by a live writer.
        const int held = ::open(QFile::encodeName(dir.filePath(u".~live.tmp"_s)).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

        QString error;
        // Writing data.bin is what triggers clean-up of the folder. The error text is printed if
        // the write fails.
        QVERIFY2(WriteFileAtomically(dir.filePath(u"data.bin"_s), "whole", &error), qPrintable(error));
        ::close(held);
        // The locked temporary and the young one survive, and the write leaves no temporary of its
        // own behind.
        QCOMPARE(temporaries(dir.path()), (QStringList{u".~live.tmp"_s, u".~young.tmp"_s}));
        QVERIFY(QFile::exists(dir.filePath(u"notes.tmp"_s)));

        // Once its writer is gone, the held one goes too.
        QCOMPARE(RemoveStaleTemporaries(dir.path()), 1);
        // RemoveStaleTemporaries returns how many files it removed. With the lock released, the
        // only stale one left is the held file, so the count is 1.
        QCOMPARE(temporaries(dir.path()), QStringList{u".~young.tmp"_s});
    }

    // The temporary file of a write in progress is held, so another process's clean-up leaves it.
    void aWriteInProgressHoldsItsTemporaryFile()
    {
        QTemporaryDir dir;
        FileSet set;
        // add is expected to open exactly one temporary next to data.bin and return a device
        // writing into it.
        QIODevice *device = set.add(dir.filePath(u"data.bin"_s));
        QVERIFY(device);
        device->write("part");
        const QStringList names = temporaries(dir.path());
        QCOMPARE(names.size(), 1);
        // The temporary is aged by an hour so that only the lock kept by the set can explain why
        // clean-up spares it.
        const time_t then = time(nullptr) - 3600;
        const utimbuf times{then, then};
        QCOMPARE(::utime(QFile::encodeName(dir.filePath(names.first())).constData(), &times), 0);
        QCOMPARE(RemoveStaleTemporaries(dir.path()), 0);
        // Committing must consume the temporary, leaving none in the folder.
        QVERIFY(set.commit());
        QCOMPARE(temporaries(dir.path()), QStringList());
    }

    // A file that may hold a secret is the owner's alone, whatever the file it replaces allowed.
    void ownerOnlyFilesArePrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"profile.json"_s);
        makeFile(path, 0);
        // The starting file has mode 0644, so group and others can read it.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(WriteFileAtomically(path, "{}", nullptr, FileSet::Access::OwnerOnly));
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Masking with 0777 keeps the permission bits and drops the file type bits from st_mode.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        // OwnerOnly must also give 0600 when no earlier file exists to copy a mode from.
        QVERIFY(WriteFileAtomically(dir.filePath(u"new.json"_s), "{}", nullptr, FileSet::Access::OwnerOnly));
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(u"new.json"_s)).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        // Files without secrets keep the mode of the file they replace.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(WriteFileAtomically(path, "{}"));
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // With the default access the replacement keeps the 0644 of the file it replaced.
        QCOMPARE(st.st_mode & 0777, mode_t(0644));
    }

    void pathsThatAreNoFiles_data()
    {
        // kind chooses what is made at the path. An empty reason means the path must be accepted;
        // otherwise the reason is the expected tail of the message.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("regular file") << u"file"_s << QString();
        QTest::newRow("missing") << u"missing"_s << QString();
        QTest::newRow("link to a file") << u"link"_s << QString();
        QTest::newRow("named pipe") << u"fifo"_s << u"is a named pipe, not a file"_s;
        QTest::newRow("socket") << u"socket"_s << u"is a socket, not a file"_s;
        QTest::newRow("device") << u"device"_s << u"is a device, not a file"_s;
        QTest::newRow("folder") << u"folder"_s << u"is a folder, not a file"_s;
    }
    void pathsThatAreNoFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The path is named after kind inside the folder. "missing" creates nothing there, so a
        // path that does not exist is expected to pass. device and folder replace the path
        // outright.
        QString path = dir.filePath(kind);
        int sock = -1;
        // The link case needs its target to exist, so that the link leads to a regular file.
        if (kind == u"file"_s || kind == u"link"_s)
            makeFile(dir.filePath(u"file"_s), 0);
        if (kind == u"link"_s)
            QVERIFY(QFile::link(dir.filePath(u"file"_s), path));
        else if (kind == u"fifo"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == u"device"_s)
            path = u"/dev/null"_s;
        else if (kind == u"folder"_s)
            path = dir.path();
        else if (kind == u"socket"_s) {
            sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            // sun_path must hold the name plus a terminating NUL. The zeroed address supplies that
            // NUL after the copy.
            QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
            std::copy(name.cbegin(), name.cend(), address.sun_path);
            QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        }
        // The check runs while the socket is still bound, because bind is what created the socket
        // file at the path.
        const QString got = NotRegularFileReason(path);
        if (sock >= 0)
            ::close(sock);
        if (reason.isEmpty())
            QCOMPARE(got, QString());
        else
            QCOMPARE(got, path + u' ' + reason);
    }
};

QUINTOR_TEST(TestFileSet)
#include "test_file_set.moc"
