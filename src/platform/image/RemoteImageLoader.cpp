#include "platform/image/RemoteImageLoader.h"

#include "platform/Config.h"
#include "platform/image/ImageView.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <optional>

namespace {
const char* kUrlProperty = "remoteImageURL";
QPointer<RemoteImageLoader> g_loader;
const int kTransferTimeoutMs = 30000;
const int kMemoryCostLimit = 64 * 1024 * 1024; // bytes of decoded pictures
const qint64 kHeuristicLifetimeSecs = 24 * 60 * 60;

bool isHttp(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString entryBase(const QString& folder, const QUrl& url)
{
    const QByteArray key = QCryptographicHash::hash(url.toString().toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + u'/' + QString::fromLatin1(key);
}

QDateTime parseHttpDate(const QByteArray& value)
{
    // IMF-fixdate, the form servers send: "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(value.trimmed()),
                                             QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (date.isValid())
        date.setTimeSpec(Qt::UTC);
    return date;
}

QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

void writeEntry(const QString& base, const QByteArray& data, const RemoteImageLoader::CacheEntry& entry)
{
    QSaveFile image(base + QStringLiteral(".img"));
    if (!data.isNull()) {
        if (!image.open(QIODevice::WriteOnly) || image.write(data) != data.size() || !image.commit())
            return;
    }
    QJsonObject meta{{"etag", QString::fromLatin1(entry.etag)},
                     {"lastModified", QString::fromLatin1(entry.lastModified)},
                     {"expires", entry.expires.isValid() ? entry.expires.toMSecsSinceEpoch() : 0.0}};
    QSaveFile metaFile(base + QStringLiteral(".meta"));
    if (metaFile.open(QIODevice::WriteOnly)) {
        metaFile.write(QJsonDocument(meta).toJson(QJsonDocument::Compact));
        metaFile.commit();
    }
}

} // namespace

// What the worker found on disk for an address.
struct RemoteImageLoader::DiskResult {
    bool found = false;
    QImage image;
    CacheEntry entry;
};

RemoteImageLoader& RemoteImageLoader::instance()
{
    if (!g_loader)
        g_loader = new RemoteImageLoader(QCoreApplication::instance());
    return *g_loader;
}

RemoteImageLoader::RemoteImageLoader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_workers(new QThreadPool(this))
    , m_diskGeneration(std::make_shared<std::atomic<int>>(0))
    , m_memory(kMemoryCostLimit)
{
    m_network->setTransferTimeout(kTransferTimeoutMs);
    m_workers->setMaxThreadCount(qBound(2, QThread::idealThreadCount() / 2, 4));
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
    if (!already)
        readFromDisk(url);
}

void RemoteImageLoader::readFromDisk(const QUrl& url)
{
    const QString folder = url.isLocalFile() ? QString() : diskFolder();
    m_workers->start([this, url, folder] {
        auto result = std::make_shared<DiskResult>();
        if (url.isLocalFile()) {
            // A local file is its own cache: read it as it is now.
            result->image = QImage(url.toLocalFile());
            result->found = !result->image.isNull();
            result->entry.expires = QDateTime::currentDateTimeUtc().addSecs(1);
        } else {
            const QString base = entryBase(folder, url);
            QFile meta(base + QStringLiteral(".meta"));
            QFile data(base + QStringLiteral(".img"));
            if (meta.open(QIODevice::ReadOnly) && data.open(QIODevice::ReadOnly)) {
                const QJsonObject object = QJsonDocument::fromJson(meta.readAll()).object();
                result->image = QImage::fromData(data.readAll());
                result->found = !result->image.isNull();
                result->entry.etag = object.value("etag").toString().toLatin1();
                result->entry.lastModified = object.value("lastModified").toString().toLatin1();
                const qint64 expires = qint64(object.value("expires").toDouble());
                if (expires > 0)
                    result->entry.expires = QDateTime::fromMSecsSinceEpoch(expires, Qt::UTC);
            }
        }
        QMetaObject::invokeMethod(this, [this, url, result] { diskRead(url, result); }, Qt::QueuedConnection);
    });
}

void RemoteImageLoader::diskRead(const QUrl& url, const std::shared_ptr<DiskResult>& result)
{
    if (url.isLocalFile()) {
        deliver(url, result->image);
        return;
    }
    const bool fresh = result->found && result->entry.expires.isValid()
        && result->entry.expires > QDateTime::currentDateTimeUtc();
    if (fresh) {
        remember(url, result->image);
        deliver(url, result->image);
        return;
    }
    fetch(url, result);
}

void RemoteImageLoader::fetch(const QUrl& url, const std::shared_ptr<DiskResult>& stored)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (stored->found) {
        if (!stored->entry.etag.isEmpty())
            request.setRawHeader("If-None-Match", stored->entry.etag);
        if (!stored->entry.lastModified.isEmpty())
            request.setRawHeader("If-Modified-Since", stored->entry.lastModified);
    }
    ++m_networkRequests;
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, url, reply, stored] { fetched(url, reply, stored); });
}

