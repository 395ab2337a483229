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

void setIsLogin(bool value)
{
    if (AppDelegate* delegate = AppDelegate::shared())
        delegate->setIsLogin(value);
}

// The caller's callback, dropped once its owner is gone.
LoginHelper::Callback guarded(QObject* owner, LoginHelper::Callback callback)
{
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
            if (Json::integer(Json::at(reply, "status")) != 1) {
                Helper::showTip(Json::text(Json::at(reply, "msg")));
                return;
            }
            Helper::showTip(QStringLiteral("登录成功"));
            UserEntityPart& session = UserEntityPart::getInstance();
            session.setUserName(userName);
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
    UserEntityPart& session = UserEntityPart::getInstance();
    const QString token = session.getUserIdentity();
    const QString userName = session.getUserName();
    failure = guarded(owner, std::move(failure));
    if (token.isEmpty() || userName.isEmpty()) {
        setIsLogin(false);
        if (failure)
            failure();
        return;
    }
    const QVariantMap parameters{
        {QStringLiteral("user_id"), userName},
        {QStringLiteral("token"), token},
    };
    NetRequest::getInstance().getJsonWithUrl(
        kCheckTokenPath, parameters, nullptr,
        [success = guarded(owner, std::move(success))](const QJsonValue& reply) {
            // Only a non-empty text is a token; anything else is a refusal.
            const QJsonValue newToken = Json::at(reply, "token");
            if (!newToken.isString() || newToken.toString().isEmpty()) {
                setIsLogin(false);
                return;
            }
            UserEntityPart& session = UserEntityPart::getInstance();
            setIsLogin(true);
            session.setUserIdentity(newToken.toString());
            const QString storedName = session.getUserName();
            UsageStatistics::profileSignIn(storedName);
            UsageStatistics::event(QStringLiteral("loginEvent"), storedName);
            if (success)
                success();
        },
        [failure](const NetError&) {
            setIsLogin(false);
            if (failure)
                failure();
        });
}

void LoginHelper::logoutWithCompletion(QObject* owner, Callback completion, Callback failure)
{
    const QVariantMap parameters{{QStringLiteral("user_name"), UserEntityPart::getInstance().getUserName()}};
    failure = guarded(owner, std::move(failure));
    NetRequest::getInstance().getJsonWithUrl(
        kLogoutPath, parameters, nullptr,
        [completion = guarded(owner, std::move(completion)), failure](const QJsonValue& reply) {
            Helper::showTip(Json::text(Json::at(reply, "msg")));
            if (Json::integer(Json::at(reply, "status")) != 1) {
                if (failure)
                    failure();
                return;
            }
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
