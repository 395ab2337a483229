/*
 * Runs a store's introduction screen with two tabs: the description text in a scroll area and a
 * photo album grid. The album is fetched the first time its tab opens, then shown in a
 * CollectionView for which this controller is the data source. Tapping a photo opens a paged
 * PhotoViewer over the whole screen. m_isOpen records whether the viewer is closed, so the back
 * button either pops the screen or closes the viewer. All layout happens in resizeEvent, which
 * also sizes the description to the height its wrapped text needs.
 */
#include "stores/intro/IntroductionViewController.h"

#include "common/PhotoViewer.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Labels.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "stores/intro/AblumImageCell.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Asked with the store's id; a reply whose status is 1 carries the photo records under "data".
const QString kGalleryPath = QStringLiteral("plugins/appapi/index.php?app=store&act=get_store_gallery");
const QString kAlbumCell = QStringLiteral("AblumImageCell");
const QColor kPicked(219, 64, 48);
const QColor kUnpicked(70, 70, 70);
constexpr int kTextMargin = 15;
constexpr int kTextTop = 10;
constexpr int kFontSize = 16;
// The viewer's photos sit 150 from the top and leave 400 of the screen's height.
constexpr int kPhotoTop = 150;
constexpr int kPhotoHeightLess = 400;

void setTextColor(QLabel* label, const QColor& color)
{
    // A colour of its own: styled ancestors would reset a palette.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

} // namespace

IntroductionViewController::IntroductionViewController(QWidget* parent) : BaseViewController(parent) {}

IntroductionViewController::~IntroductionViewController()
{
    // The grid drops its data source before this controller goes, so it no longer calls back into
    // it.
    if (m_ablumImageCollectionView)
        m_ablumImageCollectionView->setDataSource(nullptr);
}

PhotoViewer* IntroductionViewController::photoScrollView() const
{
    return m_photoScrollView;
}

void IntroductionViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Tabs and description must exist before the first tab is picked, since topButtonClicked
    // touches their widgets.
    buildTabs();
    buildDescriptionPage();
    topButtonClicked(IntroductionTab);
    createBackButton();
    // True means no photo viewer is up, so back pops the screen.
    m_isOpen = true;
}

// --- building ---------------------------------------------------------------

void IntroductionViewController::buildTabs()
{
    // Builds one tab button holding an icon, a title and an underline, handed out through the
    // pointer arguments; all three let mouse clicks through to the button.
    auto makeTab = [this](const QString& title, const QString& image, ImageView** icon, QLabel** label,
                          QWidget** line) {
        auto* button = new QPushButton(this);
        button->setAccessibleName(title);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: white; }"));
        *icon = new ImageView(Images::named(image + QStringLiteral("_n")), button);
        (*icon)->setHighlightedImage(Images::named(image + QStringLiteral("_s")));
        (*icon)->setAttribute(Qt::WA_TransparentForMouseEvents);
        *label = makeLabel(button, 15, kUnpicked);
        (*label)->setText(title);
        (*label)->setAttribute(Qt::WA_TransparentForMouseEvents);
        *line = new QWidget(button);
        (*line)->setAutoFillBackground(true);
        (*line)->setPalette(QPalette(kPicked));
        (*line)->setAttribute(Qt::WA_TransparentForMouseEvents);
        return button;
    };
    m_introductionButton = makeTab(QStringLiteral("商户介绍"), QStringLiteral("intro_info"), &m_introductionIcon,
                                   &m_infoTitle, &m_leftLineView);
    m_albumButton = makeTab(QStringLiteral("商户相册"), QStringLiteral("intro_album"), &m_albumIcon, &m_albumTitle,
                            &m_rightLineView);
    connect(m_introductionButton, &QPushButton::clicked, this, [this] { topButtonClicked(IntroductionTab); });
    connect(m_albumButton, &QPushButton::clicked, this, [this] { topButtonClicked(AlbumTab); });
}

