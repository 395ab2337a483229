/*
 * Exercises the home screen's views: navigation bar, store row, category grid, banner header,
 * headline ticker and recommendation cell. Each view is placed in one phone-sized window that the
 * fixture builds before every test. Tests feed views entries parsed from JSON, as a reply would
 * give them, then check texts, pictures, geometry and the callbacks that taps fire. Timed
 * scrolling is driven by advancing the AppTest clock instead of waiting. Remote pictures are local
 * files whose loads are awaited until RemoteImageLoader has nothing pending, and pictures are
 * compared pixel for pixel against Images::named.
 */
#include "support/TestSupport.h"

#include "common/lists/RXStarRatingView.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/CycleBannerView.h"
#include "platform/ui/Images.h"
#include "stores/home/HomeHeadlineCell.h"
#include "stores/home/HomeItem.h"
#include "stores/home/HomeItemsCell.h"
#include "stores/home/HomeNavigationBar.h"
#include "stores/home/HomePageCell.h"
#include "stores/home/HomePageHeaderView.h"
#include "stores/home/HomeRecommendCell.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QVariantAnimation>

using testsupport::AppTest;

namespace {

// Every test gets a fresh shown window 375 wide, so layouts derived from the parent's width are
// the same from run to run.
class HomeViewsTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base setup runs before any widget is made, so what it prepares is in place for the
        // window and the views.
        AppTest::SetUp();
        window = new QWidget;
        // Later expectations are computed against this width, e.g. bars 375 wide and a banner of
        // 375 by 188.
        window->resize(375, 667);
        window->show();
    }

    template <typename T>
    T* add(T* view)
    {
        // Reparenting makes the window the view's Qt parent and lays it out at the test width; the
        // same pointer is returned so a test can write add(new X) in one expression.
        view->setParent(window);
        view->show();
        return view;
    }

    QWidget* window = nullptr;
};

// Entries as the gateway hands them over: parsed from reply JSON.
QVariantList entries(const char* json)
{
    // Text that is not valid JSON or not an array yields an empty list here.
    return QJsonDocument::fromJson(json).toVariant().toList();
}

QVariantMap entry(const char* json)
{
    // JSON null values become null QVariants in the map, which is how the cases with null keys
    // reach the views.
    return QJsonDocument::fromJson(json).toVariant().toMap();
}

// The named picture, at the size it is shown (placeholders are drawn at
// their view's size).
bool shows(const QPixmap& shown, const QString& imageName)
{
    // The expected picture is rendered at the shown pixmap's device-independent size, so a
    // placeholder scaled to its view still matches; an unknown name gives a null expected image
    // and counts as no match, so two null images never pass.
    const QPixmap expected = Images::named(imageName, shown.deviceIndependentSize().toSize());
    return !expected.isNull() && shown.toImage() == expected.toImage();
}

QColor textColor(const QLabel* label)
{
    // WindowText is the palette role a QLabel paints its text with, so this is the colour actually
    // shown.
    return label->palette().color(QPalette::WindowText);
}

QStringList tileTitles(const HomeItemsCell* cell)
{
    // Only visible tiles are listed, in tile order, so the list length equals the number of shown
    // tiles.
    QStringList titles;
    for (int i = 0; i < HomeItemsCell::kItemCount; ++i)
        if (!cell->item(i)->isHidden())
            titles << cell->item(i)->titleLabel()->text();
    return titles;
}

QVariantList categories(int count)
{
    QVariantList list;
    // Ids start at "100" and names are numbered from 0, e.g. categories(3) gives ids 100, 101 and
    // 102.
    for (int i = 0; i < count; ++i)
        list << QVariantMap{{"cate_id", QString::number(100 + i)}, {"cate_name", QStringLiteral("分类%1").arg(i)}};
    return list;
}

} // namespace

