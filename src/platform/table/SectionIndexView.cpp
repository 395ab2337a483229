/*
 * Shows a fixed-width column of flat buttons, one per title, sharing the height evenly. A click
 * calls tapEntry() with the button's index, which reports it to the selection callback. A title
 * equal to kSearchSymbol gets a drawn magnifier instead of text. restyle() applies the colours and
 * is rerun after every change of titles or colours.
 */
#include "platform/table/SectionIndexView.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The search symbol, drawn: fonts need not have one.
QIcon magnifier(const QColor& color)
{
    // Drawn at 24 by 24 and shown at the 12 by 12 icon size set in restyle().
    QPixmap pixmap(QSize(24, 24));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.2));
    painter.drawEllipse(QRectF(4, 4, 11, 11));
    painter.drawLine(QPointF(13.5, 13.5), QPointF(19, 19));
    return QIcon(pixmap);
}

} // namespace

SectionIndexView::SectionIndexView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    setAutoFillBackground(true);
    setFixedWidth(30);
    restyle();
}

void SectionIndexView::setTitles(const QStringList& titles)
{
    // Deleting the old buttons also takes them out of the layout.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_titles = titles;
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (int i = 0; i < titles.size(); ++i) {
        const bool search = titles[i] == kSearchSymbol;
        auto* button = new QPushButton(search ? QString() : titles[i], this);
        if (search)
            button->setIcon(magnifier(m_text));
        button->setAccessibleName(search ? QStringLiteral("搜索") : QStringLiteral("索引") + titles[i]);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        connect(button, &QPushButton::clicked, this, [this, i] { tapEntry(i); });
        // A stretch of 1 for each button splits the column's height equally.
        column->addWidget(button, 1);
        m_buttons.append(button);
    }
    restyle();
}

void SectionIndexView::setTextColor(const QColor& color)
{
    m_text = color;
    restyle();
}

void SectionIndexView::setBackgroundColor(const QColor& color)
{
    m_background = color;
    restyle();
}

void SectionIndexView::tapEntry(int index)
{
    // An index outside the current titles, or no callback, does nothing.
    if (index >= 0 && index < m_titles.size() && m_selected)
        m_selected(index);
}

void SectionIndexView::restyle()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_background);
    setPalette(pal);
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons[i];
        // The magnifier is redrawn so that it follows the text colour.
        if (m_titles.value(i) == kSearchSymbol)
            button->setIcon(magnifier(m_text));
        button->setIconSize(QSize(12, 12));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                             " font-size: 11px; padding: 0px; }")
                                  .arg(m_text.name()));
    }
}