void RemoteImageLoader::fetched(const QUrl& url, QNetworkReply* reply, const std::shared_ptr<DiskResult>& stored)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto headers = reply->rawHeaderPairs();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString base = entryBase(diskFolder(), url);
    const auto generation = m_diskGeneration;
    const int startedIn = generation->load();

    if (reply->error() == QNetworkReply::NoError && status == 304 && stored->found) {
        // Still the same picture: keep the stored bytes, take the new lifetime.
        CacheEntry entry = cachePolicy(headers, now);
        if (entry.etag.isEmpty())
            entry.etag = stored->entry.etag;
        if (entry.lastModified.isEmpty())
            entry.lastModified = stored->entry.lastModified;
        m_workers->start([base, entry, generation, startedIn] {
            if (generation->load() == startedIn)
                writeEntry(base, QByteArray(), entry);
        });
        remember(url, stored->image);
        deliver(url, stored->image);
        return;
    }
    if (reply->error() != QNetworkReply::NoError || !(status == 0 || (status >= 200 && status < 300))) {
        // Offline or refused: a stale copy is better than the placeholder.
        deliver(url, stored->found ? stored->image : QImage());
        return;
    }
    const QByteArray data = reply->readAll();
    bool store = true;
    const CacheEntry entry = cachePolicy(headers, now, &store);
    m_workers->start([this, url, data, entry, store, base, generation, startedIn] {
        const QImage image = QImage::fromData(data);
        if (!image.isNull() && store && generation->load() == startedIn)
            writeEntry(base, data, entry);
        QMetaObject::invokeMethod(
            this,
            [this, url, image] {
                if (!image.isNull())
                    remember(url, image);
                deliver(url, image);
            },
            Qt::QueuedConnection);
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

RemoteImageLoader::CacheEntry RemoteImageLoader::cachePolicy(const QList<QPair<QByteArray, QByteArray>>& headers,
                                                             const QDateTime& now, bool* store)
{
    CacheEntry entry;
    entry.etag = headerValue(headers, "ETag").trimmed();
    entry.lastModified = headerValue(headers, "Last-Modified").trimmed();
    if (store)
        *store = true;

    std::optional<qint64> maxAge;
    bool noCache = false;
    const QList<QByteArray> directives = headerValue(headers, "Cache-Control").split(',');
    for (const QByteArray& raw : directives) {
        const QByteArray directive = raw.trimmed().toLower();
        if (directive == "no-store") {
            if (store)
                *store = false;
            noCache = true;
        } else if (directive == "no-cache") {
            noCache = true;
        } else if (directive.startsWith("max-age=")) {
            bool ok = false;
            const qint64 seconds = directive.mid(8).toLongLong(&ok);
            if (ok && seconds >= 0)
                maxAge = seconds;
        }
    }
    if (noCache)
        return entry; // stale at once: revalidate every time
    if (maxAge) {
        entry.expires = now.addSecs(*maxAge);
        return entry;
    }
    const QByteArray expires = headerValue(headers, "Expires");
    if (!expires.isEmpty()) {
        // An unreadable Expires means already expired.
        const QDateTime at = parseHttpDate(expires);
        if (at.isValid())
            entry.expires = at;
        return entry;
    }
    // The server said nothing: a tenth of the picture's age, at most a day.
    qint64 lifetime = kHeuristicLifetimeSecs;
    const QDateTime modified = parseHttpDate(entry.lastModified);
    if (modified.isValid() && modified < now)
        lifetime = qMin(lifetime, modified.secsTo(now) / 10);
    entry.expires = now.addSecs(lifetime);
    return entry;
}

QPixmap RemoteImageLoader::cachedImage(const QUrl& url) const
{
    if (QImage* image = m_memory.object(url.toString()))
        return QPixmap::fromImage(*image);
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
    // Writes already queued for the old contents are skipped.
    m_diskGeneration->fetch_add(1);
    const QString folder = diskFolder();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (done)
        done();
}

void RemoteImageLoader::clearMemory()
{
    m_memory.clear();
}
