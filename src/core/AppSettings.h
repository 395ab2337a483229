#pragma once
#include <QString>

// Names of the settings that hold the app's built-in service keys and ids.
// Their default values live in AppSettings.cpp only; <home>/settings.json
// may override any of them.
namespace AppSettings {
inline constexpr const char* MessagingAppId = "messagingAppId";
inline constexpr const char* MapAccessKey = "mapAccessKey";
inline constexpr const char* StatisticsAppKey = "statisticsAppKey";
inline constexpr const char* SecondStatisticsAppId = "secondStatisticsAppId";
inline constexpr const char* DesKey = "desKey";
inline constexpr const char* BankCardMerchantId = "bankCardMerchantId";
inline constexpr const char* BankCardMerchantName = "bankCardMerchantName";
inline constexpr const char* BankCardSigningKey = "bankCardSigningKey";
inline constexpr const char* WalletReturnScheme = "walletReturnScheme";
// The shop's account at the wallet service, as a wallet order names it.
inline constexpr const char* WalletPartnerId = "walletPartnerId";
inline constexpr const char* WalletSellerAccount = "walletSellerAccount";
// Where the device is, for a desktop without a position source of its own
// (or to try another city): both must be set, as numbers or decimal text.
// No default: without them the desktop's source, else the start city's centre.
inline constexpr const char* DeviceLatitude = "deviceLatitude";
inline constexpr const char* DeviceLongitude = "deviceLongitude";
// The messaging payment provider's address; empty means the shop server's
// "payprovider/messaging/" (the demo provider).
inline constexpr const char* MessagingProviderUrl = "messagingProviderUrl";
// The bank-card plug-in's gateway; empty means the shop server's
// "payprovider/bankcard/" (the demo provider).
inline constexpr const char* BankCardProviderUrl = "bankCardProviderUrl";
// The customer-service telephone number the me tab calls.
inline constexpr const char* CustomerServicePhone = "customerServicePhone";

// Registers the defaults with the configuration; called once at start-up
// (and by tests).
void registerDefaults();
QString value(const char* key);
}
