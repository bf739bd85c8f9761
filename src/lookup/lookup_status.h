#pragma once

#include <QString>

namespace quintor {

class CLookupEngine;
class CVelmarDoc;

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
} // namespace StatusText

} // namespace quintor
