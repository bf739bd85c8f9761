#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quintor::test {

// A real SMTP server (aiosmtpd under Debian's python3) on a loopback port. Each message it
// accepts is parsed with Python's email package and kept as a JSON object: the envelope
// ("mail_from", "rcpt_tos"), the parsed headers ("subject", "from", "to", "date" as ISO text,
// "message_id", "mime_version", "content_type"), the decoded text ("text"), the raw bytes as
// text ("raw"), the parser's "defects", whether the session used TLS ("tls") and the AUTH
// mechanism used ("auth", empty without). The command verbs it received are kept as well.
class SmtpTestServer
{
public:
    struct Options
    {
        QString login; // with a login, AUTH LOGIN is offered and required
        QString password;
        bool startTls = false;        // offer STARTTLS with a certificate made for 127.0.0.1
        bool requireTls = false;      // refuse MAIL before STARTTLS
        bool refuseStartTls = false;  // offer STARTTLS, but answer it 454
        QStringList rejectRecipients; // answered 550 at RCPT
        quint16 port = 0;             // 0: a free one
    };

    SmtpTestServer() = default;
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    // False, with errorString(), when python3/aiosmtpd/openssl are missing or it did not start.
    bool start(const Options &options);
    void stop();
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }
    // The certificate the server presents (with startTls), for the client to trust.
    QString certificateFile() const;

    // The command verbs clients sent so far ("EHLO", "STARTTLS", "AUTH", ...), in order.
    QStringList commands() const;

    // The messages accepted so far, in order.
    QList<QJsonObject> messages() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace quintor::test
