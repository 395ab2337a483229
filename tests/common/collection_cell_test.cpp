/*
 * Checks how CollectionCell fills one list row from a record map and a type code, reading back
 * what the row shows through a Shown snapshot. The fixture sets the API base, so relative store
 * logos gain a full address, and it waits for image requests to drain on teardown. Records are
 * built from storeRecord and changed key by key. An invalid QVariant removes a key, while the null
 * QVariant keeps the key present but empty. Type 2 takes the store layout, 1 takes the
 * collected-item layout, and other codes leave the row as it was.
 */
#include "common/lists/CollectionCell.h"
#include "platform/ui/Images.h"
#include "common/lists/RXStarRatingView.h"
#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/TextLayout.h"
#include "support/TestSupport.h"

#include <QLabel>

namespace {

// Base address that relative store logo paths are joined to; the tests build expected logo
// addresses by appending to it.
const QString kBase = QStringLiteral("http://127.0.0.1:1/shop/");

// What a row shows, to compare fills as a whole.
struct Shown {
    QString name;
    QString picture; // the address asked for; empty for the placeholder
    bool placeholder;
    float score;
    QString address;
    QString distance;
    QString discount;
    bool discountShown;

    // Defaulted memberwise equality, so one EXPECT_EQ compares every visible part of a row.
    friend bool operator==(const Shown&, const Shown&) = default;
    // gtest prints through this on a failed comparison, with the fields in order and separated by
    // bars.
    friend std::ostream& operator<<(std::ostream& os, const Shown& s)
    {
        return os << "{" << s.name.toStdString() << " | " << s.picture.toStdString() << " | placeholder "
                  << s.placeholder << " | " << s.score << " | " << s.address.toStdString() << " | "
                  << s.distance.toStdString() << " | " << s.discount.toStdString() << " | shown "
                  << s.discountShown << "}";
    }
};

// Reads the row back. The picture is the address RemoteImageLoader was asked to fetch for the
// icon. The placeholder flag compares pixmap cache keys with the named default store image, so it
// holds only while that same pixmap data is displayed.
Shown shown(CollectionCell* cell)
{
    const QPixmap placeholder = Images::named(QStringLiteral("defaultStore"));
    return Shown{cell->shopNameLabel()->text(),
                 RemoteImageLoader::imageURL(cell->shopIcon()).toString(),
                 cell->shopIcon()->image().cacheKey() == placeholder.cacheKey(),
                 cell->scoreStarView()->score(),
                 cell->addressLabel()->text(),
                 cell->distanceLabel()->text(),
                 cell->discountLabel()->text(),
                 !cell->discountLabel()->isHidden()};
}

// A valid QVariant holding nullptr, unlike QVariant(). The with helpers keep it in the map, so the
// cell sees the key present with a null value.
const QVariant null = QVariant::fromValue(nullptr);

// A complete store record with every key the store layout reads; mark, distance and discount are
// strings here, and one case swaps in numbers.
QVariantMap storeRecord()
{
    return {{"store_name", "禾悦坊旗舰店"},
            {"store_logo", "data/files/store_7/logo.png"},
            {"mark_all", "3.5"},
            {"distance", "1.2km"},
            {"store_disvalue", "8.5"},
            {"address", "人民路 18 号"}};
}

class CollectionCellTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Config::instance().setApiBase(kBase);
        // A fresh cell for each test, sized 375 by 90 before any fill.
        cell = new CollectionCell;
        cell->resize(375, 90);
    }
    void TearDown() override
    {
        // Fills start image requests that outlive the test body; waiting until none is pending
        // keeps them from finishing during the next test or after the app fixture is torn down.
        testsupport::waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }
    CollectionCell* cell = nullptr;
};

} // namespace

