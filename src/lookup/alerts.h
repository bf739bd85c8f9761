#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace quintor {

// A line its raiser wants added to a file once the alert has reached the user, so that an
// alert that never went out is raised again by a later run rather than counted as told.
struct AlertMark
{
    QString file;
    QString line;
};

// Appends each mark's line to its file (UTF-8, one line each); false when a file could not
// be written.
bool WriteAlertMarks(const QList<AlertMark> &marks);

// One alert: when it was raised and its text as its raiser formatted it (ending in "\r\n").
struct CEventAlert
{
    QDateTime time;
    QString text;
    bool delivered = false; // collected for delivery (which may still fail)
    QList<AlertMark> marks; // written once it went out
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
    // The same, with the marks to write once they went out.
    QStringList TakeUndelivered(QList<AlertMark> &marks);
    void clear() { m_alerts.clear(); }

private:
    std::vector<CEventAlert> m_alerts;
};

// Adds an undelivered alert stamped with the program's clock. The raiser checks its own
// setting first and writes the same text to the change log itself.
void RaiseAlert(CEventAlertArray &alerts, const QString &text, const QList<AlertMark> &marks = {});

// The batch text of the alerts not yet delivered: each text in double quotes followed by a line
// break. From here on they count as delivered.
QString CollectUndeliveredAlerts(CEventAlertArray &alerts);

} // namespace quintor
