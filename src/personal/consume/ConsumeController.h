#pragma once
#include <QPointer>
#include <QVariantMap>

#include "core/shell/BaseViewController.h"
#include "common/controls/showError.h"
#include "platform/table/TableViewDataSource.h"

class ConsumeHeaderView;
class TableView;

// The consumption records: a header with the DOD figures and the rows of
// the user's own and the fans' consumption, under the notice "此功能即将开通"
// whose button closes the screen. The records' loader is there for the day
// the feature opens; nothing calls it yet.
class ConsumeController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit ConsumeController(QWidget* parent = nullptr);

    TableView* ConsumeTableView() const { return m_consumeTableView; }
    ConsumeHeaderView* headerView() const { return m_headerView; }
    showError* notice() const { return m_notice; }
    QVariantMap infoDic() const { return m_infoDic; }

    // Loads the consumption summary, then fills the header and the rows;
    // `done` runs after that, on any answer or failure.
    void getConsumeInfo(std::function<void()> done = {});
    // Pops the screen.
    void CloseView();

    // TableViewDataSource: two sections of one row.
    int numberOfSections(TableView* table) override;
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForHeaderInSection(TableView* table, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void getError();
    void setHeaderViewData();

    TableView* m_consumeTableView = nullptr;
    ConsumeHeaderView* m_headerView = nullptr;
    QPointer<showError> m_notice;
    QVariantMap m_infoDic;
};
