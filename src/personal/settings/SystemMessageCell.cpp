/*
 * Shows one system message as wrapped text above a small time line, on white or striped rows, and
 * gives the whole row one accessible name.
 */
#include "personal/settings/SystemMessageCell.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Labels.h"
#include "platform/ui/TextLayout.h"

#include <QLabel>

namespace {
const QColor kStripe(232, 234, 235);
}

SystemMessageCell::SystemMessageCell(QWidget* parent)
    : TableViewCell(parent)
    , m_content(makeLabel(this, 15, QColor(51, 51, 51)))
    , m_time(makeLabel(this, 12, QColor(153, 153, 153)))
{
    setSelectionStyle(SelectionStyle::None);
    m_content->setWordWrap(true);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The row's name says both.
    Accessibility::foldCaption(m_content);
    Accessibility::foldCaption(m_time);
    resize(375, 90);
}

void SystemMessageCell::loadData(const SystemMessage& message, int row)
{
    m_content->setText(message.content);
    m_time->setText(message.addTime);
    // Odd rows take the grey stripe: rows 1 and 3 are grey, rows 0 and 2 white; reuse resets the
    // colour to white.
    setBackgroundColor(row % 2 == 1 ? kStripe : QColor(Qt::white));
    // One element for a reader, the time after the words.
    setAccessibleName(TextLayout::clipped(message.addTime.isEmpty() ? message.content
                                                                    : message.content + QLatin1Char(' ') + message.addTime));
}

void SystemMessageCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_content->clear();
    m_time->clear();
    setBackgroundColor(Qt::white);
}

void SystemMessageCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    // At the default height of 90, the text gets 46 pixels from y 12, and the time a 16-pixel line
    // at y 62, 12 above the bottom.
    m_content->setGeometry(15, 12, width() - 30, height() - 44);
    m_time->setGeometry(15, height() - 28, width() - 30, 16);
}
