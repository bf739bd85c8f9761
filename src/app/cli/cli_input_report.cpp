// How quintor-cli tells what the input rules did with the names it was given.

#include "app/cli/cli_input_report.h"

#include "app/cli/cli.h"
#include "net/net_text.h"

#include <QJsonArray>

namespace quintor::cli {

// The names kept in refusedNames are printed with PrintableText and the limit 200. When the
// refused count is larger than the names kept, one more line gives the difference. The reduced
// names follow in the same way.
void printRefusedNames(const AddNamesResult &result)
{
    for (const RefusedName &r : result.refusedNames)
        printErr(QStringLiteral("quintor-cli: refused ") + PrintableText(r.name, 200) + QStringLiteral(": ") + r.reason);
    if (result.refused > result.refusedNames.size())
        printErr(QStringLiteral("quintor-cli: ") + InputText::MoreRefused.arg(result.refused - result.refusedNames.size()));
    for (const RefusedName &r : result.reducedNames)
        printErr(QStringLiteral("quintor-cli: ") + PrintableText(r.name, 200) + QStringLiteral(": ") + r.reason);
    if (result.reduced > result.reducedNames.size())
        printErr(QStringLiteral("quintor-cli: ") + InputText::MoreReduced.arg(result.reduced - result.reducedNames.size()));
}

void printAddReport(const AddNamesResult &result)
{
    printErr(QStringLiteral("quintor-cli: ") + AddNamesSummary(result));
    printRefusedNames(result);
}

// Besides the fields named in the header, the object carries the reduced count, the reduced names
// and the result's cancelled flag under "stopped". Names here go through PrintableText without the
// 200 limit used on stderr.
QJsonObject addReportJson(const AddNamesResult &result)
{
    QJsonArray refused;
    for (const RefusedName &r : result.refusedNames) {
        // Escaped here too: the output may well end up on a terminal.
        refused.append(QJsonObject{{QStringLiteral("name"), PrintableText(r.name)}, {QStringLiteral("reason"), r.reason}});
    }
    QJsonArray reduced;
    for (const RefusedName &r : result.reducedNames)
        reduced.append(QJsonObject{{QStringLiteral("name"), PrintableText(r.name)}, {QStringLiteral("reason"), r.reason}});
    return QJsonObject{{QStringLiteral("added"), result.added},
                       {QStringLiteral("duplicates"), result.duplicates},
                       {QStringLiteral("refused"), result.refused},
                       {QStringLiteral("refused_names"), refused},
                       {QStringLiteral("reduced"), result.reduced},
                       {QStringLiteral("reduced_names"), reduced},
                       {QStringLiteral("stopped"), result.cancelled}};
}

} // namespace quintor::cli
