#include "platform/ui/IconStore.h"

#include "platform/Scheduler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLockFile>
#include <QResource>
#include <QSaveFile>
#include <QThreadPool>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace {

// The file: a header (magic, format version, entry count, file length),
// one record per picture (key, width, height, offset of its pixels), then
// the pixels, rows packed, ARGB32 premultiplied. Numbers are little-endian.
const QString kFileName = QStringLiteral("icons.store");
constexpr char kMagic[4] = {'H', 'Y', 'I', 'C'};
constexpr quint32 kFormatVersion = 1;
constexpr int kHeaderBytes = 16;
constexpr int kKeyBytes = 16;
constexpr int kRecordBytes = kKeyBytes + 12;
constexpr int kMaxSide = 4096;
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// Pictures this run did not use are carried over only up to this size, so
// pictures of icons that have since changed do not pile up.
constexpr qint64 kCarryOverBytes = 4 * 1024 * 1024;
constexpr auto kFormat = QImage::Format_ARGB32_Premultiplied;
// Writers of other instances take their turn; a write that cannot have its
// turn soon is given up (the next drawing tries again).
constexpr int kLockWaitMs = 2000;

struct Record {
    QByteArray key;
    quint32 width = 0;
    quint32 height = 0;
    quint32 offset = 0;
    qint64 bytes() const { return qint64(width) * height * 4; }
};

quint32 readNumber(const char* at) { return qFromLittleEndian<quint32>(at); }

void appendNumber(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The records of a whole, well-formed store; nothing for anything else
// (missing, truncated, another version, garbage).
std::optional<QList<Record>> parse(const QByteArray& file)
{
    if (file.size() < kHeaderBytes || std::memcmp(file.constData(), kMagic, 4) != 0)
        return std::nullopt;
    const char* data = file.constData();
    const quint32 count = readNumber(data + 8);
    if (readNumber(data + 4) != kFormatVersion || readNumber(data + 12) != quint32(file.size()))
        return std::nullopt;
    const qint64 pixelsStart = kHeaderBytes + qint64(count) * kRecordBytes;
    if (pixelsStart > file.size())
        return std::nullopt;
    QList<Record> records;
    records.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const char* at = data + kHeaderBytes + qint64(i) * kRecordBytes;
        Record record{QByteArray(at, kKeyBytes), readNumber(at + kKeyBytes), readNumber(at + kKeyBytes + 4),
                      readNumber(at + kKeyBytes + 8)};
        if (record.width == 0 || record.height == 0 || record.width > kMaxSide || record.height > kMaxSide
            || record.offset < pixelsStart || record.offset % 4 != 0
            || record.offset + record.bytes() > file.size())
            return std::nullopt;
        records.append(record);
    }
    return records;
}

QByteArray readStore(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return QByteArray();
    return file.readAll();
}

struct Picture {
    QByteArray key;
    QImage image;
};

// Runs on the writer thread: what this run used, then what the file holds
// now that this run does not have, as far as the carry-over allows. One
// instance at a time reads and replaces the file, so none drops what
// another has just added.
bool writeStore(const QString& folder, const QString& path, const QList<Picture>& used)
{
    if (!QDir().mkpath(folder))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return false;
    QSet<QByteArray> keys;
    QList<Picture> pictures = used;
    for (const Picture& picture : used)
        keys.insert(picture.key);
    const QByteArray old = readStore(path);
    qint64 carried = 0;
    for (const Record& record : parse(old).value_or(QList<Record>())) {
        if (keys.contains(record.key) || carried + record.bytes() > kCarryOverBytes)
            continue;
        carried += record.bytes();
        keys.insert(record.key);
        // A view of the old file's pixels, alive as long as `old`.
        pictures.append({record.key, QImage(reinterpret_cast<const uchar*>(old.constData()) + record.offset,
                                            int(record.width), int(record.height), int(record.width) * 4, kFormat)});
    }

    qint64 length = kHeaderBytes + qint64(pictures.size()) * kRecordBytes;
    for (const Picture& picture : pictures)
        length += qint64(picture.image.width()) * picture.image.height() * 4;
    if (length > kMaxFileBytes)
        return false;
    QByteArray out;
    out.reserve(length);
    out.append(kMagic, 4);
    appendNumber(out, kFormatVersion);
    appendNumber(out, quint32(pictures.size()));
    appendNumber(out, quint32(length));
    quint32 offset = kHeaderBytes + quint32(pictures.size()) * kRecordBytes;
    for (const Picture& picture : pictures) {
        out.append(picture.key);
        appendNumber(out, quint32(picture.image.width()));
        appendNumber(out, quint32(picture.image.height()));
        appendNumber(out, offset);
        offset += quint32(picture.image.width()) * picture.image.height() * 4;
    }
    for (const Picture& picture : pictures) {
        for (int y = 0; y < picture.image.height(); ++y)
            out.append(reinterpret_cast<const char*>(picture.image.constScanLine(y)), picture.image.width() * 4);
    }

    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}

