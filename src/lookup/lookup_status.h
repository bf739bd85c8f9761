#pragma once

#include <QString>

namespace quintor {

class CLookupEngine;
class CVelmarDoc;
struct LookupRequestReport;

// What the status bar and the command line's progress line show, taken from the engine and
// the document in one place.
struct LookupStatus
{
    QString message; // "Ready" or "N lookups in progress", and why alerts did not go out"
    int queued = 0;
    int whois = 0;
    // Running DNS, HTTP and ping jobs.
    int dns = 0;
    int http = 0;
    int ping = 0;
    bool paused = false;
    bool hasDocument = false;
    int total = 0; // rows of the list shown (the finder's in finder mode)
    int shown = 0; // of them on display
};

// How far a run of lookups has come: a run starts when work appears in an idle engine and
// ends when nothing is queued or running. Work added during a run adds to its total. Fed
// with the outstanding count (queued + running) and a monotonic clock in milliseconds.
class LookupProgress
{
public:
    void update(int outstanding, qint64 nowMs);
    bool active() const { return m_active; }
    int done() const { return m_total - m_outstanding; }
    int total() const { return m_total; }
    // Lookups per second since the run began; 0 until two seconds have passed.
    double rate() const;
    // Seconds until the run ends at the present rate; -1 while the rate is unknown.
    int secondsLeft() const;
    // "120 of 1000 done, 14.2/s, about 1 min left"; empty outside a run.
    QString text() const;

private:
    bool m_active = false;
    int m_total = 0;
    int m_outstanding = 0;
    qint64 m_startMs = 0;
    qint64 m_nowMs = 0;
};

// finderMode: the counts are the Domain Finder's, otherwise the Domain Manager's.
LookupStatus CurrentLookupStatus(const CLookupEngine &engine, const CVelmarDoc *doc, bool finderMode);

namespace StatusText {
// The status bar panes: "DB: Flat File", "Total: N", "Display: N", "Queue: N" and the
// connection counts "W:n D:n H:n P:n" (or "Lookups Paused"); NA without a document.
QString Database(const LookupStatus &s);
QString Total(const LookupStatus &s);
QString Display(const LookupStatus &s);
QString Queue(const LookupStatus &s);
QString Connections(const LookupStatus &s);
// A passing note in the message pane after a command: "3 names copied to the clipboard".
QString NamesCopied(int count);
QString NothingToAdd(bool availableOnly);
// The rows a lookup command left out and why ("3 rows were checked within the last 1440
// minutes; ..."); empty when every row was queued.
QString LookupRequest(const LookupRequestReport &report);
// A whois lookup of a portfolio row that failed after its retries.
QString LookupFailed(const QString &domain, const QString &reason);
} // namespace StatusText

} // namespace quintor
