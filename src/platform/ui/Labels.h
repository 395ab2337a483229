#pragma once
#include <QColor>
#include <QLabel>

// A label with a pixel font size and a text colour, vertically centred.
QLabel* makeLabel(QWidget* parent, int pixelSize, const QColor& color, Qt::Alignment alignment = Qt::AlignLeft);
