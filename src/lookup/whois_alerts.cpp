/*
 * Reads a row's registration facts and compares two readings of them into a change text; counts
 * the days until expiry; and builds the alert texts. Expiry alerts are raised once per domain,
 * expiry date and threshold. This rests on a set of marks that is read from a file next to the
 * change log and reloaded whenever that path changes. Whois-change alerts are raised only for rows
 * that had been looked up before. Both kinds of alert are also appended to the change log.
 */
#include "lookup/whois_alerts.h"

#include "data/document.h"
#include "data/domain_table.h"
#include "data/record_edits.h"
#include "lookup/alerts.h"
#include "platform/settings_keys.h"
#include "whois/whois_date.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quintor {

QString AlertText::ExpiresIn(const QString &domain, int days, const QString &date)
{
    // The text ends in "\r\n" so that alerts can be joined line by line.
    return QStringLiteral("Domain: %1, Expires In %2 Days (%3)\r\n").arg(domain).arg(days).arg(date);
}

QString AlertText::WhoisModified(const QString &domain, const QString &changes, const QString &when)
{
    return QStringLiteral("Domain: %1, Whois Record Modified (%2) @ %3\r\n").arg(domain, changes, when);
}

WhoisFacts WhoisFacts::OfRow(const CDomainManagerData &table, int row)
{
    WhoisFacts f;
    f.registrar = table.GetText(row, Col::Registrar).trimmed();
    f.status = table.GetText(row, Col::Status).trimmed();
    // Name servers are lowercased and sorted, so a different order or case across NS1..NS4 does
    // not count as a change.
    for (const QString *col : {&Col::NS1, &Col::NS2, &Col::NS3, &Col::NS4}) {
        const QString ns = table.GetText(row, *col).trimmed().toLower();
        if (!ns.isEmpty())
            f.nameServers << ns;
    }
    f.nameServers.sort();
    // The registry's expiry is preferred; the registrar's is used only when the registry's is not
    // a plausible date.
    f.expiry = table.GetValue(row, Col::RegistryExpiry).toDate();
    if (!IsPlausibleDate(f.expiry))
        f.expiry = table.GetValue(row, Col::RegistrarExpiry).toDate();
    f.lookedUp = IsPlausibleDate(table.GetValue(row, Col::Lookedup).toDate());
    return f;
}

QString WhoisChanges(const WhoisFacts &before, const WhoisFacts &after)
{
    QStringList changes;
    // A fact that either lookup left empty is skipped, so a missing field is never reported as a
    // change.
    const auto text = [&changes](const char *name, const QString &a, const QString &b) {
        if (!a.isEmpty() && !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) != 0)
            changes << QStringLiteral("%1: %2 -> %3").arg(QLatin1String(name), a, b);
    };
    text("Registrar", before.registrar, after.registrar);
    text("Status", before.status, after.status);
    text("Name Servers", before.nameServers.join(QLatin1Char(' ')), after.nameServers.join(QLatin1Char(' ')));
    // Expiry is compared by calendar date only and shown in the system's short date format.
    if (IsPlausibleDate(before.expiry) && IsPlausibleDate(after.expiry) &&
        before.expiry.date() != after.expiry.date()) {
        const QLocale locale = QLocale::system();
        text("Expiry", locale.toString(before.expiry.date(), QLocale::ShortFormat),
             locale.toString(after.expiry.date(), QLocale::ShortFormat));
    }
    return changes.join(QStringLiteral("; "));
}

int DaysUntil(const OleDateTime &expiry)
{
    // Adding half a second before the floor keeps an expiry exactly at a day boundary on that day.
    // For example, 36 hours ahead gives 1.5 days and so 1; 12 hours past gives -0.5 and so -1.
    const qint64 ms = OleDateTime::now().toDateTime().msecsTo(expiry.toDateTime());
    // Floored, so that a day past the expiry counts as -1 rather than 0.
    return static_cast<int>(std::floor(static_cast<double>(ms + 500) / (24.0 * 3600 * 1000)));
}

