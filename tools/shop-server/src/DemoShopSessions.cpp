// DemoShop's session tokens: issued, renewed, used, limited per member and
// lapsed (see DemoShop.h).
#include "DemoShop.h"

#include <QRandomGenerator>
#include <algorithm>
#include <utility>

namespace shopserver {

namespace {

const qint64 kDayMs = 24 * 3600 * 1000;

QString useOf(const QString& token)
{
    return QStringLiteral("token %1 used").arg(token);
}

} // namespace

// How long the token has gone unused: on the steady clock, so that a wall
// clock set ahead ends no session and one set back keeps none longer.
qint64 DemoShop::idleMs(const QString& token, const ShopState::Token& record) const
{
    return msSince(useOf(token), record.usedMs);
}

void DemoShop::dropToken(const QString& token)
{
    if (m_tokens.remove(token))
        m_state.removeToken(token);
    m_events.remove(useOf(token));
}

QString DemoShop::issueToken(const QString& userId)
{
    return addToken(userId, QString());
}

QString DemoShop::addToken(const QString& userId, const QString& replaces)
{
    QString token;
    do {
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        token = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    } while (m_tokens.contains(token));
    const ShopState::Token record{userId, nowMs(), replaces};
    beginWrite();
    m_tokens.insert(token, record);
    m_state.addToken(token, record);
    limitSessionsOf(userId);
    sweepTokens();
    endWrite();
    return token;
}

QString DemoShop::renewToken(const QString& token)
{
    const QString userId = tokenOwner(token);
    if (userId.isEmpty())
        return {};
    for (auto it = m_tokens.begin(); it != m_tokens.end(); ++it) {
        if (it->replaces == token) {
            // Its answer was lost: the same successor again, its clock restarted.
            beginWrite();
            it->usedMs = nowMs();
            m_state.addToken(it.key(), *it);
            endWrite();
            return it.key();
        }
    }
    return addToken(userId, token);
}

// A request's token: a successor's first use ends the token it replaced;
// the time of use is recorded when a day has passed since the last.
void DemoShop::noteTokenUse(const QString& token)
{
    if (tokenOwner(token).isEmpty())
        return;
    const auto it = m_tokens.find(token);
    if (it->replaces.isEmpty() && idleMs(token, *it) < kDayMs)
        return;
    beginWrite();
    const QString replaced = std::exchange(it->replaces, QString());
    it->usedMs = nowMs();
    m_state.addToken(token, *it);
    dropToken(replaced);
    endWrite();
}

void DemoShop::revokeToken(const QString& token)
{
    if (!m_tokens.contains(token))
        return;
    beginWrite();
    forgetToken(token);
    endWrite();
}

// The token and the rest of its session: the token it replaces, the one
// issued to replace it.
void DemoShop::forgetToken(const QString& token)
{
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd())
        return;
    QStringList gone{token};
    if (!it->replaces.isEmpty())
        gone << it->replaces;
    for (auto other = m_tokens.cbegin(); other != m_tokens.cend(); ++other) {
        if (other->replaces == token)
            gone << other.key();
    }
    for (const QString& name : std::as_const(gone))
        dropToken(name);
}

// Past kTokensPerMember sessions, those unused longest go. A token and the
// one it replaces count once.
void DemoShop::limitSessionsOf(const QString& userId)
{
    QList<QPair<qint64, QString>> sessions; // last use, token
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it) {
        if (it->userId == userId)
            sessions.append({it->usedMs, it.key()});
    }
    if (sessions.size() <= kTokensPerMember)
        return;
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it) {
        if (it->userId == userId && !it->replaces.isEmpty())
            sessions.removeIf([&](const auto& session) { return session.second == it->replaces; });
    }
    std::sort(sessions.begin(), sessions.end());
    for (qsizetype i = 0; i + kTokensPerMember < sessions.size(); ++i)
        forgetToken(sessions.at(i).second);
}

// Lapsed tokens are refused at once (tokenOwner()), and taken out of the
// state at most once an hour.
void DemoShop::sweepTokens()
{
    const qint64 now = steadyMs();
    if (now < m_nextTokenSweepMs)
        return;
    m_nextTokenSweepMs = now + 3600 * 1000;
    QStringList lapsed;
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it) {
        if (idleMs(it.key(), *it) >= kTokenIdleDays * kDayMs)
            lapsed << it.key();
    }
    for (const QString& token : std::as_const(lapsed))
        forgetToken(token);
}

void DemoShop::revokeTokensOf(const QString& userId)
{
    QStringList tokens;
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it) {
        if (it->userId == userId)
            tokens << it.key();
    }
    if (tokens.isEmpty())
        return;
    beginWrite();
    for (const QString& token : std::as_const(tokens))
        dropToken(token);
    endWrite();
}

QString DemoShop::tokenOwner(const QString& token) const
{
    const auto it = m_tokens.constFind(token);
    if (token.isEmpty() || it == m_tokens.constEnd() || idleMs(token, *it) >= kTokenIdleDays * kDayMs)
        return {};
    return it->userId;
}

std::optional<QJsonObject> DemoShop::userForToken(const QString& token) const
{
    return userById(tokenOwner(token));
}

} // namespace shopserver
