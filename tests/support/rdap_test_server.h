#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace quintor::test {

// An HTTP server on a loopback port that answers RDAP queries with canned answers, one per
// path; any other path gets 404. It records the request head of every query. Started and
// stopped by the test.
class RdapTestServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders; // whole header lines, each ending with CR LF
    };

    RdapTestServer() = default;
    ~RdapTestServer();
    RdapTestServer(const RdapTestServer &) = delete;
    RdapTestServer &operator=(const RdapTestServer &) = delete;

    bool start();
    void stop();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT/rdap/": the base URL a bootstrap names for the test's TLDs.
    QString baseUrl() const;

    // path: as requested, e.g. "/rdap/domain/taken.test".
    void setAnswer(const QByteArray &path, const Answer &answer);
    // The request heads received, in order.
    QList<QByteArray> requests() const;

private:
    void acceptLoop();
    void serve(int fd);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::vector<std::thread> m_workers;
    mutable QMutex m_mutex;
    QHash<QByteArray, Answer> m_answers;
    QList<QByteArray> m_requests;
};

// A bootstrap file naming base for every TLD of tlds.
QByteArray RdapBootstrapFor(const QStringList &tlds, const QString &base);

// A domain object as a registry sends it.
QByteArray RdapDomainJson(const QString &name);

// data in the gzip format (RFC 1952), as a body sent with "Content-Encoding: gzip".
QByteArray GzipOf(const QByteArray &data);

} // namespace quintor::test
