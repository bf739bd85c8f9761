#include "lookup/finder_commands.h"

#include "data/document.h"
#include "lookup/lookup_engine.h"
#include "platform/log.h"
#include "platform/prompt.h"

namespace quintor {

namespace {

int afterDelete(CVelmarDoc &doc, CLookupEngine *engine, int removed)
{
    if (removed <= 0)
        return 0;
    if (engine)
        DropOrphanedFinderChecks(doc, *engine);
    doc.setModified();
    emit doc.updated(CVelmarDoc::HintAll);
    return removed;
}

} // namespace

int CheckFinderNames(CLookupEngine &engine, const QStringList &names, const FinderCheckOptions &options)
{
    return engine.QueueFinderLookups(names, options);
}

int DropOrphanedFinderChecks(CVelmarDoc &doc, CLookupEngine &engine)
{
    const int dropped = engine.queue.RemoveItems([&doc](QStringView kind, QStringView domain) {
        const bool avail = kind.compare(LookupKind::Avail, Qt::CaseInsensitive) == 0;
        if (!avail && kind.compare(LookupKind::Whois, Qt::CaseInsensitive) != 0)
            return false;
        const QString name = domain.toString();
        if (doc.finder.FindRecord(name) >= 0)
            return false;
        return avail || doc.domains.FindDomainRow(name) < 0;
    });
    if (dropped > 0)
        qCDebug(lcLookup) << "dropped" << dropped << "queued checks of deleted names";
    return dropped;
}

int DeleteFinderRows(CVelmarDoc &doc, CLookupEngine *engine, const QList<int> &rows)
{
    return afterDelete(doc, engine, doc.finder.DeleteSelected(rows));
}

int DeleteAllFinderNames(CVelmarDoc &doc, CLookupEngine *engine, bool ask)
{
    if (ask && askQuestion(FinderText::DeleteAllQuestion, Prompt::YesNoCancel) != Prompt::Yes)
        return 0;
    return afterDelete(doc, engine, doc.finder.DeleteAll());
}

int DeleteAvailableFinderNames(CVelmarDoc &doc, CLookupEngine *engine)
{
    return afterDelete(doc, engine, doc.finder.DeleteAvailable());
}

} // namespace quintor
