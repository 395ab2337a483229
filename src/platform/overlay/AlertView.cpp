/*
 * Builds a fixed-width rounded box holding a bold title, a message and its buttons, centred over a
 * dimmed window. The cancel button, when present, is index 0 and the other buttons follow. Two
 * buttons sit in one row; otherwise they are stacked with the cancel button at the bottom. show()
 * attaches the alert and centres the box, resizes centre it again, and every tap goes through
 * tapButtonAtIndex, which removes the alert before calling back. cancel() is the Overlay hook for
 * the Escape key and reuses the same path.
 */
#include "platform/overlay/AlertView.h"

#include "platform/ui/Accessibility.h"

#include "platform/KeyWindow.h"
#include "platform/Trace.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Also used in layoutBox to ask the layout for its height at this width.
constexpr int kBoxWidth = 270;

QPushButton* makeButton(const QString& title, bool bold, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    button->setFixedHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgb(0, 122, 255); background: transparent; border: none;"
        " border-top: 1px solid rgb(219, 219, 223); font-size: 17px; %1 }"
        "QPushButton:pressed { background: rgb(230, 230, 230); }")
                              .arg(bold ? "font-weight: bold;" : ""));
    return button;
}
} // namespace

AlertView::AlertView(const QString& title, const QString& message,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                     Callback clicked)
    : m_title(title), m_message(message), m_clicked(std::move(clicked))
{
    // Kept hidden until show() attaches it to a window and lays out the box.
    QWidget::hide();
    setDimColor(QColor(0, 0, 0, 100));
    if (!cancelButtonTitle.isEmpty()) {
        // Putting cancel first makes it index 0, so one cancel and two others are indexed cancel
        // 0, then 1 and 2.
        m_cancelIndex = 0;
        m_titles << cancelButtonTitle;
    }
    m_titles << otherButtonTitles;
    // With no title, the message serves as the accessible name. The description is set only when
    // both exist, so the same text is not announced twice.
    setAccessibleName(title.isEmpty() ? message : title);
    // Read out as it shows: the focus goes to its buttons, which do not say it.
    if (!message.isEmpty() && !title.isEmpty())
        setAccessibleDescription(message);
    Accessibility::makeNotice(this, Accessibility::Notice::Alert);

    auto* box = new QFrame(this);
    box->setObjectName("alertBox");
    box->setStyleSheet("#alertBox { background: rgb(248, 248, 248); border-radius: 12px; }");
    box->setFixedWidth(kBoxWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 18, 0, 0);
    column->setSpacing(4);
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, box);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet("font-size: 17px; font-weight: bold; color: black; padding: 0 16px;");
        column->addWidget(label);
    }
    if (!message.isEmpty()) {
        auto* label = new QLabel(message, box);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet("font-size: 13px; color: black; padding: 0 16px;");
        column->addWidget(label);
    }
    column->addSpacing(14);

    for (int i = 0; i < m_titles.size(); ++i)
        m_buttons << makeButton(m_titles[i], i == m_cancelIndex, box);
    // With two buttons and a cancel, the cancel button is index 0 and so lands on the left; with
    // no cancel, the two other buttons keep their order.
    if (m_buttons.size() == 2) {
        // Two buttons sit side by side, the cancel button on the left.
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(m_buttons[0]);
        row->addWidget(m_buttons[1]);
        column->addLayout(row);
    } else {
        // Otherwise stacked, the cancel button last.
        for (int i = 0; i < m_buttons.size(); ++i)
            if (i != m_cancelIndex)
                column->addWidget(m_buttons[i]);
        if (m_cancelIndex >= 0)
            column->addWidget(m_buttons[m_cancelIndex]);
    }
    // Connected by index, so a tap reports the button's position in m_titles whatever its place on
    // screen.
    for (int i = 0; i < m_buttons.size(); ++i)
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { tapButtonAtIndex(i); });
    // Assigned last: layoutBox does nothing until m_box is set, so no layout runs on a half-built
    // box.
    m_box = box;
}

void AlertView::show(QWidget* window)
{
    if (!window)
        window = keyWindow();
    // Without any window, the alert is traced and never shown; it stays unattached and is not
    // freed here.
    if (!window) {
        DTRACE(QStringLiteral("no window for the alert: %1").arg(m_title));
        return;
    }
    // attach sizes the alert to the window first, so layoutBox centres the box within the right
    // bounds.
    attach(window);
    layoutBox();
    QWidget::show();
    raise();
}

void AlertView::dismiss()
{
    removeFromSuperview();
}

bool AlertView::tapButton(const QString& title)
{
    const int index = m_titles.indexOf(title);
    if (index < 0)
        return false;
    tapButtonAtIndex(index);
    return true;
}

void AlertView::tapButtonAtIndex(int index)
{
    if (isRemoved() || index < 0 || index >= m_titles.size())
        return;
    // The callback is copied first and runs after removal. The isRemoved guard above keeps a
    // second tap from calling back again.
    auto clicked = m_clicked;
    removeFromSuperview();
    if (clicked)
        clicked(index);
}

QList<AlertView*> AlertView::visibleAlerts(QWidget* window)
{
    return Overlay::shownOn<AlertView>(window ? window : keyWindow());
}

bool AlertView::tapButton(QWidget* window, const QString& title)
{
    const auto alerts = visibleAlerts(window);
    // shownOn lists bottom-most first, so the reverse walk reaches the top-most alert first.
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        if ((*it)->tapButton(title))
            return true;
    }
    return false;
}

void AlertView::resizeEvent(QResizeEvent*)
{
    layoutBox();
}

void AlertView::layoutBox()
{
    if (!m_box)
        return;
    QLayout* layout = m_box->layout();
    // The labels wrap, so their height depends on the width; height-for-width gives the real
    // height at 270. Example: a 400×800 alert with a 150-tall box puts it at x 65, y 325.
    const int boxHeight = layout->hasHeightForWidth() ? layout->heightForWidth(kBoxWidth)
                                                   : layout->sizeHint().height();
    const QSize size(kBoxWidth, boxHeight);
    m_box->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                       size.height());
}

bool AlertView::cancel()
{
    // An alert without a cancel button stays open and reports false, so Escape leaves it alone.
    if (m_cancelIndex < 0)
        return false;
    tapButtonAtIndex(m_cancelIndex);
    return true;
}
