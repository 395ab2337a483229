/*
 * Draws the home page's top bar: a city control, a rounded search box and a scan button along its
 * bottom edge, over a background painted in m_bgColor. followScroll drives it from the list's
 * vertical offset. It fades the whole bar out when the list is pulled above the top and back in
 * when scrolling down. It also tints the background white by distance and flips the look between
 * see-through "yes" and solid "no". Each look or city change reruns layoutControls, and each
 * control's tap goes to its optional block.
 */
#include "stores/home/HomeNavigationBar.h"

#include "platform/image/ImageView.h"
#include "platform/ui/Images.h"
#include "platform/ui/ViewController.h" // Window.h needs it whole
#include "platform/ui/Window.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

const int kCityLeft = 15;
const int kCityLabelHeight = 14;
const int kCityLabelMaxWidth = 56;
const int kArrowGap = 3;
const int kSearchGap = 15;
const int kSearchRightGap = 5;
const int kSearchHeight = 32;
const int kSearchInset = 10;
const int kPlaceholderMaxWidth = 130;
const int kPlaceholderHeight = 13;
const int kScanExtraWidth = 30;

const QColor kDarkText(34, 34, 34);
const QColor kLineColor(218, 218, 218);

QFont systemFont(const QFont& base, int pixelSize)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    return font;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

QSize imageSize(const ImageView* view)
{
    return ImageView::pointSize(view->image());
}

} // namespace

// --- HomeBarControl ----------------------------------------------------------

HomeBarControl::HomeBarControl(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void HomeBarControl::setImage(const QPixmap& image)
{
    m_image = image;
    update();
}

void HomeBarControl::setHighlightedImage(const QPixmap& image)
{
    m_highlightedImage = image;
    update();
}

void HomeBarControl::setBoxColor(const QColor& color)
{
    m_boxColor = color;
    update();
}

void HomeBarControl::setBoxBorder(const QColor& color, qreal width, qreal radius)
{
    m_borderColor = color;
    m_borderWidth = width;
    m_radius = radius;
    update();
}

void HomeBarControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_boxColor.isValid()) {
        // Inset by half the border width so the stroke, centred on the path, stays inside the
        // widget.
        const qreal inset = m_borderWidth / 2;
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        QPainterPath path;
        path.addRoundedRect(box, m_radius, m_radius);
        painter.fillPath(path, m_boxColor);
        if (m_borderWidth > 0 && m_borderColor.isValid())
            painter.strokePath(path, QPen(m_borderColor, m_borderWidth));
    }
    // The highlighted image replaces the normal one only while pressed, and only when one is set.
    const QPixmap& image = isDown() && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
    if (!image.isNull()) {
        // Drawn at its point size and centred, not scaled to the control.
        QRect target(QPoint(0, 0), ImageView::pointSize(image));
        target.moveCenter(rect().center());
        painter.drawPixmap(target, image);
    }
}

// --- HomeNavigationBar -------------------------------------------------------

HomeNavigationBar::HomeNavigationBar(QWidget* parent)
    : QWidget(parent)
    , m_cityArea(new HomeBarControl(this))
    , m_cityLabel(new QLabel(m_cityArea))
    , m_arrow(new ImageView(Images::named(QStringLiteral("home_jian_w")), m_cityArea))
    , m_searchBox(new HomeBarControl(this))
    , m_searchIcon(new ImageView(Images::named(QStringLiteral("home_sou_w")), m_searchBox))
    , m_placeholderLabel(new QLabel(QStringLiteral("搜索商家"), m_searchBox))
    , m_scanButton(new HomeBarControl(this))
    , m_bottomLine(new QWidget(this))
{
    m_cityLabel->setFont(systemFont(font(), 14));
    m_cityLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label and arrow let mouse events through, so a press anywhere on the city area reaches
    // the HomeBarControl.
    m_cityLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_cityArea, &QAbstractButton::clicked, this, [this] {
        if (m_cityBolck) {
            // Copied before the call so the block stays alive if the callback replaces it.
            auto block = m_cityBolck;
            block();
        }
    });

    m_searchBox->setAccessibleName(m_placeholderLabel->text());
    m_searchBox->setBoxBorder(kLineColor, 0.5, 5);
    m_searchIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholderLabel->setFont(systemFont(font(), 13));
    m_placeholderLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_placeholderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_searchBox, &QAbstractButton::clicked, this, [this] {
        if (m_searchBlock) {
            auto block = m_searchBlock;
            block();
        }
    });

    m_scanButton->setAccessibleName(QStringLiteral("扫一扫"));
    m_scanButton->setHighlightedImage(Images::named(QStringLiteral("home_ma_s")));
    connect(m_scanButton, &QAbstractButton::clicked, this, [this] {
        if (m_scanBlock) {
            auto block = m_scanBlock;
            block();
        }
    });

    m_bottomLine->setAutoFillBackground(true);
    QPalette linePalette = m_bottomLine->palette();
    linePalette.setColor(QPalette::Window, kLineColor);
    m_bottomLine->setPalette(linePalette);
    m_bottomLine->hide();

    resize(Window::kWidth, 20 + kControlsHeight);
    // Calling applyTransparent and applyCityName directly, not the setters, sets the first look
    // and name without emitting change signals.
    applyTransparent(QStringLiteral("yes"));
    m_transparent = QStringLiteral("yes");
    applyCityName(QStringLiteral("深圳市"));
    m_cityName = QStringLiteral("深圳市");
}

