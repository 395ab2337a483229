#pragma once
#include <QString>

// Input checks; every pattern must match the whole text.
class CheckHelper {
public:
    // Eleven digits, the first 1, the second 3 to 9.
    static bool checkTelNumber(const QString& text);
    static bool checkEmail(const QString& text);
    // Mainland identity card of 15 or 18 characters (trimmed), with region,
    // birth date and, for 18, the check character (upper-case X only).
    static bool checkIDCardNumber(const QString& text);
    // Luhn check; non-digits count as 0, the empty text fails.
    static bool checkBankCardNumber(const QString& text);
};
