#include "DemoRepeats.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QtEndian>

namespace shopserver {

namespace {

// Old answers are swept out at most this often, in a write's transaction.
constexpr qint64 kSweepEveryMs = 3600LL * 1000;
// Keys are the client's: long enough for a random one, short enough that
// nobody fills the table with a few requests.
constexpr qsizetype kMaxKeyLength = 64;
// The owner every guest's answers count against.
const QString kGuests = QStringLiteral("-");

// Each field with its length before it: no text of one field can pass for
// a field boundary ("a=1&b=2" as one value is not two values).
void addField(QCryptographicHash& hash, QByteArrayView field)
{
    const quint64 size = qToLittleEndian(quint64(field.size()));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    hash.addData(field);
}

} // namespace

QString DemoRepeats::ownerOf(const QString& member)
{
    return member.isEmpty() ? kGuests : member;
}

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
    // The route, the key and the values asked for, but not who asks (the
    // token may be renewed between tries): who asks heads the slot.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    addField(digest, request.routeKey.toUtf8());
    addField(digest, key.toUtf8());
    const Params params = request.params();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() == u"token" || it.key() == QLatin1String(kKeyParameter))
            continue;
        addField(digest, "v");
        addField(digest, it.key().toUtf8());
        addField(digest, it.value().toUtf8());
    }
    for (const Part& part : request.parts) {
        if (!part.isFile)
            continue;
        addField(digest, "f");
        addField(digest, part.name.toUtf8());
        addField(digest, part.fileName.toUtf8());
        addField(digest, part.data);
    }
    const QString who = caller.isEmpty() ? kGuests : caller;
    return who + u'|' + QString::fromLatin1(digest.result().toHex());
}

std::optional<Reply> DemoRepeats::earlier(ShopState& state, const QString& slot, const QString& owner, qint64 nowMs)
{
    if (m_running.contains(slot)) {
        return Reply::json(QJsonObject{{"status", 0}, {"msg", QStringLiteral("上一次请求仍在处理中，请稍后再试")}},
                           kBusyStatus);
    }
    if (const auto kept = state.keptAnswer(slot, nowMs - kKeepMs))
        return Reply::raw(kept->body, kept->contentType, kept->status);
    if (owner != kGuests) {
        // A member at his bound whose answers are all too young to drop.
        const ShopState::AnswerUse use = state.answersOf(owner, nowMs - kKeepMs);
        const qint64 age = nowMs - use.oldestMs;
        if ((use.count >= kAnswersPerMember || use.bytes >= kBytesPerMember) && age < kMinKeepMs) {
            const qint64 minutes = (kMinKeepMs - age + 59'999) / 60'000;
            const QString wait = QStringLiteral("操作过于频繁，请%1分钟后再试").arg(minutes);
            return Reply::json(QJsonObject{{"status", 0}, {"msg", wait}});
        }
    }
    m_running.insert(slot);
    return std::nullopt;
}

void DemoRepeats::keep(ShopState& state, const QString& slot, const QString& owner, qint64 nowMs, const Reply& reply)
{
    if (reply.status >= 500 || reply.hold || reply.closeConnection || reply.body.size() > kMaxAnswerBytes)
        return;
    if (nowMs >= m_nextSweepMs) {
        state.forgetAnswersBefore(nowMs - kKeepMs);
        m_nextSweepMs = nowMs + kSweepEveryMs;
    }
    const bool guests = owner == kGuests;
    const int maxAnswers = guests ? kAnswersOfGuests : kAnswersPerMember;
    const qint64 maxBytes = guests ? kBytesOfGuests : kBytesPerMember;
    // Room for this answer: the owner's oldest go, a member's only once
    // old enough (earlier() refused his write while none was).
    for (;;) {
        const ShopState::AnswerUse use = state.answersOf(owner, nowMs - kKeepMs);
        if (use.count == 0 || (use.count < maxAnswers && use.bytes + reply.body.size() <= maxBytes))
            break;
        if (!guests && nowMs - use.oldestMs < kMinKeepMs)
            break;
        if (!state.forgetOldestAnswerOf(owner))
            break;
    }
    state.keepAnswer(slot, owner, nowMs, {reply.status, reply.contentType, reply.body});
}

} // namespace shopserver
