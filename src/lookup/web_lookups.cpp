/*
 * Holds the fixed table of web lookup kinds and finds a kind in it by bit, queue key or
 * command-line name. It tells from each kind's host setting whether the kind can be looked up now,
 * and why not when it cannot. The store functions find the domain's row, open one row edit, and
 * write the answer with a stamp of the current time; a domain without a row changes nothing and
 * returns -1.
 */
#include "lookup/web_lookups.h"

#include "data/document.h"
#include "lookup/lookup_queue.h"
#include "net/web_visibility.h"
#include "platform/settings_keys.h"

#include <array>

namespace quintor {

// For example, "Google" gives "Google Links"; StoreLinkCount reads back the same names to sum the
// three engines.
QString WebColumn::Links(const QString &engine)
{
    return engine + QStringLiteral(" Links");
}

QString WebColumn::SitepopCheckedAt(const QString &engine)
{
    return engine + QStringLiteral(" Sitepop Checked At");
}

const QList<WebLookupKind> &WebLookupKinds()
{
    // Built once on first use. Since the list is never changed afterwards, the pointers the
    // finders return stay valid for the rest of the program. The engine is empty for kinds that
    // are not link counts.
    static const QList<WebLookupKind> kinds = {
        {LOOKUP_GOOGLE_PR, LookupKind::GooglePr, QStringLiteral("Google PR"), &Setting::PageRankHost,
         QStringLiteral("google-pr"), QString()},
        {LOOKUP_GOOGLE_LINKS, LookupKind::GoogleLinks, QStringLiteral("Google Sitepop"), &Setting::GoogleSearchHost,
         QStringLiteral("google-links"), QStringLiteral("Google")},
        {LOOKUP_YAHOO_LINKS, LookupKind::YahooLinks, QStringLiteral("Yahoo Sitepop"), &Setting::YahooApiHost,
         QStringLiteral("yahoo-links"), QStringLiteral("Yahoo")},
        {LOOKUP_BING_LINKS, LookupKind::BingLinks, QStringLiteral("Bing Sitepop"), &Setting::BingSearchHost,
         QStringLiteral("bing-links"), QStringLiteral("Bing")},
        {LOOKUP_ALEXA, LookupKind::Alexa, QStringLiteral("Alexa"), &Setting::AlexaHost, QStringLiteral("alexa"),
         QString()},
        {LOOKUP_TRADEMARK, LookupKind::TessSearch, QStringLiteral("US Tm"), &Setting::TrademarkHost,
         QStringLiteral("trademark"), QString()},
    };
    return kinds;
}

// A linear scan that returns the first kind with this bit.
const WebLookupKind *FindWebLookupKind(quint32 bit)
{
    for (const WebLookupKind &k : WebLookupKinds()) {
        if (k.bit == bit)
            return &k;
    }
    return nullptr;
}

const WebLookupKind *FindWebLookupKindByKey(const QString &key)
{
    for (const WebLookupKind &k : WebLookupKinds()) {
        if (k.key.compare(key, Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

// Matched without regard to case, so "Google-PR" finds the kind named "google-pr".
const WebLookupKind *FindWebLookupKindByCliName(const QString &name)
{
    for (const WebLookupKind &k : WebLookupKinds()) {
        if (k.cliName.compare(name, Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

QString WebServiceBase(const WebLookupKind &kind)
{
    return ServiceBase(kind.host->get());
}

QString WebLookupUnavailableReason(const WebLookupKind &kind)
{
    if (!WebServiceBase(kind).isEmpty())
        return QString();
    // A service that still answers has an address by default: the user emptied it.
    if (!kind.host->def.isEmpty())
        return QStringLiteral("Switched off: \"%1\" is empty in the settings.").arg(kind.host->keyName());
    // Reached only when the setting's default is empty too, so the kind has no address unless the
    // user supplies one.
    return QStringLiteral("The service this lookup was written for no longer answers; "
                          "set \"%1\" to a compatible service to use it.")
        .arg(kind.host->keyName());
}

quint32 UnavailableWebLookupBits()
{
    quint32 bits = 0;
    // Each kind's setting is read again on every call. For example, with only the Alexa and Google
    // PR hosts empty, the result is LOOKUP_GOOGLE_PR | LOOKUP_ALEXA.
    for (const WebLookupKind &k : WebLookupKinds()) {
        if (!WebLookupUnavailableReason(k).isEmpty())
            bits |= k.bit;
    }
    return bits;
}

namespace {

// The row of domain opened for one edit, or -1.
int rowOf(const CVelmarDoc &doc, const QString &domain)
{
    return doc.domains().FindDomainRow(domain);
}

} // namespace

int StoreLinkCount(CVelmarDoc &doc, const QString &domain, const QString &engine, int count)
{
    // Returning before the edit is opened means a domain without a row leaves the document
    // untouched.
    const int row = rowOf(doc, domain);
    if (row < 0)
        return -1;
    CVelmarDoc::Edit edit = doc.editDomainRow(row);
    CDomainManagerData &t = edit.domains();
    t.SetLong(row, WebColumn::Links(engine), count);
    t.SetValue(row, WebColumn::SitepopCheckedAt(engine), CGenericData::fromDate(OleDateTime::now()));
    // The sum is taken after this engine's count was written, so it already includes the new
    // value. Cells that are not VT_I4, or that are negative, are skipped. For example, Google 120,
    // Yahoo -1 and Bing 30 give 150. The 64-bit sum is clamped so that three large counts cannot
    // overflow the 32-bit cell.
    qint64 sum = 0;
    for (const QString &e : {QStringLiteral("Google"), QStringLiteral("Yahoo"), QStringLiteral("Bing")}) {
        const CGenericData cell = t.GetValue(row, WebColumn::Links(e));
        if (cell.kind() == CGenericData::VT_I4 && cell.toLong() >= 0)
            sum += cell.toLong();
    }
    t.SetLong(row, WebColumn::SeLinks, static_cast<qint32>(std::min<qint64>(sum, INT32_MAX)));
    return row;
}

int StorePageRank(CVelmarDoc &doc, const QString &domain, int value)
{
    const int row = rowOf(doc, domain);
    if (row < 0)
        return -1;
    CVelmarDoc::Edit edit = doc.editDomainRow(row);
    CDomainManagerData &t = edit.domains();
    // The cast to quint8 is what turns -1 into 255, which fails the test, so that answer leaves
    // the old rank in place; 7 is written as 7.
    if (static_cast<quint8>(value) <= 10)
        t.SetLong(row, WebColumn::GooglePr, static_cast<quint8>(value));
    t.SetValue(row, WebColumn::GooglePrCheckedAt, CGenericData::fromDate(OleDateTime::now()));
    return row;
}

int StoreAlexa(CVelmarDoc &doc, const QString &domain, int rank, int links)
{
    const int row = rowOf(doc, domain);
    if (row < 0)
        return -1;
    CVelmarDoc::Edit edit = doc.editDomainRow(row);
    CDomainManagerData &t = edit.domains();
    // Rank and links are written as given, with no check on their range.
    t.SetLong(row, WebColumn::AlexaRank, rank);
    t.SetLong(row, WebColumn::AlexaLinks, links);
    t.SetValue(row, WebColumn::AlexaCheckedAt, CGenericData::fromDate(OleDateTime::now()));
    return row;
}

int StoreTmCount(CVelmarDoc &doc, const QString &domain, int count)
{
    const int row = rowOf(doc, domain);
    if (row < 0)
        return -1;
    CVelmarDoc::Edit edit = doc.editDomainRow(row);
    CDomainManagerData &t = edit.domains();
    t.SetLong(row, WebColumn::TmRecords, count);
    t.SetValue(row, WebColumn::TmCheckedAt, CGenericData::fromDate(OleDateTime::now()));
    return row;
}

} // namespace quintor
