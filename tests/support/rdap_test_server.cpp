/*
 * A loopback HTTP server for RDAP tests, with builders for the bodies it serves. start runs
 * acceptLoop on a thread, which gives each connection its own worker running serve. serve reads
 * the request head, looks up the path among the answers stored by setAnswer and writes one
 * response. m_mutex guards the answers and the recorded heads. The free functions build a
 * bootstrap file, a sample domain object and a gzip body.
 */
#include "rdap_test_server.h"

#include "loopback_listener.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quintor::test {

namespace {

// Loops because send may write only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE, and an interrupted call is retried.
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

// Any status not listed still gets a phrase, so the status line keeps its three parts.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

RdapTestServer::~RdapTestServer()
{
    stop();
}

bool RdapTestServer::start()
{
    m_listenFd = OpenLoopbackListener(0, 64, m_port);
    // A negative descriptor means there is no listener. m_stopping is cleared before the thread
    // starts, so a start after stop does not exit at once.
    if (m_listenFd < 0)
        return false;
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void RdapTestServer::stop()
{
    if (m_listenFd < 0)
        return;
    // The order matters. The flag is set first, and shutdown then wakes the blocked accept4 so
    // acceptLoop returns. The accept thread is joined before the workers, so no worker is added
    // while m_workers is walked.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    for (std::thread &t : m_workers) {
        if (t.joinable())
            t.join();
    }
    m_workers.clear();
}

QString RdapTestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/rdap/").arg(m_port);
}

void RdapTestServer::setAnswer(const QByteArray &path, const Answer &answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(path, answer);
}

QList<QByteArray> RdapTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void RdapTestServer::acceptLoop()
{
    while (!m_stopping) {
        // SOCK_CLOEXEC keeps the socket out of child processes. Any error other than EINTR ends
        // the loop, including the one that follows shutdown.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Each connection gets its own thread, and these threads are joined only in stop.
        m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

void RdapTestServer::serve(int fd)
{
    QByteArray head;
    char buf[4096];
    // Reads until the blank line that ends the head, until 64 KiB, until 2 seconds pass in silence
    // or until the peer closes. A request body is never read.
    while (!m_stopping && !head.contains("\r\n\r\n") && head.size() < 64 * 1024) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        head.append(buf, n);
    }
    // The path is the second word of the request line: "GET /rdap/domain/taken.test HTTP/1.1"
    // gives "/rdap/domain/taken.test". A malformed head gives an empty path.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray path = requestLine.value(1);
    Answer answer{404, QByteArray(R"({"errorCode":404,"title":"Not Found"})"), {}};
    {
        QMutexLocker lock(&m_mutex);
        // The head is recorded even when it was cut short, so every connection shows up in
        // requests().
        m_requests << head;
        const auto it = m_answers.constFind(path);
        if (it != m_answers.constEnd())
            answer = *it;
    }
    // The extraHeaders lines go just before the closing blank line, so each one must carry its own
    // CR LF.
    const QByteArray response =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) +
        "\r\nContent-Type: application/rdap+json\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
        "\r\nConnection: close\r\n" + answer.extraHeaders + "\r\n";
    // The body is skipped when the head could not be sent. Shutting the write side then marks the
    // end of the response.
    if (sendAll(fd, response.constData(), response.size()))
        sendAll(fd, answer.body.constData(), answer.body.size());
    ::shutdown(fd, SHUT_WR);
    // Let the client read to the end before the socket goes.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 1000);
    ::close(fd);
}

QByteArray RdapBootstrapFor(const QStringList &tlds, const QString &base)
{
    const QJsonArray service{QJsonArray::fromStringList(tlds), QJsonArray{base}};
    const QJsonObject root{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("services"), QJsonArray{service}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray RdapDomainJson(const QString &name)
{
    const QJsonArray vcard{
        QStringLiteral("vcard"),
        QJsonArray{QJsonArray{QStringLiteral("version"), QJsonObject{}, QStringLiteral("text"), QStringLiteral("4.0")},
                   QJsonArray{QStringLiteral("fn"), QJsonObject{}, QStringLiteral("text"),
                              QStringLiteral("Lantern Registrar, LLC")}}};
    const QJsonObject registrar{{QStringLiteral("objectClassName"), QStringLiteral("entity")},
                                {QStringLiteral("roles"), QJsonArray{QStringLiteral("registrar")}},
                                {QStringLiteral("publicIds"),
                                 QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("IANA Registrar ID")},
                                                        {QStringLiteral("identifier"), QStringLiteral("1234")}}}},
                                {QStringLiteral("vcardArray"), vcard}};
    const QJsonObject abuse{{QStringLiteral("objectClassName"), QStringLiteral("entity")},
                            {QStringLiteral("roles"), QJsonArray{QStringLiteral("abuse")}}};
    auto event = [](const char *action, const char *date) {
        return QJsonObject{{QStringLiteral("eventAction"), QLatin1String(action)},
                           {QStringLiteral("eventDate"), QLatin1String(date)}};
    };
    // ldhName is upper-cased and the two nameservers differ in case, so a reader meets names in
    // both cases. One of the event dates carries a fractional second.
    const QJsonObject domain{
        {QStringLiteral("objectClassName"), QStringLiteral("domain")},
        {QStringLiteral("ldhName"), name.toUpper()},
        {QStringLiteral("status"), QJsonArray{QStringLiteral("client transfer prohibited"), QStringLiteral("active")}},
        {QStringLiteral("entities"), QJsonArray{abuse, registrar}},
        {QStringLiteral("events"),
         QJsonArray{event("registration", "2009-03-14T10:00:00Z"), event("expiration", "2031-03-14T10:00:00Z"),
                    event("last changed", "2025-02-01T08:30:12.5Z"),
                    event("last update of RDAP database", "2026-12-01T00:00:00Z")}},
        {QStringLiteral("nameservers"),
         QJsonArray{QJsonObject{{QStringLiteral("objectClassName"), QStringLiteral("nameserver")},
                                {QStringLiteral("ldhName"), QStringLiteral("NS1.EXAMPLE.TEST")}},
                    QJsonObject{{QStringLiteral("objectClassName"), QStringLiteral("nameserver")},
                                {QStringLiteral("ldhName"), QStringLiteral("ns2.example.test")}}}}};
    return QJsonDocument(domain).toJson(QJsonDocument::Compact);
}

QByteArray GzipOf(const QByteArray &data)
{
    // qCompress gives a 4-byte length, then a zlib stream: a 2-byte header, the deflate data
    // and an Adler-32. gzip wraps the same deflate data in its own header and a CRC-32.
    const QByteArray zlib = qCompress(data, 9);
    // Drops the 4-byte length and 2-byte header at the front and the 4-byte Adler-32 at the end,
    // which leaves the raw deflate data.
    const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    // Built once, on the first call. Each entry is the CRC-32 remainder of one byte value, worked
    // out bit by bit.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[n] = c;
        }
        return t;
    }();
    // CRC-32 starts with all bits set, folds in each byte through the table and is inverted at the
    // end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data)
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    crc = ~crc;
    auto littleEndian = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    // The fixed 10-byte gzip header comes first, then the deflate data, then the CRC-32 and the
    // input size, both little-endian. The size is kept modulo 2^32.
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10) + deflate + littleEndian(crc) +
           littleEndian(static_cast<quint32>(data.size()));
}

} // namespace quintor::test
