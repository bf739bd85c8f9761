/*
 * Keeps each settings file in memory as a hash of keys, each holding case-insensitively named
 * integers or strings, loaded from a JSON object of objects. Reads take the shared lock and, at
 * most about once a second, look at the file's time stamp and size to reload changes made by
 * another process. Writes take the write lock, reload first, change the hash and rewrite the whole
 * file, restoring the previous hash when the save fails. A Batch holds back those saves until its
 * outermost instance closes. Two lazily built trees, whois and profile, live under one root that
 * setConfigRoot replaces.
 */
#include "platform/settings_tree.h"

#include "platform/file_set.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <cstdlib>

namespace quintor {

namespace {

// A whois string longer than this many UTF-16 units reads as the caller's default: the
// value buffer of a whois read holds 510 bytes, terminator included.
constexpr int kMaxWhoisStringRead = 254;
// How often a reader looks at the file's time stamp for changes by another process.
constexpr qint64 kRecheckMs = 1000;

// Keys and names are looked up by their lower-case form, so "Settings" and "SETTINGS" reach the
// same entry; the original spelling is kept beside the value for saving.
QString fold(const QString &s)
{
    return s.toLower();
}

// One timer, started on the first call, serves every tree; only differences between its readings
// are used, so its starting point does not matter.
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

SettingsTree::SettingsTree(QString filePath, int maxStringRead)
    : m_path(std::move(filePath)), m_maxStringRead(maxStringRead)
{
    QWriteLocker lock(&m_lock);
    loadLocked();
}

SettingsTree::~SettingsTree() = default;

// A file missing now counts as a change only if a size was recorded, since -1 marks a file that
// was absent at the last load or save.
bool SettingsTree::fileChangedOnDisk() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return m_fileSize != -1;
    return info.lastModified() != m_fileTime || info.size() != m_fileSize;
}

// The tree and the recorded stamp are cleared first, so any failure below leaves an empty tree
// that reads as defaults; the stamp is taken before parsing, so an unreadable or damaged file is
// not parsed again until it changes.
void SettingsTree::loadLocked() const
{
    m_keys.clear();
    m_loadError.clear();
    const QFileInfo info(m_path);
    m_fileSize = -1;
    m_fileTime = QDateTime();
    m_lastCheckMs.store(monotonicMs(), std::memory_order_relaxed);
    if (!info.exists())
        return;
    m_fileSize = info.size();
    m_fileTime = info.lastModified();

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString());
        return;
    }
    // Settings files are small; refuse anything absurd rather than allocate it.
    if (file.size() > 64 * 1024 * 1024) {
        m_loadError = QStringLiteral("%1 is too large to be a settings file").arg(m_path);
        return;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        m_loadError = QStringLiteral("%1 is damaged (%2); starting from defaults")
                          .arg(m_path, err.error != QJsonParseError::NoError ? err.errorString()
                                                                             : QStringLiteral("not an object"));
        // Keep the damaged file for the user instead of overwriting it on the next save.
        const QString keep = m_path + QStringLiteral(".damaged");
        // QFile::copy does not replace an existing file, so an older copy is removed first and the
        // newest damaged file is the one kept.
        QFile::remove(keep);
        QFile::copy(m_path, keep);
        return;
    }
    const QJsonObject root = doc.object();
    // Top-level values that are not objects, and inner values that are neither strings nor numbers
    // (booleans, arrays, null), are dropped without a load error.
    for (auto k = root.begin(); k != root.end(); ++k) {
        if (!k.value().isObject())
            continue;
        KeyEntry entry;
        entry.name = k.key();
        const QJsonObject values = k.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            QVariant value;
            if (v.value().isString()) {
                value = v.value().toString();
            } else if (v.value().isDouble()) {
                const double d = v.value().toDouble();
                // Only numbers that fit an int are kept, because the cast below is undefined
                // outside that range: 3e9 is dropped, while 3.7 is truncated to 3.
                if (d < -2147483648.0 || d > 2147483647.0)
                    continue;
                value = static_cast<int>(d);
            } else {
                continue;
            }
            // Two names that differ only in case fold to one slot, and whichever is inserted later
            // replaces the other.
            entry.values.insert(fold(v.key()), NamedValue{v.key(), value});
        }
        m_keys.insert(fold(entry.name), entry);
    }
}

