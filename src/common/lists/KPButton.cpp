#include "common/lists/KPButton.h"

#include "platform/image/ImageView.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {
const int kGap = 5;
const int kLabelMaxWidth = 90;
const int kLabelHeight = 15;
}

KPButton::KPButton(QWidget* parent)
    : QWidget(parent)
{
    initUI();
}

void KPButton::initUI()
{
    m_bgView = new QWidget(this);
    m_bgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView = new ImageView(m_bgView);
    m_textLabel = new QLabel(m_bgView);
    m_textLabel->setWordWrap(false);
    m_textLabel->setFixedHeight(kLabelHeight);
    m_textLabel->setMaximumWidth(kLabelMaxWidth);
    m_textLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Until a caller picks one, the highlighted text keeps the text colour.
    QPalette pal = m_textLabel->palette();
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::WindowText));
    m_textLabel->setPalette(pal);

    m_imageView->setFixedSize(0, 0);

    // The group is as wide as image, gap and label and as tall as the taller
    // of the two; it sits in the middle of the control.
    auto* row = new QHBoxLayout(m_bgView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_imageView, 0, Qt::AlignVCenter);
    row->addSpacing(kGap);
    row->addWidget(m_textLabel, 0, Qt::AlignVCenter);
    m_bgView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_bgView, 0, 0, Qt::AlignCenter);
}

QPixmap KPButton::image() const
{
    return m_imageView->image();
}

void KPButton::setImage(const QPixmap& image)
{
    m_imageView->setImage(image);
    m_imageView->setFixedSize(ImageView::pointSize(image));
}

QPixmap KPButton::highlightedImage() const
{
    return m_imageView->highlightedImage();
}

void KPButton::setHighlightedImage(const QPixmap& image)
{
    m_imageView->setHighlightedImage(image);
}

void KPButton::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    m_imageView->setHighlighted(highlighted);
    m_textLabel->setForegroundRole(highlighted ? QPalette::HighlightedText : QPalette::WindowText);
}

bool KPButton::event(QEvent* event)
{
    // The text is set on the label by callers; the control is named after it.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show
        || event->type() == QEvent::Polish) {
        const QString text = m_textLabel->text();
        setAccessibleName(text.isEmpty() ? QStringLiteral("按钮") : text);
    }
    return QWidget::event(event);
}
