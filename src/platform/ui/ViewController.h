#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class NavigationController;
class NavigationItem;
class TabBarController;

// A screen. The controller is its own view: subclasses build their widgets
// into it in viewDidLoad(), which runs once, lazily, before the first
// appearance (or on the first view()). Containers (navigation, tab bar,
// window) call the appearance methods in this order for a change of screen:
// old viewWillDisappear, new viewWillAppear, old viewDidDisappear, new
// viewDidAppear. A container's own calls come before its visible child's.
class ViewController : public QWidget {
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    // The view, loaded (viewDidLoad run) on first use.
    QWidget* view();
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_loaded; }

    // Setting the title also sets the navigation item's title.
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    NavigationItem* navigationItem() const { return m_navigationItem; }

    // The container holding this screen, and the nearest navigation and
    // tab bar controllers above it; null when there is none.
    ViewController* parentViewController() const { return m_parentViewController; }
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    Appearance appearance() const { return m_appearance; }
    bool isOnScreen() const
    {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }

    // Driven by containers. Each step runs once: a second "will appear"
    // while appearing or appeared does nothing, and so on.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }

    // Containers answer the child whose appearance follows their own.
    virtual ViewController* childForAppearance() const { return nullptr; }

    // Containers move a child between screens: old out, new in, in order.
    // Either may be null.
    static void transition(ViewController* from, ViewController* to, bool animated);
    // Brings a child that leaves the screen outside a transition to rest.
    static void settleOffscreen(ViewController* vc);
    static void setParentViewController(ViewController* child, ViewController* parent);

private:
    friend class Window;

    bool m_loaded = false;
    QString m_title;
    NavigationItem* m_navigationItem;
    QPointer<ViewController> m_parentViewController;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_animated = false;
};

// The screen that shows a view: starting at the view's parent and going up,
// the first screen found; null at the top. The view itself is not examined.
ViewController* owningViewController(QWidget* view);
