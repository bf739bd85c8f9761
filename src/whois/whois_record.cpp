/*
 * Turns one whois answer into a WhoisRecord. WhoisParseSettings::Read collects every setting of a
 * server first, on the thread that owns the settings. ReadWhoisRecord then uses only those values:
 * it decides availability, reads status, registrar, dates, name servers and referral from the
 * domain's own record, strips the boilerplate, lets applyAnswerKind adjust the decision and
 * finally clears line-breaking characters with KeepFieldsPlain. The three-argument overload does
 * all of this on the spot, marks the failed-lookup text as Failed and fills the registrar alias.
 */
#include "whois/whois_record.h"

#include "net/net_text.h"
#include "whois/whois_date.h"
#include "whois/whois_generic.h"
#include "whois/whois_parser.h"
#include "whois/whois_registrar.h"
#include "whois/whois_settings.h"

namespace quintor {

WhoisParseSettings WhoisParseSettings::Read(const QString &server)
{
    WhoisParseSettings s;
    s.server = server;
    s.searchToken = GetSearchToken(server);
    // An empty server never reads generically; any other server does so when no search token is
    // left after GetSearchToken has tried to restore its default.
    s.genericReading = !server.isEmpty() && s.searchToken.isEmpty();
    s.referralToken = GetReferralToken(server);
    s.cleanupLeading = GetCleanupToken(server, 0);
    s.cleanupTrailing = GetCleanupToken(server, 1);
    s.dateFormat = GetDateFormat(server);
    // Each list is the server's stored one, or otherwise the built-in or generic list that
    // GetExtractionTokens picks.
    s.expiryTokens = GetExtractionTokens(server, WhoisValue::ExpiryDateToken, BuiltInList::Expiry);
    s.createdTokens = GetExtractionTokens(server, WhoisValue::CreatedDateToken, BuiltInList::Created);
    s.updatedTokens = GetExtractionTokens(server, WhoisValue::UpdatedDateToken, BuiltInList::Updated);
    s.registrarTokens = GetExtractionTokens(server, WhoisValue::RegistrarToken, BuiltInList::Registrar);
    s.statusTokens = GetExtractionTokens(server, WhoisValue::StatusToken, BuiltInList::Status);
    s.nameServerTokens = GetExtractionTokens(server, WhoisValue::NameServerToken, BuiltInList::NameServers);
    return s;
}

namespace {

// Refusals, silence, reservations and the deletion cycle override the not-found decision;
// every decision keeps the line it was read from.
void applyAnswerKind(WhoisRecord &r, const WhoisParseSettings &settings)
{
    const QString &searchToken = settings.searchToken;
    // Any one of these fields counts as record data; ClassifyWhoisAnswer gets this flag along with
    // whether the answer was read as Available.
    const bool hasRecordData =
        r.expiry.isValid() || r.created.isValid() || !r.registrar.isEmpty() || !r.nameServers.isEmpty();
    const WhoisAnswerClass c = ClassifyWhoisAnswer(r.answer, r.availability == kStatusAvailable, hasRecordData);
    r.kind = c.kind;
    r.evidence = c.evidence;
    switch (c.kind) {
    case WhoisAnswerKind::NoAnswer:
        r.outcome = WhoisRecord::Outcome::Failed;
        r.availability = kStatusNoAnswer;
        // Silence has no line to quote, so a fixed reason replaces whatever evidence the
        // classifier returned.
        r.evidence = QStringLiteral("the server sent nothing");
        return;
    case WhoisAnswerKind::Throttled:
        r.outcome = WhoisRecord::Outcome::Failed;
        r.availability = kStatusThrottled;
        return;
    case WhoisAnswerKind::Reserved:
        r.availability = kStatusReserved;
        return;
    case WhoisAnswerKind::Redemption:
    case WhoisAnswerKind::PendingDelete:
        // The deletion cycle only refines a "taken" decision. The release date is counted from the
        // updated date, or from now when none was read. Any other decision keeps its status, the
        // kind falls back to Ordinary, and evidence is chosen below.
        if (r.availability == kStatusTaken) {
            r.availability = c.kind == WhoisAnswerKind::Redemption ? kStatusRedemption : kStatusPendingDelete;
            r.releaseDate = ExpectedReleaseDate(c.kind, r.updated.isValid() ? r.updated : OleDateTime::now());
            return;
        }
        r.kind = WhoisAnswerKind::Ordinary;
        break;
    case WhoisAnswerKind::BadAnswer: // only the RDAP reader gives it
    case WhoisAnswerKind::Ordinary:
        break;
    }
    // Available quotes the not-found line: the generic phrase line for generic reading, otherwise
    // the line of the search token. A taken answer quotes its status line.
    if (r.availability == kStatusAvailable)
        r.evidence = settings.genericReading ? GenericNotFoundLine(r.answer) : LineOfSearchToken(r.answer, searchToken);
    else if (r.availability == kStatusSetupError)
        r.evidence = QStringLiteral("the server has no not-found phrase set");
    else if (!r.status.isEmpty())
        r.evidence = LineOfSearchToken(r.answer, r.status);
    // A taken decision that found no line to quote still states why it was read that way.
    if (r.evidence.isEmpty() && r.availability == kStatusTaken)
        r.evidence = QStringLiteral("no not-found phrase in the answer");
}

// The .com/.net registry once answered a bare name with every record that starts with it: name
// server hosts ("Server Name: GOOGLE.COM.EXAMPLE.NET", each with a registrar and a referral of
// its own) before the domain's own record. The domain's fields are read from its record on.
QStringView OwnRecordOf(const QString &answer)
{
    // Walks the answer line by line. If a "Server Name:" line comes before the first "Domain
    // Name:" line, the view starts at that "Domain Name:" line; otherwise the whole answer is
    // returned. Example: "Server Name: NS.X\n...\nDomain Name: X.COM\n..." gives the text from
    // "Domain Name: X.COM" on.
    const QStringView text(answer);
    qsizetype lineStart = 0;
    bool hostRecords = false;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        // The last line may have no newline.
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = text.sliced(lineStart, lineEnd - lineStart).trimmed();
        if (line.startsWith(u"Server Name:"))
            hostRecords = true;
        else if (line.startsWith(u"Domain Name:"))
            return hostRecords ? text.sliced(lineStart) : text;
        lineStart = lineEnd + 1;
    }
    return text;
}

} // namespace

