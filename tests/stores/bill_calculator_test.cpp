/*
 * Checks the bill arithmetic in whole cents, first as plain functions and then through the bill
 * screen a customer types into. BillCalculator turns a total, an excluded amount and the discount
 * into a saving, an amount to pay and a reward; BillDecimal reads decimal text and JSON numbers
 * exactly; BillInputFilter judges each edit by the text it would leave; CouponCalculator checks a
 * coupon against a balance and a share. BillViewTest builds a window with a navigation controller,
 * types into an OrderPayHeaderView with QTest key clicks and reads its labels, its tips and the
 * BillSummary handed to the confirmation screen.
 */
#include "support/TestSupport.h"

#include "stores/order/BillCalculator.h"

#include <QVariant>

namespace {

using Cents = BillCalculator::Cents;

// brokerage and dod default to null QVariants; the figures tests never look at the reward.
BillCalculator calculator(const QVariant& discount, const QVariant& brokerage = QVariant(),
                          const QVariant& dod = QVariant())
{
    BillCalculator c;
    c.setDiscount(discount);
    c.setBrokerage(brokerage);
    c.setDodPrice(dod);
    return c;
}

} // namespace

TEST(BillCalculatorTest, FiguresAreExactAndAddUpToTheTotal)
{
    struct Case {
        const char* name;
        QVariant discount;
        const char* total;
        const char* excluded; // nullptr: option off
        const char* saved;
        const char* pay;
    };
    // Worked through: 100 with 20 excluded discounts 80 to 68, so the customer pays 68 + 20 =
    // 88.00 and saves 12.00. 10.01 × 0.85 = 8.5085 is paid as 8.51, leaving 1.50 saved. 33.33 ×
    // 0.88 = 29.3304 gives 29.33. With 20 excluded from a total of 10, nothing is discounted and
    // all 10.00 is paid.
    const Case cases[] = {
        {"8.5 off", "8.5", "100", nullptr, "15.00", "85.00"},
        {"8.5 with 20 excluded", "8.5", "100", "20", "12.00", "88.00"},
        // Rounded half up, the same after typing and after toggling.
        {"8.5085 to pay", "8.5", "10.01", nullptr, "1.50", "8.51"},
        {"100.01 at 8.5", "8.5", "100.01", nullptr, "15.00", "85.01"},
        {"0.07 at 8.5", "8.5", "0.07", nullptr, "0.01", "0.06"},
        {"1234567.89 at 10", "10", "1234567.89", nullptr, "0.00", "1234567.89"},
        // Both halves are .005: rounding each on its own would make 0.11.
        {"0.10 at 9.5", "9.5", "0.10", nullptr, "0.00", "0.10"},
        {"number discount", 8.8, "33.33", nullptr, "4.00", "29.33"},
        {"excluded with cents", "8.5", "100.01", "0.01", "15.00", "85.01"},
        {"option on, nothing excluded", "8.5", "100", "", "15.00", "85.00"},
        {"excluded above total counts as all", "8.5", "10", "20", "0.00", "10.00"},
        {"total field still empty", "8.5", "", nullptr, "0.00", "0.00"},
        {"total with a trailing point", "8.5", "100.", nullptr, "15.00", "85.00"},
        // A broken discount never makes a bill cheaper.
        {"missing discount", QVariant(), "100", nullptr, "0.00", "100.00"},
        {"zero discount", "0", "100", nullptr, "0.00", "100.00"},
        {"discount above 10", "12", "100", nullptr, "0.00", "100.00"},
        {"text discount", "abc", "100", nullptr, "0.00", "100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BillCalculator calc = calculator(c.discount);
        // Every total in the table parses; the empty text reads as 0 cents.
        const Cents total = *BillCalculator::readAmount(QString::fromUtf8(c.total));
        const Cents excluded = c.excluded ? *BillCalculator::readAmount(QString::fromUtf8(c.excluded)) : 0;
        // The flag tells "option off" apart from "on with nothing excluded", and both give the
        // same figures.
        const auto f = calc.figures(total, excluded, c.excluded != nullptr);
        EXPECT_EQ(f.savedText(), QString::fromUtf8(c.saved));
        EXPECT_EQ(f.payText(), QString::fromUtf8(c.pay));
        // Saved and pay always add up to the total, to the cent.
        EXPECT_EQ(f.saved + f.pay, total);
    }
}

// Seven discounts × 2001 totals × option off and on makes 28014 checks. When the option is on, a
// third of the total (integer cents) is excluded. ASSERT stops at the first mismatch rather than
// flooding the log.
TEST(BillCalculatorTest, SavedPlusPayIsTheTotalForEveryCentAndDiscount)
{
    for (const char* discount : {"8.5", "8.8", "9.5", "6.8", "7.75", "9.99", "1"}) {
        const BillCalculator calc = calculator(QString::fromLatin1(discount));
        for (Cents total = 0; total <= 2000; ++total) {
            for (bool on : {false, true}) {
                const auto f = calc.figures(total, on ? total / 3 : 0, on);
                ASSERT_EQ(f.saved + f.pay, total) << discount << " " << total;
                ASSERT_GE(f.saved, 0);
            }
        }
    }
}

TEST(BillCalculatorTest, RewardIsCutToThreeDecimals)
{
    struct Case {
        const char* name;
        QVariant brokerage;
        QVariant dod;
        Cents pay;
        const char* reward;
    };
    // Every row fits brokerage × pay ÷ dod × 0.85, cut after three decimals. For example, 0.1 ×
    // 85.01 ÷ 1 × 0.85 = 7.22585 gives 7.225, and 0.15 × 1234567.89 ÷ 0.01 × 0.85 = 15740740.5975
    // gives 15740740.597. A dod that is missing, zero or negative, or a brokerage that cannot be
    // read, gives "0" instead of a division.
    const Case cases[] = {
        // 0.1 x 1.00 / 1 x 0.85 is exactly 0.085; single precision gave 0.084.
        {"exact three decimals", "0.1", "1", 100, "0.085"},
        {"plain form, no trailing zeros", "10", "1", 8500, "722.5"},
        {"whole number", "10", "0.85", 30, "3"},
        {"cut, not rounded", "0.1", "1", 8501, "7.225"},
        {"numbers as JSON sends them", 0.1, 0.5, 100, "0.17"},
        {"integer brokerage", 3, 2, 1000, "12.75"},
        {"dod null", "0.1", QVariant(), 10000, "0"},
        {"dod missing text", "0.1", "", 10000, "0"},
        {"dod zero", "0.1", "0", 10000, "0"},
        {"dod negative", "0.1", "-1", 10000, "0"},
        {"brokerage unreadable", "x", "1", 10000, "0"},
        {"nothing to pay", "0.1", "1", 0, "0"},
        {"large bill", "0.15", "0.01", 123456789, "15740740.597"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BillCalculator calc = calculator("10", c.brokerage, c.dod);
        EXPECT_EQ(BillCalculator::rewardText(calc.rewardThousandths(c.pay)), QString::fromUtf8(c.reward));
    }
    // The reward follows the amount to pay the customer sees.
    const auto f = calculator("8.5", "0.1", "1").figures(10001, 0, false);
    // 100.01 × 0.85 = 85.0085 is paid as 85.01, and the reward comes from that 85.01: 0.1 × 85.01
    // × 0.85 = 7.22585, cut to 7.225.
    EXPECT_EQ(f.payText(), "85.01");
    EXPECT_EQ(f.rewardText(), "7.225");
}

TEST(BillCalculatorTest, FieldTextsAndDecimals)
{
    // A field that is empty or holds only a point reads as 0 cents, so a half-typed amount counts
    // as nothing rather than failing.
    EXPECT_EQ(BillCalculator::readAmount(""), 0);
    EXPECT_EQ(BillCalculator::readAmount("."), 0);
    EXPECT_EQ(BillCalculator::readAmount("0."), 0);
    EXPECT_EQ(BillCalculator::readAmount(".5"), 50);
    EXPECT_EQ(BillCalculator::readAmount("12.34"), 1234);
    EXPECT_EQ(BillCalculator::readAmount("9999999999.99"), 999999999999LL);
    // Signs, exponents and a second point give no value at all.
    EXPECT_EQ(BillCalculator::readAmount("-1"), std::nullopt);
    EXPECT_EQ(BillCalculator::readAmount("1e3"), std::nullopt);
    EXPECT_EQ(BillCalculator::readAmount("1.2.3"), std::nullopt);

    EXPECT_EQ(BillCalculator::moneyText(5), "0.05");
    EXPECT_EQ(BillCalculator::moneyText(-1234), "-12.34");

    // JSON numbers are read as the text they were written as.
    const auto tenth = BillDecimal::fromVariant(0.1);
    ASSERT_TRUE(tenth);
    // 0.1 is held as one unit at scale 1, that is 1 × 10^-1, with no binary rounding.
    EXPECT_EQ(tenth->units(), 1);
    EXPECT_EQ(tenth->scale(), 1);
    EXPECT_EQ(BillDecimal::fromVariant(QVariant()), std::nullopt);
    EXPECT_EQ(BillDecimal::fromVariant(QVariantList{1}), std::nullopt);
    // Trailing zeros do not change the value.
    EXPECT_EQ(BillDecimal::compare(*BillDecimal::parse("7"), *BillDecimal::parse("7.000")), 0);
    // 1.005 is 100.5 cents, rounded half up to 101.
    EXPECT_EQ(BillDecimal::parse("1.005")->toCentsHalfUp(), 101);
}

TEST(BillInputFilterTest, EditsAreJudgedByTheTextTheyLeave)
{
    struct Case {
        const char* name;
        const char* current;
        int location;
        int length;
        const char* replacement;
        const char* tip; // nullptr: accepted
    };
    // Each case inserts replacement at location over length characters and judges the resulting
    // text. "0.12" with "3" at position 2 becomes "0.312", three decimals, refused. "1234" with
    // "." at 1 is "1.234", refused, but at 2 it is "12.34", accepted. "5" before a lone "0" gives
    // "50", accepted; after it, "05", refused. Ten digits pass and eleven are refused. The tips
    // read "only digits and a decimal point", "please enter a valid number" and "at most two
    // decimals".
    const Case cases[] = {
        {"digit into empty", "", 0, 0, "5", nullptr},
        {"point into empty", "", 0, 0, ".", "只能输入数字和小数点"},
        {"digit after a lone zero", "0", 1, 0, "5", "请输入有效数字"},
        {"letter after a lone zero", "0", 1, 0, "a", "请输入有效数字"},
        {"point after a lone zero", "0", 1, 0, ".", nullptr},
        {"digit before a lone zero", "0", 0, 0, "5", nullptr},
        {"second zero", "0", 1, 0, "0", "请输入有效数字"},
        {"two decimals", "0.1", 3, 0, "2", nullptr},
        {"third decimal", "0.12", 4, 0, "3", "小数点后最多两位"},
        // The cursor sits just after the point: the text would have three decimals.
        {"third decimal in the middle", "0.12", 2, 0, "3", "小数点后最多两位"},
        {"point that leaves three decimals", "1234", 1, 0, ".", "小数点后最多两位"},
        {"point that leaves two decimals", "1234", 2, 0, ".", nullptr},
        {"pasted decimals", "0.", 2, 0, "123", "小数点后最多两位"},
        {"digit before the point", "1.25", 0, 0, "3", nullptr},
        {"second point", "1.2", 3, 0, ".", "只能输入数字和小数点"},
        {"letter", "12", 2, 0, "a", "只能输入数字和小数点"},
        {"minus sign", "", 0, 0, "-", "只能输入数字和小数点"},
        {"return key", "12", 2, 0, "\n", nullptr},
        {"deletion", "12.34", 4, 1, "", nullptr},
        {"replacing the selection", "12.34", 3, 2, "5", nullptr},
        {"zero before a number", "5", 0, 0, "0", "请输入有效数字"},
        {"ten digits", "123456789", 9, 0, "0", nullptr},
        {"eleven digits", "1234567890", 10, 0, "1", "请输入有效数字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = BillInputFilter::check(QString::fromUtf8(c.current), c.location, c.length,
                                              QString::fromUtf8(c.replacement));
        // Accepted exactly when no tip is expected; an accepted edit carries an empty tip.
        EXPECT_EQ(v.accepted, c.tip == nullptr);
        EXPECT_EQ(v.tip, c.tip ? QString::fromUtf8(c.tip) : QString());
    }
    // The same judged from before and after texts.
    EXPECT_FALSE(BillInputFilter::checkChange("0.12", "0.312").accepted);
    EXPECT_TRUE(BillInputFilter::checkChange("0.12", "0.1").accepted);
    EXPECT_TRUE(BillInputFilter::checkChange("11", "111").accepted);
}

TEST(CouponCalculatorTest, LimitsAreJudgedInCents)
{
    struct Case {
        const char* name;
        const char* coupon;
        const char* shouldPay;
        QVariant balance;
        QVariant rate;
        CouponCalculator::Verdict verdict;
        const char* lastPay;
    };
    using V = CouponCalculator::Verdict;
    // lastPay is shouldPay minus the coupon when accepted and shouldPay unchanged otherwise. The
    // balance is judged before the share: 16 against a balance of 10 and a share of 15 is
    // OverBalance. The share is exact in cents: 85.01 × 70% = 59.507, so 59.50 passes and 59.51
    // does not, and 85.01 − 59.50 = 25.51 is left to pay. A rate may carry a "%" sign and spaces;
    // a rate that is missing or only a sign allows no coupon.
    const Case cases[] = {
        {"within both limits", "10", "30.00", "10", "50", V::Accepted, "20.00"},
        {"above the balance", "16", "30.00", "10", "50", V::OverBalance, "30.00"},
        {"above the share", "16", "30.00", "20", "50", V::OverShare, "30.00"},
        {"exactly the share", "15", "30.00", "20", "50", V::Accepted, "15.00"},
        {"exactly the balance", "10.5", "30.00", 10.5, "50", V::Accepted, "19.50"},
        // 10.00 x 0.7 is 6.9999998 in single precision.
        {"exactly the share at 70", "7", "10.00", "100", "70", V::Accepted, "3.00"},
        {"a cent above the share at 70", "7.01", "10.00", "100", "70", V::OverShare, "10.00"},
        {"share of an odd amount", "59.5", "85.01", "100", 70, V::Accepted, "25.51"},
        {"a cent above share of an odd amount", "59.51", "85.01", "100", 70, V::OverShare, "85.01"},
        {"none typed", "", "30.00", "0", "50", V::Accepted, "30.00"},
        {"zero typed", "0", "30.00", "0", "50", V::Accepted, "30.00"},
        {"negative", "-5", "30.00", "10", "50", V::NotAnAmount, "30.00"},
        {"not a number", "abc", "30.00", "10", "50", V::NotAnAmount, "30.00"},
        {"three decimals", "1.005", "30.00", "10", "50", V::NotAnAmount, "30.00"},
        {"no balance", "1", "30.00", QVariant(), "50", V::OverBalance, "30.00"},
        {"no rate", "1", "30.00", "10", QVariant(), V::OverShare, "30.00"},
        // A shop sends the share with its sign; it is the same share.
        {"exactly the share, with its sign", "15", "30.00", "20", "50%", V::Accepted, "15.00"},
        {"a cent above the share, with its sign", "7.01", "10.00", "100", " 70% ", V::OverShare, "10.00"},
        {"only a sign", "1", "30.00", "10", "%", V::OverShare, "30.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = CouponCalculator::check(QString::fromUtf8(c.coupon), QString::fromUtf8(c.shouldPay),
                                               c.balance, c.rate);
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(BillCalculator::moneyText(r.lastPay), QString::fromUtf8(c.lastPay));
    }
}

TEST(CouponCalculatorTest, FiveYuanIsTheLeastToPay)
{
    // The least payable amount is 5.00; empty or unreadable text is never payable.
    EXPECT_FALSE(CouponCalculator::isPayable("4.99"));
    EXPECT_TRUE(CouponCalculator::isPayable("5.00"));
    EXPECT_TRUE(CouponCalculator::isPayable("5"));
    EXPECT_FALSE(CouponCalculator::isPayable(""));
    EXPECT_FALSE(CouponCalculator::isPayable("abc"));
}

// ---------------------------------------------------------------------------
// The bill screen's calculator as the customer types.

#include "common/Helper.h"
#include "platform/image/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/order/OrderPayHeaderView.h"
#include "stores/order/SureOrderViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// SetUp shows a window whose root is a navigation controller over a plain ViewController; a submit
// that passes pushes the confirmation screen there, which the tests count.
class BillViewTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = new Window;
        root = new ViewController;
        navigation = new NavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    // The default bill has discount 8.5, brokerage 0.1, share 50, dod 1 and coupon 20.00; keys in
    // extra replace these. Each call builds and shows a new view on root.
    OrderPayHeaderView* makeView(const QVariantMap& extra = {})
    {
        QVariantMap bill{{"store_id", "51"},         {"store_name", "粤香茶餐厅"}, {"store_disvalue", "8.5"},
                         {"brokerage_value", "0.1"}, {"percentage", "50"},        {"dod", 1},
                         {"consume_coupon", "20.00"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            bill.insert(it.key(), it.value());
        auto* view = OrderPayHeaderView::initWithData(bill, root);
        view->show();
        return view;
    }

    // Types at the end of the field, or at `position`.
    static void type(QLineEdit* field, const QString& text, int position = -1)
    {
        field->setFocus();
        // The cursor is placed explicitly because keyClicks inserts wherever the cursor is.
        field->setCursorPosition(position < 0 ? int(field->text().size()) : position);
        QTest::keyClicks(field, text);
    }

    static void backspace(QLineEdit* field)
    {
        field->setCursorPosition(int(field->text().size()));
        QTest::keyClick(field, Qt::Key_Backspace);
    }

    static QStringList figures(OrderPayHeaderView* view)
    {
        // In order: the saving, the amount to pay and the reward, as the labels show them.
        return {view->subtractiveMoneyLabel()->text(), view->shouldPayLabel()->text(), view->getDODLabel()->text()};
    }

    static QStringList tips() { return Helper::visibleTips(); }

    Window* window = nullptr;
    ViewController* root = nullptr;
    NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(BillViewTest, FiguresFollowTypingAndTheOption)
{
    OrderPayHeaderView* view = makeView();
    // The excluded panel starts hidden with the view at height 25; turning the option on shows it
    // at 65.
    EXPECT_EQ(view->discountLabel()->text(), "折扣:8.5折");
    EXPECT_FALSE(view->extraMoneyBgView()->isVisibleTo(view));
    EXPECT_EQ(view->constraintH(), 25);

    type(view->totalMoneyTextField(), "100");
    EXPECT_EQ(figures(view), (QStringList{"15.00", "85.00", "7.225"}));

    view->selectedExtraMoneyButton()->click();
    EXPECT_TRUE(view->selectedImagecView()->isHighlighted());
    EXPECT_TRUE(view->extraMoneyBgView()->isVisibleTo(view));
    EXPECT_EQ(view->constraintH(), 65);
    EXPECT_EQ(figures(view), (QStringList{"15.00", "85.00", "7.225"}));
    type(view->extraMoneyTextField(), "20");
    // 80 × 0.85 = 68, plus 20 excluded, makes 88.00 to pay; the reward is 0.1 × 88 × 0.85 = 7.48.
    EXPECT_EQ(figures(view), (QStringList{"12.00", "88.00", "7.48"}));

    // Off empties the excluded field; on again counts nothing excluded.
    view->selectedExtraMoneyButton()->click();
    EXPECT_EQ(view->extraMoneyTextField()->text(), "");
    EXPECT_EQ(figures(view), (QStringList{"15.00", "85.00", "7.225"}));
    view->selectedExtraMoneyButton()->click();
    EXPECT_EQ(figures(view), (QStringList{"15.00", "85.00", "7.225"}));

    // One rounding rule whatever the last action: 10.01 at 8.5 is 8.5085.
    view->selectedExtraMoneyButton()->click();
    view->totalMoneyTextField()->clear();
    type(view->totalMoneyTextField(), "10.01");
    // The reward follows the rounded pay: 0.1 × 8.51 × 0.85 = 0.72335, cut to 0.723.
    EXPECT_EQ(figures(view), (QStringList{"1.50", "8.51", "0.723"}));
    view->selectedExtraMoneyButton()->click();
    EXPECT_EQ(figures(view), (QStringList{"1.50", "8.51", "0.723"}));
}

TEST_F(BillViewTest, RefusedKeystrokesLeaveFieldAndFigures)
{
    OrderPayHeaderView* view = makeView();
    QLineEdit* total = view->totalMoneyTextField();

    type(total, ".");
    EXPECT_EQ(total->text(), "");
    EXPECT_EQ(tips(), QStringList{"只能输入数字和小数点"});

    // "0" is accepted and the following "5" is refused, since "05" is not a valid number.
    type(total, "05");
    EXPECT_EQ(total->text(), "0");
    EXPECT_TRUE(tips().contains("请输入有效数字"));

    type(total, ".12");
    EXPECT_EQ(total->text(), "0.12");
    const QStringList before = figures(view);
    // 0.12 × 0.85 = 0.102 is paid as 0.10, saving 0.02; the reward 0.1 × 0.10 × 0.85 = 0.0085 is
    // cut to 0.008.
    EXPECT_EQ(before, (QStringList{"0.02", "0.10", "0.008"}));
    type(total, "3");
    EXPECT_EQ(total->text(), "0.12");
    EXPECT_TRUE(tips().contains("小数点后最多两位"));

    // The limit judges the text, not the cursor: "0.312" would have three decimals.
    clock().advance(2);
    type(total, "3", 2);
    EXPECT_EQ(total->text(), "0.12");
    EXPECT_EQ(tips(), QStringList{"小数点后最多两位"});
    // A point that would leave three decimals is refused too.
    total->clear();
    type(total, "1234");
    type(total, ".", 1);
    EXPECT_EQ(total->text(), "1234");
    // Still the figures for 1234: pay 1048.90, saving 185.10 and reward 0.1 × 1048.90 × 0.85 =
    // 89.1565, cut to 89.156.
    EXPECT_EQ(figures(view), (QStringList{"185.10", "1048.90", "89.156"}));

    type(total, "a");
    EXPECT_EQ(total->text(), "1234");
    type(total, "-");
    EXPECT_EQ(total->text(), "1234");

    // A pasted text is judged the same way.
    total->clear();
    // A whole pasted text with three decimals is refused at once, so the field stays empty.
    total->insert("12.345");
    EXPECT_EQ(total->text(), "");
}

TEST_F(BillViewTest, RefusedExcludedAmountKeepsThePreviousOne)
{
    OrderPayHeaderView* view = makeView();
    type(view->totalMoneyTextField(), "100");
    view->selectedExtraMoneyButton()->click();
    QLineEdit* extra = view->extraMoneyTextField();
    type(extra, "15");
    const QStringList with15 = figures(view);
    // 85 × 0.85 = 72.25, plus 15 excluded, makes 87.25 to pay and 12.75 saved; the reward is 0.1 ×
    // 87.25 × 0.85 = 7.41625, cut to 7.416.
    EXPECT_EQ(with15, (QStringList{"12.75", "87.25", "7.416"}));

    type(extra, "0"); // 150 is not below the total
    EXPECT_EQ(tips(), QStringList{"不参与优惠的金额不能大于应付总额"});
    EXPECT_EQ(extra->text(), "15");
    EXPECT_EQ(figures(view), with15);

    // Equal to the total is refused like more.
    extra->clear();
    type(extra, "10");
    type(extra, "0");
    EXPECT_EQ(extra->text(), "10");

    // A new total counts with the excluded amount the field shows.
    type(view->totalMoneyTextField(), "0"); // 1000
    // A total of 1000 with 10 excluded: 990 × 0.85 = 841.50, plus 10, makes 851.50 to pay and
    // 148.50 saved; the reward is 72.3775, cut to 72.377.
    EXPECT_EQ(figures(view), (QStringList{"148.50", "851.50", "72.377"}));
    EXPECT_EQ(view->billSummary().extraMoney, "10");
    EXPECT_EQ(view->billSummary().shouldPayMoney, "851.50");

    // A total brought below the excluded amount shows no negative saving.
    view->totalMoneyTextField()->clear();
    type(view->totalMoneyTextField(), "5");
    // The total of 5 is below the 10 still excluded, so all of it is paid and the saving shows
    // 0.00.
    EXPECT_EQ(figures(view).mid(0, 2), (QStringList{"0.00", "5.00"}));
}

TEST_F(BillViewTest, SubmitChecksTheAmountsAndHandsTheShownTextsOn)
{
    OrderPayHeaderView* view = makeView();
    view->submitButton()->click();
    // With the total still empty nothing is pushed, and the tip reads "please enter the correct
    // amount!".
    EXPECT_EQ(tips(), QStringList{"请输入正确的金额!"});
    EXPECT_EQ(navigation->viewControllers().size(), 1);

    type(view->totalMoneyTextField(), "100.01");
    view->selectedExtraMoneyButton()->click();
    clock().advance(2);
    view->submitButton()->click();
    // With the option on but the excluded field empty, the submit is refused in the same way.
    EXPECT_EQ(tips(), QStringList{"请输入正确的金额!"});

    type(view->extraMoneyTextField(), "20");
    view->selectedExtraMoneyButton()->click(); // off: "0.00" whatever was typed
    view->submitButton()->click();
    ASSERT_EQ(navigation->viewControllers().size(), 2);
    auto* confirm = qobject_cast<SureOrderViewController*>(navigation->topViewController());
    ASSERT_NE(confirm, nullptr);
    // The shown total, the excluded "0.00", the saving, pay and reward, followed by the coupon,
    // store id, share and brokerage from the bill map.
    const BillSummary expected{"100.01", "0.00", "15.00", "85.01", "7.225", "20.00", "51", "50", "0.1"};
    EXPECT_EQ(confirm->orderInfo(), expected);
    // The map form carries the reward under the key getDodVolue.
    EXPECT_EQ(confirm->orderInfo().toVariantMap().value("getDodVolue"), "7.225");
}

TEST_F(BillViewTest, NoDodPriceGivesNoReward)
{
    // A dod that is null, zero or empty gives a reward of "0", while the amount to pay is
    // unchanged.
    for (const QVariant& dod : {QVariant(), QVariant(0), QVariant("")}) {
        OrderPayHeaderView* view = makeView({{"dod", dod}});
        type(view->totalMoneyTextField(), "100");
        EXPECT_EQ(view->getDODLabel()->text(), "0");
        EXPECT_EQ(view->shouldPayLabel()->text(), "85.00");
    }
}
