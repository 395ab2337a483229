#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "core/network/RepeatedWrite.h"
#include "common/lists/StarRatingViewDelegate.h"

class AppraisalPhotos;
class ImageView;
class PKPTextView;
class PagingScrollView;
class QLabel;
class QPushButton;
class RXStarRatingView;

// The appraisal form of one order: movable stars, a text and up to six
// photos from the camera or the photo library. Submitting uploads the
// photos that have no file id yet, all at once, then posts the appraisal
// with the ids; one submission runs at a time, the screen's loading overlay
// up while the photos upload. On "评论成功" kAppraisalPosted is posted
// with the store id, and the screen goes back to the store or the order
// list it came from.
class EvaluateFootView : public QWidget, public StarRatingViewDelegate {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 80;
    static constexpr int kThumbStep = 90;
    static constexpr int kStripGap = 30;
    // Posted when an appraisal is taken, with the store's id as the object.
    static inline const QString kAppraisalPosted = QStringLiteral("AppraisalPosted");
    // Posted as well, with the order's id as the object.
    static inline const QString kOrderAppraised = QStringLiteral("OrderAppraised");

    // The order record: "order_id", and "seller_id" or else "store_id".
    explicit EvaluateFootView(const QVariantMap& orderInfo, QWidget* parent = nullptr);

    RXStarRatingView* scroeStarView() const { return m_scroeStarView; }
    PKPTextView* contenTextView() const { return m_contenTextView; }
    QLabel* remindLabel() const { return m_remindLabel; }
    PagingScrollView* imageScrollView() const { return m_imageScrollView; }
    QPushButton* addImageButton() const { return m_addImageButton; }
    QPushButton* referButton() const { return m_referButton; }
    // The buttons that set one to five stars for those who cannot drag.
    QList<QPushButton*> starButtons() const { return m_starButtons; }
    // The photo thumbnails on the strip, photo i tagged i + 1.
    QList<ImageView*> photoViews() const;
    AppraisalPhotos* photos() const { return m_photos; }

    QString orderId() const { return m_orderId; }
    QString storeId() const { return m_storeId; }
    // The mark as sent, "1" to "5"; null until the stars are first moved.
    QString markAll() const { return m_markAll; }
    bool isSubmitting() const { return m_submitting; }

    // StarRatingViewDelegate: each new score of the stars.
    void starRatingView(RXStarRatingView* view, float score) override;

    // The add button: the choice of camera or library, or the tip when six
    // photos are held.
    void addImageButtonClicked();
    // Photos picked (one from the camera, several from the library), added
    // in order while six are not held; the tip when some were left out
    // (`overLimit`: more were chosen than the picker allowed).
    void addPickedImages(const QList<QImage>& images, int overLimit);
    // The submit button.
    void referButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    void redrawStrip();
    void pick(bool camera);
    void setScreenLoading(bool loading);
    void uploadsFinished(bool allUploaded);
    void postComment();
    void finishSubmitting();
    void leave();

    QString m_orderId;
    QString m_storeId;
    QString m_markAll;
    QString m_token;
    double m_scroeNum = 0;
    bool m_snapping = false;
    bool m_submitting = false;
    WriteKey m_commentKey;

    QLabel* m_markCaption = nullptr;
    RXStarRatingView* m_scroeStarView = nullptr;
    QList<QPushButton*> m_starButtons;
    QLabel* m_remindLabel = nullptr;
    PKPTextView* m_contenTextView = nullptr;
    PagingScrollView* m_imageScrollView = nullptr;
    QPushButton* m_addImageButton = nullptr;
    QList<QPointer<ImageView>> m_photoViews;
    QPushButton* m_referButton = nullptr;
    AppraisalPhotos* m_photos = nullptr;
};
