// Appraisals written by the user: photo uploads, the appraisal of a paid
// order, and the user's own appraisals page by page.
#include "DemoOrder.h"
#include "DemoPictures.h"
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

namespace shopserver {

namespace {

namespace ds = demostores;
namespace dorders = demoorders;

const QString kComments = QStringLiteral("store_comments");
const QString kFiles = QStringLiteral("comment_files");
// Larger photos are refused: the app sends a quarter of the picture's width.
constexpr qsizetype kMaxPhotoBytes = 8 * 1024 * 1024;
// The limit counts UTF-16 code units, not characters, so an emoji uses two of the 500.
constexpr int kMaxCommentLength = 500;

QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}

// How the store's appraisals name the customer: "138****8000".
QString maskedName(const QJsonObject& user)
{
    const QString phone = field(user, "phone");
    // "13800138000" becomes "138****8000". A phone of any other length, empty included, falls back
    // to the user name.
    if (phone.size() == 11)
        return phone.left(3) + QStringLiteral("****") + phone.right(4);
    return field(user, "user_name");
}

// The store's score: the mean of its appraisals' marks, one decimal.
void rescoreStore(DemoShop& shop, const QString& storeId)
{
    double sum = 0;
    int count = 0;
    for (const QJsonObject& row : shop.findRows(kComments, QStringLiteral("store_id"), {storeId})) {
        sum += field(row, "mark_all").toDouble();
        ++count;
    }
    auto store = ds::findStore(shop, storeId);
    // A missing store keeps no score, and a store with no appraisals keeps its old one.
    if (!store || count == 0)
        return;
    // Marks 4, 5 and 5 give a mean of 4.666…, which times 10 is 46.67; rounded that is 47, so the
    // score is 4.7.
    store->insert("mark_all", std::round(sum / count * 10) / 10);
    shop.updateRow(QStringLiteral("stores"), QStringLiteral("store_id"), *store);
}

} // namespace

