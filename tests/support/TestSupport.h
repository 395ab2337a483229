#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Scheduler.h"

namespace shopserver {
class ShopServer;
}

namespace testsupport {

// The demo shop's first account.
inline const QString kDemoUser = QStringLiteral("13800138000");
inline const QString kDemoPassword = QStringLiteral("123456");

// Starts the shop server on a free port, answering from the demo data when
// asked, and points the app at it. False (with the reason traced by the
// test) when it could not listen.
::testing::AssertionResult startShopServer(shopserver::ShopServer& server, bool demo = true);

// Called once from the test main: silent trace, a throw-away home folder.
void installGlobalEnvironment();

// Processes Qt events until the condition holds or the (real) time limit
// runs out. Used to wait for loopback replies; never to wait for timers.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// A new phone-sized widget, shown and made the key window that tips,
// alerts and sheets go on. Deleted with the other top-level widgets at the
// end of an AppTest.
QWidget* showKeyWindow();

// Each test gets a fresh home folder, fresh user defaults and a virtual
// clock installed as the scheduler.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString home() const { return m_home->path(); }
    VirtualClock& clock() { return *m_clock; }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<VirtualClock> m_clock;
};

} // namespace testsupport
