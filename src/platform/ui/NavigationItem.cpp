/*
 * Holds what a single screen shows in the navigation bar: a title or title view, left and right
 * button items, a back item and whether the back button is hidden. It emits changed on edits so
 * the bar rebuilds. Button items are adopted as QObject children, and their own changed signals
 * are forwarded through the navigation item's changed. A replaced button item is deleted later
 * unless it is still listed on either side or as the back item. A process-wide factory can lazily
 * supply a back item for navigation items that set none.
 */
#include "platform/ui/NavigationItem.h"

namespace {
NavigationItem::BackItemFactory& backFactory()
{
    // An empty function means no factory, and backBarButtonItem then returns null.
    static NavigationItem::BackItemFactory factory;
    return factory;
}
} // namespace

BarButtonItem::BarButtonItem(const QString& title, Style style, Action action, QObject* parent)
    : QObject(parent)
    , m_title(title)
    , m_style(style)
    , m_action(std::move(action))
{
}

BarButtonItem* BarButtonItem::withImage(const QString& imageName, Style style, Action action)
{
    auto* item = new BarButtonItem(QString(), style, std::move(action));
    item->m_imageName = imageName;
    return item;
}

BarButtonItem* BarButtonItem::withCustomView(QWidget* view)
{
    auto* item = new BarButtonItem(QString());
    item->m_customView = view;
    return item;
}

BarButtonItem::~BarButtonItem()
{
    // The custom view is deleted with its item even while parented to the bar; if the view went
    // first, the pointer is null and nothing happens.
    delete m_customView.data();
}

void BarButtonItem::setTitle(const QString& title)
{
    m_title = title;
    emit changed();
}

void BarButtonItem::setImageName(const QString& name)
{
    m_imageName = name;
    emit changed();
}

void BarButtonItem::setStyle(Style style)
{
    m_style = style;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    emit changed();
}

QString BarButtonItem::accessibleName() const
{
    // Falls back from an explicit name to the title, then to a fixed back label for the nav_back
    // image, then to a generic fixed label.
    if (!m_accessibleName.isEmpty())
        return m_accessibleName;
    if (!m_title.isEmpty())
        return m_title;
    if (m_imageName == QLatin1String("nav_back"))
        return QStringLiteral("返回");
    return QStringLiteral("按钮");
}

void BarButtonItem::setAccessibleName(const QString& name)
{
    m_accessibleName = name;
    emit changed();
}

void BarButtonItem::trigger()
{
    // A disabled item or one without an action ignores triggers.
    if (!m_enabled || !m_action)
        return;
    // The action may replace (and so delete later) this very item.
    Action action = m_action;
    action();
}

NavigationItem::NavigationItem(QObject* parent)
    : QObject(parent)
{
}

NavigationItem::~NavigationItem()
{
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString& title)
{
    // An unchanged title emits nothing, sparing the bar a rebuild.
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget* view)
{
    if (m_titleView == view)
        return;
    // Deleted later: the bar still holds the old view until changed makes it rebuild and park it.
    if (m_titleView)
        m_titleView->deleteLater();
    m_titleView = view;
    emit changed();
}

void NavigationItem::adopt(BarButtonItem* item)
{
    if (!item)
        return;
    item->setParent(this);
    // UniqueConnection keeps an item that is set again from forwarding changed twice.
    connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
}

void NavigationItem::release(const QList<BarButtonItem*>& old, const QList<BarButtonItem*>& kept)
{
    for (BarButtonItem* item : old) {
        // An item is kept while it is in the new list, on either side or the back item; one moved
        // from the left list to the right survives the left list's next replacement.
        if (item && !kept.contains(item) && !m_left.contains(item) && !m_right.contains(item)
            && item != m_back) {
            // Deleted later: the item being replaced may be the one whose
            // action is running.
            disconnect(item, nullptr, this, nullptr);
            item->deleteLater();
        }
    }
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem*>& items)
{
    const QList<BarButtonItem*> old = m_left;
    m_left.clear();
    for (BarButtonItem* item : items) {
        if (item) {
            adopt(item);
            m_left << item;
        }
    }
    // Runs after the new list is built, so items passed again are kept; null entries were skipped.
    release(old, m_left);
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item)
{
    // A null item clears the left side.
    setLeftBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items)
{
    const QList<BarButtonItem*> old = m_right;
    m_right.clear();
    for (BarButtonItem* item : items) {
        if (item) {
            adopt(item);
            m_right << item;
        }
    }
    release(old, m_right);
    emit changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item)
{
    setRightBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

BarButtonItem* NavigationItem::backBarButtonItem() const
{
    if (m_back)
        return m_back;
    // An explicit back item wins; without a factory there is none.
    if (!backFactory())
        return nullptr;
    // A made back item is cached and parented here; a null result is not cached, so the factory
    // runs again on the next call.
    if (!m_madeBack) {
        BarButtonItem* made = backFactory()();
        if (made)
            made->setParent(const_cast<NavigationItem*>(this));
        m_madeBack = made;
    }
    return m_madeBack;
}

void NavigationItem::setBackBarButtonItem(BarButtonItem* item)
{
    BarButtonItem* old = m_back;
    adopt(item);
    m_back = item;
    // Passing null clears the back item; the old one is still kept if it sits in a side list.
    if (old && old != item)
        release({old}, {});
    emit changed();
}

void NavigationItem::setBackBarButtonItemFactory(BackItemFactory factory)
{
    // Items that already made their back item keep it; only later calls use the new factory.
    backFactory() = std::move(factory);
}

void NavigationItem::setHidesBackButton(bool hides)
{
    // An unchanged flag emits nothing.
    if (m_hidesBackButton == hides)
        return;
    m_hidesBackButton = hides;
    emit changed();
}
