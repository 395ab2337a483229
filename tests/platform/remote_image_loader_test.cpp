/*
 * Tests the shared image loader against a loopback HTTP server whose answer for each path a test
 * sets. A request sets the view's placeholder at once. It then tries the memory cache, then a disk
 * cache read in a worker, then the network, and ends in one completion call with the picture and a
 * success flag. The disk copy obeys HTTP caching headers: a fresh copy is used as it is, a stale
 * one is revalidated with its ETag. SetUp empties memory and records the decode bound, TearDown
 * restores the limits, and idle() waits until nothing is pending.
 */
#include "platform/Config.h"
#include "platform/image/ImageDiskCache.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Window.h"
#include "support/EndlessServer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTcpServer>
#include <QScreen>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Encodes a picture of one flat colour as PNG bytes in memory, so the centre pixel alone tells
// which picture a view shows.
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
    // One canned answer. A path with no entry gets a 404 whose body is the word missing.
    struct Answer {
        int status = 200;
        QByteArray body;
        bool held = false;
        QByteArray headers; // extra header lines, each ending in CRLF
        QByteArray etag;    // when set, a matching If-None-Match gets a 304
        bool trickle = false; // the body one byte every 250 ms, never whole
    };
    QHash<QString, Answer> answers;
    // A hit is counted once per complete request, when the blank line that ends its headers has
    // arrived.
    QHash<QString, int> hits;
    QHash<QString, int> revalidated; // answered 304

    PictureServer()
    {
        // Port 0 lets the system choose a free port, which serverPort reads back for url().
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    }
    void stop() { server.close(); } // connections are refused from now on
    void release(const QString& path)
    {
        // Held requests get the answer stored at release time, not the one in force when they
        // arrived. A test can change it while requests wait, and a held request is never turned
        // into a 304.
        for (QTcpSocket* socket : held.values(path))
            answer(socket, answers.value(path));
        held.remove(path);
    }

private:
    void read(QTcpSocket* socket)
    {
        // Bytes are gathered per socket until the headers end, since one request may arrive over
        // several reads.
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The path is the second space-separated word of the request line: for GET /red.png
        // HTTP/1.1 it is /red.png.
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        const QByteArray request = buffer;
        pending.remove(socket);
        ++hits[path];
        Answer a = answers.value(path, Answer{404, "missing", false});
        // The request must carry the validator exactly as the ETag header sent it, quotes
        // included, for the answer to become a 304 with no body.
        if (!a.etag.isEmpty() && request.contains("If-None-Match: " + a.etag + "\r\n")) {
            ++revalidated[path];
            a.status = 304;
            a.body.clear();
        }
        if (a.held)
            held.insert(path, socket);
        else
            answer(socket, a);
    }
    void answer(QTcpSocket* socket, const Answer& a)
    {
        if (a.trickle) {
            // Announces 1000 bytes more than the body, then writes one space every 250 ms, so the
            // body never completes. The timer is a child of the socket and goes with it.
            socket->write("HTTP/1.1 200 X\r\nContent-Length: " + QByteArray::number(a.body.size() + 1000)
                          + "\r\nConnection: close\r\n\r\n");
            auto* tick = new QTimer(socket);
            connect(tick, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            tick->start(250);
            return;
        }
        // Every status carries the reason text X. Connection: close plus the disconnect after the
        // write end each exchange, so no connection is reused.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n" + a.headers
            + (a.etag.isEmpty() ? QByteArray() : "ETag: " + a.etag + "\r\n") + "Content-Length: "
            + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }
    QTcpServer server;
    quint16 port = 0;
    // Partial requests, per socket, dropped once their headers are complete.
    QHash<QTcpSocket*, QByteArray> pending;
    // Sockets waiting for release; a path asked for more than once holds several.
    QMultiHash<QString, QTcpSocket*> held;
};

class RemoteImageLoaderTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        loader().clearMemory();
        defaultBound = loader().decodeBound();
        // A 500 that carries a valid PNG and text served with a 200 must both count as failures
        // for the loader.
        server.answers["/red.png"] = {200, png(QSize(12, 8), Qt::red), false};
        server.answers["/green.png"] = {200, png(QSize(6, 6), Qt::green), false};
        server.answers["/text"] = {200, "<html>not a picture</html>", false};
        server.answers["/error.png"] = {500, png(QSize(4, 4), Qt::red), false};
        placeholder = QPixmap(5, 5);
        placeholder.fill(Qt::blue);
    }
    void TearDown() override
    {
        loader().setFetchLimits(RemoteImageLoader::kMaxPictureBytes, RemoteImageLoader::kPictureDeadlineMs);
        loader().setDecodeBound(defaultBound);
        AppTest::TearDown();
    }
    static RemoteImageLoader& loader() { return RemoteImageLoader::instance(); }
    // Returns true once no request is pending. Callers assert it, so a hang fails the test instead
    // of checking a half-done state.
    bool idle() { return testsupport::waitUntil([] { return loader().pendingCount() == 0; }); }

    PictureServer server;
    QPixmap placeholder;
    QSize defaultBound;
};

QColor centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    // Samples the middle pixel, which is enough for the flat pictures png() makes.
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
    // The placeholder is set synchronously, before any reply, and imageURL already reports the
    // requested address.
    EXPECT_EQ(view.image().size(), QSize(5, 5)) << "placeholder first";
    EXPECT_EQ(RemoteImageLoader::imageURL(&view), QUrl(server.url("/red.png")));
    ASSERT_TRUE(idle());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(view.image().size(), QSize(12, 8));
    EXPECT_EQ(centre(view.image()), QColor(Qt::red));

    // The disk cache lives in the images folder of the caches path, inside the test home. The size
    // in MB is the byte count divided by 1024 * 1024.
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
        // Each failure ends in a single unsuccessful call, with the placeholder replacing the 40 x
        // 40 picture.
        EXPECT_EQ(label.pixmap().size(), QSize(5, 5));
        // The refused port, the empty address and the relative one never reach this server, so
        // their paths count no hits.
        EXPECT_EQ(server.hits.value(c.url.path()), c.hits);
    }
    // Neither the 500 carrying a PNG nor the text answer is stored on disk.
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
    // Both views were set before any reply, so the second joined the first request: one hit, and
    // both views show green.
    EXPECT_EQ(server.hits["/green.png"], 1);
    EXPECT_EQ(centre(a.image()), QColor(Qt::green));
    EXPECT_EQ(centre(b.image()), QColor(Qt::green));

    QLabel fromMemory;
    loader().setImageWithURL(&fromMemory, url, placeholder);
    EXPECT_EQ(fromMemory.pixmap().size(), QSize(6, 6)) << "a cached picture is set at once";

    // The disk is read in a worker: the placeholder first, then the picture,
    // without asking the server again (it gave no lifetime: a heuristic day).
    loader().clearMemory();
    QLabel fromDisk;
    loader().setImageWithURL(&fromDisk, url, placeholder);
    EXPECT_EQ(fromDisk.pixmap().size(), QSize(5, 5));
    ASSERT_TRUE(idle());
    EXPECT_EQ(fromDisk.pixmap().size(), QSize(6, 6));
    EXPECT_EQ(server.hits["/green.png"], 1);

    bool cleared = false;
    // The completion has run by the time the next check reads it, and the disk size is zero right
    // after.
    loader().clearDiskCache([&] { cleared = true; });
    loader().clearMemory();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(loader().diskCacheSize(), 0);
    QLabel again;
    loader().setImageWithURL(&again, url, placeholder);
    EXPECT_EQ(again.pixmap().size(), QSize(5, 5));
    ASSERT_TRUE(idle());
    // With memory and disk both empty, the loader must fetch again, so the server counts a second
    // hit.
    EXPECT_EQ(server.hits["/green.png"], 2);
    EXPECT_EQ(again.pixmap().size(), QSize(6, 6));
    EXPECT_GT(loader().diskCacheSize(), 0) << "kept on disk again after clearing";
}

