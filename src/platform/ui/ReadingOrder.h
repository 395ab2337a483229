#pragma once
#include <QList>
#include <QRect>

class QWidget;

// The controls under a widget in reading order: top to bottom in lines,
// left to right within a line, each container's own controls together.
// What the keyboard's Tab walks.
struct ReadingOrder {
    // Leave out what lies outside its parents' bounds.
    bool clipped = true;
    // Subtrees left out (what an overlay covers, the focus ring), besides
    // those hidden from readers.
    QList<QWidget*> skip;
    // Listed itself in place of the controls under it.
    QWidget* leaf = nullptr;

    QList<QWidget*> controlsUnder(QWidget* root) const;
};
