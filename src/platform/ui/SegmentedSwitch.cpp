/*
 * Builds the switch from one checkable push button per title in a padded row, and restyles every
 * button whenever the selection or the tint changes. Taps go through tapSegment, the only place
 * that calls the value-changed callback, and only when the index really changed;
 * setSelectedSegmentIndex just records and restyles.
 */
#include "platform/ui/SegmentedSwitch.h"

#include <QHBoxLayout>
#include <QPushButton>

SegmentedSwitch::SegmentedSwitch(const QStringList& titles, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], this);
        button->setAccessibleName(titles[i].trimmed());
        button->setCheckable(true);
        // Segments take no focus, so tapping one leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QPushButton::clicked, this, [this, i] { tapSegment(i); });
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
    // An empty title list leaves nothing selected.
    setSelectedSegmentIndex(titles.isEmpty() ? -1 : 0);
}

QString SegmentedSwitch::titleForSegment(int index) const
{
    const QPushButton* button = m_buttons.value(index);
    return button ? button->text() : QString();
}

void SegmentedSwitch::setSelectedSegmentIndex(int index)
{
    // -1 is accepted and clears the selection; any other index outside the segments is ignored and
    // nothing changes.
    if (index < -1 || index >= m_buttons.size())
        return;
    m_selected = index;
    restyle();
}

void SegmentedSwitch::setTintColor(const QColor& color)
{
    m_tint = color;
    restyle();
}

void SegmentedSwitch::tapSegment(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    // Compared before setting, since setSelectedSegmentIndex overwrites m_selected; a tap on the
    // selected segment restyles but reports nothing.
    const bool changed = index != m_selected;
    setSelectedSegmentIndex(index);
    if (changed && m_valueChanged)
        m_valueChanged(index);
}

void SegmentedSwitch::restyle()
{
    const QString tint = m_tint.name();
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons[i];
        const bool selected = i == m_selected;
        button->setChecked(selected);
        // Only the outer corners are rounded; inner edges share one line.
        const QString left = i == 0 ? QStringLiteral("4px") : QStringLiteral("0px");
        const QString right = i + 1 == m_buttons.size() ? QStringLiteral("4px") : QStringLiteral("0px");
        // The selected segment is filled with the tint and lettered white, the others the reverse;
        // each segment after the first drops its left border so it shares its neighbour's line.
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; %2 background: %3; color: %4;"
                                             " border-top-left-radius: %5; border-bottom-left-radius: %5;"
                                             " border-top-right-radius: %6; border-bottom-right-radius: %6; font-size: 14px; }")
                                  .arg(tint, i > 0 ? QStringLiteral("border-left: none;") : QString(),
                                       selected ? tint : QStringLiteral("white"),
                                       selected ? QStringLiteral("white") : tint, left, right));
    }
}
