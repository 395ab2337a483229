/*
 * Builds and runs a bottom sheet for confirming a payment. The constructor lays out three labels
 * (service, payee, amount) above the Pay, Fail and Cancel buttons. Each button, and a tap on the
 * background, goes through choose(), which hands the answer to its callback once and then
 * dismisses the sheet. setRetry() can later swap the pay button for a retry button. The buttons
 * are stored by PayChoice value, so buttonFor() and choose() agree on which button is which.
 */
#include "platform/services/PaySheet.h"

#include "platform/KeyWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The panel's fixed height in pixels; the labels and buttons share it, and the stretch takes
// whatever is left.
constexpr int kSheetHeight = 300;

// The label's background is transparent so the panel's white shows through, and word wrap lets a
// long payee name take several lines.
QLabel* makeLabel(const QString& text, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; background: transparent;")
                             .arg(size)
                             .arg(color.name()));
    return label;
}

// The title doubles as the accessible name, so a button can be found by the same text it shows.
QPushButton* makeButton(const QString& title, const QColor& background, const QColor& text, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid rgb(220, 220, 220);"
                                         " border-radius: 5px; font-size: 15px; }"
                                         "QPushButton:pressed { background: rgb(230, 230, 230); }")
                              .arg(background.name(), text.name()));
    return button;
}
} // namespace

PaySheet::PaySheet(const QString& serviceName, const QString& payee, const QString& amount, Answer answer)
    : m_service(serviceName), m_payee(payee), m_amount(amount), m_answer(std::move(answer))
{
    setAccessibleName(serviceName);
    auto* panel = new QWidget;
    panel->setObjectName("paySheetPanel");
    panel->setStyleSheet("#paySheetPanel { background: white; }");
    panel->setFixedHeight(kSheetHeight);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(8);
    column->addWidget(makeLabel(serviceName, 17, Qt::black, panel));
    column->addWidget(makeLabel(QStringLiteral("收款方：%1").arg(payee), 14, QColor(102, 102, 102), panel));
    // With no amount, the label is still added but left empty, so the buttons sit at the same
    // height as in a sheet that has an amount.
    column->addWidget(makeLabel(amount.isEmpty() ? QString() : QStringLiteral("￥%1").arg(amount), 28, Qt::black, panel));
    // The stretch pushes the buttons to the bottom of the fixed-height panel.
    column->addStretch();
    // m_buttons is indexed by the enum's value (Pay 0, Cancel 1, Fail 2), while the loop below
    // sets the on-screen order to Pay, Fail, Cancel.
    m_buttons[int(PayChoice::Pay)] = makeButton(QStringLiteral("确认支付"), QColor(26, 173, 25), Qt::white, panel);
    m_buttons[int(PayChoice::Fail)] = makeButton(QStringLiteral("支付失败"), Qt::white, QColor(246, 65, 64), panel);
    m_buttons[int(PayChoice::Cancel)] = makeButton(QStringLiteral("取消"), Qt::white, Qt::black, panel);
    for (PayChoice choice : {PayChoice::Pay, PayChoice::Fail, PayChoice::Cancel}) {
        column->addWidget(m_buttons[int(choice)]);
        // Each button captures its own choice, so all three share one path through choose().
        connect(m_buttons[int(choice)], &QPushButton::clicked, this, [this, choice] { this->choose(choice); });
    }
    setContent(panel);
}

QPushButton* PaySheet::buttonFor(PayChoice choice) const { return m_buttons[int(choice)]; }

void PaySheet::setRetry(std::function<void()> retry)
{
    QPushButton* pay = m_buttons[int(PayChoice::Pay)];
    auto* column = qobject_cast<QVBoxLayout*>(pay->parentWidget()->layout());
    // The retry button is made only once and is put just above the pay button, in the pay button's
    // place. Later calls reuse it.
    if (!m_retryButton && column) {
        m_retryButton = makeButton(QStringLiteral("点击重新加载"), Qt::white, QColor(26, 173, 25), pay->parentWidget());
        column->insertWidget(column->indexOf(pay), m_retryButton);
    }
    // The pay button is hidden but kept, so buttonFor(PayChoice::Pay) still returns a widget.
    pay->hide();
    if (m_retryButton) {
        // The earlier retry handler is dropped first, so a click runs only the most recent
        // `retry`.
        disconnect(m_retryButton, &QPushButton::clicked, this, nullptr);
        connect(m_retryButton, &QPushButton::clicked, this, [retry = std::move(retry)] {
            if (retry)
                retry();
        });
    }
}

void PaySheet::choose(PayChoice choice)
{
    // A sheet that is already gone does not answer again.
    if (isRemoved())
        return;
    // The callback is moved out and cleared before anything runs. If the answer leads back into
    // choose(), it finds no callback, so the sheet answers at most once.
    auto answer = std::move(m_answer);
    m_answer = nullptr;
    // The sheet is already dismissed by the time the answer runs.
    dismiss();
    if (answer)
        answer(choice);
}

// A tap on the dimmed background answers exactly like the Cancel button.
void PaySheet::backgroundTapped() { choose(PayChoice::Cancel); }

QList<PaySheet*> PaySheet::visibleSheets(QWidget* window)
{
    // With no window given, the key window is searched.
    return Overlay::shownOn<PaySheet>(window ? window : keyWindow());
}
