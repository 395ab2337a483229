/*
 * Builds the appraisal form for an order: a five-star mark, a text field, a strip of up to six
 * photos and a submit button. Submitting runs in two stages. referButtonClicked() first has
 * AppraisalPhotos upload each photo still without a file id, then uploadsFinished() calls
 * postComment(). postComment() checks the mark and the text and posts them with the collected ids.
 * m_submitting spans both stages and is cleared through finishSubmitting() on each exit, so picked
 * photos and a second submit are refused meanwhile. After the shop answers with the success
 * message, the form posts refresh notifications and pops back to the nearest store or order list.
 */
#include "personal/appraise/EvaluateFootView.h"

#include "common/Helper.h"
#include "common/controls/PKPTextView.h"
#include "common/lists/RXStarRatingView.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/BaseViewController.h"
#include "core/shell/Brand.h"
#include "personal/appraise/AppraisalPhotos.h"
#include "personal/appraise/AppraisalText.h"
#include "personal/order/OrderListViewController.h"
#include "personal/pay/PayOrderRecord.h"
#include "platform/NotificationCenter.h"
#include "platform/image/ImageView.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/services/ImagePicker.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString kCommentPath = QStringLiteral("plugins/appapi/index.php?app=member&act=add_comment&token=");
const QString kCommented = QStringLiteral("评论成功");
const QString kNeedMark = QStringLiteral("请输入评分");
const QString kNoEmoji = QStringLiteral("非常抱歉,暂不支持表情评价");
const QString kTooMany = QStringLiteral("最多上传6张图片");
const QString kUploadFailed = QStringLiteral("图片上传失败,请重试");
const QString kCamera = QStringLiteral("拍照");
const QString kLibrary = QStringLiteral("相册");
const QString kCancel = QStringLiteral("取消");

constexpr int kMargin = 15;
constexpr int kStarsTop = 15;
constexpr int kStarsWidth = 125;
constexpr int kStarsHeight = 22;
constexpr int kTextTop = 55;
constexpr int kTextHeight = 120;
constexpr int kReferHeight = 44;
const char* const kTag = "tag";

} // namespace

EvaluateFootView::EvaluateFootView(const QVariantMap& orderInfo, QWidget* parent)
    : QWidget(parent)
    , m_photos(new AppraisalPhotos(this))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_orderId = PayOrderRecord::text(orderInfo, QStringLiteral("order_id"));
    // When the order has a seller_id, that is the store; otherwise store_id is used.
    m_storeId = PayOrderRecord::has(orderInfo, QStringLiteral("seller_id"))
                    ? PayOrderRecord::text(orderInfo, QStringLiteral("seller_id"))
                    : PayOrderRecord::text(orderInfo, QStringLiteral("store_id"));

    m_markCaption = makeLabel(this, 15, QColor(51, 51, 51));
    m_markCaption->setText(QStringLiteral("评分"));
    m_scroeStarView = new RXStarRatingView(this);
    m_scroeStarView->setAccessibleName(QStringLiteral("评分"));
    m_scroeStarView->setDelegate(this);
    m_scroeStarView->setGeometry(0, 0, kStarsWidth, kStarsHeight);
    // Buttons over the stars for a screen reader or a keyboard; the mouse
    // goes through them to the stars, which follow the finger.
    for (int stars = 1; stars <= 5; ++stars) {
        // Each button is a child of the star view, so it moves with it. layoutViews() gives each
        // one a fifth of the stars.
        auto* button = new QPushButton(m_scroeStarView);
        // One mark of five is chosen: the stars are read as radio buttons.
        Accessibility::makeControl(button, Accessibility::Role::RadioButton, QStringLiteral("%1星").arg(stars),
                                   [button] { button->click(); });
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(button, &QPushButton::clicked, this, [this, button, stars] {
            // Stars out of 5 on the view's 0-to-1 scale: three stars give 0.6.
            m_scroeStarView->setScore(float(stars) / 5.0f, true, true);
            // Pressed by key or by a reader: the mark chosen is heard.
            Accessibility::announce(button, QStringLiteral("已选%1星").arg(stars));
        });
        m_starButtons << button;
    }
    m_remindLabel = makeLabel(this, 13, Brand::color());
    m_remindLabel->setText(QStringLiteral("请点击星星为商家评分"));

    m_contenTextView = new PKPTextView(this);
    m_contenTextView->setPlaceholder(QStringLiteral("说说您的消费体验吧"));
    // After the placeholder, which would name the field by itself.
    m_contenTextView->setAccessibleName(QStringLiteral("评价内容"));
    m_contenTextView->setStyleSheet(
        QStringLiteral("PKPTextView { border: 0.5px solid rgb(236, 173, 172); font-size: 14px; }"));

    m_imageScrollView = new PagingScrollView(this);
    m_imageScrollView->setAccessibleName(QStringLiteral("评价图片"));
    m_addImageButton = new QPushButton(m_imageScrollView->contentView());
    m_addImageButton->setAccessibleName(QStringLiteral("添加图片"));
    m_addImageButton->setIcon(Images::icon(QStringLiteral("button_addImage"), QSize(kThumbSize, kThumbSize)));
    m_addImageButton->setIconSize(QSize(kThumbSize, kThumbSize));
    m_addImageButton->setFlat(true);
    m_addImageButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_addImageButton->setGeometry(kMargin, 0, kThumbSize, kThumbSize);
    connect(m_addImageButton, &QPushButton::clicked, this, [this] { addImageButtonClicked(); });

    m_referButton = new QPushButton(QStringLiteral("提交评价"), this);
    m_referButton->setAccessibleName(m_referButton->text());
    m_referButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                " border-radius: 3px; font-size: 16px; }"
                                                "QPushButton:disabled { background: rgb(200, 200, 200); }")
                                     .arg(Brand::color().name()));
    connect(m_referButton, &QPushButton::clicked, this, [this] { referButtonClicked(); });

    // Runs when a worker has finished a photo, so its placeholder gives way to the thumbnail.
    m_photos->setChanged([this] { redrawStrip(); });

    // Form set-up: no score yet, the stars movable.
    m_scroeNum = 0;
    m_scroeStarView->setScore(0.0f, true, true);
    // The height stacks the parts: text top, text, strip gap, strip, 30, button, 30.
    resize(Window::kWidth, kTextTop + kTextHeight + kStripGap + kThumbSize + 30 + kReferHeight + 30);
    layoutViews();
}

