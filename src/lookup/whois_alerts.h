#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/ole_date.h"

namespace quintor {

class CVelmarDoc;
class CDomainManagerData;
class CEventAlertArray;

namespace AlertText {
QString ExpiresIn(const QString &domain, int days, const QString &date);
QString WhoisModified(const QString &domain, const QString &changes, const QString &when);
} // namespace AlertText

// What a portfolio row says about its registration, to tell two lookups apart.
struct WhoisFacts
{
    QString registrar;
    QString status;
    QStringList nameServers;
    OleDateTime expiry; // the registry's, else the registrar's
    bool lookedUp = false;

    static WhoisFacts OfRow(const CDomainManagerData &table, int row);
};

// "Registrar: A -> B; Name Servers: ... -> ..." for the facts both lookups know and that differ
// (texts without regard to case, expiry by day); empty when nothing changed.
QString WhoisChanges(const WhoisFacts &before, const WhoisFacts &after);

// The whole days from now to expiry, as the expiry highlight counts them.
int DaysUntil(const OleDateTime &expiry);

// "30,7,1": the positive day counts, largest first, each once.
QList<int> ExpiryAlertThresholds(const QString &text);

// Raises "Domain: %s, Expires In %d Days (%s)" once per domain, expiry date and threshold:
// the alert names the tightest threshold reached, and the wider ones count as told.
// File in the project's folder that lists the thresholds already alerted ("domain|expiry
// date|days" a line), so that a program started again, or a monitor run once a day, does not
// raise them again. A threshold is written there by the alert delivery, once its alert went
// out (or, with no way out switched on, was shown); until then only this run remembers it.
inline const QString kExpiryAlertsFile = QStringLiteral("expiryalerts.txt");

class CExpiryAlerts
{
public:
    // True when an alert was raised (and written to the change log) for the row.
    bool Check(CVelmarDoc &doc, CEventAlertArray &alerts, int row);
    // Forgets the marks read; the next check reads the project's file again.
    void clear()
    {
        m_raised.clear();
        m_loadedFrom.clear();
        m_loaded = false;
    }

private:
    void load(const QString &path);

    QSet<QString> m_raised;
    QString m_loadedFrom; // the file the marks were read from; empty for a project not saved yet
    bool m_loaded = false;
};

// The whois-change alert of a row after a lookup, when "On Domain Modifications" is on and the
// row had been looked up before; true when raised.
bool RaiseWhoisChangeAlert(CVelmarDoc &doc, CEventAlertArray &alerts, int row, const WhoisFacts &before);

} // namespace quintor
