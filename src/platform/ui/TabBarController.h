#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/ui/ViewController.h"

class QPropertyAnimation;

// One button of the tab bar: image over title, each in a selected and an
// unselected form. Its accessible name is its title.
class TabBarItem : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabBarItem(const QString& title = QString(), QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);

    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name);
    QString selectedImageName() const { return m_selectedImageName; }
    void setSelectedImageName(const QString& name);

    // Moves the title from its place under the image (x right, y down).
    QPointF titlePositionAdjustment() const { return m_titleOffset; }
    void setTitlePositionAdjustment(const QPointF& offset);

    void setBackgroundImageNames(const QString& selected, const QString& unselected);
    QString selectedBackgroundImageName() const { return m_selectedBackground; }
    QString unselectedBackgroundImageName() const { return m_unselectedBackground; }

    QColor unselectedTitleColor() const { return m_unselectedColor; }
    void setUnselectedTitleColor(const QColor& color);
    QColor selectedTitleColor() const { return m_selectedColor; }
    void setSelectedTitleColor(const QColor& color);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_imageName;
    QString m_selectedImageName;
    QString m_selectedBackground;
    QString m_unselectedBackground;
    QPointF m_titleOffset;
    QColor m_unselectedColor = QColor(146, 146, 146);
    QColor m_selectedColor = QColor(0, 122, 255);
    QFont m_titleFont;
    bool m_selected = false;
};

// The bar of tab buttons at the bottom of a tab bar controller.
class TabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 49;

    explicit TabBar(QWidget* parent = nullptr);

    QList<TabBarItem*> items() const { return m_items; }
    // Replaces the buttons, one per title.
    void setItemTitles(const QStringList& titles);
    void removeItem(int index);

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index); // the look only; the controller selects

    QPixmap backgroundImage() const { return m_background; }
    void setBackgroundImage(const QPixmap& image);

    // What a user's tap on button i does.
    void tapItem(int index);

signals:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItems();
    QList<TabBarItem*> m_items;
    int m_selected = -1;
    QPixmap m_background;
};

// Screens side by side, one shown at a time, chosen on a tab bar that can be
// hidden. User taps ask shouldSelectViewController() first; setting the
// selection in code does not.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QWidget* parent = nullptr);
    ~TabBarController() override;

    // The controller owns the screens; ones left out of a new list are
    // deleted (later). The selection stays on the same screen when it is
    // kept, else goes to the first.
    void setViewControllers(const QList<ViewController*>& controllers);
    QList<ViewController*> viewControllers() const { return m_controllers; }

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const { return m_controllers.value(m_selected); }
    void setSelectedViewController(ViewController* vc);

    TabBar* tabBar() const { return m_tabBar; }
    // Takes effect at once (children resized, bar shown or hidden); an
    // animated change only adds a slide.
    bool isTabBarHidden() const { return m_tabBarHidden; }
    void setTabBarHidden(bool hidden, bool animated);

    // The gate on user taps: the virtual asks shouldSelect when it is set,
    // else allows. didSelect follows an allowed tap.
    std::function<bool(ViewController*)> shouldSelect;
    std::function<void(ViewController*)> didSelect;
    virtual bool shouldSelectViewController(ViewController* vc);
    virtual void didSelectViewController(ViewController* vc);

protected:
    ViewController* childForAppearance() const override { return selectedViewController(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void userTapped(int index);
    void childDestroyed(QObject* object);
    void detach(ViewController* vc);
    void layoutChildren();
    void showOnlySelected();
    void stopBarAnimation();

    QList<ViewController*> m_controllers;
    int m_selected = -1;
    TabBar* m_tabBar;
    bool m_tabBarHidden = false;
    QPointer<QPropertyAnimation> m_barAnimation;
};
