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
class QThread;
class QThreadPool;

// Sets pictures from web addresses (or local files: file: URLs or plain
// absolute paths, read afresh each time), with a memory cache and
// a disk cache under <caches>/images. A target shows its placeholder at once
// and the picture when it arrives, unless it was given another address
// meanwhile. Completions run on the UI thread; they are dropped when the
// target is gone or was given another address before the picture came.
//
// Only the memory cache is read on the UI thread. The disk cache is Qt's
// HTTP cache (ImageDiskCache) on a network access manager with a thread of
// its own: a picture is used without asking while fresh (max-age, Expires,
// or a heuristic lifetime when the server says nothing), and revalidated
// with its validators (ETag, Last-Modified) once stale; a 304 keeps the
// stored copy. When the server cannot be reached or refuses, the stored
// copy is used however stale. Fresh copies are read straight from the
// cache's files in a small worker pool, which also decodes every picture,
// at most at the size of the window (a larger one is read scaled down).
//
// A picture from the web is given up when it is not whole within
// kPictureDeadlineMs of its request going out, however its bytes trickle
// in, or once it passes kMaxPictureBytes; the decoded pictures kept in
// memory cost at most kMemoryBudget bytes.
class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const QPixmap& image, bool ok)>;

    static constexpr qint64 kMaxPictureBytes = 10 * 1024 * 1024;
    static constexpr int kPictureDeadlineMs = 20000;
    static constexpr qint64 kMemoryBudget = 64 * 1024 * 1024;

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
    QString diskCachePath() const;
    qint64 diskCacheSize();         // bytes
    double diskCacheSizeMB();       // bytes / (1024 * 1024)
    // Empties the disk cache before it returns.
    void clearDiskCache(std::function<void()> done = {});
    void clearMemory();
    // Bytes of the decoded pictures kept in memory.
    qint64 memoryCacheBytes() const;

    // For tests: the cap and deadline of the fetches started after it.
    void setFetchLimits(qint64 maxBytes, int deadlineMs);
    // For tests: the box, in pixels, a picture is decoded to cover at most.
    void setDecodeBound(const QSize& bound);
    QSize decodeBound() const { return m_decodeBound; }

signals:
    void idle();

private:
    class Fetcher;
    explicit RemoteImageLoader(QObject* parent);
    ~RemoteImageLoader() override;
    using Apply = std::function<void(const QPixmap&)>;
    void start(QObject* target, const QUrl& url, const QPixmap& placeholder, Apply apply, Completion done);
    void readLocalFile(const QUrl& url);
    void readStored(const QUrl& url);
    void fetch(const QUrl& url);
    void decodeFetched(const QUrl& url, const QByteArray& data);
    void deliver(const QUrl& url, const QImage& image);
    void remember(const QUrl& url, const QImage& image);
    QString diskFolder();
    Fetcher* fetcher();

    struct Waiter {
        QPointer<QObject> target;
        bool hasTarget;
        Apply apply;
        Completion done;
    };
    QThreadPool* m_workers;
    QThread* m_networkThread = nullptr; // started with the first web address
    Fetcher* m_fetcher = nullptr;       // lives on m_networkThread
    QString m_diskPath;
    int m_clearings = 0; // the workers' readers start afresh after each clearing
    QCache<QString, QImage> m_memory;
    QSize m_decodeBound;
    qint64 m_maxBytes = kMaxPictureBytes;
    int m_deadlineMs = kPictureDeadlineMs;
    QHash<QString, std::vector<Waiter>> m_inflight;
};