void IntroductionViewController::buildDescriptionPage()
{
    m_contentScrollView = new QScrollArea(this);
    m_contentScrollView->setFrameShape(QFrame::NoFrame);
    m_contentScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable: resizeEvent sizes the page itself to fit the text.
    m_contentScrollView->setWidgetResizable(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    page->setPalette(QPalette(Qt::white));
    m_contentLabel = makeLabel(page, kFontSize, QColor(51, 51, 51));
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_contentLabel->setText(m_storeInfo.description());
    m_contentScrollView->setWidget(page);
}

void IntroductionViewController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has built the tabs.
    if (!m_introductionButton)
        return;
    const int w = width();
    const int half = w / 2;
    int x = 0;
    for (auto [button, icon, label, line] : {std::tuple{m_introductionButton, m_introductionIcon, m_infoTitle, m_leftLineView},
                                            std::tuple{m_albumButton, m_albumIcon, m_albumTitle, m_rightLineView}}) {
        // The second tab takes w - half, so an odd width splits whole: 375 gives 187 and 188.
        button->setGeometry(x, 0, x == 0 ? half : w - half, kTabBandHeight);
        const QSize iconSize = ImageView::pointSize(icon->image());
        label->adjustSize();
        // Icon, a 6-point gap and the label are centred as one block in the button.
        const int blockWidth = iconSize.width() + 6 + label->width();
        const int left = (button->width() - blockWidth) / 2;
        // Centred in the band less its 2-point underline.
        icon->setGeometry(left, (kTabBandHeight - 2 - iconSize.height()) / 2, iconSize.width(), iconSize.height());
        label->move(left + iconSize.width() + 6, (kTabBandHeight - 2 - label->height()) / 2);
        // Each underline is half the screen wide.
        line->setGeometry(0, kTabBandHeight - 2, half, 2);
        x += half;
    }
    // The description takes the height its text needs at this width.
    const int textWidth = w - 2 * kTextMargin;
    QFont font = m_contentLabel->font();
    // A very tall rectangle leaves only the width to limit the wrap; qMax keeps that width at
    // least 1.
    const int textHeight = QFontMetrics(font).boundingRect(QRect(0, 0, qMax(1, textWidth), 100000),
                                                           Qt::TextWordWrap, m_contentLabel->text()).height();
    m_contentLabel->setGeometry(kTextMargin, kTextTop, textWidth, textHeight);
    m_contentScrollView->setGeometry(0, kTabBandHeight, w, qMax(0, height() - kTabBandHeight));
    // 30 more than the text: 10 above it and 20 below.
    m_contentScrollView->widget()->resize(w, textHeight + 30);
    if (m_ablumImageCollectionView) {
        m_ablumImageCollectionView->setGeometry(0, kTabBandHeight, w, qMax(0, height() - kTabBandHeight));
        m_ablumImageCollectionView->setItemSize(itemSize());
    }
    if (m_photoScrollView)
        m_photoScrollView->setGeometry(rect());
}

// The shared back arrow; back closes the photo viewer first.
void IntroductionViewController::createBackButton()
{
    setupNavigationBackButtonEvent([this] { backButtonClicked(); });
}

// --- tabs -------------------------------------------------------------------

void IntroductionViewController::topButtonClicked(int tag)
{
    const bool introduction = tag == IntroductionTab;
    // A tab pressed from the keyboard hands the focus to what it shows, so
    // that a reader reviews the page now shown rather than the one before.
    QWidget* focus = QApplication::focusWidget();
    // Only a keyboard press on one of the two tabs asks for the focus move.
    m_focusShownPage = KeyboardNavigation::keyboardInUse() && focus
        && (focus == m_introductionButton || focus == m_albumButton);
    setTitle(introduction ? QStringLiteral("商户介绍") : QStringLiteral("商户相册"));
    m_introductionIcon->setHighlighted(introduction);
    m_albumIcon->setHighlighted(!introduction);
    setTextColor(m_infoTitle, introduction ? kPicked : kUnpicked);
    setTextColor(m_albumTitle, introduction ? kUnpicked : kPicked);
    m_leftLineView->setVisible(introduction);
    m_rightLineView->setVisible(!introduction);
    m_contentScrollView->setVisible(introduction);
    // With no grid yet, the album tab asks for the album; the grid appears once the reply builds
    // it.
    if (m_ablumImageCollectionView)
        m_ablumImageCollectionView->setVisible(!introduction);
    else if (!introduction)
        requestAlbum();
    // With no grid, the focus move waits for the album reply, whose success path calls
    // focusShownPage.
    if (introduction || m_ablumImageCollectionView)
        focusShownPage();
}

void IntroductionViewController::focusShownPage()
{
    if (!m_focusShownPage)
        return;
    // Cleared first, so one tab press moves the focus at most once.
    m_focusShownPage = false;
    QWidget* page = m_contentScrollView->isVisible() ? static_cast<QWidget*>(m_contentLabel)
                                                      : static_cast<QWidget*>(m_ablumImageCollectionView);
    if (!page || !page->isVisibleTo(this))
        return;
    if (page == m_contentLabel) {
        // The description is the page: focused, a reader reads it.
        m_contentLabel->setFocusPolicy(Qt::TabFocus);
        KeyboardNavigation::giveFocus(m_contentLabel);
        return;
    }
    KeyboardNavigation::focusFirstIn(page);
}

