#pragma once

#include <QLoggingCategory>

// One logging category per subsystem. Debug output is off unless asked for (the CLI's
// --verbose, or QT_LOGGING_RULES="quintor.*.debug=true"); warnings are on.
Q_DECLARE_LOGGING_CATEGORY(lcWhois)
Q_DECLARE_LOGGING_CATEGORY(lcLookup)
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace quintor {

// Turns the debug messages of every category on (or back off).
void setVerboseLogging(bool on);

} // namespace quintor
