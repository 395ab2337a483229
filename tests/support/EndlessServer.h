#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A loopback HTTP server whose every answer starts well and never ends, as
// a hostile shop's would: a body that floods (a chunk per tick, so a rate
// can be set) or trickles (one byte per tick). Its ticks are real timers on
// the thread it lives on. For the size caps and deadlines of the clients.
class EndlessServer : public QObject {
public:
    struct Answer {
        QByteArray contentType = "application/json";
        QByteArray start;      // the body's first bytes, sent at once
        qint64 chunk = 1;      // bytes sent per tick
        int tickMs = 250;      // between chunks
        qint64 announced = -1; // a Content-Length to announce, none when -1
        // Requests whose path holds wholePath get wholeBody, whole, instead.
        QByteArray wholePath;
        QByteArray wholeBody;
    };

    explicit EndlessServer(const Answer& answer) : m_answer(answer)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    ~EndlessServer() override
    {
        for (const QPointer<QTcpSocket>& socket : m_sockets)
            if (socket)
                socket->abort();
    }

    QString url(const QString& path = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
    }
    // Answers still being sent: the client has not let go of them.
    int openAnswers() const
    {
        int open = 0;
        for (const QPointer<QTcpSocket>& socket : m_sockets)
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                ++open;
        return open;
    }
    qint64 bytesSent() const { return m_sent; }

private:
    void read(QTcpSocket* socket)
    {
        if (socket->property("answered").toBool())
            return;
        m_requests[socket] += socket->readAll();
        if (!m_requests[socket].contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        const QByteArray target = m_requests[socket].split(' ').value(1);
        if (!m_answer.wholePath.isEmpty() && target.contains(m_answer.wholePath)) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_answer.contentType + "\r\nContent-Length: "
                          + QByteArray::number(m_answer.wholeBody.size()) + "\r\nConnection: close\r\n\r\n"
                          + m_answer.wholeBody);
            socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + m_answer.contentType + "\r\n";
        if (m_answer.announced >= 0)
            head += "Content-Length: " + QByteArray::number(m_answer.announced) + "\r\n";
        socket->write(head + "Connection: close\r\n\r\n" + m_answer.start);
        m_sockets << socket;
        auto* tick = new QTimer(socket);
        const QByteArray chunk(m_answer.chunk, ' ');
        connect(tick, &QTimer::timeout, socket, [this, socket, chunk] {
            // A client that stops reading is not flooded past what it holds.
            if (socket->bytesToWrite() > 4 * chunk.size() + 65536)
                return;
            socket->write(chunk);
            m_sent += chunk.size();
        });
        connect(socket, &QTcpSocket::disconnected, tick, &QTimer::stop);
        tick->start(m_answer.tickMs);
    }

    Answer m_answer;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    qint64 m_sent = 0;
};
