#pragma once

#include <QString>

#include "platform/ole_date.h"

namespace quintor {

// Status texts beyond the plain availability decision.
inline const QString kStatusThrottled = QStringLiteral("Lookup Failed [Throttled]");
inline const QString kStatusNoAnswer = QStringLiteral("Lookup Failed [No Answer]");
inline const QString kStatusBadAnswer = QStringLiteral("Lookup Failed [Bad Answer]");
inline const QString kStatusReserved = QStringLiteral("Reserved");
inline const QString kStatusRedemption = QStringLiteral("NA [Redemption]");
inline const QString kStatusPendingDelete = QStringLiteral("NA [Pending Delete]");

// What an answer says beyond "found" or "not found".
enum class WhoisAnswerKind {
    Ordinary,      // the not-found token decides
    NoAnswer,      // nothing but white space arrived, or the answer broke off
    BadAnswer,     // an answer that cannot be read at all (an RDAP body that is no RDAP object)
    Throttled,     // the server refused the query for its rate or quota limits
    Reserved,      // the registry holds the name back (reserved, blocked, premium)
    Redemption,    // registered, in the registry's redemption period
    PendingDelete, // registered, about to be deleted
};

struct WhoisAnswerClass
{
    WhoisAnswerKind kind = WhoisAnswerKind::Ordinary;
    QString evidence; // the answer's line the kind was read from ("" for Ordinary and NoAnswer)
};

// Sorts an answer by the phrases registries use for refusals, reservations and the deletion
// cycle. Only specific phrases on short lines count, so that the terms of use of an ordinary
// registered or free answer ("if too many queries are received ...") never match.
// notFound: the answer matched the server's not-found phrase; hasRecordData: registration
// data (dates, registrar, name servers) was read from it. Either says the server answered,
// so neither is a refusal.
WhoisAnswerClass ClassifyWhoisAnswer(const QString &answer, bool notFound = false, bool hasRecordData = false);

// The line of answer that holds the first alternative of searchToken present in it (the line
// a "not found" decision was read from), or "".
QString LineOfSearchToken(const QString &answer, const QString &searchToken);

// When a name in the deletion cycle is expected to be free again: from the day its status
// last changed (the answer's updated date; the lookup time when there is none).
OleDateTime ExpectedReleaseDate(WhoisAnswerKind kind, const OleDateTime &statusSince);

// The first line of a stored answer: how it was read and from which line.
QString ReadAsLine(const QString &status, const QString &evidence, const OleDateTime &releaseDate);

} // namespace quintor
