#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace shopserver {

// Wrong verification-code tries over a sliding hour, per number (a telephone
// number or an e-mail address's key, see demonumbers::codeKey()) and for the
// whole shop. Every client reaches the shop from loopback, so a client's
// address tells nobody apart and counts for nothing.
//
// - A number with kWrongTriesPerNumber wrong tries in the hour is locked:
//   each check of it is refused, right code or not, until its oldest wrong
//   try has aged out.
// - Once the shop has had kWrongTriesShopWide wrong tries in the hour, on all
//   numbers together, someone is guessing across numbers: a further wrong try
//   locks its own number for the hour at once. A right code of a number that
//   is not locked still passes, so one member's guesses never refuse another
//   member's code, and a guesser gets one try an hour from each number.
// - At most kMaxNumbers numbers are kept. A wrong try of a number beyond them
//   is counted for the shop only, and the caller voids that number's code.
// Times are of a steady clock (DemoShop::steadyMs()): a wall clock set back
// or ahead stretches no window. Windows that have passed are dropped; the
// shop keeps each entry in its state (entry(), restore()).
class DemoCodeGuard {
public:
    static constexpr int kWrongTriesPerNumber = 10;
    static constexpr int kWrongTriesShopWide = 100;
    static constexpr int kMaxNumbers = 10000;
    static constexpr qint64 kWindowMs = 60 * 60 * 1000;

    bool isLocked(const QString& number, qint64 nowMs);

    enum class WrongTry {
        Counted,     // against the number and the shop
        LocksNumber, // the shop was past its limit: the number is locked now
        NotKept,     // no room for the number: the caller voids its code
    };
    WrongTry countWrongTry(const QString& number, qint64 nowMs);

    qsizetype numbersKept() const { return m_byNumber.size(); }
    void clear();

    // What is kept of a number: the times of its wrong tries in the window,
    // oldest first, and when the shop-wide limit locked it.
    struct Number {
        QList<qint64> tries;
        std::optional<qint64> lockedAtMs;
    };
    // Wrong tries of the whole shop, by the minute (ms / 60,000).
    struct Minute {
        qint64 minute = 0;
        int tries = 0;
    };
    std::optional<Number> number(const QString& number) const;
    QList<Minute> shopWide() const { return m_shopWide; }
    void restore(const QString& number, const Number& kept);
    void restoreShopWide(const QList<Minute>& minutes);
    // Numbers dropped since the last call, their windows over.
    QStringList takeDropped() { return std::exchange(m_dropped, {}); }

private:
    // Wrong tries of the whole shop in the window, counted by the minute.
    int shopWideTries(qint64 nowMs);
    static void expire(Number& number, qint64 nowMs);
    static bool isLocked(const Number& number, qint64 nowMs);
    void sweep(qint64 nowMs);

    QHash<QString, Number> m_byNumber;
    QStringList m_dropped;
    QList<Minute> m_shopWide; // at most an hour of minutes, oldest first
    int m_triesSinceSweep = 0;
    qint64 m_lastSweepMs = 0;
};

// What one client may take of the codes the shop sends, as far as loopback
// tells clients apart: a member by his session, every guest together. Codes
// are counted as they are sent, each against its requester:
// - a member (a code that binds a number or an address to his account):
//   kSendsPerMember in kMemberWindowMs;
// - the guests, apart for a registration and for a new password (those go
//   to members' numbers only): kGuestSendsPerMinute each, so that a guest
//   asking codes for thousands of numbers holds up the other guests' codes
//   of that kind for the rest of the minute at most, and no member's.
// The guests can so hold no more than kGuestShare unexpired codes; the
// shop keeps that many places of its codes free of members' codes.
// Counted in memory: a restart starts every window afresh.
class DemoCodeBudget {
public:
    static constexpr int kSendsPerMember = 5;
    static constexpr qint64 kMemberWindowMs = 10 * 60 * 1000;
    static constexpr int kGuestSendsPerMinute = 30;
    static constexpr qint64 kGuestWindowMs = 60 * 1000;
    // Two kinds of guests' codes, each sent for ten minutes of windows.
    static constexpr int kGuestShare = 2 * kGuestSendsPerMinute * 10;

    static QString member(const QString& userId) { return QStringLiteral("member:") + userId; }
    static QString guests(const QString& purpose) { return QStringLiteral("guests:") + purpose; }
    static bool isMember(const QString& requester) { return requester.startsWith(QLatin1String("member:")); }

    // Whether the requester may be sent one more code now; counts nothing.
    bool maySend(const QString& requester, qint64 nowMs);
    void countSend(const QString& requester, qint64 nowMs);
    void clear() { m_sends.clear(); }

private:
    static qint64 windowOf(const QString& requester);
    QHash<QString, QList<qint64>> m_sends; // requester -> its sends in the window, oldest first
    qint64 m_nextSweepMs = 0;
};

} // namespace shopserver
