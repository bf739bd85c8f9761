#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quintor::test {

// A fresh settings root and data store path for one test; the process's settings trees are
// pointed at it for the object's lifetime, so no test touches the user's own profile.
// Writes a bootstrap without any RDAP service under the settings root configRoot: lookups
// then ask whois only, so that no test reaches a registry's RDAP server. A test that wants
// RDAP writes its own bootstrap pointing at a loopback server.
void WriteNoRdapBootstrap(const QString &configRoot);

class TempRoots
{
public:
    TempRoots();
    ~TempRoots();
    TempRoots(const TempRoots &) = delete;
    TempRoots &operator=(const TempRoots &) = delete;

    QString configRoot() const { return m_config.path(); }
    QString dataRoot() const { return m_data.path(); }
    // The folder that holds the settings files.
    QString settingsDir() const;
    bool isValid() const { return m_config.isValid() && m_data.isValid(); }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

} // namespace quintor::test
