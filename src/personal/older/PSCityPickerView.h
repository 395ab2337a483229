#pragma once
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class PickerView;

// Told after each choice on the wheels.
class PSCityPickerViewDelegate {
public:
    virtual ~PSCityPickerViewDelegate() = default;
    virtual void cityPickerViewValueChanged() = 0;
};

// Three wheels: province, city, district, from the resource "city"
// (":/city.json"): keys "0", "1", ... -> {province name: {"0": {city name:
// [district names]}, ...}}. Turning a wheel resets the wheels after it to
// their first row. The chosen names stay empty until the first choice.
class PSCityPickerView : public QWidget {
    Q_OBJECT
public:
    explicit PSCityPickerView(QWidget* parent = nullptr);

    QString province() const { return m_province; }
    QString city() const { return m_city; }
    QString district() const { return m_district; }

    // Not owned; may be null.
    void setCityPickerDelegate(PSCityPickerViewDelegate* delegate) { m_delegate = delegate; }

    // The wheels start again from other data (tests use a small one).
    void setAllCityInfo(const QVariantMap& info);
    // The resource, read once.
    static const QVariantMap& resourceCityInfo();

    QStringList provinceArr() const { return m_provinceArr; }
    QStringList cityArr() const { return m_cityArr; }
    QStringList districtArr() const { return m_districtArr; }
    PickerView* component(int index) const { return m_wheels.value(index); }

    // What a wheel coming to rest on `row` does.
    void didSelectRow(int row, int component);

    static constexpr int kComponentWidth = 100;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reloadComponent(int component);
    void chooseProvince(int row);

    QVariantMap m_allCityInfo;
    QStringList m_provinceArr;
    QStringList m_cityArr;
    QStringList m_districtArr;
    QVariantMap m_currentProvinceDic; // {"0": {city: [districts]}, ...}
    QVariantMap m_currentCityDic;     // {city: [districts]}
    int m_provinceRow = 0;
    QString m_province;
    QString m_city;
    QString m_district;
    PSCityPickerViewDelegate* m_delegate = nullptr;
    QList<PickerView*> m_wheels;
};
