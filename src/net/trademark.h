#pragma once

#include <QList>
#include <QString>

namespace quintor {

// Requests and result pages of the trademark search: a login page hands out a session
// token that every search carries.

// The session token a search carries until it is known.
inline const QString kTessStateMarker = QStringLiteral("{state}");

QString TessLoginUrl(const QString &base);
// The text searched for a domain: its first label ("my-brand" for "my-brand.com"; the
// whole name without a dot), each "?" written as "%3F".
QString TessSearchText(const QString &domain);
// The search request with up to 100 records; the session token stays kTessStateMarker.
QString TessSearchUrl(const QString &base, const QString &domain);
// The token a login page hands out; empty when it has none.
QString TessStateFromLoginPage(const QString &page);

// What a search page is.
bool IsTessSessionExpired(const QString &page);
bool IsTessErrorPage(const QString &page);

// One result row: its first, third, second and fifth cell (the fourth is not kept), and a
// field the page leaves empty.
struct CTessResult
{
    QString serial;     // cell 1
    QString mark;       // cell 3
    QString number;     // cell 2
    QString liveOrDead; // cell 5
    QString extra;
};

struct CTessResultList
{
    QList<CTessResult> rows;
    QString searched;
    int count = 0;
};

// Reads a result page into list; false when the page is none of: no result, one record,
// numbered result rows.
bool ParseTessResults(CTessResultList &list, const QString &domain, const QString &page);

} // namespace quintor
