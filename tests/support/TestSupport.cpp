/*
 * Test helpers shared by the app's tests: waiting on Qt events against a real-time limit, checking
 * the shared network manager for unanswered replies, starting the shop server and pointing Config
 * at it, and finding or pressing controls through the accessibility tree. Every accessibility
 * lookup goes through one depth-first walker that skips invisible interfaces and does not descend
 * below a node where its visitor returns false. AppTest gives each case a temporary home folder,
 * user defaults opened in it and a VirtualClock installed as the scheduler. Its TearDown deletes
 * the case's top-level widgets and aborts its open replies before it uninstalls the clock and
 * drops the home.
 */
#include "support/TestSupport.h"

#include "ShopServer.h"
#include "core/network/HttpTransfer.h"
#include "platform/Config.h"
#include "platform/KeyWindow.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "platform/location/LocationService.h"
#include "platform/table/TableView.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWidget>

namespace testsupport {

void installGlobalEnvironment()
{
    // Tracing stays off unless HEYUEFANG_TRACE is set to something non-empty.
    if (qgetenv("HEYUEFANG_TRACE").isEmpty())
        setTraceEnabled(false);
    // Programs a test starts without a folder of their own (the shop
    // server's state, say) write here, never into the user's data.
    static QTemporaryDir dataHome;
    // The static folder is made once per process; if it could not be created, XDG_DATA_HOME is
    // left as it was.
    if (dataHome.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before any events run, so one that already holds returns true at
    // once. It is also checked once more before the limit is tested, so it is never given up on
    // without a last look.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Events run in slices of at most 20 ms, so the wait can run past the limit by about one
        // slice; the virtual clock is not advanced here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool settleRequests()
{
    return waitUntil([] {
        // findChildren searches recursively, so nested replies count too. A reply that has already
        // been deleted is gone from the list, and one that is finished but not yet deleted counts
        // as answered.
        for (QNetworkReply* reply : net::networkManager().findChildren<QNetworkReply*>())
            if (!reply->isFinished())
                return false;
        return true;
    });
}

int openApiReplies()
{
    int open = 0;
    for (QNetworkReply* reply : net::networkManager().findChildren<QNetworkReply*>())
        open += !reply->isFinished() && reply->url().path().contains(QLatin1String("index.php")) ? 1 : 0;
    return open;
}

::testing::AssertionResult startShopServer(shopserver::ShopServer& server, bool demo)
{
    // The demo data is switched on before the server listens, so the first request is already
    // answered from it. If the data fails to load, the server is never started.
    if (demo && !server.setDemoFallback(true))
        return ::testing::AssertionFailure() << "demo data did not load";
    if (!server.start())
        return ::testing::AssertionFailure() << server.errorString().toStdString();
    // The API base changes only after a successful start, so a failed start leaves the app pointed
    // where it was.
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

QWidget* scrollToRow(TableView* table, const IndexPath& indexPath)
{
    const qreal y = table->rectForRow(indexPath).top();
    // The offset is clamped to what the list can scroll. For example, a row whose top is 900 in a
    // table whose maximum offset is 600 is scrolled to 600, with the row further down the view.
    table->setContentOffset(QPointF(0, qBound(table->minimumOffsetY(), y, table->maximumOffsetY())));
    return table->cellForRow(indexPath);
}

namespace {

template <typename Visit>
void walkAccessible(QAccessibleInterface* iface, const Visit& visit, int depth = 0)
{
    // An invisible interface is skipped together with its whole subtree. The depth limit stops the
    // walk below 64 levels under the root.
    if (!iface || !iface->isValid() || iface->state().invisible || depth > 64)
        return;
    // A false return prunes only this node's children; the walk still goes on through its siblings
    // and their subtrees.
    if (!visit(iface))
        return;
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i)
        walkAccessible(iface->child(i), visit, depth + 1);
}

} // namespace

QAccessibleInterface* findAccessible(QWidget* root, const QString& name, QAccessible::Role role)
{
    QAccessibleInterface* found = nullptr;
    walkAccessible(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* iface) {
        // Once a match is found, every later visit returns here without descending, so the rest of
        // the walk costs one check per remaining sibling.
        if (found)
            return false;
        if (iface->text(QAccessible::Name) == name && (role == QAccessible::NoRole || iface->role() == role))
            found = iface;
        return !found;
    });
    return found;
}

QList<QAccessibleInterface*> findAllAccessible(QWidget* root, const QString& name, QAccessible::Role role)
{
    QList<QAccessibleInterface*> found;
    walkAccessible(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* iface) {
        // NoRole matches any role. The walk continues into a match's children, so nested
        // interfaces with the same name are all listed.
        if (iface->text(QAccessible::Name) == name && (role == QAccessible::NoRole || iface->role() == role))
            found << iface;
        return true;
    });
    return found;
}

QString accessibleFigure(QWidget* root, const QString& caption)
{
    QString found = QStringLiteral("<none>");
    walkAccessible(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* iface) {
        if (iface->role() != QAccessible::StaticText)
            return true;
        const QString value = iface->text(QAccessible::Value);
        const QString name = iface->text(QAccessible::Name);
        // Two shapes match. In the first the name is the caption, a space and the value: caption
        // "Total" with value "12" and name "Total 12". In the second the name equals the value and
        // the value begins with the caption, as in "Total: 12". An empty value never matches.
        if (!value.isEmpty() && (name == caption + QLatin1Char(' ') + value || (name == value && value.startsWith(caption)))) {
            found = value;
            return false;
        }
        return true;
    });
    return found;
}

