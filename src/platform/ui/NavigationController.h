#pragma once
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

class QPropertyAnimation;

// A stack of screens under a navigation bar. Pushed screens belong to the
// stack and are deleted (later) when popped. Stack contents and appearance
// calls are settled when a call returns; a slide is only drawn.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* rootViewController, QWidget* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController* vc, bool animated);
    // The popped screen (deleted later), null when only the root is left.
    ViewController* popViewController(bool animated);
    // The popped screens, bottom first.
    QList<ViewController*> popToRootViewController(bool animated);
    QList<ViewController*> popToViewController(ViewController* vc, bool animated);
    // Takes a screen under the top out of the stack (deleted later), as a
    // flow that has done its work leaves it; the top is left to the pops.
    void removeViewController(ViewController* vc);

    QList<ViewController*> viewControllers() const { return m_stack; }
    ViewController* topViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }

    NavigationBar* navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    ViewController* childForAppearance() const override { return topViewController(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void adopt(ViewController* vc);
    void detach(ViewController* vc);
    void childDestroyed(QObject* object);
    void layoutChildren();
    void updateBar();
    void showOnlyTop();
    void slide(ViewController* vc, int fromX);
    void stopSlide();
    int contentTop() const;
    // Takes the keyboard focus off a screen that leaves, remembering it;
    // true when the focus was there (or nowhere) and should follow.
    bool takeFocusFrom(ViewController* vc);

    QList<ViewController*> m_stack;
    NavigationBar* m_bar;
    bool m_barHidden = false;
    QPointer<QPropertyAnimation> m_slide;
    QHash<ViewController*, QPointer<QWidget>> m_focusBefore;
};