void KeepFieldsPlain(WhoisRecord &r)
{
    // Only the fields read out are cleaned; answer and cleaned keep the text as it came.
    r.status = PlainFieldText(r.status);
    r.registrar = PlainFieldText(r.registrar);
    r.registrarIanaId = PlainFieldText(r.registrarIanaId);
    r.referral = PlainFieldText(r.referral);
    r.evidence = PlainFieldText(r.evidence);
    for (QString &ns : r.nameServers)
        ns = PlainFieldText(ns);
    // Name servers that cleaning left empty are dropped (Qt treats null and empty texts as equal
    // here).
    r.nameServers.removeAll(QString());
}

WhoisRecord ReadWhoisRecord(const QString &answer, const WhoisParseSettings &settings, bool fromRegistry)
{
    WhoisRecord r;
    r.answer = answer;
    r.fromRegistry = fromRegistry;
    // Only a DNS pre-check answer contains this phrase.
    if (answer.contains(kResolvesPhrase))
        r.outcome = WhoisRecord::Outcome::Resolved;
    r.availability = settings.genericReading ? DecideAvailabilityGeneric(answer, r.address)
                                             : DecideAvailabilityByToken(answer, settings.searchToken, r.address);
    const QStringView own = OwnRecordOf(answer);
    // The text is copied only when OwnRecordOf cut something off.
    const QString record = own.size() == answer.size() ? answer : own.toString();
    r.status = ExtractFieldByList(record, settings.statusTokens);
    RegistrarName registrar = SplitRegistrarName(ExtractFieldByList(record, settings.registrarTokens));
    r.registrar = std::move(registrar.name);
    r.registrarIanaId = RegistrarIanaIdOf(record);
    if (r.registrarIanaId.isEmpty())
        r.registrarIanaId = std::move(registrar.id);
    // The order one date shows settles the ambiguous dates read after it.
    QString format = settings.dateFormat;
    auto date = [&](const QString &tokens) {
        OleDateTime d;
        return ExtractWhoisDateByList(record, tokens, d, format, settings.genericReading) ? d : OleDateTime();
    };
    r.expiry = date(settings.expiryTokens);
    r.created = date(settings.createdTokens);
    r.updated = date(settings.updatedTokens);
    r.dateFormatUsed = format;
    ExtractNameServersByList(record, settings.nameServerTokens, r.nameServers);
    // A referral is only looked for in the registry's answer.
    if (fromRegistry)
        r.referral = ExtractReferralByToken(record, settings.referralToken);
    // Clean-up works on the full answer, not only on the domain's own record.
    r.cleaned = CleanupWhoisTextByTokens(answer, settings.cleanupLeading, settings.cleanupTrailing);
    // A resolved name quotes the pre-check line. The failed-lookup text is not classified at all.
    if (r.outcome == WhoisRecord::Outcome::Resolved)
        r.evidence = LineOfSearchToken(answer, kResolvesPhrase);
    else if (answer != kLookupFailedText)
        applyAnswerKind(r, settings);
    // Runs after every field is set, evidence included.
    KeepFieldsPlain(r);
    return r;
}

WhoisRecord ReadWhoisRecord(const QString &answer, const QString &server, const QString &tldServer)
{
    // Only the TLD's own server counts as the registry; host case is ignored.
    const bool registry = server.compare(tldServer, Qt::CaseInsensitive) == 0;
    WhoisRecord r = ReadWhoisRecord(answer, WhoisParseSettings::Read(server), registry);
    // Set after reading because the inner overload never marks the failed-lookup text as Failed.
    if (answer == kLookupFailedText)
        r.outcome = WhoisRecord::Outcome::Failed;
    // When no alias is stored, the registrar name itself comes back.
    r.registrarAlias = GetRegistrarAlias(r.registrar);
    return r;
}

} // namespace quintor
