#include "platform/image/RemoteImageLoader.h"

#include "platform/Attempt.h"
#include "platform/Config.h"
#include "platform/image/ImageDiskCache.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Window.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const char* kUrlProperty = "remoteImageURL";
QPointer<RemoteImageLoader> g_loader;
// The longest a picture waits for a connection of its host (see Attempt).
const int kQueuedTimeoutMs = 30000;
const qint64 kDiskCacheLimit = 100LL * 1024 * 1024; // bytes on disk; the oldest go first

bool isHttp(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// The decoder named by the picture's first bytes. Left to guess, QImage asks
// every image plugin before its own readers, loading them all (Qt Svg
// among them); QImage::fromData does so even with a format named.
const char* formatOf(const QByteArray& data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return "PNG";
    if (data.startsWith("\xff\xd8\xff"))
        return "JPEG";
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return "GIF";
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return "WEBP";
    return nullptr;
}

// The size a picture of `natural` size is decoded at to cover `bound`,
// its proportions kept: never larger than it is. A picture of extreme
// proportions, which would cover it only at many times its area, fits it
// instead.
QSize decodedSize(const QSize& natural, const QSize& bound)
{
    if (!natural.isValid() || natural.isEmpty() || !bound.isValid() || bound.isEmpty())
        return natural;
    const double across = double(bound.width()) / natural.width();
    const double down = double(bound.height()) / natural.height();
    double scale = std::min(1.0, std::max(across, down));
    const double area = double(bound.width()) * bound.height();
    if (natural.width() * scale * natural.height() * scale > 16 * area)
        scale = std::min(1.0, std::min(across, down));
    if (scale >= 1.0)
        return natural;
    return QSize(std::max(1, qRound(natural.width() * scale)),
                 std::max(1, qRound(natural.height() * scale)));
}

// Decoded in a worker and left in the form the screen draws (opaque, or
// premultiplied where a pixel is see-through), so that turning it into a
// pixmap on the UI thread neither converts nor copies it.
QImage decodePicture(const QByteArray& data, const QSize& bound)
{
    if (data.isEmpty())
        return QImage();
    const char* format = formatOf(data);
    QImage image;
    if (format) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(false);
        // A picture far larger than the screen (83 KB of PNG can be
        // 5000 x 5000) is read at the size it can be shown.
        const QSize natural = reader.size();
        const QSize scaled = decodedSize(natural, bound);
        if (scaled != natural)
            reader.setScaledSize(scaled);
        image = reader.read();
    }
    if (image.isNull())
        image = QImage::fromData(data);
    if (image.isNull())
        return image;
    const QSize scaled = decodedSize(image.size(), bound);
    if (scaled != image.size())
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    // Opaque premultiplied pixels are already opaque ones.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

// Opacity was settled when the picture was decoded.
QPixmap pixmapOf(const QImage& image)
{
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image, Qt::NoOpaqueDetection);
}

bool isSuccess(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300));
}

} // namespace

// The network access manager and its disk cache, on the network thread:
// every method runs there, and `done` is called there.
class RemoteImageLoader::Fetcher : public QObject {
public:
    using Done = std::function<void(const QByteArray& data)>;

    // Fresh stored copies come from the cache without asking, stale ones
    // are revalidated; a failure falls back to whatever copy is stored.
    void get(const QUrl& url, const QString& folder, qint64 maxBytes, int deadlineMs, Done done)
    {
        useFolder(folder);
        // Qt may drop the stored copy when an answer is an error, before the
        // reply says it is finished: the copy is read first, so that a
        // refusal or a lost server still shows it and leaves it stored.
        Stored stored = storedCopy(url);
        stored.clearings = m_clearings;
        QNetworkReply* reply = m_network->get(QNetworkRequest(url));
        limit(reply, maxBytes, deadlineMs);
        connect(reply, &QNetworkReply::finished, this,
                [this, url, reply, stored = std::move(stored), done = std::move(done)] {
                    reply->deleteLater();
                    // Qt serves the stored copy on a 304, and on some errors to
                    // a revalidation too, then with the error's body appended
                    // and at times no error: the copy is read as it is stored.
                    const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
                    if (isSuccess(reply) && !fromCache) {
                        done(reply->readAll());
                        return;
                    }
                    const Stored now = fromCache ? storedCopy(url) : Stored{};
                    if (!now.data.isEmpty()) {
                        done(now.data);
                        return;
                    }
                    // A copy read before a clearing is gone with it.
                    if (stored.clearings != m_clearings) {
                        done(QByteArray());
                        return;
                    }
                    if (!stored.data.isEmpty()) {
                        // After Qt is done with the reply, which may drop it.
                        QMetaObject::invokeMethod(this, [this, url, stored] { keep(url, stored); },
                                                  Qt::QueuedConnection);
                    }
                    done(stored.data);
                });
    }

