// DemoShop's verification codes and their guard, kept in the state (see
// DemoShop.h).
#include "DemoShop.h"

#include "DemoNumbers.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <algorithm>

namespace shopserver {

// Passes an empty purpose. checkCode compares the stored purpose whenever a purpose is given, so
// this code passes only checks with no purpose or an empty one.
QString DemoShop::issueCode(const QString& phone)
{
    return issueCode(phone, QString());
}

namespace {

// Kinds of rows in the state's code table.
const QString kCodeRow = QStringLiteral("code");
// Wrong tries per number, stored under that number's key.
const QString kTriesRow = QStringLiteral("tries");
// Tries across the whole shop, stored under the one kWholeShop row.
const QString kShopTriesRow = QStringLiteral("shop-tries");
// The number of the shop-wide row: no number's key.
const QString kWholeShop = QStringLiteral("*");

} // namespace

QString DemoShop::issueCode(const QString& phone, const QString& purpose)
{
    // No requester budget is consulted here, and the full kMaxCodes cap applies.
    return issueCodeWithin(phone, purpose, kMaxCodes);
}

QString DemoShop::issueCodeFor(const QString& phone, const QString& purpose, const QString& requester)
{
    const qint64 now = steadyMs();
    // The requester's budget is checked before any code exists. It is charged only after a code is
    // actually issued, so a send refused by the cap costs nothing.
    if (!m_codeBudget.maySend(requester, now))
        return {};
    const bool member = DemoCodeBudget::isMember(requester);
    // A member's send is held to a cap lowered by kGuestShare, which leaves that many slots that
    // only guest sends can fill.
    const QString code = issueCodeWithin(phone, purpose, member ? kMaxCodes - DemoCodeBudget::kGuestShare : kMaxCodes);
    if (!code.isEmpty())
        m_codeBudget.countSend(requester, now);
    return code;
}

QString DemoShop::issueCodeWithin(const QString& phone, const QString& purpose, qsizetype maxCodes)
{
    const QString key = demonumbers::codeKey(phone);
    // A phone that yields no key gets no code and no state write.
    if (key.isEmpty())
        return {};
    const qint64 now = steadyMs();
    beginWrite();
    // The cap applies only to a new key. A number that already holds a code may replace it even
    // when the table is full.
    if (m_codes.size() >= maxCodes && !m_codes.contains(key)) {
        for (auto it = m_codes.begin(); it != m_codes.end();) {
            // The lifetime is in seconds and issuedMs is in steady-clock milliseconds. Expired
            // codes leave both memory and the stored state.
            if (now - it->issuedMs >= kCodeLifetimeSeconds * 1000) {
                m_state.removeCodeState(kCodeRow, it.key());
                it = m_codes.erase(it);
            } else {
                ++it;
            }
        }
        // The table is still full after dropping expired codes, so the send is refused.
        if (m_codes.size() >= maxCodes) {
            endWrite();
            return {};
        }
    }
    // bounded(1000000) gives 0..999999, padded to six digits. For example, 42 becomes "000042".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // Replaces any earlier code for this key, together with its wrong-try count.
    m_codes.insert(key, IssuedCode{code, purpose, now});
    // Written between beginWrite and endWrite, so the stored row changes in the same batch as the
    // table.
    keepCode(key);
    endWrite();
    sayWhenKept(QStringLiteral("verification code for %1: %2").arg(phone, code));
    return code;
}

void DemoShop::keepCode(const QString& key)
{
    const auto it = m_codes.constFind(key);
    // A key with no code loses its stored row, which keeps the state in step with memory.
    if (it == m_codes.constEnd()) {
        m_state.removeCodeState(kCodeRow, key);
        return;
    }
    m_state.writeCodeState(kCodeRow, key,
                           QJsonObject{{"code", it->code},
                                       {"purpose", it->purpose},
                                       {"issued_ms", wallFrom(it->issuedMs)},
                                       {"wrong_tries", it->wrongTries}});
}

// The guard's record of the number and of the shop as they are now, and
// the numbers it dropped.
void DemoShop::keepGuard(const QString& key)
{
    // The number's row is rewritten only while the guard still holds it. The shop-wide row is
    // always rewritten.
    if (const auto number = m_codeGuard.number(key)) {
        QJsonArray tries;
        for (const qint64 at : number->tries)
            tries.append(wallFrom(at));
        QJsonObject value{{"tries", tries}};
        if (number->lockedAtMs)
            value.insert("locked_ms", wallFrom(*number->lockedAtMs));
        m_state.writeCodeState(kTriesRow, key, value);
    }
    QJsonArray minutes;
    for (const DemoCodeGuard::Minute& minute : m_codeGuard.shopWide())
        minutes.append(QJsonArray{wallFrom(minute.minute * 60000), minute.tries});
    m_state.writeCodeState(kShopTriesRow, kWholeShop, QJsonObject{{"minutes", minutes}});
    for (const QString& dropped : m_codeGuard.takeDropped())
        m_state.removeCodeState(kTriesRow, dropped);
}

// The codes and the guard as the state keeps them; their times, wall
// times, become times of this run's steady clock.
void DemoShop::restoreCodes(const QList<ShopState::Contents::CodeState>& rows)
{
    // Cleared first, so the stored rows replace what is in memory rather than merging with it.
    m_codes.clear();
    m_codeGuard.clear();
    for (const ShopState::Contents::CodeState& row : rows) {
        const QJsonObject& value = row.value;
        if (row.kind == kCodeRow) {
            m_codes.insert(row.number, IssuedCode{value.value("code").toString(), value.value("purpose").toString(),
                                                  steadyFrom(value.value("issued_ms").toInteger()),
                                                  value.value("wrong_tries").toInt()});
        } else if (row.kind == kTriesRow) {
            DemoCodeGuard::Number number;
            for (const QJsonValue at : value.value("tries").toArray())
                number.tries.append(steadyFrom(at.toInteger()));
            // Sorted so the tries are in time order, whatever order the stored array had.
            std::sort(number.tries.begin(), number.tries.end());
            if (value.contains("locked_ms"))
                number.lockedAtMs = steadyFrom(value.value("locked_ms").toInteger());
            m_codeGuard.restore(row.number, number);
        } else if (row.kind == kShopTriesRow) {
            QList<DemoCodeGuard::Minute> minutes;
            for (const QJsonValue minute : value.value("minutes").toArray()) {
                const qint64 at = steadyFrom(minute.toArray().at(0).toInteger());
                // Floor division, because restored steady times may be negative. For example, at =
                // -1 gives (-1-59999)/60000 = -1, where plain division would give 0.
                minutes.append({at >= 0 ? at / 60000 : (at - 59999) / 60000, minute.toArray().at(1).toInt()});
            }
            m_codeGuard.restoreShopWide(minutes);
        }
    }
}

int DemoShop::codeWaitSeconds(const QString& phone) const
{
    const auto it = m_codes.constFind(demonumbers::codeKey(phone));
    if (it == m_codes.constEnd())
        return 0;
    // Counts from the send interval, not the lifetime. It rounds up, so 1500 ms left becomes
    // (1500+999)/1000 = 2 seconds.
    const qint64 left = it->issuedMs + kCodeIntervalSeconds * 1000 - steadyMs();
    return left > 0 ? int((left + 999) / 1000) : 0;
}

DemoShop::CodeCheck DemoShop::checkCode(const QString& phone, const QString& code,
                                        const std::optional<QString>& purpose)
{
    // What is no number has no code, and gets no key in the guard either.
    const QString key = demonumbers::codeKey(phone);
    if (key.isEmpty())
        return CodeCheck::Wrong;
    const qint64 now = steadyMs();
    // The lock is checked before the code, so a locked number fails even with the right code.
    if (m_codeGuard.isLocked(key, now))
        return CodeCheck::Locked;
    const auto it = m_codes.find(key);
    const bool current = it != m_codes.end() && now - it->issuedMs < kCodeLifetimeSeconds * 1000;
    // A good check changes nothing, and the code stays usable for a later request.
    if (current && it->wrongTries < kCodeTries && !code.isEmpty() && it->code == code
        && (!purpose || it->purpose == *purpose))
        return CodeCheck::Good;
    beginWrite();
    // Every failed check counts in the guard, even when the number has no current code.
    const DemoCodeGuard::WrongTry counted = m_codeGuard.countWrongTry(key, now);
    keepGuard(key);
    CodeCheck result = CodeCheck::Wrong;
    if (counted == DemoCodeGuard::WrongTry::LocksNumber) {
        result = CodeCheck::Locked;
    } else if (current) {
        // A void code stays void until a new one replaces it; it says so.
        it->wrongTries = counted == DemoCodeGuard::WrongTry::NotKept ? kCodeTries : it->wrongTries + 1;
        keepCode(key);
        // A number with no current code gets only the plain Wrong result.
        result = it->wrongTries >= kCodeTries ? CodeCheck::Voided : CodeCheck::Wrong;
    }
    endWrite();
    return result;
}

QString DemoShop::codeRefusal(CodeCheck check, const QString& wrong)
{
    switch (check) {
    case CodeCheck::Good:
        return {};
    case CodeCheck::Wrong:
        return wrong;
    case CodeCheck::Voided:
        return QStringLiteral("验证码错误次数过多,请重新获取");
    case CodeCheck::Locked:
        return QStringLiteral("验证码错误次数过多,请稍后再试");
    }
    // Reached only for a value outside the enumerators.
    return wrong;
}

void DemoShop::forgetCode(const QString& phone)
{
    const QString key = demonumbers::codeKey(phone);
    // When no code was held, nothing needs writing.
    if (!m_codes.remove(key))
        return;
    beginWrite();
    m_state.removeCodeState(kCodeRow, key);
    endWrite();
}

} // namespace shopserver
