/*
 * Builds and runs one whois query over TCP. PrepareWhoisRequest turns a domain, server, command
 * line and port into a WhoisRequest: it converts an IDN to ASCII and, when a web-script proxy is
 * configured for the server, rewrites the host, port and line into an HTTP GET. RunWhoisRequest
 * connects, sends the line, then reads chunks until the peer closes, an error or time-out, the
 * deadline, or the size cap. It decodes the bytes as UTF-8 once, at the end. The outcome flags
 * land in WhoisQueryStats, which DescribeQueryProblem turns into readable text.
 */
#include "whois/whois_client.h"

#include "net/net_text.h"
#include "platform/code_page.h"
#include "whois/whois_settings.h"

#include <QDeadlineTimer>

#include <cerrno>

namespace quintor {

namespace {

// {D} is replaced by the whole domain, {d} by the part before its first dot, and {S}, in a script
// path, by the whois server; the tokens are case-sensitive.
const QString kDomainToken = QStringLiteral("{D}");
const QString kFirstLabelToken = QStringLiteral("{d}");
const QString kServerToken = QStringLiteral("{S}");

// A web-script address may carry its own port ("host:8080"); without one it is port 80.
void splitHostPort(const QString &hostPort, QString &host, int &port)
{
    host = hostPort;
    port = 80;
    // Only the last colon counts. With no colon, a colon at index 0, or a suffix that is not a
    // number in 1..65535, the whole text stays the host on port 80, so "h:99999" gives host
    // "h:99999" and port 80.
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    bool ok = false;
    const int p = hostPort.mid(colon + 1).toInt(&ok);
    if (ok && p > 0 && p < 65536) {
        host = hostPort.left(colon);
        port = p;
    }
}

} // namespace

QString BuildWhoisQueryLine(const QString &commandLine, const QString &domain)
{
    const QString crlf = QStringLiteral("\r\n");
    // No command line sends the bare domain. {D} wins over {d} when both appear. Otherwise the
    // command and the domain are joined by a space. Only the token forms are trimmed. For example,
    // "domain {d}" with "example.co.uk" sends "domain example\r\n".
    if (commandLine.isEmpty())
        return domain + crlf;
    if (commandLine.contains(kDomainToken)) {
        QString line = commandLine.trimmed();
        line.replace(kDomainToken, domain);
        return line + crlf;
    }
    if (commandLine.contains(kFirstLabelToken)) {
        QString line = commandLine.trimmed();
        const qsizetype dot = domain.indexOf(QLatin1Char('.'));
        line.replace(kFirstLabelToken, dot >= 0 ? domain.left(dot) : domain);
        return line + crlf;
    }
    return commandLine + QLatin1Char(' ') + domain + crlf;
}

WhoisRequest PrepareWhoisRequest(const QString &domain, const QString &server, const QString &commandLine, int port)
{
    WhoisRequest req;
    const IdnResult idn = EncodeIdnName(domain);
    // The ASCII form is sent only when the conversion produced one; otherwise the domain goes as
    // given.
    req.domain = idn.encoded ? idn.ascii : domain;
    req.server = server;
    req.port = port;

    QString request;
    bool viaScript = false;
    const QString proxy = GetHttpProxy(server);
    // Proxy values shorter than 8 characters count as unset. The request becomes "GET " plus
    // whatever follows the host part in the proxy text, with {S} set to the whois server, and any
    // port in the host part replaces req.port. If the host part cannot be found in the text, the
    // query stays a plain whois query.
    if (proxy.size() >= 8) {
        const QString hostPort = GetHostFromUrl(proxy);
        const qsizetype at = hostPort.isEmpty() ? -1 : proxy.indexOf(hostPort);
        if (at >= 0) {
            request = QStringLiteral("GET ") + proxy.mid(at + hostPort.size());
            request.replace(kServerToken, server);
            splitHostPort(hostPort, req.server, req.port);
            viaScript = true;
        }
    }

    // Ports 80 and 443 also get an HTTP request, built from the command line, so for them the
    // command line must hold the request path. {D} is filled in both HTTP cases, and the text ends
    // with an empty line.
    if (viaScript || req.port == 80 || req.port == 443) {
        QString line = viaScript ? request : commandLine;
        line.replace(kDomainToken, req.domain);
        // The Host header names the script's host as written, port included.
        const QString hostHeader = viaScript ? GetHostFromUrl(proxy) : GetHostFromUrl(req.server);
        req.line = line + QStringLiteral(" HTTP/1.1\nHost: ") + hostHeader + QStringLiteral("\n\n");
        req.httpMode = true;
    } else {
        req.line = BuildWhoisQueryLine(commandLine, req.domain);
    }
    return req;
}

bool ConnectTcp(const QString &host, int port, int receiveTimeoutMs, int &errorCode, TcpSocket &socket)
{
    errorCode = 0;
    // Ports outside 1..65535 are refused with EINVAL before the cast to quint16 could wrap them.
    if (port <= 0 || port > 65535) {
        errorCode = EINVAL;
        return false;
    }
    if (!socket.connectTo(toAnsi(host), static_cast<quint16>(port), receiveTimeoutMs)) {
        errorCode = socket.lastError();
        return false;
    }
    return true;
}

bool SendText(TcpSocket &socket, const QString &text, int &errorCode)
{
    errorCode = 0;
    if (!socket.sendAll(toAnsi(text))) {
        errorCode = socket.lastError();
        return false;
    }
    return true;
}

qint64 ReceiveWhoisChunk(TcpSocket &socket, QByteArray &answerBytes, int &errorCode)
{
    char buffer[kWhoisChunkBytes + 1];
    const qint64 n = socket.receive(buffer, kWhoisChunkBytes);
    if (n < 0) {
        errorCode = socket.lastError();
        return -1;
    }
    answerBytes.append(buffer, n);
    return n;
}

bool ResolveHostAddress(const QString &host, QString &address)
{
    const IdnResult idn = EncodeIdnName(host);
    const QString name = idn.encoded ? idn.ascii : host;
    quint32 addr = 0;
    if (!resolveIPv4(toAnsi(name), &addr))
        return false;
    address = ipv4ToText(addr);
    return true;
}

QString StripMarkup(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    // Each '<' through the next '>' becomes one space. A '<' with no closing '>' ends the scan and
    // is kept with the rest, so "a<b>c<d" gives "a c<d".
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        out += QStringView(text).sliced(from, open - from);
        out += QLatin1Char(' ');
        from = close + 1;
    }
    out += QStringView(text).sliced(from);
    return out;
}

