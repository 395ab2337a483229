#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/shell/BaseViewController.h"
#include "platform/table/TableViewDataSource.h"
#include "stores/appraise/StoreAppraisalRows.h"
#include "stores/detail/StoreDetailHeaderView.h"
#include "stores/detail/StoreDetailInfo.h"
#include "stores/detail/StoreDetailSectionView.h"

class CustomButton;
class ReloadView;
class LocationService;
class ShopRetry;
class QPushButton;
class TableView;

// One store: its picture, name, score, discount, address, hours, discount
// notice and latest appraisals, with four actions: favourite, call, the way
// to the store, and buy (enter a bill here, for a logged-in customer at a
// store that takes bills). The caller sets the store id before the push.
class StoreDetailViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    // The bottom buttons, told apart by their tag.
    enum BottomTag { CallTag = 1, ServiceTag = 2, BuyTag = 3 };

    explicit StoreDetailViewController(QWidget* parent = nullptr);

    void setStoreId(const QString& storeId) { m_storeId = storeId; }
    QString storeId() const { return m_storeId; }
    // The title until the store has come.
    void setStoreName(const QString& storeName) { m_storeName = storeName; }
    QString storeName() const { return m_storeName; }
    // Where the opener's list measured from; not used here.
    void setLatitude(const QString& latitude) { m_latitude = latitude; }
    QString latitude() const { return m_latitude; }
    void setLongitude(const QString& longitude) { m_longitude = longitude; }
    QString longitude() const { return m_longitude; }

    TableView* tableView() const { return m_tableView; }
    CustomButton* phoneButton() const { return m_phoneButton; }
    CustomButton* serviceButton() const { return m_serviceButton; }
    CustomButton* payButton() const { return m_payButton; }
    QPushButton* collectButton() const { return m_collectButton; }
    // "nav_collect" or "nav_noCollect".
    QString collectImageName() const { return m_collectImageName; }

    // Null until the store has come.
    StoreDetailInfo storeDetailInfoDict() const { return m_storeDetailInfoDict; }
    // The store, for the map; empty until it has come.
    QList<StoreDetailInfo> storeList() const { return m_storeList; }
    int commentNum() const { return m_commentNum; }
    // Per appraisal shown, "1" when it has a store reply, else "0".
    QStringList hadReplyArray() const { return m_hadReplyArray; }
    // True once the store said it takes bills.
    bool canOrder() const { return m_canOrder; }

    // The section heads the table shows now (null before the first layout).
    StoreDetailHeaderView* headerView() const { return m_headerView; }
    StoreDetailSectionView* sectionView() const { return m_sectionView; }

    // The favourite button.
    void navigationRightButtonClick();
    // Call, customer service or buy, by the sender's tag.
    void bottomButtonClicked(CustomButton* sender);
    // The header's way-to-the-store button: a location fix, then the map
    // centred on the store.
    void naviToStoreButtonClicked();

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
    // Coming back to a store that could not load (or whose status check had
    // no answer, or whose heart is not known) asks again.
    void viewWillAppear(bool animated) override;

private:
    void initNavigation();
    void initialize();
    void buildBottomBar();
    // `quiet`: no overlay and no tip, for what the page asks on its own.
    void requestStoreDetail(std::function<void()> completion, bool quiet = false);
    // The heart as the shop holds it, once a toggle has been asked for.
    void rereadCollect(bool quiet = false);
    // The heart's state is lost (a toggle without an answer) or found again.
    void setCollectUnknown(bool unknown);
    void detailShown();
    // `finished` after any answer or failure.
    void checkStoreStatus(std::function<void()> finished = {});
    void showStoreInvalid();
    void requestCollectStore();
    void sortData();
    void setCollectImage(const QString& name);
    void setupNeedLoginAlertView();
    void buy();
    void buyAsMember();
    // Runs the action for a logged-in member; a guest gets the must-log-in prompt.
    void asMember(std::function<void()> action);
    void pushLogin();
    void pushBillEntry();
    void creatMapView();

    QString m_storeId;
    QString m_storeName;
    QString m_latitude;
    QString m_longitude;

    TableView* m_tableView = nullptr;
    CustomButton* m_phoneButton = nullptr;
    CustomButton* m_serviceButton = nullptr;
    CustomButton* m_payButton = nullptr;
    QPushButton* m_collectButton = nullptr;
    QString m_collectImageName;
    QPointer<StoreDetailHeaderView> m_headerView;
    QPointer<StoreDetailSectionView> m_sectionView;

    StoreDetailInfo m_storeDetailInfoDict;
    QList<StoreDetailInfo> m_storeList;
    int m_commentNum = 0;
    QStringList m_hadReplyArray;
    bool m_canOrder = false;
    bool m_collecting = false; // a favourite toggle awaits its answer
    // A toggle had no answer and no re-read has told the heart since: a tap
    // now could undo what the shop did.
    bool m_collectUnknown = false;
    // Re-reads the heart while it is not known, until the shop answers.
    ShopRetry* m_collectRetry = nullptr;
    int m_detailOut = 0;       // detail requests awaiting their answer
    bool m_statusOut = false;  // so does the status check
    bool m_statusUnanswered = false; // the last status check had no answer
    // Over the table while the store could not load.
    ReloadView* m_reloadView = nullptr;
    StoreAppraisalRows m_appraisalRows;
    // Only while a fix for the map is awaited.
    QPointer<LocationService> m_locationService;
};
