// "我的评价": the user's appraisals page by page, their rows, and the store
// a name opens.
#include "personal/PersonalFixture.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/lists/RXStarRatingView.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "personal/appraise/AppraiseCell.h"
#include "personal/appraise/AppraiseViewController.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/Window.h"
#include "stores/detail/StoreDetailViewController.h"

#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>

using shopserver::Reply;
using shopserver::ShopServer;
using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// Endpoint path that the fake shop server counts and records requests under; each wait below
// compares against its request count.
const QString kList = QStringLiteral("member/get_comment_list");

// Builds one appraisal row with store name "店" plus the id and a fixed time, text and mark. With
// photos of 0, attach is a JSON null rather than an empty array, so both shapes get exercised.
QJsonObject record(const QString& store, int photos)
{
    QJsonArray attach;
    for (int i = 0; i < photos; ++i)
        attach.append(QJsonObject{{"url", QStringLiteral("http://127.0.0.1:9/p%1.png").arg(i)}});
    return QJsonObject{{"store_id", store},
                       {"store_name", QStringLiteral("店") + store},
                       {"add_time", "2016-11-20 12:00"},
                       {"content", QStringLiteral("不错")},
                       {"mark_all", "4"},
                       {"attach", photos ? QJsonValue(attach) : QJsonValue()}};
}

// Builds a successful list reply of count photo-less records whose store ids run upward from
// first. For example, page(200, 4) yields stores 200 to 203, and page(0, 0) an empty data array.
Reply page(int first, int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(record(QString::number(first + i), 0));
    return Reply::json(QJsonObject{{"status", 1}, {"data", rows}});
}

class AppraiseListTest : public personaltest::PersonalTest {
protected:
    void SetUp() override
    {
        PersonalTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    // Takes the request count before pushing the screen, so the first wait passes only on the one
    // list request this push causes. The second wait makes sure the reply has reached the table
    // before the test reads it.
    AppraiseViewController* open()
    {
        const int before = server.requestCount(kList);
        auto* list = new AppraiseViewController;
        nav->pushViewController(list, false);
        EXPECT_TRUE(waitUntil([&] { return server.requestCount(kList) == before + 1; }));
        EXPECT_TRUE(waitUntil([&] { return settled() && !list->isLoading(); }));
        return list;
    }

    // expectedRequests is the running total of list requests, not a delta, so callers pass 2, 3,
    // 4... in order. The clock advance gives the refresh control time to fire its request.
    void pull(RefreshComponent* control, int expectedRequests)
    {
        control->beginRefreshing();
        clock().advance(0.5);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kList) == expectedRequests; }));
        // Answered and handed to the screen, which ends the refresh.
        ASSERT_TRUE(waitUntil([&] { return settled() && !control->isRefreshing(); }));
    }

};

TEST_F(AppraiseListTest, ListsTheUsersAppraisalsNewestFirst)
{
    AppraiseViewController* list = open();
    EXPECT_EQ(list->title(), QStringLiteral("我的评价"));
    // The first load asks for page 1 with ten rows per page.
    EXPECT_EQ(server.lastRequest(kList).param("p"), "1");
    EXPECT_EQ(server.lastRequest(kList).param("psize"), "10");
    // Four rows are what the demo server holds for the logged-in user.
    ASSERT_EQ(list->appraiseList().size(), 4);
    QStringList stores;
    for (const AppraisalRecord& r : list->appraiseList())
        stores << r.storeName();
    EXPECT_EQ(stores, (QStringList{QStringLiteral("粤香茶餐厅"), QStringLiteral("川味小馆"), QStringLiteral("潮汕牛肉火锅"),
                                   QStringLiteral("禾悦小厨")}));

    // Index path {section 0, row 1}: the second record, whose cell should carry its own name,
    // time, stars and two photos.
    auto* sichuan = qobject_cast<AppraiseCell*>(list->tableView()->cellForRow({0, 1}));
    ASSERT_NE(sichuan, nullptr);
    EXPECT_EQ(sichuan->shopNameButton()->text(), QStringLiteral("川味小馆"));
    EXPECT_EQ(sichuan->shopNameButton()->accessibleName(), QStringLiteral("川味小馆"));
    EXPECT_EQ(sichuan->timeLabel()->text(), "2016-11-21 20:16");
    EXPECT_FLOAT_EQ(sichuan->scroeStarView()->score(), 0.8f);
    EXPECT_EQ(sichuan->photoViews().size(), 2);
    auto* last = qobject_cast<AppraiseCell*>(list->tableView()->cellForRow({0, 3}));
    ASSERT_NE(last, nullptr);
    // A row without photos collapses its photo strip to zero height.
    EXPECT_EQ(last->scrollViewConstrainH(), 0);
    EXPECT_TRUE(last->photoViews().isEmpty());

    // The store name of the last row opens the last record's store.
    last->shopNameButton()->click();
    // Clicking the name pushes the store detail screen onto the navigation stack for the record's
    // store id.
    auto* detail = qobject_cast<StoreDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->storeId(), "59");
    // The detail screen fetches its store on its own; a filled-in name shows that the fetch
    // completed.
    EXPECT_TRUE(waitUntil([&] { return !detail->storeDetailInfoDict().storeName().isEmpty(); }));
}

