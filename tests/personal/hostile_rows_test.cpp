// What the personal centre's rows show of a hostile shop's texts: each a
// row's or a paragraph's worth, however large the reply. Laying out a
// megabyte held the app for seconds, again at every repaint.
#include "support/TestSupport.h"

#include "core/helpers/Money.h"
#include "personal/MemberProfile.h"
#include "personal/appraise/AppraisalRecord.h"
#include "personal/appraise/AppraiseCell.h"
#include "personal/dod/MyDODCell.h"
#include "personal/help/HelpCenterCell.h"
#include "personal/order/OrderDetailCell.h"
#include "personal/order/OrderListCell.h"
#include "personal/pay/PayTableViewCell.h"
#include "personal/settings/SystemMessage.h"
#include "personal/settings/SystemMessageCell.h"
#include "platform/ui/TextLayout.h"

#include <QLabel>

using testsupport::AppTest;

namespace {
class HostileRowsTest : public AppTest {};
} // namespace

TEST_F(HostileRowsTest, MegabyteTextsShowARowOrAParagraphsWorth)
{
    // 1 << 20 gives 1,048,576 copies of a single character. Every text field below is filled with
    // this string, so no field is short enough to pass only by chance.
    const QString huge(1 << 20, QChar(0x6D88));
    // Every text of the order is the megabyte string except order_id and the numeric status. This
    // covers the store name, the time and all four amounts, so each label of the card is tested at
    // once.
    const QJsonObject order{{"order_id", "1"}, {"seller_name", huge}, {"add_time", huge}, {"goods_amount", huge},
                            {"norebate", huge}, {"pay_amount", huge}, {"dod", huge}, {"status", 20}};
    OrderListCell orderCell;
    // The cell is laid out at a 375 width and its own fixed height before the record is set, so
    // its labels see a realistic size.
    orderCell.resize(375, OrderListCell::kHeight);
    orderCell.setRecord(OrderListItem(order));

    SystemMessageCell messageCell;
    messageCell.loadData(SystemMessage::fromValue(QJsonObject{{"content", huge}, {"add_time", huge}}), 0);

    // MemberProfile is not a widget. Its getters are checked directly, because they are what every
    // screen showing the profile reads.
    const MemberProfile profile(QJsonObject{{"nickname", huge}, {"phone_mob", huge}, {"email", huge},
                                            {"level_name", huge}, {"gender", huge}, {"birthday", huge},
                                            {"address", huge}, {"addressAreas", huge}, {"dod", huge},
                                            {"consume_coupon", huge}});

    // The appraisal's store name is checked on the record itself. Its time and text are checked on
    // the cell's labels.
    const AppraisalRecord appraisal(QJsonObject{{"store_name", huge}, {"add_time", huge}, {"content", huge}});
    AppraiseCell appraiseCell;
    appraiseCell.setData(appraisal);

    OrderDetailCell detailCell;
    detailCell.setRow(QStringLiteral("订单号:"), huge);

    MyDODCell dodCell;
    dodCell.setData(QJsonObject{{"dod_desc", huge}});

    HelpCenterCell helpCell;
    helpCell.loadData(huge);

    PayTableViewCell payCell;
    payCell.setData(QJsonObject{{"title", huge}, {"info", huge}});

    // Each bound allows one character more than its limit, so a shown text of at most limit + 1
    // passes.
    const qsizetype row = TextLayout::kRowTextLimit + 1;
    const qsizetype paragraph = TextLayout::kParagraphLimit + 1;
    struct Case {
        const char* name;
        QString shown;
        qsizetype longest;
    };
    // Plain texts must fit a row or a paragraph. The rich-text amount labels have fixed bounds of
    // 200, 10 and 10, because a megabyte figure must leave no figure behind. The profile's DOD and
    // coupon must come out empty (bound 0). The "heard" cases check the accessible names built
    // from the same texts.
    const QList<Case> cases = {
        {"order: store", orderCell.shopNameLabel()->text(), row},
        {"order: time", orderCell.timeLabel()->text(), row},
        // The rich-text amounts: a megabyte figure is no amount at all.
        {"order: 消费", orderCell.consumeMoneyLabel()->text(), 200},
        {"order: 实付", orderCell.shouldPayMoneyLabel()->text(), 10},
        {"order: DOD", orderCell.returnDODLabel()->text(), 10},
        {"message", messageCell.content()->text(), row},
        {"message: heard", messageCell.accessibleName(), row},
        {"message: time", messageCell.time()->text(), row},
        {"profile: nickname", profile.nickname(), row},
        {"profile: phone", profile.phoneMob(), row},
        {"profile: e-mail", profile.email(), row},
        {"profile: name shown", profile.displayName(), row},
        {"profile: level", profile.levelName(), row},
        {"profile: gender", profile.gender(), row},
        {"profile: birthday", profile.birthday(), row},
        {"profile: address", profile.address(), row},
        {"profile: areas", profile.addressAreas(), row},
        {"profile: DOD", profile.dod(), 0},
        {"profile: coupon", profile.consumeCoupon(), 0},
        {"my appraisal: store", appraisal.storeName(), row},
        {"my appraisal: time", appraiseCell.timeLabel()->text(), row},
        {"my appraisal: text", appraiseCell.contentLabel()->text(), paragraph},
        {"my appraisal: heard", appraiseCell.accessibleName(), paragraph},
        {"order: heard", orderCell.accessibleName(), row},
        {"order detail row", detailCell.contentLabel()->text(), row},
        {"DOD explanation", dodCell.contentLabel()->text(), paragraph},
        {"help title", helpCell.title(), row},
        {"payment row: title", payCell.titleLabel()->text(), row},
        {"payment row: value", payCell.infoLabel()->text(), row},
    };
    // SCOPED_TRACE names the failing case. Because EXPECT_LE does not stop the test, every
    // oversized field is reported in one run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(c.shown.size(), c.longest);
    }
    // What fits is shown whole.
    EXPECT_EQ(MemberProfile(QJsonObject{{"nickname", "小禾"}}).nickname(), "小禾");
}

