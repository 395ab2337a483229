#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class IconStore;

// Named pictures from the application's resources (":/images/<name>").
// A name is tried as given, then with ".svg" and ".png" appended; a name
// ending in ".png" also finds the ".svg" of the same stem. A missing picture
// answers a null pixmap and is not reported (callers show it as empty).
namespace Images {

// SVGs are drawn through the store from then on (kept between runs);
// without one they are drawn each time. Not owned; nullptr removes it.
void setIconStore(IconStore* store);

// The resource path the name resolves to, empty when there is none.
QString resourcePath(const QString& name);

// The picture at the requested size in points; an invalid size means its
// natural size. SVGs are rendered at that size, bitmaps scaled to fit it.
QPixmap named(const QString& name, const QSize& size = QSize());

// The picture at its natural size times `factor`, its proportions kept
// (pictures drawn for a denser screen than the places they fill).
QPixmap scaled(const QString& name, qreal factor);

QIcon icon(const QString& name, const QSize& size = QSize());

// The picture's shape filled with one colour (template images in bars).
QPixmap tinted(const QPixmap& pixmap, const QColor& color);

} // namespace Images
