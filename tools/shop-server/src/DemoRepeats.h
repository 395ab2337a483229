#pragma once
#include "HttpTypes.h"
#include "ShopState.h"

#include <QSet>
#include <QString>
#include <optional>

namespace shopserver {

// Writes that may be sent again. Only routes registered as writes (see
// DemoShop::markWrites()) take part: a read with a key runs as any read and
// keeps nothing. A write carries a key of the client's ("request_key"), the
// same for every try of one action of the member. The first answer to a key
// is kept for kKeepMs with the write itself; a repeat of the key by the same
// member gets that answer, and the write is not done again. A repeat that
// comes while the first is still being carried out is answered kBusyStatus,
// which says nothing was decided and to ask again.
//
// A member is the owner of the request's token; a guest's key (registration,
// a forgotten password) stands alone. A write that ends its own session (a
// password change) is kept for its token too, which its repeat still sends.
// A key is one route's and one set of parameters': the same key sent to two
// routes, or with other values, is another write. Requests without a key run
// as before.
//
// What one caller can make the shop keep is bounded: a member's answers are
// counted against him, every guest's (and a token that is no longer good)
// against the guests together. Past a member's bound his oldest answer goes
// once it is kMinKeepMs old; while all of them are younger his next keyed
// write is refused as the shop refuses (status 0 and why, which the app
// shows), so that no retry of his in that time is ever done twice. Past the
// guests' bound their oldest answer goes: guests cannot be told apart, and
// their writes do no harm done twice (a registration or a new password is
// refused the second time, feedback is limited by the hour).
class DemoRepeats {
public:
    static constexpr const char* kKeyParameter = "request_key";
    static constexpr qint64 kKeepMs = 24LL * 3600 * 1000;
    static constexpr int kBusyStatus = 409;

    // The bounds, each over kKeepMs: answers and their bytes.
    static constexpr int kAnswersPerMember = 1000;
    static constexpr qint64 kBytesPerMember = 1024 * 1024;
    static constexpr int kAnswersOfGuests = 2000;
    static constexpr qint64 kBytesOfGuests = 2 * 1024 * 1024;
    // A member's answer is not dropped for room before it is this old.
    static constexpr qint64 kMinKeepMs = 3600LL * 1000;
    // An answer larger than this is not kept (no write answers that much).
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

    // Whose answers a request's are: the member, else the guests.
    static QString ownerOf(const QString& member);
    // Who asks: the member, else (a token that is no longer good) the token,
    // else a guest (empty).
    static QString caller(const QString& member, const QString& token);
    // Where a keyed write's answer is kept; empty when it carries no key.
    static QString slotOf(const Request& request, const QString& caller);

    // Before the route runs: the answer kept for the slot, or kBusyStatus
    // while its first try runs, or a refusal when the owner may keep no more
    // now, or nothing when the route is to run now (it then counts as
    // running until done()).
    std::optional<Reply> earlier(ShopState& state, const QString& slot, const QString& owner, qint64 nowMs);
    // In the route's transaction: keeps its answer unless it says nothing was
    // kept (a server error), making room among the owner's answers first.
    void keep(ShopState& state, const QString& slot, const QString& owner, qint64 nowMs, const Reply& reply);
    void done(const QString& slot) { m_running.remove(slot); }

private:
    QSet<QString> m_running;
    qint64 m_nextSweepMs = 0;
};

} // namespace shopserver
