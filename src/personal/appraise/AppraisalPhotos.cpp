/*
 * Keeps the photos of one appraisal in order and runs their uploads. add() appends an empty slot
 * at once and gives the scaling and PNG encoding to a thread-pool worker, whose results come back
 * on the main thread through prepared(). upload() opens a round. send() posts each photo that has
 * a PNG and no file id, answered() records each reply, and finishIfDone() calls the round's
 * callback only when nothing is on the wire and every slot is ready. A photo's key is cleared on
 * an error or on a reply without an id. It is kept when the request ends through the third,
 * argument-less callback, so a resend reuses it.
 */
#include "personal/appraise/AppraisalPhotos.h"

#include "core/helpers/ImageHelpers.h"
#include "core/network/Json.h"
#include "core/network/RepeatedWrite.h"
#include "core/network/UploadHelper.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace {

const QString kField = QStringLiteral("comment_file");
const QString kFileName = QStringLiteral("tmp.png");
const QString kMimeType = QStringLiteral("image/png");

// Encodes into memory. If encoding fails the array can stay empty, and a photo with an empty PNG
// is never sent.
QByteArray pngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

AppraisalPhotos::AppraisalPhotos(QObject* parent) : QObject(parent) {}

// Skips photos without an id, so while an upload is missing the list is shorter than count() and
// the positions no longer match photo indexes.
QStringList AppraisalPhotos::fileIds() const
{
    QStringList ids;
    for (const Photo& photo : m_photos)
        if (!photo.fileId.isEmpty())
            ids << photo.fileId;
    return ids;
}

// Keys are cleared on errors and on replies without an id, so between rounds a kept key with no id
// means the last send ended with no answer. During a round, a photo on the wire also counts.
bool AppraisalPhotos::outcomeUnknown() const
{
    return std::any_of(m_photos.begin(), m_photos.end(),
                       [](const Photo& photo) { return photo.fileId.isEmpty() && !photo.key.isEmpty(); });
}

// Also true for an empty list, since all_of over no photos holds.
bool AppraisalPhotos::allUploaded() const
{
    return std::all_of(m_photos.begin(), m_photos.end(), [](const Photo& p) { return !p.fileId.isEmpty(); });
}

bool AppraisalPhotos::add(const QImage& image)
{
    if (image.isNull() || isFull())
        return false;
    // The slot is appended before the worker starts, so this index names this photo even while
    // later photos are added. Nothing here removes photos, so the index stays valid.
    const int index = count();
    m_photos.append(Photo{});
    // Scaling a camera-sized picture and making its PNG take long: a worker
    // does both, and only the results come back.
    QPointer<AppraisalPhotos> self(this);
    // The image is captured by value. self is a QPointer, so if this object is gone before the
    // queued call runs, the results are dropped.
    QThreadPool::globalInstance()->start([self, index, image] {
        const QImage thumbnail = image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatioByExpanding,
                                              Qt::SmoothTransformation);
        // A camera-sized photo goes up at a quarter of its width; a small
        // one is not made smaller than kMinUploadWidth.
        const int width = qMax(image.width() / 4, qMin(image.width(), kMinUploadWidth));
        // For a 4000-pixel-wide photo, max(1000, min(4000, 640)) gives 1000. For 800 pixels,
        // max(200, 640) gives 640. For 500 pixels, max(125, 500) keeps 500.
        const QImage upload = ImageHelpers::compressImage(image, QSizeF(width, 0));
        const QByteArray png = pngData(upload);
        // Queued on qApp's thread, so prepared() and the photo list are only touched on the main
        // thread.
        QMetaObject::invokeMethod(
            qApp, [self, index, thumbnail, png] {
                if (self)
                    self->prepared(index, thumbnail, png);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// If a round is already waiting, this photo is sent at once and joins it. The finishIfDone() call
// then ends the round when this was the last photo it waited for.
void AppraisalPhotos::prepared(int index, const QImage& thumbnail, const QByteArray& png)
{
    if (index < 0 || index >= m_photos.size())
        return;
    m_photos[index].thumbnail = thumbnail;
    m_photos[index].png = png;
    m_photos[index].ready = true;
    if (m_changed)
        m_changed();
    // A photo with an empty PNG is marked ready but never sent, so the round can close with
    // allUploaded() false.
    if (m_waiting && m_photos[index].fileId.isEmpty() && !m_photos[index].sending && !png.isEmpty())
        send(index);
    finishIfDone();
}

// Returns false without storing the callback when a round runs. With nothing to send and every
// photo ready, done runs before upload() returns.
bool AppraisalPhotos::upload(const QString& token, const QString& storeId, std::function<void(bool)> done)
{
    if (isUploading())
        return false;
    m_token = token;
    m_storeId = storeId;
    m_done = std::move(done);
    m_waiting = true;
    for (int i = 0; i < m_photos.size(); ++i)
        if (m_photos[i].fileId.isEmpty() && !m_photos[i].png.isEmpty())
            send(i);
    finishIfDone();
    return true;
}

// m_pending is raised before the request so finishIfDone() cannot close the round while the reply
// is outstanding. Each of the three callbacks lowers it once through answered().
void AppraisalPhotos::send(int index)
{
    m_photos[index].sending = true;
    ++m_pending;
    const QVariantMap values{{QStringLiteral("token"), m_token},
                             {QStringLiteral("store_id"), m_storeId},
                             {QStringLiteral("is_file"), QStringLiteral("1")}};
    // A photo sent again after a lost answer is the same upload: the shop
    // gives it the id it gave the first time.
    if (m_photos[index].key.isEmpty())
        m_photos[index].key = WriteKey::make();
    UploadHelper::uploadMulti(
        kField, kFileName, kMimeType, m_photos[index].png, values, m_photos[index].key, this,
        [this, index](const NetReply& reply) {
            // Success needs status 1 and a non-empty data.file_id. Any other reply is a failure
            // for this photo.
            const bool ok = Json::integer(Json::at(reply, QStringLiteral("status"))) == 1;
            const QString fileId = ok ? Json::text(Json::at(reply, QStringLiteral("data"), QStringLiteral("file_id")))
                                      : QString();
            // Answered without an id: the next try is a new upload.
            if (fileId.isEmpty())
                m_photos[index].key.clear();
            answered(index, fileId);
        },
        [this, index](const NetError&) {
            m_photos[index].key.clear();
            answered(index, QString());
        },
        [this, index] { answered(index, QString()); });
}

// An empty fileId is stored as such. send() is only reached for photos without an id, so no
// earlier id is lost.
void AppraisalPhotos::answered(int index, const QString& fileId)
{
    --m_pending;
    m_photos[index].sending = false;
    m_photos[index].fileId = fileId;
    finishIfDone();
}

void AppraisalPhotos::finishIfDone()
{
    if (!m_waiting || m_pending > 0)
        return;
    // Photos still being scaled join this round when they are ready.
    for (const Photo& photo : std::as_const(m_photos))
        if (!photo.ready)
            return;
    // The round is closed and the callback moved out before it runs, so done may start a new
    // upload() from inside itself.
    m_waiting = false;
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(allUploaded());
}