TEST_F(CollectionCellTest, StoreRecordFillsTheRow)
{
    // Returns a copy of m with key set to v, or with key removed when v is invalid, so QVariant()
    // models a missing field and null a present-but-null one.
    auto with = [](QVariantMap m, const QString& key, const QVariant& v) {
        if (v.isValid())
            m[key] = v;
        else
            m.remove(key);
        return m;
    };
    const QString logo = kBase + "data/files/store_7/logo.png";
    const QString huge(1 << 20, QChar(0x5E97));
    // Expected cut text: kRowTextLimit copies of the same character followed by one ellipsis
    // character.
    const QString rowOfHuge = QString(TextLayout::kRowTextLimit, QChar(0x5E97)) + QChar(0x2026);
    struct Case {
        const char* name;
        QVariantMap data;
        Shown expected;
    };
    // The expected scores equal the mark over five, capped at 1: 3.5 gives 0.7 and 6 gives 1.0.
    // Every case expects the placeholder image still showing; the picture field holds just the
    // address requested. In the last case the discount suffix follows the cut text.
    const std::vector<Case> cases = {
        {"relative logo after the base address", storeRecord(),
         {"禾悦坊旗舰店", logo, true, 0.7f, "人民路 18 号", "1.2km", "8.5折", true}},
        {"full logo address as is", with(storeRecord(), "store_logo", "http://img.example/a.png"),
         {"禾悦坊旗舰店", "http://img.example/a.png", true, 0.7f, "人民路 18 号", "1.2km", "8.5折", true}},
        {"numbers as the server sends them",
         with(with(with(storeRecord(), "mark_all", 6), "store_disvalue", 9.5), "distance", 350),
         {"禾悦坊旗舰店", logo, true, 1.0f, "人民路 18 号", "350", "9.5折", true}},
        {"no logo shows the placeholder", with(storeRecord(), "store_logo", QVariant()),
         {"禾悦坊旗舰店", "", true, 0.7f, "人民路 18 号", "1.2km", "8.5折", true}},
        {"no mark shows no stars", with(storeRecord(), "mark_all", QVariant()),
         {"禾悦坊旗舰店", logo, true, 0.0f, "人民路 18 号", "1.2km", "8.5折", true}},
        {"no discount shows no text", with(storeRecord(), "store_disvalue", null),
         {"禾悦坊旗舰店", logo, true, 0.7f, "人民路 18 号", "1.2km", "", true}},
        // Laying out a megabyte held the list for seconds; a row shows a line's worth.
        {"megabyte texts show a row's worth",
         with(with(with(with(storeRecord(), "store_name", huge), "address", huge), "distance", huge), "store_disvalue", huge),
         {rowOfHuge, logo, true, 0.7f, rowOfHuge, rowOfHuge, rowOfHuge + "折", true}},
    };
    // Cases run in turn on the same cell with no reset between them, and each expectation is
    // absolute, not relative to the previous fill.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 2 selects the store-record layout.
        cell->setData(c.data, 2);
        EXPECT_EQ(shown(cell), c.expected);
    }
}

