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
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace quintor {

namespace {

const QString kObjectClass = QStringLiteral("objectClassName");
const QString kErrorCode = QStringLiteral("errorCode");

// An RDAP date is RFC 3339; the record keeps the day, as the whois reader does.
OleDateTime rdapDate(const QString &text)
{
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    return day.isValid() ? OleDateTime::fromYmdHms(day.year(), day.month(), day.day()) : OleDateTime();
}

// A vCard property's text: a plain value, or the first part of a structured one (an "org"
// value lists the organisation's name before its units).
QString vcardText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    for (const QJsonValue &part : value.toArray()) {
        const QString text = part.toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString vcardName(const QJsonObject &entity)
{
    // ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text", "Example Registrar, Inc."], ...]]
    // Registrars that give only their organisation are named by it.
    const QJsonArray vcard = entity.value(QStringLiteral("vcardArray")).toArray();
    const QJsonArray properties = vcard.at(1).toArray();
    QString org;
    for (const QJsonValue &p : properties) {
        const QJsonArray property = p.toArray();
        const QString name = property.at(0).toString();
        if (name.compare(QStringLiteral("fn"), Qt::CaseInsensitive) == 0) {
            const QString fn = vcardText(property.at(3));
            if (!fn.isEmpty())
                return fn;
        } else if (org.isEmpty() && name.compare(QStringLiteral("org"), Qt::CaseInsensitive) == 0) {
            org = vcardText(property.at(3));
        }
    }
    return org;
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

// A domain name in the form names are compared in: ASCII (IDN labels as "xn--"), lower case,
// without a final dot.
QString comparableName(const QString &name)
{
    QString n = name.trimmed().toLower();
    if (n.endsWith(QLatin1Char('.')))
        n.chop(1);
    const QByteArray ace = QUrl::toAce(n);
    return ace.isEmpty() ? n : QString::fromLatin1(ace);
}

// Empty when the object is the domain object of domain (by its LDH or its Unicode name);
// otherwise why it is not.
QString otherNameOf(const QJsonObject &o, const QString &domain)
{
    if (domain.isEmpty())
        return {};
    const QString wanted = comparableName(domain);
    QString named;
    for (const QString &key : {QStringLiteral("ldhName"), QStringLiteral("unicodeName")}) {
        const QString name = o.value(key).toString();
        if (name.isEmpty())
            continue;
        if (comparableName(name) == wanted)
            return {};
        if (named.isEmpty())
            named = name;
    }
    if (named.isEmpty())
        return QStringLiteral("the domain object names no domain (%1 was asked)").arg(domain);
    return QStringLiteral("the domain object is for %1, not for %2").arg(named.left(255), domain);
}

bool readDomainObject(const QJsonObject &o, WhoisRecord &record, QString &error, const QString &domain)
{
    const QString objectClass = o.value(kObjectClass).toString();
    if (objectClass.compare(QStringLiteral("domain"), Qt::CaseInsensitive) != 0) {
        error =
            objectClass.isEmpty()
                ? QStringLiteral("the RDAP answer is no domain object")
                : QStringLiteral("the RDAP answer is no domain object but a \"%1\" object").arg(objectClass.left(64));
        return false;
    }
    error = otherNameOf(o, domain);
    if (!error.isEmpty())
        return false;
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
    // A set beside the list: an answer may list a great many name servers.
    QSet<QString> seen;
    for (const QJsonValue &n : o.value(QStringLiteral("nameservers")).toArray()) {
        const QString host = n.toObject().value(QStringLiteral("ldhName")).toString().trimmed().toLower();
        if (!host.isEmpty() && !seen.contains(host)) {
            seen.insert(host);
            record.nameServers << host;
        }
    }
    QStringList status;
    for (const QJsonValue &s : o.value(QStringLiteral("status")).toArray())
        status << s.toString();
    record.status = status.join(QStringLiteral(", "));
    KeepFieldsPlain(record);
    return true;
}

bool parseJson(const QByteArray &json, QJsonDocument &doc, QString &error)
{
    // Qt refuses documents nested deeper than it can read safely: they fail here as well.
    QJsonParseError jsonError;
    doc = QJsonDocument::fromJson(json, &jsonError);
    if (!doc.isNull())
        return true;
    error = QStringLiteral("the RDAP answer is not JSON: %1 at offset %2")
                .arg(jsonError.errorString())
                .arg(jsonError.offset);
    return false;
}

// Whether bytes begin as a JSON text does, white space aside.
bool looksLikeJson(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (c == '{' || c == '[')
            return true;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return false;
}

// The title and description of an error object, as one line.
QString errorObjectText(const QJsonObject &o)
{
    QStringList parts;
    const QString title = o.value(QStringLiteral("title")).toString().trimmed();
    if (!title.isEmpty())
        parts << title;
    for (const QJsonValue &line : o.value(QStringLiteral("description")).toArray()) {
        const QString text = line.toString().trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(" ")).left(300);
}

// A 404 that says the service does not know the TLD at all (a redirector or a bootstrap
// service answering for every TLD) says nothing about the name.
bool servesNoSuchTld(const QString &text)
{
    static const QStringList phrases{
        QStringLiteral("bootstrap"),
        QStringLiteral("unknown tld"),
        QStringLiteral("unsupported tld"),
        QStringLiteral("tld not supported"),
        QStringLiteral("tld is not supported"),
        QStringLiteral("tld not found"),
        QStringLiteral("no rdap server"),
        QStringLiteral("no rdap service"),
        QStringLiteral("not authoritative"),
    };
    return std::any_of(phrases.cbegin(), phrases.cend(),
                       [&text](const QString &p) { return text.contains(p, Qt::CaseInsensitive); });
}

QString whereOf(const QString &url)
{
    return url.isEmpty() ? QStringLiteral("saved RDAP answer") : QStringLiteral("RDAP %1").arg(url);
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

RdapAnswer failedAnswer(WhoisAnswerKind kind, const QString &why,
                        RdapAnswer::Kind answerKind = RdapAnswer::Kind::Failed)
{
    RdapAnswer a;
    a.kind = answerKind;
    a.throttled = kind == WhoisAnswerKind::Throttled;
    a.record = RdapFailureRecord(kind, why);
    a.failure = a.record.failure;
    return a;
}

RdapAnswer badAnswer(const QString &url, const QString &why)
{
    return failedAnswer(WhoisAnswerKind::BadAnswer, whereOf(url) + QStringLiteral(": ") + why);
}

// The frame of a record read from an answer that settled the name. The answer is shown
// indented; one of a size no registry sends (a hostile list of a great many name servers) is
// shown as it came, which costs nothing more.
WhoisRecord answeredRecord(const QJsonDocument &doc, const QByteArray &body)
{
    constexpr qsizetype kLargestIndentedAnswer = 256 * 1024;
    WhoisRecord r;
    r.fromRegistry = true;
    r.address = QStringLiteral("-");
    r.answer =
        QString::fromUtf8(body.size() <= kLargestIndentedAnswer ? doc.toJson(QJsonDocument::Indented) : body.trimmed());
    r.cleaned = r.answer;
    return r;
}

// Reads a JSON body. status: the HTTP status of a live answer (200 or 404); 0 for a saved
// answer, whose error object's code stands in for it. A domain object decides before any error
// code beside it; anything else that is not the error object of a 404 settles nothing.
RdapAnswer readBody(const QByteArray &body, int status, const QString &url, const QString &domain)
{
    QJsonDocument doc;
    QString error;
    if (!parseJson(body, doc, error))
        return badAnswer(url, error);
    if (!doc.isObject())
        return badAnswer(url, doc.isArray() ? QStringLiteral("the RDAP answer is no domain object but a JSON array")
                                            : QStringLiteral("the RDAP answer is no JSON object"));
    const QJsonObject o = doc.object();
    const QString objectClass = o.value(kObjectClass).toString();
    const bool errorCodeGiven = o.contains(kErrorCode);
    const int errorCode = o.value(kErrorCode).toInt(-1);
    if (status == 404 && !objectClass.isEmpty())
        return badAnswer(url, QStringLiteral("a 404 that carries a \"%1\" object").arg(objectClass.left(64)));
    if (status == 200 || !objectClass.isEmpty() || (status == 0 && !errorCodeGiven)) {
        RdapAnswer a;
        a.record = answeredRecord(doc, body);
        if (!readDomainObject(o, a.record, error, domain)) {
            if (errorCodeGiven && objectClass.isEmpty())
                error += QStringLiteral(" (an error object, errorCode %1: %2)").arg(errorCode).arg(errorObjectText(o));
            return badAnswer(url, error);
        }
        a.kind = RdapAnswer::Kind::Registered;
        settleRegistered(a.record);
        return a;
    }
    // An error object: the body of a 404, or a saved one.
    const QString text = errorObjectText(o);
    if (status == 404 && errorCodeGiven && errorCode != 404)
        return badAnswer(url, QStringLiteral("a 404 whose error object says errorCode %1").arg(errorCode));
    if (status == 404 || errorCode == 404) {
        if (servesNoSuchTld(text))
            return badAnswer(url, QStringLiteral("the service does not serve the TLD: '%1'").arg(text));
        RdapAnswer a;
        a.kind = RdapAnswer::Kind::NotFound;
        a.record = answeredRecord(doc, body);
        settleNotFound(a.record, url);
        return a;
    }
    const QString why = QStringLiteral("an RDAP error object, errorCode %1: %2").arg(errorCode).arg(text);
    if (errorCode == 429 || errorCode >= 500)
        return failedAnswer(WhoisAnswerKind::Throttled, whereOf(url) + QStringLiteral(": ") + why);
    return badAnswer(url, why);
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

WhoisRecord RdapFailureRecord(WhoisAnswerKind kind, const QString &why)
{
    WhoisRecord r;
    r.outcome = WhoisRecord::Outcome::Failed;
    r.kind = kind;
    r.availability = kind == WhoisAnswerKind::Throttled  ? kStatusThrottled
                     : kind == WhoisAnswerKind::NoAnswer ? kStatusNoAnswer
                                                         : kStatusBadAnswer;
    r.evidence = why; // a server's own words may be in it
    r.fromRegistry = true;
    r.address = QStringLiteral("-");
    r.answer = r.cleaned = kLookupFailedText;
    KeepFieldsPlain(r);
    r.failure = r.evidence;
    return r;
}

bool ReadRdapDomainObject(const QByteArray &json, WhoisRecord &record, QString &error, const QString &domain)
{
    QJsonDocument doc;
    if (!parseJson(json, doc, error))
        return false;
    if (!doc.isObject()) {
        error = QStringLiteral("the RDAP answer is no domain object but a JSON array");
        return false;
    }
    return readDomainObject(doc.object(), record, error, domain);
}

RdapAnswer ReadRdapAnswer(const HttpGetResult &got, const QString &url, const QString &domain)
{
    RdapAnswer a;
    const QString where = whereOf(url) + QStringLiteral(": ");
    switch (got.failure) {
    case HttpGetFailure::None:
        break;
    case HttpGetFailure::Unreachable:
    case HttpGetFailure::Cancelled:
        // No answer began: "auto" asks whois instead, "rdap" fails with no answer.
        a = failedAnswer(WhoisAnswerKind::NoAnswer, where + got.error, RdapAnswer::Kind::Unreachable);
        break;
    case HttpGetFailure::Cut:
        a = failedAnswer(WhoisAnswerKind::NoAnswer, where + got.error);
        break;
    case HttpGetFailure::BadAnswer:
        a = failedAnswer(WhoisAnswerKind::BadAnswer, where + got.error);
        break;
    }
    if (got.failure != HttpGetFailure::None) {
        a.retryAfterSecs = got.retryAfterSecs;
        return a;
    }
    if (got.httpStatus == 404) {
        // Not found is the word of the service asked, in its own terms: an error object or
        // nothing. A page from elsewhere (a redirect away, a web server's error page at a
        // wrong path) says nothing about the name.
        if (got.redirects > 0 && !SameHttpService(url, got.finalUrl))
            a = badAnswer(
                url,
                QStringLiteral("a 404 from %1, where a redirect led away from the service asked").arg(got.finalUrl));
        else if (got.body.trimmed().isEmpty()) {
            a.kind = RdapAnswer::Kind::NotFound;
            a.record.fromRegistry = true;
            a.record.address = QStringLiteral("-");
            a.record.answer = a.record.cleaned = QStringLiteral("RDAP %1: 404 Not Found\n").arg(url);
            settleNotFound(a.record, url);
        } else if (!looksLikeJson(got.body))
            a = badAnswer(url, got.body.trimmed().startsWith('<')
                                   ? QStringLiteral("a 404 with an HTML page, not an RDAP error object")
                                   : QStringLiteral("a 404 whose body is no RDAP error object"));
        else
            a = readBody(got.body, 404, url, domain);
    } else if (got.httpStatus != 200) {
        QString why = QStringLiteral("answered HTTP %1").arg(got.httpStatus);
        if (got.httpStatus == 429)
            why += QStringLiteral(" (throttled)");
        if (got.retryAfterSecs >= 0)
            why += QStringLiteral(", retry after %1 s").arg(got.retryAfterSecs);
        const bool throttled = got.httpStatus == 429 || got.httpStatus >= 500;
        a = failedAnswer(throttled ? WhoisAnswerKind::Throttled : WhoisAnswerKind::BadAnswer,
                         QStringLiteral("RDAP %1 %2").arg(url, why));
    } else {
        a = readBody(got.body, 200, url, domain);
    }
    a.retryAfterSecs = got.retryAfterSecs;
    return a;
}

bool ReadSavedRdapAnswer(const QByteArray &bytes, WhoisRecord &record, const QString &domain)
{
    if (!looksLikeJson(bytes))
        return false;
    record = readBody(bytes, 0, QString(), domain).record;
    return true;
}

} // namespace quintor
