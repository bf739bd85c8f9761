/*
 * Keeps one entry per TLD (kind, whois host, RDAP base, and where an RDAP service outside the
 * bootstrap is known from) in a list sorted by TLD, with a hash from TLD to list position for
 * lookups. Entries come from a tab-separated table (the built-in resource or the user's file) or
 * from a JSON snapshot, and each parse replaces the whole table only when it succeeds.
 * CurrentTldTable lays the whois hosts of the user's file over the built-in table and caches the
 * result until the file changes. UpdateUserTldTableFrom turns a snapshot into such a user file,
 * written in one piece.
 */
#include "net/tld_table.h"

#include "platform/file_set.h"
#include "platform/log.h"
#include "platform/settings_tree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <algorithm>

namespace quintor {

namespace {

// The full table is under 100 KB and a snapshot of all TLDs under 10 MB (with its sample names).
constexpr qint64 kMaxTableBytes = 4 * 1024 * 1024;
// Readers ask for one byte past each limit, so a file that is too large reaches the size check and
// is refused rather than parsed cut short.
constexpr qint64 kMaxSnapshotBytes = 64 * 1024 * 1024;

struct KindName
{
    TldKind kind;
    const char *name;
};
// TldKindName gives the name listed here for a kind, and toTableBytes writes that name, so each
// name must be one parseKind reads back.
constexpr KindName kKindNames[] = {
    {TldKind::Generic, "generic"},
    {TldKind::GenericRestricted, "generic-restricted"},
    {TldKind::Sponsored, "sponsored"},
    {TldKind::CountryCode, "country-code"},
    {TldKind::Infrastructure, "infrastructure"},
    {TldKind::Test, "test"},
};

// Matches without regard to case; on false, kind is left as it was, which lets a caller keep its
// own fallback.
bool parseKind(QStringView text, TldKind &kind)
{
    for (const KindName &k : kKindNames) {
        if (text.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            kind = k.kind;
            return true;
        }
    }
    // The snapshot's own words for two of them.
    if (text.compare(QLatin1String("cctld"), Qt::CaseInsensitive) == 0) {
        kind = TldKind::CountryCode;
        return true;
    }
    if (text.compare(QLatin1String("restricted-generic"), Qt::CaseInsensitive) == 0) {
        kind = TldKind::GenericRestricted;
        return true;
    }
    return false;
}

// A TLD label as the table keeps it: LDH characters only (IDN TLDs in their xn-- form).
bool isTldLabel(QStringView s)
{
    // Upper case fails here, so callers lower-case first. For example "xn--p1ai" passes, while
    // "-com", "com-" and a 64-character label fail.
    if (s.isEmpty() || s.size() > 63 || s.front() == u'-' || s.back() == u'-')
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
    });
}

// A host name or URL from a file: no blanks or control characters, nothing past ASCII.
bool isPlainField(QStringView s)
{
    // An empty string passes, which is how a table line may leave its whois host or RDAP field
    // blank.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

QString rdapBaseOf(const QJsonArray &urls)
{
    QString chosen;
    for (const QJsonValue &v : urls) {
        const QString url = v.toString().trimmed();
        const bool https = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        if (!isPlainField(url) || (!https && !url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)))
            continue;
        if (chosen.isEmpty() || (https && !chosen.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)))
            chosen = url;
    }
    // The snapshot lists the domain query address; the table keeps the service's base.
    if (chosen.endsWith(QLatin1String("/domain/")))
        chosen.chop(7);
    if (!chosen.isEmpty() && !chosen.endsWith(u'/'))
        chosen += u'/';
    return chosen;
}

