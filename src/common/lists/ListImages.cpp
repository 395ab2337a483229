/*
 * Loads a list picture by name once and keeps it in a static cache. An SVG resource is rendered at
 * its default size onto a transparent pixmap; otherwise the PNG resource is loaded.
 */
#include "common/lists/ListImages.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace ListImages {

QPixmap named(const QString& name)
{
    // Rows ask for the same few pictures over and over.
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;

    QPixmap pixmap;
    const QString svg = QStringLiteral(":/images/%1.svg").arg(name);
    if (QFile::exists(svg)) {
        QSvgRenderer renderer(svg);
        if (renderer.isValid()) {
            pixmap = QPixmap(renderer.defaultSize());
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
        }
    } else {
        pixmap = QPixmap(QStringLiteral(":/images/%1.png").arg(name));
    }
    // Failed loads are cached too, so a missing name is looked up only once and keeps answering a
    // null pixmap.
    cache.insert(name, pixmap);
    return pixmap;
}

} // namespace ListImages
