#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "stores/merchants/MerchantFilters.h"
#include "stores/merchants/YMIndexPath.h"

class YMDropMenuView;

// The lists of the merchants tab's filter menu: the parent categories with
// "全部" ahead, the sub-categories of the parent opened last, the districts
// of the city and the two sort orders. A load asks for the categories, then
// the districts, each once the one before has come, and sets the sort
// orders last; a list that is there is not asked for again. The menu's
// lists reload as theirs arrive.
//
// Its requests belong to it; it belongs to its screen.
class MerchantFilterLists : public QObject {
public:
    explicit MerchantFilterLists(QObject* parent);

    void setMenuView(YMDropMenuView* menu) { m_menuView = menu; }
    // The city whose districts are asked for (its name).
    void setCity(const QString& city) { m_city = city; }
    QString city() const { return m_city; }

    const QList<CategoryRecord>& itemList() const { return m_itemList; }
    const QList<CategoryRecord>& subItemList() const { return m_subItemList; }
    const QList<AreaRecord>& areaList() const { return m_areaList; }
    const QList<SortRecord>& sortList() const { return m_sortList; }
    // Whether every list has come.
    bool isReady() const { return m_ready; }

    // Asks for the lists that are not there yet; when all are in, the menu's
    // first lists reload.
    void load();
    // Drops the districts of a city left; the menu's district lists empty.
    void forgetAreas();

    // The category column's second list: emptied at once, then filled with
    // the sub-categories of `parentId` unless another parent is opened first.
    void requestSubCategories(const QString& parentId);
    void clearSubCategories();

    // What the menu's data source answers: the rows of the list at an index
    // path, and a row's title (empty outside the lists).
    int numberOfRows(const std::optional<YMIndexPath>& indexPath) const;
    QString title(const YMIndexPath& indexPath) const;

private:
    void requestCategories(std::function<void()> completion);
    void requestAreas(std::function<void()> completion);
    void loaded();

    QPointer<YMDropMenuView> m_menuView;
    QString m_city;
    bool m_ready = false;
    QList<CategoryRecord> m_itemList;
    QList<CategoryRecord> m_subItemList;
    QList<AreaRecord> m_areaList;
    QList<SortRecord> m_sortList;
    // The parent whose sub-categories were asked for last.
    QString m_subItemParent;
    quint64 m_areaSerial = 0;
};
