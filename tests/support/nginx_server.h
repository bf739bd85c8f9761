#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace quintor::test {

// A real nginx on a free loopback port, run from a temporary prefix with its own
// configuration and stopped by its PID. It is meant to be reached as the HTTP proxy
// (http_proxy=proxyUrl()): it then serves http://NAME/ and http://www.NAME/ from the
// docroot folder NAME/, whatever the name, so that tests have as many web sites as they like
// without any of them resolving.
//
// Files, locations and server blocks are added before start(). In the texts of
// addLocation() and addServer(), @PORT@ and @DOCROOT@ stand for the port and the docroot.
class NginxServer
{
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // False, with a reason, when the nginx binary cannot be found.
    bool available() const { return !m_binary.isEmpty(); }
    QString unavailableReason() const { return m_reason; }

    // A file of site (e.g. "site1.test") at path (e.g. "index.html"); its folders are made.
    bool addFile(const QString &site, const QString &path, const QByteArray &content);
    // A file of size bytes that takes no room on the disk (a hole).
    bool addSparseFile(const QString &site, const QString &path, qint64 size);
    // A location block (whole text, "location ... { ... }") of the server of every site.
    void addLocation(const QString &text);
    // The inside of a server block of its own (server_name and locations); the listen line
    // is added.
    void addServer(const QString &text);

    // Starts nginx and waits until it accepts connections. False, with a reason, when it cannot.
    bool start();
    void stop();
    bool isRunning() const { return m_pid > 0; }

    quint16 port() const { return m_port; }
    QString proxyUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_port); }
    QString docroot() const;
    // Why the server is unavailable or did not start (with nginx's own words if any).
    QString errorString() const { return m_reason; }
    // The request lines nginx logged so far, one per request.
    QStringList requestLog() const;

private:
    bool startOnce(quint16 port);
    bool waitUntilAccepting();
    bool childExited();
    QString logText() const;
    QString expand(const QString &text, quint16 port) const;

    QString m_binary;
    QString m_reason;
    QStringList m_locations;
    QStringList m_servers;
    QTemporaryDir m_prefix;
    pid_t m_pid = -1;
    quint16 m_port = 0;
};

// Gives up a test whose nginx is missing: skipped on a developer's machine, failed under
// CI=true, where every test server must be present. A server that is present but does not
// start always fails.
#define QUINTOR_REQUIRE_NGINX(server)                                                                                  \
    do {                                                                                                               \
        if (!(server).available()) {                                                                                   \
            if (qgetenv("CI") == "true")                                                                               \
                QFAIL(qPrintable((server).unavailableReason()));                                                       \
            QSKIP(qPrintable((server).unavailableReason()));                                                           \
        }                                                                                                              \
        if (!(server).isRunning() && !(server).start())                                                                \
            QFAIL(qPrintable((server).errorString()));                                                                 \
    } while (false)

} // namespace quintor::test