void registerAppraiseRoutes(DemoShop& shop)
{
    // One photo of an appraisal: "token", "store_id" and "is_file" in the
    // URL, the picture in the multipart part "comment_file". Answers the
    // "file_id" that "add_comment" takes.
    shop.route("member", "add_comment_image", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        const auto store = ds::findStore(shop, request.param("store_id"));
        if (!store)
            return DemoShop::refuse(QStringLiteral("店铺不存在"));
        const Part* file = request.file(QStringLiteral("comment_file"));
        // The cheap checks run first: a missing or empty part, then its size, and only then is it
        // decoded.
        if (!file || file->data.isEmpty())
            return DemoShop::refuse(QStringLiteral("请选择图片"));
        if (file->data.size() > kMaxPhotoBytes)
            return DemoShop::refuse(QStringLiteral("图片太大"));
        // The type is judged from the bytes alone, and the extension and content type are taken
        // from that judgement, not from anything the client named.
        const std::optional<UploadedPicture> picture = uploadedPicture(file->data);
        if (!picture)
            return DemoShop::refuse(QStringLiteral("图片格式不正确"));
        const QString saved
            = shop.storeUpload(QStringLiteral("comment"), picture->extension, file->data, picture->contentType);
        const QString fileId = shop.nextId(kFiles, QStringLiteral("file_id"), 500);
        // The row ties the file to its uploader, which add_comment relies on to accept only the
        // user's own photos.
        shop.insertRow(kFiles, QJsonObject{{"file_id", fileId},
                                           {"user_id", userId},
                                           {"store_id", field(*store, "store_id")},
                                           {"file", saved}});
        return DemoShop::ok(QStringLiteral("上传成功"), QJsonObject{{"file_id", fileId}});
    });

    // The appraisal of a paid order of the user of "token": "order_id",
    // "store_id", "mark_all" (1 to 5), "comment", "file_ids" (comma
    // separated, maybe empty). The app knows success by "msg" "评论成功".
    shop.route("member", "add_comment", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        const auto user = shop.userById(userId);
        // A token whose owner has no user row is refused the same way as a missing token.
        if (userId.isEmpty() || !user)
            return DemoShop::refuse(QStringLiteral("请先登录"));
        auto order = dorders::findOrder(shop, request.param("order_id"));
        // Another user's order and a deleted order both get the same answer as an order that does
        // not exist.
        if (!order || field(*order, "user_id") != userId || dorders::isDeleted(*order))
            return DemoShop::refuse(QStringLiteral("订单不存在"));
        if (order->value("status").toInt(-1) != dorders::kStatusPaid)
            return DemoShop::refuse(QStringLiteral("订单未支付，不能评价"));
        if (field(*order, "evaluation_status") == QLatin1String("1"))
            return DemoShop::refuse(QStringLiteral("该订单已评价"));
        const QString storeId = field(*order, "store_id");
        // The store may be named by the order's store_id or its seller_id, but the appraisal is
        // always filed under store_id.
        if (request.param("store_id") != storeId && request.param("store_id") != field(*order, "seller_id"))
            return DemoShop::refuse(QStringLiteral("店铺信息有误"));
        bool markOk = false;
        const double mark = request.param("mark_all").toDouble(&markOk);
        // The range is negated so that NaN, for which both comparisons are false, is refused.
        // Fractional marks such as 4.5 pass.
        if (!markOk || !(mark > 0 && mark <= 5))
            return DemoShop::refuse(QStringLiteral("请输入评分"));
        const QString comment = request.param("comment");
        if (comment.size() > kMaxCommentLength)
            return DemoShop::refuse(QStringLiteral("评价内容太长"));

        QHash<QString, QString> files;
        // Only this user's uploads are looked up, so another user's file id counts as missing.
        for (const QJsonObject& row : shop.findRows(kFiles, QStringLiteral("user_id"), {userId}))
            files.insert(field(row, "file_id"), field(row, "file"));
        QJsonArray attach;
        // "501, 502," yields "501" and "502" after trimming, with the empty part skipped. One
        // unknown id refuses the whole appraisal before anything is written.
        for (const QString& id : request.param("file_ids").split(u',', Qt::SkipEmptyParts)) {
            const QString file = files.value(id.trimmed());
            if (file.isEmpty())
                return DemoShop::refuse(QStringLiteral("图片不存在"));
            attach.append(QJsonObject{{"url", file}});
        }

        shop.insertRow(kComments, QJsonObject{
            {"comment_id", shop.nextId(kComments, QStringLiteral("comment_id"), 1000)},
            {"store_id", storeId},
            {"user_id", userId},
            {"order_id", field(*order, "order_id")},
            {"user_name", maskedName(*user)},
            {"add_time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
            {"content", comment},
            {"mark_all", mark},
            {"attach", attach},
            {"reply", QJsonArray()},
        });
        // The store is rescored after the insert so that the new mark counts. The order is then
        // marked evaluated, so a second attempt is refused at the evaluation check.
        rescoreStore(shop, storeId);
        order->insert("evaluation_status", "1");
        dorders::updateOrder(shop, *order);
        return DemoShop::ok(QStringLiteral("评论成功"));
    });

    // "p", "psize" -> the appraisals of the user of "token", newest first.
    shop.route("member", "get_comment_list", [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        QList<QJsonObject> mine = shop.findRows(kComments, QStringLiteral("user_id"), {userId});
        // The "yyyy-MM-dd HH:mm" strings sort as text in time order. The stable sort keeps
        // insertion order for appraisals made in the same minute.
        std::stable_sort(mine.begin(), mine.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value("add_time").toString() > b.value("add_time").toString();
        });
        QJsonArray rows;
        for (const QJsonObject& row : mine) {
            const QString storeId = field(row, "store_id");
            const auto store = ds::findStore(shop, storeId);
            QJsonArray attach;
            for (const QJsonValue& photo : row.value("attach").toArray())
                attach.append(QJsonObject{{"url", ds::pictureUrl(shop, photo.toObject().value("url").toString())}});
            rows.append(QJsonObject{
                {"comment_id", field(row, "comment_id")},
                {"store_id", storeId},
                {"store_name", store ? store->value("store_name") : QJsonValue()},
                {"add_time", row.value("add_time")},
                {"content", row.value("content")},
                {"mark_all", row.value("mark_all")},
                // The server's habit: no photos is null, not an empty list.
                {"attach", attach.isEmpty() ? QJsonValue() : QJsonValue(attach)},
            });
        }
        // Paging happens after every row is built, so page_total counts all of the user's
        // appraisals.
        const ds::Page page = ds::pageOf(request, 10);
        return Reply::json(QJsonObject{{"status", 1},
                                       {"msg", QStringLiteral("获取成功")},
                                       {"page_total", ds::pageCount(rows.size(), page.size)},
                                       {"data", ds::pageRows(rows, page)}});
    });
}

} // namespace shopserver
