/*
 * Registers the built-in value of each setting named in AppSettings.h with the shared
 * configuration, and reads any setting back as text by those names. registerDefaults must run
 * before value() is relied on, because value() only asks Config for whatever it holds under the
 * key.
 */
#include "core/AppSettings.h"
#include "platform/Config.h"
#include "platform/map/MapView.h"
#include "platform/services/MapsApplication.h"

#include <QVariantMap>

namespace AppSettings {

void registerDefaults()
{
    // Every key in the header except the two device coordinates gets an entry here, some of them
    // an empty string.
    Config::instance().registerDefaults(QVariantMap{
        {MessagingAppId, QStringLiteral("wx8c13e5a7f0b94d62")},
        {MapAccessKey, QStringLiteral("Qe7TzLw0Hn5RcPa2Ym9Ku4Xb6Jd8Fs1G")},
        {StatisticsAppKey, QStringLiteral("a451cd087c3587970017527e")},
        {SecondStatisticsAppId, QStringLiteral("e7a29c04b5")},
        {DesKey, QStringLiteral("Kq8!vW#d")},
        {BankCardMerchantId, QStringLiteral("58271640920746")},
        {BankCardMerchantName, QStringLiteral("禾悦坊网络科技有限公司")},
        {BankCardSigningKey, QStringLiteral("Wq4NzrhEa7Jm")},
        {WalletReturnScheme, QStringLiteral("zadarivez")},
        {WalletPartnerId, QStringLiteral("2088000000000000")},
        {WalletSellerAccount, QStringLiteral("pay@heyuefang.example")},
        {MessagingProviderUrl, QString()},
        {BankCardProviderUrl, QString()},
        {CustomerServicePhone, QStringLiteral("400-861-8618")},
        // No tile server and no directions template: a plain grid and "geo:".
        {MapView::kTileUrlSetting, QString()},
        {MapsApplication::kDirectionsUrlSetting, QString()},
    });
}

QString value(const char* key)
{
    // The key is taken as Latin-1 text, matching the constants in AppSettings.h, and the answer is
    // whatever Config::settingString gives for it.
    return Config::instance().settingString(QString::fromLatin1(key));
}

} // namespace AppSettings