// Unlike a table line, a record of an unknown type is kept as generic; only a missing or malformed
// TLD drops it. For "de" with whois servers ["whois.shared.net", "whois.nic.de"], the first is
// taken and then replaced by the second, which ends in ".de" and stops the search.
bool entryFromRecord(const QJsonObject &o, TldEntry &entry)
{
    entry = TldEntry();
    entry.tld = o.value(QLatin1String("tld")).toString().trimmed().toLower();
    while (entry.tld.startsWith(u'.'))
        entry.tld.remove(0, 1);
    if (!isTldLabel(entry.tld))
        return false;
    if (!parseKind(o.value(QLatin1String("type")).toString(), entry.kind))
        entry.kind = TldKind::Generic;
    // A host named for the TLD itself is the registry's own, and wins over a shared one listed first.
    for (const QJsonValue &v : o.value(QLatin1String("whoisServer")).toArray()) {
        const QString host = v.toString().trimmed().toLower();
        if (host.isEmpty() || !isPlainField(host))
            continue;
        if (entry.whoisHost.isEmpty() || host.endsWith(u'.' + entry.tld))
            entry.whoisHost = host;
        if (host.endsWith(u'.' + entry.tld))
            break;
    }
    entry.rdapBase = rdapBaseOf(o.value(QLatin1String("rdapServers")).toArray());
    return true;
}

} // namespace

QString TldKindName(TldKind kind)
{
    for (const KindName &k : kKindNames) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return {};
}

void TldTable::setEntries(QList<TldEntry> entries)
{
    // The index is rebuilt after every change, so each value is the position of its TLD in the
    // sorted, de-duplicated list.
    std::sort(entries.begin(), entries.end(), [](const TldEntry &a, const TldEntry &b) { return a.tld < b.tld; });
    // Of a TLD listed twice, the later line counts.
    QList<TldEntry> unique;
    unique.reserve(entries.size());
    for (TldEntry &e : entries) {
        if (!unique.isEmpty() && unique.back().tld == e.tld)
            unique.back() = std::move(e);
        else
            unique.append(std::move(e));
    }
    m_entries = std::move(unique);
    m_index.clear();
    m_index.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries.at(i).tld, i);
}

// All or nothing: the first bad line fails the parse, and the table keeps its old entries because
// setEntries runs only at the end. Line numbers in errors count blank and comment lines as well.
bool TldTable::parseTable(QByteArrayView bytes, QString &error)
{
    if (bytes.size() > kMaxTableBytes) {
        error = QStringLiteral("the file is larger than a TLD table can be (%1 bytes)").arg(kMaxTableBytes);
        return false;
    }
    QList<TldEntry> entries;
    int lineNumber = 0;
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(from, end - from);
        from = end + 1;
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        // The '#' test is made before trimming, so only a '#' in the first column marks a comment.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.toByteArray().split('\t');
        TldEntry e;
        e.tld = QString::fromUtf8(fields.value(0)).trimmed().toLower();
        const QString kind = QString::fromUtf8(fields.value(1)).trimmed();
        // A fifth field is optional. The kind must be one of the known words here, where a
        // snapshot falls back to generic.
        if (fields.size() < 4 || !isTldLabel(e.tld) || !parseKind(kind, e.kind)) {
            error = QStringLiteral("line %1 is not \"tld, kind, whois host, RDAP base URL\"").arg(lineNumber);
            return false;
        }
        e.whoisHost = QString::fromUtf8(fields.at(2)).trimmed().toLower();
        e.rdapBase = QString::fromUtf8(fields.at(3)).trimmed();
        e.rdapSource = QString::fromUtf8(fields.value(4)).trimmed();
        if (!isPlainField(e.whoisHost) || !isPlainField(e.rdapBase) ||
            (!e.rdapBase.isEmpty() && !e.rdapBase.startsWith(QLatin1String("https://")) &&
             !e.rdapBase.startsWith(QLatin1String("http://")))) {
            error = QStringLiteral("line %1 has a whois host or RDAP address that is no host name or web address")
                        .arg(lineNumber);
            return false;
        }
        // With the trailing "/", a relative RDAP path can be appended straight onto the base.
        if (!e.rdapBase.isEmpty() && !e.rdapBase.endsWith(u'/'))
            e.rdapBase += u'/';
        entries.append(std::move(e));
    }
    if (entries.isEmpty()) {
        error = QStringLiteral("no TLD is listed");
        return false;
    }
    setEntries(std::move(entries));
    return true;
}

