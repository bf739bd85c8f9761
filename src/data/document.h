#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "data/domain_table.h"
#include "data/finder_list.h"
#include "data/keyword_lists.h"
#include "data/project_files_state.h"
#include "data/project_store.h"

class QIODevice;

namespace quintor {

class FileSet;

// The document: the domain table, the Domain Finder list, the side lists, the project's
// name and paths and the modified flag. The lists are read through the accessors and changed
// through an Edit, which marks the document modified and tells the views once it ends.
class CVelmarDoc : public QObject
{
    Q_OBJECT

public:
    // With withSharedLists the document loads the data store's shared lists now and writes
    // them back when it is destroyed, as the desktop program's document does.
    explicit CVelmarDoc(QObject *parent = nullptr, bool withSharedLists = false);
    ~CVelmarDoc() override;

    const CDomainManagerData &domains() const { return m_domains; }
    const CDomainFinderData &finder() const { return m_finder; }
    const QStringList &domainPad() const { return m_domainPad; }
    const QStringList &taggedEmails() const { return m_taggedEmails; }

    // Why the last whois lookup of a Domain Manager row failed, for as long as the program runs
    // (not saved: the next lookup may well succeed); empty when it did not fail. Setting it
    // redraws the row.
    QString lookupFailure(const QString &domain) const { return m_lookupFailures.value(domain.toLower()); }
    void setLookupFailure(const QString &domain, const QString &reason);
    // The invalid site IP list is the process-wide one (SiteIps); it is loaded and saved here.

    // A change to the document's lists. While an Edit lives, the lists can be changed through
    // it; when the outermost one ends, a document that was changed is marked modified and the
    // views are told once: contentChanged() after an edit of the lists, finderRecordUpdated()
    // or domainRowUpdated() after an edit of one row. Edits nest, so a bulk change made of
    // smaller ones (a paste, an import, Delete All) tells the views once. Taking a list from
    // an edit counts as a change; setUnchanged() says that nothing was changed after all.
    class Edit
    {
    public:
        ~Edit();
        Edit(const Edit &) = delete;
        Edit &operator=(const Edit &) = delete;

        CDomainManagerData &domains();
        CDomainFinderData &finder();
        QStringList &domainPad();
        QStringList &taggedEmails();
        void setUnchanged() { m_changed = false; }

    private:
        friend class CVelmarDoc;
        enum class Scope { Lists, FinderRecord, DomainRow };
        Edit(CVelmarDoc &doc, Scope scope, int row);

        CVelmarDoc &m_doc;
        Scope m_scope;
        int m_row;
        bool m_changed = false;
        bool m_padChanged = false;
        bool m_sharedListChanged = false; // a list shared by the projects: views only
    };
    Edit edit() { return Edit(*this, Edit::Scope::Lists, -1); }
    // An edit of one row: the Domain Finder record at index, or the Domain Manager table row.
    Edit editFinderRecord(int index) { return Edit(*this, Edit::Scope::FinderRecord, index); }
    Edit editDomainRow(int row) { return Edit(*this, Edit::Scope::DomainRow, row); }
    bool isEditing() const { return m_editDepth > 0; }

    // Sorting changes the order the lists are shown in, not what they hold: the document is
    // not marked and no view is told; the view that sorts moves its rows itself.
    bool SortFinder(const QString &heading, bool descending, std::vector<int> *order);
    void SortDomainDisplay(const QString &heading, bool ascending);
    void SortDomainDisplayByTld(bool ascending);
    // Chooses what the display list holds (a category, a letter filter, "all domains"); the
    // views reload when it changed. Like sorting, not a change of the data.
    bool SetDocumentFilter(const QString &name);

    // What the views have selected: kept with the lists (the pivot goes into the table's file)
    // but not a change of their data.
    void SetDomainPivot(const QString &domain);
    void SetFinderSelection(const QList<int> &rows);

    // The working mode the window shows: 0 Domain Manager, 1 Domain Finder, 2 Keywords.
    int workingMode() const { return m_workingMode; }
    void setWorkingMode(int mode);

