#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QByteArray png(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loopback HTTP server with fixed answers per path; a held path answers
// only when released.
class PictureServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool held = false;
    };
    QHash<QString, Answer> answers;
    QHash<QString, int> hits;

    PictureServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    void release(const QString& path)
    {
        for (QTcpSocket* socket : held.values(path))
            answer(socket, answers.value(path));
        held.remove(path);
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        pending.remove(socket);
        ++hits[path];
        const Answer a = answers.value(path, Answer{404, "missing", false});
        if (a.held)
            held.insert(path, socket);
        else
            answer(socket, a);
    }
    void answer(QTcpSocket* socket, const Answer& a)
    {
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: "
            + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }
    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> pending;
    QMultiHash<QString, QTcpSocket*> held;
};

class RemoteImageLoaderTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        loader().clearMemory();
        server.answers["/red.png"] = {200, png(QSize(12, 8), Qt::red), false};
        server.answers["/green.png"] = {200, png(QSize(6, 6), Qt::green), false};
        server.answers["/text"] = {200, "<html>not a picture</html>", false};
        server.answers["/error.png"] = {500, png(QSize(4, 4), Qt::red), false};
        placeholder = QPixmap(5, 5);
        placeholder.fill(Qt::blue);
    }
    static RemoteImageLoader& loader() { return RemoteImageLoader::instance(); }
    bool idle() { return testsupport::waitUntil([] { return loader().pendingCount() == 0; }); }

    PictureServer server;
    QPixmap placeholder;
};

QColor centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST_F(RemoteImageLoaderTest, ShowsThePlaceholderThenThePictureAndKeepsItOnDisk)
{
    ImageView view;
    int calls = 0;
    bool ok = false;
    loader().setImageWithURL(&view, QUrl(server.url("/red.png")), placeholder, [&](const QPixmap&, bool success) {
        ++calls;
        ok = success;
    });
    EXPECT_EQ(view.image().size(), QSize(5, 5)) << "placeholder first";
    EXPECT_EQ(RemoteImageLoader::imageURL(&view), QUrl(server.url("/red.png")));
    ASSERT_TRUE(idle());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(view.image().size(), QSize(12, 8));
    EXPECT_EQ(centre(view.image()), QColor(Qt::red));

    EXPECT_EQ(loader().diskCachePath(), Config::instance().cachesPath() + "/images");
    EXPECT_TRUE(loader().diskCachePath().startsWith(home()));
    EXPECT_GT(loader().diskCacheSize(), 0);
    EXPECT_DOUBLE_EQ(loader().diskCacheSizeMB(), loader().diskCacheSize() / (1024.0 * 1024.0));
}

TEST_F(RemoteImageLoaderTest, FailuresLeaveThePlaceholder)
{
    struct Case {
        const char* name;
        QUrl url;
        int hits; // requests expected on the server
    };
    const std::vector<Case> cases = {
        {"not found", QUrl(server.url("/missing.png")), 1},
        {"server error", QUrl(server.url("/error.png")), 1},
        {"not a picture", QUrl(server.url("/text")), 1},
        {"connection refused", QUrl("http://127.0.0.1:1/x.png"), 0},
        {"empty address", QUrl(), 0},
        {"relative address", QUrl("uploads/logo.png"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.hits.clear();
        QLabel label;
        label.setPixmap(QPixmap(40, 40)); // an earlier picture goes at once
        int calls = 0;
        bool ok = true;
        loader().setImageWithURL(&label, c.url, placeholder, [&](const QPixmap&, bool success) {
            ++calls;
            ok = success;
        });
        ASSERT_TRUE(idle());
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
        EXPECT_EQ(label.pixmap().size(), QSize(5, 5));
        EXPECT_EQ(server.hits.value(c.url.path()), c.hits);
    }
    EXPECT_EQ(loader().diskCacheSize(), 0) << "nothing failed is kept";
}

TEST_F(RemoteImageLoaderTest, SecondLoadsComeFromMemoryThenDiskUntilCleared)
{
    const QUrl url(server.url("/green.png"));
    // Two views asking at once share one request.
    ImageView a;
    ImageView b;
    loader().setImageWithURL(&a, url, placeholder);
    loader().setImageWithURL(&b, url);
    ASSERT_TRUE(idle());
    EXPECT_EQ(server.hits["/green.png"], 1);
    EXPECT_EQ(centre(a.image()), QColor(Qt::green));
    EXPECT_EQ(centre(b.image()), QColor(Qt::green));

    QLabel fromMemory;
    loader().setImageWithURL(&fromMemory, url, placeholder);
    EXPECT_EQ(fromMemory.pixmap().size(), QSize(6, 6)) << "a cached picture is set at once";

    loader().clearMemory();
    QLabel fromDisk;
    loader().setImageWithURL(&fromDisk, url, placeholder);
    EXPECT_EQ(fromDisk.pixmap().size(), QSize(6, 6));
    EXPECT_EQ(server.hits["/green.png"], 1);

    bool cleared = false;
    loader().clearDiskCache([&] { cleared = true; });
    loader().clearMemory();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(loader().diskCacheSize(), 0);
    QLabel again;
    loader().setImageWithURL(&again, url, placeholder);
    EXPECT_EQ(again.pixmap().size(), QSize(5, 5));
    ASSERT_TRUE(idle());
    EXPECT_EQ(server.hits["/green.png"], 2);
    EXPECT_EQ(again.pixmap().size(), QSize(6, 6));
}

TEST_F(RemoteImageLoaderTest, LateAnswersDoNotReachGoneOrReassignedViews)
{
    server.answers["/slow.png"] = {200, png(QSize(9, 9), Qt::red), true};

    // The view goes before its picture comes.
    int goneCalls = 0;
    auto* gone = new QLabel;
    loader().setImageWithURL(gone, QUrl(server.url("/slow.png")), placeholder,
                             [&](const QPixmap&, bool) { ++goneCalls; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.hits.value("/slow.png") == 1; }));
    delete gone;

    // A row reused for another store before the first picture came.
    ImageView reused;
    int staleCalls = 0;
    loader().setImageWithURL(&reused, QUrl(server.url("/slow.png")), placeholder,
                             [&](const QPixmap&, bool) { ++staleCalls; });
    loader().setImageWithURL(&reused, QUrl(server.url("/green.png")), placeholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return reused.image().size() == QSize(6, 6); }));

    server.release("/slow.png");
    ASSERT_TRUE(idle());
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(staleCalls, 0);
    EXPECT_EQ(reused.image().size(), QSize(6, 6));
    EXPECT_EQ(centre(reused.image()), QColor(Qt::green));
    EXPECT_FALSE(loader().cachedImage(QUrl(server.url("/slow.png"))).isNull()) << "still cached for others";
}
