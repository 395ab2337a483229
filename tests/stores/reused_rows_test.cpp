// Rows of the real lists, handed out again by the list view for other
// records: a reused row shows only the record it is given, never what its
// previous record left (a picture, a discount, thumbnails, a checked mark).
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/lists/CollectionCell.h"
#include "personal/pay/PayMoneyCell.h"
#include "common/lists/RXStarRatingView.h"
#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "stores/appraise/StoreAppraisal.h"
#include "stores/appraise/StoreAppraisalCell.h"
#include "stores/appraise/StoreAppraisalRows.h"
#include "stores/appraise/StoreDetailAppraiseCell.h"
#include "stores/home/HomePageCell.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <functional>

using shopserver::Reply;
using namespace testsupport;

namespace {

// Compares the shown picture with the named placeholder pixel by pixel, as QImage, so two equal
// pictures from different sources still match.
bool showsPlaceholder(const ImageView* view)
{
    return view->image().toImage() == Images::named(QStringLiteral("defaultStore")).toImage();
}

// One record per row; rows made the way every list screen makes them.
template <class Cell>
class OneKindRows : public TableViewDataSource {
public:
    // One record per row; the section is ignored and the row number indexes here directly.
    std::vector<QVariantMap> records;
    // Called for new and reused widgets alike, so the cell must clear whatever its last record
    // set.
    std::function<void(Cell*, const QVariantMap&)> fill;
    int height = 300;

    int numberOfRows(TableView*, int) override { return int(records.size()); }
    QWidget* cellForRow(TableView* table, const IndexPath& ip) override
    {
        // Answers a widget the table has set aside, or null when none is free; a new one gets the
        // identifier so it can be reused later.
        auto* cell = static_cast<Cell*>(table->dequeueReusableCell(QStringLiteral("row")));
        if (!cell) {
            cell = new Cell;
            cell->setReuseIdentifier(QStringLiteral("row"));
        }
        fill(cell, records[size_t(ip.row)]);
        return cell;
    }
    int heightForRow(TableView*, const IndexPath&) override { return height; }
};

class ReusedRowsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(startShopServer(server));
        window = showKeyWindow();
        table = new TableView(window);
        table->setGeometry(0, 0, 375, 600);
        table->show();
    }
    void TearDown() override
    {
        // Sends held replies and waits for the image loader to drain, so no picture arrives after
        // the table is gone.
        server.releaseAll();
        waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }

    // Scrolls far enough that the first row's widget shows row `row` now;
    // answers that widget.
    QWidget* reuseFirstRowFor(int row)
    {
        // A QPointer, so a deleted widget shows as null instead of dangling.
        QPointer<QWidget> first = table->cellForRow({0, 0});
        scrollToRow(table, {0, row});
        // Row 0 has no widget now, yet the old widget is still alive: it was kept for reuse.
        EXPECT_FALSE(table->cellForRow({0, 0}));
        EXPECT_TRUE(first);
        return first;
    }

    shopserver::ShopServer server;
    QWidget* window = nullptr;
    TableView* table = nullptr;
};

} // namespace

