// Login, token check and logout.
#include "DemoRoutes.h"
#include "DemoShop.h"

namespace shopserver {

void registerAccountRoutes(DemoShop& shop)
{
    // user_name (name or telephone), password (MD5 hex) -> a new session token.
    shop.route("member", "dologin", [&shop](const Request& request) {
        const auto user = shop.findUser(request.param("user_name"));
        const QString password = request.param("password");
        if (!user || password.isEmpty() || user->value("password_md5").toString() != password)
            return DemoShop::refuse(QStringLiteral("用户名或密码错误"));
        const QString userId = DemoShop::text(user->value("user_id"));
        const QString token = shop.issueToken(userId);
        return DemoShop::ok(QStringLiteral("登录成功"),
                            QJsonObject{{"token", token},
                                        {"user_id", userId},
                                        {"user_name", user->value("user_name")}});
    });

    // user_id carries the login name. A valid token is answered its
    // successor (see DemoShop::renewToken()); anything else an empty token.
    shop.route("home", "check_token", [&shop](const Request& request) {
        const auto user = shop.findUser(request.param("user_id"));
        const QString token = request.param("token");
        const QString userId = user ? DemoShop::text(user->value("user_id")) : QString();
        if (userId.isEmpty() || shop.tokenOwner(token) != userId)
            return Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("登录已失效,请重新登录")}, {"token", ""}});
        return Reply::json(QJsonObject{{"status", 1}, {"msg", QStringLiteral("验证成功")}, {"token", shop.renewToken(token)}});
    });

    // user_name; the session token sent along stops working.
    shop.route("member", "logout", [&shop](const Request& request) {
        const auto user = shop.findUser(request.param("user_name"));
        if (!user)
            return DemoShop::refuse(QStringLiteral("用户不存在"));
        const QString token = request.param("token");
        if (shop.tokenOwner(token) == DemoShop::text(user->value("user_id")))
            shop.revokeToken(token);
        return DemoShop::ok(QStringLiteral("退出成功"));
    });
}

} // namespace shopserver
