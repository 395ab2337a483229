#pragma once
#include <QColor>

namespace Brand {
// The brand colour of buttons, selected tabs and navigation tints.
inline QColor color() { return QColor(246, 65, 64); }
}
