#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace quintor::test {

// A dnsmasq name server on a free loopback port for tests. It answers only from the records
// given here (names under "test" it does not know are NXDOMAIN; it never asks upstream).
// Records are added before start(); the server runs from a temporary prefix and is stopped
// by its PID.
class DnsmasqServer
{
public:
    DnsmasqServer();
    ~DnsmasqServer();
    DnsmasqServer(const DnsmasqServer &) = delete;
    DnsmasqServer &operator=(const DnsmasqServer &) = delete;

    // False, with a reason, when the dnsmasq binary cannot be found.
    bool available() const { return !m_binary.isEmpty(); }
    QString unavailableReason() const { return m_reason; }

    // name and every name below it resolve to ip.
    void addAddress(const QString &name, const QString &ip);
    // Every name under zone (and zone itself) resolves to ip.
    void addWildcard(const QString &zone, const QString &ip) { addAddress(zone, ip); }
    // Exactly name resolves to ip (IPv4 or IPv6); an IPv4 record also gives the reverse name.
    void addHostRecord(const QString &name, const QString &ip);
    void addCname(const QString &alias, const QString &target);
    void addMx(const QString &domain, const QString &host, int preference);
    // The reverse name of an IPv4 address.
    void addPtr(const QString &ip, const QString &name);
    void addTxt(const QString &name, const QString &text);
    // Any other configuration line.
    void addConfigLine(const QString &line);

    // Starts dnsmasq and waits until it answers. False, with a reason, when it cannot.
    bool start();
    void stop();
    bool isRunning() const { return m_pid > 0; }

    quint16 port() const { return m_port; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }
    // Why the server is unavailable or did not start (with dnsmasq's own words if any).
    QString errorString() const { return m_reason; }

private:
    bool startOnce(quint16 port);
    bool waitUntilAnswering();
    bool childExited();
    QString logText() const;

    QString m_binary;
    QString m_reason;
    QStringList m_records;
    QTemporaryDir m_prefix;
    pid_t m_pid = -1;
    quint16 m_port = 0;
};

// Gives up a test whose dnsmasq is missing: skipped on a developer's machine, failed under
// CI=true, where every test server must be present. A server that is present but does not
// start always fails.
#define QUINTOR_REQUIRE_DNSMASQ(server)                                                                                \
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
