#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback proxy in front of the shop: a request is carried to the shop
// whole (so the shop does what it asks), and the shop's answer comes back
// whole or bent into one of the shapes a network in between makes of it.
// Without a shop (port 0) it answers {"status":1} itself. One request per
// connection; every answer closes it. Lives on the thread that made it.
class BendingProxy : public QObject {
public:
    enum class Shape {
        Whole,
        CutAfterStatusLine, // the connection closed after "HTTP/1.1 200 OK"
        CutMidBody,         // the whole length announced, half of it sent
        NotJson,            // a 200 page of something in between
        TruncatedJson,      // a 200 whose body ends halfway, length and all
        BadGateway,         // 502 from something in between
        Unavailable,        // 503
        GatewayTimeout,     // 504
        Oversized,          // announces more than any cap, then stalls
        Silent,             // never answers (the shop's answer is dropped)
    };

    explicit BendingProxy(quint16 shopPort = 0) : m_shopPort(shopPort)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_clients << socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    ~BendingProxy() override
    {
        for (const QPointer<QTcpSocket>& socket : m_clients)
            if (socket)
                socket->abort();
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    quint16 port() const { return m_server.serverPort(); }

    // The next answers to requests whose target holds `match` come back in
    // these shapes, one each, in order; the rest whole.
    void bend(const QByteArray& match, const QList<Shape>& shapes) { m_bends[match] += shapes; }
    void clear() { m_bends.clear(); }
    // Requests carried (to the shop, or answered here), and their bodies.
    int requests() const { return m_requests; }
    const QList<QByteArray>& bodies() const { return m_bodies; }

private:
    void read(QTcpSocket* socket)
    {
        if (socket->property("taken").toBool())
            return;
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = request.left(headEnd);
        qint64 length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (request.size() < headEnd + 4 + length)
            return;
        socket->setProperty("taken", true);
        ++m_requests;
        m_bodies << request.mid(headEnd + 4, length);
        const Shape shape = shapeFor(head.split(' ').value(1));
        if (!m_shopPort) {
            answer(socket, shape, "HTTP/1.1 200 OK", "application/json", R"({"status":1})");
            return;
        }
        // Carried as it came, but for its connection: one request each.
        QByteArray carried;
        for (const QByteArray& line : head.split('\n')) {
            if (!line.toLower().startsWith("connection:"))
                carried += line.trimmed() + "\r\n";
        }
        carried += "Connection: close\r\n\r\n" + request.mid(headEnd + 4);
        auto* shop = new QTcpSocket(socket);
        connect(shop, &QTcpSocket::connected, shop, [shop, carried] { shop->write(carried); });
        connect(shop, &QTcpSocket::readyRead, shop, [shop] {
            shop->setProperty("answer", shop->property("answer").toByteArray() + shop->readAll());
        });
        connect(shop, &QTcpSocket::disconnected, socket, [this, shop, socket, shape] {
            const QByteArray whole = shop->property("answer").toByteArray() + shop->readAll();
            const qsizetype end = whole.indexOf("\r\n\r\n");
            QByteArray status = "HTTP/1.1 502 Bad Gateway";
            QByteArray type = "text/html";
            QByteArray body;
            if (end >= 0) {
                const QList<QByteArray> lines = whole.left(end).split('\n');
                status = lines.value(0).trimmed();
                for (const QByteArray& line : lines)
                    if (line.toLower().startsWith("content-type:"))
                        type = line.mid(13).trimmed();
                body = whole.mid(end + 4);
            }
            answer(socket, shape, status, type, body);
        });
        shop->connectToHost(QHostAddress::LocalHost, m_shopPort);
    }

    Shape shapeFor(const QByteArray& target)
    {
        for (auto it = m_bends.begin(); it != m_bends.end(); ++it) {
            if (target.contains(it.key()) && !it.value().isEmpty())
                return it.value().takeFirst();
        }
        return Shape::Whole;
    }

    static void answer(QTcpSocket* socket, Shape shape, const QByteArray& status, const QByteArray& type,
                       const QByteArray& body)
    {
        auto whole = [socket](const QByteArray& statusLine, const QByteArray& contentType, const QByteArray& text) {
            socket->write(statusLine + "\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                          + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
        };
        const QByteArray page = "<html><body><h1>系统维护中</h1></body></html>";
        switch (shape) {
        case Shape::Whole:
            whole(status, type, body);
            break;
        case Shape::CutAfterStatusLine:
            socket->write(status + "\r\n");
            break;
        case Shape::CutMidBody:
            socket->write(status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                          + body.left(body.size() / 2));
            break;
        case Shape::NotJson:
            whole("HTTP/1.1 200 OK", "text/html; charset=utf-8", page);
            break;
        case Shape::TruncatedJson:
            whole(status, type, body.left(body.size() / 2));
            break;
        case Shape::BadGateway:
            whole("HTTP/1.1 502 Bad Gateway", "text/html", page);
            break;
        case Shape::Unavailable:
            whole("HTTP/1.1 503 Service Unavailable", "text/html", page);
            break;
        case Shape::GatewayTimeout:
            whole("HTTP/1.1 504 Gateway Timeout", "text/html", page);
            break;
        case Shape::Oversized:
            socket->write(status + "\r\nContent-Type: " + type + "\r\nContent-Length: 1000000000\r\n\r\n"
                          + body);
            return;
        case Shape::Silent:
            return;
        }
        socket->flush();
        socket->disconnectFromHost();
    }

    quint16 m_shopPort;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_clients;
    QHash<QByteArray, QList<Shape>> m_bends;
    int m_requests = 0;
    QList<QByteArray> m_bodies;
};
