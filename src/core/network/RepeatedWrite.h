#pragma once
#include "core/network/HttpTransfer.h"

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
// before try i + 2, so that tests move it with their clock.
class RepeatedWrite {
public:
    static constexpr int kTries = 3;
    static constexpr double kBackOffSeconds[kTries - 1] = {2, 6};

    enum class Outcome {
        Answered, // the shop answered (whatever it said)
        NotSent,  // the first try could not reach the shop: nothing was done
        Unknown,  // no answer, and a try may have reached the shop
    };
    // One try: sends and calls `done` once with what came back.
    using Send = std::function<void(std::function<void(const HttpResult&)> done)>;
    using Done = std::function<void(Outcome outcome, const HttpResult& last)>;

    static void start(Send send, Done done);

    // No answer although the request may have reached the shop (time-out,
    // connection dropped), or the shop still busy with an earlier try.
    static bool isLost(const HttpResult& result);
};

} // namespace net
