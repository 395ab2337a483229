#include "stores/order/MoneyFieldValidator.h"

#include "stores/order/BillCalculator.h"

#include <QLineEdit>

MoneyFieldValidator::MoneyFieldValidator(QLineEdit* field) : QValidator(field), m_field(field)
{
    m_previous = field->text();
    field->setValidator(this);
    // validate() sees the new text before the field reports it; the text
    // before an edit is the field's text once the last change settled. A
    // refused amount is reset from inside its own edit signal, after which
    // the field still reports the refused text: read the field instead.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_previous = m_field ? m_field->text() : text;
    });
}

void MoneyFieldValidator::setText(const QString& text)
{
    if (!m_field)
        return;
    m_fromCode = true;
    m_field->setText(text);
    m_fromCode = false;
}

QValidator::State MoneyFieldValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    if (m_fromCode || input == m_previous)
        return Acceptable;
    const BillInputFilter::Verdict verdict = BillInputFilter::checkChange(m_previous, input);
    if (verdict.accepted)
        return Acceptable;
    if (refused)
        refused(verdict.tip);
    return Invalid;
}
