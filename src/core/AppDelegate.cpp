#include "core/AppDelegate.h"

#include "core/session/SessionKeeper.h"
#include "core/AppSettings.h"
#include "platform/Config.h"
#include "core/helpers/FileHelper.h"
#include "core/pay/PayHelper.h"
#include "core/shell/GuidePageViewController.h"
#include "core/shell/Brand.h"
#include "core/shell/Screens.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Window.h"
#include "platform/services/ApplicationURL.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/LaunchServices.h"
#include "platform/services/MessagingPayService.h"
#include "platform/services/WalletPayService.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
AppDelegate* g_shared = nullptr;

void traceResult(const QVariantMap& result)
{
    DTRACE(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(result)).toJson(QJsonDocument::Compact)));
}
}

AppDelegate::AppDelegate() : m_sessionKeeper(std::make_unique<SessionKeeper>()) { g_shared = this; }

AppDelegate::~AppDelegate()
{
    delete m_window.data();
    if (g_shared == this)
        g_shared = nullptr;
}

AppDelegate* AppDelegate::shared() { return g_shared; }

Window* AppDelegate::window() const { return m_window.data(); }

void AppDelegate::buildWindow()
{
    // 1. The window, key and visible before any root is set.
    KeyboardNavigation::setFocusRingColor(Brand::color());
    m_window = new Window;
    m_window->setWindowTitle(QStringLiteral("禾悦坊"));
    m_window->makeKeyAndVisible();

    // 2. The guide until the user has once gone through it (any stored
    // value counts as seen).
    if (UserDefaults::standard().contains(QStringLiteral("firstLaunch")))
        m_window->setRootViewController(Screens::shell());
    else
        m_window->setRootViewController(new GuidePageViewController);
}

void AppDelegate::startTokenLogin()
{
    // A start without the shop keeps the stored session and asks again.
    m_sessionKeeper->start();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const QVariantMap&)
{
    AppSettings::registerDefaults();
    // The image loader keeps its disk cache inside the caches folder, which
    // the folder walk already counts; only its cleaning is added.
    FileHelper::setImageCacheHooks([] { return 0.0; }, [] {
        RemoteImageLoader::instance().clearMemory();
        RemoteImageLoader::instance().clearDiskCache();
    });

    buildWindow();

    // 3. Silent login with the stored token; settles isLogin once the shop answers.
    startTokenLogin();

    // 4. Messaging payment service.
    const bool registered = MessagingPayService::instance().registerApp(
        AppSettings::value(AppSettings::MessagingAppId), QStringLiteral("禾悦坊"));
    DTRACE(QStringLiteral("messaging registration: %1").arg(registered));
    QString provider = AppSettings::value(AppSettings::MessagingProviderUrl);
    if (provider.isEmpty())
        provider = Config::instance().apiBase() + QStringLiteral("payprovider/messaging/");
    MessagingPayService::instance().setProviderUrl(QUrl(provider));
    setMessagingPayDelegate(&PayHelper::getInstance());
    // The bank-card plug-in's gateway, which tells the shop of a payment.
    QString cardProvider = AppSettings::value(AppSettings::BankCardProviderUrl);
    if (cardProvider.isEmpty())
        cardProvider = Config::instance().apiBase() + QStringLiteral("payprovider/bankcard/");
    BankCardPayPlugin::instance().setProviderUrl(QUrl(cardProvider));
    // Payment applications hand control back by opening our URLs.
    ApplicationURL::setOpenHandler([](const QUrl& url) {
        AppDelegate* delegate = AppDelegate::shared();
        return delegate && delegate->applicationOpenURLOptions(url);
    });

    // 5. Keyboard avoidance on, its toolbar off.
    KeyboardAvoidance::instance().setEnabled(true);
    KeyboardAvoidance::instance().setEnableAutoToolbar(false);

    // 6. Map service manager, held for the run.
    m_mapManager = std::make_unique<MapServiceManager>();
    const bool mapStarted = m_mapManager->start(AppSettings::value(AppSettings::MapAccessKey));
    DTRACE(QStringLiteral("map manager start: %1").arg(mapStarted));

    // 7, 8. Usage statistics.
    UsageStatistics::startWithConfig(AppSettings::value(AppSettings::StatisticsAppKey),
                                     QStringLiteral("App Store"), 1);
    UsageStatistics::startWithAppId(AppSettings::value(AppSettings::SecondStatisticsAppId));
    return true;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(const QUrl& url, const QString&,
                                                                const QVariant&)
{
    if (url.host() == QLatin1String("safepay"))
        WalletPayService::instance().processOrderWithPaymentResult(url, traceResult);
    // Other hosts come back through the newer entries, which hand them on.
    return true;
}

bool AppDelegate::applicationHandleOpenURL(const QUrl& url)
{
    return MessagingPayService::instance().handleOpenURL(url, m_payDelegate);
}

bool AppDelegate::applicationOpenURLOptions(const QUrl& url, const QVariantMap&)
{
    if (url.host() == QLatin1String("safepay")) {
        WalletPayService::instance().processAuthResult(url, traceResult);
        return true;
    }
    return MessagingPayService::instance().handleOpenURL(url, m_payDelegate);
}