    void remove(const QUrl& url)
    {
        if (m_cache)
            m_cache->remove(url);
    }

    void clear(const QString& folder)
    {
        ++m_clearings;
        const bool ours = m_cache && m_folder == folder;
        if (ours)
            m_cache->clear();
        // Whatever else lies there goes too; the cache then lays out its
        // folders again.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (ours)
            m_cache->setCacheDirectory(folder);
    }

private:
    // A picture is given up once its deadline passes, however its bytes
    // trickle in (each would otherwise hold one of the host's connections
    // for good), or once it is announced or grows past maxBytes. What was
    // stored for it is then used, as after any failure. The deadline runs
    // from when the request goes out (see Attempt): one queued behind six
    // trickling pictures of its host would otherwise go with them.
    static void limit(QNetworkReply* reply, qint64 maxBytes, int deadlineMs)
    {
        Attempt::limit(reply, {deadlineMs / 1000.0, maxBytes, kQueuedTimeoutMs / 1000.0});
    }

    void useFolder(const QString& folder)
    {
        if (!m_network) {
            m_network = new QNetworkAccessManager(this);
            m_cache = new ImageDiskCache(m_network);
            m_cache->setMaximumCacheSize(kDiskCacheLimit);
            m_network->setCache(m_cache);
        }
        if (m_folder != folder) {
            m_cache->setCacheDirectory(folder);
            m_folder = folder;
        }
    }

    struct Stored {
        QNetworkCacheMetaData metaData;
        QByteArray data;
        int clearings = 0; // the fetcher's count when it was read
    };

    Stored storedCopy(const QUrl& url)
    {
        const std::unique_ptr<QIODevice> device(m_cache->data(url));
        if (!device)
            return {};
        // data() reads the whole entry, after which metaData() is the same entry's.
        return {m_cache->metaData(url), device->readAll()};
    }

    // Offline or refused: a stored copy, however stale, beats the placeholder,
    // and stays stored for the next time, as it was.
    void keep(const QUrl& url, const Stored& stored)
    {
        if (stored.clearings != m_clearings || m_cache->metaData(url).isValid() || !stored.metaData.isValid())
            return;
        if (QIODevice* device = m_cache->QNetworkDiskCache::prepare(stored.metaData)) {
            device->write(stored.data);
            m_cache->insert(device);
        }
    }

    QNetworkAccessManager* m_network = nullptr;
    ImageDiskCache* m_cache = nullptr;
    QString m_folder;
    int m_clearings = 0;
};

RemoteImageLoader& RemoteImageLoader::instance()
{
    if (!g_loader)
        g_loader = new RemoteImageLoader(QCoreApplication::instance());
    return *g_loader;
}

RemoteImageLoader::RemoteImageLoader(QObject* parent)
    : QObject(parent), m_workers(new QThreadPool(this)), m_memory(kMemoryBudget)
{
    // The largest a picture is shown is the whole window (the photo viewer).
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    m_decodeBound = (QSizeF(Window::kWidth, Window::kHeight) * ratio).toSize();
    m_workers->setMaxThreadCount(qBound(2, QThread::idealThreadCount() / 2, 4));
}

