// The demo shop's members: the profile of the token's member and the QR
// picture of their recommendation code, read back with a QR reader.
#include "shopserver/ShopClient.h"

#include "ShopServer.h"

#include <QCryptographicHash>
#include <QImage>
#include <QUrlQuery>

#include <ZXing/ReadBarcode.h>

using shopserver::ShopServer;

namespace {

QString decodeQr(const QByteArray& png)
{
    QImage image = QImage::fromData(png).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view);
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

class DemoMemberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.setDemoFallback(true));
        ASSERT_TRUE(server.start());
    }

    QString login(const QString& user, const QString& password)
    {
        // The password is sent as md5 of the plain text; user and hash are placed into the query
        // without further encoding.
        const Fetched f = client.get(server.url(QStringLiteral("plugins/appapi/index.php?app=member&act=dologin&user_name=%1&password=%2")
                                                    .arg(user, md5(password))));
        return f.json()["data"].toObject()["token"].toString();
    }

    QJsonObject member(const QString& token)
    {
        // With no act given, the member app answers with the token's profile.
        return client.get(server.url("plugins/appapi/index.php?app=member&token=" + token)).json();
    }

    ShopServer server;
    ShopClient client;
};

} // namespace

TEST_F(DemoMemberTest, ProfileAndQrCodeOfEachDemoMember)
{
    struct Case {
        const char* name;
        QString user, password;
        QString misUserId, code, level;
    };
    // The code is the member's telephone number even for the member who logs in with a user name.
    const QList<Case> cases = {
        {"bound telephone", "13800138000", "123456", "1", "13800138000", QStringLiteral("金卡会员")},
        // He logs in with his telephone, so his profile has it too.
        {"telephone and e-mail: the telephone is the code", "heyue_li", "abc123", "2", "13900139000",
         QStringLiteral("银卡会员")},
        {"no level", "13700137000", "888888", "3", "13700137000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString token = login(c.user, c.password);
        ASSERT_FALSE(token.isEmpty());
        const QJsonObject reply = member(token);
        ASSERT_EQ(reply["status"].toInt(), 1);
        const QJsonObject data = reply["data"].toObject();
        // Every key must be a string, even when it has no value, as level_name does for the third
        // member.
        for (const char* key : {"mis_user_id", "user_id", "phone_mob", "email", "portrait", "level_name",
                                "consume_coupon", "qrcode", "nickname", "gender", "birthday", "addressAreas", "address"}) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(data[key].isString());
        }
        EXPECT_EQ(data["mis_user_id"].toString(), c.misUserId);
        EXPECT_TRUE(data["user_id"].toString().startsWith("HR")) << "the bank-card plug-in's own id";
        EXPECT_EQ(data["level_name"].toString(), c.level);

        // The qrcode field is a full address and is fetched exactly as the profile gives it.
        const Fetched picture = client.get(data["qrcode"].toString());
        ASSERT_EQ(picture.status, 200);
        EXPECT_EQ(picture.contentType, "image/png");
        const QString text = decodeQr(picture.body);
        // What a scanner needs: the API base URL and the member's code.
        EXPECT_TRUE(text.startsWith(server.baseUrl())) << text.toStdString();
        const QUrlQuery query(QUrl(text).query());
        EXPECT_EQ(query.queryItemValue("user_type"), "user");
        // invite_code is read fully decoded, so any percent escapes in the code do not break the
        // comparison.
        EXPECT_EQ(query.queryItemValue("invite_code", QUrl::FullyDecoded), c.code);
    }
}

TEST_F(DemoMemberTest, GuestsAndUnknownMembersGetNothing)
{
    // Both an empty token and one no member holds get status 0.
    EXPECT_EQ(member("").value("status").toInt(), 0);
    EXPECT_EQ(member("not-a-token").value("status").toInt(), 0);
    // An unknown member id gets HTTP 404, not an empty picture.
    const Fetched picture = client.get(server.url("plugins/appapi/qrcode.php?user_id=999"));
    EXPECT_EQ(picture.status, 404);
}

// Whoever walks the members' ids learns no telephone number or address: a
// picture needs the signature the member's own profile carries, or his own
// token.
TEST_F(DemoMemberTest, NoMembersNumberForTheAsking)
{
    const QString own = login("heyue_li", "abc123");
    const QString other = login("13800138000", "123456");
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    // The signature is taken from the qrcode address in the member's own profile.
    const QUrlQuery ownAddress(QUrl(member(own)["data"].toObject()["qrcode"].toString()).query());
    const QString ownSign = ownAddress.queryItemValue("sign");
    ASSERT_EQ(ownAddress.queryItemValue("user_id"), "2");
    ASSERT_FALSE(ownSign.isEmpty());
    const QUrlQuery otherAddress(QUrl(member(other)["data"].toObject()["qrcode"].toString()).query());
    const QString otherSign = otherAddress.queryItemValue("sign");

    struct Case {
        const char* name;
        QString query;
        bool shown;
    };
    // A picture of member 2 is shown only with his full signature or his own token. Cutting the
    // signature to 31 characters, using it for id 1, or using member 1's signature or token all
    // give 404.
    const Case cases[] = {
        {"the member's own address", "user_id=2&sign=" + ownSign, true},
        {"the member's own token", "user_id=2&token=" + own, true},
        {"no token", "user_id=2", false},
        {"another member's token", "user_id=2&token=" + other, false},
        {"another member's signature", "user_id=2&sign=" + otherSign, false},
        {"a signature cut short", "user_id=2&sign=" + ownSign.left(31), false},
        {"a signature for another id", "user_id=1&sign=" + ownSign, false},
        {"an empty signature", "user_id=2&sign=", false},
        {"a token that is no one's", "user_id=2&token=x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fetched picture = client.get(server.url("plugins/appapi/qrcode.php?" + c.query));
        EXPECT_EQ(picture.status, c.shown ? 200 : 404);
        const QString text = decodeQr(picture.body);
        // The decoded text holds member 2's telephone number exactly when the picture is shown.
        EXPECT_EQ(text.contains("13900139000"), c.shown);
    }
    // Walking the ids, with no token and with another member's.
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        for (const QString& query : {QStringLiteral("user_id=%1").arg(id),
                                     QStringLiteral("user_id=%1&token=%2").arg(id == 2 ? 1 : id).arg(own)}) {
            const Fetched picture = client.get(server.url("plugins/appapi/qrcode.php?" + query));
            EXPECT_EQ(picture.status, 404) << query.toStdString();
            EXPECT_TRUE(decodeQr(picture.body).isEmpty());
        }
    }
}
