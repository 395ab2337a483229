/*
 * A bar holding a scroll area whose content row has one checkable button per title, tagged 1000
 * plus its index, optional separators and a red marker line. A tap or
 * changeSegmentedControlWithIndex goes to segmentedControlChange. That checks only the chosen
 * button, cancels any motion still running and notifies the delegate with the index. With five or
 * more titles the row first scrolls, and the marker slides only once the scroll's scheduled
 * completion fires. The final scroll value and marker position are set by scheduler callbacks, so
 * the animations only show the motion. A delegate that is a QObject is watched through a QPointer
 * so it is never called after its destruction.
 */
#include "common/controls/SegmentedControl.h"

#include "platform/KeyWindow.h"
#include "platform/Trace.h"
#include "platform/overlay/AlertView.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr int kHeight = 40;
constexpr int kMinButtonWidth = 80;
constexpr int kTagBase = 1000;
constexpr double kScrollSeconds = 0.3;
constexpr double kLineSeconds = 0.2;

int screenWidth()
{
    QWidget* window = keyWindow();
    // Falls back to 375 when there is no key window or it has no width yet.
    return window && window->width() > 0 ? window->width() : 375;
}

// Reads back the 1000-based tag set in initWithOriginY.
int tagOf(const QPushButton* button) { return button->property("tag").toInt(); }
} // namespace

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {}

SegmentedControl::SegmentedControl(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
}

SegmentedControl::~SegmentedControl()
{
    cancelMotion();
}

SegmentedControlDelegate* SegmentedControl::delegate() const
{
    // A QObject delegate that has been destroyed yields null. A delegate that is not a QObject is
    // returned as stored.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr; // the delegate is gone
    return m_delegate;
}

void SegmentedControl::setDelegate(SegmentedControlDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void SegmentedControl::initWithOriginY(double, const QStringList& titles,
                                       SegmentedControlDelegate* delegate)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setDelegate(delegate);
    const int n = int(titles.size());
    m_array4Btn.clear();
    m_array4Btn.reserve(n);

    // Example: a 375-wide window and 3 titles give 125 each. 6 titles give 62, raised to 80,
    // making the row 480 wide.
    const int w = n > 0 ? std::max(screenWidth() / n, kMinButtonWidth) : kMinButtonWidth;
    m_buttonWidth = w;

    m_scrollView = new QScrollArea(this);
    // The scroll area takes the bar's size as it is at this call only.
    m_scrollView->setGeometry(rect());
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row takes the bar's background as it is now.
    const bool filled = autoFillBackground();
    m_scrollView->setPalette(palette());
    m_scrollView->viewport()->setAutoFillBackground(filled);
    m_scrollView->setAutoFillBackground(filled);
    if (!filled)
        m_scrollView->setStyleSheet("QScrollArea, QScrollArea > QWidget { background: transparent; }");

    m_content = new QWidget;
    m_content->setFixedSize(w * n, kHeight);
    m_content->setAutoFillBackground(filled);

    for (int i = 0; i < n; ++i) {
        auto* button = new QPushButton(titles[i], m_content);
        button->setGeometry(w * i, 0, w, kHeight);
        button->setCheckable(true);
        button->setFlat(true);
        button->setStyleSheet("QPushButton { color: black; background: transparent; border: none;"
                              " font-size: 14px; }"
                              "QPushButton:checked { color: rgb(246, 65, 64); }");
        button->setAccessibleName(titles[i]);
        button->setProperty("tag", kTagBase + i);
        button->setChecked(i == 0);
        connect(button, &QPushButton::clicked, this, [this, button] { segmentedControlChange(button); });
        m_array4Btn << button;
    }
    for (int i = 1; i < n; ++i) {
        auto* separator = new QWidget(m_content);
        // Each separator sits on the last pixel of the previous title and covers the middle third
        // of the height: y 13, height 13.
        separator->setGeometry(w * i - 1, kHeight / 3, 1, kHeight / 3);
        separator->setAutoFillBackground(true);
        QPalette p = separator->palette();
        // m_isShowLine is read only here, so changing it after this call has no effect.
        p.setColor(QPalette::Window, m_isShowLine ? QColor(Qt::gray) : QColor(Qt::transparent));
        separator->setPalette(p);
        separator->setAutoFillBackground(m_isShowLine);
    }
    m_bottomLineView = new QWidget(m_content);
    // The marker starts under the first title, inset 5 px on each side.
    m_bottomLineView->setGeometry(5, kHeight - 1, w - 10, 2);
    m_bottomLineView->setAutoFillBackground(true);
    QPalette p = m_bottomLineView->palette();
    p.setColor(QPalette::Window, QColor(246, 65, 64));
    m_bottomLineView->setPalette(p);

    m_scrollView->setWidget(m_content);
    m_scrollView->show();
}