QList<ImageView*> EvaluateFootView::photoViews() const
{
    QList<ImageView*> views;
    for (const QPointer<ImageView>& view : m_photoViews)
        if (view)
            views << view.data();
    return views;
}

// Turns a score from the star view into the mark sent. A score of 0.55 is 55 hundredths, so (275 +
// 50) / 100 gives 3. m_markAll holds the mark as text, and postComment() refuses while it is null.
void EvaluateFootView::starRatingView(RXStarRatingView* view, float score)
{
    Q_UNUSED(view);
    // The snap below calls setScore again; this flag keeps that call from re-entering here.
    if (m_snapping)
        return;
    m_contenTextView->clearFocus();
    m_scroeNum = score;
    const int mark = AppraisalText::markFor(score);
    if (mark == 0) {
        // Back to no stars: the reminder again, the last mark kept.
        m_remindLabel->show();
        return;
    }
    m_markAll = QString::number(mark);
    m_remindLabel->hide();
    m_scroeStarView->setAccessibleDescription(QStringLiteral("%1星").arg(mark));
    for (int i = 0; i < m_starButtons.size(); ++i) {
        // Only the chosen star's button is checked, as in a radio group.
        Accessibility::setChecked(m_starButtons.at(i), i + 1 == mark);
        m_starButtons.at(i)->setAccessibleDescription(QStringLiteral("已选%1星").arg(mark));
    }
    // The stars show whole stars: the mark sent is the mark seen.
    m_snapping = true;
    // A score of 0.55 is redrawn at 0.6, exactly three stars.
    m_scroeStarView->setScore(float(mark) / 5.0f, false, true);
    m_snapping = false;
}

void EvaluateFootView::addImageButtonClicked()
{
    m_contenTextView->clearFocus();
    // The full check comes first so a full strip always gets its tip, even during a submit.
    if (m_photos->isFull()) {
        Helper::showTip(kTooMany);
        return;
    }
    if (m_submitting)
        return;
    QStringList choices;
    // A desktop without a camera is offered the library alone.
    if (ImagePicker::isSourceAvailable(ImagePicker::Source::Camera))
        choices << kCamera;
    choices << kLibrary;
    // The sheet gets its owner and callback before it shows. Indexes outside the offered choices
    // are ignored.
    auto* sheet = new ActionSheet(QString(), kCancel, choices);
    sheet->setOwner(this);
    sheet->setCallback([this, choices](int index) {
        if (index >= 0 && index < choices.size())
            pick(choices.at(index) == kCamera);
    });
    ViewController* screen = owningViewController(this);
    sheet->showInView(screen ? static_cast<QWidget*>(screen) : this);
}

