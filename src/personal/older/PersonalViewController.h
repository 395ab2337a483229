#pragma once
#include <QJsonObject>
#include <QPointer>

#include "core/shell/TabRootViewController.h"
#include "platform/table/TableViewDataSource.h"

class KPRefreshAutoFooter;
class KPRefreshHeader;
class PersonalHeaderView;
class QPushButton;
class TableView;

// An earlier personal home ("我的"), kept complete though no screen opens
// it: the member's header and a menu of the personal centre's screens.
// The profile loads when the screen is built, on pull-down, and half a
// second after each "Login" or "RefreshInfo"; each load writes the member's
// two ids into the session.
class PersonalViewController : public TabRootViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit PersonalViewController(QWidget* parent = nullptr);

    QJsonObject infoDic() const { return m_infoDic; }
    QString commandCode() const { return m_commandCode; }
    TableView* tableView() const { return m_tableView; }
    PersonalHeaderView* headerView() const { return m_headerView; }
    QPushButton* settingButton() const { return m_settingButton; }
    KPRefreshHeader* refreshHeader() const { return m_refreshHeader; }

    // Pull-down: the profile again.
    void refreshData();
    // What a tap on a menu row opens.
    void didSelectRow(const IndexPath& indexPath);

    // TableViewDataSource
    int numberOfSections(TableView* table) override;
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;
    QWidget* viewForHeaderInSection(TableView* table, int section) override;
    int heightForHeaderInSection(TableView* table, int section) override;
    int heightForFooterInSection(TableView* table, int section) override;

protected:
    void viewDidLoad() override;

private:
    void requestProfile();
    void forgetMember();
    void endRefreshing();

    QJsonObject m_infoDic;
    QString m_commandCode;
    TableView* m_tableView = nullptr;
    QPointer<PersonalHeaderView> m_headerView;
    QPushButton* m_settingButton = nullptr;
    KPRefreshHeader* m_refreshHeader = nullptr;
    KPRefreshAutoFooter* m_refreshFooter = nullptr;
};
