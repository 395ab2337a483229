/*
 * Exact decimal money arithmetic for the bill and confirmation screens. BillDecimal keeps a value
 * as integer units over a power of ten, and the helpers here scale and divide those values in
 * 128-bit integers so products of units and powers of ten cannot overflow. BillCalculator turns a
 * total into what is paid, what is saved and the reward, then formats them as text.
 * BillInputFilter judges a money-field edit by the text it would leave. CouponCalculator checks a
 * coupon amount against the balance and the allowed share, reusing readAmount and the shared
 * plain-amount parser.
 */
#include "stores/order/BillCalculator.h"

#include <QLocale>

namespace {

using Wide = __int128;

// parse stops past 8 decimals or 15 significant digits, so parsed units stay below 10^15 and fit a
// qint64.
constexpr int kMaxScale = 8;
constexpr int kMaxDigits = 15;

// A count of zero or less gives 1.
Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// n / d rounded half up, for n >= 0 and d > 0.
Wide divideHalfUp(Wide n, Wide d)
{
    // Same as floor(n/d + 1/2). Example: n=5, d=10 gives (10+10)/20 = 1, while n=4 gives 18/20 =
    // 0.
    return (2 * n + d) / (2 * d);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits with at most one point and at most maxDecimals after it; "" and "."
// are 0. No sign, no blanks inside.
std::optional<BillDecimal> parsePlainAmount(const QString& input, int maxDecimals)
{
    // Blank and "." are answered here because parse refuses text with no digit.
    const QString text = input.trimmed();
    if (text.isEmpty() || text == QLatin1String("."))
        return BillDecimal(0, 0);
    // Signs are refused here before parse sees the text, because parse itself would accept a
    // leading + or -.
    for (QChar c : text) {
        if (!isDigit(c) && c != QLatin1Char('.'))
            return std::nullopt;
    }
    const auto value = BillDecimal::parse(text);
    // Example: "12.345" with maxDecimals 2 has scale 3, so the result is nullopt.
    if (!value || value->scale() > maxDecimals)
        return std::nullopt;
    return value;
}

} // namespace

// ---------------------------------------------------------------------------

std::optional<BillDecimal> BillDecimal::parse(const QString& input)
{
    const QString text = input.trimmed();
    int i = 0;
    bool negative = false;
    // A lone "+" or "-" still fails later because no digit follows it.
    if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    qint64 units = 0;
    int scale = 0;
    int significant = 0;
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (!isDigit(c))
            return std::nullopt;
        anyDigit = true;
        // The ninth digit after the point fails. A second point was already refused above.
        if (point && ++scale > kMaxScale)
            return std::nullopt;
        // Leading zeros are not significant, so "0000.5" counts one digit. Zeros after the first
        // nonzero digit count, so "1.50" counts three.
        if (significant > 0 || c != QLatin1Char('0'))
            ++significant;
        if (significant > kMaxDigits)
            return std::nullopt;
        // Example: "-3.5" gives units 35, scale 1, negated at the end to -35. "12." gives units
        // 12, scale 0.
        units = units * 10 + (c.unicode() - '0');
    }
    if (!anyDigit)
        return std::nullopt;
    return BillDecimal(negative ? -units : units, scale);
}

std::optional<BillDecimal> BillDecimal::fromVariant(const QVariant& value)
{
    // Every type goes through the text parser, so the digit and decimal limits apply to numbers
    // too. Other types, such as bool or null, give nullopt.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return parse(QString::number(value.toLongLong()));
    case QMetaType::ULongLong:
        return parse(QString::number(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest round-trip digits: 0.1 becomes "0.1", which is units 1, scale 1. A double too
        // large for 15 digits fails the parse.
        return parse(QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest));
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parse(value.toString());
    default:
        return std::nullopt;
    }
}

int BillDecimal::compare(const BillDecimal& a, const BillDecimal& b)
{
    // Both values are raised to the larger scale. Example: 1.5 against 1.50 compares 150 with 150
    // and gives 0.
    const int scale = std::max(a.m_scale, b.m_scale);
    const Wide x = Wide(a.m_units) * pow10(scale - a.m_scale);
    const Wide y = Wide(b.m_units) * pow10(scale - b.m_scale);
    return x < y ? -1 : (x > y ? 1 : 0);
}

