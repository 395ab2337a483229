/*
 * Validates phone numbers, email addresses, mainland identity-card numbers and bank-card numbers.
 * Every pattern goes through wholeMatch, which anchors it so the whole text must match. The
 * identity-card check builds its date pattern from month and day pieces chosen by whether the
 * birth year divides by four, and for 18 characters also verifies a weighted check character.
 */
#include "core/helpers/CheckHelper.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool wholeMatch(const QString& pattern, const QString& text,
                QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern), options);
    return re.match(text).hasMatch();
}

int digitAt(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    // A non-digit counts as 0, so the checksums below never fail on a letter; the patterns reject
    // such text where they run first.
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

// Leading decimal digits as a number, 0 when there are none.
int leadingInt(const QString& text)
{
    // Example: "1984" gives 1984; reading stops at the first non-digit.
    int value = 0;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

const QString kMonthDay31 = QStringLiteral("(01|03|05|07|08|10|12)(0[1-9]|[1-2][0-9]|3[0-1])");
const QString kMonthDay30 = QStringLiteral("(04|06|09|11)(0[1-9]|[1-2][0-9]|30)");
const QString kFebLeap = QStringLiteral("02(0[1-9]|[1-2][0-9])");
const QString kFebCommon = QStringLiteral("02(0[1-9]|1[0-9]|2[0-8])");

// February allows days 01 to 29 in a leap year and 01 to 28 otherwise.
QString monthDay(bool leap)
{
    return QStringLiteral("(%1|%2|%3)").arg(kMonthDay31, kMonthDay30, leap ? kFebLeap : kFebCommon);
}

} // namespace

bool CheckHelper::checkTelNumber(const QString& text)
{
    return wholeMatch(QStringLiteral("^1(3[0-9]|4[0-9]|5[0-9]|6[0-9]|7[0-9]|8[0-9]|9[0-9])\\d{8}$"), text);
}

bool CheckHelper::checkEmail(const QString& text)
{
    return wholeMatch(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}"), text);
}

bool CheckHelper::checkIDCardNumber(const QString& text)
{
    const QString value = text.trimmed();
    const qsizetype length = value.size();
    // The length is taken after trimming, so surrounding spaces do not fail the check.
    if (length != 15 && length != 18)
        return false;

    static const QSet<QString> regions = {
        "11", "12", "13", "14", "15", "21", "22", "23", "31", "32", "33", "34",
        "35", "36", "37", "41", "42", "43", "44", "45", "46", "50", "51", "52",
        "53", "54", "61", "62", "63", "64", "65", "71", "81", "82", "91"};
    if (!regions.contains(value.left(2)))
        return false;

    if (length == 18) {
        // The year is characters 6 to 9, e.g. "2000" divides by four and so allows 29 February.
        const bool leap = leadingInt(value.mid(6, 4)) % 4 == 0;
        // The pattern accepts only birth years 1900 to 1999.
        const QString pattern = QStringLiteral("^[1-9][0-9]{5}19[0-9]{2}%1[0-9]{3}[0-9Xx]$").arg(monthDay(leap));
        if (!wholeMatch(pattern, value, QRegularExpression::CaseInsensitiveOption))
            return false;
        static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        int sum = 0;
        for (int i = 0; i < 17; ++i)
            sum += digitAt(value, i) * weights[i];
        // The weighted sum of the first 17 digits picks the check character, e.g. sum % 11 == 2
        // selects 'X' and 0 selects '1'.
        const QChar check = QStringLiteral("10X98765432").at(sum % 11);
        return value.at(17) == check;
    }

    // A 15-character number has a two-digit year at characters 6 and 7, e.g. "84" is not divisible
    // by four.
    const bool leap = leadingInt(value.mid(6, 2)) % 4 == 0;
    const QString pattern = QStringLiteral("^[1-9][0-9]{5}[0-9]{2}%1[0-9]{3}$").arg(monthDay(leap));
    return wholeMatch(pattern, value, QRegularExpression::CaseInsensitiveOption);
}

bool CheckHelper::checkBankCardNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    const qsizetype last = text.size() - 1;
    // The rightmost digit is added as it is; moving left, every second digit is doubled, with 9
    // taken off when the double is over 9. Example "18": sum starts at 8, then 1 doubles to 2,
    // total 10, which passes.
    int sum = digitAt(text, last);
    for (qsizetype i = last - 1, k = 0; i >= 0; --i, ++k) {
        int d = digitAt(text, i);
        if (k % 2 == 0) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}
