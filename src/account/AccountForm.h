#pragma once
#include <QVariantMap>
#include <QString>
#include <functional>

#include "core/network/NetReply.h"

class BaseViewController;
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

// The reply's "msg" as a tip shows it: a text as is (cut at a paragraph's
// length); a number as amounts read (Money::text: "5", but nothing for
// 1e300, which would read "1e+300"); anything else empty.
QString replyMessage(const NetReply& reply);

// DES of the text under the "desKey" setting; empty when it cannot be made.
QString secret(const QString& text);

// The older users paths' "send a code" step: the number checked ("请输入
// 正确的手机号码" when it is not one), then POST `path` with the number and
// its secret under the screen's loading overlay; `sent` runs when the server
// answers "code" 1. The screen owns the request.
void requestPhoneCode(BaseViewController* screen, const QString& path, const QString& phone,
                      std::function<void()> sent);

// The tip for a refused code check: the screen's own words for a wrong
// code, or the server's "msg" when it says more than that (the code is void,
// or the number must wait after too many wrong tries).
QString codeCheckTip(const NetReply& reply, const QString& wrongCode);

// The registration and new-password screens title their bar in red while
// they show: call from viewWillAppear and viewWillDisappear.
void showRedTitle(QWidget* screen, NavigationController* nav);
void restoreTitle(QWidget* screen, NavigationController* nav);

// Pops to the login screen nearest the top of the stack; false (nothing
// popped) when there is none. A non-empty `userName` is put in its
// user-name field, so the member whose password was just set need not type
// it again.
bool popToNearestLogin(NavigationController* nav, const QString& userName = QString());

// The bill entry of the store a guest was paying, once logged in: pushed in
// place of the login and registration screens on top of the stack, so that
// "back" leads to where paying began.
void showBillEntry(NavigationController* nav, const QVariantMap& orderInfo);

} // namespace AccountForm