    QString GetProjectName() const { return m_projectName.isEmpty() ? kUntitled : m_projectName; }
    QString pathName() const { return m_pathName; }
    QString title() const { return m_title; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified = true);

    // A new, empty document: no project, an empty table with default categories.
    void ResetData();

    // The project flows. Each returns false when it did nothing or failed; the reason went
    // to the prompt.
    bool NewProject(const QString &name, const QString &baseDir = QString());
    bool SaveProjectAs(const QString &name, const QString &baseDir = QString());
    bool OpenProject(const QString &projectFilePath);
    bool OpenProjectByName(const QString &name);
    enum class SaveResult { Saved, NeedsName, Failed };
    // Saves to the project file; NeedsName when there is none yet or it is read-only.
    SaveResult SaveProject();
    // Writes the project file at path and the data files beside it; the name stays.
    bool SaveToPath(const QString &path);
    // Offers to save a modified project; false when the user cancelled or the save failed.
    // A project that has no file yet is saved under the name the asker returns (empty:
    // cancelled); without an asker it cannot be saved from here.
    bool SaveModified();
    void setProjectNameAsker(std::function<QString()> asker) { m_nameAsker = std::move(asker); }
    // The desktop's recent-project list and "Current project" follow the projects a document
    // opens or makes, so the next start reopens the last one; a command-line run leaves them
    // alone (a script touching a project must not change what the window opens next).
    void setRemembersProjects(bool remembers) { m_remembersProjects = remembers; }

    // A project another program holds is shown read-only: every save of it is refused with
    // a message naming why (reason: "it is open in quintor-cli lookup (pid 12) since 10:02")
    // and nothing is written, recovery copy included. Save As under another name still works
    // and ends it. An empty reason makes the document writable again.
    void setReadOnly(const QString &reason) { m_readOnlyReason = reason; }
    bool isReadOnly() const { return !m_readOnlyReason.isEmpty(); }
    QString readOnlyReason() const { return m_readOnlyReason; }
    // A save of the project refuses to write over files another program changed since the
    // document read (or last wrote) them. With this set, the refused changes then go to the
    // recovery copy, as the desktop program wants; a command-line run just fails.
    void setKeepsRecoveryOnRefusedSave(bool keeps) { m_keepsRecoveryOnRefusedSave = keeps; }
    // How the project's files on disk differ from what the document last read or wrote
    // ("domaindata.bin was changed at 10:02:11"); empty when they do not.
    QString changeOnDisk() const;

    // The data files of a project directory. A save replaces all of its files or none. A
    // load refuses (false, nothing kept) data files that exist but cannot be read whole; a
    // damaged file loads what can be read and is kept as a dated copy before the next save.
    bool SaveDataFiles(const QString &projectFilePath, QString *error = nullptr);
    bool LoadDataFiles(const QString &projectFilePath, QStringList *errors = nullptr);
    void LoadSharedLists();
    void SaveSharedLists() const;

    // The recovery copy: the data files of a modified document, written now and then and
    // when the program is ended from outside, so that a crash or a kill loses little. It
    // lives in ".recovery/" beside the project file, or in the data store's
    // ".untitled-recovery/" for a document that has no file yet, and goes after a normal save.
    static QString RecoveryDirFor(const QString &projectFilePath);
    bool SaveRecoveryCopy(QString *error = nullptr) const;
    // When the copy of the project at projectFilePath ("" for untitled) was written; invalid
    // when there is none.
    static QDateTime RecoveryCopyTime(const QString &projectFilePath);
    // Loads the copy of the document's own path in place of its data; it is then modified.
    bool RestoreRecoveryCopy();
    static void RemoveRecoveryCopy(const QString &projectFilePath);

    // Adds the records of a legacy portfolio file; the number added.
    int ImportLegacy(const QString &path);

    // Appends the names the domain pad does not hold yet (A-Z case-folded); the number added.
    int AddToDomainPad(const QStringList &names);
    // Removes the first pad entry equal to each name (A-Z case-folded); the number removed.
    int RemoveFromDomainPad(const QStringList &names);
    void ClearDomainPad();
    // Replaces the tagged e-mail list. The list is shared by every project, so the project is
    // not marked modified; the views are refreshed (e-mail cells depend on it).
    void SetTaggedEmails(const QStringList &emails);

