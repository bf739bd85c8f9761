#pragma once

#include <QString>
#include <QStringList>

#include "whois/whois_settings.h"

namespace quintor {

// Status texts of an availability decision.
inline const QString kStatusResolves = QStringLiteral("NA [Resolves]");
inline const QString kStatusTaken = QStringLiteral("NA");
inline const QString kStatusAvailable = QStringLiteral("Available");
inline const QString kStatusSetupError = QStringLiteral("Setup Error");

// The phrase of a DNS pre-check answer for a name that resolves; the address follows in
// brackets after it.
inline const QString kResolvesPhrase = QStringLiteral("resolves to an IP Address");

// False when the answer matches the server's not-found token (the domain is free); true
// otherwise. The token holds alternatives separated by "|"; one that begins with "~" matches
// when the rest of it is absent from the answer. A server without a token of its own is read
// with the generic not-found phrases (whois_generic.h).
bool IsRegisteredAnswer(const QString &answer, const QString &server);

// One of the four status texts above. address receives the address of a DNS pre-check
// answer, otherwise "-".
QString DecideAvailability(const QString &answer, const QString &server, QString &address);

// The decision with the generic not-found phrases, for a server without a token of its own:
// "Available" when the answer states the name is not registered in one of their forms.
QString DecideAvailabilityGeneric(const QString &answer, QString &address);

// The answer without the server's leading and trailing boilerplate, trimmed.
QString CleanupWhoisText(const QString &answer, const QString &server);

// The operations above and below with the server's settings already read (by the thread that
// owns the settings): searchToken is the server's "Search Token", leading and trailing its
// two clean-up tokens, tokenList the list ExtractField would read, token the referral label.
QString DecideAvailabilityByToken(const QString &answer, const QString &searchToken, QString &address);
QString CleanupWhoisTextByTokens(const QString &answer, const QString &leading, const QString &trailing);
QString ExtractFieldByList(const QString &answer, const QString &tokenList);
int ExtractNameServersByList(const QString &answer, const QString &tokenList, QStringList &list);
QString ExtractReferralByToken(const QString &answer, const QString &token);

// The value that follows the first token of tokenList (in list order) found in text, or an
// empty text. tokenList holds one token per line; "{lf}" and "{rf}" inside a token stand for
// LF and CR; "anchor@@token" searches the token only after the anchor. Unless restoreText,
// text is left shortened to what follows the token (or the anchor) that was used.
QString ExtractByTokens(QString &text, const QString &tokenList, bool restoreText);

// ExtractByTokens on the answer with the server's list stored under tokenName, or the
// built-in list when the server has none. The answer itself is not changed.
QString ExtractField(const QString &answer, const QString &server, const QString &tokenName, BuiltInList builtInList);

// The name servers of the answer in order of appearance, each once; list is replaced. Returns
// the count. Where a header line is followed by one host per line, at most this many are read
// (a delegation rarely has more than 13).
inline constexpr int kMaxListedNameServers = 13;
int ExtractNameServers(const QString &answer, const QString &server, QStringList &list);

// The host name held by a name-server line ("ns1.example.net", "ns1.example.net 192.0.2.1",
// "192.0.2.1 ns1.example.net"), or empty when it holds none (a bare IPv4 address included).
QString NormalizeNameServer(const QString &line);

// The registrar's whois server named after the server's referral label, or empty. The label may
// list alternatives separated by "|"; the first one present in the answer is used.
QString ExtractReferralServer(const QString &answer, const QString &server);

} // namespace quintor
