/*
 * Runs a real nginx as a child process for tests, from a temporary prefix holding its
 * configuration, docroot, logs and temp folders. Files and extra config are gathered first. start
 * then picks a free loopback port and writes nginx.conf with @PORT@ and @DOCROOT@ expanded. It
 * spawns nginx in the foreground with its output in logs/stdout.log and waits until the port
 * accepts. m_pid and m_port describe the running server, and m_reason carries why it is missing or
 * failed, with nginx's log text where there is any.
 */
#include "nginx_server.h"

#include "child_process.h"
#include "loopback_listener.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace quintor::test {

namespace {

// Tries at new ports, a 10 s wait for the first accepted connection, and the grace time handed to
// StopChild.
constexpr int kStartAttempts = 5;
constexpr int kReadyWaitMs = 10000;
constexpr int kStopGraceMs = 5000;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

quint16 freeLoopbackPort()
{
    quint16 port = 0;
    // Backlog 1 is enough since the socket is closed at once; the port stays free for nginx to
    // bind, and 0 means none could be had.
    const int fd = OpenLoopbackListener(0, 1, port);
    if (fd < 0)
        return 0;
    ::close(fd);
    return port;
}

bool accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A blocking connect: true only when something listens on the port, refused at once otherwise.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

// nginx's workers run as another user: they must be able to walk to every file.
void openToAll(const QString &path)
{
    ::chmod(QFile::encodeName(path).constData(), 0755);
}

} // namespace