RemoteImageLoader::~RemoteImageLoader()
{
    // Workers may still hand work to the fetcher: let them finish first.
    m_workers->waitForDone();
    if (m_networkThread) {
        QMetaObject::invokeMethod(m_fetcher, [fetcher = m_fetcher] { delete fetcher; },
                                  Qt::BlockingQueuedConnection);
        m_networkThread->quit();
        m_networkThread->wait();
    }
}

RemoteImageLoader::Fetcher* RemoteImageLoader::fetcher()
{
    if (!m_networkThread) {
        m_networkThread = new QThread(this);
        m_networkThread->setObjectName(QStringLiteral("pictures"));
        m_fetcher = new Fetcher;
        m_fetcher->moveToThread(m_networkThread);
        m_networkThread->start();
    }
    return m_fetcher;
}

QUrl RemoteImageLoader::imageURL(const QObject* target)
{
    return target ? target->property(kUrlProperty).toUrl() : QUrl();
}

void RemoteImageLoader::setImageWithURL(ImageView* target, const QUrl& url, const QPixmap& placeholder,
                                        Completion done)
{
    QPointer<ImageView> view(target);
    start(target, url, placeholder, [view](const QPixmap& p) { if (view) view->setImage(p); },
          std::move(done));
}

void RemoteImageLoader::setImageWithURL(QLabel* target, const QUrl& url, const QPixmap& placeholder,
                                        Completion done)
{
    QPointer<QLabel> label(target);
    start(target, url, placeholder, [label](const QPixmap& p) { if (label) label->setPixmap(p); },
          std::move(done));
}

void RemoteImageLoader::loadImage(const QUrl& url, QObject* context, Completion done)
{
    start(context, url, QPixmap(), {}, std::move(done));
}

void RemoteImageLoader::start(QObject* target, const QUrl& given, const QPixmap& placeholder, Apply apply,
                              Completion done)
{
    // A plain absolute path names a local file (a picture just picked).
    const bool plainPath = given.isRelative() && given.scheme().isEmpty() && QDir::isAbsolutePath(given.path());
    const QUrl url = plainPath ? QUrl::fromLocalFile(given.path()) : given;
    if (apply && !target)
        apply = {};
    if (apply) {
        // A view shows only the answer to the address it was given last.
        target->setProperty(kUrlProperty, url);
        apply(placeholder);
    }
    const bool fetchable = url.isValid() && !url.isRelative() && (isHttp(url) || url.isLocalFile());
    if (!fetchable) {
        if (done)
            done(QPixmap(), false);
        return;
    }
    const QPixmap cached = cachedImage(url);
    if (!cached.isNull()) {
        if (apply)
            apply(cached);
        if (done)
            done(cached, true);
        return;
    }
    const QString key = url.toString();
    const bool already = m_inflight.contains(key);
    m_inflight[key].push_back(Waiter{QPointer<QObject>(target), target != nullptr, std::move(apply),
                                     std::move(done)});
    if (already)
        return;
    if (url.isLocalFile())
        readLocalFile(url);
    else
        readStored(url);
}

void RemoteImageLoader::readLocalFile(const QUrl& url)
{
    // A local file is its own cache: read it as it is now.
    m_workers->start([this, url, bound = m_decodeBound] {
        QFile file(url.toLocalFile());
        const QImage image = file.open(QIODevice::ReadOnly) ? decodePicture(file.readAll(), bound) : QImage();
        QMetaObject::invokeMethod(this, [this, url, image] { deliver(url, image); }, Qt::QueuedConnection);
    });
}

void RemoteImageLoader::readStored(const QUrl& url)
{
    // Fresh stored copies are read and decoded in the workers, side by side;
    // the network thread would take them one by one. The cache writes each
    // entry whole under its final name, so a reader sees the old entry, the
    // new one or none.
    const QString folder = diskFolder();
    const int clearings = m_clearings;
    m_workers->start([this, url, folder, clearings, bound = m_decodeBound] {
        const QImage image = decodePicture(
            ImageDiskCache::readFresh(url, folder, clearings, QDateTime::currentDateTimeUtc()), bound);
        QMetaObject::invokeMethod(
            this,
            [this, url, image] {
                if (image.isNull()) {
                    fetch(url);
                    return;
                }
                remember(url, image);
                deliver(url, image);
            },
            Qt::QueuedConnection);
    });
}