qint64 BillDecimal::toCentsHalfUp() const
{
    // Scales of 0 to 2 convert exactly. Example: units 5, scale 0 gives 500 cents.
    if (m_scale <= 2)
        return qint64(Wide(m_units) * pow10(2 - m_scale));
    // The magnitude is rounded and the sign put back, so halves go away from zero. Example: -0.125
    // becomes (250+10)/20 = 13, so -13 cents.
    const Wide magnitude = m_units < 0 ? -Wide(m_units) : Wide(m_units);
    const Wide cents = divideHalfUp(magnitude, pow10(m_scale - 2));
    return qint64(m_units < 0 ? -cents : cents);
}

// ---------------------------------------------------------------------------

void BillCalculator::setDiscount(const QVariant& storeDisvalue)
{
    const auto value = BillDecimal::fromVariant(storeDisvalue);
    const BillDecimal ten(10, 0);
    // Only 0 < D <= 10 is accepted. Anything else charges the full price.
    if (value && value->isPositive() && BillDecimal::compare(*value, ten) <= 0)
        m_discount = *value;
    else
        m_discount = ten;
}

void BillCalculator::setBrokerage(const QVariant& brokerageValue)
{
    const auto value = BillDecimal::fromVariant(brokerageValue);
    m_brokerage = value && !value->isNegative() ? *value : BillDecimal(0, 0);
}

void BillCalculator::setDodPrice(const QVariant& dod)
{
    const auto value = BillDecimal::fromVariant(dod);
    // A stored dod is always positive, which keeps rewardThousandths from dividing by zero.
    if (value && value->isPositive())
        m_dod = value;
    else
        m_dod.reset();
}

BillCalculator::Figures BillCalculator::figures(Cents total, Cents excluded, bool excludedOn) const
{
    // A negative total counts as 0, and the excluded part is held between 0 and the total.
    total = std::max<Cents>(total, 0);
    const Cents fullPrice = excludedOn ? std::clamp<Cents>(excluded, 0, total) : 0;
    const Cents discounted = total - fullPrice;
    // discounted x D / 10, with D = units / 10^scale.
    const Wide discountedPay = divideHalfUp(Wide(discounted) * m_discount.units(), pow10(m_discount.scale()) * 10);

    Figures f;
    f.pay = fullPrice + Cents(discountedPay);
    // saved is taken as the remainder, so pay and saved always add up to the clamped total.
    f.saved = total - f.pay;
    f.rewardThousandths = rewardThousandths(f.pay);
    return f;
}

qint64 BillCalculator::rewardThousandths(Cents pay) const
{
    // Past this check, pay, brokerage and dod are all positive, so the integer division below
    // truncates toward zero.
    if (!m_dod || pay <= 0 || m_brokerage.isZero())
        return 0;
    // P x (pay / 100) x (85 / 100) / X, in thousandths:
    // P.units x pay x 85 x 10^X.scale / (10^P.scale x 10 x X.units).
    const Wide numerator = Wide(m_brokerage.units()) * pay * 85 * pow10(m_dod->scale());
    const Wide denominator = pow10(m_brokerage.scale()) * 10 * m_dod->units();
    // Example: brokerage 1, pay 10000 cents, dod 1 gives 850000 / 10 = 85000 thousandths, shown as
    // "85".
    return qint64(numerator / denominator);
}

