#pragma once
#include <QList>
#include <QPointer>

#include "platform/table/TableViewDataSource.h"
#include "platform/ui/ViewController.h"
#include "stores/city/ZQCity.h"

class TableView;
class ZQSearchResultControllerDelegate;

// The city picker's search results: the cities whose name, pinyin or
// initials contain the search text, in list order.
class ZQCityPickerSearchResultController : public ViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit ZQCityPickerSearchResultController(QWidget* parent = nullptr);
    ~ZQCityPickerSearchResultController() override;

    void setSearchResultDelegate(ZQSearchResultControllerDelegate* delegate) { m_delegate = delegate; }
    void setCityData(const QList<ZQCity>& cityData) { m_cityData = cityData; }

    // Plain, case-sensitive substring tests on the name, then the pinyin,
    // then the initials; an empty text matches nothing.
    static bool matches(const ZQCity& city, const QString& text);
    void updateSearchResultsForSearchText(const QString& text);

    const QList<ZQCity>& data() const { return m_data; }
    TableView* tableView() const { return m_tableView; }

    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ZQSearchResultControllerDelegate* m_delegate = nullptr;
    QList<ZQCity> m_cityData;
    QList<ZQCity> m_data;
    TableView* m_tableView = nullptr;
};
