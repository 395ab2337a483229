#pragma once
#include <QPixmap>
#include <QString>

// Named pictures of the list views from ":/images/<name>.svg" (or ".png"),
// at their natural size; a missing picture is a null pixmap.
namespace ListImages {
QPixmap named(const QString& name);
}
