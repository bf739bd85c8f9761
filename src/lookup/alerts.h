#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace quintor {

// One alert: when it was raised and its text as its raiser formatted it (ending in "\r\n").
struct CEventAlert
{
    QDateTime time;
    QString text;
    bool delivered = false;
};

// The open project's alerts in the order raised. Kept in memory only; delivered alerts stay
// in the list, flagged.
class CEventAlertArray
{
public:
    int size() const { return static_cast<int>(m_alerts.size()); }
    bool isEmpty() const { return m_alerts.empty(); }
    const CEventAlert &at(int i) const { return m_alerts[static_cast<size_t>(i)]; }
    void append(CEventAlert alert) { m_alerts.push_back(std::move(alert)); }
    int CountUndeliveredAlerts() const;
    // The texts not yet delivered, in the order raised, each marked delivered now.
    QStringList TakeUndelivered();
    void clear() { m_alerts.clear(); }

private:
    std::vector<CEventAlert> m_alerts;
};

// Adds an undelivered alert stamped with the program's clock. The raiser checks its own
// setting first and writes the same text to the change log itself.
void RaiseAlert(CEventAlertArray &alerts, const QString &text);

// The batch text of the alerts not yet delivered: each text in double quotes followed by a line
// break. From here on they count as delivered.
QString CollectUndeliveredAlerts(CEventAlertArray &alerts);

} // namespace quintor
