/*
 * Serves whois over raw POSIX sockets. start opens a loopback listener and an accept thread, which
 * records each connection under the mutex and hands it to its own worker thread. A worker reads
 * the query, stores its bytes in that connection's record, waits out the answer delay, picks an
 * answer through answerFor and sends it as the current behaviour says. Behaviour, piece, delay and
 * stream settings are atomics read by the workers, while answers, the sequence and the connection
 * list sit behind m_mutex, so a test may change either while connections are served. The
 * destructor calls stop, which joins every thread.
 */
#include "whois_test_server.h"

#include "loopback_listener.h"

#include <QDateTime>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quintor::test {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Loops because send may write fewer bytes than asked. MSG_NOSIGNAL turns a peer that has gone
// away into an error instead of SIGPIPE, and EINTR just retries.
bool sendAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// A query is complete at its first LF; a web request at its blank line.
bool queryComplete(const QByteArray &q)
{
    // For example, "example.com\r\n" is complete at its LF, while "GET / HTTP/1.1\r\nHost: x\r\n"
    // still waits for the empty line.
    if (q.startsWith("GET ") || q.startsWith("POST "))
        return q.contains("\n\n") || q.contains("\r\n\r\n");
    return q.contains('\n');
}

} // namespace

WhoisTestServer::WhoisTestServer() = default;

WhoisTestServer::~WhoisTestServer()
{
    stop();
}

bool WhoisTestServer::start(quint16 port)
{
    // m_port is handed over as the third argument, and port() reads it afterwards, which matters
    // when port is 0.
    m_listenFd = OpenLoopbackListener(port, 128, m_port);
    if (m_listenFd < 0)
        return false;
    // Reset so that a server started again after stop accepts connections.
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void WhoisTestServer::stop()
{
    if (m_listenFd < 0)
        return;
    // The flag is set first; shutting the listening socket then makes the blocked accept4 fail,
    // and the loop ends.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    // Workers are joined only after the accept thread, because that thread is the only one adding
    // to m_workers, so the list no longer changes while it is walked.
    for (std::thread &t : m_workers) {
        if (t.joinable())
            t.join();
    }
    m_workers.clear();
}

void WhoisTestServer::setAnswer(const QByteArray &answer)
{
    QMutexLocker lock(&m_mutex);
    m_answer = answer;
}

void WhoisTestServer::setAnswerFor(const QByteArray &query, const QByteArray &answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(query, answer);
}

void WhoisTestServer::setPieces(int pieceSize, int pieceDelayMs)
{
    // A size of 0 or less becomes 1, since serve steps through the answer by this amount and 0
    // would never advance.
    m_pieceSize = pieceSize > 0 ? pieceSize : 1;
    m_pieceDelayMs = pieceDelayMs;
}

// Gives one entry per accepted connection, in the order they were accepted; an entry stays empty
// while its worker is still reading.
QList<QByteArray> WhoisTestServer::receivedQueries() const
{
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> out;
    for (const Connection &c : m_connections)
        out << c.received;
    return out;
}

QList<WhoisTestServer::Connection> WhoisTestServer::connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

int WhoisTestServer::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_connections.size());
}

void WhoisTestServer::setAnswerSequence(const QList<QByteArray> &answers)
{
    QMutexLocker lock(&m_mutex);
    m_sequence = answers;
}

QByteArray WhoisTestServer::answerFor(const QByteArray &query)
{
    // Line ends are trimmed only for the lookup in m_answers, so "example.com\r\n" finds the
    // answer set for "example.com".
    QByteArray key = query;
    while (key.endsWith('\n') || key.endsWith('\r'))
        key.chop(1);
    QMutexLocker lock(&m_mutex);
    // Sequence entries win over both other answers and are each used once, whatever the query;
    // with none left, a matching entry applies, else m_answer.
    if (!m_sequence.isEmpty())
        return m_sequence.takeFirst();
    const auto it = m_answers.constFind(key);
    return it != m_answers.constEnd() ? *it : m_answer;
}

