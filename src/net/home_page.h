#pragma once

#include <QString>

namespace quintor {

// The text pieces of the home page check: what is read out of a fetched page and its headers.

// The key a home page fetch runs under: no redirects followed, no wait between requests to one host.
inline const QString kHomePageKey = QStringLiteral("VELM_NOHCW");
// The longest "Home Page Status" kept.
inline constexpr int kHomePageStatusLength = 120;
// What a row keeps of a page at most: the rest of a huge title or header block would only
// swell the project.
inline constexpr int kHomePageTitleLength = 1024;
inline constexpr int kHomePageHeaderLength = 16 * 1024;

// "http://www." + domain in lower case, without doubling a "www." the domain already has.
QString HomePageUrl(const QString &domain);

// The fixed list of entity replacements, applied one after the other to the whole text; a
// replacement's result is not decoded again.
QString DecodeEntities(const QString &text);

// Removes each block from startMarker to the end of the endMarker after it (both found
// without regard to case), leaving one space in its place. A start without an end after it
// stays, and so does everything after it.
QString RemoveBetween(const QString &text, const QString &startMarker, const QString &endMarker);

// The page with its scripts, comments and styles removed, where a title is looked for.
QString PageForTitle(const QString &text);

// The text between the first "<title>" and the "</title>" after it (without regard to case),
// with its entities decoded and nothing trimmed; empty when there is none.
QString ExtractTitle(const QString &page);

// The redirect target: after "Location:" up to the line end, the blank after the colon kept,
// read from the headers when there is no text and from the text when there are no headers
// (a text "Site Redirects" counts as none); empty otherwise.
QString GetRedirectLocation(const QString &text, const QString &headers);

// The first line of the headers, at most kHomePageStatusLength characters.
QString HomePageStatus(const QString &headers);

// What follows "Last-Modified:" in the headers up to the next LF (a CR before it stays);
// empty when there is no such header.
QString LastModifiedText(const QString &headers);

// True when tokens (pieces separated by "|", empty ones skipped) name at least one piece and
// none of them occurs in the page, case-sensitive; after a refused redirect ("Site Redirects")
// the headers are searched instead of the text.
bool HomePageTokensMissing(const QString &text, const QString &headers, const QString &tokens);

} // namespace quintor
