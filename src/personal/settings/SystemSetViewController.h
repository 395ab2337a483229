#pragma once
#include <QList>

#include "core/shell/BaseViewController.h"
#include "personal/settings/SystemSetCell.h"
#include "platform/table/TableViewDataSource.h"

class CustomButton;
class TableView;

// Settings: system messages, the cache size with its clearing, the current
// version and the password change, then the log-out button. Opened from the
// me tab for a logged-in user.
class SystemSetViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    enum RowIndex { MessagesRow = 0, CacheRow = 1, VersionRow = 2, PasswordRow = 3 };

    explicit SystemSetViewController(QWidget* parent = nullptr);

    TableView* tableView() const { return m_tableView; }
    CustomButton* exitButton() const { return m_exitButton; }
    QList<SystemSetCell::Row> titleArray() const { return m_titleArray; }

    // A tap on a row, by its index.
    void didSelectRow(int row);
    // The log-out button.
    void exitButtonClicked();

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void initialize();
    void setupParameters();
    QWidget* makeExitFooter();
    void requestExitNowAccount();
    void askToClearCache();
    void switchChanged(bool on);

    TableView* m_tableView = nullptr;
    CustomButton* m_exitButton = nullptr;
    QList<SystemSetCell::Row> m_titleArray;
};
