/*
 * Implements the readers declared in Json.h: each accessor switches on the value's type, converts
 * strings with prefix parsers written here and answers 0, an empty container or a null QString for
 * anything else, so no input throws. detail::step turns a wrong type or index into Undefined,
 * which every later step of an at() walk passes on. parse() keeps Qt's result unless Qt reports an
 * illegal number; then it quotes out-of-range number literals and parses the rewritten body once
 * more.
 */
#include "core/network/Json.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Json {

bool isNull(const QJsonValue& value) { return value.isNull() || value.isUndefined(); }

QJsonValue detail::step(const QJsonValue& value, const QString& key)
{
    if (!value.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return value.toObject().value(key);
}

QJsonValue detail::step(const QJsonValue& value, int index)
{
    if (!value.isArray())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonArray array = value.toArray();
    // Negative and past-end indexes give Undefined too.
    if (index < 0 || index >= array.size())
        return QJsonValue(QJsonValue::Undefined);
    return array.at(index);
}

namespace {

qint64 clampToInteger(double number)
{
    if (std::isnan(number))
        return 0;
    // As a double this constant is 2^63, so anything reaching the cast is strictly inside qint64's
    // range; NaN gives 0 above.
    constexpr double high = 9223372036854775807.0;
    if (number >= high)
        return std::numeric_limits<qint64>::max();
    if (number <= -high)
        return std::numeric_limits<qint64>::min();
    return qint64(number); // truncates toward zero
}

// Skips leading white space; true when the text goes on.
qsizetype skipSpace(const QString& text)
{
    // Answers the index of the first non-space character, text.size() when all is space.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

qint64 integerFromText(const QString& text)
{
    qsizetype i = skipSpace(text);
    bool negative = false;
    // At most one sign is read: "--1" gives 0.
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 result = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        // Stops before result*10+digit would pass the maximum: result 922337203685477580 takes a
        // digit 7 to reach the maximum, but a digit 8 exceeds (max-8)/10 = 922337203685477579 and
        // clamps.
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10) {
            overflow = true;
            break;
        }
        result = result * 10 + digit;
    }
    if (overflow)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return negative ? -result : result;
}

double realFromText(const QString& text)
{
    // The longest leading part that reads as a decimal number.
    qsizetype i = skipSpace(text);
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    auto isDigit = [&](qsizetype at) { return at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9'; };
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == u'.') {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (isDigit(j)) {
            ++j;
            ++fraction;
        }
        // A lone point is no number: "." and "-." give 0.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only with a digit after it, so "3e" and "3e+x" stop before the "e".
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    // The C locale reads "." as the point whatever the user's locale; an out-of-range text like
    // "1e400" gives 0 through ok or isfinite.
    const double result = QLocale::c().toDouble(QStringView(text).mid(start, i - start), &ok);
    return ok && std::isfinite(result) ? result : 0;
}

bool isNumberByte(char c)
{
    // The scan takes the whole run of these bytes even if malformed; from_chars and Qt's second
    // parse then judge it.
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The body with every number literal outside strings that a double cannot
// hold (too large, or too small to be told from 0) put in quotes; the rest
// byte for byte.
QByteArray quoteOverflowingNumbers(const QByteArray& body)
{
    QByteArray out;
    out.reserve(body.size() + 16);
    bool inString = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        if (inString) {
            out.append(c);
            // An escaped character is copied with its backslash, so \" does not end the string.
            if (c == '\\' && i + 1 < body.size())
                out.append(body.at(++i));
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            out.append(c);
            continue;
        }
        // Numbers start only at '-' or a digit, so true, false and null pass through.
        if (c != '-' && (c < '0' || c > '9')) {
            out.append(c);
            continue;
        }
        qsizetype end = i;
        while (end < body.size() && isNumberByte(body.at(end)))
            ++end;
        const QByteArray literal = body.mid(i, end - i);
        // Read as JSON writes numbers whatever the locale: strtod under a
        // decimal comma stops at the point and takes "1.5e400" for 1.
        double number = 0;
        const std::from_chars_result read =
            std::from_chars(literal.constData(), literal.constData() + literal.size(), number);
        // Subnormals such as 1e-310 are quoted whether from_chars reports them out of range or
        // returns them. A literal from_chars cannot read keeps its bytes unquoted.
        const bool tooSmall = number != 0 && std::fabs(number) < std::numeric_limits<double>::min();
        if (read.ec != std::errc::result_out_of_range && !tooSmall)
            out.append(literal);
        else
            out.append('"').append(literal).append('"');
        // end - 1 so that the loop's ++i resumes at the first byte after the literal.
        i = end - 1;
    }
    return out;
}

} // namespace

QJsonDocument parse(const QByteArray& body, QJsonParseError* error)
{
    QJsonParseError first{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &first);
    // Only IllegalNumber brings the second pass; any other error or success is returned as is.
    if (first.error != QJsonParseError::IllegalNumber) {
        if (error)
            *error = first;
        return document;
    }
    // The caller then sees the second parse's error, if any.
    return QJsonDocument::fromJson(quoteOverflowingNumbers(body), error);
}

qint64 integer(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        // Doubles clamp to qint64 after truncation toward zero: 2.9 gives 2, -2.9 gives -2.
        return clampToInteger(value.toDouble());
    case QJsonValue::String:
        return integerFromText(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

double real(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return realFromText(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

QString text(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers that a double holds exactly print as integers.
        if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString();
    }
}

QJsonObject object(const QJsonValue& value) { return value.isObject() ? value.toObject() : QJsonObject(); }

QJsonArray array(const QJsonValue& value) { return value.isArray() ? value.toArray() : QJsonArray(); }

} // namespace Json
