/*
 * Builds a saved project through the document's normal create, edit and save calls, and checks the
 * row order of a domain table.
 */
#include "project_fixtures.h"

#include "data/document.h"

namespace quintor::test {

QString SaveProject(const QString &name, const QStringList &domains, const QStringList &finderNames)
{
    CVelmarDoc doc;
    if (!doc.NewProject(name))
        return QString();
    {
        // The braces end the edit's lifetime before the save below.
        CVelmarDoc::Edit edit = doc.edit();
        edit.domains().BeginAddDomains();
        for (const QString &domain : domains)
            edit.domains().AddDomain(domain);
        edit.domains().EndAddDomains();
        edit.finder().BeginInsertNames();
        for (const QString &finderName : finderNames)
            edit.finder().InsertName(finderName);
        edit.finder().EndInsertNames();
    }
    if (doc.SaveProject() != CVelmarDoc::SaveResult::Saved)
        return QString();
    return doc.pathName();
}

bool RowsInSidOrder(const CDomainManagerData &table)
{
    // The comparison is strict, so sids 3, 5, 5 fail at r = 2; a table with zero or one row
    // passes.
    for (int r = 1; r < table.GetSize(); ++r) {
        if (table.SidOfRow(r - 1) >= table.SidOfRow(r))
            return false;
    }
    return true;
}

} // namespace quintor::test
