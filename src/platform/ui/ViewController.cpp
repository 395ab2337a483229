/*
 * Implements the screen base: one-time lazy loading through viewDidLoad, walks up the parent chain
 * to find containers, and the appearance state machine. Each begin or end step moves a screen
 * through Disappeared, Appearing, Appeared and Disappearing, calls the matching hook, then passes
 * the same step to childForAppearance(). transition() and settleOffscreen() are the helpers
 * containers use to drive these steps in order.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"

#include <QPalette>

ViewController::ViewController(QWidget* parent)
    : QWidget(parent)
    , m_navigationItem(new NavigationItem(this))
{
    // Screens start phone-sized so frames worked out before layout make sense.
    resize(375, 667);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

ViewController::~ViewController() = default;

QWidget* ViewController::view()
{
    loadViewIfNeeded();
    return this;
}

void ViewController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    // Set before viewDidLoad, so a call to view() from inside viewDidLoad does not load again.
    m_loaded = true;
    viewDidLoad();
}

void ViewController::setTitle(const QString& title)
{
    m_title = title;
    m_navigationItem->setTitle(title);
}

NavigationController* ViewController::navigationController() const
{
    for (ViewController* vc = m_parentViewController; vc; vc = vc->parentViewController()) {
        if (auto* nav = qobject_cast<NavigationController*>(vc))
            return nav;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    for (ViewController* vc = m_parentViewController; vc; vc = vc->parentViewController()) {
        if (auto* tabs = qobject_cast<TabBarController*>(vc))
            return tabs;
    }
    return nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (isOnScreen())
            return;
        loadViewIfNeeded();
        m_appearance = Appearance::Appearing;
        m_animated = animated;
        viewWillAppear(animated);
    } else {
        if (!isOnScreen())
            return;
        m_appearance = Appearance::Disappearing;
        m_animated = animated;
        viewWillDisappear(animated);
    }
    if (ViewController* child = childForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_animated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_animated);
    } else {
        // Nothing to end when no transition began: no hook runs and the child is not visited.
        return;
    }
    if (ViewController* child = childForAppearance())
        child->endAppearanceTransition();
}

void ViewController::transition(ViewController* from, ViewController* to, bool animated)
{
    // A QPointer turns null if a hook's work deletes either screen, so the later steps skip that
    // screen.
    QPointer<ViewController> out(from);
    QPointer<ViewController> in(to);
    if (out)
        out->beginAppearanceTransition(false, animated);
    if (in)
        in->beginAppearanceTransition(true, animated);
    if (out)
        out->endAppearanceTransition();
    if (in)
        in->endAppearanceTransition();
}

void ViewController::settleOffscreen(ViewController* vc)
{
    if (!vc)
        return;
    if (vc->isOnScreen())
        vc->beginAppearanceTransition(false, false);
    // End runs even when no begin was needed, so a screen left in Disappearing settles to
    // Disappeared. One that is already Disappeared is left alone.
    vc->endAppearanceTransition();
}

void ViewController::setParentViewController(ViewController* child, ViewController* parent)
{
    if (child)
        child->m_parentViewController = parent;
}

ViewController* owningViewController(QWidget* view)
{
    // The search starts at the parent, so passing a screen finds its container rather than the
    // screen itself.
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* vc = qobject_cast<ViewController*>(w))
            return vc;
    }
    return nullptr;
}
