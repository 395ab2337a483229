/*
 * Holds the key window in a QPointer, so keyWindow() returns null once that window is destroyed.
 */
#include "platform/KeyWindow.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> g_keyWindow;
}

QWidget* keyWindow() { return g_keyWindow.data(); }
void setKeyWindow(QWidget* window) { g_keyWindow = window; }
