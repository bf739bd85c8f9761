/*
 * Maps TLDs to the base URLs of their RDAP services, read from a bootstrap file in the IANA JSON
 * form: a "services" list of pairs, each a TLD list and then a URL list. parse builds a whole new
 * map before replacing the old one, and baseUrlFor looks a domain up by its suffixes. A built-in
 * file is generated from the TLD table. CurrentRdapBootstrap prefers the user's file when it
 * exists and parses, caches it by path, time and size, and adds the services kept outside the
 * bootstrap. Replacement checks fetched or local bytes with parse before writing them over the
 * user's file.
 */
#include "net/rdap_bootstrap.h"

#include "net/rdap_http.h"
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
#include <QMap>
#include <QMutex>

namespace quintor {

namespace {

// A bootstrap file is a few tens of kilobytes; anything far larger is something else.
constexpr qint64 kMaxBootstrapBytes = 4 * 1024 * 1024;

// Of a service's URLs, the https one when there is one (the file lists both for some).
QString pickBaseUrl(const QJsonArray &urls)
{
    QString chosen;
    for (const QJsonValue &v : urls) {
        const QString url = v.toString();
        // URLs for which HostOfHttpUrl finds no host are skipped; an empty result means none was
        // usable.
        if (HostOfHttpUrl(url).isEmpty())
            continue;
        if (chosen.isEmpty() ||
            (url.startsWith(QStringLiteral("https:")) && !chosen.startsWith(QStringLiteral("https:"))))
            chosen = url;
    }
    if (!chosen.isEmpty() && !chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    return chosen;
}

} // namespace

bool RdapBootstrap::parse(const QByteArray &bytes, QString &error)
{
    // Callers read kMaxBootstrapBytes + 1 bytes, so a file over 4194304 bytes arrives here one
    // byte over the limit and is refused rather than parsed cut short.
    if (bytes.size() > kMaxBootstrapBytes) {
        error = QStringLiteral("the file is larger than a bootstrap file can be (%1 bytes)").arg(kMaxBootstrapBytes);
        return false;
    }
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &jsonError);
    if (doc.isNull()) {
        error = QStringLiteral("not JSON: %1 at offset %2").arg(jsonError.errorString()).arg(jsonError.offset);
        return false;
    }
    const QJsonValue services = doc.object().value(QStringLiteral("services"));
    if (!doc.isObject() || !services.isArray()) {
        error = QStringLiteral("no \"services\" list");
        return false;
    }
    // One malformed service rejects the whole file; the map is assigned only at the end, so a
    // failed parse leaves the previous map as it was.
    QHash<QString, QString> map;
    const QJsonArray list = services.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonArray service = list.at(i).toArray();
        if (service.size() < 2 || !service.at(0).isArray() || !service.at(1).isArray()) {
            // Services are numbered from 1 in messages.
            error = QStringLiteral("service %1 is not a pair of a TLD list and a URL list").arg(i + 1);
            return false;
        }
        const QString base = pickBaseUrl(service.at(1).toArray());
        if (base.isEmpty()) {
            error = QStringLiteral("service %1 has no http or https address").arg(i + 1);
            return false;
        }
        for (const QJsonValue &tld : service.at(0).toArray()) {
            // TLDs are trimmed and lower-cased to match baseUrlFor's lowered lookup; a TLD listed
            // twice takes the base of the last service that lists it.
            const QString name = tld.toString().trimmed().toLower();
            if (!name.isEmpty())
                map.insert(name, base);
        }
    }
    m_baseByTld = std::move(map);
    return true;
}

QString RdapBootstrap::baseUrlFor(const QString &domain) const
{
    const QString name = domain.trimmed().toLower();
    // Longest suffix first: "co.uk" before "uk".
    for (qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0; dot = name.indexOf(QLatin1Char('.'), dot + 1)) {
        // For "a.b.co.uk" the keys tried are "b.co.uk", "co.uk", then "uk"; the full name is never
        // a key, and a name without a dot gives an empty result.
        const auto it = m_baseByTld.constFind(name.mid(dot + 1));
        if (it != m_baseByTld.constEnd())
            return it.value();
    }
    return {};
}

void RdapBootstrap::insert(const QString &tld, const QString &baseUrl)
{
    // Lower-cased like parse's keys, and it overwrites any entry the file gave for that TLD.
    m_baseByTld.insert(tld.toLower(), baseUrl);
}

