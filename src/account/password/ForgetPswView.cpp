/*
 * Builds the step-2 form: two masked fields stacked above a submit button inset 15 pixels on each
 * side, with a stretch below that pushes everything to the top. Nothing is connected here; the
 * owning screen wires the button.
 */
#include "account/password/ForgetPswView.h"

#include "account/AccountForm.h"
#include "common/controls/CustomButton.h"

#include <QLineEdit>
#include <QVBoxLayout>

ForgetPswView::ForgetPswView(const QVariant& data, QWidget* parent) : QWidget(parent)
{
    Q_UNUSED(data);
    m_pswTextfield = AccountForm::makeField(QStringLiteral("请输入新密码(不少于6位)"), this);
    m_repeatPswTextfield = AccountForm::makeField(QStringLiteral("请再次输入新密码"), this);
    // Both fields mask their input; the minimum length named in the first placeholder is enforced
    // by the screen, not by the fields.
    for (QLineEdit* field : {m_pswTextfield, m_repeatPswTextfield})
        field->setEchoMode(QLineEdit::Password);
    m_referButton = AccountForm::makeSubmitButton(QStringLiteral("提交"), this);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 25, 15, 0);
    buttons->addWidget(m_referButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 15, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pswTextfield);
    layout->addWidget(m_repeatPswTextfield);
    layout->addLayout(buttons);
    layout->addStretch();
}
