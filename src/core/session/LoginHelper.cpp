/*
 * Drives the session's three server calls: password login, token check and logout. Each stores the
 * outcome in the shared user entity and the app delegate's login flag before any caller callback
 * runs. Requests go out without an owner so session state is always written, while the caller's
 * callbacks are wrapped to be dropped once their owner object is gone.
 */
#include "core/session/LoginHelper.h"

#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/NotificationCenter.h"
#include "platform/services/LaunchServices.h"

#include <QPointer>

namespace {

const QString kLoginPath = QStringLiteral("plugins/appapi/index.php?app=member&act=dologin");
const QString kCheckTokenPath = QStringLiteral("plugins/appapi/index.php?app=home&act=check_token");
const QString kLogoutPath = QStringLiteral("plugins/appapi/index.php?app=member&act=logout");

// Does nothing when there is no shared app delegate.
void setIsLogin(bool value)
{
    if (AppDelegate* delegate = AppDelegate::shared())
        delegate->setIsLogin(value);
}

// The caller's callback, dropped once its owner is gone.
LoginHelper::Callback guarded(QObject* owner, LoginHelper::Callback callback)
{
    // An empty callback stays empty; with no owner the callback runs unguarded.
    if (!callback)
        return {};
    if (!owner)
        return callback;
    return [guard = QPointer<QObject>(owner), callback = std::move(callback)] {
        if (guard)
            callback();
    };
}

} // namespace

void LoginHelper::loginWithUserName(const QString& userName, const QString& password, QObject* owner,
                                    Callback success, Callback failure, const QString& loginObject)
{
    // The password is sent only as its MD5 hash; "isfrom" is a fixed value.
    const QVariantMap parameters{
        {QStringLiteral("user_name"), userName},
        {QStringLiteral("password"), NetRequest::MD5(password)},
        {QStringLiteral("isfrom"), QStringLiteral("5")},
    };
    // No owner for the request itself: an accepted login is stored even when
    // the screen that asked for it has gone.
    NetRequest::getInstance().getJsonWithUrl(
        kLoginPath, parameters, nullptr,
        [userName, loginObject, success = guarded(owner, std::move(success))](const QJsonValue& reply) {
            // A refused login shows the server's message and runs neither callback; failure only
            // runs when the request has no answer.
            if (Json::integer(Json::at(reply, "status")) != 1) {
                Helper::showTip(Json::text(Json::at(reply, "msg")));
                return;
            }
            Helper::showTip(QStringLiteral("登录成功"));
            UserEntityPart& session = UserEntityPart::getInstance();
            session.setUserName(userName);
            // The token and user id come from the reply's "data" object.
            session.setUserIdentity(Json::text(Json::at(reply, "data", "token")));
            session.setUserId(Json::text(Json::at(reply, "data", "user_id")));
            setIsLogin(true);
            session.setUserLoginStatus(true);
            UsageStatistics::profileSignIn(userName);
            UsageStatistics::event(QStringLiteral("loginEvent"), userName);
            // A session event: screens that show the user follow it even when
            // the login screen has gone.
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("Login"), loginObject);
            if (success)
                success();
        },
        [failure = guarded(owner, std::move(failure))](const NetError&) {
            if (failure)
                failure();
        });
}

void LoginHelper::useTokenToLoginWithSuccess(QObject* owner, Callback success, Callback failure)
{
    // A Refused answer runs neither callback; only NoAnswer and NoSession reach failure.
    useTokenToLogin(owner, [success = std::move(success), failure = std::move(failure)](TokenAnswer answer) {
        if (answer == TokenAnswer::Accepted && success)
            success();
        else if ((answer == TokenAnswer::NoAnswer || answer == TokenAnswer::NoSession) && failure)
            failure();
    });
}

void LoginHelper::useTokenToLogin(QObject* owner, std::function<void(TokenAnswer)> answered, bool quiet)
{
    UserEntityPart& session = UserEntityPart::getInstance();
    const QString token = session.getUserIdentity();
    const QString userName = session.getUserName();
    // The hasOwner flag tells "no owner given" apart from "owner gone", since both leave the guard
    // null.
    const auto tell = [guard = QPointer<QObject>(owner), hasOwner = owner != nullptr,
                       answered = std::move(answered)](TokenAnswer answer) {
        if (answered && (!hasOwner || guard))
            answered(answer);
    };
    // No request is made without a stored token and user name; the flag is cleared and NoSession
    // is reported at once.
    if (token.isEmpty() || userName.isEmpty()) {
        setIsLogin(false);
        tell(TokenAnswer::NoSession);
        return;
    }
    const QVariantMap parameters{
        {QStringLiteral("user_id"), userName},
        {QStringLiteral("token"), token},
    };
    NetSuccess accepted = [tell](const QJsonValue& reply) {
        // Only a non-empty text is a token; anything else is a refusal.
        const QJsonValue newToken = Json::at(reply, "token");
        // Example: a "token" of 0, null or "" is a refusal. The stored token is kept; only the
        // login flag is cleared.
        if (!newToken.isString() || newToken.toString().isEmpty()) {
            setIsLogin(false);
            tell(TokenAnswer::Refused);
            return;
        }
        UserEntityPart& session = UserEntityPart::getInstance();
        setIsLogin(true);
        // The new token replaces the stored one, so the next check sends it.
        session.setUserIdentity(newToken.toString());
        const QString storedName = session.getUserName();
        UsageStatistics::profileSignIn(storedName);
        UsageStatistics::event(QStringLiteral("loginEvent"), storedName);
        tell(TokenAnswer::Accepted);
    };
    NetFailure unanswered = [tell](const NetError&) {
        setIsLogin(false);
        tell(TokenAnswer::NoAnswer);
    };
    // No owner for the request itself: an accepted token is stored even when
    // the caller has gone.
    NetRequest& gateway = NetRequest::getInstance();
    // The two calls take the same arguments; `quiet` chooses getJsonWithoutTip over
    // getJsonWithUrl.
    if (quiet)
        gateway.getJsonWithoutTip(kCheckTokenPath, parameters, nullptr, std::move(accepted), std::move(unanswered));
    else
        gateway.getJsonWithUrl(kCheckTokenPath, parameters, nullptr, std::move(accepted), std::move(unanswered));
}

void LoginHelper::logoutWithCompletion(QObject* owner, Callback completion, Callback failure)
{
    const QVariantMap parameters{{QStringLiteral("user_name"), UserEntityPart::getInstance().getUserName()}};
    failure = guarded(owner, std::move(failure));
    NetRequest::getInstance().getJsonWithUrl(
        kLogoutPath, parameters, nullptr,
        [completion = guarded(owner, std::move(completion)), failure](const QJsonValue& reply) {
            // The server's message is shown whatever the status.
            Helper::showTip(Json::text(Json::at(reply, "msg")));
            if (Json::integer(Json::at(reply, "status")) != 1) {
                if (failure)
                    failure();
                return;
            }
            // The stored login status is cleared before the Logout notification, so observers see
            // the user as logged out.
            UserEntityPart::getInstance().setUserLoginStatus(false);
            setIsLogin(false);
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("Logout"));
            UsageStatistics::profileSignOff();
            if (completion)
                completion();
        },
        [failure](const NetError&) {
            if (failure)
                failure();
        });
}
