// The settings screens: the password change and the system messages.
#include "DemoNumbers.h"
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

#include <QCryptographicHash>

namespace shopserver {

namespace {

const QString kNeedLogin = QStringLiteral("请先登录");

QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

void registerSettingsRoutes(DemoShop& shop)
{
    // orig_password and new_password as MD5 hex. An accepted change ends
    // every session of the user, the one that asked included: the app logs
    // out and the user logs in again with the new password.
    shop.route("member", "edit_password", [&shop](const Request& request) {
        auto user = shop.userForToken(request.param("token"));
        if (!user)
            return DemoShop::refuse(kNeedLogin);
        const QString original = request.param("orig_password").toLower();
        const QString fresh = request.param("new_password").toLower();
        if (original.isEmpty() || user->value("password_md5").toString() != original)
            return DemoShop::refuse(QStringLiteral("原密码错误"));
        if (!demonumbers::isDigest(fresh) || fresh == md5(QByteArray()))
            return DemoShop::refuse(QStringLiteral("新密码不能为空"));
        user->insert("password_md5", fresh);
        shop.updateUser(*user);
        shop.revokeTokensOf(DemoShop::text(user->value("user_id")));
        return DemoShop::ok(QStringLiteral("密码修改成功,请重新登录"));
    });

    // type "systempm": the system messages, newest first, paged by p/psize.
    shop.route("member", "get_message_list", [&shop](const Request& request) {
        if (!shop.userForToken(request.param("token")))
            return DemoShop::refuse(kNeedLogin);
        if (request.param("type") != QLatin1String("systempm"))
            return DemoShop::refuse(QStringLiteral("消息类型有误"));
        const QJsonArray messages = shop.table("system_messages");
        const demostores::Page page = demostores::pageOf(request, 10);
        QJsonObject reply{{"status", 1},
                          {"msg", QStringLiteral("获取成功")},
                          {"data", demostores::pageRows(messages, page)},
                          {"page_total", demostores::pageCount(messages.size(), page.size)}};
        return Reply::json(reply);
    });
}

} // namespace shopserver
