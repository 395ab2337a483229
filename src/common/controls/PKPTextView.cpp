/*
 * Draws a grey placeholder on the viewport while the editor holds no text. A single flag decides
 * whether it is drawn. The flag is recomputed after setText, after a placeholder change and on
 * every text change, and the viewport is repainted only when the flag flips.
 */
#include "common/controls/PKPTextView.h"

#include <QPainter>

PKPTextView::PKPTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    configureBase();
}

void PKPTextView::configureBase()
{
    // Routes the editor's own signal to the private slot of the same name.
    connect(this, &QPlainTextEdit::textChanged, this, &PKPTextView::textChanged);
    m_placeholderTextColor = QColor::fromRgbF(0.712, 0.712, 0.712, 1.0);
    m_shouldDrawPlaceholder = false;
}

void PKPTextView::setText(const QString& text)
{
    setPlainText(text);
    // setPlainText already emits textChanged; this recomputes the flag directly as well.
    updateShouldDrawPlaceholder();
}

void PKPTextView::setPlaceholder(const QString& placeholder)
{
    if (placeholder == m_placeholder)
        return;
    m_placeholder = placeholder;
    if (!placeholder.isEmpty())
        setAccessibleName(placeholder);
    updateShouldDrawPlaceholder();
}

void PKPTextView::textChanged()
{
    updateShouldDrawPlaceholder();
}

void PKPTextView::updateShouldDrawPlaceholder()
{
    const bool previous = m_shouldDrawPlaceholder;
    // Needs a placeholder that has been set, a valid colour and empty text. A default-constructed
    // placeholder is null, so nothing is drawn until setPlaceholder is called.
    m_shouldDrawPlaceholder =
        !m_placeholder.isNull() && m_placeholderTextColor.isValid() && toPlainText().isEmpty();
    // A colour change alone never flips the flag and so never causes a repaint here.
    if (previous != m_shouldDrawPlaceholder)
        viewport()->update();
}

void PKPTextView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!m_shouldDrawPlaceholder)
        return;
    QPainter painter(viewport());
    QFont f = font();
    f.setPixelSize(15);
    painter.setFont(f);
    painter.setPen(m_placeholderTextColor);
    // The placeholder is inset 8 px from each edge and wraps at the inset width.
    const QRect area = viewport()->rect().adjusted(8, 8, -8, -8);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_placeholder);
}
