/*
 * Adjusts the expiry that Qt's disk cache stores with each answer, and reads fresh entries away
 * from the network thread. prepare() and updateMetaData() pass the metadata through withLifetime()
 * before Qt stores or refreshes it. readFresh() keeps one plain QNetworkDiskCache per thread and
 * checks each entry with isFresh().
 */
#include "platform/image/ImageDiskCache.h"

#include <QIODevice>
#include <QLocale>
#include <memory>

namespace {

const qint64 kHeuristicLifetimeSecs = 24 * 60 * 60;

// Compared case-insensitively, as HTTP header names are. The first match wins, and a missing
// header gives an empty array.
QByteArray headerValue(const QNetworkCacheMetaData::RawHeaderList& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

// Only this one form parses; any other gives an invalid date, which the caller treats as no
// Last-Modified. The C locale keeps the day and month names English whatever the user's locale.
QDateTime parseHttpDate(const QByteArray& value)
{
    // IMF-fixdate, the form servers send: "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(value.trimmed()),
                                             QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (date.isValid())
        date.setTimeSpec(Qt::UTC);
    return date;
}

} // namespace

ImageDiskCache::ImageDiskCache(QObject* parent) : QNetworkDiskCache(parent) {}

QIODevice* ImageDiskCache::prepare(const QNetworkCacheMetaData& metaData)
{
    return QNetworkDiskCache::prepare(withLifetime(metaData, QDateTime::currentDateTimeUtc()));
}

void ImageDiskCache::updateMetaData(const QNetworkCacheMetaData& metaData)
{
    QNetworkDiskCache::updateMetaData(withLifetime(metaData, QDateTime::currentDateTimeUtc()));
}

QNetworkCacheMetaData ImageDiskCache::withLifetime(QNetworkCacheMetaData metaData, const QDateTime& now)
{
    const auto headers = metaData.rawHeaders();
    bool maxAge = false;
    // An absent header splits into one empty directive, which matches nothing.
    for (const QByteArray& raw : headerValue(headers, "Cache-Control").split(',')) {
        const QByteArray directive = raw.trimmed().toLower();
        if (directive == "no-cache" || directive == "no-store")
            return metaData; // asked again every time, or never stored
        // Records whether any max-age was seen, whatever its value.
        maxAge = maxAge || directive.startsWith("max-age=");
    }
    const QByteArray expires = headerValue(headers, "Expires");
    if (maxAge || !expires.isEmpty()) {
        const QDateTime at = metaData.expirationDate();
        if (!at.isValid() || at <= now)
            metaData.setExpirationDate(now.addSecs(-1));
        return metaData;
    }
    qint64 lifetime = kHeuristicLifetimeSecs;
    const QDateTime modified = parseHttpDate(headerValue(headers, "Last-Modified"));
    // Modified ten days ago: 864000 / 10 = 86400 s, one day. Modified two hours ago: 7200 / 10 =
    // 720 s. A Last-Modified in the future keeps the full day.
    if (modified.isValid() && modified < now)
        lifetime = qMin(lifetime, modified.secsTo(now) / 10);
    // Modified under ten seconds ago gives 0 by integer division, stored as already expired.
    metaData.setExpirationDate(now.addSecs(lifetime > 0 ? lifetime : -1));
    return metaData;
}

bool ImageDiskCache::isFresh(const QNetworkCacheMetaData& metaData, const QDateTime& now)
{
    if (!metaData.isValid() || !metaData.saveToDisk() || !metaData.expirationDate().isValid())
        return false;
    const QByteArray control = headerValue(metaData.rawHeaders(), "Cache-Control").toLower();
    // A substring test over the whole header, not a per-directive match.
    if (control.contains("no-cache") || control.contains("must-revalidate"))
        return false;
    return metaData.expirationDate() > now;
}

QByteArray ImageDiskCache::readFresh(const QUrl& url, const QString& folder, int clearings, const QDateTime& now)
{
    // Laying out the folders costs more than reading an entry: once per thread.
    thread_local std::unique_ptr<QNetworkDiskCache> reader;
    thread_local QString readerFolder;
    thread_local int readerClearings = -1;
    // Thread-local, so no thread sees another's reader. It is rebuilt when the folder or the
    // clearing count changes.
    if (!reader || readerFolder != folder || readerClearings != clearings) {
        reader = std::make_unique<QNetworkDiskCache>();
        reader->setCacheDirectory(folder);
        readerFolder = folder;
        readerClearings = clearings;
    }
    // data() reads the whole entry, after which metaData() is the same entry's.
    const std::unique_ptr<QIODevice> data(reader->data(url));
    // A missing entry and a stale one both give an empty array.
    if (!data || !isFresh(reader->metaData(url), now))
        return {};
    return data->readAll();
}
