#pragma once
#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Scheduler.h"
#include "platform/table/IndexPath.h"

class TableView;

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

// Waits until every request the app's client started is answered and
// handled (pictures come through the image loader, not that client).
bool settleRequests();

// API requests (to "index.php") the app sent whose answer has not come: a
// handler may send the next one before the server has counted it.
int openApiReplies();

// A new phone-sized widget, shown and made the key window that tips,
// alerts and sheets go on. Deleted with the other top-level widgets at the
// end of an AppTest.
QWidget* showKeyWindow();

// Scrolls the table so that the row is in view (as far as the list goes)
// and answers its widget: rows out of view have none.
QWidget* scrollToRow(TableView* table, const IndexPath& indexPath);

// Walks the accessibility tree under `root` as a screen reader does (shown
// widgets only, depth first) for the first interface named `name`, of
// `role` unless that is NoRole. Null when there is none.
QAccessibleInterface* findAccessible(QWidget* root, const QString& name,
                                     QAccessible::Role role = QAccessible::NoRole);
// Every shown interface under `root` named `name` (and of `role`).
QList<QAccessibleInterface*> findAllAccessible(QWidget* root, const QString& name,
                                               QAccessible::Role role = QAccessible::NoRole);
// The figure a reader hears with `caption`: the value of the first text
// named "<caption> <value>" (or the value alone when it begins with the
// caption), or "<none>".
QString accessibleFigure(QWidget* root, const QString& caption);
// Every shown interface under `root` with an action named `action`.
QList<QAccessibleInterface*> accessibleWithAction(QWidget* root, const QString& action);
// Finds the control named `name` and runs its press action; fails when
// there is none or it offers no press.
::testing::AssertionResult pressAccessible(QWidget* root, const QString& name,
                                           QAccessible::Role role = QAccessible::NoRole);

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
