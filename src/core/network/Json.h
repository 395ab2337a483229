#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading server replies. A reply is untrusted input: any key may be
// missing, null or of another type than expected, so screens read replies
// only through these accessors, which never fail and never crash.
//
// "Null" below means a value that is missing (QJsonValue::Undefined, as
// QJsonObject::value() gives for an absent key) or JSON null; the two are
// not told apart.
namespace Json {

// True for a missing value and for JSON null.
bool isNull(const QJsonValue& value);

// value[key] when value is an object, else missing. at(reply, "data", "token")
// walks a path; an int step takes an array element (missing when out of range
// or not an array): at(reply, "data", 0, "store_id").
namespace detail {
QJsonValue step(const QJsonValue& value, const QString& key);
QJsonValue step(const QJsonValue& value, int index);
} // namespace detail
inline QJsonValue at(const QJsonValue& value) { return value; }
template <typename Step, typename... Rest>
QJsonValue at(const QJsonValue& value, const Step& step, const Rest&... rest)
{
    return at(detail::step(value, step), rest...);
}

// The integer value, as the server's "status", "code", ids and counts are
// meant: a number truncated toward zero; text read from its start (leading
// white space, an optional sign, then digits up to the first other
// character: " 12abc" -> 12, "1.9" -> 1, "abc" -> 0); true 1, false 0;
// anything else (null, object, array) 0. Out-of-range values are clamped.
qint64 integer(const QJsonValue& value);

// The decimal value, for money, scores, distances and coordinates: a number
// as is; text read from its start like integer() but with a fraction and an
// exponent ("3.5km" -> 3.5); true 1, false 0; anything else 0.
double real(const QJsonValue& value);

// The text: a string as is; a number rendered as text (whole numbers without
// a fraction, "12"; others in their shortest exact form, "0.1"); true "1",
// false "0"; null, object and array give a null QString (isEmpty() is true).
QString text(const QJsonValue& value);

// Parses a reply body as QJsonDocument::fromJson does, except that a
// number a double cannot hold (10^400, 10^-400) does not cost the whole
// reply: on that error the body is read again with each such number as a
// string, which readers then take as unreadable. Other errors stand.
QJsonDocument parse(const QByteArray& body, QJsonParseError* error = nullptr);

// The object, or an empty object when the value is anything else.
QJsonObject object(const QJsonValue& value);
// The array, or an empty array when the value is anything else.
QJsonArray array(const QJsonValue& value);

} // namespace Json
