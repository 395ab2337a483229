#pragma once
#include <QList>

#include "core/shell/BaseViewController.h"
#include "personal/MemberProfile.h"
#include "personal/profile/ProfileRow.h"
#include "platform/table/TableViewDataSource.h"

class TableView;

// "我的资料": the member's profile in eight read-only lines, built from the
// profile the opener hands over and again from every profile loaded later.
// "编辑" opens the editor on that profile; while there is none, it loads it
// first (tipping when that fails) and opens the editor once it has come.
class PersonalInfoViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit PersonalInfoViewController(QWidget* parent = nullptr);

    // Set before the push.
    void setDataInfo(const MemberProfile& profile) { m_dataInfo = profile; }
    MemberProfile dataInfo() const { return m_dataInfo; }

    TableView* tableView() const { return m_tableView; }
    QList<ProfileRow> personalInfoArray() const { return m_personalInfoArray; }

    // The "编辑" button.
    void editButtonClicked();

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void buildRows();
    void openEditor();
    void headerImageUpdated(const QString& portrait);

    MemberProfile m_dataInfo;
    TableView* m_tableView = nullptr;
    QList<ProfileRow> m_personalInfoArray;
};