TEST_F(ReusedRowsTest, AStoreRowShowsOnlyItsOwnStore)
{
    // The first store's picture is slow; the far one has no picture and no discount.
    const QString lateLogo = Config::instance().apiBase() + QStringLiteral("images/store_51.png");
    QByteArray png;
    {
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    // The picture is held until releaseAll, so it arrives only after the rows have moved on.
    server.script(QStringLiteral("/images/store_51.png"), Reply::raw(png, "image/png").held());
    OneKindRows<HomePageCell> rows;
    rows.fill = [](HomePageCell* cell, const QVariantMap& record) { cell->setInfoDic(record); };
    rows.height = 280;
    for (int i = 0; i < 30; ++i)
        rows.records.push_back({{"store_name", QStringLiteral("店%1").arg(i)},
                                {"store_logo", lateLogo},
                                {"store_disvalue", "8.5"},
                                {"mark_all", 4},
                                {"address", QStringLiteral("福华三路%1号").arg(i)}});
    // Row 20 has no logo, discount or mark; everything it shows must come from its own record.
    rows.records[20] = {{"store_name", QStringLiteral("无图店")}, {"address", QStringLiteral("深南大道1号")}};
    table->setDataSource(&rows);
    table->reloadData();
    // At least one row asked for the held picture before the scroll.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() >= 1; }));

    // Whichever widget shows the far row shows it alone.
    scrollToRow(table, {0, 20});
    auto* cell = qobject_cast<HomePageCell*>(table->cellForRow({0, 20}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->storeNameLabel()->text(), QStringLiteral("无图店"));
    EXPECT_EQ(cell->discountLabel()->text(), QString()) << "no discount, no text";
    EXPECT_TRUE(showsPlaceholder(cell->pictureImageView())) << "no logo, the placeholder";
    // With no mark_all the stars read 0.
    EXPECT_FLOAT_EQ(cell->starView()->score(), 0.0f);
    EXPECT_EQ(cell->accessibleName(), QStringLiteral("无图店"));

    // The pictures asked for the first rows come late: rows that show other
    // stores now keep what they show.
    server.releaseAll();
    waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
    // The late reply for row 0 does not reach the widget now showing row 20.
    EXPECT_TRUE(showsPlaceholder(cell->pictureImageView()));
    // The rows still showing that picture's store got it.
    table->scrollToTop();
    auto* top = qobject_cast<HomePageCell*>(table->cellForRow({0, 0}));
    ASSERT_TRUE(top);
    // Back on row 0, the freshly filled widget shows the red picture.
    EXPECT_EQ(top->pictureImageView()->image().toImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ReusedRowsTest, AnAppraisalRowLosesThePhotosAndTextsOfTheLastOne)
{
    // Two photos on every record, so any widget reused for row 30 held two thumbnails before.
    QJsonArray attach{QJsonObject{{"url", "http://127.0.0.1:1/a.png"}}, QJsonObject{{"url", "http://127.0.0.1:1/b.png"}}};
    OneKindRows<StoreDetailAppraiseCell> rows;
    rows.fill = [](StoreDetailAppraiseCell* cell, const QVariantMap& record) {
        cell->setData(StoreAppraisal(QJsonObject::fromVariantMap(record)));
    };
    for (int i = 0; i < 40; ++i)
        rows.records.push_back(QJsonObject{{"user_name", QStringLiteral("用户%1").arg(i)},
                                           {"content", QStringLiteral("好吃")},
                                           {"mark_all", 5},
                                           {"attach", attach}}
                                   .toVariantMap());
    // Row 30 has only content: no name, no mark, no photos.
    rows.records[30] = QJsonObject{{"content", QStringLiteral("一般")}}.toVariantMap();
    table->setDataSource(&rows);
    table->reloadData();
    auto* first = qobject_cast<StoreDetailAppraiseCell*>(table->cellForRow({0, 0}));
    ASSERT_TRUE(first);
    // The first widget shows both photos, so an empty list on row 30 shows they were cleared.
    EXPECT_EQ(first->thumbnails().size(), 2);

    scrollToRow(table, {0, 30});
    auto* cell = qobject_cast<StoreDetailAppraiseCell*>(table->cellForRow({0, 30}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->thumbnails().isEmpty());
    EXPECT_TRUE(cell->imageScrollView()->isHidden());
    EXPECT_EQ(cell->appraiseNameLabel()->text(), QString());
    EXPECT_EQ(cell->contentLabel()->text(), QStringLiteral("一般"));
    EXPECT_FLOAT_EQ(cell->scroeStarView()->score(), 0.0f);
}

TEST_F(ReusedRowsTest, AppraisalHeightsFromTheRecordMatchTheRowsLayout)
{
    // Texts of every length, with and without photos and replies.
    const QString longText = QStringLiteral("环境干净，服务员很热情，上菜速度快，价格实惠，朋友聚会的好地方。").repeated(4);
    const struct {
        const char* name;
        QString content;
        int photos;
        QString reply;
    } cases[] = {
        {"empty", QString(), 0, QString()},
        {"one line", QStringLiteral("不错"), 0, QString()},
        {"long with photos", longText, 3, QString()},
        {"reply", QStringLiteral("不错"), 0, QStringLiteral("谢谢")},
        {"long reply", longText, 1, longText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray attach;
        for (int i = 0; i < c.photos; ++i)
            attach.append(QJsonObject{{"url", QStringLiteral("http://127.0.0.1:1/%1.png").arg(i)}});
        QJsonObject record{{"content", c.content}, {"attach", attach}};
        if (!c.reply.isEmpty())
            record.insert("reply", QJsonArray{QJsonObject{{"content", c.reply}}});
        // The record alone must predict the height its laid-out row needs.
        const StoreAppraisal appraisal(record);
        for (int width : {320, 375, 414}) {
            // The table's width is set before the cell is made, and three phone widths are tried.
            table->resize(width, 600);
            StoreAppraisalCell* cell = StoreAppraisalRows::cell(table, appraisal);
            // The height counted from the record must equal the height the cell's layout needs at
            // that width.
            EXPECT_EQ(StoreAppraisalCell::heightFor(appraisal, width), cell->fittingHeight(width)) << width;
            StoreAppraisalRows heights;
            // The row source must give the table that same height.
            EXPECT_EQ(heights.height(table, 0, appraisal), cell->fittingHeight(width)) << width;
            // Made by StoreAppraisalRows::cell outside a data source, the cell is deleted by the
            // test itself.
            delete cell;
        }
    }
}

TEST_F(ReusedRowsTest, ARouteRowReusedIsUncheckedAndNamedAfterItsNewRoute)
{
    // Tested without a table: prepareForReuse is called by hand.
    PayMoneyCell cell;
    cell.setCellNum(2);
    cell.setChosen(true);
    EXPECT_TRUE(Accessibility::isChecked(&cell));
    // Clears the checked mark, the highlight, the route name and the accessible name.
    cell.prepareForReuse();
    EXPECT_FALSE(Accessibility::isChecked(&cell));
    EXPECT_FALSE(cell.selectedImageView()->isHighlighted());
    EXPECT_TRUE(cell.payWayNameLabel()->text().isEmpty());
    EXPECT_TRUE(cell.accessibleName().isEmpty());
    // A new route number names the row after that route only.
    cell.setCellNum(0);
    EXPECT_EQ(cell.accessibleName(), QStringLiteral("银行卡支付"));
}

TEST_F(ReusedRowsTest, AStoreListRowReusedForANullLogoShowsThePlaceholder)
{
    // On one row a null logo keeps the picture shown; a row handed out
    // again starts blank, so it cannot keep another store's picture.
    OneKindRows<CollectionCell> rows;
    rows.fill = [](CollectionCell* cell, const QVariantMap& record) { cell->setData(record, CollectionCell::StoreRecord); };
    rows.height = 90;
    QPixmap earlier(3, 3);
    earlier.fill(Qt::red);
    for (int i = 0; i < 40; ++i)
        rows.records.push_back({{"store_name", QStringLiteral("店%1").arg(i)}, {"store_disvalue", "9"}, {"store_logo", QVariant()}});
    table->setDataSource(&rows);
    table->reloadData();
    auto* first = qobject_cast<CollectionCell*>(table->cellForRow({0, 0}));
    ASSERT_TRUE(first);
    // Set by hand on row 0, as if its picture had already come.
    first->shopIcon()->setImage(earlier); // as if its picture had come

    QWidget* reused = reuseFirstRowFor(35);
    bool found = false;
    // Finds which visible row the old widget of row 0 now shows, and checks its name and
    // placeholder.
    for (const IndexPath& ip : table->indexPathsForVisibleRows()) {
        if (table->cellForRow(ip) != reused)
            continue;
        found = true;
        auto* cell = static_cast<CollectionCell*>(reused);
        EXPECT_EQ(cell->shopNameLabel()->text(), QStringLiteral("店%1").arg(ip.row));
        EXPECT_TRUE(showsPlaceholder(cell->shopIcon()));
    }
    // Fails if no visible row uses that widget, so the checks above cannot pass without running.
    EXPECT_TRUE(found) << "the first row's widget was not reused";
}
