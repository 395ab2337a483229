/*
 * Keeps a stored session whose start-up token login went unanswered in a pending state until the
 * shop settles it. start marks the session pending when an identity and a user name are stored,
 * then makes a quiet attempt; tryNow, whenLoggedIn and the ShopRetry callback make the later
 * attempts. Every answer arrives in answered, which clears m_inFlight, takes all waiters and hides
 * their overlays. It then either schedules a retry, when there was no answer and the session is
 * still pending, or settles the session, posts "Login" or "Logout" when screens may have shown the
 * pending member, and runs each waiter whose screen survives.
 */
#include "core/session/SessionKeeper.h"

#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "core/network/ShopRetry.h"
#include "core/shell/BaseViewController.h"
#include "platform/NotificationCenter.h"

namespace {

// False when no delegate is running, so code without one sees a guest.
bool isLogin()
{
    AppDelegate* delegate = AppDelegate::shared();
    return delegate && delegate->isLogin();
}

// Both values must be non-empty, the same pair whose absence makes the token login answer
// NoSession without a request.
bool hasStoredSession()
{
    const UserEntityPart& session = UserEntityPart::getInstance();
    return !session.getUserIdentity().isEmpty() && !session.getUserName().isEmpty();
}

} // namespace

// Retries scheduled by ShopRetry always go out quiet, without the gateway's failure tip.
SessionKeeper::SessionKeeper() : m_retry(new ShopRetry(this, [this] { attempt(true); })) {}

SessionKeeper::~SessionKeeper() = default;

SessionKeeper* SessionKeeper::shared()
{
    AppDelegate* delegate = AppDelegate::shared();
    return delegate ? delegate->sessionKeeper() : nullptr;
}

// m_hadNoAnswer is reset so that a start answered on its first attempt leaves wasShown false in
// answered and posts nothing.
void SessionKeeper::start()
{
    m_pending = hasStoredSession();
    m_hadNoAnswer = false;
    attempt(true);
}

bool SessionKeeper::isPending() const
{
    // A login or a logout since settles it as well.
    return m_pending && !isLogin() && hasStoredSession();
}

bool SessionKeeper::hasSession()
{
    const SessionKeeper* keeper = shared();
    return isLogin() || (keeper && keeper->isPending());
}

void SessionKeeper::tryNow()
{
    // A request already out is not duplicated; its answer settles the session just the same.
    if (isPending() && !m_inFlight)
        attempt(true);
}

void SessionKeeper::whenLoggedIn(BaseViewController* screen, std::function<void()> member,
                                 std::function<void()> guest)
{
    SessionKeeper* keeper = shared();
    if (isLogin()) {
        if (member)
            member();
        return;
    }
    if (!keeper || !keeper->isPending()) {
        if (guest)
            guest();
        return;
    }
    if (screen)
        screen->showLoading();
    // When an attempt is already in flight, its answer also serves this waiter; otherwise a
    // non-quiet attempt is made, so the gateway shows its own failure tip.
    keeper->m_waiters.push_back({screen, std::move(member), std::move(guest)});
    if (!keeper->m_inFlight)
        keeper->attempt(false);
}

void SessionKeeper::attempt(bool quiet)
{
    // A scheduled retry is dropped so that only this attempt is out.
    m_retry->cancel();
    m_inFlight = true;
    // Remembered for answered: after a quiet attempt nothing has told a waiting member about the
    // failure, so answered shows kNoAnswerTip.
    m_inFlightQuiet = quiet;
    LoginHelper::useTokenToLogin(this, [this](LoginHelper::TokenAnswer answer) { answered(answer); }, quiet);
}

void SessionKeeper::answered(LoginHelper::TokenAnswer answer)
{
    using Answer = LoginHelper::TokenAnswer;
    m_inFlight = false;
    std::vector<Waiter> waiters;
    // The waiters are taken before any callback runs, so a callback that calls whenLoggedIn again
    // queues for the next attempt instead of this loop.
    waiters.swap(m_waiters);
    for (const Waiter& waiter : waiters) {
        if (waiter.screen)
            waiter.screen->hideLoading();
    }

    // When a login or logout happened meanwhile, isPending is false and even NoAnswer falls
    // through to settle the session.
    if (answer == Answer::NoAnswer && isPending()) {
        m_hadNoAnswer = true;
        m_retry->unanswered();
        // The member waited on an attempt of the app's own, which told him nothing.
        if (!waiters.empty() && m_inFlightQuiet)
            Helper::showTip(kNoAnswerTip);
        return;
    }

    m_retry->answered();
    // Example: the start's attempt gets NoAnswer (m_hadNoAnswer set), and a later attempt is
    // Accepted, so wasShown is true and "Login" is posted with "login".
    const bool wasShown = m_pending && m_hadNoAnswer;
    m_pending = false;
    m_hadNoAnswer = false;
    // Taken from isLogin, not from the answer, so a login or logout made meanwhile decides which
    // callback the waiters get.
    const bool member = isLogin();
    if (wasShown)
        NotificationCenter::defaultCenter().postNotification(member ? QStringLiteral("Login") : QStringLiteral("Logout"),
                                                             member ? QVariant(QStringLiteral("login")) : QVariant());
    for (const Waiter& waiter : waiters) {
        if (!waiter.screen)
            continue;
        if (member && waiter.member)
            waiter.member();
        else if (!member && waiter.guest)
            waiter.guest();
    }
}
