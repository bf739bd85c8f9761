/*
 * Opens blocking IPv4 TCP connections whose connect and receive are bounded by a time-out, an
 * optional overall deadline and an optional cancel token. connectTo resolves the host and creates
 * the socket, then registers the descriptor with the token. Only for the connect does it switch to
 * non-blocking mode, polling in slices of at most 100 ms so that a cancel is noticed. sendAll and
 * receive then work on the blocking descriptor. The token and the socket share the descriptor
 * under the token's mutex: attach stores it and close detaches it before closing, so cancel() only
 * ever shuts down a descriptor that is still open.
 */
#include "platform/tcp_client.h"

#include "platform/dns_resolver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

#include <QDeadlineTimer>

namespace quintor {

// Sets the flag and shuts the attached descriptor down under the mutex, so a blocked connect, send
// or recv wakes; shutdown rather than close leaves closing the descriptor to the socket that owns
// it.
void CancelToken::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

bool CancelToken::attach(int fd)
{
    QMutexLocker lock(&m_mutex);
    // A token cancelled before attach refuses the descriptor, so connectTo fails with ECANCELED
    // instead of starting to connect.
    if (m_cancelled)
        return false;
    m_fd = fd;
    return true;
}

void CancelToken::detach()
{
    QMutexLocker lock(&m_mutex);
    // Runs before ::close in TcpSocket::close, so cancel() can never shut down a descriptor number
    // the system has already handed out again.
    m_fd = -1;
}

TcpSocket::~TcpSocket()
{
    close();
}

TcpSocket::TcpSocket(TcpSocket &&other) noexcept
    : m_fd(other.m_fd), m_error(other.m_error), m_timeoutMs(other.m_timeoutMs), m_deadlineMs(other.m_deadlineMs),
      m_deadlinePassed(other.m_deadlinePassed), m_token(other.m_token)
{
    // The source gives up its descriptor and token, so its destructor neither closes the
    // descriptor nor detaches the token now used here.
    other.m_fd = -1;
    other.m_token = nullptr;
}

TcpSocket &TcpSocket::operator=(TcpSocket &&other) noexcept
{
    if (this != &other) {
        // The old descriptor is closed and detached from the old token before the other socket's
        // state is taken over.
        close();
        m_fd = other.m_fd;
        m_error = other.m_error;
        m_timeoutMs = other.m_timeoutMs;
        m_deadlineMs = other.m_deadlineMs;
        m_deadlinePassed = other.m_deadlinePassed;
        m_token = other.m_token;
        other.m_fd = -1;
        other.m_token = nullptr;
    }
    return *this;
}

bool resolveIPv4(const QByteArray &host, quint32 *address, int *error)
{
    return resolveA(host, address, error);
}

QString ipv4ToText(quint32 address)
{
    char buf[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    // The address is already in network byte order, as inet_ntop expects; a buffer of
    // INET_ADDRSTRLEN holds the longest dotted form.
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

bool TcpSocket::connectTo(const QByteArray &host, quint16 port, int timeoutMs)
{
    // Stored before anything can fail, because receive later uses it to cap each wait for data.
    m_timeoutMs = timeoutMs;
    close();
    m_error = 0;
    quint32 addr = 0;
    int gai = 0;
    if (!resolveIPv4(host, &addr, &gai)) {
        // Every resolver failure is reported as EHOSTUNREACH, which errorString turns into its own
        // text.
        m_error = EHOSTUNREACH;
        return false;
    }
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    if (m_token && !m_token->attach(m_fd)) {
        m_error = ECANCELED;
        close();
        return false;
    }
    // Example: 2500 ms gives tv_sec 2 and tv_usec 500000; these bound each later blocking send and
    // recv.
    if (timeoutMs > 0) {
        timeval tv{};
        tv.tv_sec = timeoutMs / 1000;
        tv.tv_usec = (timeoutMs % 1000) * 1000;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = addr;

    // The original flags are kept so that blocking mode can be restored once the connect has
    // finished.
    const int flags = ::fcntl(m_fd, F_GETFL, 0);
    if (timeoutMs > 0)
        ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    // A non-blocking connect normally returns at once with EINPROGRESS; only then is there
    // anything to wait for.
    if (rc != 0 && errno == EINPROGRESS && timeoutMs > 0) {
        // Waited for in slices, so that a cancel ends the wait soon.
        pollfd p{m_fd, POLLOUT, 0};
        int left = timeoutMs;
        do {
            // Example: 250 ms gives slices of 100, 100 and 50, with left reaching 0 after three
            // empty polls; a poll interrupted by EINTR does not reduce left, so that slice is
            // repeated.
            const int slice = std::min(left, 100);
            rc = ::poll(&p, 1, slice);
            if (rc == 0)
                left -= slice;
            if (m_token && m_token->isCancelled()) {
                m_error = ECANCELED;
                close();
                return false;
            }
        } while ((rc < 0 && errno == EINTR) || (rc == 0 && left > 0));
        // rc 0 here means the whole time-out passed without the socket becoming writable.
        if (rc == 0) {
            m_error = ETIMEDOUT;
            close();
            return false;
        }
        // Writability only says that the attempt ended; SO_ERROR says whether it succeeded, and it
        // is copied into errno so that the common failure path below records it.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        rc = soError == 0 ? 0 : -1;
        errno = soError;
    }
    // With timeoutMs 0 the connect blocked, and its own errno is recorded here.
    if (rc != 0) {
        m_error = errno;
        close();
        return false;
    }
    // Blocking mode is restored so that send and recv wait up to SO_SNDTIMEO and SO_RCVTIMEO
    // instead of failing at once.
    if (timeoutMs > 0)
        ::fcntl(m_fd, F_SETFL, flags);
    return true;
}

// Makes one send call, retried only when interrupted; there is no loop over a partial send.
bool TcpSocket::sendAll(const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    ssize_t n;
    do {
        // MSG_NOSIGNAL makes a peer that has closed the connection give EPIPE instead of raising
        // SIGPIPE.
        n = ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_error = errno;
        return false;
    }
    return true;
}

qint64 TcpSocket::receive(char *buffer, qint64 maxBytes)
{
    if (m_fd < 0)
        return -1;
    if (m_deadlineMs > 0) {
        // The receive time-out bounds one read; a server that sends a byte now and then
        // would hold the connection for ever without an end for the whole.
        const qint64 left = m_deadlineMs - QDeadlineTimer::current().deadline();
        // rc stays 0 when the deadline has already passed, so the code reaches the failure branch
        // without polling.
        int rc = 0;
        if (left > 0) {
            // Example: 30000 ms to the deadline with a 5000 ms time-out gives a poll of at most
            // 5000 ms; with only 2000 ms left, the poll waits 2000 ms.
            const qint64 wait = m_timeoutMs > 0 ? std::min<qint64>(left, m_timeoutMs) : left;
            pollfd p{m_fd, POLLIN, 0};
            do {
                rc = ::poll(&p, 1, static_cast<int>(wait));
            } while (rc < 0 && errno == EINTR);
        }
        if (rc <= 0) {
            // The clock is read again after the poll, so a wait that ran out exactly at the
            // deadline counts as passed (ETIMEDOUT); otherwise only this read's time-out expired
            // (EAGAIN).
            m_deadlinePassed = left <= 0 || m_deadlineMs - QDeadlineTimer::current().deadline() <= 0;
            m_error = rc < 0 ? errno : (m_deadlinePassed ? ETIMEDOUT : EAGAIN);
            return -1;
        }
    }
    ssize_t n;
    do {
        // Without a deadline, recv blocks until data arrives, the peer closes, or SO_RCVTIMEO
        // expires with -1.
        n = ::recv(m_fd, buffer, static_cast<size_t>(maxBytes), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_error = errno;
        return -1;
    }
    return n;
}

void TcpSocket::shutdownReceive()
{
    // SHUT_RD ends reading only; the descriptor stays open and sending still works.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RD);
}

void TcpSocket::close()
{
    if (m_fd >= 0) {
        if (m_token)
            m_token->detach();
        ::close(m_fd);
        m_fd = -1;
    }
}

QString TcpSocket::errorString() const
{
    // The same code is set by connectTo after a failed lookup, so this text covers both cases.
    if (m_error == EHOSTUNREACH)
        return QStringLiteral("host not found or unreachable");
    return QString::fromLocal8Bit(std::strerror(m_error));
}

} // namespace quintor
