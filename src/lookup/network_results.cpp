/*
 * Writes the answers of the DNS, MX and ping checks into a domain's row and raises alerts for a
 * changed address or a failed ping. Each store finds the row by its domain, makes all its writes
 * through one row edit, and stamps the time of the check. Every alert goes through raiseAndLog,
 * which puts the same text both into the alert array and into the document's change log.
 */
#include "lookup/network_results.h"

#include "data/document.h"
#include "data/record_edits.h"
#include "lookup/alerts.h"
#include "lookup/relookup.h"
#include "platform/ole_date.h"
#include "platform/settings_keys.h"
#include "whois/whois_date.h"

#include <QRegularExpression>

namespace quintor {

QString NetColumn::Mx(int n)
{
    return QStringLiteral("MX%1").arg(n);
}

QString NetColumn::MxIp(int n)
{
    return QStringLiteral("MXIP%1").arg(n);
}

QString AlertText::DnsChange(const QString &domain, const QString &oldIp, const QString &newIp, const QString &when)
{
    return QStringLiteral("Domain: %1, DNS Change (Old:%2, New:%3) @ %4\r\n").arg(domain, oldIp, newIp, when);
}

QString AlertText::PingFailed(const QString &domain, const QString &when)
{
    return QStringLiteral("Domain: %1, Ping Failed At: %2\r\n").arg(domain, when);
}

namespace {

void raiseAndLog(CVelmarDoc &doc, CEventAlertArray &alerts, const QString &text)
{
    RaiseAlert(alerts, text);
    AppendToChangeLog(doc, text);
}

} // namespace

int StoreIpResult(CVelmarDoc &doc, CEventAlertArray &alerts, const QString &domain, const QString &ip)
{
    // One moment is used for both the stamp and the alert text, so the two show the same time.
    const OleDateTime now = OleDateTime::now();
    const int row = doc.domains().FindDomainRow(domain);
    QString oldIp;
    OleDateTime oldCheck;
    // The old address and stamp are read before the edit, because the edit overwrites both.
    // Without a row, oldIp stays empty and oldCheck keeps its default value.
    if (row >= 0) {
        oldIp = doc.domains().GetText(row, Col::IP);
        oldCheck = doc.domains().GetValue(row, StampColumn::Dns).toDate();
        CVelmarDoc::Edit edit = doc.editDomainRow(row);
        edit.domains().SetString(row, Col::IP, ip);
        edit.domains().SetDate(row, StampColumn::Dns, now.value);
    }
    // Only a row checked before has an address to compare with.
    if (oldIp.compare(ip, Qt::CaseInsensitive) != 0 && !domain.isEmpty() && IsPlausibleDate(oldCheck) &&
        Setting::AlertOnDnsChange.isOn())
        raiseAndLog(doc, alerts, AlertText::DnsChange(domain, oldIp, ip, FormatDateTime(now)));
    return row;
}

int StoreMxResult(CVelmarDoc &doc, const QString &domain, const QStringList &names, const QStringList &addresses)
{
    // A domain without a row gets nothing written, not even the stamp.
    const int row = doc.domains().FindDomainRow(domain);
    if (row < 0)
        return -1;
    // With no names, both lists become the single "-", so MX1 and MXIP1 read "-" even if addresses
    // had entries. Otherwise the addresses are written as given, and there may be more or fewer of
    // them than names.
    const QStringList dash{QStringLiteral("-")};
    const QStringList &n = names.isEmpty() ? dash : names;
    const QStringList &a = names.isEmpty() ? dash : addresses;
    CVelmarDoc::Edit edit = doc.editDomainRow(row);
    CDomainManagerData &t = edit.domains();
    for (qsizetype i = 0; i < n.size(); ++i)
        t.SetString(row, NetColumn::Mx(static_cast<int>(i + 1)), n.at(i));
    for (qsizetype i = 0; i < a.size(); ++i)
        t.SetString(row, NetColumn::MxIp(static_cast<int>(i + 1)), a.at(i));
    // The clearing pass matches headings of the form MXn or MXIPn in any case and empties every
    // one whose n is above the count just written to its family. Example: three exchangers stored
    // before and two now leave MX3 and MXIP3 emptied. Cells that are already empty are not written
    // again.
    static const QRegularExpression numbered(QStringLiteral("^MX(IP)?([0-9]+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QStringList headings = t.headings().names();
    for (const QString &heading : headings) {
        const QRegularExpressionMatch m = numbered.match(heading);
        if (!m.hasMatch())
            continue;
        // A nonempty first capture means an MXIP heading, which is measured against the address
        // count; the others are measured against the name count.
        const qsizetype written = m.capturedLength(1) > 0 ? a.size() : n.size();
        if (m.captured(2).toLongLong() > written && !t.GetText(row, heading).isEmpty())
            t.SetString(row, heading, QString());
    }
    t.SetDate(row, StampColumn::Mx, OleDateTime::now().value);
    return row;
}

int StorePingResult(CVelmarDoc &doc, CEventAlertArray &alerts, const QString &domain, int average)
{
    const OleDateTime now = OleDateTime::now();
    // An average of -1 marks the failure. The alert goes out before the row is looked up, and its
    // text carries the same moment as the stamp.
    if (average == -1 && !domain.isEmpty() && Setting::AlertOnPingFailure.isOn())
        raiseAndLog(doc, alerts, AlertText::PingFailed(domain, FormatDateTime(now)));
    const int row = doc.domains().FindDomainRow(domain);
    if (row < 0)
        return -1;
    CVelmarDoc::Edit edit = doc.editDomainRow(row);
    // -1 is stored as it is, so the row shows the failure and the time it was seen.
    edit.domains().SetLong(row, NetColumn::PingTime, average);
    edit.domains().SetDate(row, StampColumn::Ping, now.value);
    return row;
}

} // namespace quintor