void EvaluateFootView::pick(bool camera)
{
    if (camera) {
        ImagePicker::pick(this, ImagePicker::Source::Camera, false,
                          [this](const QImage& image) { addPickedImages({image}, 0); });
        return;
    }
    // Asks for no more than the free places: with four photos held, two.
    ImagePicker::pickSeveral(
        this, AppraisalPhotos::kMaxPhotos - m_photos->count(),
        [this](const QList<QImage>& images, int overLimit) { addPickedImages(images, overLimit); },
        [] { Helper::showTip(Helper::kUnreadablePicture); });
}

void EvaluateFootView::addPickedImages(const QList<QImage>& images, int overLimit)
{
    // A picker can answer after a submit began; its images are dropped then.
    if (m_submitting)
        return;
    int added = 0;
    bool leftOut = overLimit > 0;
    // Null images are skipped silently. A refusal by add() or a picker count over the limit shows
    // the six-photo tip once.
    for (const QImage& image : images) {
        if (image.isNull())
            continue;
        if (m_photos->add(image))
            ++added;
        else
            leftOut = true;
    }
    if (added > 0)
        redrawStrip();
    if (leftOut)
        Helper::showTip(kTooMany);
}

// Views are only added, one per photo in photo order, matching AppraisalPhotos, which never drops
// photos here. Every call resets all images, so a finished thumbnail replaces its placeholder.
void EvaluateFootView::redrawStrip()
{
    const int n = m_photos->count();
    while (m_photoViews.size() < n) {
        const int i = int(m_photoViews.size());
        auto* view = new ImageView(m_imageScrollView->contentView());
        view->setProperty(kTag, i + 1);
        view->setAccessibleName(QStringLiteral("评价图片%1").arg(i + 1));
        view->setContentMode(ImageView::ContentMode::AspectFill);
        view->setGeometry(kMargin + kThumbStep * i, 0, kThumbSize, kThumbSize);
        view->show();
        m_photoViews << view;
    }
    for (int i = 0; i < n; ++i) {
        const QImage thumbnail = m_photos->thumbnail(i);
        // A photo still being scaled shows the placeholder until it is ready.
        m_photoViews[i]->setImage(thumbnail.isNull() ? Images::named(QStringLiteral("defaultStore"))
                                                     : QPixmap::fromImage(thumbnail));
    }
    // The add button always sits in the slot after the last photo.
    m_addImageButton->move(kMargin + kThumbStep * n, 0);
    const int contentWidth = kThumbStep * n + kMargin + kThumbSize + 10;
    m_imageScrollView->setContentSize(QSize(contentWidth, kThumbSize));
    // Scrolls to the end when the strip is wider than the form, so the add button stays in view.
    if (contentWidth > width())
        m_imageScrollView->setContentOffset(QPoint(contentWidth - width(), 0));
}

void EvaluateFootView::referButtonClicked()
{
    // One submission at a time: a second tap while one runs would mix the
    // ids of two rounds of uploads.
    if (m_submitting)
        return;
    m_submitting = true;
    m_referButton->setEnabled(false);
    // Read once per submit and used for both the uploads and the comment.
    m_token = UserEntityPart::getInstance().getUserIdentity();
    // Without photos there is nothing to upload, and the comment goes straight out.
    if (m_photos->count() == 0) {
        postComment();
        return;
    }
    // The uploads can take a minute: the overlay says the form is at work.
    setScreenLoading(true);
    m_photos->upload(m_token, m_storeId, [this](bool allUploaded) { uploadsFinished(allUploaded); });
}

void EvaluateFootView::setScreenLoading(bool loading)
{
    // Does nothing when the form is not inside a BaseViewController.
    auto* screen = qobject_cast<BaseViewController*>(owningViewController(this));
    if (!screen)
        return;
    if (loading)
        screen->showLoading();
    else
        screen->hideLoading();
}

void EvaluateFootView::uploadsFinished(bool allUploaded)
{
    setScreenLoading(false);
    if (!allUploaded) {
        // The photos that made it keep their ids; the next submit sends the
        // rest, those whose answer was lost under their first key.
        Helper::showTip(m_photos->outcomeUnknown() ? QString::fromUtf8(kUnknownOutcomeTip) : kUploadFailed);
        finishSubmitting();
        return;
    }
    postComment();
}

