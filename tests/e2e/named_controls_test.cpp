// Every control a screen reader meets on the three tabs and on the screens
// they open (the me tab's entries, settings, the orders, a store and its
// bill, the filters, a guest's login and registration) has a Chinese name
// and an area, Tab reaches it when it is on screen, and every figure shown
// is heard: a reader announces an unnamed control as "button", offers one
// with no area that no finger can reach, and reads a caption without its
// figure as if nothing were there.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "core/session/LoginHelper.h"
#include "core/AppDelegate.h"
#include "core/network/HttpTransfer.h"
#include "core/pay/PayHelper.h"
#include "app/MainViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Accessibility.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/overlay/Overlay.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QLabel>
#include <QRegularExpression>

using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

class NamedControlsTest : public testsupport::RoadTest {
protected:
    // What a reader cannot make out under the window: controls (press
    // action or a button role) whose name holds no Chinese, and figures
    // shown in plain-text labels that it does not hear.
    QStringList unheard(const QString& where)
    {
        static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
        QStringList found;
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface, int depth) {
            if (!iface || !iface->isValid() || iface->state().invisible || depth > 64)
                return;
            const QAccessible::Role role = iface->role();
            const bool control = role == QAccessible::Button || role == QAccessible::CheckBox
                || role == QAccessible::RadioButton
                || (iface->actionInterface()
                    && iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // A control with no area cannot be tapped, yet a reader offers it.
            if (control && (!iface->text(QAccessible::Name).contains(chinese) || iface->rect().isEmpty())) {
                QObject* object = iface->object();
                found << QStringLiteral("%1: %2 \"%3\" (%4) %5x%6")
                             .arg(where, object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
                                  iface->text(QAccessible::Name), object ? object->objectName() : QString())
                             .arg(iface->rect().width())
                             .arg(iface->rect().height());
            }
            // What a finger reaches on screen, Tab reaches too.
            auto* widget = qobject_cast<QWidget*>(iface->object());
            if (control && widget && widget->isEnabled() && onScreen(widget) && !tabReaches.contains(widget))
                found << QStringLiteral("%1: no Tab to \"%2\" (%3)")
                             .arg(where, iface->text(QAccessible::Name), QString::fromLatin1(widget->metaObject()->className()));
            for (int i = 0; i < iface->childCount(); ++i)
                walk(iface->child(i), depth + 1);
        };
        tabReaches = KeyboardNavigation::focusChain(window);
        walk(QAccessible::queryAccessibleInterface(window), 0);

        static const QRegularExpression digit(QStringLiteral("\\d"));
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->textFormat() == Qt::RichText || !label->text().contains(digit))
                continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
            QString heard = iface ? iface->text(QAccessible::Name) + QLatin1Char(' ') + iface->text(QAccessible::Value)
                                  : QString();
            // A row read as one element says its figures in its own name.
            for (QWidget* w = label->parentWidget(); w && w != window && !heard.contains(label->text());
                 w = w->parentWidget())
                heard += QLatin1Char(' ') + w->accessibleName();
            if (!heard.contains(label->text()))
                found << QStringLiteral("%1: figure \"%2\" heard as \"%3\"").arg(where, label->text(), heard.trimmed());
        }
        return found;
    }

    // Inside every parent's bounds, under no sheet, alert or spinner.
    bool onScreen(QWidget* widget) const
    {
        QRect r(QPoint(0, 0), widget->size());
        for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
            if (w->isHidden())
                return false;
            r = r.translated(w->pos()) & QRect(QPoint(0, 0), w->parentWidget()->size());
        }
        if (r.isEmpty())
            return false;
        for (Overlay* overlay : Overlay::shownOn<Overlay>(window)) {
            if (overlay->isUserInteractionEnabled() && !overlay->isAncestorOf(widget)
                && overlay->superview() && overlay->superview()->isAncestorOf(widget))
                return false;
        }
        return true;
    }
    QList<QWidget*> tabReaches;
};

} // namespace

