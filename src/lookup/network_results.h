#pragma once

#include <QString>
#include <QStringList>

namespace quintor {

class CVelmarDoc;
class CEventAlertArray;

// Columns the DNS, MX and ping checks write (their stamps are the StampColumn ones).
namespace NetColumn {
inline const QString PingTime = QStringLiteral("Ping Time");
QString Mx(int n);   // "MX1", "MX2", ... (n from 1)
QString MxIp(int n); // "MXIP1", ...
} // namespace NetColumn

// The alert texts, filled in with the moment formatted as the user's short date and time.
namespace AlertText {
QString DnsChange(const QString &domain, const QString &oldIp, const QString &newIp, const QString &when);
QString PingFailed(const QString &domain, const QString &when);
} // namespace AlertText

// Each store writes the domain's row ("Domain" equal to domain) and its checked-at stamp by
// the program's clock through one row edit (the document is marked modified and the row
// redrawn), and returns the row written, or -1 when the domain has no row.

// "IP". A changed address of a domain checked before raises the DNS-change alert when
// "On DNS Change" is on, into alerts and the project's change log.
int StoreIpResult(CVelmarDoc &doc, CEventAlertArray &alerts, const QString &domain, const QString &ip);

// "MX1".., "MXIP1".. in the given order; a domain without exchangers gets "-" in MX1 and
// MXIP1. Exchanger columns past the new count are emptied: they would show exchangers the
// domain no longer has.
int StoreMxResult(CVelmarDoc &doc, const QString &domain, const QStringList &names, const QStringList &addresses);

// "Ping Time" (ms, -1 when no echo came back). A failed ping raises the ping-failure alert
// when "On Ping Failure" is on, whether or not the domain has a row.
int StorePingResult(CVelmarDoc &doc, CEventAlertArray &alerts, const QString &domain, int average);

} // namespace quintor