QString BillCalculator::moneyText(Cents cents)
{
    const bool negative = cents < 0;
    // Example: -5 cents gives "-" then "0" then "05", so "-0.05".
    const qint64 magnitude = negative ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString BillCalculator::rewardText(qint64 thousandths)
{
    const bool negative = thousandths < 0;
    const qint64 magnitude = negative ? -thousandths : thousandths;
    // Example: 12500 gives 12 and fraction "500", trimmed to "5", so "12.5".
    QString text = QString::number(magnitude / 1000);
    if (const qint64 fraction = magnitude % 1000) {
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<BillCalculator::Cents> BillCalculator::readAmount(const QString& text)
{
    // Up to eight decimals are read, then rounded half up to cents.
    const auto value = parsePlainAmount(text, kMaxScale);
    if (!value)
        return std::nullopt;
    return value->toCentsHalfUp();
}

// ---------------------------------------------------------------------------

BillInputFilter::Verdict BillInputFilter::check(const QString& current, int location, int length,
                                                const QString& replacement)
{
    // An out-of-range location or length is pulled back inside current.
    location = std::clamp(location, 0, int(current.size()));
    length = std::clamp(length, 0, int(current.size()) - location);
    QString inserted = replacement;
    inserted.remove(QLatin1Char('\n'));
    // Deletions and a bare return key pass without further checks.
    if (inserted.isEmpty())
        return {};

    const QString result = current.left(location) + inserted + current.mid(location + length);
    // When the field holds just "0", a refused character gets the same tip as other invalid
    // numbers.
    const QString notANumber = current == QLatin1String("0") ? QStringLiteral("请输入有效数字")
                                                             : QStringLiteral("只能输入数字和小数点");
    for (QChar c : inserted) {
        if (!isDigit(c) && c != QLatin1Char('.'))
            return {false, notANumber};
    }
    const int point = int(result.indexOf(QLatin1Char('.')));
    // This refuses a point as the first character or a second point anywhere.
    if (point == 0 || result.count(QLatin1Char('.')) > 1)
        return {false, notANumber};
    // Example: "05" is refused, while "0.5" passes.
    if (result.size() >= 2 && result[0] == QLatin1Char('0') && isDigit(result[1]))
        return {false, QStringLiteral("请输入有效数字")};
    if (point >= 0 && result.size() - point - 1 > 2)
        return {false, QStringLiteral("小数点后最多两位")};
    // The integer part ends at the point, or at the end of the text when there is no point.
    // Example: eleven digits are refused.
    if ((point >= 0 ? point : int(result.size())) > kMaxIntegerDigits)
        return {false, QStringLiteral("请输入有效数字")};
    return {};
}

BillInputFilter::Verdict BillInputFilter::checkChange(const QString& before, const QString& after)
{
    // The suffix is bounded by shorter - prefix so it never overlaps the prefix. Example: "12" to
    // "125" becomes check("12", 2, 0, "5").
    const int shorter = int(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return check(before, prefix, int(before.size()) - prefix - suffix,
                 after.mid(prefix, after.size() - prefix - suffix));
}

// ---------------------------------------------------------------------------

CouponCalculator::Result CouponCalculator::check(const QString& couponText, const QString& shouldPayText,
                                                 const QVariant& balance, const QVariant& rate)
{
    // An unreadable or negative amount to pay counts as 0.
    const Cents shouldPay = std::max<Cents>(BillCalculator::readAmount(shouldPayText).value_or(0), 0);
    Result result;
    result.lastPay = shouldPay;

    const auto coupon = parsePlainAmount(couponText, 2);
    if (!coupon) {
        result.verdict = Verdict::NotAnAmount;
        return result;
    }
    const Cents cents = coupon->toCentsHalfUp();
    // Cents are rewritten at scale 2 so they can be compared with a balance of any scale.
    const BillDecimal spent(cents, 2);

    const auto available = BillDecimal::fromVariant(balance);
    // A missing balance counts as 0. An empty coupon is 0, so it passes both limits and is
    // accepted with coupon 0.
    if (BillDecimal::compare(spent, available.value_or(BillDecimal(0, 0))) > 0) {
        result.verdict = Verdict::OverBalance;
        return result;
    }
    // cents / 100 > (shouldPay / 100) x (rate / 100), rate = units / 10^scale.
    // A real shop sends the share with its sign ("30%"); the number alone is read too.
    QVariant number = rate;
    // Only a string ending in % is trimmed. Numbers and plain strings go straight to fromVariant.
    if (QString text = rate.toString().trimmed(); rate.typeId() == QMetaType::QString && text.endsWith(u'%')) {
        text.chop(1);
        number = text;
    }
    const auto share = BillDecimal::fromVariant(number);
    // A missing or non-positive share becomes 0, so any positive coupon is refused.
    const Wide shareUnits = share && share->isPositive() ? Wide(share->units()) : 0;
    const int shareScale = share ? share->scale() : 0;
    // Cross-multiplied to avoid division. Example: shouldPay 10000 at "30%" lets a coupon of 3000
    // through (300000 is not greater than 300000) and refuses 3001.
    if (Wide(cents) * 100 * pow10(shareScale) > Wide(shouldPay) * shareUnits) {
        result.verdict = Verdict::OverShare;
        return result;
    }
    result.coupon = cents;
    result.lastPay = shouldPay - cents;
    return result;
}

bool CouponCalculator::isPayable(const QString& lastPayText)
{
    const auto cents = BillCalculator::readAmount(lastPayText);
    // An unreadable amount is never payable.
    return cents && *cents >= kMinimumPay;
}
