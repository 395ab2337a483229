/*
 * Table-driven checks of the CheckHelper validators for phone numbers, e-mail addresses, identity
 * card numbers and bank card numbers. Each test passes one validator and a list of input/expected
 * pairs to expectAll. expectAll prints any mismatching input in quotes, so leading or trailing
 * whitespace shows in the failure.
 */
#include "core/helpers/CheckHelper.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

struct Case {
    QString text;
    bool ok;
};

// Runs the check on every case instead of stopping at the first mismatch, so one failing run lists
// every wrong input.
void expectAll(bool (*check)(const QString&), const QList<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(check(c.text), c.ok) << '"' << c.text.toStdString() << '"';
}

TEST(CheckHelperTest, TelephoneNumber)
{
    // Accepted numbers are exactly 11 digits beginning with 1. Country prefixes, a leading space
    // and a trailing newline are all refused, so the whole string must match, not just part of it.
    expectAll(&CheckHelper::checkTelNumber, {
        {"13812345678", true},
        {"19912345678", true},
        {"14500000000", true},
        {"12812345678", false}, // second digit below 3
        {"1381234567", false},  // 10 digits
        {"138123456789", false},
        {"+8613812345678", false},
        {"8613812345678", false},
        {"23812345678", false},
        {"1381234567a", false},
        {"13812345678\n", false},
        {" 13812345678", false},
        {"", false},
    });
}

TEST(CheckHelperTest, Email)
{
    // The local part may hold dots, plus, percent, underscore and hyphen. The domain needs a dot
    // and an ending of letters only. Doubled "@", a trailing space and non-ASCII characters are
    // refused.
    expectAll(&CheckHelper::checkEmail, {
        {"user@example.com", true},
        {"first.last+tag%1@mail.example.cn", true},
        {"a_b-c@sub.domain.info", true},
        {"user@example", false},
        {"user@example.museum", false}, // top-level part of 2 to 4 letters
        {"user.example.com", false},
        {"user@@example.com", false},
        {"user@example.com ", false},
        {"用户@example.com", false},
        {"", false},
    });
}

TEST(CheckHelperTest, IdentityCard)
{
    // The last character of an 18-character number is a check character computed from the first
    // 17, and only an upper-case X is taken. A 15-character number carries a two-digit year, so
    // "88" counts as a leap year and "87" does not. Surrounding whitespace is trimmed before
    // checking.
    expectAll(&CheckHelper::checkIDCardNumber, {
        {"11010519491231002X", true},
        {"11010519491231002x", false}, // lower-case check character
        {"110105194912310021", false}, // wrong check character
        {"110105198802290011", true},  // 29 February of a leap year
        {"110105198702290011", false}, // 29 February otherwise
        {"110105198702280019", true},
        {"440304199901011239", true},
        {"  440304199901011239\n", true}, // trimmed
        {"110105200001010016", false},    // born after 1999
        {"100105194912310028", false},    // unknown region
        {"110105194913310021", false},    // month 13
        {"110105880229001", true},        // 15 digits, leap year
        {"110105870229001", false},
        {"110105870228001", true},
        {"11010587022800X", false},
        {"1101051949123100", false}, // 16 characters
        {"", false},
    });
}

TEST(CheckHelperTest, BankCardLuhn)
{
    // Luhn worked example for 79927398713: from the right, every second digit is doubled (1→2,
    // 8→16→7, 3→6, 2→4, 9→18→9), and all the digits sum to 70, a multiple of 10. "0" sums to 0 and
    // passes, while an empty string is refused.
    expectAll(&CheckHelper::checkBankCardNumber, {
        {"4111111111111111", true},
        {"4111111111111112", false},
        {"79927398713", true},
        {"79927398710", false},
        {"6222021234567890123", false},
        {"4111-1111-1111-1111", false}, // dashes count as 0 and shift the doubling
        {"0", true},
        {"", false},
    });
}

} // namespace
