/*
 * Helpers shared by the account screens: they build form rows and buttons, turn server replies
 * into tip text, make the secret sent with code requests, and move through the navigation stack.
 * showRedTitle and restoreTitle share state through a dynamic property on the screen: the first
 * stores the bar's previous title colour and the second reads it back, so a restore does nothing
 * on a screen that never went red. popToNearestLogin and showBillEntry both scan the stack from
 * the top down.
 */
#include "account/AccountForm.h"

#include "account/EnterLoginViewController.h"
#include "account/register/EnterRegistViewController.h"
#include "core/helpers/CheckHelper.h"
#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "core/AppSettings.h"
#include "core/helpers/DesHelper.h"
#include "core/helpers/Money.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/BaseViewController.h"
#include "core/shell/Brand.h"
#include "core/shell/Screens.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextLayout.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace AccountForm {

QLineEdit* makeField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFixedHeight(44);
    field->setTextMargins(10, 0, 10, 0);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none;"
                                        " border-bottom: 1px solid rgb(229, 229, 229); font-size: 15px; }"
                                        " QLineEdit:disabled { color: rgb(102, 102, 102); }"));
    return field;
}

QPushButton* makeTextButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                         " color: rgb(102, 102, 102); font-size: 14px; }"));
    return button;
}

CustomButton* makeSubmitButton(const QString& title, QWidget* parent)
{
    auto* button = new CustomButton(0, 0, 0, 44, Brand::color(), Qt::white, 17, title, QPixmap(), parent);
    button->setFixedHeight(44);
    button->setCornerRadius(5);
    button->setAccessibleName(title);
    return button;
}

// Focus is cleared only when the focused widget lies inside `screen`, so a field in another window
// keeps it; a null screen does nothing.
void endEditing(QWidget* screen)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && screen && screen->isAncestorOf(focused))
        focused->clearFocus();
}

// A string "msg" is cut at TextLayout::kParagraphLimit and a number goes through Money::text; a
// missing key, a bool or an object all give an empty string.
QString replyMessage(const NetReply& reply)
{
    const QJsonValue msg = Json::at(reply, QStringLiteral("msg"));
    if (msg.isString())
        return TextLayout::clipped(msg.toString(), TextLayout::kParagraphLimit);
    return msg.isDouble() ? Money::text(msg) : QString();
}

QString secret(const QString& text)
{
    // When the DES call gives no value, the request carries an empty secret rather than failing.
    return DesHelper::encryptUseDES(text, AppSettings::value(AppSettings::DesKey)).value_or(QString());
}

// Example: a "msg" that is empty or exactly kPlainWrong gives `wrongCode`; any other text is shown
// as the server wrote it.
QString codeCheckTip(const NetReply& reply, const QString& wrongCode)
{
    // The shop's word for a plain wrong (or expired) code.
    static const QString kPlainWrong = QStringLiteral("验证码错误或已过期");
    const QString msg = Json::text(Json::at(reply, QStringLiteral("msg")));
    return msg.isEmpty() || msg == kPlainWrong ? wrongCode : msg;
}

namespace {
// Property name under which showRedTitle keeps the colour that restoreTitle puts back.
const char* const kSavedTitleColor = "savedTitleColor";
}

void showRedTitle(QWidget* screen, NavigationController* nav)
{
    // With no navigation controller nothing is stored, so a later restoreTitle finds no saved
    // colour and leaves the bar alone.
    if (!nav)
        return;
    screen->setProperty(kSavedTitleColor, nav->navigationBar()->titleTextColor());
    nav->navigationBar()->setTitleTextColor(QColor(245, 65, 64));
}

void restoreTitle(QWidget* screen, NavigationController* nav)
{
    // The property stays on the screen after the restore.
    const QVariant saved = screen->property(kSavedTitleColor);
    if (nav && saved.isValid())
        nav->navigationBar()->setTitleTextColor(saved.value<QColor>());
}

bool popToNearestLogin(NavigationController* nav, const QString& userName)
{
    if (!nav)
        return false;
    const QList<ViewController*> stack = nav->viewControllers();
    // Walking from the top means the login screen nearest the top wins when the stack holds more
    // than one.
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        if (auto* login = qobject_cast<EnterLoginViewController*>(stack.at(i))) {
            if (!userName.isEmpty() && login->userNameField())
                login->userNameField()->setText(userName);
            nav->popToViewController(login, true);
            return true;
        }
    }
    return false;
}

void showBillEntry(NavigationController* nav, const QVariantMap& orderInfo)
{
    if (!nav)
        return;
    QList<ViewController*> done;
    const QList<ViewController*> stack = nav->viewControllers();
    // Stops at index 1, so the bottom screen is never collected; the run ends at the first screen
    // that is neither login nor registration. Example: [Home, Store, Login, Regist] gives done =
    // [Regist, Login], and after the push and removals the stack is [Home, Store, Bill].
    for (qsizetype i = stack.size() - 1; i > 0; --i) {
        ViewController* screen = stack.at(i);
        if (!qobject_cast<EnterLoginViewController*>(screen) && !qobject_cast<EnterRegistViewController*>(screen))
            break;
        done << screen;
    }
    ViewController* bill = Screens::billEntry(orderInfo);
    // With no bill screen the stack is left exactly as it was, login screens included.
    if (!bill)
        return;
    // The bill is pushed before the removals, so none of the removed screens is on top when it
    // goes.
    nav->pushViewController(bill, true);
    for (ViewController* screen : done)
        nav->removeViewController(screen);
}

void requestPhoneCode(BaseViewController* screen, const QString& path, const QString& phone,
                      std::function<void()> sent)
{
    // A number that fails the check gets a tip only: no loading overlay and no request.
    if (!CheckHelper::checkTelNumber(phone)) {
        Helper::showTip(QStringLiteral("请输入正确的手机号码"));
        return;
    }
    screen->showLoading();
    NetRequest::getInstance().postJsonWithUrl(
        path, QVariantMap{{QStringLiteral("userPhone"), phone}, {QStringLiteral("secret"), secret(phone)}}, screen,
        [screen, sent = std::move(sent)](const NetReply& reply) {
            screen->hideLoading();
            // `sent` runs only when "code" reads as the integer 1 and a callback was given; any
            // other answer just hides the overlay.
            if (Json::integer(Json::at(reply, QStringLiteral("code"))) == 1 && sent)
                sent();
        },
        [screen](const NetError&) { screen->hideLoading(); });
}

} // namespace AccountForm
