#pragma once
#include "support/TestSupport.h"

#include "ShopServer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class AppDelegate;
class MainViewController;
class NavigationController;
class QLineEdit;
class ViewController;
class Window;

namespace testsupport {

// The whole app against the in-process demo shop, driven as a person drives
// it: launched past the guide, tapped where a finger would tap, with time
// moving only on the virtual clock.
class RoadTest : public AppTest {
protected:
    void SetUp() override;
    // Waits for what is still on its way, then puts the app and the shared
    // pay and picture services back as they were.
    void TearDown() override;

    // As the user starts the app, past the first-launch guide; `nav` is the
    // stack of tab `tab` from then on.
    void launch(int tab = 0);
    NavigationController* stack(int tab) const;
    // The demo member logs in as the login screen would (the "Login" event
    // included), without the screen.
    void logInAsDemoMember();

    // Every API request the shop has had is answered and handled (pictures
    // load beside them and are not counted).
    bool settled();
    // Running slides and fades jump to their end.
    void letAnimationsEnd();
    // Tips take the touches while they show; this lets them go.
    void letTipsGo();
    // Slides, tips and the half-second list delays pass as a person waits,
    // and every request the app started is answered.
    void wait(double seconds = 3);
    // Taps a control as a finger would: it must be shown, enabled and topmost.
    ::testing::AssertionResult tap(QWidget* control);
    // Taps the field and types as a keyboard would, Chinese included.
    ::testing::AssertionResult type(QLineEdit* field, const QString& text);
    // The names of the controls under `root` a screen reader can press.
    static QStringList controlNames(QWidget* root);
    // Presses each control of `screen` once by its name (but those in
    // `skip`), shows `look` what it opened, then goes back to `screen` (a
    // sheet or alert left up is cancelled).
    void pressEach(NavigationController* stackOf, ViewController* screen, const QStringList& skip,
                   const std::function<void(const QString& pressed)>& look);

    // A widget as a failure message names it: its class and its name.
    static QString describe(const QWidget* widget);

    // The screen of type T once it is on top of `nav` (null when it never is).
    template <class T>
    T* waitForScreen()
    {
        waitUntil([&] {
            letAnimationsEnd();
            return nav && qobject_cast<T*>(topOfStack()) != nullptr;
        });
        letAnimationsEnd();
        return nav ? qobject_cast<T*>(topOfStack()) : nullptr;
    }

    shopserver::ShopServer server;
    std::unique_ptr<AppDelegate> delegate;
    QPointer<Window> window;
    MainViewController* main = nullptr;
    NavigationController* nav = nullptr;
    int apiAnswered = 0;

private:
    QObject* topOfStack() const;
    QObject m_counter;
};

} // namespace testsupport
