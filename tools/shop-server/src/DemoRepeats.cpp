#include "DemoRepeats.h"

#include <QCryptographicHash>
#include <QJsonObject>

namespace shopserver {

namespace {

// Old answers are swept out at most this often, in a write's transaction.
constexpr qint64 kSweepEveryMs = 3600LL * 1000;
// Keys are the client's: long enough for a random one, short enough that
// nobody fills the table with a few requests.
constexpr qsizetype kMaxKeyLength = 64;

} // namespace

QString DemoRepeats::caller(const QString& member, const QString& token)
{
    if (!member.isEmpty())
        return member;
    if (token.isEmpty())
        return {};
    return QStringLiteral("token:")
        + QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString DemoRepeats::slotOf(const Request& request, const QString& caller)
{
    const QString key = request.param(QLatin1String(kKeyParameter)).trimmed();
    if (key.isEmpty() || key.size() > kMaxKeyLength)
        return {};
    // The values asked for, but who asks (the token may be renewed between
    // tries) and the key itself.
    QCryptographicHash values(QCryptographicHash::Sha256);
    const Params params = request.params();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() == u"token" || it.key() == QLatin1String(kKeyParameter))
            continue;
        values.addData(it.key().toUtf8());
        values.addData(QByteArrayView("=", 1));
        values.addData(it.value().toUtf8());
        values.addData(QByteArrayView("&", 1));
    }
    for (const Part& part : request.parts) {
        if (part.isFile)
            values.addData(part.data);
    }
    const QString who = caller.isEmpty() ? QStringLiteral("-") : caller;
    return who + u'|' + request.routeKey + u'|' + key + u'|' + QString::fromLatin1(values.result().toHex());
}

std::optional<Reply> DemoRepeats::earlier(ShopState& state, const QString& slot, qint64 nowMs)
{
    if (m_running.contains(slot)) {
        return Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("上一次请求仍在处理中，请稍后再试")}},
                           kBusyStatus);
    }
    if (const auto kept = state.keptAnswer(slot, nowMs - kKeepMs)) {
        Reply reply = Reply::raw(kept->body, kept->contentType, kept->status);
        return reply;
    }
    m_running.insert(slot);
    return std::nullopt;
}

void DemoRepeats::keep(ShopState& state, const QString& slot, qint64 nowMs, const Reply& reply)
{
    if (reply.status >= 500 || reply.hold || reply.closeConnection)
        return;
    if (nowMs >= m_nextSweepMs) {
        state.forgetAnswersBefore(nowMs - kKeepMs);
        m_nextSweepMs = nowMs + kSweepEveryMs;
    }
    state.keepAnswer(slot, nowMs, {reply.status, reply.contentType, reply.body});
}

} // namespace shopserver
