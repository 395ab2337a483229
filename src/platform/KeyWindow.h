#pragma once
class QWidget;

// The one application window that overlays (tips, loading, alerts, sheets)
// go on when no view is given. Set by the window when it becomes key.
QWidget* keyWindow();
void setKeyWindow(QWidget* window);