TEST_F(NamedControlsTest, TabsAndTheScreensTheyOpen)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(logInAsDemoMember());

    QStringList missed;
    const auto look = [&](const QString& pressed) { missed << unheard(pressed); };
    const QStringList tabs{QStringLiteral("首页"), QStringLiteral("商家"), QStringLiteral("个人")};
    for (int tab = 0; tab < 3; ++tab) {
        main->setSelectedIndex(tab);
        wait();
        missed << unheard(tabs[tab]);
    }

    nav = stack(2);
    ASSERT_NE(nav, nullptr);
    ViewController* me = nav->topViewController();
    ASSERT_NO_FATAL_FAILURE(pressEach(nav, me, {}, look));

    // Every order's detail, its payment and its appraisal form.
    ASSERT_TRUE(testsupport::pressAccessible(me->view(), QStringLiteral("全部订单")));
    wait();
    ViewController* orders = nav->topViewController();
    ASSERT_NE(orders, me);
    ASSERT_NO_FATAL_FAILURE(pressEach(nav, orders, {}, look));
    nav->popToRootViewController(false);
    wait();

    // Settings, from the me tab's bar, and what it opens but the logout.
    ASSERT_TRUE(testsupport::pressAccessible(window, QStringLiteral("设置")));
    wait();
    ViewController* settings = nav->topViewController();
    ASSERT_NE(settings, me);
    missed << unheard(QStringLiteral("设置"));
    ASSERT_NO_FATAL_FAILURE(pressEach(nav, settings, {QStringLiteral("退出当前账号")}, look));
    nav->popToRootViewController(false);
    wait();

    main->setSelectedIndex(0);
    wait();
    NavigationController* homeNav = stack(0);
    ASSERT_NE(homeNav, nullptr);
    // Banners and headlines open web pages, which have tests of their own.
    QStringList web;
    for (const QString& name : controlNames(homeNav->topViewController()->view()))
        if (name.startsWith(QStringLiteral("热门")) || name.endsWith(QStringLiteral("头条")))
            web << name;
    ASSERT_NO_FATAL_FAILURE(pressEach(homeNav, homeNav->topViewController(), web, look));
    // A store, and what its page opens.
    ASSERT_TRUE(testsupport::pressAccessible(homeNav->topViewController()->view(), QStringLiteral("粤香茶餐厅")));
    wait();
    ViewController* store = homeNav->topViewController();
    ASSERT_NO_FATAL_FAILURE(pressEach(homeNav, store, {}, look));
    // The bill entry's DOD line opens the member's DOD.
    ASSERT_TRUE(testsupport::pressAccessible(store->view(), QStringLiteral("买单")));
    wait();
    ViewController* bill = homeNav->topViewController();
    ASSERT_NE(bill, store);
    ASSERT_NO_FATAL_FAILURE(pressEach(homeNav, bill, {}, look));
    homeNav->popToRootViewController(false);
    wait();

    // The merchants tab: its filters open their lists in place.
    main->setSelectedIndex(1);
    wait();
    NavigationController* merchantsNav = stack(1);
    ASSERT_NE(merchantsNav, nullptr);
    ASSERT_NO_FATAL_FAILURE(pressEach(merchantsNav, merchantsNav->topViewController(), {}, look));

    EXPECT_TRUE(missed.isEmpty()) << missed.join('\n').toStdString();
}

TEST_F(NamedControlsTest, TheAccountScreensOfAGuest)
{
    ASSERT_NO_FATAL_FAILURE(launch(2));
    main->setSelectedIndex(2);
    wait();
    QStringList missed = unheard(QStringLiteral("个人"));
    const auto look = [&](const QString& pressed) { missed << unheard(pressed); };
    ViewController* me = nav->topViewController();

    // A guest's entries open the login screen; what it opens in turn.
    ASSERT_TRUE(testsupport::pressAccessible(me->view(), QStringLiteral("全部订单")));
    wait();
    ViewController* login = nav->topViewController();
    ASSERT_NE(login, me);
    missed << unheard(QStringLiteral("登录"));
    ASSERT_NO_FATAL_FAILURE(pressEach(nav, login, {}, look));
    EXPECT_TRUE(missed.isEmpty()) << missed.join('\n').toStdString();
}
