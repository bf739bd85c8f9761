#include "lookup/alerts.h"

#include "platform/clock.h"

#include <algorithm>

namespace quintor {

int CEventAlertArray::CountUndeliveredAlerts() const
{
    return static_cast<int>(
        std::count_if(m_alerts.begin(), m_alerts.end(), [](const CEventAlert &a) { return !a.delivered; }));
}

QStringList CEventAlertArray::TakeUndelivered()
{
    QStringList texts;
    for (CEventAlert &a : m_alerts) {
        if (a.delivered)
            continue;
        a.delivered = true;
        texts << a.text;
    }
    return texts;
}

QString CollectUndeliveredAlerts(CEventAlertArray &alerts)
{
    QString text;
    for (const QString &t : alerts.TakeUndelivered())
        text += QLatin1Char('"') + t + QStringLiteral("\"\r\n");
    return text;
}

void RaiseAlert(CEventAlertArray &alerts, const QString &text)
{
    alerts.append(CEventAlert{Clock::now(), text, false});
}

} // namespace quintor
