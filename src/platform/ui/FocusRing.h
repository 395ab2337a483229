#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

// The ring drawn over the window around the control the keyboard is on: a
// line in the keyboard's ring colour with a white one inside it, so that it
// shows on controls of that colour too. It takes no touches and follows the
// control as it (or a list holding it) moves.
class FocusRing : public QWidget {
public:
    FocusRing();

    QWidget* target() const { return m_target; }
    // Follows `target` (null hides the ring).
    void follow(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
};
