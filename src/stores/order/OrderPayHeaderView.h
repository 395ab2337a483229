#pragma once
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "stores/order/BillCalculator.h"
#include "stores/order/BillSummary.h"

class ImageView;
class MoneyFieldValidator;
class QLabel;
class QLineEdit;
class QPushButton;

// The bill calculator: the customer types the bill total and, with the
// option on, the part of it that the store does not discount; the view shows
// the discount saved, the amount to pay and the DOD reward as they type, and
// hands a BillSummary on to the confirmation screen.
class OrderPayHeaderView : public QWidget {
    Q_OBJECT
public:
    // The bill record: the store's DOD terms with the store record over them.
    static OrderPayHeaderView* initWithData(const QVariantMap& bill, QWidget* parent = nullptr);

    // Outlets.
    QLineEdit* totalMoneyTextField() const { return m_totalField; }
    QLineEdit* extraMoneyTextField() const { return m_extraField; }
    ImageView* selectedImagecView() const { return m_checkView; }
    QPushButton* selectedExtraMoneyButton() const { return m_optionButton; }
    QWidget* extraMoneyBgView() const { return m_extraBgView; }
    int constraintH() const { return m_constraintH; }
    QLabel* discountLabel() const { return m_discountLabel; }
    QLabel* subtractiveMoneyLabel() const { return m_savedLabel; }
    QLabel* shouldPayLabel() const { return m_payLabel; }
    QLabel* getDODLabel() const { return m_dodLabel; }
    QPushButton* dodButton() const { return m_dodButton; }
    QPushButton* submitButton() const { return m_submitButton; }

    bool isExtraMoneySelected() const;
    // The summary of what the fields and labels show now.
    BillSummary billSummary() const;

    // Actions.
    void selectedExtraMoneyButtonClicked();
    void textFieldEditingChanged(QLineEdit* field);
    // The keystroke rules for an edit of `length` characters at `location`
    // replaced by `replacement`; false refuses it with a tip. A field other
    // than the two is never refused.
    bool textFieldShouldChangeCharacters(QLineEdit* field, int location, int length, const QString& replacement);
    void submitButtonClicked();
    void textFiledReturnEditing(QLineEdit* field);
    void dodButtonClicked();

private:
    explicit OrderPayHeaderView(QWidget* parent);
    void build();
    void setData(const QVariantMap& bill);
    void layoutRows();
    void showFigures();

    // Values taken from the bill record.
    QString m_storeId;
    QString m_brokerageValue;
    QString m_couponRate;
    QString m_coupon;
    BillCalculator m_calculator;

    // Accepted amounts and the texts they came from.
    BillCalculator::Cents m_totalMoney = 0;
    BillCalculator::Cents m_extraMoney = 0;
    QString m_extraText;
    int m_constraintH = 25;

    QLineEdit* m_totalField = nullptr;
    QLineEdit* m_extraField = nullptr;
    MoneyFieldValidator* m_totalValidator = nullptr;
    MoneyFieldValidator* m_extraValidator = nullptr;
    ImageView* m_checkView = nullptr;
    QPushButton* m_optionButton = nullptr;
    QWidget* m_extraBgView = nullptr;
    QWidget* m_figuresView = nullptr;
    QLabel* m_discountLabel = nullptr;
    QLabel* m_savedLabel = nullptr;
    QLabel* m_payLabel = nullptr;
    QLabel* m_dodLabel = nullptr;
    QPushButton* m_dodButton = nullptr;
    QPushButton* m_submitButton = nullptr;
};
