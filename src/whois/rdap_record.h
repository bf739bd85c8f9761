#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "whois/whois_record.h"
#include "whois/whois_values.h"

namespace quintor {

struct HttpGetResult;

// How the lookups of one TLD ask: "auto" uses RDAP when the bootstrap lists a service for the
// TLD and whois otherwise (and whois again when the RDAP service cannot be reached); "rdap"
// only RDAP; "whois" only whois.
enum class LookupProtocol { Auto, Rdap, Whois };

// Where the protocol of every TLD is kept in the whois settings: value name = TLD.
inline const QString kTldProtocolKey = QStringLiteral("TLD Protocol");

const QStringList &LookupProtocolChoices(); // "auto", "rdap", "whois"
QString LookupProtocolName(LookupProtocol protocol);
// False when text is none of the choices (any letter case).
bool ParseLookupProtocol(const QString &text, LookupProtocol &protocol);

LookupProtocol GetTldProtocol(const QString &tld);
// False when the value could not be saved.
bool SetTldProtocol(const QString &tld, LookupProtocol protocol);

// Checks text and stores it as tld's protocol: the one validation the settings editor and
// `whois-config set-protocol` share.
WhoisValueResult SetTldProtocolText(const QString &tld, const QString &text);

// How a domain is to be looked up now: its TLD's protocol and, for RDAP, the address to ask.
struct RdapPlan
{
    LookupProtocol protocol = LookupProtocol::Auto;
    QString url;     // "<base>domain/<name>"; empty: ask whois
    QString host;    // the RDAP host, the key of its connection limit and interval
    QString failure; // why the lookup cannot be made at all ("rdap" without a service)
};
RdapPlan PlanRdapLookup(const QString &domain);

// What an RDAP answer means.
struct RdapAnswer
{
    enum class Kind {
        Registered,  // a domain object of the name asked: record holds it
        NotFound,    // 404 from the service asked, with an RDAP error object or no body: available
        Failed,      // an answer that says nothing about the name (throttled, server error, malformed)
        Unreachable, // no HTTP answer at all: whois may be asked instead
    };
    Kind kind = Kind::Failed;
    // Every kind has its record. A failure reads "Lookup Failed [Throttled]", "[No Answer]" or
    // "[Bad Answer]" with its reason as the evidence: another try may do better, and it never
    // makes a name look free or taken.
    WhoisRecord record;
    QString failure; // for Failed and Unreachable
    int retryAfterSecs = -1;
    bool throttled = false; // Failed with 429 or a 5xx: the server asks to be asked later
};

// The record of an RDAP lookup that settled nothing: kind Throttled, NoAnswer or BadAnswer,
// read "Lookup Failed [...]" with why as its evidence.
WhoisRecord RdapFailureRecord(WhoisAnswerKind kind, const QString &why);

// Reads a finished GET of an RDAP domain query for domain into the record the whois reader
// would give. domain empty: the name the answer is for is not checked. Touches no settings.
RdapAnswer ReadRdapAnswer(const HttpGetResult &got, const QString &url, const QString &domain);

// A saved RDAP answer read as the lookup reads it (a saved error object's code stands for the
// HTTP status). Bytes that begin like JSON ("{" or "[" after white space) are always taken
// as RDAP: when they are no RDAP object the record is a failed lookup with the reason. False
// only for bytes that do not begin like JSON, so that the caller reads them as whois text.
// domain: the name the answer should be for; empty when unknown.
bool ReadSavedRdapAnswer(const QByteArray &bytes, WhoisRecord &record, const QString &domain = QString());

// The fields of a domain object (RFC 9083) as a record; false with the reason when json is not
// one, or (domain given) names another domain.
bool ReadRdapDomainObject(const QByteArray &json, WhoisRecord &record, QString &error,
                          const QString &domain = QString());

} // namespace quintor
