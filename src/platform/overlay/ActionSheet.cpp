/*
 * Builds a bottom sheet with an optional grey title and a column of full-width buttons; a cancel
 * button, if given, goes last in bold after a small gap. Button order in m_titles is also the
 * order on screen, and each button reports its position there. Every tap, whether from a button,
 * tapButton(title), the dim area or cancel(), ends in tapButtonAtIndex, which dismisses the sheet
 * first and then calls back with the index. The static helpers look up the shown sheets on a
 * window and tap the top-most one that has a matching title.
 */
#include "platform/overlay/ActionSheet.h"

#include "platform/KeyWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by every button and by the panel height summed in the constructor.
constexpr int kRowHeight = 50;
constexpr int kGap = 6;

QPushButton* makeButton(const QString& title, bool bold, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    button->setFixedHeight(kRowHeight);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: black; background: white; border: none;"
        " border-top: 1px solid rgb(225, 225, 225); font-size: 17px; %1 }"
        "QPushButton:pressed { background: rgb(230, 230, 230); }")
                              .arg(bold ? "font-weight: bold;" : ""));
    return button;
}
} // namespace

ActionSheet::ActionSheet(const QString& title, const QString& cancelButtonTitle,
                         const QStringList& otherButtonTitles, Callback clicked)
    : m_title(title), m_titles(otherButtonTitles), m_clicked(std::move(clicked))
{
    if (!cancelButtonTitle.isEmpty()) {
        // The cancel button takes the index after the other buttons, so two other buttons give a
        // cancel index of 2.
        m_cancelIndex = int(m_titles.size());
        m_titles << cancelButtonTitle;
    }
    setAccessibleName(title.isEmpty() ? QStringLiteral("操作选项") : title);

    auto* panel = new QWidget;
    panel->setObjectName("actionPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet("#actionPanel { background: rgb(235, 235, 238); }");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The panel gets a fixed height, and BottomSheet places it by that height, so the rows are
    // added up here rather than left to the layout.
    int height = 0;
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, panel);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setFixedHeight(44);
        label->setStyleSheet("background: white; color: rgb(143, 143, 143); font-size: 13px;");
        column->addWidget(label);
        height += 44;
    }
    for (int i = 0; i < m_titles.size(); ++i) {
        auto* button = makeButton(m_titles[i], i == m_cancelIndex, panel);
        m_buttons << button;
        // The index is captured by value, so each button reports its own position in m_titles.
        connect(button, &QPushButton::clicked, this, [this, i] { tapButtonAtIndex(i); });
        // The gap is added only before the cancel button, which is always last, so it sets the
        // cancel button apart from the rest.
        if (i == m_cancelIndex) {
            column->addSpacing(kGap);
            height += kGap;
        }
        column->addWidget(button);
        height += kRowHeight;
    }
    // Worked example: a title, two other buttons and a cancel button give 44 + 50 + 50 + 6 + 50 =
    // 200 pixels.
    panel->setFixedHeight(height);
    setContent(panel);
}

void ActionSheet::showInView(QWidget* view)
{
    // With a null view, BottomSheet::show falls back to the key window.
    show(view ? view->window() : nullptr);
}

bool ActionSheet::tapButton(const QString& title)
{
    // With duplicate titles, indexOf finds the first one, so the earliest matching button is
    // tapped.
    const int index = m_titles.indexOf(title);
    if (index < 0)
        return false;
    tapButtonAtIndex(index);
    return true;
}

void ActionSheet::tapButtonAtIndex(int index)
{
    // Once the sheet has been removed, further taps are ignored, so the callback runs at most
    // once.
    if (isRemoved() || index < 0 || index >= m_titles.size())
        return;
    // The callback is copied before dismiss() and then run from the local copy, after the sheet is
    // already removed.
    auto clicked = m_clicked;
    dismiss();
    if (clicked)
        clicked(index);
}

void ActionSheet::backgroundTapped()
{
    // A sheet without a cancel button closes silently here, and closedByTap is not called, because
    // this override replaces the base behaviour.
    if (m_cancelIndex >= 0)
        tapButtonAtIndex(m_cancelIndex);
    else
        dismiss();
}

QList<ActionSheet*> ActionSheet::visibleActionSheets(QWidget* window)
{
    return Overlay::shownOn<ActionSheet>(window ? window : keyWindow());
}

bool ActionSheet::tapButton(QWidget* window, const QString& title)
{
    const auto sheets = visibleActionSheets(window);
    // shownOn lists bottom-most first, so walking in reverse tries the top-most sheet first.
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
        if ((*it)->tapButton(title))
            return true;
    }
    return false;
}
