#include "whois/rdap_record.h"

#include "net/rdap_bootstrap.h"
#include "net/rdap_http.h"
#include "platform/settings_tree.h"
#include "whois/whois_outcome.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace quintor {

namespace {

// An RDAP date is RFC 3339; the record keeps the day, as the whois reader does.
OleDateTime rdapDate(const QString &text)
{
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    return day.isValid() ? OleDateTime::fromYmdHms(day.year(), day.month(), day.day()) : OleDateTime();
}

QString vcardName(const QJsonObject &entity)
{
    // ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text", "Example Registrar, Inc."], ...]]
    const QJsonArray vcard = entity.value(QStringLiteral("vcardArray")).toArray();
    const QJsonArray properties = vcard.at(1).toArray();
    for (const QJsonValue &p : properties) {
        const QJsonArray property = p.toArray();
        if (property.at(0).toString().compare(QStringLiteral("fn"), Qt::CaseInsensitive) == 0)
            return property.at(3).toString().trimmed();
    }
    return {};
}

QString ianaId(const QJsonObject &entity)
{
    for (const QJsonValue &p : entity.value(QStringLiteral("publicIds")).toArray()) {
        const QJsonObject id = p.toObject();
        if (id.value(QStringLiteral("type")).toString().contains(QStringLiteral("IANA"), Qt::CaseInsensitive))
            return id.value(QStringLiteral("identifier")).toString().trimmed();
    }
    return {};
}

bool hasRole(const QJsonObject &entity, const QString &role)
{
    for (const QJsonValue &r : entity.value(QStringLiteral("roles")).toArray()) {
        if (r.toString().compare(role, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString prettyJson(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isNull())
        return QString::fromUtf8(body);
    return QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
}

// A domain object read: taken, or in the deletion cycle when its status says so (RDAP names
// the EPP states "redemption period" and "pending delete"). The evidence names what decided.
void settleRegistered(WhoisRecord &r)
{
    r.availability = kStatusTaken;
    r.kind = WhoisAnswerKind::Ordinary;
    const QStringList states = r.status.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    auto has = [&states](const QString &state) {
        return std::any_of(states.cbegin(), states.cend(),
                           [&state](const QString &s) { return s.trimmed().compare(state, Qt::CaseInsensitive) == 0; });
    };
    // During redemption registries list pending delete beside it: redemption decides.
    if (has(QStringLiteral("redemption period")))
        r.kind = WhoisAnswerKind::Redemption;
    else if (has(QStringLiteral("pending delete")))
        r.kind = WhoisAnswerKind::PendingDelete;
    if (r.kind != WhoisAnswerKind::Ordinary) {
        r.availability = r.kind == WhoisAnswerKind::Redemption ? kStatusRedemption : kStatusPendingDelete;
        r.releaseDate = ExpectedReleaseDate(r.kind, r.updated.isValid() ? r.updated : OleDateTime::now());
    }
    r.evidence = r.status.isEmpty() ? QStringLiteral("RDAP domain object")
                                    : QStringLiteral("RDAP domain object, status: %1").arg(r.status);
}

void settleNotFound(WhoisRecord &r, const QString &url)
{
    r.availability = kStatusAvailable;
    r.evidence =
        url.isEmpty() ? QStringLiteral("RDAP error object 404") : QStringLiteral("RDAP %1: 404 Not Found").arg(url);
}

} // namespace

const QStringList &LookupProtocolChoices()
{
    static const QStringList choices{QStringLiteral("auto"), QStringLiteral("rdap"), QStringLiteral("whois")};
    return choices;
}

QString LookupProtocolName(LookupProtocol protocol)
{
    return LookupProtocolChoices().at(static_cast<int>(protocol));
}

bool ParseLookupProtocol(const QString &text, LookupProtocol &protocol)
{
    const qsizetype i = LookupProtocolChoices().indexOf(text.trimmed().toLower());
    if (i < 0)
        return false;
    protocol = static_cast<LookupProtocol>(i);
    return true;
}

LookupProtocol GetTldProtocol(const QString &tld)
{
    LookupProtocol protocol = LookupProtocol::Auto;
    ParseLookupProtocol(ReadWhoisString(kTldProtocolKey, tld.trimmed().toLower()), protocol);
    return protocol;
}

bool SetTldProtocol(const QString &tld, LookupProtocol protocol)
{
    return WriteWhoisString(kTldProtocolKey, tld.trimmed().toLower(), LookupProtocolName(protocol));
}

WhoisValueResult SetTldProtocolText(const QString &tld, const QString &text)
{
    const QString name = tld.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char(' ')))
        return {false, QStringLiteral("Bad TLD \"%1\": write it without a leading dot, e.g. co.uk.").arg(tld)};
    LookupProtocol protocol;
    if (!ParseLookupProtocol(text, protocol))
        return {false,
                QStringLiteral("Protocol must be one of %1.").arg(LookupProtocolChoices().join(QStringLiteral(", ")))};
    if (!SetTldProtocol(name, protocol))
        return {false, QStringLiteral("The whois settings were not saved: %1").arg(whoisTree().lastWriteError()), true};
    return {true, {}};
}

RdapPlan PlanRdapLookup(const QString &domain)
{
    RdapPlan plan;
    QString name, tld;
    if (!SplitDomainName(domain, name, tld))
        tld = domain.mid(domain.lastIndexOf(QLatin1Char('.')) + 1);
    plan.protocol = GetTldProtocol(tld);
    if (plan.protocol == LookupProtocol::Whois)
        return plan;
    const QString base = CurrentRdapBootstrap().baseUrlFor(domain);
    if (base.isEmpty()) {
        if (plan.protocol == LookupProtocol::Rdap)
            plan.failure = QStringLiteral("no RDAP service is known for .%1").arg(tld);
        return plan;
    }
    // The name goes in its ASCII form, each label escaped as a path segment.
    const QString ascii = QString::fromLatin1(QUrl::toAce(domain.trimmed().toLower()));
    if (ascii.isEmpty()) {
        plan.failure = QStringLiteral("%1 cannot be written as an RDAP query").arg(domain);
        return plan;
    }
    plan.url = base + QStringLiteral("domain/") + QString::fromLatin1(QUrl::toPercentEncoding(ascii, "."));
    plan.host = HostOfHttpUrl(plan.url);
    return plan;
}

bool ReadRdapDomainObject(const QByteArray &json, WhoisRecord &record, QString &error)
{
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &jsonError);
    if (doc.isNull()) {
        error = QStringLiteral("the RDAP answer is not JSON: %1 at offset %2")
                    .arg(jsonError.errorString())
                    .arg(jsonError.offset);
        return false;
    }
    const QJsonObject o = doc.object();
    const QString objectClass = o.value(QStringLiteral("objectClassName")).toString();
    if (!doc.isObject() || (objectClass.compare(QStringLiteral("domain"), Qt::CaseInsensitive) != 0 &&
                            !o.contains(QStringLiteral("ldhName")))) {
        error = QStringLiteral("the RDAP answer is no domain object");
        return false;
    }
    for (const QJsonValue &e : o.value(QStringLiteral("events")).toArray()) {
        const QJsonObject event = e.toObject();
        const QString action = event.value(QStringLiteral("eventAction")).toString().toLower();
        const OleDateTime date = rdapDate(event.value(QStringLiteral("eventDate")).toString());
        if (action == QStringLiteral("registration"))
            record.created = date;
        else if (action == QStringLiteral("expiration"))
            record.expiry = date;
        else if (action == QStringLiteral("last changed"))
            record.updated = date;
    }
    for (const QJsonValue &e : o.value(QStringLiteral("entities")).toArray()) {
        const QJsonObject entity = e.toObject();
        if (!hasRole(entity, QStringLiteral("registrar")))
            continue;
        record.registrar = vcardName(entity);
        record.registrarIanaId = ianaId(entity);
        break;
    }
    for (const QJsonValue &n : o.value(QStringLiteral("nameservers")).toArray()) {
        const QString host = n.toObject().value(QStringLiteral("ldhName")).toString().trimmed().toLower();
        if (!host.isEmpty() && !record.nameServers.contains(host))
            record.nameServers << host;
    }
    QStringList status;
    for (const QJsonValue &s : o.value(QStringLiteral("status")).toArray())
        status << s.toString();
    record.status = status.join(QStringLiteral(", "));
    KeepFieldsPlain(record);
    return true;
}

