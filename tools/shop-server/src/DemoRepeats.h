#pragma once
#include "HttpTypes.h"
#include "ShopState.h"

#include <QSet>
#include <QString>
#include <optional>

namespace shopserver {

// Writes that may be sent again. A write carries a key of the client's
// ("request_key"), the same for every try of one action of the member. The
// first answer to a key is kept for kKeepMs with the write itself; a repeat
// of the key by the same member gets that answer, and the write is not done
// again. A repeat that comes while the first is still being carried out is
// answered kBusyStatus, which says nothing was decided and to ask again.
//
// A member is the owner of the request's token; a guest's key (registration,
// a forgotten password) stands alone. A write that ends its own session (a
// password change) is kept for its token too, which its repeat still sends.
// A key is one route's and one set of parameters': the same key sent to two
// routes, or with other values, is another write. Requests without a key run
// as before.
class DemoRepeats {
public:
    static constexpr const char* kKeyParameter = "request_key";
    static constexpr qint64 kKeepMs = 24LL * 3600 * 1000;
    static constexpr int kBusyStatus = 409;

    // Who asks: the member, else (a token that is no longer good) the token,
    // else a guest (empty).
    static QString caller(const QString& member, const QString& token);
    // Where a keyed write's answer is kept; empty when it carries no key.
    static QString slotOf(const Request& request, const QString& caller);

    // Before the route runs: the answer kept for the slot, or kBusyStatus
    // while its first try runs, or nothing when the route is to run now (it
    // then counts as running until done()).
    std::optional<Reply> earlier(ShopState& state, const QString& slot, qint64 nowMs);
    // In the route's transaction: keeps its answer unless it says nothing was
    // kept (a server error).
    void keep(ShopState& state, const QString& slot, qint64 nowMs, const Reply& reply);
    void done(const QString& slot) { m_running.remove(slot); }

private:
    QSet<QString> m_running;
    qint64 m_nextSweepMs = 0;
};

} // namespace shopserver
