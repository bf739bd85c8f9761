/*
 * Holds one project's data: the domain table, the finder records and the keyword lists, plus the
 * shared domain pad, tagged emails and site IPs kept beside them. OpenProject reads the project
 * file, then LoadDataFiles reads each data file through readDataFile. SaveToPath checks maySaveTo,
 * stages every data file and then the project file in one FileSet, and commitSave replaces them
 * all. Changes go through Edit objects: each one raises an edit depth, and endEdit gathers its
 * change flags and sends the view signals only when the outermost Edit ends. Files that were
 * loaded damaged are remembered, so a later save keeps a dated copy before writing over them.
 */
#include "data/document.h"

#include "data/archive.h"
#include "data/categories.h"
#include "data/legacy_import.h"
#include "platform/clock.h"
#include "platform/file_set.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "whois/site_ips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>

namespace quintor {

namespace {

QString directoryOf(const QString &path)
{
    // Keeps the trailing slash: "a/b/p.x" gives "a/b/". A path with no '/' gives an empty string,
    // which callers treat as having no directory.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool samePath(const QString &a, const QString &b)
{
    // Both paths are cleaned before the A-Z fold, so "a/./B" and "A/b" compare equal.
    return equalFoldAZ(QDir::cleanPath(a), QDir::cleanPath(b));
}

// Where a damaged data file is kept before the first save writes over it.
QString damagedCopyName(const QString &path)
{
    // The stamp is to the second.
    return path + QStringLiteral(".damaged-") + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Reads one data file through read; false with the reason in unreadable when the file exists
// but cannot be read whole (no permission, an I/O error). A missing file reads as empty.
template <typename Read> bool readDataFile(const QString &path, Read read, QStringList &unreadable)
{
    QFile file(path);
    // A missing file counts as read and empty. A file that exists but cannot be opened is reported
    // as unreadable.
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            return true;
        unreadable << QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    ArchiveReader r(&file);
    // Content errors are reported by read itself; only an I/O failure of the reader counts as
    // unreadable here.
    read(r);
    if (r.ioFailed()) {
        unreadable << QStringLiteral("%1: %2").arg(path, r.errorString());
        return false;
    }
    return true;
}

} // namespace

CVelmarDoc::CVelmarDoc(QObject *parent, bool withSharedLists) : QObject(parent), m_withSharedLists(withSharedLists)
{
    // The document starts empty before the shared lists are loaded.
    ResetData();
    if (m_withSharedLists)
        LoadSharedLists();
}

CVelmarDoc::~CVelmarDoc()
{
    // Shared lists are written back only by a document that loaded them.
    if (m_withSharedLists)
        SaveSharedLists();
}

void CVelmarDoc::setModified(bool modified)
{
    m_modified = modified;
    // Saved, or loaded as it is on disk: no delete before it can be undone any more.
    if (!modified)
        m_undo.clear();
}

void CVelmarDoc::KeepForUndo(const QString &what)
{
    // When the cap is reached the oldest step is dropped, so at most kMaxUndoSteps steps are kept.
    if (static_cast<int>(m_undo.size()) >= kMaxUndoSteps)
        m_undo.erase(m_undo.begin());
    // Snapshots the domain table and finder as they are now, so it must be called before the
    // change it guards.
    m_undo.push_back({what, m_domains, m_finder});
}

bool CVelmarDoc::Undo()
{
    if (m_undo.empty())
        return false;
    // Steps are taken newest first.
    UndoStep step = std::move(m_undo.back());
    m_undo.pop_back();
    // Restoring through an Edit marks the document modified and tells the views when e ends.
    Edit e = edit();
    e.domains() = std::move(step.domains);
    e.finder() = std::move(step.finder);
    return true;
}

void CVelmarDoc::setLookupFailure(const QString &domain, const QString &reason)
{
    // Keys are lower-cased, so "Foo.COM" and "foo.com" share one entry.
    const QString key = domain.toLower();
    // Returns early when nothing would change: clearing an entry that does not exist, or setting
    // the reason already stored.
    if (reason.isEmpty() ? m_lookupFailures.remove(key) == 0 : m_lookupFailures.value(key) == reason)
        return;
    if (!reason.isEmpty())
        m_lookupFailures.insert(key, reason);
    // Only a domain that has a table row gets a row signal.
    const int row = m_domains.FindDomainRow(domain);
    if (row >= 0)
        emit domainRowUpdated(row);
}

void CVelmarDoc::ResetData()
{
    m_undo.clear();
    m_lookupFailures.clear();
    m_domains.ResetTable(true);
    // SIDs restart at 1 for an empty project.
    m_domains.nextSid = 1;
    m_domains.currentFilter.clear();
    m_finder.setRecords({});
    m_finder.setCurrentName(kNoDomainSelected);
    m_keywords.Clear();
}

void CVelmarDoc::reportErrors(const QString &context, const QStringList &errors)
{
    if (errors.isEmpty())
        return;
    // The context comes first, then a blank line, then one error per line.
    showMessage(context + QStringLiteral("\n\n") + errors.join(QLatin1Char('\n')), Prompt::Error);
}

void CVelmarDoc::writeProjectFile(QIODevice *device) const
{
    ArchiveWriter w(device);
    // The fields are written in a fixed order, and readProjectFile reads them back in that same
    // order. An empty signature is written as kProjectSignature.
    w.writeString(m_signature.isEmpty() ? kProjectSignature : m_signature);
    w.writeString(GetDataDirectory());
    w.writeString(m_projectName);
    w.writeString(m_extraText);
}

bool CVelmarDoc::readProjectFile(const QString &path, QStringList &errors)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        errors << QStringLiteral("Cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    ArchiveReader r(&f);
    QString signature, storedDataPath, name, extra;
    // The reads stop at the first failure, and every field after it stays empty.
    const bool ok = r.readString(signature) && r.readString(storedDataPath) && r.readString(name) &&
                    r.readString(extra);
    // A failed read is added to errors, but the method goes on with what it has; only a file that
    // cannot be opened returns false.
    if (!ok)
        errors << QStringLiteral("Reading %1 failed: %2").arg(QFileInfo(path).fileName(), r.errorString());
    // An empty signature keeps the one already held.
    if (!signature.isEmpty())
        m_signature = signature;
    m_extraText = extra;
    // The name comes from the file; one that could lead out of the data store (a damaged
    // or crafted file) gives way to the file's own name.
    if (!IsValidProjectName(name))
        name = QFileInfo(path).completeBaseName();
    m_projectName = name;
    return true;
}

CVelmarDoc::KeptCopies CVelmarDoc::addDataFiles(FileSet &set, const QString &dir) const
{
    // set.add may return no device, and then nothing is written for that file.
    const QString dataPath = dir + kDomainDataFile;
    if (QIODevice *device = set.add(dataPath)) {
        ArchiveWriter w(device);
        m_domains.Store(w);
    }
    const QString finderPath = dir + kDomainFinderFile;
    if (QIODevice *device = set.add(finderPath)) {
        ArchiveWriter w(device);
        w.writeStringList(m_finder.records());
    }
    const QString keywordsPath = dir + kKeywordListsFile;
    if (QIODevice *device = set.add(keywordsPath)) {
        ArchiveWriter w(device);
        m_keywords.Store(w);
    }
    // A damaged file that was loaded from here is kept before the save replaces it.
    KeptCopies kept;
    // LoadDataFiles stores cleaned paths, so the paths here are cleaned before the lookup.
    for (const QString &path : {dataPath, finderPath, keywordsPath}) {
        if (m_damagedFiles.contains(QDir::cleanPath(path))) {
            const QString copy = damagedCopyName(path);
            // The old file is renamed to the copy name as part of the commit.
            set.keepOldAs(path, copy);
            kept.append({path, copy});
        }
    }
    return kept;
}

bool CVelmarDoc::commitSave(FileSet &set, const KeptCopies &kept, QString *error)
{
    // On failure m_damagedFiles is left as it was, so the next save keeps the copies again.
    if (!set.commit()) {
        if (error)
            *error = set.errorString();
        return false;
    }
    for (const auto &[path, copy] : kept) {
        // Once committed, the damaged mark is removed so later saves make no more copies; one
        // warning is shown per kept file.
        m_damagedFiles.remove(QDir::cleanPath(path));
        showMessage(QStringLiteral("The damaged file %1 was kept as %2 before the project was saved over it.")
                        .arg(QFileInfo(path).fileName(), QFileInfo(copy).fileName()),
                    Prompt::Warning);
    }
    return true;
}

bool CVelmarDoc::SaveDataFiles(const QString &projectFilePath, QString *error)
{
    // A path with no directory fails without setting error.
    const QString dir = directoryOf(projectFilePath);
    if (dir.isEmpty())
        return false;
    QDir().mkpath(dir);
    FileSet set;
    const KeptCopies kept = addDataFiles(set, dir);
    return commitSave(set, kept, error);
}

bool CVelmarDoc::LoadDataFiles(const QString &projectFilePath, QStringList *errors)
{
    // Reset first, so nothing from the previous project survives into this one.
    ResetData();
    m_damagedFiles.clear();
    m_dataUnreadable = false;
    QStringList problems;
    QStringList unreadable;
    const QString dir = directoryOf(projectFilePath);
    if (!dir.isEmpty()) {
        // What a save killed half-way left behind (its temporary files) goes.
        RemoveStaleTemporaries(dir);
        const QString dataPath = dir + kDomainDataFile;
        const QString finderPath = dir + kDomainFinderFile;
        QStringList tableErrors;
        // dataRead is false only when the file exists and could not be read whole.
        const bool dataRead = readDataFile(
            dataPath, [&](ArchiveReader &r) { m_domains.Load(r, tableErrors); }, unreadable);
        // Content errors keep what was read but mark the file damaged, so the next save keeps a
        // copy first.
        if (dataRead && !tableErrors.isEmpty()) {
            for (const QString &e : std::as_const(tableErrors))
                problems << kDomainDataFile + QStringLiteral(": ") + e;
            m_damagedFiles.insert(QDir::cleanPath(dataPath));
        }
        // The finder list is read only with the domain table, as the table's file comes first.
        QStringList records;
        // With no data file on disk, records stays empty even when a finder file exists.
        if (dataRead && QFileInfo::exists(dataPath)) {
            bool listOk = true;
            QString listError;
            readDataFile(
                finderPath,
                [&](ArchiveReader &r) {
                    listOk = r.readStringList(records);
                    listError = r.errorString();
                },
                unreadable);
            // unreadable can only hold the finder file's own failure here, because dataRead was
            // true. That failure is left to the unreadable handling rather than being counted as
            // damage.
            if (!listOk && unreadable.isEmpty()) {
                problems << kDomainFinderFile + QStringLiteral(": ") + listError;
                m_damagedFiles.insert(QDir::cleanPath(finderPath));
            }
        }
        // Records are set even when empty, replacing whatever the reset left.
        m_finder.setRecords(records);
        // The keyword lists have a file of their own; a project without one has empty lists.
        const QString keywordsPath = dir + kKeywordListsFile;
        QString keywordError;
        const bool keywordsRead = readDataFile(
            keywordsPath, [&](ArchiveReader &r) { m_keywords.Load(r, &keywordError); }, unreadable);
        if (keywordsRead && !keywordError.isEmpty()) {
            problems << kKeywordListsFile + QStringLiteral(": ") + keywordError;
            m_damagedFiles.insert(QDir::cleanPath(keywordsPath));
        }
    }
    if (!unreadable.isEmpty()) {
        // Nothing half-read is kept: a project that cannot be read whole must not be saved over.
        ResetData();
        m_damagedFiles.clear();
        m_dataUnreadable = true;
        // Only the unreadable reasons are reported, replacing any content problems found before.
        problems = unreadable;
    }
    // The views are told after every load, whether it worked or not.
    emit projectChanged();
    notifyContentChanged();
    if (errors)
        *errors << problems;
    // True only with no problems. OpenProject decides from m_dataUnreadable, not from this result.
    return problems.isEmpty();
}

void CVelmarDoc::LoadSharedLists()
{
    // With no data directory the shared lists stay as they are.
    const QString base = GetDataDirectory();
    if (base.isEmpty())
        return;
    ReadStringListFile(base + kDomainPadFile, m_domainPad);
    ReadStringListFile(base + kTaggedFile, m_taggedEmails);
    QStringList siteIps;
    ReadStringListFile(base + kSiteIpsFile, siteIps);
    // Site IPs are held by SiteIps, not by the document.
    SiteIps::replace(siteIps);
    // The list is sorted A-Z case-folded, then folded duplicates are dropped. The stable sort
    // keeps the first spelling first, so ["b", "A", "a"] becomes ["A", "a", "b"] and then ["A",
    // "b"].
    std::stable_sort(m_domainPad.begin(), m_domainPad.end(),
                     [](const QString &a, const QString &b) { return compareFoldAZ(a, b) < 0; });
    m_domainPad.erase(std::unique(m_domainPad.begin(), m_domainPad.end(),
                                  [](const QString &a, const QString &b) { return equalFoldAZ(a, b); }),
                      m_domainPad.end());
}

void CVelmarDoc::SaveSharedLists() const
{
    const QString base = GetDataDirectory();
    if (base.isEmpty())
        return;
    WriteStringListFile(base + kDomainPadFile, m_domainPad);
    WriteStringListFile(base + kTaggedFile, m_taggedEmails);
    // SiteIps::list is read at save time, so changes made there are saved too.
    WriteStringListFile(base + kSiteIpsFile, SiteIps::list());
}

QString CVelmarDoc::changeOnDisk() const
{
    // A disk state taken for another path is not compared, so no change is reported.
    if (m_pathName.isEmpty() || m_diskState.isEmpty() || !samePath(m_diskState.projectFile(), m_pathName))
        return {};
    return m_diskState.changeOnDisk();
}

bool CVelmarDoc::maySaveTo(const QString &path)
{
    // Saving to any other path is always allowed; the checks below guard only the open project's
    // own files.
    if (!samePath(path, m_pathName))
        return true;
    if (isReadOnly()) {
        showMessage(QStringLiteral("%1 is open read-only: %2. Nothing was written; Save As keeps your changes under "
                                   "another name.")
                        .arg(GetProjectName(), m_readOnlyReason),
                    Prompt::Error);
        return false;
    }
    const QString change = changeOnDisk();
    if (change.isEmpty())
        return true;
    QString kept;
    // The recovery copy is written only when this flag is set; its outcome is added to the
    // message.
    if (m_keepsRecoveryOnRefusedSave) {
        QString error;
        kept = SaveRecoveryCopy(&error) ? QStringLiteral(" Your changes are kept in the recovery copy, which the program "
                                                         "offers when the project is opened again.")
                                        : QStringLiteral(" The recovery copy could not be written either: ") + error;
    }
    showMessage(QStringLiteral("%1 was not saved: another program changed its files since they were read (%2). "
                               "Nothing was written.%3")
                    .arg(GetProjectName(), change, kept),
                Prompt::Error);
    return false;
}

bool CVelmarDoc::SaveToPath(const QString &path)
{
    if (!maySaveTo(path))
        return false;
    const QString dir = directoryOf(path);
    QString error;
    QDir().mkpath(dir);
    // Every file is written before any is replaced; the project file goes last, so it names
    // a project whose data is in place.
    FileSet set;
    const KeptCopies kept = addDataFiles(set, dir);
    if (QIODevice *device = set.add(path))
        writeProjectFile(device);
    if (!commitSave(set, kept, &error)) {
        showMessage(ProjectText::ErrorSaving + QStringLiteral("\n") + error, Prompt::Error);
        return false;
    }
    setModified(false);
    // The save holds the changes now, so the recovery copy for that path goes.
    RemoveRecoveryCopy(path);
    // SaveProjectAs sets m_pathName before calling here, so its save refreshes the disk state as
    // well.
    if (samePath(path, m_pathName))
        m_diskState = ProjectFilesState::Read(path);
    return true;
}

QString CVelmarDoc::RecoveryDirFor(const QString &projectFilePath)
{
    if (projectFilePath.isEmpty()) {
        const QString base = GetDataDirectory();
        // Every untitled project shares one recovery folder under the data directory.
        return base.isEmpty() ? QString() : base + QStringLiteral(".untitled-recovery/");
    }
    const QString dir = directoryOf(projectFilePath);
    // Example: "p/x.prj" gives "p/.recovery/".
    return dir.isEmpty() ? QString() : dir + QStringLiteral(".recovery/");
}

bool CVelmarDoc::SaveRecoveryCopy(QString *error) const
{
    // A read-only project writes no recovery copy.
    if (isReadOnly()) {
        if (error)
            *error = QStringLiteral("the project is open read-only");
        return false;
    }
    const QString dir = RecoveryDirFor(m_pathName);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    FileSet set;
    // The same three data files as a save, written without a project file.
    if (QIODevice *device = set.add(dir + kDomainDataFile)) {
        ArchiveWriter w(device);
        m_domains.Store(w);
    }
    if (QIODevice *device = set.add(dir + kDomainFinderFile)) {
        ArchiveWriter w(device);
        w.writeStringList(m_finder.records());
    }
    if (QIODevice *device = set.add(dir + kKeywordListsFile)) {
        ArchiveWriter w(device);
        m_keywords.Store(w);
    }
    if (!set.commit()) {
        if (error)
            *error = set.errorString();
        return false;
    }
    return true;
}

QDateTime CVelmarDoc::RecoveryCopyTime(const QString &projectFilePath)
{
    const QString dir = RecoveryDirFor(projectFilePath);
    const QFileInfo data(dir + kDomainDataFile);
    // A copy counts only when the data and finder files both exist; the keyword file is optional.
    // The time shown is the data file's.
    if (dir.isEmpty() || !data.isFile() || !QFileInfo(dir + kDomainFinderFile).isFile())
        return {};
    return data.lastModified();
}

bool CVelmarDoc::RestoreRecoveryCopy()
{
    const QString dir = RecoveryDirFor(m_pathName);
    if (!RecoveryCopyTime(m_pathName).isValid())
        return false;
    QStringList errors;
    // The copy is read like a project's data; the document keeps its name and path.
    const bool ok = LoadDataFiles(dir + QStringLiteral("recovery") + kProjectExtension, &errors);
    reportErrors(QStringLiteral("Some of the recovery copy could not be read; what was read is kept."), errors);
    // Set directly, so the recovered data counts as unsaved and the undo steps are not cleared.
    m_modified = true;
    notifyContentChanged();
    return ok;
}

void CVelmarDoc::RemoveRecoveryCopy(const QString &projectFilePath)
{
    const QString dir = RecoveryDirFor(projectFilePath);
    if (dir.isEmpty())
        return;
    QFile::remove(dir + kDomainDataFile);
    QFile::remove(dir + kDomainFinderFile);
    QFile::remove(dir + kKeywordListsFile);
    // The folder is removed only if it is empty.
    QDir().rmdir(dir);
}

CVelmarDoc::SaveResult CVelmarDoc::SaveProject()
{
    const QFileInfo info(m_pathName);
    // A missing or unwritable file is reported as needing a name, so the caller asks for one.
    if (m_pathName.isEmpty() || !info.exists() || !info.isWritable())
        return SaveResult::NeedsName;
    return SaveToPath(m_pathName) ? SaveResult::Saved : SaveResult::Failed;
}

bool CVelmarDoc::SaveModified()
{
    if (!m_modified)
        return true;
    switch (askQuestion(QStringLiteral("Save changes to %1?").arg(GetProjectName()), Prompt::SaveDiscardCancel)) {
    case Prompt::Yes:
        switch (SaveProject()) {
        case SaveResult::Saved:
            return true;
        case SaveResult::Failed:
            return false;
        case SaveResult::NeedsName:
            break;
        }
        // A project without a file is saved under a name the user gives now; no name
        // means the user changed their mind, and nothing is lost.
        if (m_nameAsker) {
            const QString name = m_nameAsker();
            return !name.isEmpty() && SaveProjectAs(name);
        }
        return false;
    case Prompt::No:
        return true;
    // Cancel, or any other answer, stops the action.
    default:
        return false;
    }
}

bool CVelmarDoc::NewProject(const QString &name, const QString &baseDir)
{
    if (!IsValidProjectName(name)) {
        showMessage(ProjectText::InvalidName, Prompt::Warning);
        return false;
    }
    // An untitled document skips the same-name check.
    if (GetProjectName() != kUntitled) {
        // With no path yet, the path the current name would have under baseDir is compared.
        const QString current = m_pathName.isEmpty() ? BuildProjectPath(m_projectName, baseDir, false) : m_pathName;
        if (samePath(current, BuildProjectPath(name, baseDir, false))) {
            showMessage(ProjectText::SameName, Prompt::Warning);
            return false;
        }
    }
    // The user is asked to save only after the name checks pass.
    if (!SaveModified())
        return false;
    ResetData();
    m_damagedFiles.clear();
    const QString path = BuildProjectPath(name, baseDir, false);
    // Remembered so a failed save removes only a folder this call created.
    const bool folderExisted = QFileInfo(directoryOf(path)).isDir();
    m_projectName = name;
    m_pathName = BuildProjectPath(name, baseDir, true);
    m_title = name;
    m_readOnlyReason.clear();
    // The new project is saved at once, so its files exist even while it is empty.
    if (!SaveToPath(m_pathName)) {
        // A project that could not be made leaves nothing behind, and the document is a new one.
        if (!folderExisted)
            QDir().rmdir(directoryOf(path));
        m_projectName.clear();
        m_pathName.clear();
        m_title.clear();
        setModified(false);
        return false;
    }
    if (m_remembersProjects)
        AddToRecentFiles(m_pathName);
    emit projectChanged();
    notifyContentChanged();
    return true;
}

bool CVelmarDoc::SaveProjectAs(const QString &name, const QString &baseDir)
{
    if (name.isEmpty())
        return false;
    if (!IsValidProjectName(name)) {
        showMessage(ProjectText::InvalidName, Prompt::Warning);
        return false;
    }
    const QString newPath = BuildProjectPath(name, baseDir, false);
    if (GetProjectName() != kUntitled) {
        const QString current = m_pathName.isEmpty() ? BuildProjectPath(m_projectName, baseDir, false) : m_pathName;
        if (samePath(current, newPath))
            return false;
    }
    const bool folderExisted = QFileInfo(directoryOf(newPath)).isDir();
    const QString oldName = m_projectName, oldPath = m_pathName, oldTitle = m_title;
    // The old state is kept so a failed save can put it back exactly.
    const QSet<QString> oldDamaged = m_damagedFiles;
    // The read-only reason is cleared for the new project and restored if the save fails.
    const QString oldReadOnly = std::exchange(m_readOnlyReason, QString());
    m_projectName = name;
    m_pathName = BuildProjectPath(name, baseDir, true);
    m_title = name;
    if (!SaveToPath(m_pathName)) {
        // The document stays the project it was; a folder made for the new one goes again.
        if (!folderExisted)
            QDir().rmdir(directoryOf(newPath));
        m_projectName = oldName;
        m_pathName = oldPath;
        m_title = oldTitle;
        m_damagedFiles = oldDamaged;
        m_readOnlyReason = oldReadOnly;
        return false;
    }
    // The unsaved changes of the old path are in the new project now.
    RemoveRecoveryCopy(oldPath);
    if (m_remembersProjects)
        AddToRecentFiles(m_pathName);
    emit projectChanged();
    return true;
}

bool CVelmarDoc::OpenProject(const QString &projectFilePath)
{
    if (!SaveModified())
        return false;
    // Taken before the files are read: a change made while they are read shows as a change.
    ProjectFilesState before = ProjectFilesState::Read(projectFilePath);
    QStringList errors;
    // Only a project file that cannot be opened stops here; errors from reading its fields go on
    // with the rest.
    if (!readProjectFile(projectFilePath, errors)) {
        reportErrors(QStringLiteral("The project could not be opened."), errors);
        m_loadErrors = errors;
        return false;
    }
    // The result is not checked; m_dataUnreadable decides, and data errors are added to the same
    // list.
    LoadDataFiles(projectFilePath, &errors);
    m_loadErrors = errors;
    if (m_dataUnreadable) {
        // Refused rather than opened empty: the next save would write over data never read.
        m_projectName.clear();
        m_pathName.clear();
        m_title.clear();
        setModified(false);
        reportErrors(QStringLiteral("The project could not be opened: its data cannot be read whole. Nothing was changed."),
                     errors);
        return false;
    }
    m_pathName = projectFilePath;
    m_title = m_projectName;
    // The snapshot taken before reading becomes the state that later saves are checked against.
    m_diskState = std::move(before);
    m_readOnlyReason.clear();
    setModified(false);
    if (m_remembersProjects) {
        Setting::CurrentProject.set(m_projectName);
        AddToRecentFiles(projectFilePath);
    }
    // Nothing is shown when errors is empty; the longer text is used only when a damaged file was
    // marked.
    reportErrors(m_damagedFiles.isEmpty()
                     ? QStringLiteral("Some of the project could not be read; what was read is kept.")
                     : QStringLiteral("Some of the project could not be read; what was read is kept. The damaged file "
                                      "is kept as a dated copy beside it when the project is next saved."),
                 errors);
    return true;
}

bool CVelmarDoc::OpenProjectByName(const QString &name)
{
    if (!IsValidProjectName(name)) {
        showMessage(ProjectText::InvalidName, Prompt::Warning);
        return false;
    }
    // The empty base directory is passed on to BuildProjectPath as it is.
    return OpenProject(BuildProjectPath(name, QString(), false));
}

int CVelmarDoc::AddToDomainPad(const QStringList &names)
{
    // Entries are compared A-Z folded, so with "Foo.com" in the pad, "FOO.COM" is skipped. Repeats
    // within names are skipped too, because each name is added to present.
    QSet<QString> present;
    present.reserve(m_domainPad.size() + names.size());
    for (const QString &entry : std::as_const(m_domainPad))
        present.insert(foldAZ(entry));
    int added = 0;
    for (const QString &name : names) {
        const QString folded = foldAZ(name);
        if (name.isEmpty() || present.contains(folded))
            continue;
        present.insert(folded);
        m_domainPad << name;
        ++added;
    }
    if (added > 0)
        notifyDomainPadChanged();
    return added;
}

int CVelmarDoc::RemoveFromDomainPad(const QStringList &names)
{
    int removed = 0;
    for (const QString &name : names) {
        const QString folded = foldAZ(name);
        // Only the first matching entry is removed for each name, so a name given twice can remove
        // two entries.
        for (qsizetype i = 0; i < m_domainPad.size(); ++i) {
            if (foldAZ(m_domainPad.at(i)) == folded) {
                m_domainPad.removeAt(i);
                ++removed;
                break;
            }
        }
    }
    if (removed > 0)
        notifyDomainPadChanged();
    return removed;
}

void CVelmarDoc::SetTaggedEmails(const QStringList &emails)
{
    // Going through an Edit sends contentChanged without marking the project modified.
    edit().taggedEmails() = emails;
}

void CVelmarDoc::ClearDomainPad()
{
    if (m_domainPad.isEmpty())
        return;
    m_domainPad.clear();
    notifyDomainPadChanged();
}

void CVelmarDoc::setWorkingMode(int mode)
{
    if (mode == m_workingMode)
        return;
    m_workingMode = mode;
    emit workingModeChanged(mode);
}

bool CVelmarDoc::SortFinder(const QString &heading, bool descending, std::vector<int> *order)
{
    return m_finder.SortFinder(heading, descending, order);
}

void CVelmarDoc::SetDomainPivot(const QString &domain)
{
    // The pivot is set only when it differs from the current one.
    if (domain != m_domains.GetPivotText())
        m_domains.SetPivotText(domain);
}

void CVelmarDoc::SetFinderSelection(const QList<int> &rows)
{
    m_finder.SetCurrentSelection(rows);
}

void CVelmarDoc::SortDomainDisplay(const QString &heading, bool ascending)
{
    m_domains.SortDisplayByColumn(heading, ascending);
}

void CVelmarDoc::SortDomainDisplayByTld(bool ascending)
{
    m_domains.SortDisplayByTld(ascending);
}

bool CVelmarDoc::SetDocumentFilter(const QString &name)
{
    // False means the filter did not change, and the views are not told.
    if (!SetCurrentFilter(m_domains, name))
        return false;
    notifyContentChanged();
    return true;
}

CVelmarDoc::Edit::Edit(CVelmarDoc &doc, Scope scope, int row) : m_doc(doc), m_scope(scope), m_row(row)
{
    // The depth counts nested Edits; endEdit lowers it and signals only at zero.
    ++m_doc.m_editDepth;
}

CVelmarDoc::Edit::~Edit()
{
    m_doc.endEdit(*this);
}

CDomainManagerData &CVelmarDoc::Edit::domains()
{
    // Any call marks the edit changed, even one that only reads.
    m_changed = true;
    return m_doc.m_domains;
}

CDomainFinderData &CVelmarDoc::Edit::finder()
{
    m_changed = true;
    return m_doc.m_finder;
}

QStringList &CVelmarDoc::Edit::domainPad()
{
    m_padChanged = true;
    return m_doc.m_domainPad;
}

QStringList &CVelmarDoc::Edit::taggedEmails()
{
    m_sharedListChanged = true;
    return m_doc.m_taggedEmails;
}

void CVelmarDoc::endEdit(const Edit &edit)
{
    // A row scope with a valid row sends a row signal; any other changed edit updates the whole
    // content.
    if (edit.m_changed) {
        m_modified = true;
        if (edit.m_scope == Edit::Scope::FinderRecord && edit.m_row >= 0)
            m_pendingFinderRecords << edit.m_row;
        else if (edit.m_scope == Edit::Scope::DomainRow && edit.m_row >= 0)
            m_pendingDomainRows << edit.m_row;
        else
            m_pendingAll = true;
    }
    // The shared lists are not part of the project's files: they do not mark the project.
    m_pendingPad = m_pendingPad || edit.m_padChanged;
    // A tagged-email change refreshes the whole content but leaves m_modified alone.
    m_pendingAll = m_pendingAll || edit.m_sharedListChanged;
    // Inner edits return here, and their pending flags carry over to the outermost one.
    if (--m_editDepth > 0)
        return;

    // Tell the views after the outermost edit, from copies: a receiver may start a new edit.
    const bool all = std::exchange(m_pendingAll, false);
    const bool pad = std::exchange(m_pendingPad, false);
    const QList<int> finderRecords = std::exchange(m_pendingFinderRecords, {});
    const QList<int> domainRows = std::exchange(m_pendingDomainRows, {});
    // A whole-content change replaces the row signals: a row edit and a full edit in the same
    // outer edit send only contentChanged.
    if (all) {
        emit contentChanged();
    } else {
        for (int index : finderRecords)
            emit finderRecordUpdated(index);
        for (int row : domainRows)
            emit domainRowUpdated(row);
    }
    if (pad)
        emit domainPadChanged();
}

void CVelmarDoc::notifyContentChanged()
{
    // Inside an edit the signal waits for the outermost endEdit.
    if (m_editDepth > 0)
        m_pendingAll = true;
    else
        emit contentChanged();
}

void CVelmarDoc::notifyDomainPadChanged()
{
    if (m_editDepth > 0)
        m_pendingPad = true;
    else
        emit domainPadChanged();
}

bool CVelmarDoc::ChangeKeywordList(int list, const std::function<void(QStringList &)> &change)
{
    // A list index out of range changes nothing.
    if (list < 0 || list >= kKeywordListCount)
        return false;
    CUndoStringArray &target = m_keywords.list(list);
    change(target.entries());
    // When RecordState returns false, the document is not marked modified and no signal is sent.
    if (!target.RecordState())
        return false;
    m_modified = true;
    emit keywordListChanged(list);
    return true;
}

bool CVelmarDoc::UndoKeywordList(int list)
{
    // Each list undoes and redoes on its own; a failed undo leaves the modified flag alone.
    if (list < 0 || list >= kKeywordListCount || !m_keywords.list(list).Undo())
        return false;
    m_modified = true;
    emit keywordListChanged(list);
    return true;
}

bool CVelmarDoc::RedoKeywordList(int list)
{
    if (list < 0 || list >= kKeywordListCount || !m_keywords.list(list).Redo())
        return false;
    m_modified = true;
    emit keywordListChanged(list);
    return true;
}

int CVelmarDoc::ImportLegacy(const QString &path)
{
    Edit edit = this->edit();
    const int added = ImportLegacyFile(edit.domains(), path);
    // An import that adds nothing leaves the document unmodified.
    if (added == 0)
        edit.setUnchanged();
    return added;
}

} // namespace quintor
