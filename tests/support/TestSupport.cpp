#include "support/TestSupport.h"

#include "ShopServer.h"
#include "platform/Config.h"
#include "platform/KeyWindow.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

namespace testsupport {

void installGlobalEnvironment()
{
    if (qgetenv("HEYUEFANG_TRACE").isEmpty())
        setTraceEnabled(false);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

::testing::AssertionResult startShopServer(shopserver::ShopServer& server, bool demo)
{
    if (demo && !server.setDemoFallback(true))
        return ::testing::AssertionFailure() << "demo data did not load";
    if (!server.start())
        return ::testing::AssertionFailure() << server.errorString().toStdString();
    Config::instance().setApiBase(server.baseUrl());
    return ::testing::AssertionSuccess();
}

QWidget* showKeyWindow()
{
    auto* window = new QWidget;
    window->resize(375, 667);
    setKeyWindow(window);
    window->show();
    return window;
}

void AppTest::SetUp()
{
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    Config::instance().setHome(m_home->path());
    UserDefaults::standard().open(m_home->path());
    m_clock = std::make_unique<VirtualClock>();
    Scheduler::setInstance(m_clock.get());
}

void AppTest::TearDown()
{
    // Drop the screens a test left behind before the clock goes away.
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Scheduler::setInstance(nullptr);
    m_clock.reset();
    m_home.reset();
}

} // namespace testsupport
