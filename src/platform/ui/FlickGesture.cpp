#include "platform/ui/FlickGesture.h"

#include <QObject>
#include <QScroller>
#include <QWidget>

namespace FlickGesture {

Qt::GestureType type()
{
    // The recognizer stays registered while the scroller that made it
    // lives, so its anchor is never deleted.
    static const Qt::GestureType shared = [] {
        auto* anchor = new QObject;
        return QScroller::grabGesture(anchor, QScroller::LeftMouseButtonGesture);
    }();
    return shared;
}

void grab(QWidget* target)
{
    // The gesture binds to the target's scroller when it is made: the
    // scroller comes first.
    QScroller::scroller(target);
    target->grabGesture(type());
}

} // namespace FlickGesture
