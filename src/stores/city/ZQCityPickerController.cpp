/*
 * Lets the user pick a city or one of the current city's districts, reports the choice to its
 * delegate and pops itself off the navigation stack. The left table shows located, recent and hot
 * cities followed by the shipped city groups, all built lazily from CityData and cached; the right
 * table shows districts fetched from the server for m_currentCity. A search band feeds a separate
 * results controller that covers the tables while text is typed, and a segmented switch flips
 * between the two tables. The controller is data source for both tables and tells them apart by
 * pointer.
 */
#include "stores/city/ZQCityPickerController.h"

#include "core/AppDelegate.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "platform/table/SectionIndexView.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedSwitch.h"
#include "stores/city/ZQCityHeaderView.h"
#include "stores/city/ZQCityNameCell.h"
#include "stores/city/ZQCityPickerSearchResultController.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Path of the district request, which sends the current city name as its city parameter.
const QString kAreaPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_area");

// Both tables use ZQCityNameCell, but under different identifiers so the two kinds of row keep
// separate reuse pools.
const QString kCityCell = QStringLiteral("UITableViewCell1");
const QString kAreaCell = QStringLiteral("UITableViewCell2");
// Name of the first district row, whose region_id is empty and stands for the whole city.
const QString kWholeCity = QStringLiteral("全城");
// Each title is followed by 20 blanks, as the switch has always shown them.
const QString kTitlePadding = QString(20, QLatin1Char(' '));

constexpr int kSearchBandHeight = 44;
constexpr int kSegmentBandHeight = 50;
// The tables, section index and search results all start below both bands: 44 + 50 = 94 pixels
// from the top.
constexpr int kTablesTop = kSearchBandHeight + kSegmentBandHeight;
const QColor kLineGrey(218, 218, 218);
const QColor kIndexGrey(156, 156, 156);

// A filled strip in the line colour; its size is set in layoutBands, which finds the search band's
// two strips by object name.
QWidget* line(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, kLineGrey);
    view->setPalette(pal);
    return view;
}

QWidget* whiteBand(QWidget* parent)
{
    auto* band = new QWidget(parent);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, Qt::white);
    band->setPalette(pal);
    return band;
}

} // namespace

ZQCityPickerController::ZQCityPickerController(QWidget* parent) : BaseViewController(parent) {}

ZQCityPickerController::~ZQCityPickerController()
{
    // The tables ask their data source while they go.
    if (m_leftTableView)
        m_leftTableView->setDataSource(nullptr);
    if (m_rightTableView)
        m_rightTableView->setDataSource(nullptr);
}

void ZQCityPickerController::setDelegate(ZQCityPickerDelegate* delegate)
{
    // The raw pointer is kept, and when the delegate is also a QObject a guarded pointer to it, so
    // delegate() can tell when it has been destroyed.
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
}

ZQCityPickerDelegate* ZQCityPickerController::delegate() const
{
    // A delegate that is a QObject is held weakly.
    if (m_delegateObject.isNull() && dynamic_cast<QObject*>(m_delegate))
        return nullptr;
    return m_delegate;
}

// --- loading ----------------------------------------------------------------

void ZQCityPickerController::viewDidLoad()
{
    // m_currentCity is read before requestCityArea because the request sends it, and initUI runs
    // first because the reply reloads the district table it creates.
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("城市选择"));
    if (AppDelegate* app = AppDelegate::shared())
        m_currentCity = app->currentCity();
    initUI();
    requestCityArea();
}

void ZQCityPickerController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Clears the search text and hides the results, so the picker is not left covered by an old
    // search.
    dismissSearch();
}

void ZQCityPickerController::initUI()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Every band and table is created before layoutBands, which reads all of them.
    initSearchBand();
    initSegmentBand();
    initTables();
    layoutBands();
}

