#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "data/finder_list.h"

namespace quintor {

class CLookupQueue;

// What a Domain Finder check queues, decided in one place for the window and the CLI.
struct FinderCheckOptions
{
    // Ask the registry's whois server instead of the quick DNS pre-check.
    bool fullWhois = false;
    // Check names even when they were looked up within the "Lookup Interval".
    bool recheck = false;
};

// Whether the finder's name is due for a lookup: the record exists and its lookup time is
// missing, not a date from 1971 to 2049, or at least interval minutes old.
bool IsFinderLookupDue(const CDomainFinderData &finder, const QString &name, int intervalMinutes);

// The settings a finder check reads, read once for a batch: "Lookup Interval" and
// "Minimize Whois Lookups".
class FinderCheckPolicy
{
public:
    explicit FinderCheckPolicy(const FinderCheckOptions &options = {});

    // Queues the check of one name when it is due: an availability check ("avail",
    // parameter "dns") while "Minimize Whois Lookups" is on and no full whois was asked
    // for, otherwise a full whois ("whois", "auto", always at the back). True when an item
    // was queued (or was already there). Whether a project is open is the caller's test.
    bool Queue(const CDomainFinderData &finder, const QString &name, bool front, CLookupQueue &queue) const;

private:
    int m_interval = 0;
    bool m_availabilityCheck = true;
};

// Queues the check of many names (Check All); the number queued. progress, when given, is
// told the position after each name and stops the loop by returning false.
int QueueFinderLookups(const CDomainFinderData &finder, const QStringList &names, bool front, CLookupQueue &queue,
                       const FinderCheckOptions &options = {}, const std::function<bool(int)> &progress = {});

} // namespace quintor
