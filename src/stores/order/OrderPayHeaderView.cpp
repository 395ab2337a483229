/*
 * Builds and runs the bill calculator widget: a total field, an option that reveals a field for
 * the amount excluded from the discount, and labels for the amount saved, the amount to pay and
 * the DOD reward. Each edit passes MoneyFieldValidator's keystroke rules, then
 * textFieldEditingChanged, which keeps accepted amounts in cents and asks BillCalculator for the
 * figures. The option's state lives in the check image's highlight, and m_constraintH sets how far
 * below it the figure block sits. Submitting checks the amounts again and pushes the confirmation
 * screen with the texts shown at that moment.
 */
#include "stores/order/OrderPayHeaderView.h"

#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/helpers/Money.h"
#include "core/shell/Brand.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/order/MoneyFieldValidator.h"
#include "stores/order/OrderLinks.h"
#include "stores/order/OrderText.h"
#include "stores/order/SureOrderViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = Window::kWidth;
constexpr int kFieldRow = 50;
constexpr int kFigureRow = 36;
const QString kWrongAmount = QStringLiteral("请输入正确的金额!");
const QString kExcludedTooLarge = QStringLiteral("不参与优惠的金额不能大于应付总额");

// A plain text label at a fixed geometry, used both for field captions and for figure captions.
QLabel* caption(const QString& text, QWidget* parent, int x, int y, int w, int h)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    label->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 15px;"));
    return label;
}

QLabel* figureLabel(const QString& text, QWidget* parent, int y, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    // The right half of the row, 15 px in from the edge: for a width of 320 the label starts at x
    // 160 and is 145 wide.
    label->setGeometry(kWidth / 2, y, kWidth / 2 - 15, kFigureRow);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(colour.name()));
    return label;
}

// Captions that are labels of their own, or a name when the caption is a button.
template <typename Caption>
QLabel* figure(Caption caption, const QString& text, QWidget* parent, int y, const QColor& colour)
{
    QLabel* label = figureLabel(text, parent, y, colour);
    Accessibility::makeFigure(label, caption);
    return label;
}

// A money entry, right-aligned and frameless, named for screen readers by its caption text.
QLineEdit* moneyField(const QString& name, QWidget* parent, int x, int y, int w, int h)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(x, y, w, h);
    field->setPlaceholderText(QStringLiteral("请询问服务员后输入"));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { font-size: 15px; color: rgb(51, 51, 51); }"));
    // The decimal pad.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setAccessibleName(name);
    return field;
}

} // namespace

OrderPayHeaderView::OrderPayHeaderView(QWidget* parent) : QWidget(parent)
{
    // Construction only builds the widgets; the bill's values arrive through setData, so
    // initWithData is the way to get a filled view.
    build();
}

OrderPayHeaderView* OrderPayHeaderView::initWithData(const QVariantMap& bill, QWidget* parent)
{
    auto* view = new OrderPayHeaderView(parent);
    view->setData(bill);
    return view;
}

