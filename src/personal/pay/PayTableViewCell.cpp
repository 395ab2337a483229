/*
 * A 44-pixel table row that shows a JSON record's "title" on the left half and its "info",
 * right-aligned, on the right half, both clipped. Reuse clears both labels, so a recycled cell
 * never shows the previous record.
 */
#include "personal/pay/PayTableViewCell.h"

#include "core/network/Json.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"

#include <QLabel>

namespace {
constexpr int kMargin = 15;
}

PayTableViewCell::PayTableViewCell(QWidget* parent)
    : TableViewCell(parent)
    , m_titleLabel(makeLabel(this, 15, QColor(51, 51, 51)))
    , m_infoLabel(makeLabel(this, 15, QColor(102, 102, 102), Qt::AlignRight))
{
    setSelectionStyle(SelectionStyle::None);
    resize(375, kHeight);
}

void PayTableViewCell::setData(const QJsonObject& data)
{
    m_titleLabel->setText(TextLayout::clipped(Json::text(Json::at(data, QStringLiteral("title")))));
    m_infoLabel->setText(TextLayout::clipped(Json::text(Json::at(data, QStringLiteral("info")))));
}

void PayTableViewCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_titleLabel->clear();
    m_infoLabel->clear();
}

void PayTableViewCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    // The row splits at the midpoint. At width 375, half is 187: the title spans x 15 to 187 and
    // the info spans 187 to 360. std::max keeps widths from going negative on a very narrow cell.
    const int half = width() / 2;
    m_titleLabel->setGeometry(kMargin, 0, std::max(0, half - kMargin), height());
    m_infoLabel->setGeometry(half, 0, std::max(0, width() - half - kMargin), height());
}
