#pragma once

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QReadWriteLock>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>

namespace quintor {

// The folder under the settings root that holds every settings file.
inline constexpr auto kCompanyKey = "Tolvane Technologies";

// A two-level tree of typed values: key -> value name -> integer or string.
// Stands in for the per-user registry tree and the application profile.
//
// The whole tree is kept in memory behind a read/write lock, so reads are cheap enough
// for the whois parser's hot path; every write goes to disk at once (temporary file
// renamed over the old one). A change made by another process is picked up on the next
// access after the file's time stamp or size changes.
//
// The memory copy never holds what the disk does not: a write that cannot be saved (a full
// disk, a read-only folder) is taken back, returns false and leaves its reason in
// lastWriteError(); the file stays as it was. Writes inside a batch return true and are
// judged when the batch closes: if that save fails, every change of the batch is taken back.
//
// Integers stay integers and strings stay strings: a number read of a string value (or
// the other way round) yields the caller's default, as a typed registry read would.
class SettingsTree
{
public:
    // maxStringRead: a stored string longer than this reads as the caller's default (-1: no limit).
    explicit SettingsTree(QString filePath, int maxStringRead = -1);
    ~SettingsTree();
    SettingsTree(const SettingsTree &) = delete;
    SettingsTree &operator=(const SettingsTree &) = delete;

    QString readString(const QString &key, const QString &name, const QString &def) const;
    int readNumber(const QString &key, const QString &name, int def) const;
    bool hasValue(const QString &key, const QString &name) const;
    // Each returns whether the change reached the disk (or needed none).
    bool writeString(const QString &key, const QString &name, const QString &text);
    bool writeNumber(const QString &key, const QString &name, int number);
    bool removeValue(const QString &key, const QString &name);
    bool removeKey(const QString &key);

    QStringList keys() const;
    QStringList valueNames(const QString &key) const;

    QString filePath() const { return m_path; }
    // The error met when the file was last read ("" when it read cleanly or did not exist).
    QString loadError() const;
    // Why the last save failed ("" when it succeeded).
    QString lastWriteError() const;

    // Writes made while a batch is open are saved once when the outermost batch closes.
    class Batch
    {
    public:
        explicit Batch(SettingsTree &tree);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        SettingsTree &m_tree;
    };

private:
    struct NamedValue
    {
        QString name; // as first written; names compare without regard to case
        QVariant value;
    };
    struct KeyEntry
    {
        QString name;
        QHash<QString, NamedValue> values; // folded name -> value
    };

    void refreshIfChangedLocked() const; // caller holds the write lock
    bool fileChangedOnDisk() const;
    void loadLocked() const;
    bool saveLocked();
    bool setValue(const QString &key, const QString &name, const QVariant &value);
    const QVariant *findLocked(const QString &key, const QString &name) const;
    void maybeRefresh() const;

    QString m_path;
    int m_maxStringRead = -1;
    mutable QReadWriteLock m_lock;
    mutable QHash<QString, KeyEntry> m_keys; // folded key -> entry
    mutable QDateTime m_fileTime;
    mutable qint64 m_fileSize = -1;
    // Read without the lock on every access to decide whether to look at the file at all.
    mutable std::atomic<qint64> m_lastCheckMs{0};
    mutable QString m_loadError;
    QString m_writeError;
    QHash<QString, KeyEntry> m_beforeBatch; // taken back when the batch cannot be saved
    int m_batchDepth = 0;
    bool m_dirty = false;
};

// The settings root: `--config DIR`, else $QUINTOR_CONFIG_HOME, else $XDG_CONFIG_HOME,
// else ~/.config. The settings files live in ROOT/Tolvane Technologies/.
QString configRoot();
// Changes the root for the rest of the process (tests, --config) and drops the open trees.
void setConfigRoot(const QString &root);

// The whois settings tree ("Whois Setup v2"): one key per whois server, "TLD List" and
// "Registrar Alias".
SettingsTree &whoisTree();
// The application profile: key = section, name = entry.
SettingsTree &profile();

// Shorthands for the application profile, read at the point of use.
QString profileString(const QString &section, const QString &key, const QString &def = QString());
int profileInt(const QString &section, const QString &key, int def);
void writeProfileString(const QString &section, const QString &key, const QString &value);
void writeProfileInt(const QString &section, const QString &key, int value);

} // namespace quintor
