#include "lookup/lookup_status.h"

#include "data/document.h"
#include "lookup/lookup_engine.h"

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
        s.total = finderMode ? doc->finder().size() : doc->domains().GetSize();
        s.shown = finderMode ? doc->finder().size() : static_cast<int>(doc->domains().displayList.size());
    }
    return s;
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
    if (s.hasDocument && s.paused)
        return QStringLiteral("Lookups Paused");
    return QStringLiteral("W:%1 D:%2 H:%3 P:%4").arg(s.whois).arg(s.dns).arg(s.http).arg(s.ping);
}

} // namespace StatusText

} // namespace quintor
