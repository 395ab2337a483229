#pragma once
#include <QString>
#include <QVariant>

namespace order {

// A value of a server record as text: a string as is, a number in its
// shortest exact form ("8.5", "12"), anything else "".
QString textOf(const QVariant& value);

} // namespace order
