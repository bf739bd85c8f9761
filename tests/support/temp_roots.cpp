#include "temp_roots.h"

#include "platform/clock.h"
#include "platform/settings_tree.h"

namespace quintor::test {

TempRoots::TempRoots()
{
    setConfigRoot(m_config.path());
    qputenv("QUINTOR_CONFIG_HOME", m_config.path().toLocal8Bit());
    qputenv("QUINTOR_DATA_HOME", m_data.path().toLocal8Bit());
    Clock::reset();
}

TempRoots::~TempRoots()
{
    setConfigRoot(QString());
    qunsetenv("QUINTOR_CONFIG_HOME");
    qunsetenv("QUINTOR_DATA_HOME");
    Clock::reset();
}

QString TempRoots::settingsDir() const
{
    return m_config.path() + QStringLiteral("/") + QLatin1String(kCompanyKey);
}

} // namespace quintor::test
