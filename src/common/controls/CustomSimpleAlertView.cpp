/*
 * A modal alert with one message and two buttons, built hidden and shown only when show() finds a
 * key window to attach to. The box, message and buttons are children of m_bgView and are placed by
 * layoutBox, which runs on show and on every resize. The box's top is fixed once, in the
 * constructor, from the screen height at that moment. Both buttons take the alert off through
 * remove(). "确定" also runs the callback set by setSureButtonBlock, but only while the alert has
 * not yet been removed.
 */
#include "common/controls/CustomSimpleAlertView.h"

#include "platform/ui/Accessibility.h"

#include "platform/KeyWindow.h"
#include "platform/Trace.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kSideMargin = 40;
constexpr int kButtonHeight = 40;
constexpr int kPadding = 20;

int screenHeight()
{
    QWidget* window = keyWindow();
    // Falls back to 667 when there is no key window or it has no height yet.
    return window && window->height() > 0 ? window->height() : 667;
}
} // namespace

CustomSimpleAlertView::CustomSimpleAlertView(const QString& content)
{
    // Kept hidden until show() has attached it and laid out the box.
    QWidget::hide();
    setDimColor(QColor(0, 0, 0, 100));
    setAccessibleName(content);
    Accessibility::makeNotice(this, Accessibility::Notice::Alert);

    m_bgView = new QWidget(this);
    m_bgView->setObjectName("simpleAlertBox");
    m_bgView->setAttribute(Qt::WA_StyledBackground);
    m_bgView->setStyleSheet("#simpleAlertBox { background: white; border-radius: 4px; }");

    m_contentLabel = new QLabel(content, m_bgView);
    m_contentLabel->setAlignment(Qt::AlignCenter);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setStyleSheet("color: rgb(51, 51, 51); font-size: 15px;");

    m_cancelButton = new QPushButton(QStringLiteral("取消"), m_bgView);
    m_cancelButton->setAccessibleName(QStringLiteral("取消"));
    m_cancelButton->setStyleSheet("QPushButton { background: rgb(230, 230, 230); color: rgb(51, 51, 51);"
                                  " border: none; border-radius: 4px; font-size: 15px; }");
    m_sureButton = new QPushButton(QStringLiteral("确定"), m_bgView);
    m_sureButton->setAccessibleName(QStringLiteral("确定"));
    m_sureButton->setStyleSheet("QPushButton { background: rgb(246, 65, 64); color: white;"
                                " border: none; border-radius: 4px; font-size: 15px; }");
    connect(m_sureButton, &QPushButton::clicked, this, [this] { sureButtonClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });

    // Computed once: for an 800-high window the box top is 320. Later window resizes change the
    // box width but never this offset.
    m_bgViewConstraintY = int(0.4 * screenHeight());
}

void CustomSimpleAlertView::show()
{
    QWidget* window = keyWindow();
    // Without a key window the alert is only traced and stays detached and hidden.
    if (!window) {
        DTRACE(QStringLiteral("no window for the alert: %1").arg(m_contentLabel->text()));
        return;
    }
    // The box is laid out after attaching and before showing, so it is never drawn with stale
    // geometry.
    attach(window);
    layoutBox();
    QWidget::show();
    raise();
}

void CustomSimpleAlertView::remove()
{
    removeFromSuperview();
}

void CustomSimpleAlertView::sureButtonClicked()
{
    // A second tap that arrives after removal does nothing and does not run the callback twice.
    if (isRemoved())
        return;
    // The callback is copied to a local before remove(), so it runs from that copy and not from a
    // member of an alert that is already off the window.
    auto block = m_sureButtonBlock;
    remove();
    if (block)
        block();
}

void CustomSimpleAlertView::cancelButtonClicked()
{
    remove();
}

QList<CustomSimpleAlertView*> CustomSimpleAlertView::visibleAlerts(QWidget* window)
{
    // A null window means the key window.
    return Overlay::shownOn<CustomSimpleAlertView>(window ? window : keyWindow());
}

void CustomSimpleAlertView::resizeEvent(QResizeEvent*)
{
    layoutBox();
}

void CustomSimpleAlertView::layoutBox()
{
    // Example for width 375: box 295 wide, label 255 wide and at least 24 high, box 20+24+20+40+20
    // = 124 high, and each button (295-60)/2 = 117 wide, with cancel at x 20 and sure at x 157.
    const int boxWidth = std::max(0, width() - 2 * kSideMargin);
    const int labelWidth = std::max(0, boxWidth - 2 * kPadding);
    const int labelHeight = std::max(24, m_contentLabel->heightForWidth(labelWidth));
    const int boxHeight = kPadding + labelHeight + kPadding + kButtonHeight + kPadding;
    m_bgView->setGeometry(kSideMargin, m_bgViewConstraintY, boxWidth, boxHeight);
    m_contentLabel->setGeometry(kPadding, kPadding, labelWidth, labelHeight);
    const int buttonWidth = (boxWidth - 3 * kPadding) / 2;
    const int buttonY = kPadding + labelHeight + kPadding;
    m_cancelButton->setGeometry(kPadding, buttonY, buttonWidth, kButtonHeight);
    m_sureButton->setGeometry(2 * kPadding + buttonWidth, buttonY, buttonWidth, kButtonHeight);
}