void HomeNavigationBar::setTransparent(const QString& transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    applyTransparent(transparent);
    // Emitted only when the value differs. A value other than "yes" or "no" is still stored and
    // emitted, though applyTransparent leaves the look as it was.
    emit transparentChanged(m_transparent);
}

void HomeNavigationBar::applyTransparent(const QString& transparent)
{
    bool seeThrough;
    if (transparent == QLatin1String("yes"))
        seeThrough = true;
    else if (transparent == QLatin1String("no"))
        seeThrough = false;
    else
        return;
    // Each icon takes its _w variant in the see-through look and the plain name in the solid one.
    const QString suffix = seeThrough ? QStringLiteral("_w") : QString();
    m_arrow->setImage(Images::named(QStringLiteral("home_jian") + suffix));
    m_searchIcon->setImage(Images::named(QStringLiteral("home_sou") + suffix));
    m_scanButton->setImage(Images::named(QStringLiteral("home_ma") + suffix));
    m_searchBox->setBoxColor(seeThrough ? QColor(239, 239, 239, 128) : QColor(255, 255, 255, 128));
    const QColor text = seeThrough ? QColor(Qt::white) : kDarkText;
    setTextColor(m_placeholderLabel, text);
    setTextColor(m_cityLabel, text);
    m_bottomLine->setVisible(!seeThrough);
    layoutControls();
}

void HomeNavigationBar::setCityName(const QString& cityName)
{
    // A city never saved arrives as null: the bar shows nothing rather than a
    // placeholder word.
    const QString name = cityName.isNull() ? QStringLiteral("") : cityName;
    // Compared after mapping null to empty, so a null arriving after an empty name changes nothing
    // and emits nothing.
    if (name == m_cityName)
        return;
    m_cityName = name;
    applyCityName(name);
    emit cityNameChanged(m_cityName);
}

void HomeNavigationBar::applyCityName(const QString& cityName)
{
    m_cityLabel->setText(cityName);
    m_cityArea->setAccessibleName(cityName.isEmpty() ? QStringLiteral("城市") : cityName);
    layoutControls();
}

void HomeNavigationBar::setBgColor(const QColor& color)
{
    m_bgColor = color;
    update();
}

qreal HomeNavigationBar::alpha() const
{
    return m_opacity ? m_opacity->opacity() : 1.0;
}

void HomeNavigationBar::setAlpha(qreal alpha)
{
    alpha = qBound(0.0, alpha, 1.0);
    // The opacity effect is created only the first time alpha drops below 1, and is kept
    // afterwards.
    if (!m_opacity) {
        if (alpha >= 1.0)
            return;
        m_opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacity);
    }
    m_opacity->setOpacity(alpha);
}

