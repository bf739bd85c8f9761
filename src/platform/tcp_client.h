#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>

namespace quintor {

// Lets another thread end a blocking connect, send or receive: cancel() shuts the socket
// down, which wakes the blocked call, and makes later connects fail at once.
class CancelToken
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class TcpSocket;
    bool attach(int fd); // false when already cancelled
    void detach();

    QMutex m_mutex;
    int m_fd = -1;
    std::atomic<bool> m_cancelled{false};
};

// A blocking IPv4 TCP connection with a receive time-out. The connect is bounded by the
// same time-out (Linux would otherwise wait minutes for an unreachable host).
class TcpSocket
{
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;
    TcpSocket(TcpSocket &&other) noexcept;
    TcpSocket &operator=(TcpSocket &&other) noexcept;

    // host: a name (resolved through the system resolver) or a dotted address.
    // timeoutMs 0 means no receive time-out and a connect bounded only by the system.
    bool connectTo(const QByteArray &host, quint16 port, int timeoutMs);
    // One send call; false on a socket error (a partial send is not retried).
    bool sendAll(const QByteArray &bytes);
    // One receive of at most maxBytes: the count, 0 when the peer closed, -1 on an error
    // or when the receive time-out expired.
    qint64 receive(char *buffer, qint64 maxBytes);
    void shutdownReceive();
    void close();

    // Ends every later receive at this point of the monotonic clock (QDeadlineTimer's
    // milliseconds), however the bytes trickle in; 0 sets no deadline.
    void setDeadline(qint64 monotonicMs) { m_deadlineMs = monotonicMs; }
    bool deadlinePassed() const { return m_deadlinePassed; }

    // The token that may cancel this socket's calls (may be nullptr; must outlive the socket).
    void setCancelToken(CancelToken *token) { m_token = token; }
    bool isOpen() const { return m_fd >= 0; }
    int lastError() const { return m_error; } // errno of the last failure
    QString errorString() const;

private:
    int m_fd = -1;
    int m_error = 0;
    int m_timeoutMs = 0;
    qint64 m_deadlineMs = 0;
    bool m_deadlinePassed = false;
    CancelToken *m_token = nullptr;
};

// The first IPv4 address of a host name (or a dotted address), in network byte order.
bool resolveIPv4(const QByteArray &host, quint32 *addressNetworkOrder, int *error = nullptr);
// Dotted text of an address in network byte order.
QString ipv4ToText(quint32 addressNetworkOrder);

} // namespace quintor