int SegmentedControl::selectedIndex() const
{
    for (int i = 0; i < m_array4Btn.size(); ++i)
        if (m_array4Btn[i]->isChecked())
            return i;
    // -1 only when there are no buttons.
    return -1;
}

int SegmentedControl::contentOffsetX() const
{
    return m_scrollView ? m_scrollView->horizontalScrollBar()->value() : 0;
}

void SegmentedControl::changeSegmentedControlWithIndex(int index)
{
    // An out-of-range index changes nothing and shows an alert instead.
    if (index < 0 || index >= m_array4Btn.size()) {
        const QString message = QStringLiteral("index 超出范围");
        DTRACE(message);
        (new AlertView(QStringLiteral("提示"), message, QStringLiteral("ok"), {}))->show();
        return;
    }
    segmentedControlChange(m_array4Btn[index]);
}

void SegmentedControl::segmentedControlChange(QPushButton* button)
{
    const int n = int(m_array4Btn.size());
    // The index comes from the button's tag, so it matches the button's position in m_array4Btn.
    const int k = tagOf(button) - kTagBase;
    for (QPushButton* other : m_array4Btn)
        other->setChecked(other == button);

    // Stops earlier scrolls and marker moves so a stale scheduled callback cannot put the marker
    // under a previous selection.
    cancelMotion();
    const int lineX = button->x() + 5;
    // Scroll target: 0 for the first two titles, the title's x minus 120 in the middle, and
    // (n-4)*80 for the last two. With 6 titles 80 wide, index 3 gives 240-120 = 120 and index 4
    // gives 160.
    if (n >= 5) {
        int target = 0;
        if (k >= 2 && k + 2 < n)
            target = button->x() - 120;
        else if (k + 2 >= n)
            target = (n - 4) * kMinButtonWidth;
        scrollRowTo(target);
        // When the scroll time has passed, the bar is snapped to the target even if the animation
        // lagged. Only then does the marker start moving.
        m_scrollDone = Scheduler::instance().after(kScrollSeconds, this, [this, lineX] {
            m_scrollDone = 0;
            if (m_scrollAnimation)
                m_scrollAnimation->stop();
            m_scrollView->horizontalScrollBar()->setValue(m_scrollTarget);
            slideLineTo(lineX);
        });
    } else {
        slideLineTo(lineX);
    }

    // The delegate is told even when the same title is chosen again.
    if (SegmentedControlDelegate* d = delegate())
        d->SegmentedControlSelectAtIndex(k);
}

void SegmentedControl::scrollRowTo(int x)
{
    QScrollBar* bar = m_scrollView->horizontalScrollBar();
    // The range may not be laid out yet while the bar is hidden.
    bar->setRange(0, std::max(0, m_content->width() - m_scrollView->viewport()->width()));
    // Example: content 480 wide in a 375-wide viewport allows at most 105, so a target of 120
    // becomes 105.
    m_scrollTarget = std::clamp(x, bar->minimum(), bar->maximum());
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(int(kScrollSeconds * 1000));
    animation->setStartValue(bar->value());
    animation->setEndValue(m_scrollTarget);
    m_scrollAnimation = animation;
    // The animation deletes itself when stopped, which clears the QPointer members.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SegmentedControl::slideLineTo(int x)
{
    const QPoint target(x, m_bottomLineView->y());
    auto* animation = new QPropertyAnimation(m_bottomLineView, "pos", this);
    animation->setDuration(int(kLineSeconds * 1000));
    animation->setStartValue(m_bottomLineView->pos());
    animation->setEndValue(target);
    m_lineAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // The marker's place is state; it is set through the scheduler, the
    // animation above only shows the way there.
    m_lineDone = Scheduler::instance().after(kLineSeconds, this, [this, target] {
        // Cleared first, so cancelMotion will not cancel an id that has already fired.
        m_lineDone = 0;
        if (m_lineAnimation)
            m_lineAnimation->stop();
        m_bottomLineView->move(target);
    });
}

void SegmentedControl::cancelMotion()
{
    // Each pending completion is cancelled and its id zeroed, so it is never cancelled twice.
    for (Scheduler::TimerId* id : {&m_scrollDone, &m_lineDone}) {
        if (*id) {
            Scheduler::instance().cancel(*id);
            *id = 0;
        }
    }
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (m_lineAnimation)
        m_lineAnimation->stop();
}
