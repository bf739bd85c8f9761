/*
 * Runs an aiosmtpd SMTP sink in a python3 child process, configured through a JSON file, and reads
 * what it received from a temporary folder. start can make a self-signed certificate with openssl,
 * then writes the script and the configuration and launches the interpreter. When the script does
 * not report READY, start retries on a new port. The script logs every command verb to
 * commands.txt and writes each delivered message, parsed into headers, text, TLS and login state,
 * to a numbered JSON file. commands and messages read those files back, and stop ends the script
 * by closing its standard input.
 */
#include "smtp_test_server.h"

#include "loopback_listener.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace quintor::test {

namespace {

// The server: aiosmtpd's controller with a handler that parses each message as a mail reader
// would and writes what it found to OUT/NNNN.json (written aside and renamed, so a reader never
// sees half a file).
const char kServerScript[] = R"PY(
import asyncio, email, email.policy, json, os, ssl, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult

cfg = json.load(open(sys.argv[1]))
out = cfg["out"]
state = {"count": 0, "mechanism": {}, "commands": []}

def record_command(verb):
    state["commands"].append(verb)
    path = os.path.join(out, "commands.txt")
    with open(path + ".part", "w") as f:
        f.write("\n".join(state["commands"]) + "\n")
    os.rename(path + ".part", path)

# Records every command verb the client sends, in order, before it is handled; with
# "refuse_starttls" STARTTLS is offered but answered 454.
class RecordingSMTP(SMTP):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        for verb, method in list(self._smtp_methods.items()):
            self._smtp_methods[verb] = self._recorded(verb, method)

    def _recorded(self, verb, method):
        async def run(arg):
            record_command(verb)
            if verb == "STARTTLS" and cfg.get("refuse_starttls"):
                await self.push("454 4.7.0 TLS not available due to temporary reason")
                return
            await method(arg)
        return run

class RecordingController(Controller):
    def factory(self):
        return RecordingSMTP(self.handler, **self.SMTP_kwargs)

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in cfg.get("reject", []):
            return "550 5.1.1 no such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or b""
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        part = msg.get_body(preferencelist=("plain",))
        date = msg["date"]
        rec = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "subject": str(msg["subject"] or ""),
            "from": str(msg["from"] or ""),
            "to": str(msg["to"] or ""),
            "date": date.datetime.isoformat() if date is not None and date.datetime is not None else None,
            "message_id": str(msg["message-id"] or ""),
            "mime_version": str(msg["mime-version"] or ""),
            "content_type": msg.get_content_type(),
            "text": part.get_content() if part is not None else None,
            "raw": raw.decode("utf-8", "replace"),
            "defects": [type(d).__name__ for d in msg.defects] +
                       [type(d).__name__ for h in msg.keys() for d in getattr(msg[h], "defects", ())],
            "tls": session.ssl is not None,
            "auth": state["mechanism"].get(id(session), ""),
        }
        state["count"] += 1
        path = os.path.join(out, "%04d.json" % state["count"])
        with open(path + ".part", "w") as f:
            json.dump(rec, f)
        os.rename(path + ".part", path)
        return "250 Message accepted for delivery"

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (mechanism == "LOGIN" and auth_data.login == cfg["login"].encode()
          and auth_data.password == cfg["password"].encode())
    if not ok:
        return AuthResult(success=False, handled=False)
    state["mechanism"][id(session)] = mechanism
    return AuthResult(success=True)

kwargs = {}
if cfg.get("login"):
    kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
if cfg.get("cert"):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cfg["cert"], cfg["key"])
    kwargs.update(tls_context=ctx, require_starttls=cfg.get("require_tls", False))
controller = RecordingController(Handler(), hostname="127.0.0.1", port=cfg["port"], server_hostname="sink.test", **kwargs)
controller.start()
print("READY", flush=True)
try:
    sys.stdin.read()
finally:
    controller.stop()
)PY";

} // namespace

SmtpTestServer::~SmtpTestServer()
{
    stop();
}

