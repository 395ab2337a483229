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
}

void PhotoViewer::addPhoto(const QString& url, const QRect& frame, bool fit)
{
    auto* photo = new ImageView(placeholder(), contentView());
    // For a screen reader: a button by its place, which closes as a tap does.
    Accessibility::makeButton(photo, m_photoName + QString::number(++m_photoCount), [this] { closeViewer(); });
    photo->setAccessibleDescription(QStringLiteral("轻点关闭"));
    photo->setContentMode(fit ? ImageView::ContentMode::AspectFit : ImageView::ContentMode::ScaleToFill);
    photo->setGeometry(frame);
    photo->installEventFilter(this);
    RemoteImageLoader::instance().setImageWithURL(photo, QUrl(url), placeholder());
    photo->show();
}

void PhotoViewer::closeViewer()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    deleteLater();
    if (m_didClose)
        m_didClose();
}

bool PhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        m_pressed = watched;
    if (event->type() == QEvent::MouseButtonRelease && watched == m_pressed) {
        m_pressed = nullptr;
        auto* photo = static_cast<QWidget*>(watched);
        if (photo->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            closeViewer();
        return true;
    }
    return PagingScrollView::eventFilter(watched, event);
}
