#pragma once
#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

class QAbstractButton;
class QLabel;
class QPropertyAnimation;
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

// A stack of screens under a navigation bar. Pushed screens belong to the
// stack and are deleted (later) when popped. Stack contents and appearance
// calls are settled when a call returns; a slide is only drawn.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* rootViewController, QWidget* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController* vc, bool animated);
    // The popped screen (deleted later), null when only the root is left.
    ViewController* popViewController(bool animated);
    // The popped screens, bottom first.
    QList<ViewController*> popToRootViewController(bool animated);
    QList<ViewController*> popToViewController(ViewController* vc, bool animated);
    // Takes a screen under the top out of the stack (deleted later), as a
    // flow that has done its work leaves it; the top is left to the pops.
    void removeViewController(ViewController* vc);

    QList<ViewController*> viewControllers() const { return m_stack; }
    ViewController* topViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }

    NavigationBar* navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    ViewController* childForAppearance() const override { return topViewController(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void adopt(ViewController* vc);
    void detach(ViewController* vc);
    void childDestroyed(QObject* object);
    void layoutChildren();
    void updateBar();
    void showOnlyTop();
    void slide(ViewController* vc, int fromX);
    void stopSlide();
    int contentTop() const;
    // Takes the keyboard focus off a screen that leaves, remembering it;
    // true when the focus was there (or nowhere) and should follow.
    bool takeFocusFrom(ViewController* vc);

    QList<ViewController*> m_stack;
    NavigationBar* m_bar;
    bool m_barHidden = false;
    QPointer<QPropertyAnimation> m_slide;
    QHash<ViewController*, QPointer<QWidget>> m_focusBefore;
};
