#pragma once
#include "platform/overlay/Overlay.h"

#include <QPointer>
#include <functional>

class QPropertyAnimation;

// A panel that slides up from the bottom of a window over a dimmed
// background. A tap that ends on the dim area closes it; so may a tap on
// the panel's own background when asked. The slide is cosmetic: the sheet
// counts as shown (and its panel as placed) from show() on.
class BottomSheet : public Overlay {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* parent = nullptr);

    // Takes ownership. The panel keeps its height and spans the width.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Where the panel rests once shown, in the sheet's coordinates.
    QRect contentRect() const;

    void setClosesOnContentTap(bool closes) { m_closesOnContentTap = closes; }

    // Puts the sheet over the window (the key window when null).
    void show(QWidget* window = nullptr);
    // Takes the sheet away.
    void dismiss();

    // Called after a background tap has closed the sheet.
    std::function<void()> closedByTap;

    // The sheets on the window (the key window when null), bottom-most first.
    static QList<BottomSheet*> visibleSheets(QWidget* window = nullptr);

protected:
    // A tap on the background; closes the sheet unless overridden.
    virtual void backgroundTapped();
    bool cancel() override
    {
        backgroundTapped();
        return true;
    }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    QPointer<QWidget> m_content;
    QPointer<QPropertyAnimation> m_slide;
    bool m_pressed = false;
    bool m_pressOnContent = false;
    bool m_closesOnContentTap = false;
};
