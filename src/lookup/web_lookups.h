#pragma once

#include <QList>
#include <QString>

namespace quintor {

class CVelmarDoc;
struct TextSetting;

// Columns the web visibility and trademark lookups write.
namespace WebColumn {
QString Links(const QString &engine);            // "Google Links", "Yahoo Links", "Bing Links"
QString SitepopCheckedAt(const QString &engine); // "%s Sitepop Checked At"
inline const QString SeLinks = QStringLiteral("SE Link #");
inline const QString GooglePr = QStringLiteral("Google PR");
inline const QString GooglePrCheckedAt = QStringLiteral("Google PR Checked At");
inline const QString AlexaRank = QStringLiteral("Alexa Rank");
inline const QString AlexaLinks = QStringLiteral("Alexa Links");
inline const QString AlexaCheckedAt = QStringLiteral("Alexa Checked At");
inline const QString TmRecords = QStringLiteral("US Tm Records");
inline const QString TmCheckedAt = QStringLiteral("US Tm Checked At");
} // namespace WebColumn

// A lookup that goes to a web service: its bit in the kind mask, its queue key, its name
// for the re-lookup rule ("%s Checked At" is its stamp), the setting naming its service, and
// its name on the command line.
struct WebLookupKind
{
    quint32 bit;
    QString key;
    QString name;
    const TextSetting *host;
    QString cliName;
    QString engine; // the search engine of a link count, else empty
};

// The web visibility kinds in the order a domain's lookups are queued, then the trademark search.
const QList<WebLookupKind> &WebLookupKinds();
// The kind with this bit, queue key or command-line name (any case); null when none.
const WebLookupKind *FindWebLookupKind(quint32 bit);
const WebLookupKind *FindWebLookupKindByKey(const QString &key);
const WebLookupKind *FindWebLookupKindByCliName(const QString &name);

// The base address the kind's requests go to, from its setting; empty when none is set.
QString WebServiceBase(const WebLookupKind &kind);
// Why a kind cannot be looked up now (its service has no address); empty when it can.
QString WebLookupUnavailableReason(const WebLookupKind &kind);
// The bits of the kinds that cannot be looked up now.
quint32 UnavailableWebLookupBits();

// The stores write the domain's row (the one whose "Domain" equals domain) and its
// checked-at stamp through one row edit, and return the row, or -1 when there is none.

// "%s Links" and "%s Sitepop Checked At" of the engine, then "SE Link #" as the sum of the
// three link counts that hold a value of 0 or more.
int StoreLinkCount(CVelmarDoc &doc, const QString &domain, const QString &engine, int count);
// "Google PR" only for a value 0..10 (an unreadable answer keeps the old one); the stamp always.
int StorePageRank(CVelmarDoc &doc, const QString &domain, int value);
int StoreAlexa(CVelmarDoc &doc, const QString &domain, int rank, int links);
// "US Tm Records" (-1: the search service reported an error).
int StoreTmCount(CVelmarDoc &doc, const QString &domain, int count);

} // namespace quintor
