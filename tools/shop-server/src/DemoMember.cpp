// The signed-in member's profile and the picture of their recommendation QR
// code.
#include "DemoMember.h"

#include "DemoDod.h"
#include "DemoOrder.h"
#include "DemoRoutes.h"
#include "DemoShop.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace shopserver {

namespace demomember {

namespace {
const QString kQrPath = QStringLiteral("/plugins/appapi/qrcode.php");
// The shop's key for the addresses of members' QR pictures.
const QString kQrKey = QStringLiteral("qrcode_key");

QString field(const QJsonObject& row, const char* key)
{
    return DemoShop::text(row.value(QLatin1String(key)));
}
// What the address of a member's QR picture carries besides the id, so that
// it is given only to the member himself (in his profile).
QString qrSignature(const DemoShop& shop, const QString& userId)
{
    const QByteArray key = DemoShop::text(shop.value(kQrKey)).toLatin1();
    if (key.isEmpty())
        return {};
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(userId.toUtf8(), key, QCryptographicHash::Sha256).toHex().left(32));
}

bool sameText(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    int difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a[i].unicode() ^ b[i].unicode();
    return difference == 0;
}
} // namespace

void ensureQrKey(DemoShop& shop)
{
    if (!DemoShop::text(shop.value(kQrKey)).isEmpty())
        return;
    QByteArray key(32, Qt::Uninitialized);
    for (char& c : key)
        c = char(QRandomGenerator::system()->bounded(256));
    shop.setValue(kQrKey, QString::fromLatin1(key.toHex()));
}

bool mayShowQr(const DemoShop& shop, const Request& request)
{
    const QString userId = request.param("user_id");
    if (userId.isEmpty())
        return false;
    if (shop.tokenOwner(request.param("token")) == userId)
        return true;
    const QString signature = qrSignature(shop, userId);
    return !signature.isEmpty() && sameText(request.param("sign").toLower(), signature);
}

QString recommendCode(const QJsonObject& profile)
{
    // The server's scheme: the member is recommended by what identifies them.
    for (const char* key : {"phone_mob", "email", "mis_user_id"}) {
        const QString value = field(profile, key);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

std::optional<QJsonObject> profileOf(const DemoShop& shop, const QString& userId)
{
    const auto user = shop.userById(userId);
    if (!user)
        return std::nullopt;
    const QJsonObject own =
        shop.findRow(QStringLiteral("member_profiles"), QStringLiteral("user_id"), userId).value_or(QJsonObject());
    auto pick = [&](const char* key) { return field(own, key); };
    QJsonObject profile{
        {"mis_user_id", userId},
        {"user_id", pick("hr_user_id")},
        {"user_name", field(*user, "user_name")},
        {"phone_mob", own.contains("phone_mob") ? pick("phone_mob") : field(*user, "phone")},
        {"email", pick("email")},
        {"nickname", pick("nickname")},
        {"gender", pick("gender")},
        {"birthday", pick("birthday")},
        {"addressAreas", pick("addressAreas")},
        {"address", pick("address")},
        {"level_name", pick("level_name")},
        {"dod", demodod::balanceOf(shop, userId)},
        {"consume_coupon", demoorders::couponBalance(shop, userId)},
    };
    const QString portrait = pick("portrait");
    // A bundled picture by its file name, an uploaded one by its address.
    const bool address = portrait.startsWith(QLatin1String("http"));
    profile.insert("portrait", portrait.isEmpty() || address ? portrait : shop.imageUrl(portrait));
    QUrl qr(shop.baseUrl() + kQrPath.mid(1));
    qr.setQuery(QUrlQuery{{QStringLiteral("user_id"), userId}, {QStringLiteral("sign"), qrSignature(shop, userId)}});
    profile.insert("qrcode", qr.toString());
    return profile;
}

QString inviteText(const DemoShop& shop, const QString& code)
{
    // The API base URL and the pairs a scanner reads: a member's code.
    // The scanner splits at "?", "&" and "=", so the code is escaped.
    return shop.baseUrl() + QStringLiteral("plugins/appapi/index.php?app=member&act=register&user_type=user&invite_code=")
           + QString::fromLatin1(QUrl::toPercentEncoding(code, "@."));
}

QByteArray qrPng(const QString& text, int size)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(2);
    const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), size, size);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? 0 : 255;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace demomember

void registerMemberRoutes(DemoShop& shop)
{
    // The member of "token".
    shop.route(QStringLiteral("member"), [&shop](const Request& request) {
        const QString userId = shop.tokenOwner(request.param("token"));
        if (userId.isEmpty())
            return DemoShop::refuse(QStringLiteral("请先登录"));
        demomember::ensureQrKey(shop);
        const auto profile = demomember::profileOf(shop, userId);
        if (!profile)
            return DemoShop::refuse(QStringLiteral("用户不存在"));
        return DemoShop::ok(QStringLiteral("获取成功"), *profile);
    });

    // "user_id" with the "sign" of the address in the member's profile (or
    // the member's own "token") -> the PNG of that member's recommendation QR
    // code. The code holds the member's number: walking the ids learns none.
    shop.route(QStringLiteral("/plugins/appapi/qrcode.php"), [&shop](const Request& request) {
        const auto profile = demomember::mayShowQr(shop, request)
            ? demomember::profileOf(shop, request.param("user_id"))
            : std::nullopt;
        if (!profile)
            return Reply::raw("not found", "text/plain; charset=utf-8", 404);
        const QString text = demomember::inviteText(shop, demomember::recommendCode(*profile));
        return Reply::raw(demomember::qrPng(text, 400), "image/png");
    });
}

} // namespace shopserver