QList<int> ExpiryAlertThresholds(const QString &text)
{
    QList<int> days;
    // For example, " 7, 30,x,7,0,1" gives 30, 7, 1: pieces that are not numbers, zero, negatives
    // and repeats are dropped.
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = piece.trimmed().toInt(&ok);
        if (ok && n > 0 && !days.contains(n))
            days << n;
    }
    // Largest first matters in Check: the last threshold its loop reaches is therefore the
    // smallest one.
    std::sort(days.begin(), days.end(), std::greater<int>());
    return days;
}

namespace {

QString ExpiryAlertsPath(const CVelmarDoc &doc)
{
    // Empty when there is no change log path, in which case the marks live only in memory.
    const QString log = ChangeLogPath(doc);
    return log.isEmpty() ? QString() : QFileInfo(log).absolutePath() + QLatin1Char('/') + kExpiryAlertsFile;
}

} // namespace

void CExpiryAlerts::load(const QString &path)
{
    // The load is marked done even when the file is missing or cannot be opened, so it is not read
    // again on every check until the path changes.
    m_raised.clear();
    m_loadedFrom = path;
    m_loaded = true;
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // A damaged line is one mark less: its alert is raised again, nothing worse.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        // A valid line has the form "domain|date|days", that is, exactly two separators.
        if (line.count(QLatin1Char('|')) == 2)
            m_raised.insert(line);
    }
}

bool CExpiryAlerts::Check(CVelmarDoc &doc, CEventAlertArray &alerts, int row)
{
    const QString path = ExpiryAlertsPath(doc);
    // Reloaded when the project's path changes, so the marks of another project never apply.
    if (!m_loaded || path != m_loadedFrom)
        load(path);
    const CDomainManagerData &table = doc.domains();
    if (row < 0 || row >= table.GetSize())
        return false;
    const QString domain = table.GetText(row, Col::Domain).trimmed();
    const WhoisFacts facts = WhoisFacts::OfRow(table, row);
    if (domain.isEmpty() || !IsPlausibleDate(facts.expiry))
        return false;
    const int days = DaysUntil(facts.expiry);
    // An expired registration is the expiry highlight's business; the alerts lead up to it.
    if (days < 0)
        return false;
    // The key holds the expiry date, so a renewal with a new date starts a fresh set of marks.
    const QString prefix =
        domain.toLower() + QLatin1Char('|') + facts.expiry.date().toString(Qt::ISODate) + QLatin1Char('|');
    int reached = 0;
    QStringList fresh;
    // For example, with thresholds 30, 7, 1 and 5 days left, both 30 and 7 are reached, reached
    // becomes 7, and both keys are marked unless they already were.
    for (const int t : ExpiryAlertThresholds(Setting::ExpiryAlertDays.get())) {
        if (days > t)
            continue;
        reached = t;
        const QString key = prefix + QString::number(t);
        if (!m_raised.contains(key)) {
            // This run remembers the key at once, even before the alert is delivered.
            m_raised.insert(key);
            fresh << key;
        }
    }
    // No alert goes out while the reached thresholds were all told before, for example when 5 days
    // are left and the marks for 30 and 7 already exist.
    if (reached == 0 || fresh.isEmpty())
        return false;
    // The file learns of the thresholds only when the alert went out: one that could not be
    // mailed is raised again by the next run.
    QList<AlertMark> marks;
    if (!path.isEmpty()) {
        for (const QString &key : fresh)
            marks << AlertMark{path, key};
    }
    const QString text =
        AlertText::ExpiresIn(domain, days, QLocale::system().toString(facts.expiry.date(), QLocale::ShortFormat));
    RaiseAlert(alerts, text, marks);
    AppendToChangeLog(doc, text);
    return true;
}

bool RaiseWhoisChangeAlert(CVelmarDoc &doc, CEventAlertArray &alerts, int row, const WhoisFacts &before)
{
    if (!before.lookedUp || !Setting::AlertOnDomainModifications.isOn())
        return false;
    // The "after" facts are read from the row now, so the caller must write the new lookup into
    // the row and capture "before" beforehand.
    const QString changes = WhoisChanges(before, WhoisFacts::OfRow(doc.domains(), row));
    if (changes.isEmpty())
        return false;
    const QString text =
        AlertText::WhoisModified(doc.domains().GetText(row, Col::Domain), changes, FormatDateTime(OleDateTime::now()));
    RaiseAlert(alerts, text);
    AppendToChangeLog(doc, text);
    return true;
}

} // namespace quintor
