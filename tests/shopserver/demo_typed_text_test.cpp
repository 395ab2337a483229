// What members type is kept as typed: read back byte for byte across a
// restart on another port, where only the pictures' addresses follow the
// server; counted as the app counts it; and an upload's name is never
// given twice, not even after --reset.
#include "shopserver/ShopClient.h"

#include "ShopServer.h"
#include "personal/profile/EditInfoCell.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <memory>

using shopserver::DemoShop;
using shopserver::ShopServer;
using shopserver::ShopState;

namespace {

// The member without a nickname yet.
const QString kMember = QStringLiteral("13700137000");
const QString kPassword = QStringLiteral("888888");

QByteArray pngPicture()
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A demo server as the executable starts it: the state first, then the port.
class Shop {
public:
    explicit Shop(const QString& folder = QString())
    {
        server.demo().setConsole([](const QString&) {});
        QString error;
        opened = (folder.isEmpty() || server.demo().openState(folder, ShopState::Start::Keep, &error))
                 && server.setDemoFallback(true) && server.start();
        if (!opened)
            ADD_FAILURE() << error.toStdString();
    }

    QJsonObject api(const QString& app, const QString& act, const QList<QPair<QString, QString>>& params)
    {
        QUrlQuery q;
        for (const auto& [key, value] : params)
            q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        return client.get(server.url("plugins/appapi/index.php?app=" + app + "&act=" + act + "&"
                                     + q.query(QUrl::FullyEncoded)))
            .json();
    }
    QString login()
    {
        return api("member", "dologin", {{"user_name", kMember}, {"password", md5(kPassword)}})["data"]
            .toObject()["token"]
            .toString();
    }
    QJsonObject profile(const QString& token) { return api("member", "", {{"token", token}})["data"].toObject(); }
    QJsonObject uploadPortrait(const QString& token, const QByteArray& png)
    {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart image;
        image.setHeader(QNetworkRequest::ContentDispositionHeader,
                        "form-data; name=\"portrait\"; filename=\"portrait.png\"");
        image.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
        image.setBody(png);
        multi->append(image);
        return ShopClient::wait(client.startPost(
                                    server.url("plugins/appapi/index.php?app=member&act=portrait&token=" + token), multi))
            .json();
    }

