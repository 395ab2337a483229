#pragma once
#include <QPointer>
#include <QValidator>
#include <functional>

class QLineEdit;

// Applies the money fields' keystroke rules (BillInputFilter) to a line
// edit: an edit that breaks them is undone by the field itself and reported
// with its tip. It judges every user edit (typing, pasting, dropping) by the
// text before and after it.
class MoneyFieldValidator : public QValidator {
    Q_OBJECT
public:
    // Installs itself on the field.
    explicit MoneyFieldValidator(QLineEdit* field);

    // Called with the tip of each refused edit.
    std::function<void(const QString& tip)> refused;

    // Sets the field's text from code, past the rules.
    void setText(const QString& text);

    State validate(QString& input, int& pos) const override;

private:
    QPointer<QLineEdit> m_field;
    QString m_previous;
    bool m_fromCode = false;
};