QList<QAccessibleInterface*> accessibleWithAction(QWidget* root, const QString& action)
{
    QList<QAccessibleInterface*> found;
    walkAccessible(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* iface) {
        // Interfaces without an action interface are passed over, but their children are still
        // walked.
        if (QAccessibleActionInterface* actions = iface->actionInterface())
            if (actions->actionNames().contains(action))
                found << iface;
        return true;
    });
    return found;
}

::testing::AssertionResult pressAccessible(QWidget* root, const QString& name, QAccessible::Role role)
{
    QAccessibleInterface* iface = findAccessible(root, name, role);
    if (!iface)
        return ::testing::AssertionFailure() << "no accessible control named " << name.toStdString();
    QAccessibleActionInterface* actions = iface->actionInterface();
    const QString press = QAccessibleActionInterface::pressAction();
    // A control that is found but lacks the press action fails with a different message from one
    // that is not found at all.
    if (!actions || !actions->actionNames().contains(press))
        return ::testing::AssertionFailure() << name.toStdString() << " has no press action";
    // Qt's own buttons click a moment later, as if pressed and let go.
    QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(iface->object());
    actions->doAction(press);
    if (button)
        waitUntil([&button] { return !button || !button->isDown(); }, 2000);
    return ::testing::AssertionSuccess();
}

void AppTest::SetUp()
{
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    // The home is set before the defaults are opened in the same folder.
    Config::instance().setHome(m_home->path());
    UserDefaults::standard().open(m_home->path());
    m_clock = std::make_unique<VirtualClock>();
    // The scheduler keeps a raw pointer to the clock, which TearDown clears before the clock is
    // destroyed.
    Scheduler::setInstance(m_clock.get());
    // What one case learnt of the position sources is no other case's.
    LocationService::forgetRun();
}

void AppTest::TearDown()
{
    // Drop the screens a test left behind before the clock goes away.
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    // Objects that were given deleteLater are destroyed now, since no event loop runs between
    // cases to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A request still out belongs to this test: left alone, its answer or
    // its failure tip (once this test's shop has gone) would land in the
    // next test, over its window.
    for (QNetworkReply* reply : net::networkManager().findChildren<QNetworkReply*>())
        if (!reply->isFinished())
            reply->abort();
    // Aborting can cause more deferred deletes, which are flushed here while the clock still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Scheduler::setInstance(nullptr);
    m_clock.reset();
    m_home.reset();
}

} // namespace testsupport
