#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class TableView;

// Base of the pull-down header and the load-more footer of a TableView.
// Subclasses customise three hooks: prepare() builds the subviews once,
// placeSubviews() lays them out, setState() shows a state (return early when
// the state is unchanged, call the base, then change the look).
class RefreshComponent : public QWidget {
    Q_OBJECT
public:
    enum class State { Idle = 1, Pulling = 2, Refreshing = 3, WillRefresh = 4, NoMoreData = 5 };

    State state() const { return m_state; }
    virtual void setState(State state);
    bool isRefreshing() const { return m_state == State::Refreshing; }

    // The action runs each time refreshing begins; it is dropped once target dies.
    void setRefreshingTarget(QObject* target, std::function<void()> action);

    void beginRefreshing();
    void endRefreshing();

    int componentHeight() const { return m_height; }
    void setComponentHeight(int height);

    TableView* scrollView() const;

    // Runs prepare() and enters the idle state, once.
    void ensurePrepared();

    void setVisible(bool visible) override;

protected:
    explicit RefreshComponent(QWidget* parent = nullptr);

    virtual void prepare() {}
    virtual void placeSubviews() {}
    void resizeEvent(QResizeEvent* event) override;

    // Told by the table.
    virtual void scrollViewContentOffsetDidChange() {}
    virtual void scrollViewDidEndDragging() {}

private:
    friend class TableView;
    void attach(TableView* table);
    void executeRefreshingCallback();

    State m_state = State(0);
    int m_height = 0;
    bool m_prepared = false;
    QPointer<TableView> m_table;
    bool m_hasTarget = false;
    QPointer<QObject> m_target;
    std::function<void()> m_action;
};

// The pull-down header: pulling past its height turns it to pulling, letting
// go then refreshes, which keeps it shown above the rows until endRefreshing.
class RefreshHeader : public RefreshComponent {
    Q_OBJECT
public:
    explicit RefreshHeader(QWidget* parent = nullptr);
    void setState(State state) override;

protected:
    void scrollViewContentOffsetDidChange() override;
    void scrollViewDidEndDragging() override;
};

// The load-more footer under the last row: it starts refreshing by itself
// once it is wholly scrolled into view (or when a list shorter than the screen
// is dragged up), unless it shows that there is no more data.
class RefreshAutoFooter : public RefreshComponent {
    Q_OBJECT
public:
    explicit RefreshAutoFooter(QWidget* parent = nullptr);

    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

protected:
    void scrollViewContentOffsetDidChange() override;
    void scrollViewDidEndDragging() override;
};