    ShopServer server;
    ShopClient client;
    bool opened = false;
};

TEST(DemoTypedText, TextIsReadBackAsTypedAcrossARestartOnAnotherPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("state");
    const QByteArray photo = pngPicture();

    auto shop = std::make_unique<Shop>(folder);
    ASSERT_TRUE(shop->opened);
    const QString oldBase = shop->server.baseUrl();
    const QString token = shop->login();
    ASSERT_FALSE(token.isEmpty());
    ASSERT_EQ(shop->uploadPortrait(token, photo)["status"].toInt(), 1);
    const QString nickname = QStringLiteral("/uploads/evil.png");
    const QString address = QStringLiteral("images/3楼");
    ASSERT_EQ(shop->api("member", "profile", {{"token", token}, {"nickName", nickname}, {"address", address}})["msg"]
                  .toString(),
              QStringLiteral("修改成功"));
    // Text that holds the server's own address, and one a picture's path.
    const QStringList feedback = {oldBase + "uploads/a.png", QStringLiteral("images/菜单.png 看不清")};
    for (const QString& content : feedback)
        ASSERT_EQ(shop->api("feedback", "add_feedback", {{"token", token}, {"content", content}})["status"].toInt(), 1);

    // Stopped, and started again on the folder on another port.
    shop.reset();
    shop = std::make_unique<Shop>(folder);
    ASSERT_TRUE(shop->opened);
    const QString newBase = shop->server.baseUrl();
    ASSERT_NE(newBase, oldBase);
    const QJsonObject profile = shop->profile(token);
    const QJsonArray feedbacks = shop->server.demo().table("feedbacks");
    ASSERT_EQ(feedbacks.size(), feedback.size());

    struct Case {
        const char* name;
        QString read;
        QString typed;
    };
    const QList<Case> cases = {
        {"a nickname like an upload's path", profile["nickname"].toString(), nickname},
        {"an address like a picture's path", profile["address"].toString(), address},
        {"feedback holding the server's old address", feedbacks.at(0)["content"].toString(), feedback.at(0)},
        {"feedback beginning with a picture's path", feedbacks.at(1)["content"].toString(), feedback.at(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read.toStdString(), c.typed.toStdString());
    }
    // The portrait is a picture of the server: it follows it to the new port.
    const QString portrait = profile["portrait"].toString();
    ASSERT_TRUE(portrait.startsWith(newBase + "uploads/portrait_3_")) << portrait.toStdString();
    EXPECT_EQ(shop->client.get(portrait).body, photo) << "it loads";
}

TEST(DemoTypedText, AnUploadNameIsNotGivenAgainAfterAReset)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray photo = pngPicture();
    QStringList names;
    for (const ShopState::Start start : {ShopState::Start::Keep, ShopState::Start::Reset}) {
        DemoShop shop;
        QString error;
        ASSERT_TRUE(shop.openState(dir.path(), start, &error)) << error.toStdString();
        ASSERT_TRUE(shop.load(DemoShop::bundledDataFile(), &error)) << error.toStdString();
        names << shop.storeUpload("portrait_1", "png", photo, "image/png");
    }
    // A cache that kept the first picture for a day would show it for the second.
    EXPECT_NE(names.at(0), names.at(1));
}

// The shop takes a nickname or address exactly when the app lets it through
// whole: both count what the user sees as one character as one.
TEST(DemoTypedText, NicknameAndAddressAreCountedAsTheAppCountsThem)
{
    Shop shop;
    ASSERT_TRUE(shop.opened);
    struct Case {
        const char* name;
        int row;
        QString typed;
        bool taken;
    };
    const QString family = QStringLiteral("👨‍👩‍👧"); // three people joined: 8 UTF-16 units
    const QList<Case> cases = {
        {"16 emoji (32 UTF-16 units)", EditInfoCell::NicknameRow, QStringLiteral("😀").repeated(16), true},
        {"30 thumbs with a skin tone", EditInfoCell::NicknameRow, QStringLiteral("👍🏽").repeated(30), true},
        {"30 letters with an accent mark", EditInfoCell::NicknameRow, QStringLiteral("e\u0301").repeated(30), true},
        {"30 characters", EditInfoCell::NicknameRow, QStringLiteral("禾").repeated(30), true},
        {"31 characters", EditInfoCell::NicknameRow, QStringLiteral("禾").repeated(31), false},
        {"31 emoji", EditInfoCell::NicknameRow, QStringLiteral("😀").repeated(31), false},
        {"an address of 30 families", EditInfoCell::AddressRow, family.repeated(30), true},
        {"an address of 30 characters", EditInfoCell::AddressRow, QStringLiteral("楼").repeated(30), true},
        {"an address of 31 characters", EditInfoCell::AddressRow, QStringLiteral("楼").repeated(31), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the app's field keeps of it.
        EditInfoCell cell;
        cell.setData({QStringLiteral("字段"), QString()}, c.row);
        QString sent;
        cell.setTextEditedBlock([&](int, const QString& text) { sent = text; });
        emit cell.contentTextField()->textEdited(c.typed);
        ASSERT_EQ(sent == c.typed, c.taken) << "the app's own count";

        ASSERT_TRUE(shop.server.demo().load(DemoShop::bundledDataFile()));
        const QString token = shop.login();
        const bool nickname = c.row == EditInfoCell::NicknameRow;
        const QJsonObject reply = shop.api("member", "profile",
                                           {{"token", token}, {nickname ? "nickName" : "address", c.typed}});
        EXPECT_EQ(reply["msg"].toString(),
                  c.taken ? QStringLiteral("修改成功")
                          : nickname ? QStringLiteral("用户名不能超过30个字") : QStringLiteral("详细地址太长"));
        if (c.taken)
            EXPECT_EQ(shop.profile(token)[nickname ? "nickname" : "address"].toString(), c.typed);
    }
}

} // namespace
