#pragma once
#include <QDateTime>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>

// The picture loader's disk cache: Qt's HTTP disk cache, which decides
// freshness, sends the validators and keeps the copy on a 304, with two
// rules of our own applied whenever an answer is stored or refreshed.
// Not thread-safe: used only on the thread of its network access manager.
class ImageDiskCache : public QNetworkDiskCache {
    Q_OBJECT
public:
    explicit ImageDiskCache(QObject* parent = nullptr);

    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
    void updateMetaData(const QNetworkCacheMetaData& metaData) override;

    // The lifetime an answer is stored with, as of `now` (UTC):
    // - the server said nothing (no max-age, no Expires, no no-cache): a
    //   tenth of the picture's age by Last-Modified, at most a day, or a day
    //   without Last-Modified (Qt would ask again every time);
    // - an answer already expired (max-age=0, a past or unreadable Expires)
    //   expires a second before `now` (Qt still counts it fresh through the
    //   second it expires in, and takes an unreadable Expires as unset).
    // Every other answer keeps the expiry Qt gave it.
    static QNetworkCacheMetaData withLifetime(QNetworkCacheMetaData metaData, const QDateTime& now);

    // True when a stored answer may be used without asking the server:
    // kept on disk, not marked no-cache or must-revalidate, and not yet
    // expired at `now`.
    static bool isFresh(const QNetworkCacheMetaData& metaData, const QDateTime& now);

    // The bytes of the answer stored for `url` under `folder` when it is
    // fresh at `now`, else null. Safe on any thread: each thread reads
    // through its own instance, made again when the folder or `clearings`
    // (bumped whenever the cache is emptied) changes, as an instance keeps
    // the last entry it read.
    static QByteArray readFresh(const QUrl& url, const QString& folder, int clearings, const QDateTime& now);
};
