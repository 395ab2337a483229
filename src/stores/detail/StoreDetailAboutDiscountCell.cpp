/*
 * Lays out the store detail's discount row: a fixed title above a wrapped notice whose height sets
 * the row's height. layoutContents() both measures and places, so fittingHeight() and the resize
 * pass agree. heightFor() repeats the same sum for a notice not set yet, which is why the
 * constructor pins the notice label to TextLayout::labelFont(kTextFont).
 */
#include "stores/detail/StoreDetailAboutDiscountCell.h"

#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

#include <QLabel>

namespace {
constexpr int kMargin = 15;
constexpr int kTextTop = 38;
constexpr int kTextFont = 13;

int textWidth(int width)
{
    // The width between both margins, never below zero: a 375-wide row gives 345, a 20-wide one
    // gives 0.
    return qMax(0, width - 2 * kMargin);
}

void styleLabel(QLabel* label, int pixelSize, const QColor& color)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}
} // namespace

StoreDetailAboutDiscountCell::StoreDetailAboutDiscountCell(QWidget* parent)
    : TableViewCell(parent)
    , m_titleLabel(new QLabel(QStringLiteral("优惠说明"), this))
    , m_discountContentLabel(new QLabel(this))
{
    setSelectionStyle(SelectionStyle::None);
    styleLabel(m_titleLabel, 15, QColor(51, 51, 51));
    m_discountContentLabel->setWordWrap(true);
    m_discountContentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    styleLabel(m_discountContentLabel, kTextFont, QColor(102, 102, 102));
    // The row height is worked out from the notice with this font.
    m_discountContentLabel->setFont(TextLayout::labelFont(kTextFont));
    resize(Window::kWidth, 60);
}

int StoreDetailAboutDiscountCell::fittingHeight(int width) const
{
    return layoutContents(width, false);
}

int StoreDetailAboutDiscountCell::heightFor(const QString& notice, int width)
{
    // The same sum as layoutContents(): 38 above the text, its wrapped height, 12 below; a notice
    // wrapping to 36 gives 86.
    return kTextTop + TextLayout::wrappedHeight(TextLayout::labelFont(kTextFont), notice, textWidth(width)) + 12;
}

int StoreDetailAboutDiscountCell::layoutContents(int width, bool apply) const
{
    const int inner = textWidth(width);
    const int textHeight =
        TextLayout::wrappedHeight(m_discountContentLabel->font(), m_discountContentLabel->text(), inner);
    // With apply false it only measures and leaves the labels where they are, which lets
    // fittingHeight() stay const.
    if (apply) {
        m_titleLabel->setGeometry(kMargin, 10, inner, 20);
        m_discountContentLabel->setGeometry(kMargin, kTextTop, inner, textHeight);
    }
    return kTextTop + textHeight + 12;
}

void StoreDetailAboutDiscountCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    layoutContents(width(), true);
}
