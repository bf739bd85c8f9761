/*
 * Registers the subsystem logging categories, shown from info level up, and a switch that turns on
 * debug output for all of them at once.
 */
#include "platform/log.h"

Q_LOGGING_CATEGORY(lcWhois, "quintor.whois", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLookup, "quintor.lookup", QtInfoMsg)
Q_LOGGING_CATEGORY(lcData, "quintor.data", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "quintor.settings", QtInfoMsg)

namespace quintor {

void setVerboseLogging(bool on)
{
    QLoggingCategory::setFilterRules(on ? QStringLiteral("quintor.*.debug=true") : QString());
}

} // namespace quintor