TEST_F(CollectionCellTest, AScreenReaderHearsTheNameThenDiscountStarsAndAddress)
{
    // A store record without a mark, to check that the stars part is dropped from the description
    // rather than read as zero.
    QVariantMap noMark = storeRecord();
    noMark.remove("mark_all");
    // A collected item uses item_name and whole_address and carries no discount.
    QVariantMap collected{{"item_name", "湘里人家"}, {"mark_all", "4"}, {"whole_address", "福中路28号"}};
    const struct {
        const char* name;
        QVariantMap data;
        int type;
        QString description;
    } cases[] = {
        {"store", storeRecord(), CollectionCell::StoreRecord, QStringLiteral("8.5折，3.5星，人民路 18 号")},
        {"no stars without a mark", noMark, CollectionCell::StoreRecord, QStringLiteral("8.5折，人民路 18 号")},
        // A favourite shows no discount, so none is heard.
        {"favourite", collected, CollectionCell::CollectedItem, QStringLiteral("4星，福中路28号")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // prepareForReuse runs before each fill and once more at the end, where it must leave an
        // empty description.
        cell->prepareForReuse();
        cell->setData(c.data, c.type);
        // The name comes from the name key of the record's layout; this lookup relies on
        // StoreRecord being type 2.
        EXPECT_EQ(cell->accessibleName(), c.data.value(c.type == 2 ? "store_name" : "item_name").toString());
        // The description joins the discount, the mark as sent with its star suffix, and the
        // address, using a full-width comma. A missing part leaves no separator behind. The mark
        // heard is the raw 3.5, not the 0.7 the star view holds.
        EXPECT_EQ(cell->accessibleDescription(), c.description);
    }
    cell->prepareForReuse();
    EXPECT_EQ(cell->accessibleDescription(), QString());
}

TEST_F(CollectionCellTest, NullStoreLogoKeepsThePictureItHad)
{
    // The picture a row already shows stays when the next record's logo is null.
    QPixmap earlier(3, 3);
    earlier.fill(Qt::red);
    cell->setData(storeRecord(), 2);
    // A distinct red pixmap set directly on the icon; its cache key shows whether the next fill
    // replaced it.
    cell->shopIcon()->setImage(earlier);
    QVariantMap next = storeRecord();
    next["store_logo"] = null;
    next["store_name"] = "第二家";
    cell->setData(next, 2);
    EXPECT_EQ(cell->shopNameLabel()->text(), QStringLiteral("第二家"));
    EXPECT_EQ(cell->shopIcon()->image().cacheKey(), earlier.cacheKey());
    // After the null-logo fill, the requested address still reads as the first record's logo.
    EXPECT_EQ(RemoteImageLoader::imageURL(cell->shopIcon()).toString(), kBase + "data/files/store_7/logo.png");
}

TEST_F(CollectionCellTest, CollectedItemFillsTheRowAndHidesTheDiscount)
{
    const QVariantMap item{{"item_name", "收藏的店"},
                           {"item_pic", "uploads/item.png"},
                           {"mark_all", 4},
                           {"whole_address", "江苏省 南京市 中山路 1 号"},
                           {"distance", "800m"}};
    // Same remove-or-set rule as in the first test, but always starting from item.
    auto with = [&item](const QString& key, const QVariant& v) {
        QVariantMap m = item;
        if (v.isValid())
            m[key] = v;
        else
            m.remove(key);
        return m;
    };
    // Null address and distance together, a case the single-key helper cannot build.
    QVariantMap nullPlace = item;
    nullPlace["whole_address"] = null;
    nullPlace["distance"] = null;
    // Each case fills a row that showed a store record before.
    const Shown store{"禾悦坊旗舰店", kBase + "data/files/store_7/logo.png", true, 0.7f, "人民路 18 号", "1.2km",
                      "8.5折", true};
    struct Case {
        const char* name;
        QVariantMap data;
        Shown expected;
    };
    // Null values keep what the store fill left: name, picture address, mark 0.7, address and
    // distance. Missing keys empty the field or show no stars. The item picture address is not
    // joined to the base, unlike the store logo. The discount text stays from the store fill but
    // is hidden.
    const std::vector<Case> cases = {
        {"whole item; the picture address is used as given", item,
         {"收藏的店", "uploads/item.png", true, 0.8f, "江苏省 南京市 中山路 1 号", "800m", "8.5折", false}},
        {"null name kept", with("item_name", null),
         {"禾悦坊旗舰店", "uploads/item.png", true, 0.8f, "江苏省 南京市 中山路 1 号", "800m", "8.5折", false}},
        {"missing name emptied", with("item_name", QVariant()),
         {"", "uploads/item.png", true, 0.8f, "江苏省 南京市 中山路 1 号", "800m", "8.5折", false}},
        {"null picture kept", with("item_pic", null),
         {"收藏的店", store.picture, true, 0.8f, "江苏省 南京市 中山路 1 号", "800m", "8.5折", false}},
        {"missing picture is the placeholder", with("item_pic", QVariant()),
         {"收藏的店", "", true, 0.8f, "江苏省 南京市 中山路 1 号", "800m", "8.5折", false}},
        {"null mark kept", with("mark_all", null),
         {"收藏的店", "uploads/item.png", true, 0.7f, "江苏省 南京市 中山路 1 号", "800m", "8.5折", false}},
        {"missing mark shows no stars", with("mark_all", QVariant()),
         {"收藏的店", "uploads/item.png", true, 0.0f, "江苏省 南京市 中山路 1 号", "800m", "8.5折", false}},
        {"null address and distance kept", nullPlace,
         {"收藏的店", "uploads/item.png", true, 0.8f, "人民路 18 号", "1.2km", "8.5折", false}},
        {"missing address emptied", with("whole_address", QVariant()),
         {"收藏的店", "uploads/item.png", true, 0.8f, "", "800m", "8.5折", false}},
        {"a megabyte name shows a row's worth", with("item_name", QString(1 << 20, QChar(0x5E97))),
         {QString(TextLayout::kRowTextLimit, QChar(0x5E97)) + QChar(0x2026), "uploads/item.png", true, 0.8f,
          "江苏省 南京市 中山路 1 号", "800m", "8.5折", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the same store state before each case; ASSERT stops the loop if that baseline
        // ever differs, since every later expectation rests on it.
        cell->setData(storeRecord(), 2);
        ASSERT_EQ(shown(cell), store);
        // Type 1 selects the collected-item layout.
        cell->setData(c.data, 1);
        EXPECT_EQ(shown(cell), c.expected);
    }
}

TEST_F(CollectionCellTest, OtherTypesLeaveTheRowAlone)
{
    cell->setData(storeRecord(), 2);
    const Shown before = shown(cell);
    // Codes on either side of 1 and 2, plus a negative one. Each fill mixes keys of both layouts,
    // and the row must still equal the store snapshot.
    for (int type : {0, 3, -1}) {
        SCOPED_TRACE(type);
        cell->setData(QVariantMap{{"store_name", "x"}, {"item_name", "y"}, {"mark_all", 1}}, type);
        EXPECT_EQ(shown(cell), before);
    }
}

TEST_F(CollectionCellTest, DistanceCanBeHidden)
{
    // false hides the distance label and true shows it again; nothing else about the row is
    // checked.
    cell->setDistanceWithBOOL(false);
    EXPECT_TRUE(cell->distanceLabel()->isHidden());
    cell->setDistanceWithBOOL(true);
    EXPECT_FALSE(cell->distanceLabel()->isHidden());
}