TEST_F(RemoteImageLoaderTest, LateAnswersDoNotReachGoneOrReassignedViews)
{
    // A held answer comes only at release, so the view can be deleted or reassigned while the
    // request is still outstanding.
    server.answers["/slow.png"] = {200, png(QSize(9, 9), Qt::red), true};

    // The view goes before its picture comes.
    int goneCalls = 0;
    auto* gone = new QLabel;
    loader().setImageWithURL(gone, QUrl(server.url("/slow.png")), placeholder,
                             [&](const QPixmap&, bool) { ++goneCalls; });
    // Waiting for the hit makes sure the request is at the server when the view is deleted, not
    // still queued in the loader.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.hits.value("/slow.png") == 1; }));
    delete gone;

    // A row reused for another store before the first picture came.
    ImageView reused;
    int staleCalls = 0;
    loader().setImageWithURL(&reused, QUrl(server.url("/slow.png")), placeholder,
                             [&](const QPixmap&, bool) { ++staleCalls; });
    // Reassigning the view to another address makes the earlier request stale for it. Its
    // completion must not run, and its picture must not replace the green one.
    loader().setImageWithURL(&reused, QUrl(server.url("/green.png")), placeholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return reused.image().size() == QSize(6, 6); }));

    server.release("/slow.png");
    ASSERT_TRUE(idle());
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(staleCalls, 0);
    EXPECT_EQ(reused.image().size(), QSize(6, 6));
    EXPECT_EQ(centre(reused.image()), QColor(Qt::green));
    // The late answer is still stored in memory, though no view takes it.
    EXPECT_FALSE(loader().cachedImage(QUrl(server.url("/slow.png"))).isNull()) << "still cached for others";
}

TEST_F(RemoteImageLoaderTest, StoredPicturesAreUsedWhileFreshAndRevalidatedOnceStale)
{
    const QUrl fresh(server.url("/fresh.png"));
    const QUrl stale(server.url("/stale.png"));
    server.answers["/fresh.png"] = {200, png(QSize(7, 7), Qt::red), false, "Cache-Control: max-age=3600\r\n", "\"f1\""};
    server.answers["/stale.png"] = {200, png(QSize(8, 8), Qt::red), false, "Cache-Control: max-age=0\r\n", "\"s1\""};
    // Each pass destroys its view, yet the fetch still completes and fills the disk cache for the
    // second launch.
    for (const QUrl& url : {fresh, stale}) {
        ImageView view;
        loader().setImageWithURL(&view, url, placeholder);
    }
    ASSERT_TRUE(idle());

    // A second launch: nothing in memory.
    loader().clearMemory();
    ImageView a;
    ImageView b;
    loader().setImageWithURL(&a, fresh, placeholder);
    loader().setImageWithURL(&b, stale, placeholder);
    ASSERT_TRUE(idle());
    EXPECT_EQ(server.hits["/fresh.png"], 1) << "a fresh picture is not asked for again";
    // The stale copy costs one more request, sent with If-None-Match "s1". The 304 leads to the
    // stored 8 x 8 copy being shown.
    EXPECT_EQ(server.hits["/stale.png"], 2);
    EXPECT_EQ(server.revalidated["/stale.png"], 1) << "asked with its validator, answered 304";
    EXPECT_EQ(b.image().size(), QSize(8, 8)) << "the stored copy is shown after a 304";

    // The picture changed at the same address: the stale copy is replaced.
    server.answers["/stale.png"] = {200, png(QSize(3, 3), Qt::green), false, "Cache-Control: max-age=0\r\n", "\"s2\""};
    loader().clearMemory();
    ImageView c;
    // The request still carries "s1", which no longer matches "s2", so the server sends the full 3
    // x 3 picture and it replaces the stored one.
    loader().setImageWithURL(&c, stale, placeholder);
    ASSERT_TRUE(idle());
    EXPECT_EQ(c.image().size(), QSize(3, 3));
    EXPECT_EQ(centre(c.image()), QColor(Qt::green));

    // Refused or offline with a stale copy: the copy rather than the placeholder.
    struct Failure {
        const char* name;
        int status; // 0: the server is gone
    };
    for (const Failure& f : {Failure{"server error", 500}, Failure{"not found", 404}, Failure{"offline", 0}}) {
        SCOPED_TRACE(f.name);
        // A 500 or 404 answer has no ETag, so it cannot become a 304. Status 0 instead closes the
        // listening socket, so connections are refused. In every case the stored 3 x 3 copy must
        // be shown.
        if (f.status)
            server.answers["/stale.png"] = {f.status, "down", false, "", ""};
        else
            server.stop();
        loader().clearMemory();
        ImageView d;
        loader().setImageWithURL(&d, stale, placeholder);
        ASSERT_TRUE(idle());
        EXPECT_EQ(d.image().size(), QSize(3, 3));
    }
}

