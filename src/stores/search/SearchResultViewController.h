/*
 * Declares the search-result list screen. The caller sets the store array and then pushes the
 * screen, and the screen acts as the data source of its own table.
 */
#pragma once
#include <QJsonArray>

#include "core/shell/BaseViewController.h"
#include "platform/table/TableViewDataSource.h"

class TableView;

// The stores a search found ("搜索结果"); a row opens the store.
class SearchResultViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    // Feeds both setRowHeight and heightForRow, so the fixed row height and the reported height
    // always match.
    static constexpr int kRowHeight = 100;

    explicit SearchResultViewController(QWidget* parent = nullptr);
    ~SearchResultViewController() override;

    // Does not reload the table, so set the array before the view loads. A later change only shows
    // after reloadData.
    void setSearchResultArray(const QJsonArray& stores) { m_searchResultArray = stores; }
    const QJsonArray& searchResultArray() const { return m_searchResultArray; }
    TableView* tableView() const { return m_tableView; }

    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    QJsonArray m_searchResultArray;
    TableView* m_tableView = nullptr;
};