void WhoisTestServer::acceptLoop()
{
    while (!m_stopping) {
        // SOCK_CLOEXEC keeps accepted sockets out of any child process the test starts.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // shut down
        }
        // The record is appended before the worker starts, and the worker addresses it by index;
        // that index stays valid because records are only ever appended here.
        int index;
        {
            QMutexLocker lock(&m_mutex);
            Connection c;
            c.acceptedMs = nowMs();
            m_connections << c;
            index = static_cast<int>(m_connections.size()) - 1;
        }
        // Raises m_maxConcurrent unless another thread already stored more. compare_exchange_weak
        // reloads seen on failure, so with now 3 and seen 2 it retries until it stores 3 or finds
        // 3 or more.
        const int now = ++m_concurrent;
        int seen = m_maxConcurrent.load();
        while (now > seen && !m_maxConcurrent.compare_exchange_weak(seen, now)) {
        }
        m_workers.emplace_back([this, fd, index] { serve(fd, index); });
    }
}

void WhoisTestServer::serve(int fd, int index)
{
    QByteArray query;
    char buf[4096];
    // Read the query: up to its end, or until the client stops sending for a while.
    while (!m_stopping && !queryComplete(query) && query.size() < 1024 * 1024) {
        // poll waits at most 2000 ms; a timeout, an error or a close ends the read with whatever
        // arrived, and 1 MiB caps the query.
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, 2000);
        if (rc <= 0)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        query.append(buf, n);
    }
    {
        QMutexLocker lock(&m_mutex);
        // Stored even when empty or cut short, so every accepted connection shows what it sent.
        m_connections[index].received = query;
    }

    const int delay = m_answerDelayMs.load();
    // Slept in 10 ms steps so stop is not held for the whole delay; 95 ms gives ten steps, 100 ms
    // in all.
    for (int waited = 0; waited < delay && !m_stopping; waited += 10)
        sleepMs(10);

    const QByteArray answer = answerFor(query);
    switch (m_behaviour.load()) {
    case Behaviour::Answer:
        sendAll(fd, answer.constData(), answer.size());
        break;
    case Behaviour::Pieces: {
        const int size = m_pieceSize.load();
        // For example, a 40-byte answer with size 16 goes out as 16, 16 and 8 bytes, with the
        // piece delay after the first two only.
        for (qsizetype at = 0; at < answer.size() && !m_stopping; at += size) {
            if (!sendAll(fd, answer.constData() + at, std::min<qsizetype>(size, answer.size() - at)))
                break;
            if (at + size < answer.size())
                sleepMs(m_pieceDelayMs.load());
        }
        break;
    }
    case Behaviour::CloseWithoutAnswer:
        break;
    case Behaviour::ResetMidAnswer: {
        // Half of the answer, rounded down.
        sendAll(fd, answer.constData(), answer.size() / 2);
        sleepMs(50); // let the half arrive before the reset
        // SO_LINGER on with a zero timeout makes close send a reset instead of an orderly end;
        // this case therefore closes and records by itself and returns before the shutdown below.
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        const qint64 ended = nowMs();
        ::close(fd);
        --m_concurrent;
        QMutexLocker lock(&m_mutex);
        m_connections[index].closedMs = ended;
        return;
    }
    case Behaviour::Silent:
        // Hold the connection until the client gives up or the server stops.
        while (!m_stopping) {
            // Polls in 50 ms steps to notice m_stopping; the bytes read are thrown away, and a
            // read of 0 or an error means the client closed.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                if (::recv(fd, buf, sizeof buf, 0) <= 0)
                    break;
            }
        }
        break;
    case Behaviour::Stream: {
        QByteArray filler;
        for (int i = 0; i < 256; ++i)
            filler += "Streaming line that never ends the answer.........................\r\n";
        // m_streamed is shared by all connections, so the limit caps the total, and it is checked
        // before each block, so the count may pass it by one block.
        while (!m_stopping && m_streamed.load() < m_streamLimit.load()) {
            if (!sendAll(fd, filler.constData(), filler.size()))
                break;
            m_streamed += filler.size();
        }
        break;
    }
    }
    // Counted out, and its end read off the clock, before the client can see the close: a client
    // that starts its next query on the end of this one must not find it still counted, and a
    // thread held up after the close must not make the gap to the next one look short.
    --m_concurrent;
    const qint64 ended = nowMs();
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    QMutexLocker lock(&m_mutex);
    // Written under the mutex because connections() may copy the list at the same time.
    m_connections[index].closedMs = ended;
}

} // namespace quintor::test