// 清除缓存 pressed while a stored picture is asked about again: the copy read
// before the clearing is neither put back nor shown when the server fails.
TEST_F(RemoteImageLoaderTest, AClearingWinsOverACopyReadBeforeIt)
{
    const QUrl url(server.url("/kept.png"));
    server.answers["/kept.png"] = {200, png(QSize(8, 8), Qt::red), false, "Cache-Control: max-age=0\r\n", "\"k1\""};
    {
        ImageView first;
        loader().setImageWithURL(&first, url, placeholder);
        ASSERT_TRUE(idle());
    }
    ASSERT_GT(loader().diskCacheSize(), 0);

    // The answer is held and failing. The revalidation waits at the server, so the clearing can
    // fall between reading the stored copy and the answer.
    server.answers["/kept.png"] = {500, "down", true, "", ""};
    loader().clearMemory();
    ImageView view;
    loader().setImageWithURL(&view, url, placeholder);
    // The stored copy has been read and the revalidation is at the server.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.hits.value("/kept.png") == 2; }));
    // Both caches are cleared while the revalidation is still outstanding.
    loader().clearMemory();
    loader().clearDiskCache();
    EXPECT_EQ(loader().diskCacheSize(), 0);
    // The released answer is the 500, the point where a fallback to the copy read before the
    // clearing would happen.
    server.release("/kept.png");
    ASSERT_TRUE(idle());
    // A later picture has been through the network thread after the answer.
    ImageView later;
    loader().setImageWithURL(&later, QUrl(server.url("/green.png")), placeholder);
    ASSERT_TRUE(idle());
    EXPECT_EQ(view.image().size(), QSize(5, 5)) << "the copy from before the clearing was shown";
    EXPECT_TRUE(loader().cachedImage(url).isNull());
    // A separate disk cache opened on the loader's folder shows whether metadata for the address
    // was written back.
    QNetworkDiskCache stored;
    stored.setCacheDirectory(loader().diskCachePath());
    EXPECT_FALSE(stored.metaData(url).isValid()) << "the copy from before the clearing was put back";
}