RdapAnswer ReadRdapAnswer(const HttpGetResult &got, const QString &url)
{
    RdapAnswer a;
    a.retryAfterSecs = got.retryAfterSecs;
    if (got.tooLarge) {
        a.failure = QStringLiteral("the RDAP answer of %1 passed %2 bytes").arg(url).arg(kMaxRdapAnswerBytes);
        return a;
    }
    if (!got.transferred) {
        a.kind = got.httpStatus > 0 ? RdapAnswer::Kind::Failed : RdapAnswer::Kind::Unreachable;
        a.failure = QStringLiteral("RDAP %1: %2").arg(url, got.error);
        return a;
    }
    WhoisRecord &r = a.record;
    r.fromRegistry = true;
    r.address = QStringLiteral("-");
    r.answer = prettyJson(got.body);
    r.cleaned = r.answer;
    if (got.httpStatus == 404) {
        a.kind = RdapAnswer::Kind::NotFound;
        settleNotFound(r, url);
        if (r.answer.trimmed().isEmpty())
            r.answer = r.cleaned = QStringLiteral("RDAP %1: 404 Not Found\n").arg(url);
        return a;
    }
    if (got.httpStatus != 200) {
        a.failure = QStringLiteral("RDAP %1 answered HTTP %2").arg(url).arg(got.httpStatus);
        if (got.httpStatus == 429)
            a.failure += QStringLiteral(" (throttled)");
        a.throttled = got.httpStatus == 429 || got.httpStatus >= 500;
        if (got.retryAfterSecs >= 0)
            a.failure += QStringLiteral(", retry after %1 s").arg(got.retryAfterSecs);
        return a;
    }
    QString error;
    if (!ReadRdapDomainObject(got.body, r, error)) {
        a.failure = QStringLiteral("RDAP %1: %2").arg(url, error);
        return a;
    }
    a.kind = RdapAnswer::Kind::Registered;
    settleRegistered(r);
    return a;
}

bool ReadSavedRdapAnswer(const QByteArray &bytes, WhoisRecord &record)
{
    const QByteArray body = bytes.trimmed();
    if (!body.startsWith('{'))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    WhoisRecord r;
    r.fromRegistry = true;
    r.address = QStringLiteral("-");
    r.answer = prettyJson(body);
    r.cleaned = r.answer;
    if (o.value(QStringLiteral("errorCode")).toInt() == 404) {
        settleNotFound(r, QString());
    } else {
        QString error;
        if (!ReadRdapDomainObject(body, r, error))
            return false;
        settleRegistered(r);
    }
    record = std::move(r);
    return true;
}

} // namespace quintor
