#pragma once
#include "core/session/LoginHelper.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class BaseViewController;
class ShopRetry;

// Keeps the stored session of a start without the shop. The token login of
// the start may find the shop away (no answer: stopped, paused past the
// time-out, unreachable); the session is then pending, neither logged in nor
// out: it is asked again on a back-off, when the network comes back and when
// the member next acts, until the shop answers. Only a refusal ends it.
//
// A pending session that the shop later accepts posts "Login" ("login"), and
// one it refuses posts "Logout": screens shown meanwhile follow either. A
// start whose first token login is answered posts nothing, as before.
//
// One per application delegate; UI thread only.
class SessionKeeper : public QObject {
    Q_OBJECT
public:
    SessionKeeper();
    ~SessionKeeper() override;

    // The running delegate's keeper; null without one.
    static SessionKeeper* shared();

    // Start-up: the token login with the stored session, without a tip.
    void start();

    // A stored session whose token login the shop has not answered yet.
    bool isPending() const;
    // The member counts as here: logged in, or his session pending. Screens
    // show him rather than "未登录".
    static bool hasSession();

    // The member acts (opens 个人): a pending session is asked again now.
    void tryNow();

    // An action that needs a logged-in member. `member` runs at once when he
    // is logged in; `guest` at once when no session is pending. A pending
    // session is asked now (or the answer on its way is awaited) over the
    // screen's loading overlay: acceptance runs `member`, a refusal `guest`,
    // and no answer neither (a tip says the shop cannot be reached). Nothing
    // runs once the screen has gone.
    static void whenLoggedIn(BaseViewController* screen, std::function<void()> member, std::function<void()> guest);

    static inline const QString kNoAnswerTip = QStringLiteral("网络不给力,请开启您的网络");

private:
    struct Waiter {
        QPointer<BaseViewController> screen;
        std::function<void()> member;
        std::function<void()> guest;
    };

    void attempt(bool quiet);
    void answered(LoginHelper::TokenAnswer answer);

    bool m_pending = false;
    bool m_inFlight = false;
    bool m_inFlightQuiet = false;
    // Some attempt had no answer: screens may have shown the pending member.
    bool m_hadNoAnswer = false;
    ShopRetry* m_retry = nullptr;
    std::vector<Waiter> m_waiters;
};
