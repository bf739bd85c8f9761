#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

class QFile;

namespace quintor {

// Replaces a group of files together: every new content goes to a temporary file beside its
// target first, and only when all of them were written whole and synced to the disk are they
// renamed over the old files. A failure at any step leaves every old file as it was and
// removes the temporaries, as far as the file system allows (a rename that fails after
// others succeeded is undone from a hard link of the old file).
//
// Qt's own save file cannot be used here: on a full disk it may commit an empty file when
// its buffer fails to flush.
class FileSet
{
public:
    FileSet();
    ~FileSet(); // removes whatever was not committed
    FileSet(const FileSet &) = delete;
    FileSet &operator=(const FileSet &) = delete;

    // Who may read a file written here: as its present file (new files get the umask's
    // mode), or the owner only, from the moment the temporary file is created (for files
    // that may hold a secret).
    enum class Access { AsBefore, OwnerOnly };

    // Starts the new content of path; write it to the device returned. nullptr when the
    // temporary file cannot be created (errorString() says why); commit() then fails.
    QIODevice *add(const QString &path, Access access = Access::AsBefore);
    // Before path is replaced, its present file is also kept under copyPath.
    void keepOldAs(const QString &path, const QString &copyPath);
    // Writes everything to its place; false (and the old files untouched) on any failure.
    bool commit();
    QString errorString() const { return m_error; }

private:
    struct Entry
    {
        QString target;
        QString temp;
        QString backup; // hard link of the old target while renames are under way
        int backupLock = -1; // open on the backup while it exists
        QString keepAs;
        std::unique_ptr<QFile> file;
        bool existed = false;
        bool renamed = false;
        bool keptCopy = false;
    };
    bool finishWriting(Entry &e);
    bool linkOrCopy(const QString &from, const QString &to);
    void fail(const QString &why);
    void discard();

    std::vector<Entry> m_entries;
    QString m_error;
    bool m_committed = false;
};

// Removes the temporary files that writers of this kind left in folder when they were killed
// in the middle of a write (a live writer holds a lock on its temporary file, which the
// system drops when the writer dies). Returns how many were removed.
int RemoveStaleTemporaries(const QString &folder);

// Why path cannot be read as a file: it is a named pipe, a socket, a device or a folder (opening
// a named pipe would wait for a writer for ever). Empty for a regular file, a link to one, and a
// path that does not exist (opening it then says why).
QString NotRegularFileReason(const QString &path);

// One file replaced the same way; false with the reason when it did not reach the disk.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                         FileSet::Access access = FileSet::Access::AsBefore);

} // namespace quintor
