#pragma once
// A logged-in demo member in front of a navigation stack, with the demo shop
// answering over loopback: the ground of the profile and settings tests.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/AppSettings.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/HttpTransfer.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Window.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace personaltest {

class PersonalTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppSettings::registerDefaults();
        ASSERT_TRUE(testsupport::startShopServer(server));
        server.demo().setConsole([this](const QString& line) { console << line; });
        QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &counter,
                         [this](QNetworkReply* reply) {
                             if (reply->url().path().contains(QLatin1String("index.php")))
                                 ++apiAnswered;
                         });
        window = new Window;
        window->makeKeyAndVisible();
        root = new BaseViewController;
        nav = new BaseNavigationController(root);
        window->setRootViewController(nav);
        for (const QString name : {"Logout", "RefreshInfo", "UpdataHeaderImage", "changePhoneNumber",
                                   "changeEmailNumber"}) {
            NotificationCenter::defaultCenter().addObserver(&counter, name, [this, name](const QVariant& object) {
                posted << name;
                postedObjects << object;
            });
        }
    }

    void TearDown() override
    {
        settled();
        testsupport::waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
        AppTest::TearDown();
    }

    // API requests the shop has had (pictures aside).
    int apiSent() const
    {
        int sent = 0;
        for (const shopserver::Request& request : server.requests())
            sent += request.path.contains(QLatin1String("index.php")) ? 1 : 0;
        return sent;
    }

    // Every API request sent so far has been answered and handled.
    bool settled()
    {
        const bool answeredAll = testsupport::waitUntil([&] {
            return apiAnswered >= apiSent() && testsupport::openApiReplies() <= server.heldCount();
        });
        // The client counts an answer a moment before the screen has it.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return answeredAll;
    }

    // Waits for the next request of the route and its handling.
    bool answered(const QString& key, int count)
    {
        return testsupport::waitUntil([&] { return server.requestCount(key) >= count; }) && settled();
    }

    void logIn(const QString& user = testsupport::kDemoUser, const QString& password = testsupport::kDemoPassword)
    {
        bool done = false;
        LoginHelper::loginWithUserName(user, password, nullptr, [&] { done = true; }, [&] { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
        ASSERT_TRUE(delegate.isLogin());
        clock().advance(5); // its tip goes
    }

    QStringList tips() const { return Helper::visibleTips(window); }
    // Lets tips go.
    void clearTips() { clock().advance(5); }

    AppDelegate delegate;
    shopserver::ShopServer server;
    QObject counter;
    int apiAnswered = 0;
    QStringList console;
    QStringList posted;
    QVariantList postedObjects;
    Window* window = nullptr;
    BaseViewController* root = nullptr;
    BaseNavigationController* nav = nullptr;
};

} // namespace personaltest
