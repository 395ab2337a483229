#pragma once
#include <Qt>

class QWidget;

// Dragging with the left mouse button scrolls a widget through its
// QScroller, as QScroller::grabGesture() does. Every widget shares one
// gesture recognizer: Qt keeps each recognizer it was ever given until the
// process ends, so one per view would grow with every screen opened. The
// widget's grab goes with the widget.
namespace FlickGesture {

void grab(QWidget* target);

// The shared gesture's type.
Qt::GestureType type();

} // namespace FlickGesture