TEST_F(HomeViewsTest, BarSwitchesBetweenSeeThroughAndOpaqueLooks)
{
    auto* bar = add(new HomeNavigationBar);
    bar->setGeometry(0, 0, 375, 64);
    QStringList told;
    QObject::connect(bar, &HomeNavigationBar::transparentChanged, [&](const QString& v) { told << v; });

    // See-through uses the "_w" variants of the arrow, search and scan pictures and white text;
    // the pressed scan picture is the same in both looks, and the bottom line is hidden only when
    // see-through.
    auto expectLook = [&](bool seeThrough, const char* when) {
        SCOPED_TRACE(when);
        const QString suffix = seeThrough ? "_w" : "";
        EXPECT_TRUE(shows(bar->arrowImageView()->image(), "home_jian" + suffix));
        EXPECT_TRUE(shows(bar->searchImageView()->image(), "home_sou" + suffix));
        EXPECT_TRUE(shows(bar->scanButton()->image(), "home_ma" + suffix));
        EXPECT_TRUE(shows(bar->scanButton()->highlightedImage(), "home_ma_s"));
        EXPECT_EQ(bar->searchBox()->boxColor(),
                  seeThrough ? QColor(239, 239, 239, 128) : QColor(255, 255, 255, 128));
        const QColor text = seeThrough ? QColor(Qt::white) : QColor(34, 34, 34);
        EXPECT_EQ(textColor(bar->cityLabel()), text);
        EXPECT_EQ(textColor(bar->placeholderLabel()), text);
        EXPECT_EQ(bar->bottomLine()->isHidden(), seeThrough);
    };

    // A fresh bar starts as "yes", the see-through look.
    EXPECT_EQ(bar->transparent(), "yes");
    expectLook(true, "fresh bar");

    const struct {
        const char* value;
        bool seeThrough;
    } steps[] = {{"no", false}, {"no", false}, {"maybe", false}, {"yes", true}, {"", true}, {"no", false}};
    for (const auto& step : steps) {
        bar->setTransparent(step.value);
        EXPECT_EQ(bar->transparent(), step.value);
        expectLook(step.seeThrough, step.value);
    }
    // The repeated "no" is not told again.
    EXPECT_EQ(told, (QStringList{"no", "maybe", "yes", "", "no"}));

    // The screen paints the background; the controls stay in the bottom 44 points.
    bar->setBgColor(QColor(255, 255, 255, 128));
    // The bar is 64 tall, so a bottom() of 63 means each control ends on the bar's last row.
    EXPECT_EQ(bar->bgColor(), QColor(255, 255, 255, 128));
    for (QWidget* control : {static_cast<QWidget*>(bar->cityArea()), static_cast<QWidget*>(bar->scanButton())})
        EXPECT_EQ(control->geometry().bottom(), 63);
    // Right edge 374 puts the scan button flush with the 375-wide bar; its width is a 20 picture
    // plus 30 of padding.
    EXPECT_EQ(bar->scanButton()->geometry().right(), 374);
    EXPECT_EQ(bar->scanButton()->width(), 20 + 30);
    // The search box sits 15 after the city area and ends 5 before the scan button, so it takes
    // the space between them.
    EXPECT_EQ(bar->searchBox()->x(), bar->cityArea()->geometry().right() + 1 + 15);
    EXPECT_EQ(bar->searchBox()->geometry().right() + 1, bar->scanButton()->x() - 5);
}

