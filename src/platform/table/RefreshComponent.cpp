/*
 * Runs the refresh states of a TableView's pull-down header and load-more footer. The table
 * attaches a component, which is prepared once and set idle, then forwards offset changes and drag
 * ends to the subclass hooks. These move the state and, on entering refreshing, run the stored
 * action. The header widens the table's top refresh inset while refreshing, and changes of height
 * or visibility are reported to the table.
 */
#include "platform/table/RefreshComponent.h"

#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"

RefreshComponent::RefreshComponent(QWidget* parent)
    : QWidget(parent)
{
}

TableView* RefreshComponent::scrollView() const
{
    // Null before attach() and once the table is gone: m_table is a QPointer, and the table's
    // destructor also clears it.
    return m_table;
}

void RefreshComponent::ensurePrepared()
{
    if (m_prepared)
        return;
    // Set before prepare() runs, so a prepare() that reaches ensurePrepared() again does not
    // prepare twice.
    m_prepared = true;
    prepare();
    // The state starts as State(0), so this is a real change and a subclass's setState() override
    // runs its idle look.
    setState(State::Idle);
}

void RefreshComponent::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
}

void RefreshComponent::setRefreshingTarget(QObject* target, std::function<void()> action)
{
    // Without a target the action always runs; with one, it stops running once the target is
    // destroyed and the QPointer turns null.
    m_hasTarget = target != nullptr;
    m_target = target;
    m_action = std::move(action);
}

void RefreshComponent::beginRefreshing()
{
    ensurePrepared();
    if (m_state == State::Refreshing)
        return;
    setState(State::Refreshing);
    executeRefreshingCallback();
}

void RefreshComponent::endRefreshing()
{
    ensurePrepared();
    setState(State::Idle);
}

void RefreshComponent::executeRefreshingCallback()
{
    // When nothing runs, the state still stays refreshing until endRefreshing().
    if (!m_action || (m_hasTarget && !m_target))
        return;
    auto action = m_action; // the action may replace itself
    action();
}

void RefreshComponent::setComponentHeight(int height)
{
    if (m_height == height)
        return;
    m_height = height;
    if (m_table)
        m_table->refreshComponentsChanged();
}

void RefreshComponent::setVisible(bool visible)
{
    const bool was = !isHidden();
    QWidget::setVisible(visible);
    // isHidden() was read before the change, so the table hears only of a real show or hide.
    if (was != visible && m_table)
        m_table->refreshComponentsChanged();
}

void RefreshComponent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSubviews();
}

void RefreshComponent::attach(TableView* table)
{
    // The table is set first so that prepare() and the first setState() already see scrollView().
    m_table = table;
    ensurePrepared();
}

// ---------------------------------------------------------------------------

RefreshHeader::RefreshHeader(QWidget* parent)
    : RefreshComponent(parent)
{
    setComponentHeight(54);
}

void RefreshHeader::setState(State state)
{
    if (state == this->state())
        return;
    const State old = this->state();
    RefreshComponent::setState(state);
    // At rest it lies above the list's top, under the navigation bar: not
    // for readers until it is pulled or refreshing.
    Accessibility::setHiddenFromReaders(this, state == State::Idle);
    TableView* table = scrollView();
    if (!table)
        return;
    // Refreshing widens the top refresh inset by the header's height and scrolls to the adjusted
    // top, so the header stays shown above the rows.
    if (state == State::Refreshing) {
        table->setRefreshInsetTop(componentHeight());
        table->setContentOffset(QPointF(0, -table->adjustedInsetTop()));
    } else if (old == State::Refreshing) {
        // Only leaving refreshing removes the inset; idle and pulling swap without touching it.
        table->setRefreshInsetTop(0);
    }
}

void RefreshHeader::scrollViewContentOffsetDidChange()
{
    TableView* table = scrollView();
    if (!table || state() == State::Refreshing || !table->isDragging())
        return;
    const qreal offsetY = table->contentOffset().y();
    // E.g. a top inset of 64 and a height of 54 give -118: a drag to -120 turns pulling, and a
    // drag back to -100 turns idle again.
    const qreal pullingOffsetY = -table->contentInset().top() - componentHeight();
    if (state() == State::Idle && offsetY < pullingOffsetY)
        setState(State::Pulling);
    else if (state() == State::Pulling && offsetY >= pullingOffsetY)
        setState(State::Idle);
}

void RefreshHeader::scrollViewDidEndDragging()
{
    if (state() == State::Pulling)
        beginRefreshing();
}

// ---------------------------------------------------------------------------

RefreshAutoFooter::RefreshAutoFooter(QWidget* parent)
    : RefreshComponent(parent)
{
    setComponentHeight(44);
}

void RefreshAutoFooter::endRefreshingWithNoMoreData()
{
    ensurePrepared();
    // Not idle, so the offset and drag checks below stay off until resetNoMoreData().
    setState(State::NoMoreData);
}

void RefreshAutoFooter::resetNoMoreData()
{
    ensurePrepared();
    setState(State::Idle);
}

void RefreshAutoFooter::scrollViewContentOffsetDidChange()
{
    TableView* table = scrollView();
    if (!table || state() != State::Idle || isHidden() || table->totalRowCount() == 0)
        return;
    // Only a list taller than the screen starts by scrolling; a short one
    // waits for a drag upwards.
    const qreal contentHeight = table->contentSize().height();
    const qreal viewportHeight = table->height();
    if (table->adjustedInsetTop() + contentHeight <= viewportHeight)
        return;
    // E.g. content 2000, bottom inset 44, viewport 800: refreshing starts at an offset of 1244 or
    // more.
    if (table->contentOffset().y() >= contentHeight + table->adjustedInsetBottom() - viewportHeight)
        beginRefreshing();
}

void RefreshAutoFooter::scrollViewDidEndDragging()
{
    TableView* table = scrollView();
    if (!table || state() != State::Idle || isHidden() || table->totalRowCount() == 0)
        return;
    const qreal offsetY = table->contentOffset().y();
    const qreal contentHeight = table->contentSize().height();
    const qreal viewportHeight = table->height();
    if (table->adjustedInsetTop() + contentHeight <= viewportHeight) {
        // A short list refreshes when it is released with its content pushed above its resting
        // offset, e.g. at -50 with a top inset of 64.
        if (offsetY > -table->adjustedInsetTop())
            beginRefreshing();
    } else if (offsetY >= contentHeight + table->adjustedInsetBottom() - viewportHeight) {
        beginRefreshing();
    }
}
