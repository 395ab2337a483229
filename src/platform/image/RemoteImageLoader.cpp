#include "platform/image/RemoteImageLoader.h"

#include "platform/Config.h"
#include "platform/image/ImageView.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QThreadPool>

namespace {
const char* kUrlProperty = "remoteImageURL";
QPointer<RemoteImageLoader> g_loader;
const int kTransferTimeoutMs = 30000;
const int kMemoryCostLimit = 64 * 1024 * 1024; // bytes of decoded pictures

// A plain absolute path names a local file (a picture the user just picked).
QUrl normalised(const QUrl& url)
{
    if (url.isRelative() && url.scheme().isEmpty() && QDir::isAbsolutePath(url.path()))
        return QUrl::fromLocalFile(url.path());
    return url;
}
}

RemoteImageLoader& RemoteImageLoader::instance()
{
    if (!g_loader)
        g_loader = new RemoteImageLoader(QCoreApplication::instance());
    return *g_loader;
}

RemoteImageLoader::RemoteImageLoader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_memory(kMemoryCostLimit)
{
    m_network->setTransferTimeout(kTransferTimeoutMs);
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
    const QUrl url = normalised(given);
    if (apply && !target)
        apply = {};
    if (apply) {
        // A view shows only the answer to the address it was given last.
        target->setProperty(kUrlProperty, url);
        apply(placeholder);
    }
    const bool fetchable = url.isValid() && !url.isRelative()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
            || url.scheme() == QLatin1String("file"));
    if (!fetchable) {
        if (done)
            done(QPixmap(), false);
        return;
    }
    // A local file may be written again under the same name: it is read
    // afresh every time, never cached.
    QPixmap cached = url.isLocalFile() ? QPixmap() : cachedImage(url);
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
    if (!already)
        fetch(url);
}

void RemoteImageLoader::fetch(const QUrl& url)
{
    if (url.isLocalFile()) {
        readLocalFile(url);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { finished(url, reply); });
}

void RemoteImageLoader::finished(const QUrl& url, QNetworkReply* reply)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    QByteArray data;
    if (reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300))) {
        data = reply->readAll();
        image = QImage::fromData(data);
    }
    if (!image.isNull()) {
        remember(url, image);
        storeOnDisk(url, data);
    }
    deliver(url, image);
}

void RemoteImageLoader::readLocalFile(const QUrl& url)
{
    // Read and decoded in a worker; the answer comes back on the UI thread.
    QPointer<RemoteImageLoader> self(this);
    QThreadPool::globalInstance()->start([self, url] {
        const QImage image(url.toLocalFile());
        QMetaObject::invokeMethod(qApp, [self, url, image] {
            if (self)
                self->deliver(url, image);
        }, Qt::QueuedConnection);
    });
}

void RemoteImageLoader::deliver(const QUrl& url, const QImage& image)
{
    const QPixmap pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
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

QPixmap RemoteImageLoader::cachedImage(const QUrl& url)
{
    if (QImage* image = m_memory.object(url.toString()))
        return QPixmap::fromImage(*image);
    return diskImage(url);
}

void RemoteImageLoader::remember(const QUrl& url, const QImage& image)
{
    m_memory.insert(url.toString(), new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

QString RemoteImageLoader::diskCachePath() const
{
    return Config::instance().cachesPath() + QStringLiteral("/images");
}

QNetworkDiskCache* RemoteImageLoader::diskCache()
{
    // The home folder may change (tests, a new user environment).
    const QString path = diskCachePath();
    if (!m_disk || m_diskPath != path) {
        if (!m_disk)
            m_disk = new QNetworkDiskCache(this);
        else
            m_memory.clear();
        QDir().mkpath(path);
        m_disk->setCacheDirectory(path);
        m_diskPath = path;
    }
    return m_disk;
}

QPixmap RemoteImageLoader::diskImage(const QUrl& url)
{
    std::unique_ptr<QIODevice> device(diskCache()->data(url));
    if (!device)
        return QPixmap();
    QImage image = QImage::fromData(device->readAll());
    if (image.isNull())
        return QPixmap();
    remember(url, image);
    return QPixmap::fromImage(image);
}

void RemoteImageLoader::storeOnDisk(const QUrl& url, const QByteArray& data)
{
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    QNetworkDiskCache* cache = diskCache();
    if (QIODevice* device = cache->prepare(meta)) {
        device->write(data);
        cache->insert(device);
    }
}

qint64 RemoteImageLoader::diskCacheSize()
{
    diskCache();
    qint64 total = 0;
    QDirIterator it(m_diskPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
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
    diskCache()->clear();
    if (done)
        done();
}

void RemoteImageLoader::clearMemory()
{
    m_memory.clear();
}
