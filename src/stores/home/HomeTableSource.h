#pragma once
#include <QJsonArray>
#include <QPointer>

#include "platform/table/TableViewDataSource.h"

class HomeHeadlineCell;
class HomeItemsCell;
class HomePageViewController;
class HomeRecommendCell;

// The home table's rows: the category grid and the headline ticker, the
// recommendation pictures, then one row per store of the list. It shows the
// home page's lists as they stand and hands taps back to the page.
class HomeTableSource : public TableViewDataSource {
public:
    explicit HomeTableSource(HomePageViewController* home);

    int numberOfSections(TableView* table) override;
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForHeaderInSection(TableView* table, int section) override;
    int heightForFooterInSection(TableView* table, int section) override;

    // Gives the grid the page's categories (it must exist and they be in).
    void configureItemsCell();
    // Gives the banner above the table the page's banners, unless unchanged.
    void setHeaderViewActionAndData();

private:
    HomePageViewController* m_home;
    QJsonArray m_bannerShown; // what the banner was last given
    QPointer<HomeItemsCell> m_itemsCell;
    QPointer<HomeHeadlineCell> m_headlineCell;
    QPointer<HomeRecommendCell> m_recommendCell;
};
