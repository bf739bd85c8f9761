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
        Registered,  // a domain object: record holds it
        NotFound,    // 404: the name is available
        Failed,      // an answer that says nothing about the name (throttled, server error, malformed)
        Unreachable, // no HTTP answer at all: whois may be asked instead
    };
    Kind kind = Kind::Failed;
    WhoisRecord record; // for Registered and NotFound
    QString failure;    // for Failed and Unreachable
    int retryAfterSecs = -1;
    bool throttled = false; // Failed with 429 or a 5xx: the server asks to be asked later
};

// Reads a finished GET of an RDAP domain query into the record the whois reader would give.
// Touches no settings.
RdapAnswer ReadRdapAnswer(const HttpGetResult &got, const QString &url);

// A saved RDAP answer (a domain object, or the error object of a 404) read as the lookup reads
// it; false when bytes are neither, so that the caller reads them as whois text.
bool ReadSavedRdapAnswer(const QByteArray &bytes, WhoisRecord &record);

// The fields of a domain object (RFC 9083) as a record; false with the reason when json is not one.
bool ReadRdapDomainObject(const QByteArray &json, WhoisRecord &record, QString &error);

} // namespace quintor