const QByteArray &BundledRdapBootstrap()
{
    // Written in the bootstrap file's own form from the TLD table, so that the built-in list and
    // a downloaded one take the same way in.
    static const QByteArray bytes = [] {
        // QMap keeps the bases sorted, so the generated file is the same on every run, and TLDs
        // that share a base form one service.
        QMap<QString, QJsonArray> tldsByBase;
        for (const TldEntry &e : BundledTldTable().entries()) {
            if (!e.rdapBase.isEmpty())
                tldsByBase[e.rdapBase].append(e.tld);
        }
        QJsonArray services;
        for (auto it = tldsByBase.cbegin(); it != tldsByBase.cend(); ++it)
            services.append(QJsonArray{it.value(), QJsonArray{it.key()}});
        QJsonObject file;
        file.insert(QStringLiteral("description"), QStringLiteral("RDAP services of the built-in TLD table"));
        file.insert(QStringLiteral("services"), services);
        return QJsonDocument(file).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

void AddRdapServicesOutsideBootstrap(RdapBootstrap &bootstrap)
{
    // Only entries with an rdapSource are added, and they overwrite what the file gives for the
    // same TLD.
    for (const TldEntry &e : BundledTldTable().entries()) {
        if (!e.rdapSource.isEmpty() && !e.rdapBase.isEmpty())
            bootstrap.insert(e.tld, e.rdapBase);
    }
}

QString UserRdapBootstrapPath()
{
    return QDir(configRoot()).filePath(QLatin1String(kCompanyKey) + QStringLiteral("/RDAP Bootstrap.json"));
}

RdapBootstrap CurrentRdapBootstrap()
{
    static const RdapBootstrap bundled = [] {
        RdapBootstrap b;
        QString e;
        b.parse(BundledRdapBootstrap(), e);
        return b;
    }();
    // Read on every lookup start: keep what the user's file gave (its parsed copy, or that it
    // does not parse) while the file stays the same, so a damaged file is not read again for
    // every lookup.
    static QMutex mutex;
    static QString cachedPath;
    static QDateTime cachedTime;
    static qint64 cachedSize = -1;
    static RdapBootstrap cached;
    static bool cachedParsed = false;

    const QString path = UserRdapBootstrapPath();
    const QFileInfo info(path);
    // Without a user file the built-in list is returned without taking the lock.
    if (!info.exists())
        return bundled;
    QMutexLocker lock(&mutex);
    // The file is read again only when its path, modification time or size differs from the cached
    // one.
    if (path != cachedPath || info.lastModified() != cachedTime || info.size() != cachedSize) {
        RdapBootstrap user;
        QString error;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        // An open failure skips parsing; reading one byte past the limit lets parse tell an
        // oversized file from one exactly at it.
        cachedParsed = error.isEmpty() && user.parse(file.read(kMaxBootstrapBytes + 1), error);
        // Said once for each version of the file: lookups go on with the built-in list.
        if (!cachedParsed)
            qCWarning(lcLookup).noquote() << QStringLiteral("the RDAP bootstrap %1 cannot be used (%2); lookups use the "
                                                            "built-in one until it is replaced (rdap-bootstrap update)")
                                                 .arg(path, error);
        // A downloaded IANA file lacks the services registries run outside it.
        if (cachedParsed)
            AddRdapServicesOutsideBootstrap(user);
        // A file that failed to parse leaves an empty cached map, and callers get the built-in
        // list until the file changes.
        cached = cachedParsed ? user : RdapBootstrap();
        cachedPath = path;
        cachedTime = info.lastModified();
        cachedSize = info.size();
    }
    // Returned by value, so the caller holds its own copy after the lock is released.
    return cachedParsed ? cached : bundled;
}

RdapBootstrapUpdate ReplaceUserRdapBootstrap(const QByteArray &bytes)
{
    RdapBootstrapUpdate result;
    RdapBootstrap check;
    QString error;
    // The bytes are checked before anything is written, so a file that does not parse never
    // replaces the user's current one.
    if (!check.parse(bytes, error)) {
        result.message = QStringLiteral("not an RDAP bootstrap file: %1").arg(error);
        return result;
    }
    const QString path = UserRdapBootstrapPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside the old copy and renamed over it only when whole.
    QString why;
    if (!WriteFileAtomically(path, bytes, &why)) {
        result.message = why;
        return result;
    }
    result.ok = true;
    result.tlds = check.size();
    return result;
}

RdapBootstrapUpdate UpdateUserRdapBootstrapFrom(const QString &source)
{
    // A source with an http or https host is fetched; anything else is taken as a local path.
    if (!HostOfHttpUrl(source).isEmpty()) {
        HttpGetRequest request;
        request.url = source;
        request.accept = "application/json";
        // The download is capped at the file limit and given one minute in all.
        request.maxBytes = kMaxBootstrapBytes;
        request.deadlineMs = 60000;
        const HttpGetResult got = HttpGet(request);
        // Any status other than 200 counts as a failure, other 2xx codes included.
        if (!got.transferred || got.httpStatus != 200) {
            RdapBootstrapUpdate failed;
            failed.message = got.transferred
                                 ? QStringLiteral("%1 answered with HTTP status %2").arg(source).arg(got.httpStatus)
                                 : QStringLiteral("cannot fetch %1: %2").arg(source, got.error);
            return failed;
        }
        return ReplaceUserRdapBootstrap(got.body);
    }
    QFile file(source);
    // The path must name a regular file before it is opened.
    if (const QString why = NotRegularFileReason(source); !why.isEmpty()) {
        RdapBootstrapUpdate failed;
        failed.message = QStringLiteral("cannot read %1").arg(why);
        return failed;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        RdapBootstrapUpdate failed;
        failed.message = QStringLiteral("cannot read %1: %2").arg(source, file.errorString());
        return failed;
    }
    // One byte past the limit is read so that parse refuses an oversized file instead of taking a
    // cut copy.
    return ReplaceUserRdapBootstrap(file.read(kMaxBootstrapBytes + 1));
}

} // namespace quintor
