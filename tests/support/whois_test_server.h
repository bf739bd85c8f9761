#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>

#include <atomic>
#include <thread>
#include <vector>

namespace quintor::test {

// A whois server on a loopback port for tests. It records the exact bytes of every query
// and answers as told: with a text (whole or in pieces), by closing without a word, by
// staying silent, or by streaming without end. Started and stopped by the test.
class WhoisTestServer
{
public:
    enum class Behaviour {
        Answer,           // send the answer for the query, then close
        Pieces,           // send the answer in pieces of pieceSize bytes, pieceDelayMs apart
        CloseWithoutAnswer,
        Silent,           // read the query, answer nothing, keep the connection open
        Stream,           // send filler text until the client goes away (or streamLimit bytes)
        ResetMidAnswer,   // send the first half of the answer, then reset the connection
    };

    struct Connection
    {
        qint64 acceptedMs = 0; // since the epoch
        qint64 closedMs = 0;   // when the server ended it (0 while it is open)
        QByteArray received;
    };

    WhoisTestServer();
    ~WhoisTestServer();
    WhoisTestServer(const WhoisTestServer &) = delete;
    WhoisTestServer &operator=(const WhoisTestServer &) = delete;

    // Listens on 127.0.0.1 on a free port (or the given one). False when it cannot.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }

    void setBehaviour(Behaviour b) { m_behaviour = b; }
    // The answer for any query without an answer of its own.
    void setAnswer(const QByteArray &answer);
    // The answer for a query whose line, without its line end, equals query.
    void setAnswerFor(const QByteArray &query, const QByteArray &answer);
    // Answers for the next connections, one each in order, before the ones above apply.
    void setAnswerSequence(const QList<QByteArray> &answers);
    void setPieces(int pieceSize, int pieceDelayMs);
    void setStreamLimit(qint64 bytes) { m_streamLimit = bytes; }
    // Delay before answering, to hold connections open for limit tests.
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }

    QList<QByteArray> receivedQueries() const;
    QList<Connection> connections() const;
    int connectionCount() const;
    int maxConcurrent() const { return m_maxConcurrent.load(); }
    qint64 bytesStreamed() const { return m_streamed.load(); }

private:
    void acceptLoop();
    void serve(int fd, int index);
    QByteArray answerFor(const QByteArray &query);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::vector<std::thread> m_workers;
    mutable QMutex m_mutex;
    QByteArray m_answer;
    QHash<QByteArray, QByteArray> m_answers;
    QList<QByteArray> m_sequence;
    QList<Connection> m_connections;
    std::atomic<Behaviour> m_behaviour{Behaviour::Answer};
    std::atomic<int> m_pieceSize{16};
    std::atomic<int> m_pieceDelayMs{20};
    std::atomic<int> m_answerDelayMs{0};
    std::atomic<qint64> m_streamLimit{64LL * 1024 * 1024};
    std::atomic<qint64> m_streamed{0};
    std::atomic<int> m_concurrent{0};
    std::atomic<int> m_maxConcurrent{0};
};

} // namespace quintor::test
