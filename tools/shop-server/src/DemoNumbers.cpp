/*
 * Checks whether a whole text is a mobile number, an e-mail address or a 32-character lowercase
 * hex digest, and reduces a telephone or e-mail to one key.
 */
#include "DemoNumbers.h"

#include <QRegularExpression>

namespace shopserver::demonumbers {

namespace {

// Anchored at \A and \z: "^...$" also matches before a final newline.
QRegularExpression whole(const char* pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
}

} // namespace

bool isTelephone(const QString& text)
{
    static const QRegularExpression pattern = whole("1[3-9][0-9]{9}");
    // The length test rejects wrong-sized text before the pattern runs; "13812345678" has 11
    // characters and passes both.
    return text.size() == 11 && pattern.match(text).hasMatch();
}

bool isEmail(const QString& text)
{
    static const QRegularExpression pattern = whole("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
    return text.size() <= kEmailLimit && pattern.match(text).hasMatch();
}

bool isDigest(const QString& text)
{
    static const QRegularExpression pattern = whole("[0-9a-f]{32}");
    return text.size() == 32 && pattern.match(text).hasMatch();
}

QString codeKey(const QString& text)
{
    if (isTelephone(text))
        return text;
    if (isEmail(text))
        return text.toCaseFolded();
    return {};
}

} // namespace shopserver::demonumbers