void EvaluateFootView::postComment()
{
    // These checks come after the uploads, so a refused mark or text leaves the uploaded photos
    // with their ids, and the next submit does not send them again.
    if (m_markAll.isNull()) {
        Helper::showTip(kNeedMark);
        finishSubmitting();
        return;
    }
    const QString text = m_contenTextView->text();
    if (AppraisalText::stringContainsEmoji(text)) {
        Helper::showTip(kNoEmoji);
        finishSubmitting();
        return;
    }
    // With every photo uploaded, file_ids holds each id in photo order, joined by commas. Without
    // photos it is empty.
    const QVariantMap parameters{
        {QStringLiteral("order_id"), m_orderId},
        {QStringLiteral("mark_all"), m_markAll},
        {QStringLiteral("store_id"), m_storeId},
        {QStringLiteral("comment"), text},
        {QStringLiteral("file_ids"), m_photos->fileIds().join(u',')},
    };
    setScreenLoading(true);
    // The key comes from m_commentKey for these parameters. It is settled on a reply or an error
    // and left as it is by the third callback.
    NetRequest::getInstance().postJsonWithUrl(
        kCommentPath + m_token, parameters, m_commentKey.keyFor(parameters), this,
        [this](const NetReply& reply) {
            m_commentKey.settle();
            setScreenLoading(false);
            finishSubmitting();
            const QString message = Json::text(Json::at(reply, QStringLiteral("msg")));
            Helper::showTip(message);
            // Success is known by the message text alone. Any other msg is shown and the form
            // stays open.
            if (message != kCommented)
                return;
            // The order is appraised now: the order list and the me tab
            // reload rather than offer "去评价" again.
            NotificationCenter& center = NotificationCenter::defaultCenter();
            center.postNotification(QStringLiteral("RefreshInfo"));
            // The store's pages count and show its appraisals.
            center.postNotification(kAppraisalPosted, m_storeId);
            center.postNotification(kOrderAppraised, m_orderId);
            // Leaves only after the notifications, so the screens it returns to already know of
            // the appraisal.
            leave();
        },
        [this](const NetError&) {
            m_commentKey.settle();
            setScreenLoading(false);
            finishSubmitting();
        },
        // Kept or not: the lists behind show what the shop holds, and a
        // resubmit of this form asks for this appraisal again.
        [this] {
            setScreenLoading(false);
            finishSubmitting();
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshInfo"));
        });
}

void EvaluateFootView::finishSubmitting()
{
    m_submitting = false;
    m_referButton->setEnabled(true);
}

void EvaluateFootView::leave()
{
    ViewController* screen = owningViewController(this);
    NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation)
        return;
    const QList<ViewController*> stack = navigation->viewControllers();
    // Back to the nearest store or order list under the form, else to the
    // root. The store page belongs to another subsystem: known by its name.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        ViewController* vc = *it;
        if (vc == screen)
            continue;
        // The store page's class is matched by name through inherits(); the order list by its
        // type.
        if (vc->inherits("StoreDetailViewController") || qobject_cast<OrderListViewController*>(vc)) {
            navigation->popToViewController(vc, true);
            return;
        }
    }
    navigation->popToRootViewController(true);
}

void EvaluateFootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void EvaluateFootView::layoutViews()
{
    const int w = width();
    m_markCaption->setGeometry(kMargin, kStarsTop, 40, kStarsHeight);
    m_scroeStarView->setGeometry(kMargin + 45, kStarsTop, kStarsWidth, kStarsHeight);
    // The five buttons are each 25 pixels wide, at x 0, 25, 50, 75 and 100 within the stars.
    for (int i = 0; i < m_starButtons.size(); ++i)
        m_starButtons[i]->setGeometry(kStarsWidth * i / 5, 0, kStarsWidth / 5, kStarsHeight);
    // Starts 10 pixels after the stars, at 195, and is w − 215 wide: 160 in a 375-pixel form.
    m_remindLabel->setGeometry(kMargin + 45 + kStarsWidth + 10, kStarsTop, qMax(0, w - 200 - kMargin), kStarsHeight);
    m_contenTextView->setGeometry(kMargin, kTextTop, qMax(0, w - 2 * kMargin), kTextHeight);
    const int stripTop = kTextTop + kTextHeight + kStripGap;
    m_imageScrollView->setGeometry(0, stripTop, w, kThumbSize);
    // Sits 30 pixels under the strip, as the height given in the constructor allows.
    m_referButton->setGeometry(kMargin, stripTop + kThumbSize + 30, qMax(0, w - 2 * kMargin), kReferHeight);
}
