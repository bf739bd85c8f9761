#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quintor::test {

// A small HTTP server (python3's http.server) on a loopback port that records every request
// it receives and answers each with the status set by setStatus (200 at start). For the
// clients that post forms: the test reads back exactly what arrived.
class RecordingHttpServer
{
public:
    struct Request
    {
        QString method;
        QString path;
        QString contentType;
        QByteArray body;
    };

    RecordingHttpServer() = default;
    ~RecordingHttpServer();
    RecordingHttpServer(const RecordingHttpServer &) = delete;
    RecordingHttpServer &operator=(const RecordingHttpServer &) = delete;

    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString url(const QString &path = QStringLiteral("/alerts")) const;
    QString errorString() const { return m_error; }
    // The status of every later answer.
    bool setStatus(int status);

    QList<Request> requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace quintor::test
