#pragma once

#include <QString>
#include <QStringList>

namespace quintor {
class CDomainManagerData;
}

namespace quintor::test {

// A project saved in the data store through the document's own flow, with the given
// portfolio names and Domain Finder names; its project file, or empty on failure.
QString SaveProject(const QString &name, const QStringList &domains, const QStringList &finderNames = {});

// True when the table's rows stand in ascending serial-number order.
bool RowsInSidOrder(const CDomainManagerData &table);

} // namespace quintor::test
