#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "lookup/domain_finder.h"

namespace quintor {

class CLookupEngine;
class CVelmarDoc;

// The Domain Finder's commands as the window and the command line both run them: each
// changes the list, keeps the lookup queue in step with it, marks the document modified
// and tells the views.

namespace FinderText {
inline const QString DeleteAllQuestion = QStringLiteral("This will delete all domains in the list.\n\nAre you sure?");
inline const QString CheckingTitle = QStringLiteral("Checking Domains");
} // namespace FinderText

// Check Selected / Check All: queues the names that are due; the number queued.
int CheckFinderNames(CLookupEngine &engine, const QStringList &names, const FinderCheckOptions &options = {});

// Each returns the number of names removed. Queued checks of names that are gone (and are
// not in the portfolio either) leave the queue with them.
int DeleteFinderRows(CVelmarDoc &doc, CLookupEngine *engine, const QList<int> &rows);
// Asks first (FinderText::DeleteAllQuestion) unless ask is false.
int DeleteAllFinderNames(CVelmarDoc &doc, CLookupEngine *engine, bool ask = true);
int DeleteAvailableFinderNames(CVelmarDoc &doc, CLookupEngine *engine);

// Drops the queued finder checks ("avail", and "whois" of names outside the portfolio) of
// names the finder no longer holds; the number dropped.
int DropOrphanedFinderChecks(CVelmarDoc &doc, CLookupEngine &engine);

} // namespace quintor