void IntroductionViewController::requestAlbum()
{
    // One request at a time: a second tap while it is out asks for nothing.
    if (m_albumLoading)
        return;
    // Cleared on both success and failure, so a later tab press can ask again.
    m_albumLoading = true;
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kGalleryPath, QVariantMap{{QStringLiteral("store_id"), m_storeInfo.storeId()}}, this,
        [this](const NetReply& reply) {
            m_albumLoading = false;
            hideLoading();
            // Any status other than 1 builds no grid, so the next album tab press asks again.
            if (Json::integer(Json::at(reply, "status")) != 1)
                return;
            m_ablumImageList = Json::array(Json::at(reply, "data"));
            buildAlbumGrid();
            focusShownPage();
        },
        [this](const NetError&) {
            m_albumLoading = false;
            // A failed load drops the pending focus move as well.
            m_focusShownPage = false;
            hideLoading();
        });
}

QSize IntroductionViewController::itemSize() const
{
    const int w = width() > 0 ? width() : Window::kWidth;
    // Two items a row with a little room between: a width of 375 gives items 182 wide.
    return QSize(w / 2 - 5, kItemHeight);
}

void IntroductionViewController::buildAlbumGrid()
{
    // A later reply refills the existing grid rather than making a second one.
    if (m_ablumImageCollectionView) {
        m_ablumImageCollectionView->reloadData();
        return;
    }
    m_ablumImageCollectionView = new CollectionView(this);
    m_ablumImageCollectionView->setAccessibleName(QStringLiteral("商户相册"));
    m_ablumImageCollectionView->setPalette(QPalette(Qt::white));
    m_ablumImageCollectionView->setGeometry(0, kTabBandHeight, width(), qMax(0, height() - kTabBandHeight));
    m_ablumImageCollectionView->setItemSize(itemSize());
    m_ablumImageCollectionView->setDataSource(this);
    m_ablumImageCollectionView->setDidSelectItem([this](int index) { openPhoto(index); });
    m_ablumImageCollectionView->reloadData();
    // The reply may come after the user went back to the description.
    m_ablumImageCollectionView->setVisible(m_contentScrollView->isHidden());
}

int IntroductionViewController::numberOfItems(CollectionView*)
{
    return int(m_ablumImageList.size());
}

QWidget* IntroductionViewController::cellForItem(CollectionView* view, int index)
{
    // The cast assumes only AblumImageCell widgets are registered under this identifier; a reused
    // cell is cleared before its new photo is set.
    auto* cell = static_cast<AblumImageCell*>(view->dequeueReusableCell(kAlbumCell));
    if (cell) {
        cell->prepareForReuse();
    } else {
        cell = new AblumImageCell;
        CollectionView::setReuseIdentifier(cell, kAlbumCell);
    }
    // index lies within numberOfItems, the album list's size.
    cell->setData(Json::object(m_ablumImageList.at(index)));
    return cell;
}

// --- photo viewer -----------------------------------------------------------

void IntroductionViewController::openPhoto(int index)
{
    // One viewer at a time, and only for a photo the list holds.
    if (m_photoScrollView || index < 0 || index >= m_ablumImageList.size())
        return;
    // Back now closes the viewer instead of popping the screen.
    m_isOpen = false;
    const int w = width();
    const int h = height();
    auto* viewer = new PhotoViewer(this, QStringLiteral("商户相册图片"));
    viewer->setGeometry(0, 0, w, h);
    viewer->setPagingEnabled(true);
    QStringList urls;
    urls.reserve(m_ablumImageList.size());
    for (const QJsonValue& photo : std::as_const(m_ablumImageList))
        urls << Json::text(Json::at(photo, "img"));
    // Photos sit 150 down in a band 400 shorter than the screen: a height of 800 leaves a 400-high
    // band.
    viewer->setPagedPhotos(urls, QRect(0, kPhotoTop, w, qMax(0, h - kPhotoHeightLess)), false, index);
    viewer->setDidClose([this, guard = QPointer<IntroductionViewController>(this)] {
        // The guard keeps the callback from touching this controller once it is gone.
        if (guard)
            m_isOpen = true;
    });
    viewer->show();
    viewer->raise();
    m_photoScrollView = viewer;
}

void IntroductionViewController::backButtonClicked()
{
    if (m_isOpen) {
        if (NavigationController* nav = navigationController())
            nav->popViewController(true);
        return;
    }
    // m_isOpen is set here as well as in the viewer's close callback, so back pops the screen on
    // its next press.
    if (m_photoScrollView)
        m_photoScrollView->closeViewer();
    m_isOpen = true;
}
