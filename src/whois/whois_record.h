#pragma once

#include <QString>
#include <QStringList>

#include "platform/ole_date.h"
#include "whois/whois_outcome.h"

namespace quintor {

// The text a failed query stands for wherever its result is stored or read.
inline const QString kLookupFailedText = QStringLiteral("Lookup Failed");

// Every setting of one server that reading its answers needs. Read on the thread that owns
// the settings (reading a server's value may write its built-in defaults first), then handed
// to whichever thread reads the answer.
struct WhoisParseSettings
{
    QString server;
    QString searchToken;
    // The server has no not-found phrase of its own: the generic phrases decide, and the token
    // lists it has not set carry the generic labels (whois_generic.h).
    bool genericReading = false;
    QString referralToken;
    QString cleanupLeading;  // "Cleanup Token-1"
    QString cleanupTrailing; // "Cleanup Token-2"
    QString dateFormat;
    // The token lists: the server's own, or the built-in ones.
    QString expiryTokens;
    QString createdTokens;
    QString updatedTokens;
    QString registrarTokens;
    QString statusTokens;
    QString nameServerTokens;

    static WhoisParseSettings Read(const QString &server);
};

// One whois answer read once: everything the Domain Finder, the portfolio and the command
// line take from it.
struct WhoisRecord
{
    enum class Outcome {
        Answered, // a whois server answered
        Failed,   // the query failed; the fields are read from kLookupFailedText
        Resolved, // the DNS pre-check found an address; no whois server was asked
    };

    Outcome outcome = Outcome::Answered;
    QString failure; // why a query failed or was cut; "" otherwise
    // What the answer said beyond found or not found: a refusal or silence (then the outcome
    // is Failed and a retry may do better), a reservation, the deletion cycle.
    WhoisAnswerKind kind = WhoisAnswerKind::Ordinary;
    QString evidence;        // the answer's line the availability was read from, or why
    OleDateTime releaseDate; // when a name in the deletion cycle is expected to be free; null otherwise
    QString answer;  // the text the fields were read from

    QString availability; // "Available", "NA", "NA [Resolves]" or "Setup Error"
    QString address;      // the pre-check's address, "-" otherwise
    QString status;       // the registry status field
    QString registrar;
    QString registrarAlias; // the registrar under its alias; empty when nobody looked it up
    // The registrar's IANA number ("Registrar IANA ID:", an RDAP answer), or else the id a
    // registry writes beside the name: "(R151-LRMS)", "(292)", "[Tag = GODADDY]".
    QString registrarIanaId;
    OleDateTime expiry;     // null when not found or not a date
    OleDateTime created;
    OleDateTime updated;
    // The date order the dates were read with: the server's "Date Format", or the order the
    // first unambiguous date showed (it then holds for the dates read after it).
    QString dateFormatUsed;
    QStringList nameServers;
    bool fromRegistry = false; // the answer came from the TLD's own server
    QString referral;          // the registrar's whois server named by a registry answer, or ""
    QString cleaned;  // the answer without the server's boilerplate

    // A failure another try may cure: the server refused the query, sent nothing or sent
    // what cannot be read.
    bool isRetryableFailure() const
    {
        return kind == WhoisAnswerKind::Throttled || kind == WhoisAnswerKind::NoAnswer ||
               kind == WhoisAnswerKind::BadAnswer;
    }
    // "Read as: <availability> — '<evidence>'", the first line of the text the views show.
    QString readAsLine() const { return ReadAsLine(availability, evidence, releaseDate); }
};

// The fields read from an answer with the characters that would break a line taken out
// (the answer itself stays as it came).
void KeepFieldsPlain(WhoisRecord &record);

// Reads an answer with settings read beforehand; touches no settings, so it may run on any
// thread. fromRegistry: the answer came from the TLD's own server; only then is the referral
// read.
WhoisRecord ReadWhoisRecord(const QString &answer, const WhoisParseSettings &settings, bool fromRegistry);

// Reads an answer of server on the spot. tldServer is the whois server of the domain's TLD:
// only an answer of that server (compared without regard to case) is searched for a referral.
// Fills the registrar alias too.
WhoisRecord ReadWhoisRecord(const QString &answer, const QString &server, const QString &tldServer);

} // namespace quintor