void ZQCityPickerController::initSearchBand()
{
    m_searchBand = whiteBand(this);
    // layoutBands looks this strip up by name and uses the result directly, so both names must
    // match.
    line(m_searchBand)->setObjectName(QStringLiteral("topLine"));
    m_searchBar = new QLineEdit(m_searchBand);
    m_searchBar->setPlaceholderText(QStringLiteral("请输入城市中文名称或拼音"));
    m_searchBar->setAccessibleName(QStringLiteral("搜索城市"));
    m_searchBar->setClearButtonEnabled(true);
    // Qt's clear button has no name of its own.
    for (QToolButton* clear : m_searchBar->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("清除搜索内容"));
    m_searchBar->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgb(218, 218, 218); border-radius: 7px;"
                                              " padding: 0px 8px; font-size: 14px; background: white; }"));
    // Every edit, clearing included, goes through searchTextChanged.
    connect(m_searchBar, &QLineEdit::textChanged, this, [this](const QString& text) { searchTextChanged(text); });
    line(m_searchBand)->setObjectName(QStringLiteral("bottomLine"));

    // The results controller gets the flattened city list once, at creation; its view is loaded
    // now and kept hidden until text is typed.
    m_searchResultVC = new ZQCityPickerSearchResultController(this);
    m_searchResultVC->setCityData(cityData());
    m_searchResultVC->setSearchResultDelegate(this);
    m_searchResultVC->loadViewIfNeeded();
    m_searchResultVC->hide();
}

void ZQCityPickerController::initSegmentBand()
{
    m_segmentBand = whiteBand(this);
    m_control = new SegmentedSwitch({QStringLiteral("城市") + kTitlePadding, QStringLiteral("城区") + kTitlePadding},
                                    m_segmentBand);
    m_control->setTintColor(Brand::color());
    m_control->setSelectedSegmentIndex(0);
    // The switch's callback goes through selectedSegment, which keeps the tables' visibility in
    // step with the chosen index.
    m_control->setValueChanged([this](int index) { selectedSegment(index); });
}

void ZQCityPickerController::initTables()
{
    // Both tables share row height, white background and this controller as data source; the data
    // source methods tell them apart by comparing against m_rightTableView.
    for (TableView** table : {&m_leftTableView, &m_rightTableView}) {
        *table = new TableView(this);
        (*table)->setRowHeight(ZQCityNameCell::kHeight);
        QPalette pal = (*table)->palette();
        pal.setColor(QPalette::Window, Qt::white);
        (*table)->setPalette(pal);
        (*table)->setDataSource(this);
    }
    m_leftTableView->setAccessibleName(QStringLiteral("城市"));
    m_rightTableView->setAccessibleName(QStringLiteral("城区"));
    m_leftTableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_leftTableView->deselectRow(indexPath, true);
        // A row beyond the section's current city list is ignored instead of read out of range.
        const QList<ZQCity>& cities = citiesInSection(indexPath.section);
        if (indexPath.row >= 0 && indexPath.row < cities.size())
            didSelctedCity(cities.at(indexPath.row));
    });
    m_rightTableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_rightTableView->deselectRow(indexPath, true);
        if (indexPath.row >= 0 && indexPath.row < m_areaData.size())
            selectArea(m_areaData.at(indexPath.row));
    });

    m_sectionIndex = new SectionIndexView(this);
    // The index shows the search symbol, three fixed entries and one title per city group.
    m_sectionIndex->setTitles(arraySection());
    m_sectionIndex->setTextColor(kIndexGrey);
    m_sectionIndex->setBackgroundColor(Qt::white);
    m_sectionIndex->setSelected([this](int index) { sectionIndexTapped(index); });

    // The district table joins the view only when its segment is chosen.
    m_rightTableView->hide();
    m_leftTableView->reloadData();
    m_rightTableView->reloadData();
}

void ZQCityPickerController::resizeEvent(QResizeEvent* event)
{
    BaseViewController::resizeEvent(event);
    layoutBands();
}

