#pragma once
#include <QString>
#include <QVariant>
#include <optional>

// Money on the bill and confirmation screens is computed here, exactly:
// amounts are whole cents, rates are exact decimals, and nothing passes
// through binary floating point. Screens only turn the results into text.

// An exact decimal read from a text or a JSON number: units / 10^scale.
class BillDecimal {
public:
    BillDecimal() = default;
    BillDecimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}

    // "12", "-3.5", "0.085", "12." and ".5"; surrounding blanks are ignored.
    // nullopt for anything else, for more than 8 decimals or 15 digits.
    static std::optional<BillDecimal> parse(const QString& text);
    // A number, or a text that parses. Numbers are read in their shortest
    // round-trip form, so 0.1 is one tenth, not the double nearest to it.
    static std::optional<BillDecimal> fromVariant(const QVariant& value);

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    bool isPositive() const { return m_units > 0; }

    // -1, 0, 1 as the values compare (scales may differ).
    static int compare(const BillDecimal& a, const BillDecimal& b);
    // Whole cents, half away from zero.
    qint64 toCentsHalfUp() const;

private:
    qint64 m_units = 0;
    int m_scale = 0;
};

// The figures of a bill: discount saved, amount to pay, DOD reward.
class BillCalculator {
public:
    using Cents = qint64;

    struct Figures {
        Cents saved = 0;
        Cents pay = 0;
        qint64 rewardThousandths = 0; // the DOD reward in thousandths
        QString savedText() const { return moneyText(saved); }
        QString payText() const { return moneyText(pay); }
        QString rewardText() const { return BillCalculator::rewardText(rewardThousandths); }
    };

    // "store_disvalue": the discount in tenths (8.5: the customer pays 85 %).
    // A value that is missing, not a number, 0 or less, or above 10 gives no
    // discount: a broken record must never make a bill cheaper.
    void setDiscount(const QVariant& storeDisvalue);
    // "brokerage_value": the reward is proportional to it; 0 when unreadable
    // or negative.
    void setBrokerage(const QVariant& brokerageValue);
    // "dod": the money value of one DOD unit. Missing, null, 0 or negative:
    // the reward is 0.
    void setDodPrice(const QVariant& dod);

    // The discount in tenths as used (10 when there is none).
    BillDecimal discount() const { return m_discount; }

    // T is the bill total; with the option on, E of it is paid in full and
    // only the rest is discounted. The amount to pay is rounded to the cent,
    // half up, and saved is what is left of the total, so saved + pay = T.
    // An excluded amount above the total counts as the whole total.
    Figures figures(Cents total, Cents excluded, bool excludedOn) const;

    // The reward for an amount to pay: brokerage x pay / dod x 0.85, cut
    // (not rounded) to three decimals.
    qint64 rewardThousandths(Cents pay) const;

    // 1234.5 -> "1234.50"; negative amounts keep their sign.
    static QString moneyText(Cents cents);
    // Thousandths in plain form without trailing zeros: 12500 -> "12.5",
    // 85 -> "0.085", 3000 -> "3", 0 -> "0".
    static QString rewardText(qint64 thousandths);

    // A money text as the fields hold it ("100", "100.", "0.5", "" = 0);
    // more than two decimals round half up. nullopt when it is not a plain
    // non-negative amount.
    static std::optional<Cents> readAmount(const QString& text);

private:
    BillDecimal m_discount{10, 0};
    BillDecimal m_brokerage{0, 0};
    std::optional<BillDecimal> m_dod;
};

// The keystroke rules of the money fields. An edit is judged by the text it
// would leave, wherever the cursor is: digits and one point, no leading
// point, no digit right after a leading zero, at most two decimals, at most
// ten digits before the point. Deletions always pass.
class BillInputFilter {
public:
    struct Verdict {
        bool accepted = true;
        QString tip; // set when refused
    };

    static constexpr int kMaxIntegerDigits = 10;

    // The edit that replaces `length` characters at `location` of `current`
    // with `replacement` (a line feed is the return key, never text).
    static Verdict check(const QString& current, int location, int length, const QString& replacement);
    // The same, for a change seen as before and after texts.
    static Verdict checkChange(const QString& before, const QString& after);
};

// The coupon limits of the confirmation screen.
class CouponCalculator {
public:
    using Cents = BillCalculator::Cents;

    enum class Verdict {
        Accepted,
        NotAnAmount,  // negative, not a number, or more than two decimals
        OverBalance,  // more than the coupon balance
        OverShare,    // more than the allowed share of the amount to pay
    };
    struct Result {
        Verdict verdict = Verdict::Accepted;
        Cents coupon = 0;  // the accepted amount
        Cents lastPay = 0; // what is left to pay: the amount to pay less the coupon
    };

    // couponText: the coupon field ("" is none); shouldPayText: the amount
    // to pay before coupons, as shown; balance: "consume_coupon"; rate:
    // "percentage", the largest share in percent, "30%" or 30 (missing: none
    // allowed).
    // Exactly the balance and exactly the share pass.
    static Result check(const QString& couponText, const QString& shouldPayText, const QVariant& balance,
                        const QVariant& rate);

    // The smallest amount actually paid that a submission accepts: 5 yuan.
    static constexpr Cents kMinimumPay = 500;
    // The shown amount to pay after coupons is at least 5 yuan.
    static bool isPayable(const QString& lastPayText);
};