void HomeNavigationBar::fadeTo(qreal alpha)
{
    // A repeated target returns early, so calls on every scroll step do not restart a running
    // fade.
    if (alpha == m_targetAlpha)
        return;
    m_targetAlpha = alpha;
    // At target 0 the bar stops taking mouse events at once, so a fading or hidden bar lets taps
    // through to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, alpha <= 0);
    // Stopping the old fade also deletes it (DeleteWhenStopped), so only one animation drives the
    // opacity.
    if (m_fade)
        m_fade->stop();
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(kFadeMs);
    // Starting from the current opacity lets a reversed fade continue from where the old one
    // stopped.
    fade->setStartValue(this->alpha());
    fade->setEndValue(alpha);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setAlpha(value.toReal()); });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomeNavigationBar::followScroll(double y)
{
    m_lastOffsetY = m_currentOffsetY;
    m_currentOffsetY = y;
    const bool increased = y > m_lastOffsetY;
    const bool decreased = y < m_lastOffsetY;

    // Scrolling up past the top (negative offset) fades the bar out. Any downward move at or below
    // the top fades it back in. An unchanged offset does neither.
    if (decreased && y < 0)
        fadeTo(0);
    else if (increased && y >= 0)
        fadeTo(1);

    // Between 0 and kFadeDistance, the background's alpha is the offset's share of that distance;
    // half the distance gives 0.5, and the look is forced see-through. Past the distance, only a
    // downward move turns it solid white. An offset exactly at kFadeDistance, or a negative one,
    // leaves colour and look as they were.
    if (y >= 0 && y < kFadeDistance) {
        QColor white(Qt::white);
        white.setAlphaF(float(qMin(y / kFadeDistance, 1.0)));
        setBgColor(white);
        if (transparent() == QLatin1String("no"))
            setTransparent(QStringLiteral("yes"));
    } else if (y > kFadeDistance && increased) {
        setBgColor(Qt::white);
        if (transparent() == QLatin1String("yes"))
            setTransparent(QStringLiteral("no"));
    }
}

void HomeNavigationBar::paintEvent(QPaintEvent*)
{
    // Nothing is painted while the colour is unset or fully clear, which lets the page behind
    // show.
    if (!m_bgColor.isValid() || m_bgColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_bgColor);
}

void HomeNavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void HomeNavigationBar::layoutControls()
{
    const int w = width();
    // Controls sit in the bottom kControlsHeight of the bar; the constructor's height leaves 20
    // above them.
    const int top = height() - kControlsHeight;

    // City: the label follows its text up to its limit, the arrow follows it.
    const QFontMetrics cityMetrics(m_cityLabel->font());
    // The label is as wide as the full name, up to 56, and its text is elided to that limit. The
    // arrow follows 3 after it, so a too-long name puts the arrow at 15 + 56 + 3 = 74. Label and
    // arrow positions are relative to the city area.
    const int labelWidth = qMin(cityMetrics.horizontalAdvance(m_cityName), kCityLabelMaxWidth);
    m_cityLabel->setText(cityMetrics.elidedText(m_cityName, Qt::ElideRight, kCityLabelMaxWidth));
    const int labelTop = (kControlsHeight - kCityLabelHeight) / 2;
    m_cityLabel->setGeometry(kCityLeft, labelTop, labelWidth, kCityLabelHeight);
    const QSize arrow = imageSize(m_arrow);
    const int arrowLeft = kCityLeft + labelWidth + kArrowGap;
    m_arrow->setGeometry(arrowLeft, labelTop + (kCityLabelHeight - arrow.height()) / 2, arrow.width(),
                         arrow.height());
    // The city area runs from the bar's left edge to the arrow's right edge, and the search box is
    // placed after it.
    m_cityArea->setGeometry(0, top, arrowLeft + arrow.width(), kControlsHeight);

    // The scan button is its image's width plus 30, flush against the right edge.
    const int scanWidth = ImageView::pointSize(m_scanButton->image()).width() + kScanExtraWidth;
    m_scanButton->setGeometry(w - scanWidth, top, scanWidth, kControlsHeight);

    const int searchLeft = m_cityArea->geometry().right() + 1 + kSearchGap;
    const int searchRight = m_scanButton->x() - kSearchRightGap;
    m_searchBox->setGeometry(searchLeft, top + (kControlsHeight - kSearchHeight) / 2,
                             qMax(0, searchRight - searchLeft), kSearchHeight);
    const QSize magnifier = imageSize(m_searchIcon);
    // Icon and placeholder are children of the search box, so their positions are inside it; the
    // placeholder starts after inset, icon and inset again.
    m_searchIcon->setGeometry(kSearchInset, (kSearchHeight - magnifier.height()) / 2, magnifier.width(),
                              magnifier.height());
    const QFontMetrics placeholderMetrics(m_placeholderLabel->font());
    const int placeholderWidth = qMin(placeholderMetrics.horizontalAdvance(m_placeholderLabel->text()) + 1,
                                      kPlaceholderMaxWidth);
    m_placeholderLabel->setGeometry(kSearchInset + magnifier.width() + kSearchInset,
                                    (kSearchHeight - kPlaceholderHeight) / 2, placeholderWidth,
                                    kPlaceholderHeight);

    m_bottomLine->setGeometry(0, height() - 1, w, 1);
    // Raised so the line stays above the controls on the bar's last pixel row.
    m_bottomLine->raise();
}