QString DescribeQueryProblem(bool ok, const WhoisQueryStats &stats)
{
    // A deadline cut also makes RunWhoisRequest return false, so it is tested before the plain
    // failure. A truncation or a time-out is reported only when the query otherwise succeeded.
    if (stats.deadlinePassed)
        return QStringLiteral("the answer took longer than the query deadline and was cut after %1 bytes")
            .arg(stats.bytesReceived);
    if (!ok)
        return stats.error.isEmpty() ? QStringLiteral("no connection") : stats.error;
    if (stats.truncated)
        return QStringLiteral("the answer was cut at %1 bytes").arg(stats.bytesReceived);
    if (stats.timedOut)
        return QStringLiteral("the server stopped sending without closing (receive time-out); %1 bytes kept")
            .arg(stats.bytesReceived);
    return {};
}

bool WhoisQuery(const QString &domain, const QString &server, const QString &commandLine, QString &answer, int port,
                int timeoutMs, WhoisQueryStats *stats, CancelToken *cancel, int deadlineMs)
{
    return RunWhoisRequest(PrepareWhoisRequest(domain, server, commandLine, port), answer, timeoutMs, stats, cancel,
                           deadlineMs);
}

bool RunWhoisRequest(const WhoisRequest &req, QString &answer, int timeoutMs, WhoisQueryStats *stats,
                     CancelToken *cancel, int deadlineMs)
{
    answer.clear();
    WhoisQueryStats local;
    // st always refers to a real struct, so the code below writes it without null checks. It is
    // reset first so that a reused struct carries no stale flags.
    WhoisQueryStats &st = stats ? *stats : local;
    st = WhoisQueryStats{};

    TcpSocket socket;
    socket.setCancelToken(cancel);
    // The absolute deadline is set before connecting and is counted from this call.
    if (deadlineMs > 0)
        socket.setDeadline(QDeadlineTimer::current().deadline() + deadlineMs);
    int error = 0;
    if (!ConnectTcp(req.server, req.port, timeoutMs, error, socket)) {
        st.errorCode = error;
        st.error = socket.errorString();
        return false;
    }
    if (!SendText(socket, req.line, error)) {
        st.errorCode = error;
        st.error = socket.errorString();
        return false;
    }

    // The bytes are decoded once, whole: a character cut by a chunk boundary stays whole.
    QByteArray bytes;
    for (;;) {
        const qint64 n = ReceiveWhoisChunk(socket, bytes, error);
        // A negative count stands for both an error and the receive time-out, so timedOut is set
        // for either. deadlinePassed then tells the deadline case apart. Bytes already received
        // are kept.
        if (n < 0) {
            st.timedOut = true;
            st.deadlinePassed = socket.deadlinePassed();
            st.errorCode = error;
            break;
        }
        if (n == 0)
            break;
        // The cap is checked after each append, so the buffer can exceed it by up to one chunk
        // before the truncate.
        if (bytes.size() >= kMaxWhoisAnswerBytes) {
            bytes.truncate(kMaxWhoisAnswerBytes);
            st.truncated = true;
            break;
        }
    }
    st.bytesReceived = bytes.size();
    // Cancellation overrides whatever arrived; the answer stays empty and the query fails.
    if (cancel && cancel->isCancelled()) {
        st.error = QStringLiteral("cancelled");
        return false;
    }
    if (st.deadlinePassed) {
        // A cut answer read as a whole one could make a taken name look free.
        st.error = QStringLiteral("query deadline passed");
        return false;
    }
    // A zero byte has no place in the text of an answer.
    bytes.replace('\0', QByteArray());
    answer = QString::fromUtf8(bytes);
    if (req.httpMode)
        answer = StripMarkup(answer);
    socket.shutdownReceive();
    socket.close();
    return true;
}

} // namespace quintor
