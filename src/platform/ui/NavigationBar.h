#pragma once
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "platform/ui/NavigationItem.h"

class QAbstractButton;
class QLabel;
class QToolButton;

// The bar over a navigation stack: a status strip and a 44-pt bar with the
// top screen's title (or title view) centred, its left items or a back arrow
// when there is a screen to go back to, and its right items.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStatusHeight = 20;
    static constexpr int kBarHeight = 44;
    static constexpr int kHeight = kStatusHeight + kBarHeight;

    // Defaults for bars made afterwards.
    struct Appearance {
        bool translucent = true;
        QColor barTintColor = QColor(247, 247, 247);
        QColor tintColor = QColor(0, 122, 255);
        QColor titleTextColor = Qt::black;
    };
    static Appearance& appearance();

    explicit NavigationBar(QWidget* parent = nullptr);

    // A translucent bar lies over the screen; an opaque one sits above it.
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor& color);
    // Colour of the bar's buttons, their images and the back arrow.
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    QColor titleTextColor() const { return m_titleColor; }
    void setTitleTextColor(const QColor& color);
    // Drawn stretched in place of the bar tint; null for none.
    QPixmap backgroundImage() const { return m_background; }
    void setBackgroundImage(const QPixmap& image);
    // The line under a bar with a background image; without a background
    // image the bar draws a hairline.
    QPixmap shadowImage() const { return m_shadow; }
    void setShadowImage(const QPixmap& image);

    // What is shown now (for the stack's controller and for tests).
    QAbstractButton* backButton() const;
    QString titleText() const;
    QList<QWidget*> leftWidgets() const;
    QList<QWidget*> rightWidgets() const;
    // The title as readers meet it, a heading that can hold the focus;
    // null when the bar shows no text title (a title view, none, hidden).
    QWidget* titleHeading() const;

    // Shows a navigation item; called by the navigation controller.
    void display(NavigationItem* item, bool canGoBack, const QString& backTitle);

signals:
    void backTapped();
    void translucencyChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void clearContents();
    void layoutContents();
    QWidget* makeButton(BarButtonItem* item);
    void adoptCustom(QWidget* view);

    bool m_translucent;
    QColor m_barTint;
    QColor m_tint;
    QColor m_titleColor;
    QPixmap m_background;
    QPixmap m_shadow;

    QPointer<NavigationItem> m_item;
    bool m_canGoBack = false;
    QString m_backTitle;

    bool m_layoutPending = false;
    QLabel* m_titleLabel;
    QPointer<QWidget> m_titleView;
    QPointer<QToolButton> m_backButton;
    QList<QPointer<QWidget>> m_left;
    QList<QPointer<QWidget>> m_right;
    QList<QPointer<QWidget>> m_custom; // views that belong to items, parked when not shown
};
