#pragma once
#include <QString>

namespace shopserver {

// What identifies a member to the codes: a telephone number or an e-mail
// address, each matched on the whole text. A trailing newline, a space, a
// NUL, full-width digits or "+86" make another text, never another spelling
// of a number, so none of them passes.
namespace demonumbers {

// 11 ASCII digits, 13 to 19 first.
bool isTelephone(const QString& text);
// name@domain.tld in ASCII, at most kEmailLimit characters.
bool isEmail(const QString& text);
// A password as the app sends it: the MD5 digest, 32 lower-case hex digits.
bool isDigest(const QString& text);

inline constexpr int kEmailLimit = 254;

// The key codes and their limits are kept under: a telephone number as it
// is, an e-mail address case-folded, so that one address is one key however
// its letters are typed. Empty for anything else, which gets no key.
QString codeKey(const QString& text);

} // namespace demonumbers
} // namespace shopserver