void OrderPayHeaderView::build()
{
    // A white background fills the whole widget, including the gaps between rows, instead of the
    // parent's colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    // The fields carry their captions' names.
    Accessibility::foldCaption(caption(QStringLiteral("消费总额"), this, 15, 0, 100, kFieldRow));
    m_totalField = moneyField(QStringLiteral("消费总额"), this, 110, 0, kWidth - 125, kFieldRow);
    m_totalField->setProperty("tag", 1);

    m_optionButton = new QPushButton(this);
    // The option row spans the full width just below the total row, so a tap anywhere on it
    // toggles the option.
    m_optionButton->setGeometry(0, kFieldRow, kWidth, 25);
    m_optionButton->setFlat(true);
    m_optionButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // A check box for a screen reader: its state is the option's.
    Accessibility::makeControl(m_optionButton, Accessibility::Role::CheckBox, QStringLiteral("输入不参与优惠金额"),
                               [this] { m_optionButton->click(); });
    m_checkView = new ImageView(Images::named(QStringLiteral("bill_option_off")), m_optionButton);
    m_checkView->setHighlightedImage(Images::named(QStringLiteral("bill_option_on")));
    m_checkView->setGeometry(15, 4, 18, 18);
    // The check image and the option text let clicks through to the button beneath them.
    m_checkView->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* optionText = caption(QStringLiteral("输入不参与优惠金额（如酒水、特价菜）"), m_optionButton, 40, 0, kWidth - 55, 25);
    optionText->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102); font-size: 13px;"));
    optionText->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_optionButton, &QPushButton::clicked, this, [this] { selectedExtraMoneyButtonClicked(); });

    m_extraBgView = new QWidget(this);
    // The excluded row has its own container, so hiding it removes the caption and the field
    // together.
    Accessibility::foldCaption(caption(QStringLiteral("不参与优惠金额"), m_extraBgView, 15, 0, 110, 40));
    m_extraField = moneyField(QStringLiteral("不参与优惠金额"), m_extraBgView, 125, 0, kWidth - 140, 40);

    m_figuresView = new QWidget(this);
    // Rows of the figure block stack in kFigureRow steps: discount at 0, saved at 36, pay at 72,
    // DOD at 108, then the submit button 20 lower, at 164.
    int y = 0;
    m_discountLabel = new QLabel(m_figuresView);
    m_discountLabel->setGeometry(15, y, kWidth - 30, kFigureRow);
    m_discountLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(Brand::color().name()));
    Accessibility::makeFigure(m_discountLabel, QStringLiteral("折扣"));
    y += kFigureRow;
    m_savedLabel = figure(caption(QStringLiteral("已优惠"), m_figuresView, 15, y, 150, kFigureRow),
                          QStringLiteral("0.00"), m_figuresView, y, QColor(51, 51, 51));
    y += kFigureRow;
    m_payLabel = figure(caption(QStringLiteral("实付金额"), m_figuresView, 15, y, 150, kFigureRow),
                        QStringLiteral("0.00"), m_figuresView, y, Brand::color());
    y += kFigureRow;
    m_dodButton = new QPushButton(QStringLiteral("可获得DOD"), m_figuresView);
    m_dodButton->setGeometry(15, y, 150, kFigureRow);
    m_dodButton->setFlat(true);
    m_dodButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left;"
                                              " color: rgb(51, 51, 51); font-size: 15px; }"));
    // The button names what it opens; the figure beside it says the amount.
    m_dodButton->setAccessibleName(QStringLiteral("我的DOD"));
    connect(m_dodButton, &QPushButton::clicked, this, [this] { dodButtonClicked(); });
    // The reward figure takes a plain name because its caption is the button, not a label.
    m_dodLabel = figure(QStringLiteral("可获得DOD"), QStringLiteral("0"), m_figuresView, y, QColor(51, 51, 51));
    y += kFigureRow + 20;
    auto* submit = new CustomButton(15, y, kWidth - 30, 44, Brand::color(), Qt::white, 17,
                                    QStringLiteral("确认买单"), QPixmap(), m_figuresView);
    submit->setCornerRadius(5);
    m_submitButton = submit;
    connect(m_submitButton, &QPushButton::clicked, this, [this] { submitButtonClicked(); });
    // The block is 164 + 44 + 20 = 228 high; layoutRows adds this to the block's offset to get the
    // view's height.
    m_figuresView->resize(kWidth, y + 44 + 20);

    // The validator judges each keystroke before it lands. textEdited fires only for user edits,
    // so the validator setText calls that revert or clear a field never re-enter
    // textFieldEditingChanged.
    for (QLineEdit* field : {m_totalField, m_extraField}) {
        auto* validator = new MoneyFieldValidator(field);
        validator->refused = [](const QString& tip) { Helper::showTip(tip); };
        (field == m_totalField ? m_totalValidator : m_extraValidator) = validator;
        connect(field, &QLineEdit::textEdited, this, [this, field] { textFieldEditingChanged(field); });
        connect(field, &QLineEdit::returnPressed, this, [this, field] { textFiledReturnEditing(field); });
    }

    // The option starts off.
    m_checkView->setHighlighted(false);
    // The starting state must match the hidden excluded row: 25 keeps the figure block right under
    // the option.
    m_constraintH = 25;
    m_extraBgView->hide();
    layoutRows();
}

