/*
 * Gathers the counts that the status bar and the progress line show into a LookupStatus, follows a
 * run of lookups from a stream of outstanding-work counts, and formats the pane and message texts.
 * CurrentLookupStatus only reads the engine and the document. LookupProgress keeps state between
 * calls: update must be fed the outstanding count with a clock that does not go back before rate,
 * secondsLeft or text mean anything. The StatusText functions only format a LookupStatus or a few
 * counts and keep no state.
 */
#include "lookup/lookup_status.h"

#include "data/document.h"
#include "lookup/lookup_engine.h"

#include <algorithm>

namespace quintor {

LookupStatus CurrentLookupStatus(const CLookupEngine &engine, const CVelmarDoc *doc, bool finderMode)
{
    LookupStatus s;
    s.message = engine.statusMessage();
    // Alerts that could not go out are not left to be found in a log.
    if (!engine.delivery().statusText().isEmpty())
        s.message += QStringLiteral(" - ") + engine.delivery().statusText();
    s.queued = engine.queue().size();
    s.whois = engine.whoisRunning();
    s.dns = engine.dnsRunning();
    s.ping = engine.pingRunning();
    s.http = engine.httpRunning();
    s.paused = engine.isPaused();
    s.hasDocument = doc != nullptr;
    if (doc) {
        // In finder mode total and shown are both the finder's size, so the Total and Display
        // panes agree; in manager mode shown counts the display list, which may differ from the
        // table's size.
        s.total = finderMode ? doc->finder().size() : doc->domains().GetSize();
        s.shown = finderMode ? doc->finder().size() : static_cast<int>(doc->domains().displayList.size());
    }
    return s;
}

// A run begins on the first positive count after idle, which sets total and the start time. During
// a run a rise in outstanding adds the rise to total, and a fall leaves total alone so that done
// grows. A count of 0 or less ends the run and zeroes the counts. Example: 100, then 80, then 90
// gives total 100, then done 20, then total 110 with done still 20.
void LookupProgress::update(int outstanding, qint64 nowMs)
{
    // The clock is stored even while idle, so rate always measures up to the latest call.
    m_nowMs = nowMs;
    if (!m_active) {
        if (outstanding <= 0)
            return;
        m_active = true;
        m_total = outstanding;
        m_startMs = nowMs;
    } else if (outstanding <= 0) {
        m_active = false;
        m_total = 0;
        m_outstanding = 0;
        return;
    } else if (outstanding > m_outstanding) {
        m_total += outstanding - m_outstanding;
    }
    m_outstanding = outstanding;
}

double LookupProgress::rate() const
{
    const qint64 elapsed = m_nowMs - m_startMs;
    // With nothing done yet the rate stays 0, so secondsLeft stays -1 rather than dividing by
    // zero. Example: 30 done after 4000 ms gives 30 * 1000 / 4000 = 7.5 per second.
    if (!m_active || elapsed < 2000 || done() <= 0)
        return 0;
    return done() * 1000.0 / double(elapsed);
}

int LookupProgress::secondsLeft() const
{
    const double perSecond = rate();
    // Rounded to the nearest second: 90 outstanding at 7.5 per second gives 90 / 7.5 + 0.5 = 12.5,
    // which becomes 12.
    return perSecond > 0 ? int(m_outstanding / perSecond + 0.5) : -1;
}

QString LookupProgress::text() const
{
    if (!m_active)
        return {};
    QString text = QStringLiteral("%1 of %2 done").arg(done()).arg(m_total);
    const double perSecond = rate();
    if (perSecond <= 0)
        return text;
    // One decimal below 10 per second and none above, so 7.5 shows as "7.5/s" and 14.2 shows as
    // "14/s".
    text += QStringLiteral(", %1/s").arg(perSecond, 0, 'f', perSecond < 10 ? 1 : 0);
    const int left = secondsLeft();
    // Under a minute the time is given in seconds, and never below 1, so a time that rounds to 0
    // still reads "1 s". Under 90 minutes it is given in rounded minutes, otherwise in rounded
    // hours. Example: 125 s gives (125 + 30) / 60 = 2 min, and 5400 s gives (5400 + 1800) / 3600 =
    // 2 h.
    if (left < 60)
        text += QStringLiteral(", about %1 s left").arg(std::max(left, 1));
    else if (left < 5400)
        text += QStringLiteral(", about %1 min left").arg((left + 30) / 60);
    else
        text += QStringLiteral(", about %1 h left").arg((left + 1800) / 3600);
    return text;
}

namespace StatusText {

QString NamesCopied(int count)
{
    return count == 1 ? QStringLiteral("1 name copied to the clipboard")
                      : QStringLiteral("%1 names copied to the clipboard").arg(count);
}

QString NothingToAdd(bool availableOnly)
{
    return availableOnly ? QStringLiteral("No name in the Domain Finder was found available yet")
                         : QStringLiteral("Select the names to add first");
}

QString LookupRequest(const LookupRequestReport &r)
{
    // Each nonzero count adds one sentence, singular or plural. The sentences are joined with ". "
    // and get no final period, so all three counts at 0 give an empty text.
    QStringList parts;
    if (r.notDue > 0) {
        const QString rows = r.notDue == 1 ? QStringLiteral("1 row was") : QStringLiteral("%1 rows were").arg(r.notDue);
        parts << QStringLiteral("%1 checked within the last %2 minutes; use Whois Check Selected to check again")
                     .arg(rows)
                     .arg(r.intervalMinutes);
    }
    if (r.writeProtected > 0) {
        parts << (r.writeProtected == 1
                      ? QStringLiteral("1 row is write-protected and was not looked up")
                      : QStringLiteral("%1 rows are write-protected and were not looked up").arg(r.writeProtected));
    }
    if (r.alreadyQueued > 0) {
        parts << (r.alreadyQueued == 1 ? QStringLiteral("1 row is queued already")
                                       : QStringLiteral("%1 rows are queued already").arg(r.alreadyQueued));
    }
    return parts.join(QStringLiteral(". "));
}

QString LookupFailed(const QString &domain, const QString &reason)
{
    return reason.isEmpty() ? QStringLiteral("The whois lookup of %1 failed").arg(domain)
                            : QStringLiteral("The whois lookup of %1 failed: %2").arg(domain, reason);
}

QString Database(const LookupStatus &s)
{
    return s.hasDocument ? QStringLiteral("DB: Flat File") : QStringLiteral("DB: NA");
}

QString Total(const LookupStatus &s)
{
    return s.hasDocument ? QStringLiteral("Total: %1").arg(s.total) : QStringLiteral("Total: NA");
}

QString Display(const LookupStatus &s)
{
    return s.hasDocument ? QStringLiteral("Display: %1").arg(s.shown) : QStringLiteral("Display: NA");
}

QString Queue(const LookupStatus &s)
{
    return s.hasDocument ? QStringLiteral("Queue: %1").arg(s.queued) : QStringLiteral("Queue: NA");
}

QString Connections(const LookupStatus &s)
{
    // Paused takes over the pane only while a document is open; without one the connection counts
    // are still shown.
    if (s.hasDocument && s.paused)
        return QStringLiteral("Lookups Paused");
    return QStringLiteral("W:%1 D:%2 H:%3 P:%4").arg(s.whois).arg(s.dns).arg(s.http).arg(s.ping);
}

} // namespace StatusText

} // namespace quintor
