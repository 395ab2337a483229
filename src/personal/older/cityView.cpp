/*
 * Shows the region picker as a sheet: a white box, with the finish bar above the picker, pinned to
 * the bottom of a dimmed overlay. show attaches the overlay to a window and lays the box out after
 * showing it. Each resize lays it out again, so the box keeps to the bottom edge. The finish
 * button and Escape both remove it.
 */
#include "personal/older/cityView.h"

#include "personal/older/PSCityPickerView.h"
#include "platform/KeyWindow.h"

#include <QPushButton>

namespace {
constexpr int kBarHeight = 44;
constexpr int kPickerHeight = 216;
} // namespace

cityView::cityView(const QVariant&)
    : m_box(new QWidget(this))
    , m_picker(new PSCityPickerView(m_box))
    , m_finishButton(new QPushButton(QStringLiteral("完成"), m_box))
{
    setDimColor(QColor(0, 0, 0, 100));
    setAccessibleName(QStringLiteral("选择地区"));
    m_box->setObjectName("cityBox");
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setStyleSheet("#cityBox { background: white; }");
    m_finishButton->setAccessibleName(QStringLiteral("完成"));
    m_finishButton->setStyleSheet("QPushButton { background: transparent; border: none; font-size: 15px;"
                                  " color: rgb(246, 65, 64); }");
    connect(m_finishButton, &QPushButton::clicked, this, [this] { finishButtonClicked(); });
}

void cityView::show(QWidget* window)
{
    attach(window ? window : keyWindow());
    QWidget::show();
    layoutBox();
}

void cityView::finishButtonClicked()
{
    removeFromSuperview();
}

bool cityView::cancel()
{
    finishButtonClicked();
    return true;
}

void cityView::resizeEvent(QResizeEvent* event)
{
    Overlay::resizeEvent(event);
    layoutBox();
}

void cityView::layoutBox()
{
    // The box is 260 high; on a window 667 high it starts at y 407.
    const int h = kBarHeight + kPickerHeight;
    m_box->setGeometry(0, height() - h, width(), h);
    // Ten points in from the right edge, and as tall as the whole bar.
    m_finishButton->setGeometry(width() - 70, 0, 60, kBarHeight);
    m_picker->setGeometry(0, kBarHeight, width(), kPickerHeight);
}

QList<cityView*> cityView::visibleViews(QWidget* window)
{
    return Overlay::shownOn<cityView>(window ? window : keyWindow());
}
