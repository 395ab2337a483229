#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The photos of one appraisal and their uploads. A picked photo is scaled
// in a worker into a thumbnail and the upload's PNG (a quarter of its
// width, but not under 640 pixels unless it was smaller); the full picture
// is not kept. upload() sends every photo that has
// no file id yet, all at once, as an appraisal image of the store; a photo
// keeps its id, so a later round sends only the photos that failed.
class AppraisalPhotos : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 6;
    static constexpr int kThumbnailSide = 160; // pixels, for an 80-point button
    static constexpr int kMinUploadWidth = 640;

    explicit AppraisalPhotos(QObject* parent = nullptr);

    int count() const { return int(m_photos.size()); }
    bool isFull() const { return count() >= kMaxPhotos; }
    // Null until the photo has been scaled.
    QImage thumbnail(int index) const { return m_photos.value(index).thumbnail; }
    QString fileId(int index) const { return m_photos.value(index).fileId; }
    // The ids in photo order; complete only when every photo has one.
    QStringList fileIds() const;
    bool allUploaded() const;
    // A photo without its id was sent and no answer came: the shop may hold it.
    bool outcomeUnknown() const;
    bool isUploading() const { return m_pending > 0 || m_waiting; }

    // Adds the photo unless six are held; `changed` runs once its thumbnail
    // is ready. False when it was not added.
    bool add(const QImage& image);
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // One round: every photo without an id goes up (to the store, with the
    // session token). `done` runs once every upload of the round has
    // answered: true when every photo then has an id. A round asked for
    // while one runs is ignored (false).
    bool upload(const QString& token, const QString& storeId, std::function<void(bool allUploaded)> done);

private:
    struct Photo {
        QImage thumbnail;
        QByteArray png;
        bool ready = false; // scaled (png stays empty when it could not be made)
        QString fileId;
        bool sending = false;
        QString key; // the upload's, kept until the photo has its id
    };

    void prepared(int index, const QImage& thumbnail, const QByteArray& png);
    void send(int index);
    void answered(int index, const QString& fileId);
    void finishIfDone();

    QList<Photo> m_photos;
    std::function<void()> m_changed;
    QString m_token;
    QString m_storeId;
    std::function<void(bool)> m_done;
    int m_pending = 0;    // uploads of the round on the wire
    bool m_waiting = false; // the round waits for photos still being scaled
};