// Accepts an array of records, a single record that has "tld", or an object whose values are
// records. Records that are not objects or name no valid TLD are counted and skipped, and fail the
// parse only when no record is left.
bool TldTable::parseSnapshot(const QByteArray &json, QString &error)
{
    if (json.size() > kMaxSnapshotBytes) {
        error = QStringLiteral("the file is larger than a TLD snapshot can be (%1 bytes)").arg(kMaxSnapshotBytes);
        return false;
    }
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &jsonError);
    if (doc.isNull()) {
        error = QStringLiteral("not JSON: %1 at offset %2").arg(jsonError.errorString()).arg(jsonError.offset);
        return false;
    }
    QJsonArray records;
    if (doc.isArray()) {
        records = doc.array();
    } else if (doc.object().contains(QLatin1String("tld"))) {
        records.append(doc.object());
    } else {
        const QJsonObject all = doc.object();
        for (auto it = all.begin(); it != all.end(); ++it)
            records.append(it.value());
    }
    QList<TldEntry> entries;
    int skipped = 0;
    for (const QJsonValue &v : records) {
        TldEntry e;
        if (v.isObject() && entryFromRecord(v.toObject(), e))
            entries.append(std::move(e));
        else
            ++skipped;
    }
    if (entries.isEmpty()) {
        error = skipped > 0 ? QStringLiteral("none of its %1 records names a TLD").arg(skipped)
                            : QStringLiteral("no TLD record in it");
        return false;
    }
    setEntries(std::move(entries));
    return true;
}

// The header begins with '#', and the five fields follow parseTable's order, so the output parses
// back into the same entries.
QByteArray TldTable::toTableBytes() const
{
    QByteArray out = "# tld\tkind\twhois host\tRDAP base URL\tsource of an RDAP service outside IANA's bootstrap\n";
    for (const TldEntry &e : m_entries) {
        out += e.tld.toUtf8() + '\t' + TldKindName(e.kind).toUtf8() + '\t' + e.whoisHost.toUtf8() + '\t' +
               e.rdapBase.toUtf8() + '\t' + e.rdapSource.toUtf8() + '\n';
    }
    return out;
}

// Leading dots are dropped and case ignored, so ".COM" and "com" find the same entry.
const TldEntry *TldTable::find(QStringView tld) const
{
    while (tld.startsWith(u'.'))
        tld = tld.sliced(1);
    auto it = m_index.constFind(tld.toString().toLower());
    return it == m_index.constEnd() ? nullptr : &m_entries.at(it.value());
}

const TldEntry *TldTable::forDomain(QStringView domain) const
{
    while (domain.endsWith(u'.'))
        domain.chop(1);
    const qsizetype dot = domain.lastIndexOf(u'.');
    return find(dot < 0 ? domain : domain.sliced(dot + 1));
}

// For a TLD in both tables, the other table's whois host (even an empty one) and kind replace this
// one's, and this table's RDAP fields stay. TLDs found only in the other table are added without
// RDAP fields. m_index still fits merged, because merged starts as a copy of m_entries and new
// entries go only at its end.
void TldTable::layWhoisHostsOver(const TldTable &other)
{
    QList<TldEntry> merged = m_entries;
    for (const TldEntry &o : other.entries()) {
        auto it = m_index.constFind(o.tld);
        if (it != m_index.constEnd()) {
            TldEntry &e = merged[it.value()];
            e.whoisHost = o.whoisHost;
            e.kind = o.kind;
        } else {
            TldEntry added = o;
            added.rdapBase.clear();
            added.rdapSource.clear();
            merged.append(std::move(added));
        }
    }
    setEntries(std::move(merged));
}

// Built once on the first call. If the resource cannot be read or parsed, a warning is logged and
// an empty table is kept for the rest of the run.
const TldTable &BundledTldTable()
{
    static const TldTable table = [] {
        TldTable t;
        QFile file(QStringLiteral(":/data/tlds.tsv"));
        QString error;
        if (!file.open(QIODevice::ReadOnly) || !t.parseTable(file.readAll(), error))
            qCWarning(lcLookup).noquote() << QStringLiteral("the built-in TLD table cannot be read: %1")
                                                 .arg(error.isEmpty() ? file.errorString() : error);
        return t;
    }();
    return table;
}

