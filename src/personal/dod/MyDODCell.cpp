/*
 * Draws a row with a fixed title and the server's DOD explanation word-wrapped beneath it.
 * heightFor measures the text with the same font and inner width that resizeEvent gives the label,
 * so the table's row height and the label's height agree.
 */
#include "personal/dod/MyDODCell.h"

#include "core/network/Json.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

constexpr int kMargin = 15;
constexpr int kTitleHeight = 40;
constexpr int kContentFont = 14;

QFont contentFont()
{
    QFont font;
    font.setPixelSize(kContentFont);
    return font;
}

int textHeight(const QString& text, int width)
{
    // Empty text or no width measures 0, so the row becomes title plus margin: 40 + 0 + 15 = 55.
    if (text.isEmpty() || width <= 0)
        return 0;
    // The very tall box lets wrapping run freely; the height returned is what the wrapped lines
    // need.
    return QFontMetrics(contentFont())
        .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
}

} // namespace

MyDODCell::MyDODCell(QWidget* parent)
    : TableViewCell(parent)
    , m_titleLabel(makeLabel(this, 16, QColor(51, 51, 51)))
    , m_contentLabel(makeLabel(this, kContentFont, QColor(102, 102, 102)))
{
    setSelectionStyle(SelectionStyle::None);
    m_titleLabel->setText(QStringLiteral("什么是DOD"));
    m_contentLabel->setFont(contentFont());
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(Window::kWidth, kTitleHeight);
}

void MyDODCell::setData(const QJsonObject& dodDic)
{
    m_contentLabel->setText(description(dodDic));
    // Lays the labels out again for the new text without a real event; resizeEvent skips the base
    // call when the event is null.
    resizeEvent(nullptr);
}

void MyDODCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_contentLabel->clear();
}

QString MyDODCell::description(const QJsonObject& dodDic)
{
    return TextLayout::clipped(Json::text(Json::at(dodDic, QStringLiteral("dod_desc"))), TextLayout::kParagraphLimit);
}

int MyDODCell::heightFor(const QString& text, int width)
{
    return kTitleHeight + textHeight(text, width - 2 * kMargin) + kMargin;
}

void MyDODCell::resizeEvent(QResizeEvent* event)
{
    if (event)
        TableViewCell::resizeEvent(event);
    // qMax keeps the inner width at zero or more on a narrow row.
    const int inner = qMax(0, width() - 2 * kMargin);
    m_titleLabel->setGeometry(kMargin, 0, inner, kTitleHeight);
    m_contentLabel->setGeometry(kMargin, kTitleHeight, inner, textHeight(m_contentLabel->text(), inner));
}
