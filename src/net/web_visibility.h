#pragma once

#include <QString>

namespace quintor {

// Requests and answers of the web visibility lookups: link counts of the search engines,
// PageRank and the traffic ranker. Each service is named by a base address ("http://host" or
// a host alone, which is reached over http); an empty base means the service is not used.

// Every tag ("<" to the next ">", or to the end when none follows) taken out.
QString RemoveTags(const QString &text);
// The integer at the start of text (after blanks; a sign allowed), as far as digits go; 0
// when there is none. Counts past the 32-bit range stay at its largest value.
int LeadingInteger(QStringView text);

// "www." + domain in lower case, without doubling a "www." the domain already has.
QString WwwDomain(const QString &domain);
// The base address of a service setting: "http://" + host when it names no scheme; empty
// when the setting is empty. A trailing "/" is dropped.
QString ServiceBase(const QString &setting);

// The page counting the links to www.domain.
QString BuildGoogleLinkUrl(const QString &base, const QString &domain);
// A result page for term: count results, market ("us", "de", "be-fr", ...; a ":" and what
// follows it are ignored; an unknown or empty one adds nothing).
QString BuildBingSearchUrl(const QString &base, const QString &term, int count, const QString &market);
QString BuildBingLinkUrl(const QString &base, const QString &domain);
// Result pages of a search for term (the "Search in ..." commands): count results; Google's
// market sets the country ("gl"), Yahoo's its regional parameters (unknown ones add nothing).
QString BuildGoogleSearchUrl(const QString &base, const QString &term, int count, const QString &market);
QString BuildYahooSearchUrl(const QString &base, const QString &term, int count, const QString &market);
QString BuildYahooApiUrl(const QString &base, const QString &appId, const QString &domain);
QString BuildAlexaUrl(const QString &base, const QString &domain);
// The PageRank request for a page address, with its checksum parameter.
QString BuildPageRankUrl(const QString &base, const QString &pageUrl);
// "7", a check digit and the page address's 32-bit hash in decimal.
QString PageRankChecksum(const QString &pageUrl);

// The counts read from the answers. A page that shows no count gives 0 (Google) or -1.
int ParseGoogleCount(const QString &page);
int ParseBingCount(const QString &page);
int ParseYahooApiCount(const QString &page);
int ParsePageRank(const QString &page);

struct AlexaReply
{
    bool found = false; // any of the three was in the page
    int rank = -1;
    int links = -1;
    // The creation date as the page gives it: day, English month abbreviation, year.
    int createdDay = 0;
    QString createdMonth;
    int createdYear = 0;
};
AlexaReply ParseAlexa(const QString &page);

} // namespace quintor
