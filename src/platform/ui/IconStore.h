#pragma once
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <memory>

class QFile;
class QThreadPool;

// Vector icons drawn once and kept between runs. Each is drawn through Qt's
// image reader (the svg image plugin, loaded only when something is drawn)
// and remembered in one file in `folder`: raw premultiplied pixels and a
// small index, mapped once, on the first request of the run.
//
// A picture is found again only for the same SVG bytes, requested size (or
// factor), device pixel ratio and file format version; anything else draws
// afresh. A missing, truncated or unreadable file counts as empty and is
// replaced by the next write.
//
// A few seconds (Scheduler time) after the first new drawing, the store is
// written on a worker thread: what this run used, plus what the file holds
// by then (another instance may have added to it; writers take turns
// through a lock file), to a temporary file renamed over the old one, so a
// reader only ever sees a whole file. A failed write leaves the old file and
// is tried again after the next drawing. Use from the UI thread.
class IconStore {
public:
    explicit IconStore(const QString& folder);
    ~IconStore(); // waits for a write in progress

    // The SVG at `path` (resource or file) at `size` in points, or at its
    // natural size times `factor` when the size is invalid or empty, for a
    // screen of device pixel ratio `ratio`: ARGB32 premultiplied, `ratio`
    // set on it. Null when the file cannot be read or drawn (as when the
    // svg image plugin is missing); nothing is kept then.
    QImage image(const QString& path, const QSize& size, qreal factor, qreal ratio);

    // Draws without the store (the same picture, drawn every time).
    static QImage draw(const QString& path, const QSize& size, qreal factor, qreal ratio);

    // Starts a write that is waiting for its time, then waits for writes in
    // progress (before the program leaves).
    void flush();
    // Waits for writes in progress without starting one.
    void waitForWrites();

    QString filePath() const { return m_filePath; }
    // Pictures drawn by this object (not found in the store).
    int drawCount() const { return m_draws; }

    static constexpr double kWriteDelaySeconds = 3;

private:
    struct Stored {
        int offset = 0;
        int width = 0;
        int height = 0;
    };
    void load();
    QByteArray keyFor(const QString& path, const QSize& size, qreal factor, qreal ratio);
    QImage storedImage(const Stored& stored, qreal ratio) const;
    void scheduleWrite();
    void startWrite();

    QString m_folder;
    QString m_filePath;
    bool m_loaded = false;
    std::shared_ptr<const QFile> m_file; // the store as found at the run's first request, mapped
    const uchar* m_pixels = nullptr;
    QHash<QByteArray, Stored> m_index;
    QHash<QByteArray, QImage> m_used;  // key → picture, everything this run asked for
    QHash<QString, QByteArray> m_sourceHashes;
    int m_draws = 0;
    bool m_writeScheduled = false;
    quint64 m_writeTimer = 0;
    std::unique_ptr<QObject> m_context; // owner of the scheduled write
    std::unique_ptr<QThreadPool> m_writer;
};