void releaseMapping(void* mapping) { delete static_cast<std::shared_ptr<const QFile>*>(mapping); }

} // namespace

IconStore::IconStore(const QString& folder)
    : m_folder(folder), m_filePath(QDir(folder).filePath(kFileName)), m_context(std::make_unique<QObject>()),
      m_writer(std::make_unique<QThreadPool>())
{
    m_writer->setMaxThreadCount(1);
}

IconStore::~IconStore() { waitForWrites(); }

QImage IconStore::draw(const QString& path, const QSize& size, qreal factor, qreal ratio)
{
    QImageReader reader(path, "svg");
    QSize points = size;
    if (!points.isValid() || points.isEmpty())
        points = (QSizeF(reader.size()) * factor).toSize();
    if (points.isEmpty())
        return QImage();
    reader.setScaledSize(points * ratio);
    QImage image;
    if (!reader.read(&image))
        return QImage();
    if (image.format() != kFormat)
        image.convertTo(kFormat);
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage IconStore::image(const QString& path, const QSize& size, qreal factor, qreal ratio)
{
    const QByteArray key = keyFor(path, size, factor, ratio);
    if (key.isEmpty()) {
        ++m_draws;
        return draw(path, size, factor, ratio);
    }
    QImage image = m_used.value(key);
    if (image.isNull()) {
        load();
        const auto stored = m_index.constFind(key);
        if (stored != m_index.constEnd()) {
            image = storedImage(*stored, ratio);
        } else {
            ++m_draws;
            image = draw(path, size, factor, ratio);
            if (image.isNull())
                return image;
            scheduleWrite();
        }
        m_used.insert(key, image);
    }
    return image;
}

void IconStore::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // Mapped, not read: only the pages of pictures that are drawn are ever
    // touched. Writes replace the file and never change it in place, so the
    // mapping stays whole for the run.
    auto file = std::make_shared<QFile>(m_filePath);
    if (!file->open(QIODevice::ReadOnly) || file->size() > kMaxFileBytes || file->size() < kHeaderBytes)
        return;
    const uchar* data = file->map(0, file->size());
    if (!data)
        return;
    const std::optional<QList<Record>> records =
        parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), file->size()));
    if (!records)
        return;
    m_file = std::move(file);
    m_pixels = data;
    for (const Record& record : *records)
        m_index.insert(record.key, {int(record.offset), int(record.width), int(record.height)});
}

QByteArray IconStore::keyFor(const QString& path, const QSize& size, qreal factor, qreal ratio)
{
    // Resources cannot change during a run; their stored bytes (compressed
    // or not) are hashed without unpacking them.
    const bool resource = path.startsWith(QLatin1Char(':'));
    QByteArray source = resource ? m_sourceHashes.value(path) : QByteArray();
    if (source.isEmpty()) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        const QResource stored(path);
        if (resource && stored.isValid() && stored.data()) {
            const char algorithm = char(stored.compressionAlgorithm());
            hash.addData(QByteArrayView(&algorithm, 1));
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(stored.data()), stored.size()));
        } else {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QByteArray();
            const char algorithm = char(QResource::NoCompression);
            hash.addData(QByteArrayView(&algorithm, 1));
            hash.addData(file.readAll());
        }
        source = hash.result();
        if (resource)
            m_sourceHashes.insert(path, source);
    }
    const QSize points = size.isValid() && !size.isEmpty() ? size : QSize();
    const double numbers[] = {double(kFormatVersion), double(points.width()),  double(points.height()),
                              points.isValid() ? 1.0 : double(factor), double(ratio)};
    QCryptographicHash key(QCryptographicHash::Md5);
    key.addData(source);
    key.addData(QByteArrayView(reinterpret_cast<const char*>(numbers), sizeof numbers));
    return key.result();
}

QImage IconStore::storedImage(const Stored& stored, qreal ratio) const
{
    // The mapped pixels themselves; the picture keeps the mapping alive.
    QImage image(m_pixels + stored.offset, stored.width, stored.height, stored.width * 4, kFormat, releaseMapping,
                 new std::shared_ptr<const QFile>(m_file));
    image.setDevicePixelRatio(ratio);
    return image;
}

void IconStore::scheduleWrite()
{
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    m_writeTimer = Scheduler::instance().after(kWriteDelaySeconds, m_context.get(), [this] {
        m_writeScheduled = false;
        startWrite();
    });
}

void IconStore::startWrite()
{
    QList<Picture> used;
    used.reserve(m_used.size());
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
        used.append({it.key(), it.value()});
    m_writer->start([folder = m_folder, path = m_filePath, used = std::move(used)] {
        writeStore(folder, path, used);
    });
}

void IconStore::flush()
{
    if (m_writeScheduled) {
        Scheduler::instance().cancel(m_writeTimer);
        m_writeScheduled = false;
        startWrite();
    }
    waitForWrites();
}

void IconStore::waitForWrites() { m_writer->waitForDone(); }
