#include "data/document.h"

#include "data/archive.h"
#include "data/legacy_import.h"
#include "platform/prompt.h"
#include "platform/settings_tree.h"
#include "whois/site_ips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace quintor {

namespace {

QString directoryOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool samePath(const QString &a, const QString &b)
{
    return equalFoldAZ(QDir::cleanPath(a), QDir::cleanPath(b));
}

} // namespace

CVelmarDoc::CVelmarDoc(QObject *parent, bool withSharedLists) : QObject(parent), m_withSharedLists(withSharedLists)
{
    ResetData();
    if (m_withSharedLists)
        LoadSharedLists();
}

CVelmarDoc::~CVelmarDoc()
{
    if (m_withSharedLists)
        SaveSharedLists();
}

void CVelmarDoc::setModified(bool modified)
{
    m_modified = modified;
}

void CVelmarDoc::ResetData()
{
    domains.ResetTable(true);
    domains.nextSid = 1;
    domains.currentFilter.clear();
    finder.setRecords({});
    finder.setCurrentName(kNoDomainSelected);
}

void CVelmarDoc::reportErrors(const QString &context, const QStringList &errors)
{
    if (errors.isEmpty())
        return;
    showMessage(context + QStringLiteral("\n\n") + errors.join(QLatin1Char('\n')));
}

bool CVelmarDoc::writeProjectFile(const QString &path, QString *error) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    ArchiveWriter w(&f);
    w.writeString(m_signature.isEmpty() ? kProjectSignature : m_signature);
    w.writeString(GetDataDirectory());
    w.writeString(m_projectName);
    w.writeString(m_extraText);
    if (!w.flush() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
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
    const bool ok = r.readString(signature) && r.readString(storedDataPath) && r.readString(name) &&
                    r.readString(extra);
    if (!ok)
        errors << QStringLiteral("Reading %1 failed: %2").arg(QFileInfo(path).fileName(), r.errorString());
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

bool CVelmarDoc::SaveDataFiles(const QString &projectFilePath, QString *error)
{
    const QString dir = directoryOf(projectFilePath);
    if (dir.isEmpty())
        return false;
    QDir().mkpath(dir);
    bool ok = true;
    {
        QSaveFile f(dir + kDomainDataFile);
        if (f.open(QIODevice::WriteOnly)) {
            ArchiveWriter w(&f);
            domains.Store(w);
            if (!w.flush() || !f.commit()) {
                ok = false;
                if (error)
                    *error = QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString());
            }
        } else {
            ok = false;
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(f.fileName(), f.errorString());
        }
    }
    QString listError;
    if (!WriteStringListFile(dir + kDomainFinderFile, finder.records(), &listError)) {
        ok = false;
        if (error && error->isEmpty())
            *error = listError;
    }
    return ok;
}

bool CVelmarDoc::LoadDataFiles(const QString &projectFilePath, QStringList *errors)
{
    ResetData();
    QStringList problems;
    const QString dir = directoryOf(projectFilePath);
    if (!dir.isEmpty()) {
        QFile data(dir + kDomainDataFile);
        if (data.open(QIODevice::ReadOnly)) {
            ArchiveReader r(&data);
            QStringList tableErrors;
            domains.Load(r, tableErrors);
            for (const QString &e : std::as_const(tableErrors))
                problems << kDomainDataFile + QStringLiteral(": ") + e;
            QString listError;
            QStringList records;
            if (QFile::exists(dir + kDomainFinderFile) &&
                !ReadStringListFile(dir + kDomainFinderFile, records, &listError))
                problems << kDomainFinderFile + QStringLiteral(": ") + listError;
            finder.setRecords(records);
        }
    }
    emit notifyMainWindow(130);
    emit notifyMainWindow(-1);
    emit updated(HintAll);
    if (errors)
        *errors << problems;
    return problems.isEmpty();
}

void CVelmarDoc::LoadSharedLists()
{
    const QString base = GetDataDirectory();
    if (base.isEmpty())
        return;
    ReadStringListFile(base + kDomainPadFile, domainPad);
    ReadStringListFile(base + kTaggedFile, taggedEmails);
    QStringList siteIps;
    ReadStringListFile(base + kSiteIpsFile, siteIps);
    SiteIps::replace(siteIps);
    std::stable_sort(domainPad.begin(), domainPad.end(),
                     [](const QString &a, const QString &b) { return compareFoldAZ(a, b) < 0; });
    domainPad.erase(std::unique(domainPad.begin(), domainPad.end(),
                                [](const QString &a, const QString &b) { return equalFoldAZ(a, b); }),
                    domainPad.end());
}