NginxServer::NginxServer()
{
    m_binary = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    // Debian installs it in an sbin folder, which is often not on an ordinary user's PATH.
    if (m_binary.isEmpty()) {
        m_binary = QStandardPaths::findExecutable(
            QStringLiteral("nginx"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
    }
    if (m_binary.isEmpty())
        m_reason = QStringLiteral("nginx is not installed (package nginx)");
    // Without a valid prefix nothing is made here; start reports it later.
    if (m_prefix.isValid()) {
        openToAll(m_prefix.path());
        QDir(m_prefix.path()).mkpath(QStringLiteral("docroot"));
        QDir(m_prefix.path()).mkpath(QStringLiteral("logs"));
        QDir(m_prefix.path()).mkpath(QStringLiteral("temp"));
        openToAll(docroot());
    }
}

NginxServer::~NginxServer()
{
    stop();
}

QString NginxServer::docroot() const
{
    return m_prefix.filePath(QStringLiteral("docroot"));
}

bool NginxServer::addFile(const QString &site, const QString &path, const QByteArray &content)
{
    const QString file = docroot() + u'/' + site + u'/' + path;
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    // Opens every folder from the file's own up to, but not including, the docroot, which is
    // already 0755; for site "site1.test" and path "a/b.html" that is docroot/site1.test/a and
    // docroot/site1.test.
    for (QString d = dir; d.startsWith(docroot()) && d != docroot(); d = QFileInfo(d).absolutePath())
        openToAll(d);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return false;
    f.close();
    ::chmod(QFile::encodeName(file).constData(), 0644);
    return true;
}

bool NginxServer::addSparseFile(const QString &site, const QString &path, qint64 size)
{
    if (!addFile(site, path, QByteArray()))
        return false;
    // Growing the empty file with resize leaves the new bytes as a hole that reads as zeros.
    return QFile::resize(docroot() + u'/' + site + u'/' + path, size);
}

void NginxServer::addLocation(const QString &text)
{
    m_locations << text;
}

void NginxServer::addServer(const QString &text)
{
    m_servers << text;
}

QString NginxServer::expand(const QString &text, quint16 port) const
{
    QString out = text;
    out.replace(QStringLiteral("@PORT@"), QString::number(port));
    out.replace(QStringLiteral("@DOCROOT@"), docroot());
    return out;
}

bool NginxServer::start()
{
    if (!available())
        return false;
    // A second start on a running server keeps its port and config; files or blocks added since
    // are not picked up.
    if (isRunning())
        return true;
    if (!m_prefix.isValid()) {
        m_reason = QStringLiteral("cannot create a temporary folder for nginx");
        return false;
    }
    // Another process may take the port between our probe and nginx's bind: try again.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        const quint16 port = freeLoopbackPort();
        // A port of 0 means no probe socket could be opened, and counts as a failed attempt.
        if (port != 0 && startOnce(port))
            return true;
    }
    return false;
}

bool NginxServer::startOnce(quint16 port)
{
    const QString listen = QStringLiteral("    listen 127.0.0.1:") + QString::number(port) + QStringLiteral(";\n");
    QString conf = QStringLiteral("daemon off;\n"
                                  "worker_processes 1;\n"
                                  "pid logs/nginx.pid;\n"
                                  "error_log logs/error.log;\n");
    // Workers of a root master would run as nobody, who may not read a private temp folder.
    if (::geteuid() == 0)
        conf += QStringLiteral("user root;\n");
    conf += QStringLiteral("events { worker_connections 256; }\n"
                           "http {\n"
                           "  access_log logs/access.log;\n"
                           "  client_body_temp_path temp/body;\n"
                           "  proxy_temp_path temp/proxy;\n"
                           "  fastcgi_temp_path temp/fastcgi;\n"
                           "  uwsgi_temp_path temp/uwsgi;\n"
                           "  scgi_temp_path temp/scgi;\n"
                           "  types { text/html html htm; text/plain txt; }\n"
                           "  default_type application/octet-stream;\n"
                           "  server {\n") +
            listen +
            QStringLiteral("    server_name ~^(www\\.)?(?<site>.+)$;\n"
                           "    root @DOCROOT@/$site;\n");
    for (const QString &location : m_locations)
        conf += QStringLiteral("    ") + location + u'\n';
    conf += QStringLiteral("  }\n");
    // Each extra server block gets the same listen line; the texts are expanded with the rest when
    // the file is written.
    for (const QString &server : m_servers)
        conf += QStringLiteral("  server {\n") + listen + server + QStringLiteral("\n  }\n");
    conf += QStringLiteral("}\n");

    const QString confPath = m_prefix.filePath(QStringLiteral("nginx.conf"));
    QFile file(confPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(expand(conf, port).toUtf8()) < 0) {
        m_reason = QStringLiteral("cannot write ") + confPath;
        return false;
    }
    file.close();

    const QByteArray binary = QFile::encodeName(m_binary);
    const QByteArray confArg = QFile::encodeName(confPath);
    // Relative paths in the config, such as logs/error.log, resolve under this prefix.
    const QByteArray prefixArg = QFile::encodeName(m_prefix.path() + u'/');
    const QByteArray errorArg = QFile::encodeName(m_prefix.filePath(QStringLiteral("logs/error.log")));
    const QByteArray stdoutPath = QFile::encodeName(m_prefix.filePath(QStringLiteral("logs/stdout.log")));
    char c[] = "-c", p[] = "-p", e[] = "-e";
    std::vector<char *> argv{
        const_cast<char *>(binary.constData()),    c, const_cast<char *>(confArg.constData()),  p,
        const_cast<char *>(prefixArg.constData()), e, const_cast<char *>(errorArg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // nginx gets /dev/null as input and one log file for both stdout and stderr, which logText
    // reads on failure.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, so rc is what strerror is
    // given.
    if (rc != 0) {
        m_reason = QStringLiteral("cannot start ") + m_binary + QStringLiteral(": ") +
                   QString::fromLocal8Bit(std::strerror(rc));
        return false;
    }
    // Pid and port are set before the wait so that stop can end a server that never got ready.
    m_pid = pid;
    m_port = port;
    if (waitUntilAccepting())
        return true;
    stop();
    m_port = 0;
    return false;
}

bool NginxServer::waitUntilAccepting()
{
    const QDeadlineTimer deadline(kReadyWaitMs);
    // Checks every 20 ms until the 10 s deadline.
    while (!deadline.hasExpired()) {
        // An nginx that quit, for instance on a bad config, ends the wait at once with its log
        // instead of after 10 s.
        if (childExited()) {
            m_reason = QStringLiteral("nginx exited at start: ") + logText();
            return false;
        }
        if (accepts(m_port))
            return true;
        sleepMs(20);
    }
    m_reason =
        QStringLiteral("nginx did not accept on port ") + QString::number(m_port) + QStringLiteral(": ") + logText();
    return false;
}

bool NginxServer::childExited()
{
    return ChildExited(m_pid);
}

void NginxServer::stop()
{
    // TERM, not nginx's QUIT, which would wait for the open connections of an endless body.
    StopChild(m_pid, kStopGraceMs);
}

QString NginxServer::logText() const
{
    QString text;
    for (const QString &name : {QStringLiteral("logs/error.log"), QStringLiteral("logs/stdout.log")}) {
        QFile file(m_prefix.filePath(name));
        // Only the last 2000 bytes of each log, error log first, joined by a space.
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLocal8Bit(file.readAll().right(2000)).trimmed() + u' ';
    }
    return text.trimmed();
}

QStringList NginxServer::requestLog() const
{
    QFile file(m_prefix.filePath(QStringLiteral("logs/access.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // 127.0.0.1 - - [date] "GET http://www.site1.test/ HTTP/1.1" 200 ...
        const qsizetype open = line.indexOf('"');
        const qsizetype close = line.indexOf('"', open + 1);
        if (open >= 0 && close > open)
            lines << QString::fromLatin1(line.mid(open + 1, close - open - 1));
    }
    return lines;
}

} // namespace quintor::test
