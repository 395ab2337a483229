#pragma once
#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class ImageView;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;

// Sets pictures from web addresses (or local files: file: URLs or plain
// absolute paths, read afresh each time), with a memory cache and
// a disk cache under <caches>/images. A target shows its placeholder at once
// and the picture when it arrives, unless it was given another address
// meanwhile. Completions run on the UI thread; they are dropped when the
// target is gone or was given another address before the picture came.
//
// Only the memory cache is read on the UI thread: disk reads, writes and
// decoding run in a small worker pool. The disk cache follows HTTP caching:
// a picture is used without asking while fresh (max-age, Expires, or a
// heuristic day when the server says nothing), and revalidated with its
// validators (ETag, Last-Modified) once stale; a 304 keeps the stored copy.
class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const QPixmap& image, bool ok)>;

    static RemoteImageLoader& instance();

    void setImageWithURL(ImageView* target, const QUrl& url, const QPixmap& placeholder = QPixmap(),
                         Completion done = {});
    void setImageWithURL(QLabel* target, const QUrl& url, const QPixmap& placeholder = QPixmap(),
                         Completion done = {});

    // Loads without a view; done is dropped when context dies.
    void loadImage(const QUrl& url, QObject* context, Completion done);

    // The address last given for the target (empty when none).
    static QUrl imageURL(const QObject* target);

    // The picture from the memory cache, null when not there.
    QPixmap cachedImage(const QUrl& url) const;

    // Pictures being read, decoded or fetched; tests wait for 0.
    int pendingCount() const { return int(m_inflight.size()); }
    // Requests that went to the network since start (tests count refetches).
    int networkRequestCount() const { return m_networkRequests; }

    QString diskCachePath() const;
    qint64 diskCacheSize();         // bytes
    double diskCacheSizeMB();       // bytes / (1024 * 1024)
    void clearDiskCache(std::function<void()> done = {});
    void clearMemory();

    // What a stored picture carries besides its bytes.
    struct CacheEntry {
        QByteArray etag;
        QByteArray lastModified;
        QDateTime expires; // UTC; invalid means stale
    };
    // Freshness and validators of an answer's headers, as of `now` (UTC).
    // `store` is false for "no-store".
    static CacheEntry cachePolicy(const QList<QPair<QByteArray, QByteArray>>& headers, const QDateTime& now,
                                  bool* store = nullptr);

signals:
    void idle();

private:
    explicit RemoteImageLoader(QObject* parent);
    using Apply = std::function<void(const QPixmap&)>;
    struct DiskResult;
    void start(QObject* target, const QUrl& url, const QPixmap& placeholder, Apply apply, Completion done);
    void readFromDisk(const QUrl& url);
    void diskRead(const QUrl& url, const std::shared_ptr<DiskResult>& result);
    void fetch(const QUrl& url, const std::shared_ptr<DiskResult>& stored);
    void fetched(const QUrl& url, QNetworkReply* reply, const std::shared_ptr<DiskResult>& stored);
    void deliver(const QUrl& url, const QImage& image);
    void remember(const QUrl& url, const QImage& image);
    QString diskFolder();

    struct Waiter {
        QPointer<QObject> target;
        bool hasTarget;
        Apply apply;
        Completion done;
    };
    QNetworkAccessManager* m_network;
    QThreadPool* m_workers;
    QString m_diskPath;
    std::shared_ptr<std::atomic<int>> m_diskGeneration;
    QCache<QString, QImage> m_memory;
    QHash<QString, std::vector<Waiter>> m_inflight;
    int m_networkRequests = 0;
};
