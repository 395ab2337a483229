#pragma once
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "core/shell/BaseViewController.h"
#include "platform/table/TableViewDataSource.h"
#include "stores/city/ZQCity.h"
#include "stores/city/ZQCityPickerDelegate.h"

class QLineEdit;
class SectionIndexView;
class SegmentedSwitch;
class TableView;
class ZQCityPickerSearchResultController;

// Where to browse: under a search bar and the "城市" / "城区" switch, either
// the city table (the located city, the recent cities, the hot cities, then
// every city by initial letter with a letter index) or the districts of the
// current city from the server, "全城" first. A choice goes to the delegate,
// then the picker pops itself; a chosen city joins the recent list.
//
// Set up by the opener before the push: setDelegate(), setLocationCityID(),
// setHotCitys(). The current city is the application's at load.
class ZQCityPickerController : public BaseViewController,
                               public TableViewDataSource,
                               public ZQSearchResultControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxCommonCitys = 8;
    static inline const QString kCommonCityKey = QStringLiteral("ZQCityPickerCommonCityArray");
    enum CitySection { LocationSection = 0, CommonSection = 1, HotSection = 2, FirstGroupSection = 3 };

    explicit ZQCityPickerController(QWidget* parent = nullptr);
    ~ZQCityPickerController() override;

    void setDelegate(ZQCityPickerDelegate* delegate);
    ZQCityPickerDelegate* delegate() const;
    void setLocationCityID(const QString& cityID) { m_locationCityID = cityID; }
    QString locationCityID() const { return m_locationCityID; }
    // Names from the server; a name finds the first city whose name holds it.
    void setHotCitys(const QStringList& names) { m_hotCitys = names; }
    QStringList hotCitys() const { return m_hotCitys; }

    QString currentCity() const { return m_currentCity; }

    // The lists, each built on first use and kept for the picker's life.
    const QList<ZQCityGroup>& data();
    const QList<ZQCity>& cityData();
    const QList<ZQCity>& localCityData();
    const QStringList& commonCitys();
    const QList<ZQCity>& commonCityData();
    const QList<ZQCity>& hotCityData();
    // The letter index: the search symbol, "定位", "最近", "最热", the initials.
    QStringList arraySection();
    const QList<QVariantMap>& areaData() const { return m_areaData; }

    // The recent list after choosing `cityID`: it moves to the front, the
    // list keeps at most kMaxCommonCitys ids.
    static QStringList commonCitysAfterChoosing(QStringList list, const QString& cityID);

    TableView* leftTableView() const { return m_leftTableView; }
    TableView* rightTableView() const { return m_rightTableView; }
    SegmentedSwitch* control() const { return m_control; }
    QLineEdit* searchBar() const { return m_searchBar; }
    SectionIndexView* sectionIndex() const { return m_sectionIndex; }
    ZQCityPickerSearchResultController* searchResultVC() const { return m_searchResultVC; }
    bool isSearchPresented() const;

    // The switch: 0 the city table, 1 the district table.
    void selectedSegment(int index);
    // The one way a city is chosen, from the city table or the search results.
    void didSelctedCity(const ZQCity& city);
    // Entry `index` of the letter index.
    void sectionIndexTapped(int index);

    void searchResultControllerDidSelectCity(const ZQCity& city) override;

    int numberOfSections(TableView* table) override;
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;
    QWidget* viewForHeaderInSection(TableView* table, int section) override;
    int heightForHeaderInSection(TableView* table, int section) override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initUI();
    bool hidesHeader(TableView* table, int section);
    void initSearchBand();
    void initSegmentBand();
    void initTables();
    void layoutBands();
    void requestCityArea();
    void searchTextChanged(const QString& text);
    void dismissSearch();
    void coverListsForReaders(bool covered);
    void selectArea(const QVariantMap& area);
    const QList<ZQCity>& citiesInSection(int section);
    QString cityTitle(int section);
    void popSelf();

    ZQCityPickerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject; // when the delegate is a QObject
    QString m_locationCityID;
    QStringList m_hotCitys;
    QString m_currentCity;

    std::optional<QList<ZQCityGroup>> m_data;
    QList<ZQCity> m_cityData;
    std::optional<QList<ZQCity>> m_localCityData;
    std::optional<QStringList> m_commonCitys;
    std::optional<QList<ZQCity>> m_commonCityData;
    std::optional<QList<ZQCity>> m_hotCityData;
    QList<QVariantMap> m_areaData;

    QWidget* m_searchBand = nullptr;
    QLineEdit* m_searchBar = nullptr;
    QWidget* m_segmentBand = nullptr;
    SegmentedSwitch* m_control = nullptr;
    TableView* m_leftTableView = nullptr;
    TableView* m_rightTableView = nullptr;
    SectionIndexView* m_sectionIndex = nullptr;
    ZQCityPickerSearchResultController* m_searchResultVC = nullptr;
    bool m_choosing = false;
};
