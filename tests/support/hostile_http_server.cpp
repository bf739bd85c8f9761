/*
 * Runs a loopback HTTP server whose connections each get one scripted misbehaviour. start binds a
 * system-picked port and launches an accept thread, which gives each accepted socket a worker
 * thread that reads the request head and then acts by mode. m_mutex guards the worker list and the
 * open client sockets. stop shuts those sockets down to wake workers blocked in recv or send.
 * m_stopping ends the poll loops, which check it at least every 100 ms.
 */
#include "hostile_http_server.h"

#include "loopback_listener.h"

#include <QString>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quintor::test {

HostileHttpServer::HostileHttpServer(Mode mode, QByteArray answer) : m_mode(mode), m_answer(std::move(answer)) {}

HostileHttpServer::~HostileHttpServer()
{
    stop();
}

QString HostileHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port);
}

bool HostileHttpServer::start()
{
    m_listenFd = OpenLoopbackListener(0, 64, m_port);
    if (m_listenFd < 0)
        return false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void HostileHttpServer::stop()
{
    if (m_listenFd < 0)
        return;
    // stop first ends the accept thread, so no worker is added while the list is walked. It then
    // shuts client sockets down to free workers blocked in send, as an Endless worker facing a
    // client that stopped reading is. Only then does it join them.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        QMutexLocker lock(&m_mutex);
        for (int fd : m_clientFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto &w : m_workers) {
        if (w.joinable())
            w.join();
    }
    m_workers.clear();
    ::close(m_listenFd);
    m_listenFd = -1;
}

void HostileHttpServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        QMutexLocker lock(&m_mutex);
        m_clientFds.push_back(fd);
        m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

void HostileHttpServer::serve(int fd)
{
    // The request head, so that the client is past sending when the answer comes.
    QByteArray head;
    char buf[4096];
    while (!m_stopping && !head.contains("\r\n\r\n")) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        head.append(buf, n);
    }
    switch (m_mode) {
    case Mode::Stalled:
        ::send(fd, m_answer.constData(), static_cast<size_t>(m_answer.size()), MSG_NOSIGNAL);
        // Stalled shares Silent's wait once its answer is out.
        [[fallthrough]];
    case Mode::Silent:
        while (!m_stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0)
                break; // the client gave up
        }
        break;
    case Mode::Canned:
        ::send(fd, m_answer.constData(), static_cast<size_t>(m_answer.size()), MSG_NOSIGNAL);
        break;
    case Mode::Reset: {
        ::send(fd, m_answer.constData(), static_cast<size_t>(m_answer.size()), MSG_NOSIGNAL);
        // A moment for the bytes to reach the client before the reset, which would drop them.
        ::poll(nullptr, 0, 300);
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        QMutexLocker lock(&m_mutex);
        // Taken off the list under the lock before closing, so stop never shuts down this fd
        // number after it was closed and perhaps reused.
        std::erase(m_clientFds, fd);
        ::close(fd); // with a zero linger time: RST instead of FIN
        return;
    }
    case Mode::Drip:
        ::send(fd, m_answer.constData(), static_cast<size_t>(m_answer.size()), MSG_NOSIGNAL);
        // MSG_NOSIGNAL turns a send to a departed client into an error instead of SIGPIPE, and
        // that error ends the drip.
        while (!m_stopping && ::send(fd, " ", 1, MSG_NOSIGNAL) == 1)
            ::poll(nullptr, 0, 100);
        break;
    case Mode::Endless: {
        ::send(fd, m_answer.constData(), static_cast<size_t>(m_answer.size()), MSG_NOSIGNAL);
        const QByteArray block(16384, 'x');
        while (!m_stopping) {
            if (::send(fd, block.constData(), static_cast<size_t>(block.size()), MSG_NOSIGNAL) < 0)
                break;
        }
        break;
    }
    }
    ::shutdown(fd, SHUT_RDWR);
    QMutexLocker lock(&m_mutex);
    std::erase(m_clientFds, fd);
    ::close(fd);
}

} // namespace quintor::test
