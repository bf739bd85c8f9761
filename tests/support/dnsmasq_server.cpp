/*
 * Runs a private dnsmasq as a child process for DNS tests. The constructor looks up the binary,
 * and the add methods turn records into dnsmasq configuration lines kept in m_records. start picks
 * a free loopback port, writes the configuration into the temporary prefix, and spawns dnsmasq in
 * the foreground with its output sent to a log file. It then sends UDP queries until the server
 * answers. A failure leaves a reason in m_reason, with the tail of the log when there is one.
 * stop, also called by the destructor, ends the child through StopChild.
 */
#include "dnsmasq_server.h"

#include "child_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The process environment, handed unchanged to posix_spawn for the child.
extern char **environ;

namespace quintor::test {

namespace {

// Up to five ports are tried, the server has up to ten seconds to answer, and stop gives five
// seconds after TERM.
constexpr int kStartAttempts = 5;
constexpr int kReadyWaitMs = 10000;
constexpr int kStopGraceMs = 5000;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A loopback port that is free for UDP and TCP alike (dnsmasq listens on both), or 0.
quint16 freeLoopbackPort()
{
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udp < 0)
        return 0;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    quint16 port = 0;
    // Binding to port 0 lets the kernel choose a free UDP port, and getsockname reads back which
    // one it chose.
    if (::bind(udp, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0 &&
        ::getsockname(udp, reinterpret_cast<sockaddr *>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    if (port != 0) {
        const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // sa now holds the chosen port, so this checks that the same number is also free for TCP.
        if (tcp < 0 || ::bind(tcp, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
            port = 0;
        if (tcp >= 0)
            ::close(tcp);
    }
    ::close(udp);
    return port;
}

// Any answer to this query shows that the server is up.
bool answersQuery(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Header (id 0x5157, recursion desired, one question), then "ready.test" A IN.
    static const char query[] = "\x51\x57\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
                                "\x05ready\x04test\x00"
                                "\x00\x01\x00\x01";
    bool answered = false;
    // The length leaves out the zero byte that the string literal adds at its end.
    if (::sendto(fd, query, sizeof query - 1, 0, reinterpret_cast<sockaddr *>(&sa), sizeof sa) > 0) {
        pollfd p{fd, POLLIN, 0};
        // Waits up to 200 ms for a reply, and the caller tries again after a short pause.
        if (::poll(&p, 1, 200) > 0) {
            char reply[512];
            const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
            // Any reply counts, even one that says the name does not exist, as long as its first
            // two bytes match the query's id.
            answered = n >= 2 && reply[0] == query[0] && reply[1] == query[1];
        }
    }
    ::close(fd);
    return answered;
}

// Removes line breaks so that one record cannot add extra lines to the configuration file.
QString oneLine(const QString &text)
{
    QString out = text;
    out.remove(u'\n');
    out.remove(u'\r');
    return out;
}

} // namespace

DnsmasqServer::DnsmasqServer()
{
    m_binary = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"));
    // Debian installs it in an sbin folder, which is often not on an ordinary user's PATH.
    if (m_binary.isEmpty()) {
        m_binary = QStandardPaths::findExecutable(
            QStringLiteral("dnsmasq"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
    }
    if (m_binary.isEmpty())
        m_reason = QStringLiteral("dnsmasq is not installed (package dnsmasq-base)");
}

DnsmasqServer::~DnsmasqServer()
{
    stop();
}

void DnsmasqServer::addAddress(const QString &name, const QString &ip)
{
    addConfigLine(QStringLiteral("address=/") + name + u'/' + ip);
}

void DnsmasqServer::addHostRecord(const QString &name, const QString &ip)
{
    addConfigLine(QStringLiteral("host-record=") + name + u',' + ip);
}

void DnsmasqServer::addCname(const QString &alias, const QString &target)
{
    addConfigLine(QStringLiteral("cname=") + alias + u',' + target);
}

void DnsmasqServer::addMx(const QString &domain, const QString &host, int preference)
{
    addConfigLine(QStringLiteral("mx-host=") + domain + u',' + host + u',' + QString::number(preference));
}

void DnsmasqServer::addPtr(const QString &ip, const QString &name)
{
    QStringList octets = ip.split(u'.');
    std::reverse(octets.begin(), octets.end());
    addConfigLine(QStringLiteral("ptr-record=") + octets.join(u'.') + QStringLiteral(".in-addr.arpa,") + name);
}

void DnsmasqServer::addTxt(const QString &name, const QString &text)
{
    addConfigLine(QStringLiteral("txt-record=") + name + QStringLiteral(",\"") + text + u'"');
}

void DnsmasqServer::addConfigLine(const QString &line)
{
    m_records << oneLine(line);
}

bool DnsmasqServer::start()
{
    if (!available())
        return false;
    // A running server is left as it is and reports success.
    if (isRunning())
        return true;
    if (!m_prefix.isValid()) {
        m_reason = QStringLiteral("cannot create a temporary folder for dnsmasq");
        return false;
    }
    // Another process may take the port between our probe and dnsmasq's bind: try again.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        const quint16 port = freeLoopbackPort();
        if (port != 0 && startOnce(port))
            return true;
    }
    return false;
}

bool DnsmasqServer::startOnce(quint16 port)
{
    // All files live in the temporary prefix, and each attempt rewrites the configuration with its
    // own port.
    const QString conf = m_prefix.filePath(QStringLiteral("dnsmasq.conf"));
    const QString pidFile = m_prefix.filePath(QStringLiteral("dnsmasq.pid"));
    const QString log = m_prefix.filePath(QStringLiteral("dnsmasq.log"));

    QStringList lines{QStringLiteral("port=") + QString::number(port), QStringLiteral("listen-address=127.0.0.1"),
                      QStringLiteral("bind-interfaces"), QStringLiteral("no-resolv"), QStringLiteral("no-hosts"),
                      QStringLiteral("no-poll"), QStringLiteral("user=nobody"),
                      // Unknown names of these zones are NXDOMAIN instead of REFUSED.
                      QStringLiteral("local=/test/"), QStringLiteral("local=/in-addr.arpa/"),
                      QStringLiteral("log-facility=-")};
    lines << m_records;
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write((lines.join(u'\n') + u'\n').toUtf8()) < 0) {
        m_reason = QStringLiteral("cannot write ") + conf;
        return false;
    }
    file.close();

    const QByteArray binary = QFile::encodeName(m_binary);
    const QByteArray confArg = "--conf-file=" + QFile::encodeName(conf);
    const QByteArray pidArg = "--pid-file=" + QFile::encodeName(pidFile);
    const QByteArray logPath = QFile::encodeName(log);
    // argv needs non-const char pointers, so the fixed switch is copied into a writable array. The
    // QByteArrays behind the other entries live until the spawn has returned.
    char keepArg[] = "--keep-in-foreground";
    std::vector<char *> argv{const_cast<char *>(binary.constData()), const_cast<char *>(confArg.constData()), keepArg,
                             const_cast<char *>(pidArg.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin reads from /dev/null, stdout goes to a log that only the owner can read or write, and
    // stderr is joined to stdout.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno, so rc is what strerror
    // is given.
    if (rc != 0) {
        m_reason = QStringLiteral("cannot start ") + m_binary + QStringLiteral(": ") +
                   QString::fromLocal8Bit(std::strerror(rc));
        return false;
    }
    // m_pid and m_port are set before waiting, because waitUntilAnswering and stop read them.
    m_pid = pid;
    m_port = port;
    if (waitUntilAnswering())
        return true;
    // A child that never answered is stopped, so the next attempt starts clean.
    stop();
    m_port = 0;
    return false;
}

bool DnsmasqServer::waitUntilAnswering()
{
    const QDeadlineTimer deadline(kReadyWaitMs);
    while (!deadline.hasExpired()) {
        // Checking for exit each round reports a child that failed at once, with its log, instead
        // of waiting out the full ten seconds.
        if (childExited()) {
            m_reason = QStringLiteral("dnsmasq exited at start: ") + logText();
            return false;
        }
        if (answersQuery(m_port))
            return true;
        sleepMs(20);
    }
    m_reason =
        QStringLiteral("dnsmasq did not answer on port ") + QString::number(m_port) + QStringLiteral(": ") + logText();
    return false;
}

bool DnsmasqServer::childExited()
{
    return ChildExited(m_pid);
}

void DnsmasqServer::stop()
{
    StopChild(m_pid, kStopGraceMs);
}

QString DnsmasqServer::logText() const
{
    QFile file(m_prefix.filePath(QStringLiteral("dnsmasq.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // Only the last 2000 bytes are kept, which is enough for dnsmasq's final messages in a reason
    // string.
    return QString::fromLocal8Bit(bytes.right(2000)).trimmed();
}

} // namespace quintor::test
