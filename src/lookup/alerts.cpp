#include "lookup/alerts.h"

#include "platform/clock.h"

#include <algorithm>

namespace quintor {

int CEventAlertArray::CountUndeliveredAlerts() const
{
    return static_cast<int>(
        std::count_if(m_alerts.begin(), m_alerts.end(), [](const CEventAlert &a) { return !a.delivered; }));
}

void RaiseAlert(CEventAlertArray &alerts, const QString &text)
{
    alerts.append(CEventAlert{Clock::now(), text, false});
}

} // namespace quintor
