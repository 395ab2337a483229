#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

#include "platform/table/TableViewDataSource.h"
#include "stores/merchants/YMIndexPath.h"

class KPButton;
class QAbstractButton;
class QVariantAnimation;
class TableView;
class YMDropMenuView;

class YMDropMenuViewDataSource {
public:
    virtual ~YMDropMenuViewDataSource() = default;
    // Rows of the list the index path names; no index path: a second list
    // before its column has a first-list pick.
    virtual int dropMenuViewNumberWithIndexPath(YMDropMenuView* menu, const std::optional<YMIndexPath>& indexPath) = 0;
    virtual QString dropMenuViewTitleWithIndexPath(YMDropMenuView* menu, const YMIndexPath& indexPath) = 0;
};

class YMDropMenuViewDelegate {
public:
    virtual ~YMDropMenuViewDelegate() = default;
    virtual void dropMenuViewDidSelectWithIndexPath(YMDropMenuView* menu, const YMIndexPath& indexPath) = 0;
};

// The filter bar of the merchants list: a 50-point strip of three titles
// (category, district, sort order). A tapped title drops its lists below
// the strip over a dimmed background: the first two columns have a first
// list on the left and, once a row of it is picked, that row's second list
// on the right; the sort column has one list. The menu asks its data source
// for rows and titles and tells its delegate what was picked.
//
// Each column remembers its own first-list pick, which addresses its second
// list and is ticked, and its own second-list pick.
//
// While a panel is open the keys stay in the menu, as in a sheet; Escape
// closes it, and when a pick closes it the focus goes back to its column's
// title. Readers hear the titles as expandable, and meet nothing of what an
// open panel covers.
class YMDropMenuView : public QWidget, public TableViewDataSource {
    Q_OBJECT
public:
    enum Column { CategoryColumn = 0, DistrictColumn = 1, SortColumn = 2, ColumnCount = 3 };
    static constexpr int kHeight = 50;
    static constexpr int kRowHeight = 44;
    static constexpr int kMaxListHeight = 300;
    static constexpr int kAnimationMs = 200;

    explicit YMDropMenuView(QWidget* parent = nullptr);
    ~YMDropMenuView() override;

    void setDataSource(YMDropMenuViewDataSource* dataSource) { m_dataSource = dataSource; }
    void setDelegate(YMDropMenuViewDelegate* delegate) { m_delegate = delegate; }

    // The left and centre titles.
    void setItemName(const QString& name);
    void setAreaName(const QString& name);
    // Any column's title.
    void setColumnTitle(int column, const QString& name);
    QString title(int column) const;

    void reloadLeftTableView1();
    void reloadLeftTableView2();
    void reloadCenterTableView1();
    void reloadCenterTableView2();
    void reloadRightTableView1();

    // Forgets a column's picks (its lists now hold other rows).
    void clearSelection(int column);
    // Puts back a column's picks (-1: none); its lists show them.
    void setSelection(int column, int row, int item);

    // Closes any open panel; also the dimmed background's action.
    void bgAction();
    // A column's title tapped: opens its panel, or closes it when open.
    void buttonAction(int column);

    int currSelectColumn() const { return m_currSelectColumn; }
    // The column's first-list pick, -1 before one.
    int currSelectRow(int column) const;
    // The column's second-list pick, -1 before one (and after a first-list pick).
    int currSelectItem(int column) const;
    // The column's third-level pick: no list has a third level, so it stays
    // -1 (a first-list pick sets it back to -1 with the second-list pick).
    int currSelectRank(int column) const;
    bool isOpen(int column) const;
    bool isLeftOpen() const { return isOpen(CategoryColumn); }
    bool isCenterOpen() const { return isOpen(DistrictColumn); }
    bool isRightOpen() const { return isOpen(SortColumn); }
    // Rows of the sort list times the row height.
    int rightHeight() const { return m_rightHeight; }
    // The height a list has, or is growing or shrinking to.
    int targetHeight(const TableView* list) const;

    QAbstractButton* titleButton(int column) const { return m_titles.at(size_t(column)); }
    KPButton* leftButton() const { return m_buttons[0]; }
    KPButton* centerButton() const { return m_buttons[1]; }
    KPButton* rightButton() const { return m_buttons[2]; }
    QAbstractButton* bgButton() const { return m_bgButton; }
    TableView* leftTableView1() const { return m_left1; }
    TableView* leftTableView2() const { return m_left2; }
    TableView* centerTableView1() const { return m_center1; }
    TableView* centerTableView2() const { return m_center2; }
    TableView* rightTableView1() const { return m_right1; }

    // TableViewDataSource, for the five lists.
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildButtons();
    void buildLists();
    TableView* makeList(bool secondLevel);
    void didSelectRow(TableView* table, int row);
    // The column a list belongs to and whether it is a second list.
    int columnOf(const TableView* table) const;
    bool isSecondList(const TableView* table) const;
    std::optional<YMIndexPath> countPath(const TableView* table) const;
    void setTitle(int column, const QString& title);
    void setHighlighted(int column, bool highlighted);
    void animateTo(bool open);
    void layoutLists(qreal progress);
    void setFullHeight(bool full);
    void coverForReaders(bool covered);
    void focusOpenList();
    void announceAgain(QWidget* title);

    YMDropMenuViewDataSource* m_dataSource = nullptr;
    YMDropMenuViewDelegate* m_delegate = nullptr;

    std::array<QAbstractButton*, ColumnCount> m_titles{};
    std::array<KPButton*, ColumnCount> m_buttons{};
    QAbstractButton* m_bgButton = nullptr;
    TableView* m_left1 = nullptr;
    TableView* m_left2 = nullptr;
    TableView* m_center1 = nullptr;
    TableView* m_center2 = nullptr;
    TableView* m_right1 = nullptr;

    int m_currSelectColumn = 0;
    std::array<int, ColumnCount> m_row{-1, -1, -1};
    std::array<int, ColumnCount> m_item{-1, -1, -1};
    std::array<int, ColumnCount> m_rank{-1, -1, -1};
    std::array<bool, ColumnCount> m_open{false, false, false};
    int m_rightHeight = 0;
    qreal m_progress = 0; // 0 closed, 1 open
    int m_shownColumn = -1; // whose lists show, also while they close
    QPointer<QVariantAnimation> m_animation;
};