QString SmtpTestServer::certificateFile() const
{
    // This file exists only after a start with startTls or refuseStartTls.
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

bool SmtpTestServer::start(const Options &options)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString out = m_dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Every option goes into the file even when empty. The script turns on login only for a
    // non-empty login, and it reads reject, require_tls and refuse_starttls with defaults.
    QJsonObject cfg{{QStringLiteral("out"), out},
                    {QStringLiteral("login"), options.login},
                    {QStringLiteral("password"), options.password},
                    {QStringLiteral("reject"), QJsonArray::fromStringList(options.rejectRecipients)},
                    {QStringLiteral("require_tls"), options.requireTls},
                    {QStringLiteral("refuse_starttls"), options.refuseStartTls}};
    // refuseStartTls needs a certificate too, because the script offers STARTTLS only when it has
    // a TLS context, and a refusal needs the offer first.
    if (options.startTls || options.refuseStartTls) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificateFile(),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // A minute allows for slow key generation. A timeout or a non-zero exit ends the start
        // with openssl's error output.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl could not make a certificate: ") +
                      QString::fromUtf8(openssl.readAllStandardError());
            return false;
        }
        cfg.insert(QStringLiteral("cert"), certificateFile());
        cfg.insert(QStringLiteral("key"), m_dir.filePath(QStringLiteral("key.pem")));
    }
    QFile script(m_dir.filePath(QStringLiteral("server.py")));
    if (!script.open(QIODevice::WriteOnly) || script.write(kServerScript) < 0) {
        m_error = QStringLiteral("cannot write the server script");
        return false;
    }
    script.close();

    // A port the system just handed out and let go; another process taking it in between
    // makes the start fail, and the next attempt picks another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A fixed options.port is reused on every attempt. Otherwise each attempt asks
        // ClosedLoopbackPort for a new port.
        m_port = options.port ? options.port : ClosedLoopbackPort();
        // The port reaches the script only through the configuration, because the script binds the
        // port it is given and prints no port back.
        cfg.insert(QStringLiteral("port"), m_port);
        QFile config(m_dir.filePath(QStringLiteral("config.json")));
        // Truncate is needed because a retry rewrites the file in place.
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("cannot write the server configuration");
            return false;
        }
        config.write(QJsonDocument(cfg).toJson());
        config.close();
        // Debian's interpreter: the first python3 on PATH may not see Debian's packages.
        m_process.start(QStringLiteral("/usr/bin/python3"), {script.fileName(), config.fileName()});
        if (!m_process.waitForStarted(10000)) {
            m_error = QStringLiteral("python3 did not start: ") + m_process.errorString();
            return false;
        }
        // A start succeeds only when READY is the first output. The script prints it after
        // controller.start() returns.
        if (m_process.waitForReadyRead(20000) && m_process.readAllStandardOutput().startsWith("READY"))
            return true;
        m_error =
            QStringLiteral("the SMTP server did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
        // The failed process is killed and reaped before the next attempt reuses m_process.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // All three attempts have failed, and m_error holds the last stderr.
    return false;
}

void SmtpTestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the script stops its controller when its input ends
    // kill is used only when the script has not shut down within 5 seconds.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList SmtpTestServer::commands() const
{
    // The file is missing until the first command arrives, which gives an empty list.
    QFile f(QDir(m_dir.filePath(QStringLiteral("out"))).filePath(QStringLiteral("commands.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // "EHLO\nMAIL\n" gives ["EHLO", "MAIL"], because SkipEmptyParts drops the empty piece after
    // the final newline.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<QJsonObject> SmtpTestServer::messages() const
{
    QList<QJsonObject> list;
    const QDir out(m_dir.filePath(QStringLiteral("out")));
    // Only renamed message records match *.json, which leaves out commands.txt, and name order
    // follows delivery order through the four-digit count.
    for (const QString &name : out.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(out.filePath(name));
        // An unreadable file is skipped, and JSON that does not parse gives an empty object.
        if (f.open(QIODevice::ReadOnly))
            list << QJsonDocument::fromJson(f.readAll()).object();
    }
    return list;
}

} // namespace quintor::test
