/*
 * Builds and paints the store callout: three labels for name, address and telephone, thin grey
 * rules between them, and two flat route buttons side by side under the lower rule. The
 * constructor places every child at fixed pixel positions inside a kWidth by kHeight box, and
 * paintEvent draws a white rounded box with a downward pointer behind them. Button presses go
 * through two optional callbacks that the map controller sets for each store, and prepareForReuse
 * clears the texts and callbacks so a reused view keeps nothing of the store it showed before.
 */
#include "stores/map/BStoreAnnotationView.h"

#include "platform/ui/Labels.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

const QColor kLine(220, 221, 222);
// The pointer's base width and height; paintEvent keeps the bottom kPointerHeight pixels of the
// widget free for it.
constexpr int kPointerWidth = 12;
constexpr int kPointerHeight = 6;
constexpr int kRadius = 6;

// The button takes no focus and draws only its title, so the white bubble shows through behind it.
QPushButton* makeRouteButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: black; background: transparent; border: none; font-size: 11px; }"));
    return button;
}

// A rule lets mouse events pass, so a tap on it lands on the bubble beneath.
QWidget* makeLine(QWidget* parent, const QRect& frame)
{
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    line->setPalette(QPalette(kLine));
    line->setGeometry(frame);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

} // namespace

BStoreAnnotationView::BStoreAnnotationView(const QString& reuseIdentifier, QWidget* parent)
    : MapAnnotationView(reuseIdentifier, parent)
    , m_titleLabel(makeLabel(this, 14, Qt::black))
    , m_addressLabel(makeLabel(this, 11, Qt::black))
    , m_telLabel(makeLabel(this, 11, Qt::black))
    , m_busButton(makeRouteButton(QStringLiteral("公交"), this))
    , m_driveButton(makeRouteButton(QStringLiteral("驾车"), this))
{
    resize(kWidth, kHeight);
    setCenterOffset(QPoint(0, -110));
    // Not selectable: a tap on the bubble does not select the callout view itself.
    setSelectable(false);
    setCursor(Qt::PointingHandCursor);
    const int w = kWidth;
    // The labels pass mouse events through, so a tap on the text counts as a tap on the bubble.
    for (QLabel* label : {m_titleLabel, m_addressLabel, m_telLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With w = 240: title in rows 0 to 39, rule at 40, address 46 to 65, telephone 66 to 85, rule
    // at 91, buttons 92 to 126, all inside the 128-pixel box paintEvent draws from y 1.
    m_titleLabel->setGeometry(15, 0, w - 15, 40);
    makeLine(this, QRect(5, 40, w - 10, 1));
    m_addressLabel->setGeometry(15, 46, w - 15, 20);
    m_telLabel->setGeometry(15, 66, w - 15, 20);
    makeLine(this, QRect(5, 91, w - 10, 1));
    // Bus button spans x 5 to 114, the divider sits at 119, and the drive button starts at 125 and
    // ends at 234, leaving the same 5-pixel margin on both sides.
    m_busButton->setGeometry(5, 92, w / 2 - 10, 35);
    makeLine(this, QRect(m_busButton->geometry().right() + 1 + 4, 92, 1, 35));
    m_driveButton->setGeometry(m_busButton->geometry().right() + 1 + 4 + 1 + 5, 92, w / 2 - 10, 35);
    // The callbacks are empty until the controller sets them and again after prepareForReuse, so
    // each press checks first.
    connect(m_busButton, &QPushButton::clicked, this, [this] {
        if (m_busClicked)
            m_busClicked();
    });
    connect(m_driveButton, &QPushButton::clicked, this, [this] {
        if (m_driveClicked)
            m_driveClicked();
    });
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Qt::black);
    // A zero offset spreads the shadow evenly around the bubble.
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(6);
    setGraphicsEffect(shadow);
}

void BStoreAnnotationView::setTitleAndAddressAndTel(const QString& title, const QString& address, const QString& tel)
{
    // Each field keeps its prefix even when the record's value is empty.
    m_titleLabel->setText(QStringLiteral("商家名称:%1").arg(title));
    m_addressLabel->setText(QStringLiteral("商家地址:%1").arg(address));
    m_telLabel->setText(QStringLiteral("商家电话:%1").arg(tel));
    // Tapping the bubble opens the store.
    setAccessibleName(title);
}

void BStoreAnnotationView::prepareForReuse()
{
    MapAnnotationView::prepareForReuse();
    m_titleLabel->clear();
    m_addressLabel->clear();
    m_telLabel->clear();
    // Dropping the callbacks keeps a reused view from opening directions to the previous store.
    m_busClicked = nullptr;
    m_driveClicked = nullptr;
}

void BStoreAnnotationView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the 2-pixel pen stays inside the widget; the height leaves
    // kPointerHeight rows for the pointer.
    const QRectF box(1, 1, width() - 2, height() - kPointerHeight - 1);
    QPainterPath bubble;
    bubble.addRoundedRect(box, kRadius, kRadius);
    QPainterPath pointer;
    const qreal mid = width() / 2.0;
    // The pointer's base starts one pixel above the box's bottom so the two shapes overlap; at
    // width 240 it runs from x 114 to 126 with its tip at the widget's bottom edge.
    pointer.moveTo(mid - kPointerWidth / 2.0, box.bottom() - 1);
    pointer.lineTo(mid, height());
    pointer.lineTo(mid + kPointerWidth / 2.0, box.bottom() - 1);
    pointer.closeSubpath();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::white);
    // Drawing the union as one path strokes a single outline, with no line across the join.
    p.drawPath(bubble.united(pointer));
}
