/*
 * Gives each test its own settings root and data path. The constructor points the settings tree
 * and the QUINTOR_CONFIG_HOME and QUINTOR_DATA_HOME variables at two temporary folders, writes a
 * bootstrap without RDAP services and resets the clock. The destructor clears all three and resets
 * the clock again.
 */
#include "temp_roots.h"

#include "platform/clock.h"
#include "platform/settings_tree.h"

#include <QDir>
#include <QFile>

namespace quintor::test {

TempRoots::TempRoots()
{
    setConfigRoot(m_config.path());
    qputenv("QUINTOR_CONFIG_HOME", m_config.path().toLocal8Bit());
    qputenv("QUINTOR_DATA_HOME", m_data.path().toLocal8Bit());
    WriteNoRdapBootstrap(m_config.path());
    Clock::reset();
}

void WriteNoRdapBootstrap(const QString &configRoot)
{
    const QString dir = configRoot + QStringLiteral("/") + QLatin1String(kCompanyKey);
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/RDAP Bootstrap.json"));
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(R"({"version": "1.0", "services": []})");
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