void ZQCityPickerController::layoutBands()
{
    // resizeEvent can arrive before viewDidLoad has built the bands; without this check the
    // geometry calls would go through null pointers.
    if (!m_searchBand)
        return;
    const int w = width();
    m_searchBand->setGeometry(0, 0, w, kSearchBandHeight);
    m_searchBand->findChild<QWidget*>(QStringLiteral("topLine"))->setGeometry(0, 0, w, 1);
    m_searchBand->findChild<QWidget*>(QStringLiteral("bottomLine"))->setGeometry(0, kSearchBandHeight - 1, w, 1);
    m_searchBar->setGeometry(8, 7, w - 16, kSearchBandHeight - 14);
    m_segmentBand->setGeometry(0, kSearchBandHeight, w, kSegmentBandHeight);
    m_control->setGeometry(0, 0, w, kSegmentBandHeight - 1);
    // A 375 × 667 view gives tables at (0, 94, 375, 573); the height clamps at 0 when the view is
    // shorter than the two bands.
    const QRect tables(0, kTablesTop, w, qMax(0, height() - kTablesTop));
    m_leftTableView->setGeometry(tables);
    m_rightTableView->setGeometry(tables);
    // The index keeps its own width, pinned to the right edge over the city table.
    m_sectionIndex->setGeometry(w - m_sectionIndex->width(), kTablesTop, m_sectionIndex->width(), tables.height());
    m_searchResultVC->setGeometry(tables);
    // This order puts the index above the tables and the search results above everything.
    m_sectionIndex->raise();
    m_searchResultVC->raise();
}

// --- the lists --------------------------------------------------------------

const QList<ZQCityGroup>& ZQCityPickerController::data()
{
    // The first call copies the shipped groups and flattens them into m_cityData; later calls
    // return the cache, and cityData() calls this only for that side effect.
    if (!m_data) {
        m_data = CityData::groups();
        m_cityData = CityData::allCities(*m_data);
    }
    return *m_data;
}

const QList<ZQCity>& ZQCityPickerController::cityData()
{
    data();
    return m_cityData;
}

const QList<ZQCity>& ZQCityPickerController::localCityData()
{
    // Holds at most one city, the first whose id equals m_locationCityID, and none without an id;
    // the empty result is cached too, so the search runs once.
    if (!m_localCityData) {
        m_localCityData = QList<ZQCity>();
        if (!m_locationCityID.isEmpty()) {
            for (const ZQCity& city : cityData()) {
                if (city.cityID == m_locationCityID) {
                    m_localCityData->append(city);
                    break;
                }
            }
        }
    }
    return *m_localCityData;
}

const QStringList& ZQCityPickerController::commonCitys()
{
    // The recent city ids are read from user defaults on first use and cached; didSelctedCity
    // replaces this cache with the updated list.
    if (!m_commonCitys) {
        QStringList ids;
        for (const QVariant& id : UserDefaults::standard().arrayForKey(kCommonCityKey))
            ids << id.toString();
        m_commonCitys = ids;
    }
    return *m_commonCitys;
}

const QList<ZQCity>& ZQCityPickerController::commonCityData()
{
    // Cities keep the stored order of their ids, and an id with no city in the list adds no row.
    if (!m_commonCityData) {
        m_commonCityData = QList<ZQCity>();
        for (const QString& id : commonCitys()) {
            for (const ZQCity& city : cityData()) {
                if (city.cityID == id) {
                    m_commonCityData->append(city);
                    break;
                }
            }
        }
    }
    return *m_commonCityData;
}

const QList<ZQCity>& ZQCityPickerController::hotCityData()
{
    if (!m_hotCityData) {
        m_hotCityData = QList<ZQCity>();
        // Each hot name takes the first city whose full name contains it; a name matching no city
        // adds no row.
        for (const QString& name : m_hotCitys) {
            // An empty name would be found in every city.
            if (name.isEmpty())
                continue;
            for (const ZQCity& city : cityData()) {
                if (city.cityName.contains(name)) {
                    m_hotCityData->append(city);
                    break;
                }
            }
        }
    }
    return *m_hotCityData;
}

QStringList ZQCityPickerController::arraySection()
{
    // The search symbol has no table section of its own, which is why cityTitle adds one and
    // sectionIndexTapped subtracts one.
    QStringList titles{SectionIndexView::kSearchSymbol, QStringLiteral("定位"), QStringLiteral("最近"), QStringLiteral("最热")};
    for (const ZQCityGroup& group : data())
        titles << group.groupName;
    return titles;
}

QStringList ZQCityPickerController::commonCitysAfterChoosing(QStringList list, const QString& cityID)
{
    // The chosen id leaves its old place first, so that choosing a city
    // already in a full list keeps the list full.
    list.removeAll(cityID);
    list.prepend(cityID);
    // With a limit of 3, [A, B, C] with B chosen becomes [B, A, C]; with D chosen it becomes [D,
    // A, B, C] and C is dropped.
    while (list.size() > kMaxCommonCitys)
        list.removeLast();
    return list;
}