void CVelmarDoc::SaveSharedLists() const
{
    const QString base = GetDataDirectory();
    if (base.isEmpty())
        return;
    WriteStringListFile(base + kDomainPadFile, domainPad);
    WriteStringListFile(base + kTaggedFile, taggedEmails);
    WriteStringListFile(base + kSiteIpsFile, SiteIps::list());
}

bool CVelmarDoc::SaveToPath(const QString &path)
{
    QString error;
    QDir().mkpath(directoryOf(path));
    // The data files first: the project file names a project whose data is in place.
    if (!SaveDataFiles(path, &error) || !writeProjectFile(path, &error)) {
        showMessage(ProjectText::ErrorSaving + QStringLiteral("\n") + error);
        return false;
    }
    m_modified = false;
    return true;
}

CVelmarDoc::SaveResult CVelmarDoc::SaveProject()
{
    const QFileInfo info(m_pathName);
    if (m_pathName.isEmpty() || !info.exists() || !info.isWritable())
        return SaveResult::NeedsName;
    return SaveToPath(m_pathName) ? SaveResult::Saved : SaveResult::Failed;
}

bool CVelmarDoc::SaveModified()
{
    if (!m_modified)
        return true;
    switch (askQuestion(QStringLiteral("Save changes to %1?").arg(GetProjectName()), Prompt::YesNoCancel)) {
    case Prompt::Yes:
        return SaveProject() == SaveResult::Saved;
    case Prompt::No:
        return true;
    default:
        return false;
    }
}

bool CVelmarDoc::NewProject(const QString &name, const QString &baseDir)
{
    if (!IsValidProjectName(name)) {
        showMessage(ProjectText::InvalidName);
        return false;
    }
    if (GetProjectName() != kUntitled) {
        const QString current = m_pathName.isEmpty() ? BuildProjectPath(m_projectName, baseDir, false) : m_pathName;
        if (samePath(current, BuildProjectPath(name, baseDir, false))) {
            showMessage(ProjectText::SameName);
            return false;
        }
    }
    if (!SaveModified())
        return false;
    ResetData();
    m_projectName = name;
    m_pathName = BuildProjectPath(name, baseDir, true);
    m_title = name;
    if (!SaveToPath(m_pathName))
        return false;
    emit notifyMainWindow(130);
    AddToRecentFiles(m_pathName);
    emit updated(HintAll);
    return true;
}

bool CVelmarDoc::SaveProjectAs(const QString &name, const QString &baseDir)
{
    if (name.isEmpty())
        return false;
    if (!IsValidProjectName(name)) {
        showMessage(ProjectText::InvalidName);
        return false;
    }
    const QString newPath = BuildProjectPath(name, baseDir, false);
    if (GetProjectName() != kUntitled) {
        const QString current = m_pathName.isEmpty() ? BuildProjectPath(m_projectName, baseDir, false) : m_pathName;
        if (samePath(current, newPath))
            return false;
    }
    m_projectName = name;
    m_pathName = BuildProjectPath(name, baseDir, true);
    m_title = name;
    if (!SaveToPath(m_pathName))
        return false;
    AddToRecentFiles(m_pathName);
    emit updated(HintAll);
    return true;
}

bool CVelmarDoc::OpenProject(const QString &projectFilePath)
{
    if (!SaveModified())
        return false;
    QStringList errors;
    if (!readProjectFile(projectFilePath, errors)) {
        reportErrors(QStringLiteral("The project could not be opened."), errors);
        m_loadErrors = errors;
        return false;
    }
    LoadDataFiles(projectFilePath, &errors);
    m_pathName = projectFilePath;
    m_title = m_projectName;
    m_modified = false;
    writeProfileString(ProjectProfile::Settings, ProjectProfile::CurrentProject, m_projectName);
    AddToRecentFiles(projectFilePath);
    m_loadErrors = errors;
    reportErrors(QStringLiteral("Some of the project could not be read; what was read is kept."), errors);
    return true;
}

bool CVelmarDoc::OpenProjectByName(const QString &name)
{
    if (!IsValidProjectName(name)) {
        showMessage(ProjectText::InvalidName);
        return false;
    }
    return OpenProject(BuildProjectPath(name, QString(), false));
}

int CVelmarDoc::AddToDomainPad(const QStringList &names)
{
    QSet<QString> present;
    present.reserve(domainPad.size() + names.size());
    for (const QString &entry : std::as_const(domainPad))
        present.insert(foldAZ(entry));
    int added = 0;
    for (const QString &name : names) {
        const QString folded = foldAZ(name);
        if (name.isEmpty() || present.contains(folded))
            continue;
        present.insert(folded);
        domainPad << name;
        ++added;
    }
    return added;
}

int CVelmarDoc::ImportLegacy(const QString &path)
{
    const int added = ImportLegacyFile(domains, path);
    if (added > 0) {
        setModified();
        emit updated(HintAll);
    }
    return added;
}

} // namespace quintor
