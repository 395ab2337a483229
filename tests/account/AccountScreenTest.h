#pragma once
// A navigation stack in a key window, over the demo shop on loopback, for
// the account screens. The shop's codes go to `console` instead of stdout,
// and its clock is the test's virtual clock.
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "core/shell/BaseViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <memory>

class AccountScreenTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::startShopServer(server));
        server.demo().setConsole([this](const QString& line) { console << line; });
        server.demo().setClock([this] { return kEpochMs + qint64(clock().now() * 1000); });

        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        root = new BaseViewController;
        nav = new BaseNavigationController(root);
        window->setRootViewController(nav);
        for (const char* name : {"Login", "RefreshInfo"}) {
            NotificationCenter::defaultCenter().addObserver(&observer, name, [this, name](const QVariant& object) {
                posted << QStringLiteral("%1:%2").arg(QLatin1String(name), object.toString());
            });
        }
    }
    void TearDown() override
    {
        window.reset();
        AppTest::TearDown();
    }

    template <class T>
    T* push(T* screen)
    {
        nav->pushViewController(screen, false);
        return screen;
    }

    static void type(QLineEdit* field, const QString& text) { QTest::keyClicks(field, text); }
    static void retype(QLineEdit* field, const QString& text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    static void tap(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QStringList tips() const { return Helper::visibleTips(window.get()); }
    // Lets tips go and replies that should not come have their chance.
    void settle()
    {
        testsupport::waitUntil([] { return false; }, 100);
        clock().advance(1.5);
    }
    bool waitForTip() { return testsupport::waitUntil([&] { return !tips().isEmpty(); }); }
    bool waitForRequest(const QString& key, int count = 1)
    {
        return testsupport::waitUntil([&] { return server.requestCount(key) >= count; });
    }

    // The last code the shop printed for the number; empty when none.
    QString codeFor(const QString& phone) const
    {
        const QRegularExpression pattern(QStringLiteral("^verification code for %1: (\\d{6})$").arg(phone));
        for (qsizetype i = console.size() - 1; i >= 0; --i) {
            const QRegularExpressionMatch m = pattern.match(console.at(i));
            if (m.hasMatch())
                return m.captured(1);
        }
        return {};
    }

    static constexpr qint64 kEpochMs = 1'700'000'000'000;

    AppDelegate delegate;
    shopserver::ShopServer server;
    QStringList console;
    std::unique_ptr<Window> window;
    BaseViewController* root = nullptr;
    BaseNavigationController* nav = nullptr;
    QObject observer;
    QStringList posted; // "name:object" of "Login" and "RefreshInfo"
};
