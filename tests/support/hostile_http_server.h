#pragma once

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <thread>
#include <vector>

namespace quintor::test {

// A web server on a loopback port that misbehaves in one chosen way, for the failures no
// real server shows on request. Every connection gets the same treatment after the request
// head has arrived. Started and stopped by the test.
class HostileHttpServer
{
public:
    enum class Mode {
        Silent,  // accepts, reads, says nothing and keeps the connection open
        Canned,  // sends answer() as it is and closes
        Stalled, // sends answer() and then says nothing more, keeping the connection open
        Endless, // sends answer() as the head, then body bytes until the client goes
        Reset,   // sends answer(), lets the client read it, then resets the connection (RST)
        Drip,    // sends answer() as the head, then one body byte every 100 ms until the client goes
    };

    explicit HostileHttpServer(Mode mode, QByteArray answer = {});
    ~HostileHttpServer();
    HostileHttpServer(const HostileHttpServer &) = delete;
    HostileHttpServer &operator=(const HostileHttpServer &) = delete;

    bool start();
    void stop();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;
    // Connections accepted so far.
    int connections() const { return m_connections.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    Mode m_mode;
    QByteArray m_answer;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptThread;
    QMutex m_mutex;
    std::vector<std::thread> m_workers;
    std::vector<int> m_clientFds;
};

} // namespace quintor::test
