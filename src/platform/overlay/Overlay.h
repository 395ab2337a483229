#pragma once
#include <QColor>
#include <QList>
#include <QWidget>

// A child widget laid over a view, covering it and following its size: the
// common ground of tips, loading overlays, alerts and sheets. While shown it
// takes the touches that fall on it (unless told not to), so nothing under
// it reacts. One that holds something to press (a sheet, an alert) also
// takes what it covers out of screen readers' way until it goes: the
// view's other children under it.
class Overlay : public QWidget {
    Q_OBJECT
public:
    explicit Overlay(QWidget* parent = nullptr);
    // One deleted without being removed gives back what it covered.
    ~Overlay() override;

    // Puts the overlay over `view` (covering it) on top of its siblings.
    void attach(QWidget* view);
    QWidget* superview() const { return m_view; }

    // Takes the overlay off its view and frees it later, so it is safe to
    // call from the overlay's own button handlers.
    void removeFromSuperview();
    bool isRemoved() const { return m_removed; }

    // The overlay goes away with its owner (typically the screen that
    // raised it), so no callback reaches a screen that is gone.
    void setOwner(QObject* owner);

    // The colour painted over the whole view; transparent for none.
    void setDimColor(const QColor& color);
    QColor dimColor() const { return m_dimColor; }

    // What Escape does to the overlay on top: a sheet or alert goes as its
    // cancel would. False when the overlay has no such way (a tip, a spinner).
    virtual bool cancel() { return false; }

    void setUserInteractionEnabled(bool enabled);
    bool isUserInteractionEnabled() const { return m_interaction; }

    // The overlays of type T on `view` or anywhere below it that are on
    // screen (not hidden, not removed), bottom-most first.
    template <class T>
    static QList<T*> shownOn(QWidget* view)
    {
        QList<T*> result;
        if (!view)
            return result;
        for (T* overlay : view->findChildren<T*>()) {
            if (!overlay->isRemoved() && overlay->isVisibleTo(view))
                result << overlay;
        }
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_view = nullptr;
    QColor m_dimColor = Qt::transparent;
    bool m_interaction = true;
    bool m_removed = false;
};
