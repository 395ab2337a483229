// The personal centre's help list and articles, and the feedback form.
// Articles travel percent-escaped, spaces as "+", as the server's form
// encoding writes them. The about text ("about_us") is one of the
// agreements that DemoSignUp answers.
#include "DemoRoutes.h"
#include "DemoRate.h"
#include "DemoShop.h"
#include "DemoStores.h"

#include <QJsonArray>
#include <QUrl>
#include <memory>

namespace shopserver {

namespace ds = demostores;

namespace {

// Longest feedback kept, in characters; the app asks for at most 500.
constexpr int kFeedbackLimit = 2000;
// Feedback kept in an hour: from each member, and from guests together
// (every client comes from loopback, so one guest is not told from another).
// With the length above, that bounds how fast the disk fills; the rows stay
// on disk, not in memory (ShopState::isKeptOnDisk()).
constexpr int kFeedbackPerMemberHourly = 10;
constexpr int kFeedbackPerGuestsHourly = 30;
constexpr qint64 kHourMs = 3600 * 1000;

QString formEscaped(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

} // namespace

void registerHelpRoutes(DemoShop& shop)
{
    // "code" "help": a page ("p", "psize") of {"title", "content"}; the
    // content is escaped HTML. No "page_total": the list pages until a page
    // comes back empty.
    shop.route("home", "help_center", [&shop](const Request& request) {
        if (request.param("code") != QLatin1String("help"))
            return DemoShop::refuse(QStringLiteral("没有该分类"));
        QJsonArray items;
        for (const QJsonValue& row : ds::pageRows(shop.table("help_items"), ds::pageOf(request, 10))) {
            const QJsonObject item = row.toObject();
            items.append(QJsonObject{{"help_id", DemoShop::text(item.value("help_id"))},
                                     {"title", item.value("title")},
                                     {"content", formEscaped(item.value("content").toString())}});
        }
        return DemoShop::ok(QStringLiteral("获取成功"), items);
    });

    // "content" is kept with the user of "token" (none for a guest).
    auto members = std::make_shared<DemoRate>(kFeedbackPerMemberHourly, kHourMs, 10000);
    auto guests = std::make_shared<DemoRate>(kFeedbackPerGuestsHourly, kHourMs, 1);
    shop.route("feedback", "add_feedback", [&shop, members, guests](const Request& request) {
        const QString content = request.param("content");
        if (content.trimmed().isEmpty())
            return DemoShop::refuse(QStringLiteral("请输入反馈内容"));
        if (content.size() > kFeedbackLimit)
            return DemoShop::refuse(QStringLiteral("反馈内容过长"));
        const QString userId = shop.tokenOwner(request.param("token"));
        DemoRate& rate = userId.isEmpty() ? *guests : *members;
        if (!rate.take(userId, shop.steadyMs()))
            return DemoShop::refuse(QStringLiteral("反馈提交过于频繁,请稍后再试"));
        const QString feedbackId = QString::number(shop.rowCount("feedbacks") + 1);
        const qint64 kept = shop.appendRow("feedbacks", QJsonObject{{"feedback_id", feedbackId},
                                                                    {"user_id", userId},
                                                                    {"content", content},
                                                                    {"add_time", QString::number(shop.nowMs() / 1000)}});
        shop.sayWhenKept(QStringLiteral("feedback %1 kept").arg(kept));
        return DemoShop::ok(QStringLiteral("提交成功，感谢您的反馈！"));
    });
}

} // namespace shopserver
