/*
 * Keeps each project as a folder under the data store path that holds a project file with the
 * folder's name plus the project extension, and checks, builds, lists and looks up those names.
 * Names are compared with equalFoldAZ, so two names that differ only in A-Z case count as the same
 * project. The data store path and the recent-file list are kept in settings. The recent list is
 * at most four paths in the entries File1..File4, and it is rewritten as a whole on each addition.
 */
#include "data/project_store.h"

#include "data/generic_data.h"
#include "net/net_text.h"
#include "platform/paths.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QDir>
#include <QFileInfo>

namespace quintor {

namespace {
// Number of recent-file entries, File1 through File4.
constexpr int kRecentFileCount = 4;

// Appends '/' unless it is already there; an empty string stays empty, so a blank base is not
// turned into the root.
QString withSeparator(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

QString ProjectText::overwriteQuestion(const QString &name)
{
    return QStringLiteral("Overwrite \"%1\"?").arg(name);
}

QString GetDataDirectory()
{
    const QString dir = dataStorePath();
    QDir().mkpath(dir);
    return dir;
}

// The new path is cleaned and given a trailing '/', so "/srv/Data/./p" is stored as
// "/srv/Data/p/"; the result is false when that equals the old path apart from A-Z case.
bool SetDataDirectory(const QString &dir)
{
    const QString old = GetDataDirectory();
    const QString now = withSeparator(QDir::cleanPath(dir));
    Setting::DataDirectory.set(now);
    return !equalFoldAZ(old, now);
}

// Names with leading or trailing whitespace are refused as well as blank ones: " a" fails while "a
// b" passes.
bool IsValidProjectName(const QString &name)
{
    if (name.trimmed().isEmpty() || name != name.trimmed())
        return false;
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    // Hidden characters would make a folder name that reads as another, or none at all.
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
        char32_t code = c.unicode();
        // A surrogate pair is joined into one code point so that IsHiddenCharacter also sees
        // characters outside the BMP; a lone surrogate is checked as itself.
        if (c.isHighSurrogate() && i + 1 < n && name.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, name.at(++i));
        if (IsHiddenCharacter(code))
            return false;
    }
    // Any "..", even inside a name such as "a..b", is refused, not just the parent-directory name.
    if (name.contains(QStringLiteral("..")))
        return false;
    return true;
}

// Example: name "shop" with baseDir "/p" gives "/p/shop/shop.qtr5". name is used unchecked, so it
// must already pass IsValidProjectName.
QString BuildProjectPath(const QString &name, const QString &baseDir, bool create)
{
    const QString base = baseDir.isEmpty() ? GetDataDirectory() : withSeparator(baseDir);
    const QString dir = base + name + QLatin1Char('/');
    if (create)
        QDir().mkpath(dir);
    return dir + name + kProjectExtension;
}

QStringList ListProjects(const QString &openProject)
{
    const QString base = GetDataDirectory();
    if (base.isEmpty())
        return {};
    QDir dir(base);
    if (!dir.exists())
        return {};
    QStringList out;
    // Sorted by name without regard to case; a folder is listed only when a project file of its
    // own name is inside it.
    const QStringList subdirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subdirs) {
        if (!openProject.isEmpty() && equalFoldAZ(name, openProject))
            continue;
        const QFileInfo file(base + name + QLatin1Char('/') + name + kProjectExtension);
        if (file.isFile())
            out << name;
    }
    return out;
}

QString FindProjectName(const QString &name)
{
    if (!IsValidProjectName(name))
        return {};
    // The exact spelling costs one file check; only when it fails is the whole list scanned, and
    // the first name equal apart from A-Z case is returned.
    if (QFileInfo(BuildProjectPath(name, QString(), false)).isFile())
        return name;
    for (const QString &p : ListProjects(QString())) {
        if (equalFoldAZ(p, name))
            return p;
    }
    return {};
}

QStringList RecentFiles()
{
    QStringList out;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString f = profileString(ProjectProfile::RecentFiles, QStringLiteral("File%1").arg(i));
        if (!f.isEmpty())
            out << f;
    }
    return out;
}

// Example: with [a, b, c, d], adding "B" gives [B, a, c, d]; adding a new e gives [e, a, b, c] and
// d drops off. Entries past the list's end are removed, so no stale path is left behind.
void AddToRecentFiles(const QString &path)
{
    QStringList files = RecentFiles();
    files.removeIf([&path](const QString &f) { return equalFoldAZ(f, path); });
    files.prepend(path);
    SettingsTree &tree = profile();
    SettingsTree::Batch batch(tree);
    for (int i = 1; i <= kRecentFileCount; ++i) {
        if (i <= files.size())
            tree.writeString(ProjectProfile::RecentFiles, QStringLiteral("File%1").arg(i), files.at(i - 1));
        else
            tree.removeValue(ProjectProfile::RecentFiles, QStringLiteral("File%1").arg(i));
    }
}

} // namespace quintor