QString UserTldTablePath()
{
    return QDir(configRoot()).filePath(QLatin1String(kCompanyKey) + QStringLiteral("/TLD Whois Hosts.tsv"));
}

// Without a user file the built-in table is returned without taking the lock. Otherwise the cache
// is rebuilt whenever the path, modification time or size differs from the last read. A failed
// parse caches the built-in table, so the warning is logged once per change to the file. Callers
// keep their shared_ptr, so a table they hold stays valid when the cache moves on.
std::shared_ptr<const TldTable> CurrentTldTable()
{
    static const std::shared_ptr<const TldTable> bundled = std::make_shared<TldTable>(BundledTldTable());
    // Kept while the user's file stays the same, so that a damaged one is not read again for
    // every lookup.
    static QMutex mutex;
    static QString cachedPath;
    static QDateTime cachedTime;
    static qint64 cachedSize = -1;
    static std::shared_ptr<const TldTable> cached;

    const QString path = UserTldTablePath();
    const QFileInfo info(path);
    if (!info.exists())
        return bundled;
    QMutexLocker lock(&mutex);
    if (path != cachedPath || info.lastModified() != cachedTime || info.size() != cachedSize) {
        TldTable user;
        QString error;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        if (error.isEmpty() && user.parseTable(file.read(kMaxTableBytes + 1), error)) {
            auto merged = std::make_shared<TldTable>(*bundled);
            merged->layWhoisHostsOver(user);
            cached = std::move(merged);
        } else {
            qCWarning(lcLookup).noquote() << QStringLiteral("the TLD whois hosts %1 cannot be used (%2); lookups use "
                                                            "the built-in ones until they are replaced "
                                                            "(whois-config update-tlds)")
                                                 .arg(path, error);
            cached = bundled;
        }
        cachedPath = path;
        cachedTime = info.lastModified();
        cachedSize = info.size();
    }
    return cached;
}

// Parses the snapshot before anything is written, so a bad source leaves the user's file as it
// was. changed counts snapshot TLDs that are new or whose whois host differs from the current
// table's; TLDs missing from the snapshot are not counted.
TldTableUpdate UpdateUserTldTableFrom(const QString &path)
{
    TldTableUpdate result;
    if (const QString why = NotRegularFileReason(path); !why.isEmpty()) {
        result.message = QStringLiteral("cannot read %1").arg(why);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    TldTable snapshot;
    QString error;
    if (!snapshot.parseSnapshot(file.read(kMaxSnapshotBytes + 1), error)) {
        result.message = QStringLiteral("%1 is not a TLD snapshot: %2").arg(path, error);
        return result;
    }
    const std::shared_ptr<const TldTable> before = CurrentTldTable();
    for (const TldEntry &e : snapshot.entries()) {
        const TldEntry *old = before->find(e.tld);
        if (!old || old->whoisHost != e.whoisHost)
            ++result.changed;
    }
    // Only the whois hosts are the user's copy; RDAP follows rdap-bootstrap update.
    QByteArray bytes = "# whois hosts kept by whois-config update-tlds\n";
    for (const TldEntry &e : snapshot.entries())
        bytes += e.tld.toUtf8() + '\t' + TldKindName(e.kind).toUtf8() + '\t' + e.whoisHost.toUtf8() + "\t\t\n";
    const QString target = UserTldTablePath();
    // The config directory may not exist yet; the write cannot succeed without it.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString why;
    if (!WriteFileAtomically(target, bytes, &why)) {
        result.message = why;
        return result;
    }
    result.ok = true;
    result.tlds = snapshot.size();
    return result;
}

// Builds the message used when a TLD has neither an RDAP base nor a whois host.
QString NoServiceReason(const QString &tld)
{
    return QStringLiteral("no public RDAP or whois service is known for .%1").arg(tld);
}

} // namespace quintor