void RemoteImageLoader::fetch(const QUrl& url)
{
    const QString folder = diskFolder();
    Fetcher* f = fetcher();
    QMetaObject::invokeMethod(f, [this, f, url, folder, maxBytes = m_maxBytes, deadlineMs = m_deadlineMs] {
        f->get(url, folder, maxBytes, deadlineMs, [this, url](const QByteArray& data) { decodeFetched(url, data); });
    });
}

// Runs on the network thread: decodes in a worker, delivers on the UI thread.
void RemoteImageLoader::decodeFetched(const QUrl& url, const QByteArray& data)
{
    Fetcher* f = m_fetcher;
    m_workers->start([this, f, url, data, bound = m_decodeBound] {
        const QImage image = decodePicture(data, bound);
        auto done = [this, url, image] {
            remember(url, image);
            deliver(url, image);
        };
        if (image.isNull()) {
            // What is not a picture is not kept either.
            QMetaObject::invokeMethod(f, [this, f, url, done] {
                f->remove(url);
                QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
            });
        } else {
            QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
        }
    });
}

void RemoteImageLoader::deliver(const QUrl& url, const QImage& image)
{
    const QPixmap pixmap = pixmapOf(image);
    std::vector<Waiter> waiters = m_inflight.take(url.toString());
    for (Waiter& w : waiters) {
        if (w.hasTarget && !w.target)
            continue;
        // A view given another address since is no longer waiting for this one.
        if (w.apply && imageURL(w.target) != url)
            continue;
        if (w.apply && !pixmap.isNull())
            w.apply(pixmap);
        if (w.done)
            w.done(pixmap, !pixmap.isNull());
    }
    if (m_inflight.isEmpty())
        emit idle();
}

QPixmap RemoteImageLoader::cachedImage(const QUrl& url) const
{
    if (QImage* image = m_memory.object(url.toString()))
        return pixmapOf(*image);
    return QPixmap();
}

void RemoteImageLoader::remember(const QUrl& url, const QImage& image)
{
    if (url.isLocalFile() || image.isNull())
        return;
    m_memory.insert(url.toString(), new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

QString RemoteImageLoader::diskCachePath() const
{
    return Config::instance().cachesPath() + QStringLiteral("/images");
}

QString RemoteImageLoader::diskFolder()
{
    // The home folder may change (tests, a new user environment).
    const QString path = diskCachePath();
    if (m_diskPath != path) {
        if (!m_diskPath.isEmpty())
            m_memory.clear();
        QDir().mkpath(path);
        m_diskPath = path;
    }
    return m_diskPath;
}

qint64 RemoteImageLoader::diskCacheSize()
{
    const QString folder = diskFolder();
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

double RemoteImageLoader::diskCacheSizeMB()
{
    return double(diskCacheSize()) / (1024.0 * 1024.0);
}

void RemoteImageLoader::clearDiskCache(std::function<void()> done)
{
    ++m_clearings;
    const QString folder = diskFolder();
    if (m_fetcher) {
        // The cache belongs to the network thread; wait there for it to empty.
        QMetaObject::invokeMethod(m_fetcher, [f = m_fetcher, folder] { f->clear(folder); },
                                  Qt::BlockingQueuedConnection);
    } else {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    if (done)
        done();
}

void RemoteImageLoader::clearMemory()
{
    m_memory.clear();
}

qint64 RemoteImageLoader::memoryCacheBytes() const
{
    return m_memory.totalCost();
}

void RemoteImageLoader::setFetchLimits(qint64 maxBytes, int deadlineMs)
{
    m_maxBytes = maxBytes;
    m_deadlineMs = deadlineMs;
}

void RemoteImageLoader::setDecodeBound(const QSize& bound)
{
    m_decodeBound = bound;
}
