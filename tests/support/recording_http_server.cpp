/*
 * Runs a python3 http.server script as a child process and reads back its records from a temporary
 * folder. start writes the script and a status file, launches the interpreter and takes the port
 * from the READY line it prints. The script saves each GET or POST as a numbered JSON file and
 * answers with the status currently in the status file, which setStatus rewrites. requests parses
 * those files in name order, so the four-digit numbering keeps them in arrival order.
 */
#include "recording_http_server.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace quintor::test {

namespace {

// Each request goes to OUT/NNNN.json (written aside, then renamed); the answer's status is
// read from STATUS on every request so that a test can turn the script into a failing one.
const char kServerScript[] = R"PY(
import base64, http.server, json, os, sys

out, status_file = sys.argv[1], sys.argv[2]
count = [0]

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        count[0] += 1
        rec = {"method": self.command, "path": self.path,
               "content_type": self.headers.get("Content-Type") or "",
               "body": base64.b64encode(body).decode("ascii")}
        path = os.path.join(out, "%04d.json" % count[0])
        with open(path + ".part", "w") as f:
            json.dump(rec, f)
        os.rename(path + ".part", path)
        try:
            status = int(open(status_file).read().strip() or "200")
        except OSError:
            status = 200
        reply = b"recorded\n"
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    do_GET = handle_any
    do_POST = handle_any

server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("READY %d" % server.server_address[1], flush=True)
server.serve_forever()
)PY";

} // namespace

RecordingHttpServer::~RecordingHttpServer()
{
    stop();
}

bool RecordingHttpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QDir().mkpath(m_dir.filePath(QStringLiteral("out")));
    QFile script(m_dir.filePath(QStringLiteral("server.py")));
    if (!script.open(QIODevice::WriteOnly) || script.write(kServerScript) < 0) {
        m_error = QStringLiteral("cannot write the server script");
        return false;
    }
    script.close();
    // Written before launch so that the first request reads 200 from the file.
    if (!setStatus(200))
        return false;
    // Debian's interpreter: the first python3 on PATH may be another one.
    m_process.start(QStringLiteral("/usr/bin/python3"), {script.fileName(), m_dir.filePath(QStringLiteral("out")),
                                                         m_dir.filePath(QStringLiteral("status"))});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process.errorString();
        return false;
    }
    // Waits for the first output, which is one flushed line such as "READY 40123" giving port
    // 40123. A port that does not parse becomes 0, and the start fails.
    if (m_process.waitForReadyRead(20000)) {
        const QByteArray line = m_process.readAllStandardOutput().trimmed();
        if (line.startsWith("READY ")) {
            m_port = static_cast<quint16>(line.mid(6).toUInt());
            return m_port != 0;
        }
    }
    // Reached on a timeout or an unexpected first line. The script's stderr is kept as the reason,
    // and the process is stopped.
    m_error = QStringLiteral("the HTTP server did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
    stop();
    return false;
}

void RecordingHttpServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // On Unix, terminate sends SIGTERM. kill follows only when the script has not exited within 5
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString RecordingHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

bool RecordingHttpServer::setStatus(int status)
{
    QFile f(m_dir.filePath(QStringLiteral("status")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write the status file");
        return false;
    }
    // Truncate stops an older, longer value from leaving trailing digits behind. The script reads
    // this file on every request, so the new status applies from the next one.
    return f.write(QByteArray::number(status)) > 0;
}

QList<RecordingHttpServer::Request> RecordingHttpServer::requests() const
{
    QList<Request> list;
    QDir out(m_dir.filePath(QStringLiteral("out")));
    // Only finished records match *.json, because the script writes to a .part name and then
    // renames it. QDir::Name puts 0001.json before 0002.json.
    for (const QString &name : out.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(out.filePath(name));
        // An unreadable file is skipped instead of failing the whole list.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        list.append({o.value(QStringLiteral("method")).toString(), o.value(QStringLiteral("path")).toString(),
                     o.value(QStringLiteral("content_type")).toString(),
                     QByteArray::fromBase64(o.value(QStringLiteral("body")).toString().toLatin1())});
    }
    return list;
}

} // namespace quintor::test