const QList<ZQCity>& ZQCityPickerController::citiesInSection(int section)
{
    static const QList<ZQCity> none;
    switch (section) {
    case LocationSection:
        return localCityData();
    case CommonSection:
        return commonCityData();
    case HotSection:
        return hotCityData();
    default:
        break;
    }
    // Sections after the three fixed ones map to city groups in list order; an index past the
    // groups gets the shared empty list, so callers may read its size without checks.
    const int group = section - FirstGroupSection;
    if (group < 0 || group >= data().size())
        return none;
    return data().at(group).arrayCitys;
}

QString ZQCityPickerController::cityTitle(int section)
{
    switch (section) {
    case LocationSection:
        return QStringLiteral("定位城市");
    case CommonSection:
        return QStringLiteral("最近访问");
    case HotSection:
        return QStringLiteral("热门城市");
    default:
        // Group sections read their title from arraySection, where the search symbol sits one
        // place ahead.
        return arraySection().value(section + 1);
    }
}

// --- districts --------------------------------------------------------------

void ZQCityPickerController::requestCityArea()
{
    NetRequest::getInstance().getJsonWithUrl(
        kAreaPath, QVariantMap{{QStringLiteral("city"), m_currentCity}}, this, [this](const NetReply& reply) {
            const QJsonValue data = Json::at(reply, QStringLiteral("data"));
            // Anything but a list of districts is a refusal: the table stays empty.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) != 1 || !data.isArray()) {
                DTRACE(QStringLiteral("districts of %1 not given").arg(m_currentCity));
                return;
            }
            // The rows are replaced only on a good reply, so a refusal leaves earlier districts in
            // place; the whole-city row always comes first.
            m_areaData.clear();
            m_areaData.append(QVariantMap{{QStringLiteral("region_name"), kWholeCity},
                                          {QStringLiteral("region_id"), QStringLiteral("")}});
            // Each district keeps region_name and region_id as text; cellForRow shows the name and
            // selectArea hands the whole map to the delegate.
            for (const QJsonValue& area : data.toArray()) {
                m_areaData.append(QVariantMap{
                    {QStringLiteral("region_name"), Json::text(Json::at(area, QStringLiteral("region_name")))},
                    {QStringLiteral("region_id"), Json::text(Json::at(area, QStringLiteral("region_id")))}});
            }
            m_rightTableView->reloadData();
        });
}

// --- switching and choosing ---------------------------------------------------

void ZQCityPickerController::selectedSegment(int index)
{
    // Index 0 shows the city table and its section index, index 1 the districts; the switch is set
    // only when out of step, so a call from its own callback does not set it again.
    m_leftTableView->setVisible(index == 0);
    m_sectionIndex->setVisible(index == 0);
    m_rightTableView->setVisible(index == 1);
    if (m_control->selectedSegmentIndex() != index)
        m_control->setSelectedSegmentIndex(index);
}

void ZQCityPickerController::sectionIndexTapped(int index)
{
    // The search symbol shows the top, where the search bar's row is.
    if (index == 0) {
        m_leftTableView->scrollToTop();
        return;
    }
    // Other entries shift down by one to the table's section numbers.
    m_leftTableView->scrollToSection(index - 1);
}

void ZQCityPickerController::didSelctedCity(const ZQCity& city)
{
    // One choice per picker: it is leaving.
    if (m_choosing)
        return;
    // Once set, m_choosing stays set, so further taps while the picker pops are ignored.
    m_choosing = true;
    m_currentCity = city.cityName;
    // The delegate learns of the city before the recent list is updated and saved.
    if (ZQCityPickerDelegate* d = delegate())
        d->cityPickerControllerDidSelectCity(this, city);
    // The chosen id moves to the front of the recent list, which is written to user defaults and
    // synchronized before the pop.
    m_commonCitys = commonCitysAfterChoosing(commonCitys(), city.cityID);
    QVariantList ids;
    for (const QString& id : *m_commonCitys)
        ids << id;
    UserDefaults::standard().setObject(kCommonCityKey, ids);
    UserDefaults::standard().synchronize();
    popSelf();
}