// Inside a batch nothing is written: the change is only marked dirty and reported as saved, to be
// judged when the batch closes. Otherwise ints are saved as JSON numbers and everything else as
// strings.
bool SettingsTree::saveLocked()
{
    if (m_batchDepth > 0) {
        m_dirty = true;
        return true;
    }
    m_dirty = false;
    QJsonObject root;
    for (const KeyEntry &entry : std::as_const(m_keys)) {
        QJsonObject values;
        for (const NamedValue &v : entry.values) {
            if (v.value.typeId() == QMetaType::Int)
                values.insert(v.name, v.value.toInt());
            else
                values.insert(v.name, v.value.toString());
        }
        root.insert(entry.name, values);
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_writeError = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    QString error;
    // The profile may hold the SMTP login and, at the user's request, its password: only its
    // owner reads a settings file.
    if (!WriteFileAtomically(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error,
                             FileSet::Access::OwnerOnly)) {
        m_writeError = error;
        return false;
    }
    m_writeError.clear();
    // The new stamp is recorded so the next check does not take this process's own save for
    // another process's change and reload it.
    const QFileInfo info(m_path);
    m_fileSize = info.size();
    m_fileTime = info.lastModified();
    return true;
}

void SettingsTree::refreshIfChangedLocked() const
{
    m_lastCheckMs.store(monotonicMs(), std::memory_order_relaxed);
    if (fileChangedOnDisk())
        loadLocked();
}

// The first test runs without the lock, so reads within a second of the last check never contend;
// the second, under the write lock, keeps only one waiting thread from checking again. Inside a
// batch no reload happens, since it would throw away the batch's unsaved changes.
void SettingsTree::maybeRefresh() const
{
    if (monotonicMs() - m_lastCheckMs.load(std::memory_order_relaxed) < kRecheckMs)
        return;
    QWriteLocker lock(&m_lock);
    if (monotonicMs() - m_lastCheckMs.load(std::memory_order_relaxed) < kRecheckMs)
        return;
    if (m_batchDepth == 0)
        refreshIfChangedLocked();
}

// The pointer refers into m_keys and stays valid only while the caller holds the lock.
const QVariant *SettingsTree::findLocked(const QString &key, const QString &name) const
{
    const auto k = m_keys.constFind(fold(key));
    if (k == m_keys.constEnd())
        return nullptr;
    const auto v = k->values.constFind(fold(name));
    if (v == k->values.constEnd())
        return nullptr;
    return &v->value;
}

QString SettingsTree::readString(const QString &key, const QString &name, const QString &def) const
{
    maybeRefresh();
    QReadLocker lock(&m_lock);
    const QVariant *v = findLocked(key, name);
    // A value of the other type reads as the default, just like a missing one.
    if (!v || v->typeId() != QMetaType::QString)
        return def;
    const QString s = v->toString();
    // With the whois tree's limit of 254, a stored string of 300 units reads as def; a limit below
    // zero turns the check off.
    if (m_maxStringRead >= 0 && s.size() > m_maxStringRead)
        return def;
    return s;
}

int SettingsTree::readNumber(const QString &key, const QString &name, int def) const
{
    maybeRefresh();
    QReadLocker lock(&m_lock);
    const QVariant *v = findLocked(key, name);
    if (!v || v->typeId() != QMetaType::Int)
        return def;
    return v->toInt();
}

bool SettingsTree::hasValue(const QString &key, const QString &name) const
{
    maybeRefresh();
    QReadLocker lock(&m_lock);
    return findLocked(key, name) != nullptr;
}

// A key or name created here keeps the spelling of its first write; later writes that differ only
// in case reuse that spelling.
bool SettingsTree::setValue(const QString &key, const QString &name, const QVariant &value)
{
    QWriteLocker lock(&m_lock);
    if (m_batchDepth == 0)
        refreshIfChangedLocked(); // never overwrite another process's change with a stale copy
    // Writing what is stored already changes nothing: the file is left alone. The lazy
    // defaults write on reads, so this keeps reads from turning into disk writes.
    if (const QVariant *existing = findLocked(key, name);
        existing && existing->typeId() == value.typeId() && *existing == value) {
        if (m_batchDepth == 0)
            m_writeError.clear();
        return true;
    }
    const QHash<QString, KeyEntry> before = m_keys; // shared until changed below
    KeyEntry &entry = m_keys[fold(key)];
    if (entry.name.isEmpty())
        entry.name = key;
    NamedValue &v = entry.values[fold(name)];
    if (v.name.isEmpty())
        v.name = name;
    v.value = value;
    // A failed save restores the snapshot, so memory never holds what the disk does not;
    // m_writeError already carries the reason.
    if (saveLocked())
        return true;
    m_keys = before;
    return false;
}

bool SettingsTree::writeString(const QString &key, const QString &name, const QString &text)
{
    return setValue(key, name, QVariant(text));
}

bool SettingsTree::writeNumber(const QString &key, const QString &name, int number)
{
    return setValue(key, name, QVariant(number));
}

// Removing a key or name that is absent counts as success and leaves the file untouched.
bool SettingsTree::removeValue(const QString &key, const QString &name)
{
    QWriteLocker lock(&m_lock);
    if (m_batchDepth == 0)
        refreshIfChangedLocked();
    const QHash<QString, KeyEntry> before = m_keys;
    auto k = m_keys.find(fold(key));
    if (k == m_keys.end() || k->values.remove(fold(name)) == 0) {
        m_keys = before;
        return true;
    }
    if (saveLocked())
        return true;
    m_keys = before;
    return false;
}

bool SettingsTree::removeKey(const QString &key)
{
    QWriteLocker lock(&m_lock);
    if (m_batchDepth == 0)
        refreshIfChangedLocked();
    const QHash<QString, KeyEntry> before = m_keys;
    if (m_keys.remove(fold(key)) == 0)
        return true;
    if (saveLocked())
        return true;
    m_keys = before;
    return false;
}

// Hash order is arbitrary, so the names are sorted case-insensitively to give callers a stable
// order.
QStringList SettingsTree::keys() const
{
    maybeRefresh();
    QReadLocker lock(&m_lock);
    QStringList out;
    for (const KeyEntry &e : std::as_const(m_keys))
        out << e.name;
    out.sort(Qt::CaseInsensitive);
    return out;
}

QStringList SettingsTree::valueNames(const QString &key) const
{
    maybeRefresh();
    QReadLocker lock(&m_lock);
    QStringList out;
    const auto k = m_keys.constFind(fold(key));
    if (k != m_keys.constEnd()) {
        for (const NamedValue &v : k->values)
            out << v.name;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

QString SettingsTree::loadError() const
{
    QReadLocker lock(&m_lock);
    return m_loadError;
}

QString SettingsTree::lastWriteError() const
{
    QReadLocker lock(&m_lock);
    return m_writeError;
}

// Only the outermost batch reloads the file, snapshots the tree and clears the old write error;
// nested batches only raise the depth.
SettingsTree::Batch::Batch(SettingsTree &tree) : m_tree(tree)
{
    QWriteLocker lock(&m_tree.m_lock);
    if (m_tree.m_batchDepth == 0) {
        m_tree.refreshIfChangedLocked();
        m_tree.m_beforeBatch = m_tree.m_keys;
        m_tree.m_writeError.clear();
    }
    ++m_tree.m_batchDepth;
}

// Only the closing of the outermost batch saves, and only when some write changed the tree; if
// that save fails, every change since the batch opened is dropped and lastWriteError() gives the
// reason.
SettingsTree::Batch::~Batch()
{
    QWriteLocker lock(&m_tree.m_lock);
    if (--m_tree.m_batchDepth > 0)
        return;
    if (m_tree.m_dirty && !m_tree.saveLocked())
        m_tree.m_keys = m_tree.m_beforeBatch;
    m_tree.m_beforeBatch.clear();
}

namespace {

// One mutex guards the root and both trees, which are built on first use.
struct Roots
{
    QMutex mutex;
    QString root;
    std::unique_ptr<SettingsTree> whois;
    std::unique_ptr<SettingsTree> profile;
};

Roots &roots()
{
    static Roots r;
    return r;
}

// The application's own variable wins over XDG_CONFIG_HOME, which wins over ~/.config; an empty
// variable counts as unset.
QString defaultConfigRoot()
{
    const QByteArray own = qgetenv("QUINTOR_CONFIG_HOME");
    if (!own.isEmpty())
        return QString::fromLocal8Bit(own);
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

// The result ends with a slash, so callers append a bare file name.
QString companyDir(const QString &root)
{
    return root + QLatin1Char('/') + QLatin1String(kCompanyKey) + QLatin1Char('/');
}

} // namespace

QString configRoot()
{
    Roots &r = roots();
    QMutexLocker lock(&r.mutex);
    if (r.root.isEmpty())
        r.root = defaultConfigRoot();
    return r.root;
}

// The next whoisTree() or profile() call builds a fresh tree under the new root and loads its
// file.
void setConfigRoot(const QString &root)
{
    Roots &r = roots();
    QMutexLocker lock(&r.mutex);
    r.root = root;
    r.whois.reset();
    r.profile.reset();
}

// Whois strings longer than kMaxWhoisStringRead read as the caller's default in this tree only;
// the profile has no limit.
SettingsTree &whoisTree()
{
    Roots &r = roots();
    QMutexLocker lock(&r.mutex);
    if (r.root.isEmpty())
        r.root = defaultConfigRoot();
    if (!r.whois)
        r.whois = std::make_unique<SettingsTree>(companyDir(r.root) + QStringLiteral("Whois Setup v2.json"),
                                                 kMaxWhoisStringRead);
    return *r.whois;
}

SettingsTree &profile()
{
    Roots &r = roots();
    QMutexLocker lock(&r.mutex);
    if (r.root.isEmpty())
        r.root = defaultConfigRoot();
    if (!r.profile)
        r.profile = std::make_unique<SettingsTree>(companyDir(r.root) + QStringLiteral("Quintor.json"));
    return *r.profile;
}

// The write shorthands discard the save result; a caller that must know calls profile() directly
// and checks its return or lastWriteError().
QString profileString(const QString &section, const QString &key, const QString &def)
{
    return profile().readString(section, key, def);
}

int profileInt(const QString &section, const QString &key, int def)
{
    return profile().readNumber(section, key, def);
}

void writeProfileString(const QString &section, const QString &key, const QString &value)
{
    profile().writeString(section, key, value);
}

void writeProfileInt(const QString &section, const QString &key, int value)
{
    profile().writeNumber(section, key, value);
}

} // namespace quintor