    // Problems met by the last load (also shown through the prompt).
    const QStringList &lastLoadErrors() const { return m_loadErrors; }

    // Undo of deletes. A delete first keeps the lists as they are (what: "Delete 3 domains");
    // Undo puts the last kept state back, as an edit (the project is modified). What was kept
    // goes when the project is saved, opened, made or reset: the file is then what counts.
    static constexpr int kMaxUndoSteps = 10;
    void KeepForUndo(const QString &what);
    bool CanUndo() const { return !m_undo.empty(); }
    QString UndoText() const { return m_undo.empty() ? QString() : m_undo.back().what; }
    bool Undo();
    // The delete that kept a state removed nothing after all.
    void DiscardLastUndo()
    {
        if (!m_undo.empty())
            m_undo.pop_back();
    }

    // The five keyword lists, kept in the project's keywordlists.bin. A change goes through
    // ChangeKeywordList: when change leaves the list different from its newest state, that
    // state is recorded for undo, the project is marked modified and keywordListChanged() is
    // emitted (true). Undo and redo step through the recorded states the same way. A list
    // index out of range does nothing.
    const CKeywordLists &keywordLists() const { return m_keywords; }
    bool ChangeKeywordList(int list, const std::function<void(QStringList &entries)> &change);
    bool UndoKeywordList(int list);
    bool RedoKeywordList(int list);

signals:
    void keywordListChanged(int list);
    // The lists changed in ways a view cannot follow row by row: views reload.
    void contentChanged();
    // One Domain Finder record changed (a finished lookup): views redraw that row only.
    void finderRecordUpdated(int index);
    // One Domain Manager row (a table row) changed its cells: views redraw that row only.
    void domainRowUpdated(int row);
    // Another project was loaded or made, or the project's name or file changed: titles,
    // recent files and the side panes follow. contentChanged() comes with it when the data did.
    void projectChanged();
    void domainPadChanged();
    void workingModeChanged(int mode);

private:
    void writeProjectFile(QIODevice *device) const;
    using KeptCopies = QList<QPair<QString, QString>>; // damaged file, the copy kept of it
    KeptCopies addDataFiles(FileSet &set, const QString &dir) const;
    bool commitSave(FileSet &set, const KeptCopies &kept, QString *error);
    bool readProjectFile(const QString &path, QStringList &errors);
    // False, with the message shown, when a save to path must not write.
    bool maySaveTo(const QString &path);
    void reportErrors(const QString &context, const QStringList &errors);

    void endEdit(const Edit &edit);
    void notifyContentChanged();
    void notifyDomainPadChanged();

    CDomainManagerData m_domains;
    CDomainFinderData m_finder;
    CKeywordLists m_keywords;
    QStringList m_domainPad;
    QStringList m_taggedEmails;
    QHash<QString, QString> m_lookupFailures; // lower-case domain -> reason
    int m_workingMode = 0;
    // Edits in progress and what the ones that ended inside them changed.
    int m_editDepth = 0;
    bool m_pendingAll = false;
    bool m_pendingPad = false;
    QList<int> m_pendingFinderRecords;
    QList<int> m_pendingDomainRows;

    QString m_projectName;
    QString m_pathName;
    QString m_title;
    QString m_signature;
    QString m_extraText;
    bool m_modified = false;
    std::function<QString()> m_nameAsker;
    bool m_withSharedLists = false;
    bool m_remembersProjects = true;
    bool m_keepsRecoveryOnRefusedSave = false;
    QString m_readOnlyReason;
    ProjectFilesState m_diskState; // the project's files as last read or written
    QStringList m_loadErrors;
    QSet<QString> m_damagedFiles; // data files loaded only in part, by clean path
    struct UndoStep
    {
        QString what;
        CDomainManagerData domains;
        CDomainFinderData finder;
    };
    std::vector<UndoStep> m_undo;
    bool m_dataUnreadable = false;  // the last load met a data file it could not read
};

} // namespace quintor