void ZQCityPickerController::selectArea(const QVariantMap& area)
{
    if (m_choosing)
        return;
    m_choosing = true;
    if (ZQCityPickerDelegate* d = delegate())
        d->cityPickerControllerDidSelectArea(this, area);
    popSelf();
}

void ZQCityPickerController::popSelf()
{
    NavigationController* navigation = navigationController();
    // Pops only when this picker is on top, so a picker that is covered or already off the stack
    // stays where it is.
    if (navigation && navigation->topViewController() == this)
        navigation->popViewController(true);
}

// --- search -------------------------------------------------------------------

bool ZQCityPickerController::isSearchPresented() const
{
    return m_searchResultVC && m_searchResultVC->isVisible();
}

void ZQCityPickerController::searchTextChanged(const QString& text)
{
    // Results are updated even for empty text but shown only when something is typed.
    m_searchResultVC->updateSearchResultsForSearchText(text);
    // The results cover the tables while there is something typed.
    m_searchResultVC->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        m_searchResultVC->raise();
    coverListsForReaders(!text.isEmpty());
}

void ZQCityPickerController::coverListsForReaders(bool covered)
{
    // Under the results the full lists are out of sight, and of readers' way.
    for (QWidget* list : {static_cast<QWidget*>(m_leftTableView), static_cast<QWidget*>(m_rightTableView),
                          static_cast<QWidget*>(m_sectionIndex)})
        Accessibility::setHiddenFromReaders(list, covered);
}

void ZQCityPickerController::dismissSearch()
{
    // dismissSearch also runs from viewWillDisappear; this check covers a picker whose bands were
    // never built.
    if (!m_searchBar)
        return;
    m_searchBar->clear();
    m_searchBar->clearFocus();
    m_searchResultVC->hide();
    coverListsForReaders(false);
}

void ZQCityPickerController::searchResultControllerDidSelectCity(const ZQCity& city)
{
    // The search is dismissed first, so the lists are shown again and back in readers' reach
    // before the choice is made and the picker pops.
    dismissSearch();
    didSelctedCity(city);
}

// --- tables ---------------------------------------------------------------------

int ZQCityPickerController::numberOfSections(TableView* table)
{
    // The district table has a single section; the city table has the fixed sections plus one per
    // group.
    if (table == m_rightTableView)
        return 1;
    return FirstGroupSection + int(data().size());
}

int ZQCityPickerController::numberOfRows(TableView* table, int section)
{
    if (table == m_rightTableView)
        return int(m_areaData.size());
    return int(citiesInSection(section).size());
}

QWidget* ZQCityPickerController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    const bool districts = table == m_rightTableView;
    const QString identifier = districts ? kAreaCell : kCityCell;
    // Every cell given these identifiers here is a ZQCityNameCell, which the cast relies on.
    auto* cell = static_cast<ZQCityNameCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new ZQCityNameCell;
        cell->setReuseIdentifier(identifier);
    }
    // value() gives an empty default for a row out of range, which shows as a blank name.
    if (districts)
        cell->setName(m_areaData.value(indexPath.row).value(QStringLiteral("region_name")).toString());
    else
        cell->setName(citiesInSection(indexPath.section).value(indexPath.row).cityName);
    return cell;
}

int ZQCityPickerController::heightForRow(TableView*, const IndexPath&)
{
    return ZQCityNameCell::kHeight;
}

// Before any city has been chosen, "最近访问" has nothing under it and shows
// no header.
bool ZQCityPickerController::hidesHeader(TableView* table, int section)
{
    return table != m_rightTableView && section == CommonSection && commonCityData().isEmpty();
}

QWidget* ZQCityPickerController::viewForHeaderInSection(TableView* table, int section)
{
    if (hidesHeader(table, section))
        return nullptr;
    auto* header = new ZQCityHeaderView;
    // The district header carries the current city's name; city sections use cityTitle.
    header->setTitle(table == m_rightTableView ? m_currentCity : cityTitle(section));
    return header;
}

int ZQCityPickerController::heightForHeaderInSection(TableView* table, int section)
{
    // A zero height goes with the null header from viewForHeaderInSection, so the empty recent
    // section takes no space.
    return hidesHeader(table, section) ? 0 : ZQCityHeaderView::kHeight;
}