// What the server says about keeping a picture, as the second launch sees it.
TEST_F(RemoteImageLoaderTest, AnswersHeadersDecideWhetherASecondLaunchAsksAgain)
{
    // An HTTP date one hour ahead, formatted in the C locale so the day and month names are
    // English.
    const QByteArray inAnHour = QLocale::c()
                                    .toString(QDateTime::currentDateTimeUtc().addSecs(3600),
                                              QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                    .toLatin1();
    struct Case {
        const char* name;
        QByteArray headers;
        bool asksAgain;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"max-age", "Cache-Control: public, max-age=600\r\n", false, true},
        {"expired max-age", "Cache-Control: max-age=0\r\n", true, true},
        {"Expires ahead", "Expires: " + inAnHour + "\r\n", false, true},
        {"max-age wins over Expires", "Cache-Control: max-age=0\r\nExpires: " + inAnHour + "\r\n", true, true},
        {"unreadable Expires is expired", "Expires: 0\r\n", true, true},
        {"no-cache revalidates every time", "Cache-Control: no-cache\r\n", true, true},
        {"no-store is not kept", "Cache-Control: no-store\r\n", true, false},
        {"nothing said: a day", "", false, true},
        // A tenth of a few seconds is nothing.
        {"changed just now", "Last-Modified: " + QLocale::c().toString(QDateTime::currentDateTimeUtc(),
                                 QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1() + "\r\n", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/case%1.png").arg(++n);
        server.answers[path] = {200, png(QSize(4, 4), Qt::red), false, c.headers};
        // Each case starts with an empty disk, and every launch empties memory. The second launch
        // can therefore only use the disk or the server.
        loader().clearDiskCache();
        for (int launch = 0; launch < 2; ++launch) {
            loader().clearMemory();
            ImageView view;
            loader().setImageWithURL(&view, QUrl(server.url(path)), placeholder);
            ASSERT_TRUE(idle());
            EXPECT_EQ(view.image().size(), QSize(4, 4));
            if (launch == 0)
                EXPECT_EQ(loader().diskCacheSize() > 0, c.kept);
        }
        // Two hits mean the stored copy was stale, or never stored, by the second launch.
        EXPECT_EQ(server.hits[path], c.asksAgain ? 2 : 1);
    }
}

TEST(ImageDiskCacheLifetime, HeuristicWhenTheServerSaysNothing)
{
    const QDateTime now(QDate(2026, 12, 12), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* name;
        QNetworkCacheMetaData::RawHeaderList headers;
        QDateTime given; // what Qt worked out
        qint64 freshSecs; // -1: expired before now
    };
    const std::vector<Case> cases = {
        {"nothing said: a day", {}, {}, 24 * 3600},
        // Changed an hour ago: a tenth of that.
        {"heuristic from Last-Modified", {{"Last-Modified", "Sat, 12 Dec 2026 11:00:00 GMT"}}, {}, 360},
        {"changed in the future", {{"Last-Modified", "Sat, 12 Dec 2026 13:00:00 GMT"}}, {}, 24 * 3600},
        {"max-age is Qt's", {{"Cache-Control", "max-age=600"}}, now.addSecs(600), 600},
        {"max-age=0 is already stale", {{"Cache-Control", "max-age=0"}}, now, -1},
        {"unreadable Expires", {{"Expires", "0"}}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkCacheMetaData meta;
        meta.setUrl(QUrl("http://127.0.0.1/a.png"));
        meta.setRawHeaders(c.headers);
        meta.setExpirationDate(c.given);
        // withLifetime takes the expiry Qt worked out and the headers. A future expiry is used as
        // it is (600 s for max-age=600), and one equal to now must come out earlier than now. With
        // no headers the lifetime is a day. A Last-Modified an hour before now gives 3600 / 10 =
        // 360 s, and one later than now falls back to a day. An unreadable Expires ends before
        // now.
        const QDateTime expires = ImageDiskCache::withLifetime(meta, now).expirationDate();
        if (c.freshSecs < 0)
            EXPECT_LT(expires, now);
        else
            EXPECT_EQ(now.secsTo(expires), c.freshSecs);
    }
}

// Six pictures trickling a byte now and then held every connection to their
// host for good, and no other picture of it ever came.
TEST_F(RemoteImageLoaderTest, ATricklingPictureIsGivenUpAtItsDeadlineAndOthersCome)
{
    // A 1000 ms deadline per picture, set against trickles that would otherwise never finish.
    loader().setFetchLimits(RemoteImageLoader::kMaxPictureBytes, 1000);
    int failed = 0;
    QObject context;
    for (int i = 0; i < 6; ++i) {
        const QString path = QStringLiteral("/slow%1.png").arg(i);
        server.answers[path] = {200, png(QSize(4, 4), Qt::red), false, {}, {}, true};
        loader().loadImage(QUrl(server.url(path)), &context, [&](const QPixmap&, bool ok) { failed += ok ? 0 : 1; });
    }
    // All six trickling requests are at the server before the seventh is asked for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.hits.size() == 6; }));
    bool red = false;
    int redCalls = 0;
    loader().loadImage(QUrl(server.url("/red.png")), &context, [&](const QPixmap&, bool ok) { red = ok; ++redCalls; });
    // Within ten seconds red must succeed and all six trickles must fail, so the trickles do not
    // keep red from coming.
    EXPECT_TRUE(testsupport::waitUntil([&] { return red && failed == 6; }, 10000))
        << "red " << red << " calls " << redCalls << ", failed " << failed << ", red asked " << server.hits.value("/red.png");
    EXPECT_TRUE(idle());
}

// A picture that never ends held gigabytes.
TEST_F(RemoteImageLoaderTest, APicturePastItsCapIsGivenUp)
{
    const qint64 cap = 1024 * 1024;
    // A 1 MiB cap with a 20 s deadline, so only the cap can end these fetches within the ten
    // seconds waited.
    loader().setFetchLimits(cap, 20000);
    struct Case {
        const char* name;
        EndlessServer::Answer answer;
    };
    const QList<Case> cases = {
        {"flooding without a length", {"image/png", png(QSize(4, 4), Qt::red), 64 * 1024, 1, -1}},
        {"announced past the cap", {"image/png", png(QSize(4, 4), Qt::red), 1, 1000, cap + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessServer endless(c.answer);
        bool done = false;
        bool ok = true;
        QObject context;
        loader().loadImage(QUrl(endless.url("big.png")), &context, [&](const QPixmap&, bool success) {
            done = true;
            ok = success;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
        EXPECT_FALSE(ok);
        // The server must see its answers closed, which shows the loader stopped reading rather
        // than letting the bytes run on.
        EXPECT_TRUE(testsupport::waitUntil([&] { return endless.openAnswers() == 0; }));
    }
}

// 83 KB of PNG can be 5000 x 5000: decoded whole and kept, a home page of
// them cost gigabytes.
TEST_F(RemoteImageLoaderTest, PicturesAreDecodedAtMostAtTheSizeTheyAreShown)
{
    const qreal ratio = qApp->primaryScreen() ? qApp->primaryScreen()->devicePixelRatio() : 1.0;
    // The default bound is the window size in device pixels.
    EXPECT_EQ(defaultBound, (QSizeF(Window::kWidth, Window::kHeight) * ratio).toSize());
    loader().setDecodeBound(QSize(375, 667));
    struct Case {
        const char* name;
        QSize natural;
        QSize decoded;
    };
    // Where covering 375 x 667 shrinks a picture, it is scaled by the larger ratio. 3000 x 3000
    // scales by 667/3000 to 667 x 667, and 4000 x 1000 by 667/1000 to 2668 x 667. 200 x 100 and
    // 300 x 2000 stay whole. The 12000 x 500 strip, 6,000,000 pixels against the window's 250,125,
    // is fitted instead: by 375/12000 to 375 x 15.6, rounded to 16.
    const QList<Case> cases = {
        {"larger both ways", QSize(3000, 3000), QSize(667, 667)},
        // Covering the window, as a picture filling it would.
        {"wide", QSize(4000, 1000), QSize(2668, 667)},
        {"smaller than the window", QSize(200, 100), QSize(200, 100)},
        {"tall but narrower than the window", QSize(300, 2000), QSize(300, 2000)},
        // Covering the window would take it whole, 24 windows' worth: it fits it instead.
        {"a strip", QSize(12000, 500), QSize(375, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/%1x%2.png").arg(c.natural.width()).arg(c.natural.height());
        server.answers[path] = {200, png(c.natural, Qt::green), false};
        ImageView view;
        loader().setImageWithURL(&view, QUrl(server.url(path)), placeholder);
        ASSERT_TRUE(idle());
        EXPECT_EQ(view.image().size(), c.decoded);
        EXPECT_EQ(centre(view.image()), QColor(Qt::green));
    }
}

TEST_F(RemoteImageLoaderTest, DecodedPicturesKeptStayWithinTheirBudget)
{
    loader().setDecodeBound(QSize(375, 667));
    const QByteArray large = png(QSize(1000, 1000), Qt::green);
    QObject context;
    int loaded = 0;
    // At four bytes a pixel, 667 x 667 is about 1.78 MB, and 45 of them about 80 MB.
    const int count = 45; // 667 x 667 each: 80 MB in all
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/large%1.png").arg(i);
        server.answers[path] = {200, large, false};
        loader().loadImage(QUrl(server.url(path)), &context, [&](const QPixmap&, bool ok) { loaded += ok ? 1 : 0; });
    }
    // Allows up to a minute, since 45 pictures are fetched and decoded.
    ASSERT_TRUE(testsupport::waitUntil([] { return loader().pendingCount() == 0; }, 60000));
    EXPECT_EQ(loaded, count);
    EXPECT_GT(loader().memoryCacheBytes(), 0);
    // However many pictures were loaded, the decoded pictures memory keeps stay within
    // kMemoryBudget.
    EXPECT_LE(loader().memoryCacheBytes(), RemoteImageLoader::kMemoryBudget);
}
