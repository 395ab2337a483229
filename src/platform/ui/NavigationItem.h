#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// A button of a navigation bar: a title, an image (by name, drawn in the
// bar's tint colour) or a custom view, and the action it runs when tapped.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    enum class Style { Plain, Bordered, Done };
    using Action = std::function<void()>;

    explicit BarButtonItem(const QString& title, Style style = Style::Plain, Action action = {},
                           QObject* parent = nullptr);
    static BarButtonItem* withImage(const QString& imageName, Style style = Style::Plain,
                                    Action action = {});
    // The item owns the view; its size is the view's size when it was
    // resized, else its size hint.
    static BarButtonItem* withCustomView(QWidget* view);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name);
    Style style() const { return m_style; }
    void setStyle(Style style);
    QWidget* customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void setAction(Action action) { m_action = std::move(action); }

    // The button's accessible name: set, else the title, else a short
    // Chinese name for an image-only button.
    QString accessibleName() const;
    void setAccessibleName(const QString& name);

    // Runs the action (what a tap does).
    void trigger();

signals:
    void changed();

private:
    QString m_title;
    QString m_imageName;
    QString m_accessibleName;
    Style m_style = Style::Plain;
    QPointer<QWidget> m_customView;
    bool m_enabled = true;
    Action m_action;
};

// What a screen shows in the navigation bar while it is on top. Items set
// here are owned by the navigation item; replaced ones are deleted.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject* parent = nullptr);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // Shown in place of the title; owned by the item.
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    QList<BarButtonItem*> leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(const QList<BarButtonItem*>& items);
    BarButtonItem* leftBarButtonItem() const { return m_left.value(0); }
    void setLeftBarButtonItem(BarButtonItem* item);

    QList<BarButtonItem*> rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(const QList<BarButtonItem*>& items);
    BarButtonItem* rightBarButtonItem() const { return m_right.value(0); }
    void setRightBarButtonItem(BarButtonItem* item);

    // The item the back button shows when a screen is pushed over this one:
    // the one set here, else one made by the app-wide factory, else null
    // (then the back button shows this screen's title).
    BarButtonItem* backBarButtonItem() const;
    void setBackBarButtonItem(BarButtonItem* item);
    using BackItemFactory = std::function<BarButtonItem*()>;
    static void setBackBarButtonItemFactory(BackItemFactory factory);

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void adopt(BarButtonItem* item);
    void release(const QList<BarButtonItem*>& old, const QList<BarButtonItem*>& kept);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<BarButtonItem*> m_left;
    QList<BarButtonItem*> m_right;
    QPointer<BarButtonItem> m_back;
    mutable QPointer<BarButtonItem> m_madeBack;
    bool m_hidesBackButton = false;
};
