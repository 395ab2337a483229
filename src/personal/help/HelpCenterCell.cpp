/*
 * Draws one help list row. The constructor makes the title label and the arrow, loadData fills the
 * title, resizeEvent places both against the current width, and paintEvent adds the dot and the
 * bottom line. prepareForReuse blanks the title through loadData, so a reused row shows no old
 * text.
 */
#include "personal/help/HelpCenterCell.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"

#include <QLabel>
#include <QPainter>

namespace {
const QColor kDotColor(190, 191, 193);
const QColor kLineColor(218, 219, 220);
constexpr int kDot = 6;
constexpr int kArrow = 20;
} // namespace

HelpCenterCell::HelpCenterCell(QWidget* parent) : TableViewCell(parent)
{
    setSelectionStyle(SelectionStyle::None);
    resize(width(), kHeight);
    m_titleLabel = makeLabel(this, 15, Qt::black);
    m_arrow = new QLabel(this);
    m_arrow->setPixmap(Images::named(QStringLiteral("button_next"), QSize(kArrow, kArrow)));
    m_arrow->setFixedSize(kArrow, kArrow);
    // The row opens its article; the screen gives the press action.
    Accessibility::makeButton(this, QString());
}

void HelpCenterCell::loadData(const QString& title)
{
    // A server's title of any size shows a row's worth.
    const QString shown = TextLayout::clipped(title);
    m_titleLabel->setText(shown);
    // The accessible name takes the clipped text, so it matches what is shown.
    setAccessibleName(shown);
}

QString HelpCenterCell::title() const
{
    return m_titleLabel->text();
}

void HelpCenterCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    loadData(QString());
}

void HelpCenterCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int w = width();
    // The title starts after the dot at x 25 and stops short of the arrow. In a 320 wide row it is
    // 320 - 35 - 20 - 10 = 255 wide and ends at 280, while the arrow sits at 290.
    m_titleLabel->setGeometry(25, 10, w - 35 - kArrow - 10, 30);
    m_arrow->move(w - 30, 15);
}

void HelpCenterCell::paintEvent(QPaintEvent* event)
{
    TableViewCell::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kDotColor);
    p.drawEllipse(QRectF(15, 22, kDot, kDot));
    // The line lies at y 48, inside the 50 high row set by kHeight.
    p.fillRect(QRect(0, 48, width(), 1), kLineColor);
}
