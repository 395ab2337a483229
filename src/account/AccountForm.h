#pragma once
#include <QString>

class CustomButton;
class NavigationController;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the account screens share: their form rows and buttons, the
// "secret" of the verification-code requests, and the way back to the
// login screen.
namespace AccountForm {

// A white 44-pt input row with a bottom rule; the placeholder is also its
// accessible name.
QLineEdit* makeField(const QString& placeholder, QWidget* parent);
// A borderless grey text button ("注册", "忘记密码").
QPushButton* makeTextButton(const QString& title, QWidget* parent);
// The brand-red 44-pt button that sends the form.
CustomButton* makeSubmitButton(const QString& title, QWidget* parent);

// Takes the focus from whichever field of the screen has it.
void endEditing(QWidget* screen);

// DES of the text under the "desKey" setting; empty when it cannot be made.
QString secret(const QString& text);

// The registration and new-password screens title their bar in red while
// they show: call from viewWillAppear and viewWillDisappear.
void showRedTitle(QWidget* screen, NavigationController* nav);
void restoreTitle(QWidget* screen, NavigationController* nav);

// Pops to the login screen nearest the top of the stack; false (nothing
// popped) when there is none.
bool popToNearestLogin(NavigationController* nav);

} // namespace AccountForm
