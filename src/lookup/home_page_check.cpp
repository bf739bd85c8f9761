/*
 * Builds the home page check's alert texts and failure status, and writes a finished fetch into
 * the domain's row of the document's domain table. The HttpResult overload of StoreHomePageResult
 * derives a status for a body cut short and passes everything to the full overload. That overload
 * raises the failure alert, finds the row, checks the page tokens and then writes the columns
 * through one row edit. Every alert goes to the change log and into the returned list, for the
 * caller to raise. A domain with no row still gets its failure alert, but nothing is stored.
 */
#include "lookup/home_page_check.h"

#include "data/document.h"
#include "data/record_edits.h"
#include "net/home_page.h"
#include "net/http_engine.h"
#include "platform/settings_keys.h"
#include "whois/whois_date.h"
#include "whois/whois_record.h"

#include <QLocale>

namespace quintor {

namespace {

// The change log always gets the text; alerts may be null, and then only the log does.
void report(const CVelmarDoc &doc, const QString &text, QStringList *alerts)
{
    AppendToChangeLog(doc, text);
    if (alerts)
        alerts->append(text);
}

} // namespace

QString HomePageFailedAlertText(const QString &domain, const OleDateTime &now)
{
    return QStringLiteral("Domain: %1, Home Page Check Failed At: %2\r\n").arg(domain, FormatDateTime(now));
}

QString HomePageTokenAlertText(const QString &domain, const QString &tokens, const OleDateTime &now)
{
    return QStringLiteral("Domain: %1, Home Page Token [%2] Not Found At: %3\r\n")
        .arg(domain, tokens, FormatDateTime(now));
}

bool CheckHomePageToken(const CVelmarDoc &doc, const QString &domain, const QString &text, const QString &headers,
                        const QString &tokens, QStringList *alerts)
{
    if (!HomePageTokensMissing(text, headers, tokens))
        return false;
    if (Setting::OnHttpFailure.isOn())
        report(doc, HomePageTokenAlertText(domain, tokens, OleDateTime::now()), alerts);
    return true;
}

QString HomePageFailureStatus(const HttpResult &result)
{
    // Only a failed fetch flagged cutShort gets a status here; any other result returns empty, so
    // the store falls back to the headers' first line.
    if (result.success || !result.cutShort)
        return {};
    QString what;
    if (result.text == HttpError::ConnectionReset)
        what = QStringLiteral("connection reset");
    else if (result.text == HttpError::TimedOut)
        what = QStringLiteral("timed out");
    else if (result.text == HttpError::InvalidResponse)
        what = QStringLiteral("connection closed early"); // the body ended before its length
    else
        what = result.text;
    const QString status = kLookupFailedText + QStringLiteral(": %1 after %2 bytes");
    // The byte count is grouped by the system locale, so 1234 bytes shows as "1,234" in an English
    // locale, and the whole status is cut to kHomePageStatusLength characters.
    return status.arg(what, QLocale::system().toString(result.bodyBytes)).left(kHomePageStatusLength);
}

HomePageStoreResult StoreHomePageResult(CVelmarDoc &doc, const HttpResult &result)
{
    return StoreHomePageResult(doc, result.domain, result.text, result.headers, result.success,
                               HomePageFailureStatus(result));
}

HomePageStoreResult StoreHomePageResult(CVelmarDoc &doc, const QString &domain, const QString &text,
                                        const QString &headers, bool success, const QString &failureStatus)
{
    HomePageStoreResult result;
    const QString redirect = GetRedirectLocation(text, headers);
    const QString status = failureStatus.isEmpty() ? HomePageStatus(headers) : failureStatus;
    const QString title = ExtractTitle(PageForTitle(text)).left(kHomePageTitleLength);
    OleDateTime modified;
    QString dateOrder;
    const QString modifiedText = LastModifiedText(headers);
    // dateOrder is filled by the parser but not used here; without a Last-Modified header nothing
    // is parsed.
    if (!modifiedText.isEmpty())
        ParseWhoisDate(modifiedText, modified, dateOrder);
    const OleDateTime now = OleDateTime::now();

    // A redirect is an answer the check reports; a fetch cancelled at shutdown says nothing of the site.
    const bool failed =
        !success && text.compare(HttpError::SiteRedirects, Qt::CaseInsensitive) != 0 && text != HttpError::Cancelled;
    // The alert is raised before the row lookup, so a name deleted while its check ran still
    // reports its failure; an empty domain raises nothing.
    if (!domain.isEmpty() && failed && Setting::OnHttpFailure.isOn())
        report(doc, HomePageFailedAlertText(domain, now), &result.alerts);

    // stored stays false when there is no row, and the token check is skipped.
    const int row = doc.domains().FindDomainRow(domain);
    if (row < 0)
        return result;
    const QString tokens = doc.domains().GetText(row, HomePageColumn::Token);
    // Runs before the edit and may add its own alert; its result sets TokenFound below, 0 when
    // tokens are missing and 1 otherwise, including when the row has no tokens.
    const bool missing = CheckHomePageToken(doc, domain, text, headers, tokens, &result.alerts);

    CVelmarDoc::Edit edit = doc.editDomainRow(row);
    CDomainManagerData &table = edit.domains();
    table.SetString(row, HomePageColumn::Header, headers.left(kHomePageHeaderLength));
    table.SetString(row, HomePageColumn::RedirectUrl, redirect);
    table.SetString(row, HomePageColumn::Status, status);
    table.SetString(row, HomePageColumn::Title, title);
    table.SetValue(row, HomePageColumn::CheckedAt, CGenericData::fromDate(now));
    // A failed fetch leaves the stored size as it was; a page longer than INT32_MAX characters is
    // stored as INT32_MAX so it fits a qint32.
    if (success)
        table.SetLong(row, HomePageColumn::Size, static_cast<qint32>(std::min<qsizetype>(text.size(), INT32_MAX)));
    // Modified is written only when the parsed date passes IsPlausibleDate; otherwise the previous
    // value stays.
    if (IsPlausibleDate(modified))
        table.SetValue(row, HomePageColumn::Modified, CGenericData::fromDate(modified));
    table.SetByte(row, HomePageColumn::TokenFound, missing ? 0 : 1);
    result.stored = true;
    return result;
}

} // namespace quintor
