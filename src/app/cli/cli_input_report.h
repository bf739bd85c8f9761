#pragma once

#include "names/domain_input.h"

#include <QJsonObject>

namespace quintor::cli {

// Every refused name on stderr, one line each, hidden characters escaped.
void printRefusedNames(const AddNamesResult &result);
// The one-line summary of an add or import on stderr, then the refused names.
void printAddReport(const AddNamesResult &result);
// The same as an object: added, duplicates, refused (count) and refused_names (name, reason).
QJsonObject addReportJson(const AddNamesResult &result);

} // namespace quintor::cli