void OrderPayHeaderView::setData(const QVariantMap& bill)
{
    // Each value goes through order::textOf, so a missing key becomes empty text rather than a
    // null string.
    m_storeId = order::textOf(bill.value(QStringLiteral("store_id")));
    const QVariant discount = bill.value(QStringLiteral("store_disvalue"));
    // The calculator takes the discount, brokerage and DOD price as text; the same raw discount
    // value is formatted separately for the label.
    m_calculator.setDiscount(order::textOf(discount));
    m_brokerageValue = order::textOf(bill.value(QStringLiteral("brokerage_value")));
    m_calculator.setBrokerage(m_brokerageValue);
    m_couponRate = order::textOf(bill.value(QStringLiteral("percentage")));
    m_calculator.setDodPrice(order::textOf(bill.value(QStringLiteral("dod"))));
    m_coupon = order::textOf(bill.value(QStringLiteral("consume_coupon")));
    m_discountLabel->setText(QStringLiteral("折扣:%1折").arg(Money::text(QJsonValue::fromVariant(discount))));
}

void OrderPayHeaderView::layoutRows()
{
    // The option's row is 25 high when off; with it on, the excluded field
    // shows below the option within 65.
    m_extraBgView->setGeometry(0, kFieldRow + 25, kWidth, 40);
    // With the option off the offset is 50 + 25 + 5 = 80; with it on, 50 + 65 + 5 = 120, which
    // leaves the excluded row (75 to 115) uncovered.
    m_figuresView->move(0, kFieldRow + m_constraintH + 5);
    // The height follows the figure block, so the table header grows and shrinks with the option:
    // 308 off and 348 on, given the 228-high block.
    resize(kWidth, m_figuresView->y() + m_figuresView->height());
}

bool OrderPayHeaderView::isExtraMoneySelected() const
{
    // The check image's highlight is the only record of the option's state.
    return m_checkView->isHighlighted();
}

void OrderPayHeaderView::showFigures()
{
    // The figures come from the accepted amounts in cents, not from the fields' current text, so a
    // refused edit never reaches them.
    const BillCalculator::Figures f = m_calculator.figures(m_totalMoney, m_extraMoney, isExtraMoneySelected());
    m_savedLabel->setText(f.savedText());
    m_payLabel->setText(f.payText());
    m_dodLabel->setText(f.rewardText());
}

void OrderPayHeaderView::selectedExtraMoneyButtonClicked()
{
    // The image flips first, so isExtraMoneySelected below already reports the new state.
    m_checkView->setHighlighted(!m_checkView->isHighlighted());
    Accessibility::setChecked(m_optionButton, m_checkView->isHighlighted());
    if (isExtraMoneySelected()) {
        m_constraintH = 65;
        m_extraBgView->show();
    } else {
        // Turning the option off empties the field through the validator, past the rules, and
        // zeroes the stored amount so the figures stop subtracting an excluded part.
        m_extraValidator->setText(QString());
        m_extraText.clear();
        m_extraMoney = 0;
        m_constraintH = 25;
        m_extraBgView->hide();
    }
    layoutRows();
    showFigures();
}

