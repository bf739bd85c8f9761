#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quintor {

// What a project's files were on disk when a document last read or wrote them: for each of
// the project file and its data files, whether it existed, its size, modification time and a
// hash of its bytes. A save compares it with the disk first, so that a change another program
// made in between is never written over unseen.
class ProjectFilesState
{
public:
    // The state of the project whose project file is projectFilePath, as it is now.
    static ProjectFilesState Read(const QString &projectFilePath);

    bool isEmpty() const { return m_projectFile.isEmpty(); }
    QString projectFile() const { return m_projectFile; }
    // How the files on disk differ from this state now ("domaindata.bin was changed"), or
    // empty when they are the same.
    QString changeOnDisk() const;

private:
    struct FileState
    {
        QString path;
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        QByteArray hash;
    };
    static FileState stat(const QString &path);
    static QByteArray hashOf(const QString &path);

    QString m_projectFile;
    QList<FileState> m_files;
};

} // namespace quintor
