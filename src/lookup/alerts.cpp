/*
 * Keeps the project's alerts in memory, hands the undelivered ones out for delivery, and appends
 * the marks of delivered batches to their files.
 */
#include "lookup/alerts.h"

#include "platform/clock.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace quintor {

int CEventAlertArray::CountUndeliveredAlerts() const
{
    return static_cast<int>(
        std::count_if(m_alerts.begin(), m_alerts.end(), [](const CEventAlert &a) { return !a.delivered; }));
}

QStringList CEventAlertArray::TakeUndelivered()
{
    QList<AlertMark> marks;
    return TakeUndelivered(marks);
}

QStringList CEventAlertArray::TakeUndelivered(QList<AlertMark> &marks)
{
    QStringList texts;
    for (CEventAlert &a : m_alerts) {
        if (a.delivered)
            continue;
        // Flagged when collected, so a second call returns nothing new even if the delivery later
        // fails.
        a.delivered = true;
        texts << a.text;
        marks << a.marks;
    }
    return texts;
}

bool WriteAlertMarks(const QList<AlertMark> &marks)
{
    // Lines are grouped by file so that each file is opened once, in the order the files first
    // appear; marks with no file are skipped.
    QHash<QString, QByteArray> byFile;
    QStringList order;
    for (const AlertMark &m : marks) {
        if (m.file.isEmpty())
            continue;
        if (!byFile.contains(m.file))
            order << m.file;
        byFile[m.file] += m.line.toUtf8() + '\n';
    }
    bool ok = true;
    for (const QString &path : order) {
        QFile file(path);
        const QByteArray bytes = byFile.value(path);
        // ok is and-ed last, so every file is still tried after one fails.
        ok = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() && ok;
    }
    return ok;
}

QString CollectUndeliveredAlerts(CEventAlertArray &alerts)
{
    QString text;
    for (const QString &t : alerts.TakeUndelivered())
        text += QLatin1Char('"') + t + QStringLiteral("\"\r\n");
    return text;
}

void RaiseAlert(CEventAlertArray &alerts, const QString &text, const QList<AlertMark> &marks)
{
    alerts.append(CEventAlert{Clock::now(), text, false, marks});
}

} // namespace quintor
