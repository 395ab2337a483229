/*
 * Builds the top of the store detail. A 210-high picture sits above the name and discount, the
 * score and price, and three rows divided by lines: the address with the way-to-the-store button,
 * the opening hours, and the introduction button with its chevron. setData() fills the labels from
 * one StoreDetailInfo record and keeps it. The introduction button later hands that kept record to
 * IntroductionViewController, pushed on the navigation controller of the screen that owns the
 * header. All geometry is set in resizeEvent from the current width and height.
 */
#include "stores/detail/StoreDetailHeaderView.h"
#include "platform/ui/Labels.h"

#include "common/lists/RXStarRatingView.h"
#include "core/shell/Brand.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "stores/intro/IntroductionViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr int kMargin = 15;
constexpr int kPictureHeight = 210;
constexpr int kLocationWidth = 60;
constexpr int kChevronWidth = 8;
constexpr int kChevronHeight = 14;

QPixmap placeholder()
{
    // Passed both to the image view at construction and to the remote loader in setData().
    return Images::named(QStringLiteral("defaultStore"));
}

QWidget* makeLine(QWidget* parent)
{
    // A separator's fill; its one-point height and full width come from resizeEvent.
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(230, 230, 230));
    line->setPalette(pal);
    return line;
}

} // namespace

StoreDetailHeaderView* StoreDetailHeaderView::create(QWidget* parent)
{
    auto* header = new StoreDetailHeaderView(parent);
    header->setGeometry(0, 0, Window::kWidth, kHeight);
    return header;
}

StoreDetailHeaderView::StoreDetailHeaderView(QWidget* parent)
    : QWidget(parent)
    , m_topImageView(new ImageView(placeholder(), this))
    , m_shopNameLabel(makeLabel(this, 17, QColor(34, 34, 34), Qt::AlignLeft))
    , m_scroeStarView(new RXStarRatingView(this))
    , m_priceLabel(makeLabel(this, 13, QColor(153, 153, 153), Qt::AlignLeft))
    , m_discountLabel(makeLabel(this, 17, Brand::color(), Qt::AlignRight))
    , m_addressLabel(makeLabel(this, 13, QColor(102, 102, 102), Qt::AlignLeft))
    , m_openTimeLabel(makeLabel(this, 13, QColor(102, 102, 102), Qt::AlignLeft))
    , m_locationButton(new QPushButton(QStringLiteral("到这去"), this))
    , m_introductionButton(new QPushButton(QStringLiteral("商家介绍"), this))
    , m_introductionChevron(
          new ImageView(Images::named(QStringLiteral("cell_arrow"), QSize(kChevronWidth, kChevronHeight)),
                        m_introductionButton))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_topImageView->setAccessibleName(QStringLiteral("商家图片"));
    m_topImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_addressLabel->setWordWrap(true);
    m_scroeStarView->setScore(0.0f, false, false);
    m_locationButton->setAccessibleName(m_locationButton->text());
    m_locationButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; color: rgb(246, 65, 64); font-size: 13px; }"));
    m_introductionButton->setAccessibleName(m_introductionButton->text());
    m_introductionButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; color: rgb(51, 51, 51); font-size: 14px; text-align: left; }"));
    connect(m_introductionButton, &QPushButton::clicked, this, [this] { lookStoreIntroductionButtonClciked(); });
    // The row leads on to another screen, and says so as the other rows of
    // the app do.
    m_introductionChevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Exactly three separators, which resizeEvent indexes as 0 to 2.
    for (int i = 0; i < 3; ++i)
        m_lines << makeLine(this);
    resize(Window::kWidth, kHeight);
}

void StoreDetailHeaderView::setData(const StoreDetailInfo& storeInfo)
{
    // A null record leaves both the labels and the kept record as they were.
    if (storeInfo.isNull())
        return;
    m_storeInfo = storeInfo;
    // markAll() is on a 0 to 5 scale and is passed on as a fraction of it: 4.5 becomes 0.9.
    m_scroeStarView->setScore(float(storeInfo.markAll() / 5.0), true, false);
    RemoteImageLoader::instance().setImageWithURL(m_topImageView, QUrl(storeInfo.storeLogo()), placeholder());
    m_shopNameLabel->setText(storeInfo.storeName());
    // The discount text gets 折 appended: "8.5" shows as "8.5折".
    m_discountLabel->setText(QStringLiteral("%1折").arg(storeInfo.storeDisvalue()));
    // Region and address are joined by a space; an empty region leaves the space in front.
    m_addressLabel->setText(QStringLiteral("%1 %2").arg(storeInfo.regionName(), storeInfo.address()));
    m_openTimeLabel->setText(storeInfo.businessTime());
}

void StoreDetailHeaderView::lookStoreIntroductionButtonClciked()
{
    ViewController* screen = owningViewController(this);
    NavigationController* nav = screen ? screen->navigationController() : nullptr;
    // With no owning screen, or a screen outside a navigation controller, the tap does nothing.
    if (!nav)
        return;
    auto* introduction = new IntroductionViewController;
    // Before any setData() this is the default, null record.
    introduction->setStoreInfo(m_storeInfo);
    nav->pushViewController(introduction, true);
}

void StoreDetailHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int inner = qMax(0, w - 2 * kMargin);
    m_topImageView->setGeometry(0, 0, w, kPictureHeight);
    // The name leaves 90 on the right for the discount label, which is right-aligned in that
    // space.
    m_shopNameLabel->setGeometry(kMargin, kPictureHeight + 12, qMax(0, inner - 90), 22);
    m_discountLabel->setGeometry(w - kMargin - 90, kPictureHeight + 12, 90, 22);
    m_scroeStarView->setGeometry(kMargin, kPictureHeight + 42, 75, 14);
    m_priceLabel->setGeometry(kMargin + 85, kPictureHeight + 38, qMax(0, inner - 85), 22);

    // The rows start 68 below the picture; each block moves y down by its own height plus its
    // separator.
    int y = kPictureHeight + 68;
    m_lines[0]->setGeometry(0, y, w, 1);
    m_addressLabel->setGeometry(kMargin, y + 4, qMax(0, inner - kLocationWidth - 10), 40);
    m_locationButton->setGeometry(w - kMargin - kLocationWidth, y + 4, kLocationWidth, 40);
    y += 48;
    m_lines[1]->setGeometry(0, y, w, 1);
    m_openTimeLabel->setGeometry(kMargin, y + 4, inner, 30);
    y += 38;
    m_lines[2]->setGeometry(0, y, w, 1);
    // The row runs down to the header's end, however high the table makes
    // the header.
    const int rowHeight = qMax(30, height() - y - 1);
    m_introductionButton->setGeometry(kMargin, y + 1, inner, rowHeight);
    // The chevron is a child of the button, so these coordinates are the button's own. It sits at
    // the right end of the row and is centred vertically: a 35-high row puts its top at (35 - 14)
    // / 2 = 10.
    m_introductionChevron->setGeometry(inner - kChevronWidth, (rowHeight - kChevronHeight) / 2, kChevronWidth,
                                       kChevronHeight);
}