void OrderPayHeaderView::textFieldEditingChanged(QLineEdit* field)
{
    // This runs after the validator let the keystroke through, so the text already keeps the
    // keystroke rules; only the value is checked here.
    const auto amount = BillCalculator::readAmount(field->text());
    if (field == m_extraField) {
        // An unreadable total counts as 0, and then every positive excluded amount is refused.
        // With a total of 100.00, 99.99 passes, while 100 or 100.00 is refused.
        const auto total = BillCalculator::readAmount(m_totalField->text()).value_or(0);
        // Nothing excluded is never too much; an excluded amount must stay
        // below the total. A refused amount leaves the field as it was.
        if (!amount || (*amount > 0 && total <= *amount)) {
            Helper::showTip(kExcludedTooLarge);
            m_extraValidator->setText(m_extraText);
            return;
        }
        // Only accepted text is remembered, and a later refusal restores exactly that text.
        m_extraText = field->text();
        m_extraMoney = *amount;
    } else if (field == m_totalField) {
        // A total is never refused here. Changing it does not check the excluded amount against it
        // again; submitButtonClicked does that.
        m_totalMoney = amount.value_or(0);
    } else {
        // Edits from any other field leave the figures alone.
        return;
    }
    showFigures();
}

bool OrderPayHeaderView::textFieldShouldChangeCharacters(QLineEdit* field, int location, int length,
                                                         const QString& replacement)
{
    if (field != m_totalField && field != m_extraField)
        return true;
    // The change is judged by the text before it, where it lands and what replaces it: the same
    // rules the validators apply.
    const BillInputFilter::Verdict verdict = BillInputFilter::check(field->text(), location, length, replacement);
    if (!verdict.accepted)
        Helper::showTip(verdict.tip);
    return verdict.accepted;
}

void OrderPayHeaderView::textFiledReturnEditing(QLineEdit* field)
{
    // Return only puts the keyboard away; textEdited has already brought the figures up to date.
    field->clearFocus();
}

void OrderPayHeaderView::submitButtonClicked()
{
    // Focus leaves both fields first, so the keyboard is down before a tip or the next screen
    // shows.
    m_totalField->clearFocus();
    m_extraField->clearFocus();

    // The amount is read from the field's current text, not from m_totalMoney, so the text that is
    // checked is the text that gets sent.
    const BillCalculator::Cents total = BillCalculator::readAmount(m_totalField->text()).value_or(0);
    if (total <= 0) {
        Helper::showTip(kWrongAmount);
        return;
    }
    // With the option on, the excluded amount must be positive: an empty or zero field is a wrong
    // amount, not "nothing excluded".
    if (isExtraMoneySelected() && BillCalculator::readAmount(m_extraField->text()).value_or(0) <= 0) {
        Helper::showTip(kWrongAmount);
        return;
    }
    const BillSummary summary = billSummary();
    // An excluded amount accepted when typed can exceed a total lowered afterwards; e.g. excluded
    // 50 with the total changed to 40 is refused here.
    if (total <= BillCalculator::readAmount(summary.extraMoney).value_or(0)) {
        Helper::showTip(kExcludedTooLarge);
        return;
    }
    NavigationController* navigation = nullptr;
    if (ViewController* screen = owningViewController(this))
        navigation = screen->navigationController();
    // Without a navigation stack the tap does nothing and shows no tip.
    if (!navigation)
        return;
    auto* confirm = new SureOrderViewController;
    // The confirmation screen receives the summary before it is pushed.
    confirm->setOrderInfo(summary);
    navigation->pushViewController(confirm, true);
}

BillSummary OrderPayHeaderView::billSummary() const
{
    BillSummary s;
    s.totalMoney = m_totalField->text();
    // With the option off the excluded amount is "0.00", whatever the field holds.
    s.extraMoney = isExtraMoneySelected() ? m_extraField->text() : QStringLiteral("0.00");
    // Saved, pay and reward are the label texts exactly as displayed, not recomputed.
    s.subtractiveMoney = m_savedLabel->text();
    s.shouldPayMoney = m_payLabel->text();
    s.getDodVolue = m_dodLabel->text();
    s.coupon = m_coupon;
    s.store_id = m_storeId;
    s.couponRate = m_couponRate;
    s.brokerage_value = m_brokerageValue;
    return s;
}

void OrderPayHeaderView::dodButtonClicked()
{
    ViewController* screen = owningViewController(this);
    // With no owning screen or no navigation stack, the tap does nothing.
    if (NavigationController* navigation = screen ? screen->navigationController() : nullptr)
        order::pushMyDOD(navigation);
}
