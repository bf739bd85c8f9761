#pragma once

#include <QString>
#include <QStringList>

namespace quintor {

inline const QString kProjectExtension = QStringLiteral(".qtr5");
inline const QString kProjectSignature = QStringLiteral("OVPF.V.FF.01");
inline const QString kDomainDataFile = QStringLiteral("domaindata.bin");
inline const QString kDomainFinderFile = QStringLiteral("domainfinder.bin");
inline const QString kChangeLogFile = QStringLiteral("domainchangelog.txt");
inline const QString kDomainPadFile = QStringLiteral("domainpad.bin");
inline const QString kTaggedFile = QStringLiteral("tagged.bin");
inline const QString kSiteIpsFile = QStringLiteral("siteips.bin");
inline const QString kUntitled = QStringLiteral("Untitled");

// Profile names of the project store.
namespace ProjectProfile {
inline const QString RecentFiles = QStringLiteral("Recent File List");
inline const QString ProjectNames = QStringLiteral("Project Names");
} // namespace ProjectProfile

// Texts the project flows show.
namespace ProjectText {
inline const QString InvalidName = QStringLiteral("Invalid or empty project name");
inline const QString SameName =
    QStringLiteral("Please specify a name that is different from the currently loaded project name.");
inline const QString ErrorSaving = QStringLiteral("Error saving file.");
inline const QString NewDataStore =
    QStringLiteral("The new directory will be used for all\nfuture projects.\n\nThis will not affect the existing projects.");
QString overwriteQuestion(const QString &name); // Overwrite "name"?
} // namespace ProjectText

// The data store path, ending with a separator; created when missing.
QString GetDataDirectory();
// Stores a new data store path ("Settings" / "Data Directory"); true when it changed.
bool SetDataDirectory(const QString &dir);

// True when name can be a project: not empty, no path separator, not "." or "..", nothing
// that would lead out of the data store path.
bool IsValidProjectName(const QString &name);

// base + name + "/" (created unless create is false) + name + ".qtr5"; with an empty base the
// data store path is the base.
QString BuildProjectPath(const QString &name, const QString &baseDir, bool create);
// The project directories of the data store path that hold their project file, without
// the one named openProject.
QStringList ListProjects(const QString &openProject);

// The spelling of an existing project whose name equals name without regard to the case
// of A-Z (the exact spelling first), or empty when there is none.
QString FindProjectName(const QString &name);

// The recent-file list: the most recent first, at most four.
QStringList RecentFiles();
void AddToRecentFiles(const QString &path);

} // namespace quintor
