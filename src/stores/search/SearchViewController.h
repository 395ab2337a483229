#pragma once
#include <QJsonArray>
#include <QPointer>
#include <QString>

#include "core/shell/BaseViewController.h"
#include "platform/table/TableViewDataSource.h"

class QLineEdit;
class TableView;

// Store search by name within one city: a search field in the bar; the
// return key asks the server and a result opens the result list. The opener
// sets the city id before the push. Only the first page of a result is
// asked for.
class SearchViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit SearchViewController(QWidget* parent = nullptr);
    ~SearchViewController() override;

    void setCurrentCityId(const QString& cityId) { m_currentCityId = cityId; }
    QString currentCityId() const { return m_currentCityId; }

    QLineEdit* searchField() const { return m_searchField; }
    TableView* tableView() const { return m_tableView; }
    // Hot keywords, once their loader has run.
    const QJsonArray& titleArray() const { return m_titleArray; }

    // The return key: searches the field's text.
    void textFieldShouldReturn();
    // Loads the hot keywords into an empty header; no screen starts it.
    void loadHotKeywords();

    // TableViewDataSource: the table stays empty.
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void initNavigationBar();
    void pushResults(const QJsonArray& stores);

    QString m_currentCityId;
    QLineEdit* m_searchField = nullptr;
    TableView* m_tableView = nullptr;
    QJsonArray m_titleArray;
};