TEST_F(HomeViewsTest, BarShowsTheCityNameAndRunsItsCallbacks)
{
    auto* bar = add(new HomeNavigationBar);
    bar->setGeometry(0, 0, 375, 64);
    // A fresh bar shows this default city before any name is set.
    EXPECT_EQ(bar->cityName(), "深圳市");
    EXPECT_EQ(bar->cityLabel()->text(), "深圳市");
    EXPECT_EQ(bar->cityArea()->accessibleName(), "深圳市");
    EXPECT_EQ(bar->searchBox()->accessibleName(), "搜索商家");
    EXPECT_EQ(bar->scanButton()->accessibleName(), "扫一扫");

    // Taps before the screen has set callbacks do nothing.
    QTest::mouseClick(bar->cityArea(), Qt::LeftButton);
    QTest::mouseClick(bar->searchBox(), Qt::LeftButton);
    QTest::mouseClick(bar->scanButton(), Qt::LeftButton);

    QStringList taps;
    // The setter names are used as they are spelled.
    bar->setCityBolck([&] { taps << "city"; });
    bar->setSearchBlock([&] { taps << "search"; });
    bar->setScanBlock([&] { taps << "scan"; });
    // A tap on the placeholder text is a tap on the box.
    QTest::mouseClick(bar->cityArea(), Qt::LeftButton);
    QTest::mouseClick(bar->searchBox(), Qt::LeftButton, {}, bar->placeholderLabel()->geometry().center());
    QTest::mouseClick(bar->scanButton(), Qt::LeftButton);
    EXPECT_EQ(taps, (QStringList{"city", "search", "scan"}));

    // Kept to check that clearing the name shrinks the city area.
    const int shenzhenWidth = bar->cityArea()->width();
    bar->setCityName("北京市");
    EXPECT_EQ(bar->cityLabel()->text(), "北京市");
    EXPECT_EQ(bar->cityArea()->accessibleName(), "北京市");

    // No saved city: nothing shown, and the box moves in beside the arrow.
    bar->setCityName(QString());
    EXPECT_EQ(bar->cityName(), "");
    // A null name is stored as an empty, non-null string, and the area keeps a non-empty
    // accessible name.
    EXPECT_FALSE(bar->cityName().isNull());
    EXPECT_EQ(bar->cityLabel()->text(), "");
    EXPECT_FALSE(bar->cityArea()->accessibleName().isEmpty());
    EXPECT_LT(bar->cityArea()->width(), shenzhenWidth);
    EXPECT_EQ(bar->searchBox()->x(), bar->cityArea()->geometry().right() + 1 + 15);

    // A long name is cut at the tail; the label never grows past 56.
    bar->setCityName("克孜勒苏柯尔克孜自治州");
    EXPECT_LE(bar->cityLabel()->width(), 56);
    // The ellipsis character marks the cut, while cityName() still returns the whole name.
    EXPECT_TRUE(bar->cityLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(bar->cityName(), "克孜勒苏柯尔克孜自治州");
}

TEST_F(HomeViewsTest, StoreRowShortensTheAddressAndWritesTheDiscount)
{
    auto* cell = add(new HomePageCell);
    // The picture keeps a 750 by 420 ratio at full width: 375 * 420 / 750 = 210, plus 70 for the
    // text rows, gives 280.
    EXPECT_DOUBLE_EQ(HomePageCell::height(), 375.0 * 420 / 750 + 70);

    const struct {
        const char* json;
        const char* name;
        const char* address;
        const char* discount;
        float score;
    } cases[] = {
        {R"({"store_name":"老街茶楼","address":"南山区科技园","store_disvalue":8.5,"mark_all":4})",
         "老街茶楼", "南山区科技园", "8.5折", 0.8f},
        {R"({"store_name":"A","address":"南山区科技园","store_disvalue":"9","mark_all":"3.5"})", "A",
         "南山区科技园", "9折", 0.7f},
        {R"({"address":"景田北路景田市场旁12号","store_disvalue":"9.50"})", "", "景田北路景田市场旁12号", "9.50折", 0.0f},
        // Missing or null keys leave empty texts and no stars.
        {R"({})", "", "", "", 0.0f},
        {R"({"store_name":null,"address":null,"store_disvalue":null,"mark_all":null})", "", "", "", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // One cell refilled over and over, as the table reuses it.
        cell->setInfoDic(entry(c.json));
        EXPECT_EQ(cell->storeNameLabel()->text(), c.name);
        EXPECT_EQ(cell->addressLabel()->text(), c.address);
        EXPECT_EQ(cell->discountLabel()->text(), c.discount);
        EXPECT_FLOAT_EQ(cell->starView()->score(), c.score);
        EXPECT_FALSE(cell->starView()->isMove());
        // No case has a store_logo, so the picture stays on the placeholder after every refill.
        EXPECT_TRUE(shows(cell->pictureImageView()->image(), "defaultStore"));
    }
}

// The given city is removed only when it opens the address or directly follows a leading province;
// an address that is only the city becomes empty, and an empty city leaves the address whole.
TEST(HomePageCellAddress, OnlyALeadingCityNameGoes)
{
    const struct {
        const char* address;
        const char* city;
        const char* shown;
    } cases[] = {
        {"深圳市南山区科技园", "深圳市", "南山区科技园"},
        {"广东省深圳市福田区市民中心", "深圳市", "福田区市民中心"},
        {"深圳市", "深圳市", ""},
        // A 市 inside a street or market name is not a city.
        {"景田北路景田市场旁12号", "深圳市", "景田北路景田市场旁12号"},
        {"市民中心B区", "深圳市", "市民中心B区"},
        // Another city's name stays: it says where the store is.
        {"广州市荔湾区上下九路108号", "深圳市", "广州市荔湾区上下九路108号"},
        {"深圳市福田区", "", "深圳市福田区"},
        {"", "深圳市", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(HomePageCell::shortAddress(QString::fromUtf8(c.address), QString::fromUtf8(c.city)),
                  QString::fromUtf8(c.shown));
    }
}

TEST_F(HomeViewsTest, StoreRowLoadsTheLogo)
{
    // The logo is written under the test's home directory and handed over as a file URL, so the
    // loader reads it without a network.
    const QString path = home() + "/logo.png";
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(path));

    auto* cell = add(new HomePageCell);
    QVariantMap store{{"store_logo", QUrl::fromLocalFile(path).toString()}};
    cell->setInfoDic(store);
    ASSERT_TRUE(testsupport::waitUntil([&] { return RemoteImageLoader::instance().pendingCount() == 0; }));
    // A green first pixel proves the loaded logo replaced the placeholder.
    EXPECT_EQ(cell->pictureImageView()->image().toImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(HomeViewsTest, CategoryGridShowsAsManyTilesAsTheReplyHasCategories)
{
    auto* cell = add(new HomeItemsCell);
    // 375 * 332 / 750 = 166 for the tiles, plus 32, gives 198.
    EXPECT_DOUBLE_EQ(HomeItemsCell::height(), 375.0 * 332 / 750 + 32);

    // A fresh grid: the eight built-in categories, which do nothing when tapped.
    const QStringList builtIn{"餐饮", "休闲娱乐", "生活服务", "酒店", "购物", "充值", "票务", "旅游"};
    EXPECT_EQ(tileTitles(cell), builtIn);
    for (int i = 0; i < 8; ++i) {
        HomeItem* tile = cell->item(i);
        // Built-in tiles carry tags 10 to 17 in order.
        EXPECT_EQ(tile->property("tag").toInt(), 10 + i);
        EXPECT_EQ(tile->accessibleName(), builtIn[i]);
        EXPECT_FALSE(tile->hasClickBlock());
        EXPECT_FALSE(tile->itemImageView()->image().isNull()) << "icon of " << i;
    }
    const double x = 375.0 / 4, h = x * 166 / 187;
    // Four columns of 375 / 4 = 93.75 and tiles 93.75 * 166 / 187 ≈ 83.2 high: tile 5 is row 2,
    // column 1, so x = 94, y = round(83.2 + 21) = 104, width = round(187.5) - 94 = 94 and height =
    // 83.
    EXPECT_EQ(cell->item(5)->geometry(), QRect(qRound(x), qRound(h + 9 + 12), qRound(2 * x) - qRound(x), qRound(h)));
    // No callback is set yet, so this tap must do nothing.
    QTest::mouseClick(cell->item(0), Qt::LeftButton);

    QStringList taps;
    cell->setClickBolck([&](const QString& id, const QString& name) { taps << id + ":" + name; });

    // One reused cell given lists of several lengths in turn.
    const struct {
        int entries;
        int tiles;
    } steps[] = {{3, 3}, {8, 8}, {12, 8}, {0, 0}, {5, 5}, {8, 8}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.entries);
        cell->setInfoArray(categories(step.entries));
        EXPECT_EQ(cell->visibleItemCount(), step.tiles);
        QStringList expected;
        for (int i = 0; i < step.tiles; ++i)
            expected << QStringLiteral("分类%1").arg(i);
        EXPECT_EQ(tileTitles(cell), expected);
        // Tiles are shown from the first one on, without gaps.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(cell->item(i)->isHidden(), i >= step.tiles);
    }

    // The last tile, back after a shorter list, reports its new category.
    QTest::mouseClick(cell->item(7), Qt::LeftButton);
    QTest::mouseClick(cell->item(0), Qt::LeftButton);
    // Tile 7 was refilled by the last eight-entry list, so it reports id 107.
    EXPECT_EQ(taps, (QStringList{"107:分类7", "100:分类0"}));

    // Missing keys: empty title and id, no icon.
    cell->setInfoArray(entries(R"([{"pic":null}])"));
    EXPECT_EQ(cell->visibleItemCount(), 1);
    EXPECT_EQ(cell->item(0)->titleLabel()->text(), "");
    EXPECT_TRUE(cell->item(0)->itemImageView()->image().isNull());
    QTest::mouseClick(cell->item(0), Qt::LeftButton);
    // With no id or name the callback still fires, with two empty strings.
    EXPECT_EQ(taps.last(), ":");
}

TEST_F(HomeViewsTest, TileHighlightsWhilePressedAndIgnoresAReleaseOutside)
{
    auto* cell = add(new HomeItemsCell);
    int taps = 0;
    cell->setClickBolck([&](const QString&, const QString&) { ++taps; });
    cell->setInfoArray(categories(1));
    HomeItem* tile = cell->item(0);
    // A press inside highlights the tile; the release at x = -30 lies outside it, so the highlight
    // goes and no tap is reported, while a full click inside reports exactly one.
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(tile->bgImagView()->isHighlighted());
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(-30, 10));
    EXPECT_FALSE(tile->bgImagView()->isHighlighted());
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(HomeViewsTest, BannerMovesOnEveryThreeSecondsAndReportsTheTappedPicture)
{
    auto* header = add(new HomePageHeaderView);
    // The header is half the width tall (375 / 2 = 187.5); the banner rounds this up to 188.
    EXPECT_DOUBLE_EQ(HomePageHeaderView::height(), 187.5);
    CycleBannerView* banner = header->bannerView();
    EXPECT_EQ(banner->geometry(), QRect(0, 0, 375, 188));

    QList<int> taps;
    header->setClickBlock([&](int index) { taps << index; });
    // The second entry has no picture: it keeps its place with the placeholder.
    header->setInfoArray(entries(R"([{"thumb":"http://127.0.0.1:9/a.png","url":"u0"},{"url":"u1"},
                                     {"thumb":"http://127.0.0.1:9/c.png"}])"));
    // A missing thumb becomes an empty string, so indexes still match the entries.
    EXPECT_EQ(banner->imageURLStringsGroup(),
              (QStringList{"http://127.0.0.1:9/a.png", "", "http://127.0.0.1:9/c.png"}));
    EXPECT_TRUE(shows(static_cast<ImageView*>(banner->itemView(1))->image(), "defaultBanner"));
    EXPECT_TRUE(banner->isPageControlShown());

    const struct {
        double advance;
        int index;
    } steps[] = {{2.9, 0}, {0.1, 1}, {3.0, 2}, {3.0, 0}, {6.0, 2}};
    for (const auto& step : steps) {
        clock().advance(step.advance);
        EXPECT_EQ(banner->currentIndex(), step.index) << "at " << clock().now();
        QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(100, 50));
    }
    EXPECT_EQ(taps, (QList<int>{0, 1, 2, 0, 2}));

    // A swipe moves one picture and starts the 3 seconds again.
    clock().advance(1.0);
    // A leftward drag from x 300 to x 200 moves from picture 2 on to 0, wrapping, and is not
    // counted as a tap.
    QTest::mousePress(banner, Qt::LeftButton, {}, QPoint(300, 50));
    QTest::mouseRelease(banner, Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_EQ(banner->currentIndex(), 0);
    EXPECT_EQ(taps.size(), 5);
    // The 3 seconds restart from the swipe, so 2.5 s later it has not moved and 0.5 s more brings
    // picture 1.
    clock().advance(2.5);
    EXPECT_EQ(banner->currentIndex(), 0);
    clock().advance(0.5);
    EXPECT_EQ(banner->currentIndex(), 1);

    // One picture does not move and shows no dots.
    header->setInfoArray(entries(R"([{"thumb":"http://127.0.0.1:9/only.png"}])"));
    EXPECT_EQ(banner->currentIndex(), 0);
    // One picture stops the timer, and nine seconds leave it on index 0.
    EXPECT_FALSE(banner->isAutoScrolling());
    EXPECT_FALSE(banner->isPageControlShown());
    clock().advance(9.0);
    EXPECT_EQ(banner->currentIndex(), 0);
}

TEST_F(HomeViewsTest, BannerStopsWithItsView)
{
    auto* header = add(new HomePageHeaderView);
    header->setInfoArray(entries(R"([{"thumb":"a"},{"thumb":"b"}])"));
    EXPECT_TRUE(header->bannerView()->isAutoScrolling());
    delete header;
    clock().advance(10);
    // No clock entry may remain after the header is deleted, so the banner's timer goes with its
    // view.
    EXPECT_EQ(clock().pendingCount(), 0);
}

TEST_F(HomeViewsTest, HeadlineTickerMovesUpEveryThreeSecondsAndReportsTheHeadlineShown)
{
    auto* cell = add(new HomeHeadlineCell);
    cell->resize(375, 38);
    // One headline per 38-high row fills the whole cell.
    EXPECT_DOUBLE_EQ(HomeHeadlineCell::height(), 38);
    EXPECT_EQ(cell->index(), 0);
    // No callback yet: a tap does nothing.
    cell->button()->click();

    QList<int> taps;
    cell->setClickBlock([&](int index) { taps << index; });
    cell->setInfoArray(entries(R"([{"title":"一"},{"title":"二"},{"url":"x"},{"title":"四"}])"));
    CycleBannerView* ticker = cell->headlineView();
    EXPECT_TRUE(ticker->onlyDisplayText());
    EXPECT_EQ(ticker->scrollDirection(), CycleBannerView::ScrollDirection::Vertical);
    EXPECT_EQ(ticker->autoScrollTimeInterval(), 3.0);
    EXPECT_EQ(ticker->titleLabelHeight(), 38);
    EXPECT_FALSE(ticker->isPageControlShown());
    // The entry without a title keeps its place as an empty headline, so indexes still match the
    // reply.
    EXPECT_EQ(ticker->titlesGroup(), (QStringList{"一", "二", "", "四"}));
    EXPECT_EQ(static_cast<QLabel*>(ticker->itemView(1))->text(), "二");

    const struct {
        double advance;
        int index;
    } steps[] = {{2.9, 0}, {0.1, 1}, {3.0, 2}, {3.0, 3}, {3.0, 0}};
    for (const auto& step : steps) {
        clock().advance(step.advance);
        EXPECT_EQ(cell->index(), step.index) << "at " << clock().now();
        EXPECT_EQ(ticker->currentIndex(), step.index);
        QTest::mouseClick(cell->button(), Qt::LeftButton);
    }
    EXPECT_EQ(taps, (QList<int>{0, 1, 2, 3, 0}));

    // Refilled on a reload: the headline shown stays while the list still has it...
    clock().advance(6.0);
    // Six more seconds from 0 move two headlines, to index 2.
    EXPECT_EQ(cell->index(), 2);
    cell->setInfoArray(entries(R"([{"title":"甲"},{"title":"乙"},{"title":"丙"}])"));
    // Index 2 still exists in three entries, so the ticker is not reset.
    EXPECT_EQ(cell->index(), 2);
    // ...and a shorter list brings the ticker and the index back to the first.
    cell->setInfoArray(entries(R"([{"title":"only"}])"));
    EXPECT_EQ(cell->index(), 0);
    QTest::mouseClick(cell->button(), Qt::LeftButton);
    EXPECT_EQ(taps.last(), 0);
    // A single headline does not scroll, so the index stays 0.
    clock().advance(9.0);
    EXPECT_EQ(cell->index(), 0);
}

TEST_F(HomeViewsTest, RecommendationPicturesFillInOrderWithPlaceholdersAfterTheList)
{
    const QString path = home() + "/rec.png";
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path));

    auto* cell = add(new HomeRecommendCell);
    // Half the 375 width, like the banner header.
    EXPECT_DOUBLE_EQ(HomeRecommendCell::height(), 187.5);
    ImageView* views[] = {cell->imageView1(), cell->imageView2(), cell->imageView3()};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(views[i]->property("tag").toInt(), i);
    // No callback yet: a tap does nothing.
    QTest::mouseClick(views[0], Qt::LeftButton);

    QList<int> taps;
    cell->setClickBlock([&](int index) { taps << index; });
    QVariantList list{QVariantMap{{"img", QUrl::fromLocalFile(path).toString()}, {"url", "u"}}};
    cell->setInfoArray(list);
    // The first place gets the file picture; the places past the one-entry list get placeholders.
    ASSERT_TRUE(testsupport::waitUntil([&] { return RemoteImageLoader::instance().pendingCount() == 0; }));
    EXPECT_EQ(views[0]->image().toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(shows(views[1]->image(), "placehold2"));
    EXPECT_TRUE(shows(views[2]->image(), "placehold2"));

    // The empty places still report their tags; the screen ignores them.
    for (ImageView* view : views)
        QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(taps, (QList<int>{0, 1, 2}));

    // An entry without a picture shows the placeholder of its place.
    cell->setInfoArray(entries(R"([{"url":"a"},{"img":null}])"));
    // Places use different placeholders: the first shows placehold1, the second placehold2.
    EXPECT_TRUE(shows(views[0]->image(), "placehold1"));
    EXPECT_TRUE(shows(views[1]->image(), "placehold2"));
}

TEST_F(HomeViewsTest, TilesBannersAndRecommendationsArePressedByAScreenReader)
{
    auto* header = add(new HomePageHeaderView);
    auto* grid = add(new HomeItemsCell);
    auto* recommend = add(new HomeRecommendCell);
    // The header is 187.5 tall and the grid 198, so y 200 and y 420 keep the three views from
    // overlapping.
    grid->move(0, 200);
    recommend->move(0, 420);
    QStringList taps;
    header->setClickBlock([&](int index) { taps << QStringLiteral("banner %1").arg(index); });
    header->setInfoArray(entries(R"([{"thumb":"a.png"},{"thumb":"b.png"},{"thumb":"c.png"}])"));
    grid->setClickBolck([&](const QString& id, const QString&) { taps << QStringLiteral("category ") + id; });
    grid->setInfoArray(categories(4));
    // No recommendation list is set, yet its places are still offered and pressed.
    recommend->setClickBlock([&](int index) { taps << QStringLiteral("recommend %1").arg(index); });

    const struct {
        const char* name;
        const char* tap;
    } cases[] = {
        // The banner shows its first picture; only that one is on screen.
        {"热门活动1", "banner 0"},
        {"分类2", "category 102"},
        {"热门推荐1", "recommend 0"},
        {"热门推荐3", "recommend 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        taps.clear();
        ASSERT_TRUE(testsupport::pressAccessible(window, QString::fromUtf8(c.name), QAccessible::Button));
        EXPECT_EQ(taps, QStringList{QString::fromUtf8(c.tap)});
    }
    // Pictures of the banner off screen are not offered.
    EXPECT_FALSE(testsupport::findAccessible(window, QStringLiteral("热门活动2")));
    // The slide is animated, so the second picture is not yet the one on screen.
    header->bannerView()->scrollToIndex(1);
    // The slide is only drawn: end it.
    for (QVariantAnimation* slide : header->bannerView()->findChildren<QVariantAnimation*>())
        slide->setCurrentTime(slide->totalDuration());
    taps.clear();
    ASSERT_TRUE(testsupport::pressAccessible(window, QStringLiteral("热门活动2"), QAccessible::Button));
    EXPECT_EQ(taps, QStringList{QStringLiteral("banner 1")});
}
