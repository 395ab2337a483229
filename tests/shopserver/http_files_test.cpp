// Answers read from a file as they are sent: whole and current, and what a
// connection held given back once it goes.
#include "support/TestSupport.h"

#include "HttpServer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using shopserver::HttpServer;
using shopserver::Reply;
using shopserver::Request;
using shopserver::Responder;

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

class HttpFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        server.setHandler([this](Request request, Responder responder) {
            const QString path = folder.filePath(request.target.mid(1));
            std::optional<Reply> reply = Reply::fromFile(path, "image/png");
            responder.send(reply ? *reply : Reply::raw("", "text/plain", 404));
        });
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)) << server.errorString().toStdString();
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The whole answer to `head` on a connection of its own, read as it comes.
    QByteArray fetch(const QByteArray& head)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!socket.waitForConnected(3000))
            return {};
        socket.write(head);
        QByteArray answer;
        testsupport::waitUntil([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
        return answer + socket.readAll();
    }

    // A client that has sent `request` and reads slowly: its window is
    // small, set before connecting, so that the answer waits in the server,
    // not in the system's buffers.
    std::unique_ptr<QTcpSocket> reader(const QByteArray& request)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int window = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.serverPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto socket = std::make_unique<QTcpSocket>();
        socket->setReadBufferSize(1024);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || !socket->setSocketDescriptor(fd)) {
            ::close(fd);
            return nullptr;
        }
        socket->write(request);
        return socket;
    }

    static QByteArray bodyOf(const QByteArray& answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }

    QTemporaryDir folder;
    HttpServer server;
};

TEST_F(HttpFilesTest, SendsTheFileWholeAndAsItIsNow)
{
    const QByteArray first = randomBytes(3 * 1024 * 1024 + 17);
    write("a.png", first);
    const QByteArray answer = fetch("GET /a.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(answer.contains("Content-Length: " + QByteArray::number(first.size()) + "\r\n"));
    EXPECT_TRUE(bodyOf(answer) == first);

    // Rewritten in place while a reader holds the old one open: the next
    // answer is the new file, not the one shared before.
    QTcpSocket slow;
    slow.setReadBufferSize(4096);
    slow.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(slow.waitForConnected(3000));
    slow.write("GET /a.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return slow.bytesAvailable() > 0; }));
    const QByteArray second = randomBytes(1024 * 1024);
    write("b.png", second);
    ASSERT_TRUE(QFile::remove(folder.filePath("a.png")));
    ASSERT_TRUE(QFile::rename(folder.filePath("b.png"), folder.filePath("a.png")));
    EXPECT_TRUE(bodyOf(fetch("GET /a.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) == second);

    // HEAD: the length, no body.
    const QByteArray head = fetch("HEAD /a.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(head.contains("Content-Length: " + QByteArray::number(second.size()) + "\r\n"));
    EXPECT_TRUE(bodyOf(head).isEmpty());
    EXPECT_EQ(fetch("GET /none.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").left(12), "HTTP/1.1 404");
}

TEST_F(HttpFilesTest, ReadersThatReadNothingShareTheFileAndGiveItBack)
{
    write("big.png", randomBytes(4 * 1024 * 1024));
    const int before = openDescriptors();
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < 20; ++i) {
        readers.push_back(reader("GET /big.png HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_TRUE(readers.back());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const auto& socket : readers) {
            if (socket->bytesAvailable() == 0)
                return false;
        }
        return true;
    }));
    // Two ends of 20 connections, and the file once for all of them.
    EXPECT_LE(openDescriptors(), before + 2 * 20 + 1);
    readers.clear();
    EXPECT_TRUE(testsupport::waitUntil([&] { return openDescriptors() <= before; }))
        << openDescriptors() << " descriptors against " << before;
}

TEST_F(HttpFilesTest, ManyFilesAtOnceHoldABoundedNumberOfDescriptors)
{
    const int files = 90;
    QList<QByteArray> contents;
    for (int i = 0; i < files; ++i) {
        contents.append(QByteArray::number(i) + QByteArray(512 * 1024, char('a' + i % 26)));
        write(QStringLiteral("p%1.png").arg(i), contents.last());
    }
    const int before = openDescriptors();
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < files; ++i) {
        readers.push_back(reader("GET /p" + QByteArray::number(i) + ".png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        ASSERT_TRUE(readers.back());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const auto& socket : readers) {
            if (socket->bytesAvailable() == 0)
                return false;
        }
        return true;
    }));
    // Two ends of each connection, and at most 64 of the files.
    EXPECT_LE(openDescriptors(), before + 2 * files + 64);
    // Each still comes whole, the files past those held open as well.
    for (int i = 0; i < files; ++i) {
        SCOPED_TRACE(i);
        QTcpSocket& socket = *readers[size_t(i)];
        socket.setReadBufferSize(0);
        QByteArray answer;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }));
        answer += socket.readAll();
        EXPECT_TRUE(bodyOf(answer) == contents[i]);
    }
}

} // namespace
