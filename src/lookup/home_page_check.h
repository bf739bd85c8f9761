#pragma once

#include <QString>
#include <QStringList>

#include "platform/ole_date.h"

namespace quintor {

class CVelmarDoc;

// Columns of the domain table that the home page check writes (and the token it reads).
namespace HomePageColumn {
inline const QString Header = QStringLiteral("Home Page Header");
inline const QString RedirectUrl = QStringLiteral("Redirect URL");
inline const QString Status = QStringLiteral("Home Page Status");
inline const QString Title = QStringLiteral("Home Page Title");
inline const QString CheckedAt = QStringLiteral("Home Page Checked At");
inline const QString Size = QStringLiteral("Home Page Size");
inline const QString Modified = QStringLiteral("Home Page Modified");
inline const QString Token = QStringLiteral("Home Page Token");
inline const QString TokenFound = QStringLiteral("Page Token Found");
} // namespace HomePageColumn

// The alert texts, each ending with CR LF; now is shown as the local date and time, or "-".
QString HomePageFailedAlertText(const QString &domain, const OleDateTime &now);
QString HomePageTokenAlertText(const QString &domain, const QString &tokens, const OleDateTime &now);

// True when tokens name pieces and none is found in the page (see HomePageTokensMissing).
// Then, with "On Http Failure" on, the token alert text is appended to the change log and to
// alerts, for the caller to raise.
bool CheckHomePageToken(const CVelmarDoc &doc, const QString &domain, const QString &text, const QString &headers,
                        const QString &tokens, QStringList *alerts);

struct HttpResult;

// The status a fetch that broke off in the body of a successful answer leaves, as in
// "Lookup Failed: connection reset after 1,234 bytes"; empty for every other result, whose
// status is the first line of its headers.
QString HomePageFailureStatus(const HttpResult &result);

struct HomePageStoreResult
{
    bool stored = false; // false when the domain has no row (deleted while the check ran)
    QStringList alerts;  // texts to raise as alerts; already written to the change log
};

// Writes the result of a home page fetch into the domain's row: header, redirect URL, status,
// title, checked-at, on success the size, a valid Last-Modified date, and whether a token was
// found. text is the page on success and the first line of the error text on failure;
// headers are the response headers, or the error text when there were none; failureStatus,
// when not empty, is stored as the status instead of the headers' first line. The title and
// the headers are stored cut to kHomePageTitleLength and kHomePageHeaderLength.
//
// With "On Http Failure" on, every failed fetch raises the failure alert (an unknown host, a
// time-out, an error status, a body cut short), except a redirect answer, which the check
// reports rather than follows.
HomePageStoreResult StoreHomePageResult(CVelmarDoc &doc, const QString &domain, const QString &text,
                                        const QString &headers, bool success, const QString &failureStatus = QString());
// The same for a finished fetch.
HomePageStoreResult StoreHomePageResult(CVelmarDoc &doc, const HttpResult &result);

} // namespace quintor