TEST_F(AppraiseListTest, RowsShowWhatTheRecordHolds)
{
    // One cell is reused for every case, so each case also checks that nothing from the previous
    // record lingers.
    AppraiseCell cell;
    cell.resize(375, 200);
    struct Case {
        const char* name;
        QJsonObject record;
        int photos;
        int strip;
    };
    QJsonObject nulls{{"store_id", "9"}, {"store_name", QJsonValue()}, {"add_time", QJsonValue()},
                      {"content", QJsonValue()}, {"mark_all", "3.5"}, {"attach", QJsonValue()}};
    // EmptyAttach has no store_id, time, content or mark at all, and an empty attach array instead
    // of null.
    const Case cases[] = {
        {"ThreePhotos", record("51", 3), 3, 80},
        {"NullsAreEmpty", nulls, 0, 0},
        {"EmptyAttach", QJsonObject{{"store_name", "x"}, {"attach", QJsonArray()}}, 0, 0},
        {"OnePhoto", record("52", 1), 1, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As a reused row: whatever the last record was, this one shows alone.
        cell.prepareForReuse();
        cell.setData(AppraisalRecord(c.record));
        EXPECT_EQ(cell.photoViews().size(), c.photos);
        EXPECT_EQ(cell.scrollViewConstrainH(), c.strip);
        for (int i = 0; i < c.photos; ++i)
            EXPECT_EQ(cell.photoViews().at(i)->geometry(), QRect(15 + 90 * i, 0, 80, 80));
        const AppraisalRecord r(c.record);
        EXPECT_EQ(cell.shopNameButton()->text(), r.storeName());
        EXPECT_EQ(cell.contentLabel()->text(), r.content());
        EXPECT_EQ(cell.timeLabel()->text(), r.addTime());
        // The comparison record holds only the same content, so text height cancels out. Any
        // photos add exactly 88 to the row height, and none add nothing.
        EXPECT_EQ(AppraiseCell::heightFor(r, 375) - AppraiseCell::heightFor(AppraisalRecord(QJsonObject{{"content", r.content()}}), 375),
                  c.photos ? 88 : 0);
    }
    // Sets the null record again after OnePhoto to check the stars and name apart from the loop.
    cell.setData(AppraisalRecord(nulls));
    // The mark_all of "3.5" is expected to show as a star fraction of 0.7.
    EXPECT_FLOAT_EQ(cell.scroeStarView()->score(), 0.7f);
    EXPECT_TRUE(cell.shopNameButton()->text().isEmpty());
}

// A pull-up that fails leaves the page number alone: the next one asks again.
TEST_F(AppraiseListTest, AFailedPullUpSkipsNoPage)
{
    // A full first page of ten lets the footer ask for more.
    server.scriptOnce(kList, page(100, 10));
    AppraiseViewController* list = open();
    ASSERT_EQ(list->appraiseList().size(), 10);

    server.scriptOnce(kList, Reply::json(QJsonObject{{"status", 0}, {"msg", "busy"}}));
    // The second request asks for page 2 and fails; the list keeps its ten rows and currentPage
    // stays 1.
    pull(list->refreshFooter(), 2);
    EXPECT_EQ(server.lastRequest(kList).param("p"), "2");
    EXPECT_EQ(list->appraiseList().size(), 10);
    EXPECT_EQ(list->currentPage(), 1);

    // The retry asks for page 2 again, and its four rows are appended after the first ten,
    // starting with store 200 at index 10.
    server.scriptOnce(kList, page(200, 4));
    pull(list->refreshFooter(), 3);
    EXPECT_EQ(server.lastRequest(kList).param("p"), "2");
    EXPECT_EQ(list->appraiseList().size(), 14);
    EXPECT_EQ(list->tableView()->numberOfRows(0), 14);
    EXPECT_EQ(list->appraiseList().at(10).storeId(), "200");

    // The end: an empty page adds nothing and the footer stays usable.
    server.scriptOnce(kList, page(0, 0));
    pull(list->refreshFooter(), 4);
    EXPECT_EQ(server.lastRequest(kList).param("p"), "3");
    EXPECT_EQ(list->appraiseList().size(), 14);
    EXPECT_NE(list->refreshFooter()->state(), RefreshComponent::State::NoMoreData);

    // Pull-down: page 1 alone again.
    server.scriptOnce(kList, page(300, 2));
    // A pull-down asks for page 1 and replaces the whole list rather than appending to it.
    pull(list->refreshHeader(), 5);
    EXPECT_EQ(server.lastRequest(kList).param("p"), "1");
    EXPECT_EQ(list->appraiseList().size(), 2);
    EXPECT_EQ(list->currentPage(), 1);
}

} // namespace
