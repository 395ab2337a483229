#pragma once
#include <QPointer>
#include <functional>

#include "core/shell/TabRootViewController.h"
#include "personal/MemberProfile.h"
#include "platform/table/TableViewDataSource.h"

#include "common/lists/KPRefreshHeader.h"
class PersonHeaderView;
class ShopRetry;
class QPushButton;
class TableView;

// The third tab: the member's header (avatar, name, level, coupons, the
// recommendation QR code), the order-state shortcuts, the grid of entries
// into the personal centre and the settings button. Every entry but the
// customer-service telephone needs a logged-in member and otherwise opens
// the login screen.
//
// The member profile is loaded when the tab is built, after every "Login"
// and "RefreshInfo", on pull-down, and on coming back while it has not
// loaded; each successful load writes the member's two ids into the session.
// A profile another screen loads shows here too. A session still waiting for
// the shop shows the member, not "未登录".
class MyInfoController : public TabRootViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit MyInfoController(QWidget* parent = nullptr);

    // The member's profile; empty until it comes, and emptied when the
    // session ends or another member logs in.
    MemberProfile infoDic() const { return m_infoDic; }
    // The recommendation code shown on the QR screen.
    QString commandCode() const { return m_commandCode; }

    TableView* myInfoTable() const { return m_myInfoTable; }
    PersonHeaderView* headerView() const { return m_headerView; }
    KPRefreshHeader* refreshHeader() const { return m_refreshHeader; }
    QPushButton* settingsButton() const { return m_settingsButton; }

    // Pull-down and the two notifications: the profile again, half a second later.
    void refreshHeaderView();

    // The entries. Each checks the login first (toLogin() when logged out),
    // then opens its screen.
    void qrSelect();
    void hdSelect();
    void orderSelect(int segment);
    void personSelect();
    void consumeSelect();
    void collectionSelect();
    void browseSelect();
    void evalSelect();
    void aboutSelect();
    void helpSelect();
    // The customer-service overlay; needs no login.
    void serviceSelect();
    // The settings button on the right of the bar.
    void rightBtnClick();

    // TableViewDataSource
    int numberOfSections(TableView* table) override;
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForHeaderInSection(TableView* table, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void createRightBtn();
    void updateInfo();
    void profileLoaded(const MemberProfile& profile);
    void forgetMember();
    void setHeaderViewData();
    void setBarSeeThrough(bool seeThrough);
    // Opens an entry for a logged-in member (a pending session asked first);
    // otherwise the login screen.
    void asMember(std::function<void()> open);
    void toLogin();
    void push(ViewController* screen);

    MemberProfile m_infoDic;
    QString m_commandCode;
    TableView* m_myInfoTable = nullptr;
    PersonHeaderView* m_headerView = nullptr;
    QPointer<KPRefreshHeader> m_refreshHeader;
    QPushButton* m_settingsButton = nullptr;
    bool m_loadingProfile = false;
    // The last load found the shop away: coming back asks again.
    bool m_profileUnanswered = false;
    ShopRetry* m_profileRetry = nullptr; // a profile unanswered is asked again on the back-off
};
