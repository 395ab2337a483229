#pragma once
#include "core/network/HttpTransfer.h"
#include "platform/Attempt.h"

#include <QString>
#include <QVariantMap>
#include <functional>

// What the member is told when no try of a write was answered and one of
// them may have reached the shop: the outcome is not known, not a failure.
inline constexpr const char* kUnknownOutcomeTip = "网络不给力,请稍后查看结果";

// One action of the member that changes something at the shop, as the
// screen that sends it holds it. Every try of the action sends the same key,
// so that the shop does it once however often it is asked; a new action
// gets a new key.
class WriteKey {
public:
    // The key to send `what` with: the last one while that action's outcome
    // is not known and `what` is the same (the member asks again), else a
    // new one (he asks something else).
    QString keyFor(const QVariantMap& what);
    // The shop answered, or the screen re-reads what it did: the next action
    // is a new one.
    void settle();
    QString current() const { return m_key; }
    // An action of `what` was sent and its outcome is not known yet.
    bool pendingFor(const QVariantMap& what) const { return !m_key.isEmpty() && what == m_what; }

    // 32 random hex digits.
    static QString make();

private:
    QString m_key;
    QVariantMap m_what;
};

namespace net {

// Sends a keyed write again, with the same key, while its answer is lost on
// the way: up to kTries tries, waiting kBackOffSeconds[i] on the Scheduler
// before try i + 2, so that tests move it with their clock. It sends the
// transfer itself (see Attempt): the gateway hands it the request and gets
// the outcome back, nothing calls back into the gateway.
class RepeatedWrite {
public:
    static constexpr int kTries = 3;
    static constexpr double kBackOffSeconds[kTries - 1] = {2, 6};

    using Outcome = Attempt::Outcome;
    using Done = std::function<void(Outcome outcome, const HttpResult& last)>;

    static void start(const Transfer& transfer, Done done);

    // The shop's readable word on a write: a whole answer, not one of
    // Attempt's lost statuses (the shop still busy with an earlier try, or
    // something in between without its answer), and for 200-299 a body
    // that reads as JSON. Anything else (no answer, a time-out, a dropped
    // or cut connection, a body cut short or of another kind) may hide a
    // write that was done.
    static bool isAnswered(const HttpResult& result);
};

} // namespace net
