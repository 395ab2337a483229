#pragma once
#include <QJsonObject>
#include <QPointer>

#include "core/shell/BaseViewController.h"
#include "personal/MemberProfile.h"
#include "platform/table/TableViewDataSource.h"

class QLabel;
class TableView;

// "我的DOD": the user's DOD balance (from the member profile) and the
// server's explanation of DOD. Both requests go out at once when the screen
// loads; the balance shows once both have answered, whichever came first.
class MyDODViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit MyDODViewController(QWidget* parent = nullptr);

    TableView* tableView() const { return m_tableView; }
    QLabel* dodLabel() const { return m_dodLabel; }
    // The member profile, empty until it came.
    MemberProfile dictInfos() const { return m_dictInfos; }
    // The "data" of the DOD reply, empty until it came with status 1.
    QJsonObject dodDic() const { return m_dodDic; }

    // TableViewDataSource: one row, the explanation.
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void initialize();
    void requestDOD();
    void showBalance();

    TableView* m_tableView = nullptr;
    QLabel* m_dodLabel = nullptr;
    MemberProfile m_dictInfos;
    QJsonObject m_dodDic;
    bool m_hasProfile = false;
    bool m_dodAnswered = false;
};
