/*
 * Saves, clears and later restores the proxy environment variables of one test. The constructor
 * records each listed variable's value and whether it was set, then unsets all of them. It sets
 * http_proxy and no_proxy only when they are given non-empty. The destructor puts each variable
 * back, or unsets it.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quintor::test {

// The proxy environment of one test; the old one comes back afterwards.
class ProxyEnvironment
{
public:
    ProxyEnvironment(const QString &httpProxy, const QString &noProxy = QString())
    {
        for (const char *name : kNames) {
            // wasSet tells a variable that was set to an empty value apart from one that was
            // unset.
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        if (!httpProxy.isEmpty())
            qputenv("http_proxy", httpProxy.toLatin1());
        if (!noProxy.isEmpty())
            qputenv("no_proxy", noProxy.toLatin1());
    }
    ~ProxyEnvironment()
    {
        for (const auto &s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    static constexpr const char *kNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                             "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

} // namespace quintor::test
