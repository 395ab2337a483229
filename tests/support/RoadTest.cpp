/*
 * Fixture steps for end-to-end tests against a local shop server. SetUp starts the server and
 * counts finished API replies. launch builds an AppDelegate and picks a tab's navigation stack.
 * wait and settled advance the virtual clock and block until requests are answered. tap and type
 * drive widgets only after checking they can really be hit. TearDown drains requests and image
 * loads and clears payment hooks before the delegate goes.
 */
#include "support/RoadTest.h"

#include "core/session/LoginHelper.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/pay/PayHelper.h"
#include "app/MainViewController.h"
#include "platform/services/ApplicationURL.h"
#include "platform/UserDefaults.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/MessagingPayService.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QAbstractAnimation>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace testsupport {

void RoadTest::SetUp()
{
    AppTest::SetUp();
    ASSERT_TRUE(startShopServer(server));
    // The demo's console output is discarded.
    server.demo().setConsole([](const QString&) {});
    // Each finished reply whose path holds index.php is counted. m_counter is the connection's
    // context, so the counting stops with the fixture.
    QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &m_counter,
                     [this](QNetworkReply* reply) {
                         if (reply->url().path().contains(QLatin1String("index.php")))
                             ++apiAnswered;
                     });
}

void RoadTest::TearDown()
{
    // Nothing may still be on its way to the next case's window.
    settleRequests();
    // Waits until the image loader has no loads pending.
    waitUntil([] { return RemoteImageLoader::instance().pendingCount() == 0; });
    // Payment services are abandoned and their hooks cleared so the next case starts without them.
    BankCardPayPlugin::instance().abandon();
    MessagingPayService::instance().abandon();
    PayHelper::getInstance().setHrPayRequestBlock(nullptr);
    PayHelper::getInstance().setWxPayRequestBlock(nullptr);
    ApplicationURL::setOpenHandler(nullptr);
    delegate.reset();
    AppTest::TearDown();
}

void RoadTest::launch(int tab)
{
    // Set before the delegate is built, so launching reads it.
    UserDefaults::standard().setObject(QStringLiteral("firstLaunch"), true);
    delegate = std::make_unique<AppDelegate>();
    ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions());
    window = delegate->window();
    ASSERT_NE(window, nullptr);
    // A failed ASSERT returns from launch at once, leaving the members after it unset.
    main = qobject_cast<MainViewController*>(window->rootViewController());
    ASSERT_NE(main, nullptr);
    nav = stack(tab);
    ASSERT_NE(nav, nullptr);
}

void RoadTest::logInAsDemoMember()
{
    bool loggedIn = false;
    LoginHelper::loginWithUserName(kDemoUser, kDemoPassword, nullptr, [&] { loggedIn = true; }, {});
    ASSERT_TRUE(waitUntil([&] { return loggedIn; }));
}

NavigationController* RoadTest::stack(int tab) const
{
    // Null when main is missing or the tab index is out of range, because value returns a default
    // then.
    return main ? qobject_cast<NavigationController*>(main->viewControllers().value(tab)) : nullptr;
}

QObject* RoadTest::topOfStack() const
{
    return nav->topViewController();
}

bool RoadTest::settled()
{
    // Counts the index.php requests the server has logged. Settled means every one has a finished
    // reply and no more replies are open than the server is holding. For example, 3 sent, 3
    // answered and 1 open while the server holds 1 counts as settled.
    return waitUntil([&] {
        int sent = 0;
        for (const shopserver::Request& request : server.requests())
            sent += request.path.contains(QLatin1String("index.php")) ? 1 : 0;
        // A handler may send the next request before the server counts it.
        return apiAnswered >= sent && testsupport::openApiReplies() <= server.heldCount();
    });
}

void RoadTest::letAnimationsEnd()
{
    if (!window)
        return;
    // Running animations with a finite length jump to their end; an endless one, with duration -1,
    // is left running.
    for (QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>())
        if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0)
            animation->setCurrentTime(animation->totalDuration());
    QCoreApplication::processEvents();
}

void RoadTest::letTipsGo()
{
    // Advances the clock 1.5 seconds, finishes animations, then deletes objects queued by
    // deleteLater.
    clock().advance(1.5);
    letAnimationsEnd();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RoadTest::wait(double seconds)
{
    letAnimationsEnd();
    clock().advance(seconds);
    // Deferred deletes are delivered explicitly, so widgets scheduled for deletion are gone before
    // the next look.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settleRequests();
}

QStringList RoadTest::controlNames(QWidget* root)
{
    QStringList names;
    // Collects the names of every accessible object under root that offers a press action.
    for (QAccessibleInterface* iface : accessibleWithAction(root, QAccessibleActionInterface::pressAction()))
        names << iface->text(QAccessible::Name);
    return names;
}

void RoadTest::pressEach(NavigationController* stackOf, ViewController* screen, const QStringList& skip,
                         const std::function<void(const QString&)>& look)
{
    // Names are read once at the start, since each press is undone before the next one.
    const QStringList names = controlNames(screen->view());
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        // A control without a name cannot be found again by it.
        if (skip.contains(name) || name.isEmpty())
            continue;
        ASSERT_TRUE(pressAccessible(screen->view(), name)) << name.toStdString();
        wait();
        if (look)
            look(name);
        // Returns to the screen by popping whatever was pushed. Otherwise it presses the control
        // with that name if one is up.
        if (stackOf->topViewController() != screen)
            stackOf->popToViewController(screen, false);
        else if (findAccessible(window, QStringLiteral("取消")))
            pressAccessible(window, QStringLiteral("取消"));
        wait();
        // Fails, naming the control, unless the screen is back on top.
        ASSERT_EQ(stackOf->topViewController(), screen) << name.toStdString();
    }
}

QString RoadTest::describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->accessibleName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->accessibleName());
    return name;
}

::testing::AssertionResult RoadTest::tap(QWidget* control)
{
    if (!control)
        return ::testing::AssertionFailure() << "no control to tap";
    letAnimationsEnd();
    // Hidden or disabled controls are refused before any click is sent.
    if (!control->isVisible() || !control->isEnabled())
        return ::testing::AssertionFailure() << describe(control).toStdString() << " is hidden or disabled";
    QWidget* top = control->window();
    const QPoint centre = control->rect().center();
    // Hit-tests the control's centre in its window. A click that would land on another widget
    // fails and names that widget, or "nothing" when childAt returns null.
    QWidget* hit = top->childAt(control->mapTo(top, centre));
    if (hit != control && !control->isAncestorOf(hit))
        return ::testing::AssertionFailure() << describe(control).toStdString() << " is under "
                                             << describe(hit).toStdString();
    QTest::mouseClick(control, Qt::LeftButton, {}, centre);
    // What the tap slides in is there to see before the next look.
    letAnimationsEnd();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RoadTest::type(QLineEdit* field, const QString& text)
{
    ::testing::AssertionResult tapped = tap(field);
    if (!tapped)
        return tapped;
    for (const QChar ch : text) {
        // Each character is sent as a key press with Qt::Key_unknown and the character as its
        // text, with no release event.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
    return tapped;
}

} // namespace testsupport
