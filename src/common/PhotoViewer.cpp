/*
 * Shows photos on a black paging scroll view, either placed freely with addPhoto or one per page
 * with setPagedPhotos. In paged mode the widgets live in m_pages, keyed by page. showPagesNear
 * runs on each page change, making neighbours and dropping distant ones. The viewer filters each
 * photo's mouse events, and a press and release on the same photo closes it; closeViewer runs only
 * once, deletes the viewer later and then calls the close callback.
 */
#include "common/PhotoViewer.h"

#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"

#include <QMouseEvent>

namespace {
QPixmap placeholder()
{
    return Images::named(QStringLiteral("defaultStore"));
}
} // namespace

PhotoViewer::PhotoViewer(QWidget* host, const QString& accessibleName)
    : PagingScrollView(host)
    , m_photoName(accessibleName)
{
    setAccessibleName(accessibleName);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    connect(this, &PagingScrollView::currentPageChanged, this, &PhotoViewer::showPagesNear);
}

void PhotoViewer::addPhoto(const QString& url, const QRect& frame, bool fit)
{
    // Pre-increment, so the first free photo is numbered 1.
    makePhoto(url, frame, fit, ++m_photoCount);
}

QWidget* PhotoViewer::makePhoto(const QString& url, const QRect& frame, bool fit, int number)
{
    auto* photo = new ImageView(placeholder(), contentView());
    // For a screen reader: a button by its place, which closes as a tap does.
    Accessibility::makeButton(photo, m_photoName + QString::number(number), [this] { closeViewer(); });
    photo->setAccessibleDescription(QStringLiteral("轻点关闭"));
    photo->setContentMode(fit ? ImageView::ContentMode::AspectFit : ImageView::ContentMode::ScaleToFill);
    photo->setGeometry(frame);
    // The viewer, not the photo, sees its presses and releases, which is how a tap closes it.
    photo->installEventFilter(this);
    RemoteImageLoader::instance().setImageWithURL(photo, QUrl(url), placeholder());
    photo->show();
    return photo;
}

void PhotoViewer::setPagedPhotos(const QStringList& urls, const QRect& frameInPage, bool fit, int page)
{
    // The old album's widgets go before the new one's state is stored; nothing in m_pages survives
    // a new album.
    for (const QPointer<QWidget>& photo : std::as_const(m_pages))
        dropPhoto(photo);
    m_pages.clear();
    m_pagedUrls = urls;
    m_pagedFrame = frameInPage;
    m_pagedFit = fit;
    // One viewer width per page: 5 urls at a width of 360 make content 1800 wide.
    setContentSize(QSize(int(urls.size()) * width(), height()));
    // Made here when the page does not change (the first), else on the change.
    const int before = currentPage();
    setContentOffset(QPoint(page * width(), 0));
    if (currentPage() == before)
        showPagesNear(before);
}

void PhotoViewer::dropPhoto(QWidget* photo)
{
    // Later: the photo may be the one whose drag turned the page.
    if (photo) {
        photo->hide();
        photo->deleteLater();
    }
}

void PhotoViewer::showPagesNear(int page)
{
    // The page itself and one each side; farther photos go.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        // Pages up to two away are kept though only ±1 are made: at page 5, widgets for 3 to 7 may
        // stay and 4 to 6 are ensured.
        if (qAbs(it.key() - page) > 2) {
            dropPhoto(it.value());
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    // Clamped at both ends; with no urls the upper bound is -1 and nothing is made.
    for (int p = qMax(0, page - 1); p <= qMin(int(m_pagedUrls.size()) - 1, page + 1); ++p) {
        // A QPointer turns null once its widget is deleted, so a dropped or lost photo is made
        // again here.
        if (!m_pages.value(p))
            m_pages.insert(p, makePhoto(m_pagedUrls.at(p), m_pagedFrame.translated(p * width(), 0), m_pagedFit, p + 1));
    }
}

void PhotoViewer::closeViewer()
{
    // Tapping a photo and a direct call can both arrive; the flag keeps the callback to one call.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    deleteLater();
    // deleteLater only queues the deletion, so the viewer still exists while the callback runs.
    if (m_didClose)
        m_didClose();
}

bool PhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        m_pressed = watched;
    // The release counts only on the widget that got the press, so a press on one photo and
    // release on another does nothing.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_pressed) {
        m_pressed = nullptr;
        auto* photo = static_cast<QWidget*>(watched);
        // A release outside the photo, such as the end of a drag, does not close it, but it is
        // still consumed below.
        if (photo->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            closeViewer();
        return true;
    }
    return PagingScrollView::eventFilter(watched, event);
}
