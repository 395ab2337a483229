/*
 * Drives three picker wheels for province, city and district from a nested dictionary read once
 * from a JSON resource. inKeyOrder puts the numbered keys in number order, and the one-key {name:
 * value} entries are split into names for wheel titles and values for the next level down. Turning
 * a province or city wheel rebuilds the lists below it, returns those wheels to row 0 and reloads
 * them, then records the chosen names and tells the delegate. The wheels read their titles through
 * lambdas, so each reload shows whatever the row arrays hold at that moment.
 */
#include "personal/older/PSCityPickerView.h"

#include "platform/Trace.h"
#include "platform/overlay/PickerView.h"

#include <QFile>
#include <QJsonDocument>
#include <algorithm>

namespace {

const QString kCityResource = QStringLiteral(":/city.json");

// The values of a {"0": ..., "1": ...} dictionary in number order ("10"
// after "9").
QVariantList inKeyOrder(const QVariantMap& map)
{
    QList<QPair<int, QVariant>> entries;
    // Keys that do not parse as integers are dropped. Keys "0", "1", "10", "2" come out as 0, 1,
    // 2, 10 instead of the map's string order. The stable sort keeps map order for keys such as
    // "1" and "01" that parse to the same number.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool ok = false;
        const int position = it.key().toInt(&ok);
        if (ok)
            entries.append({position, it.value()});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QVariantList values;
    for (const auto& entry : entries)
        values << entry.second;
    return values;
}

// A one-key dictionary {name: value}: its name.
QString nameOf(const QVariant& entry)
{
    const QVariantMap map = entry.toMap();
    // An entry that is not a map, or is empty, gives an empty name. With more than one key, only
    // the first in key order counts.
    return map.isEmpty() ? QString() : map.firstKey();
}

QVariant valueOf(const QVariant& entry)
{
    const QVariantMap map = entry.toMap();
    return map.isEmpty() ? QVariant() : map.first();
}

QStringList namesOf(const QVariantList& entries)
{
    QStringList names;
    for (const QVariant& entry : entries)
        names << nameOf(entry);
    return names;
}

} // namespace

const QVariantMap& PSCityPickerView::resourceCityInfo()
{
    // Being a static local, this parses the file only on the first call. A missing file or
    // unreadable JSON leaves an empty map, and that empty map stays cached.
    static const QVariantMap info = [] {
        QFile file(kCityResource);
        if (!file.open(QIODevice::ReadOnly)) {
            DTRACE(QStringLiteral("city list resource missing"));
            return QVariantMap();
        }
        return QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
    }();
    return info;
}

PSCityPickerView::PSCityPickerView(QWidget* parent) : QWidget(parent)
{
    static const QStringList names = {QStringLiteral("省份"), QStringLiteral("城市"), QStringLiteral("区县")};
    for (int component = 0; component < 3; ++component) {
        auto* wheel = new PickerView(this);
        wheel->setAccessibleName(names.at(component));
        wheel->setTitleForRow([this, component](int row) {
            const QStringList& rows = component == 0 ? m_provinceArr : component == 1 ? m_cityArr : m_districtArr;
            return rows.value(row);
        });
        wheel->setDidSelectRow([this, component](int row) { didSelectRow(row, component); });
        m_wheels << wheel;
    }
    setAllCityInfo(resourceCityInfo());
}

void PSCityPickerView::setAllCityInfo(const QVariantMap& info)
{
    m_allCityInfo = info;
    const QVariantList provinces = inKeyOrder(m_allCityInfo);
    m_provinceArr = namesOf(provinces);
    // Province 0 and its city 0 until chosen.
    m_currentProvinceDic = valueOf(provinces.value(0)).toMap();
    const QVariantList cities = inKeyOrder(m_currentProvinceDic);
    m_cityArr = namesOf(cities);
    m_currentCityDic = cities.value(0).toMap();
    // The districts are the value list of the first city. A province with no cities gives empty
    // city and district lists.
    m_districtArr = valueOf(cities.value(0)).toStringList();
    m_provinceRow = 0;
    m_province.clear();
    m_city.clear();
    m_district.clear();
    for (int component = 0; component < 3; ++component) {
        reloadComponent(component);
        // Row 0 is shown without animation, yet the chosen names stay empty until a wheel is
        // turned.
        m_wheels.at(component)->selectRow(0, false);
    }
}

void PSCityPickerView::reloadComponent(int component)
{
    const QStringList& rows = component == 0 ? m_provinceArr : component == 1 ? m_cityArr : m_districtArr;
    m_wheels.at(component)->setRowCount(int(rows.size()));
    m_wheels.at(component)->reloadAllComponents();
}

void PSCityPickerView::chooseProvince(int row)
{
    const QVariantList provinces = inKeyOrder(m_allCityInfo);
    m_provinceRow = row;
    m_currentProvinceDic = valueOf(provinces.value(row)).toMap();
    const QVariantList cities = inKeyOrder(m_currentProvinceDic);
    m_cityArr = namesOf(cities);
    m_currentCityDic = cities.value(0).toMap();
    m_districtArr = valueOf(cities.value(0)).toStringList();
    m_province = m_provinceArr.value(row);
    m_city = m_cityArr.value(0);
    m_district = m_districtArr.value(0);
}

void PSCityPickerView::didSelectRow(int row, int component)
{
    switch (component) {
    case 0:
        if (row < 0 || row >= m_provinceArr.size())
            return;
        // chooseProvince already fills in the first city and district names, which match the
        // wheels reset to row 0 just below.
        chooseProvince(row);
        m_wheels.at(1)->selectRow(0, true);
        m_wheels.at(2)->selectRow(0, true);
        for (int c = 0; c < 3; ++c)
            reloadComponent(c);
        break;
    case 1: {
        // A province without cities has nothing to choose here.
        if (row < 0 || row >= m_cityArr.size())
            return;
        const QVariantList cities = inKeyOrder(m_currentProvinceDic);
        m_currentCityDic = cities.value(row).toMap();
        m_districtArr = valueOf(cities.value(row)).toStringList();
        // A city turn carries no province row of its own, so the province name is read back
        // through m_provinceRow.
        m_province = m_provinceArr.value(m_provinceRow);
        m_city = nameOf(m_currentCityDic);
        m_district = m_districtArr.value(0);
        m_wheels.at(2)->selectRow(0, true);
        reloadComponent(2);
        break;
    }
    case 2:
        if (row < 0 || row >= m_districtArr.size())
            return;
        m_province = m_provinceArr.value(m_provinceRow);
        m_city = nameOf(m_currentCityDic);
        m_district = m_districtArr.value(row);
        break;
    default:
        return;
    }
    // The delegate hears only about rows that passed the range checks above.
    if (m_delegate)
        m_delegate->cityPickerViewValueChanged();
}

void PSCityPickerView::resizeEvent(QResizeEvent*)
{
    // Three wheels of 100 pt side by side in the middle.
    const int total = 3 * kComponentWidth;
    // At width 320 the wheels total 300 and start at x 10, 110 and 210. Below a width of 300 they
    // start at 0 and run past the right edge.
    const int x0 = qMax(0, (width() - total) / 2);
    for (int c = 0; c < 3; ++c)
        m_wheels.at(c)->setGeometry(x0 + c * kComponentWidth, 0, kComponentWidth, height());
}
