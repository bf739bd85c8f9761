/*
 * Decides whether a domain is due for another lookup of a kind, using that kind's stamp column and
 * the age in force. It also reads the automatic monitor's switches and intervals from the profile
 * and writes the autoscan interval back. Each *DueMinutes function picks the kind's own interval
 * while its automatic lookup is on, and the general lookup interval otherwise; that result is
 * meant as the intervalMinutes of IsLookupDue.
 */
#include "lookup/relookup.h"

#include "data/domain_table.h"
#include "lookup/lookup_queue.h"
#include "platform/ole_date.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "whois/whois_date.h"

namespace quintor {

QString StampColumn::webVisibility(const QString &engine)
{
    return engine + QStringLiteral(" Checked At");
}

bool IsWriteProtected(const CDomainManagerData &table, int row)
{
    // The text is trimmed first, so " Yes " also counts as protected.
    const QString flag = table.GetText(row, Col::WriteProtect).trimmed();
    return flag.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || flag == QStringLiteral("1") ||
           flag.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
}

bool IsLookupDue(const CDomainManagerData &table, const QString &domain, const QString &stampColumn,
                 int intervalMinutes)
{
    const int row = table.FindDomainRow(domain);
    if (row < 0)
        return false;
    if (IsWriteProtected(table, row))
        return false;
    // An interval below 1 skips the stamp check, so a forced whois (-1 from WhoisDueMinutes) is
    // due for every row that exists and is not write-protected. Example: stamp 10:00, interval 60,
    // now 10:30: 11:00 is later than 10:30, so the lookup is not due; at exactly 11:00 it is due,
    // as the comparison is strict.
    if (intervalMinutes >= 1) {
        const OleDateTime stamp = table.GetValue(row, stampColumn).toDate();
        if (IsPlausibleDate(stamp) &&
            stamp.toDateTime().addSecs(static_cast<qint64>(intervalMinutes) * 60) > OleDateTime::now().toDateTime())
            return false;
    }
    return true;
}

int AutoscanInitialValue()
{
    return Setting::AutoWhois.isOn() ? Setting::WhoisIntervalMinutes.get() : 0;
}

bool ApplyAutoscanInterval(int minutes)
{
    // Only the switch is written, so the earlier interval comes back when autoscan is switched on
    // again.
    if (minutes == 0)
        return Setting::AutoWhois.set(0);
    // The interval is written only if switching on succeeded, and both writes must succeed for
    // true.
    return Setting::AutoWhois.set(1) && Setting::WhoisIntervalMinutes.set(minutes);
}

AutoLookupSettings LoadAutoLookupSettings()
{
    AutoLookupSettings a;
    a.whois = Setting::AutoWhois.isOn();
    a.http = Setting::AutoHomePage.isOn();
    a.ping = Setting::AutoPing.isOn();
    a.dns = Setting::AutoDns.isOn();
    // The mask holds bits only for the four automatic kinds; MX, trademark and the link counts
    // never enter it.
    a.mask = (a.whois ? LOOKUP_WHOIS : 0u) | (a.http ? LOOKUP_HOMEPAGE : 0u) | (a.ping ? LOOKUP_PING : 0u) |
             (a.dns ? LOOKUP_DNS : 0u);
    a.whoisMinutes = Setting::WhoisIntervalMinutes.get();
    a.httpMinutes = Setting::HttpIntervalMinutes.get();
    a.dnsMinutes = Setting::DnsIntervalMinutes.get();
    a.pingMinutes = Setting::PingIntervalMinutes.get();
    return a;
}

int LookupIntervalMinutes()
{
    return Setting::LookupInterval.get();
}

int WhoisDueMinutes(const AutoLookupSettings &a, bool force)
{
    if (force)
        return -1;
    // Example: automatic whois off and a general interval of 1440 give 1440, whatever whoisMinutes
    // holds.
    return a.whois ? a.whoisMinutes : LookupIntervalMinutes();
}

int DnsDueMinutes(const AutoLookupSettings &a)
{
    return a.dns ? a.dnsMinutes : LookupIntervalMinutes();
}

int PingDueMinutes(const AutoLookupSettings &a)
{
    return a.ping ? a.pingMinutes : LookupIntervalMinutes();
}

int HomePageDueMinutes(const AutoLookupSettings &a)
{
    return a.http ? a.httpMinutes : LookupIntervalMinutes();
}

} // namespace quintor
