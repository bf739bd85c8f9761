/*
 * Decides whether a Domain Finder name needs a lookup and queues the kind of check the settings
 * ask for. FinderCheckPolicy reads the lookup interval and the minimize setting once for a batch.
 * Its Queue asks IsFinderLookupDue, then adds either an availability check or a full whois to the
 * lookup queue. QueueFinderLookups applies one policy to each name in turn.
 */
#include "lookup/domain_finder.h"

#include "lookup/lookup_queue.h"
#include "lookup/relookup.h"
#include "platform/clock.h"
#include "platform/ole_date.h"
#include "platform/settings_keys.h"
#include "whois/whois_date.h"

#include <QDateTime>

namespace quintor {

namespace {

const QString kDnsServerParam = QStringLiteral("dns");
const QString kAutoServerParam = QStringLiteral("auto");

} // namespace

bool IsFinderLookupDue(const CDomainFinderData &finder, const QString &name, int intervalMinutes)
{
    const int index = finder.FindRecord(name);
    // A name with no finder record is never due.
    if (index < 0)
        return false;
    if (intervalMinutes > 0) {
        bool present = false;
        const qint32 seconds = finder.LookedUpSeconds(index, &present);
        // A stored time counts only when present and plausible. It blocks the lookup until
        // interval minutes have passed: looked up at T with an interval of 60, the name is not due
        // before T + 3,600,000 ms.
        if (present && IsPlausibleDate(OleDateTime::fromDateTime(QDateTime::fromSecsSinceEpoch(seconds))) &&
            qint64(seconds) * 1000 + qint64(intervalMinutes) * 60000 > Clock::currentMSecsSinceEpoch())
            return false;
    }
    return true;
}

FinderCheckPolicy::FinderCheckPolicy(const FinderCheckOptions &options)
    : m_interval(options.recheck ? 0 : LookupIntervalMinutes()),
      m_availabilityCheck(!options.fullWhois && Setting::MinimizeWhoisLookups.isOn())
{
}

bool FinderCheckPolicy::Queue(const CDomainFinderData &finder, const QString &name, bool front,
                              CLookupQueue &queue) const
{
    if (!IsFinderLookupDue(finder, name, m_interval))
        return false;
    if (m_availabilityCheck)
        return queue.AddToLookupQueue(LookupKind::Avail, name, kDnsServerParam, front);
    // A full whois always goes to the back of the queue, whatever front says.
    return queue.AddToLookupQueue(LookupKind::Whois, name, kAutoServerParam, false);
}

int QueueFinderLookups(const CDomainFinderData &finder, const QStringList &names, bool front, CLookupQueue &queue,
                       const FinderCheckOptions &options, const std::function<bool(int)> &progress)
{
    queue.reserve(queue.size() + static_cast<int>(names.size()));
    const FinderCheckPolicy policy(options);
    int queued = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (policy.Queue(finder, names.at(i), front, queue))
            ++queued;
        // progress receives the count done so far (1 for the first name), and returning false
        // stops after that name.
        if (progress && !progress(static_cast<int>(i + 1)))
            break;
    }
    return queued;
}

} // namespace quintor
