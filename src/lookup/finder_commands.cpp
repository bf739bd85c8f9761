/*
 * Carries out Domain Finder commands on the document and the lookup queue: checking names,
 * deleting rows, all names or the available ones. Each deletion runs through deleteFromFinder,
 * which edits the finder list in one edit and, when an engine is given, removes queued checks left
 * without a name.
 */
#include "lookup/finder_commands.h"

#include "data/document.h"
#include "lookup/lookup_engine.h"
#include "platform/log.h"
#include "platform/prompt.h"

#include <functional>

namespace quintor {

namespace {

// Runs remove on the finder list in one edit; the queued checks of the names it removed go too.
int deleteFromFinder(CVelmarDoc &doc, CLookupEngine *engine, const std::function<int(CDomainFinderData &)> &remove)
{
    CVelmarDoc::Edit edit = doc.edit();
    const int removed = remove(edit.finder());
    // When nothing was removed, the edit is marked unchanged and the queue is left untouched.
    if (removed <= 0) {
        edit.setUnchanged();
        return 0;
    }
    if (engine)
        DropOrphanedFinderChecks(doc, *engine);
    return removed;
}

} // namespace

int CheckFinderNames(CLookupEngine &engine, const QStringList &names, const FinderCheckOptions &options)
{
    return engine.QueueFinderLookups(names, options);
}

int DropOrphanedFinderChecks(CVelmarDoc &doc, CLookupEngine &engine)
{
    // The predicate returns true for an item to remove. Only avail and whois items, compared
    // ignoring case, are candidates. Items whose name is still in the finder list stay.
    const int dropped = engine.RemoveQueuedItems([&doc](QStringView kind, QStringView domain) {
        const bool avail = kind.compare(LookupKind::Avail, Qt::CaseInsensitive) == 0;
        if (!avail && kind.compare(LookupKind::Whois, Qt::CaseInsensitive) != 0)
            return false;
        const QString name = domain.toString();
        if (doc.finder().FindRecord(name) >= 0)
            return false;
        // An orphaned whois item is kept while the domain list still has that name. An orphaned
        // avail item always goes.
        return avail || doc.domains().FindDomainRow(name) < 0;
    });
    if (dropped > 0)
        qCDebug(lcLookup) << "dropped" << dropped << "queued checks of deleted names";
    return dropped;
}

int DeleteFinderRows(CVelmarDoc &doc, CLookupEngine *engine, const QList<int> &rows)
{
    return deleteFromFinder(doc, engine, [&rows](CDomainFinderData &finder) { return finder.DeleteSelected(rows); });
}

int DeleteAllFinderNames(CVelmarDoc &doc, CLookupEngine *engine, bool ask)
{
    // Only an explicit Yes proceeds. Any other answer deletes nothing and returns 0.
    if (ask && askQuestion(FinderText::DeleteAllQuestion, Prompt::YesNo) != Prompt::Yes)
        return 0;
    return deleteFromFinder(doc, engine, [](CDomainFinderData &finder) { return finder.DeleteAll(); });
}

int DeleteAvailableFinderNames(CVelmarDoc &doc, CLookupEngine *engine)
{
    return deleteFromFinder(doc, engine, [](CDomainFinderData &finder) { return finder.DeleteAvailable(); });
}

} // namespace quintor