// The cases are amounts that cannot be read as a sane figure. Each one is given to all four amount
// keys and must leave the amount parts of the labels empty, exactly as when the keys are absent.
TEST_F(HostileRowsTest, UnreadableAmountsOfAnOrderCardShowAsMissingOnes)
{
    struct Case {
        const char* name;
        QJsonValue value;
    };
    // "1" followed by 400 zeros is 401 characters, far beyond the range of a double. It is passed
    // as a string.
    const QString tenTo400 = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    const QList<Case> cases = {
        {"missing", QJsonValue(QJsonValue::Undefined)},
        {"Infinity", "Infinity"},
        {"NaN", "NaN"},
        {"1e308", "1e308"},
        {"0x1A", "0x1A"},
        {"-2^63", -9223372036854775808.0},
        {"10^400, kept as text by the parser", tenTo400},
    };
    // One cell serves every case. prepareForReuse before each setRecord ensures no case sees the
    // previous case's labels.
    OrderListCell cell;
    cell.resize(375, OrderListCell::kHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order always has an id and a status. The "missing" case leaves the four amount keys
        // out entirely instead of inserting an undefined value.
        QJsonObject order{{"order_id", "1"}, {"status", 20}};
        for (const char* key : {"goods_amount", "norebate", "pay_amount", "dod"})
            if (!c.value.isUndefined())
                order.insert(QLatin1String(key), c.value);
        cell.prepareForReuse();
        cell.setRecord(OrderListItem(order));
        // The expected texts are the label words with nothing where the figures go. For example,
        // "实付:" has no amount after it.
        EXPECT_EQ(cell.consumeMoneyLabel()->accessibleName(), QStringLiteral("消费:元 (不参与优惠元)"));
        EXPECT_EQ(cell.shouldPayMoneyLabel()->text(), QStringLiteral("实付:"));
        EXPECT_EQ(cell.returnDODLabel()->text(), QStringLiteral("可返DOD："));
        // The DOD balance shows "0" for a missing one.
        EXPECT_EQ(MemberProfile(QJsonObject{{"dod", c.value}}).dod(), QString());
    }
}
