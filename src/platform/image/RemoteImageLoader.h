#pragma once
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class ImageView;
class QLabel;
class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// Sets pictures from web addresses, with a memory cache and a disk cache
// under <caches>/images. A local file (a file: URL or a plain absolute path)
// is read in a worker every time it is asked for, never cached. A target shows its placeholder at once and the
// picture when it arrives, unless it was given another address meanwhile.
// Completions run on the UI thread; they are dropped when the target is gone
// or was given another address before the picture came.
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

    // The picture from the memory or disk cache, null when not cached.
    QPixmap cachedImage(const QUrl& url);

    // Requests on the wire; tests wait for 0.
    int pendingCount() const { return int(m_inflight.size()); }

    QString diskCachePath() const;
    qint64 diskCacheSize();         // bytes
    double diskCacheSizeMB();       // bytes / (1024 * 1024)
    void clearDiskCache(std::function<void()> done = {});
    void clearMemory();

signals:
    void idle();

private:
    explicit RemoteImageLoader(QObject* parent);
    using Apply = std::function<void(const QPixmap&)>;
    void start(QObject* target, const QUrl& url, const QPixmap& placeholder, Apply apply, Completion done);
    void fetch(const QUrl& url);
    void finished(const QUrl& url, QNetworkReply* reply);
    void readLocalFile(const QUrl& url);
    void deliver(const QUrl& url, const QImage& image);
    QNetworkDiskCache* diskCache();
    QPixmap diskImage(const QUrl& url);
    void storeOnDisk(const QUrl& url, const QByteArray& data);
    void remember(const QUrl& url, const QImage& image);

    struct Waiter {
        QPointer<QObject> target;
        bool hasTarget;
        Apply apply;
        Completion done;
    };
    QNetworkAccessManager* m_network;
    QNetworkDiskCache* m_disk = nullptr;
    QString m_diskPath;
    QCache<QString, QImage> m_memory;
    QHash<QString, std::vector<Waiter>> m_inflight;
};
