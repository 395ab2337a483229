#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class BaseViewController;

// The province, city and district of the profile editor's address, chosen
// one level at a time from the server's lists ("get_city" by "parent_id").
// A level is chosen only by the picker's "确定"; choosing a province clears
// the city and district, choosing a city clears the district.
//
// Names stored with the profile come without ids: they are looked up in the
// server's lists in the background, so that the city and district of a
// stored province can be picked at once and an untouched address is sent
// with its own id. A button tapped during that lookup waits for it.
class RegionChoice : public QObject {
    Q_OBJECT
public:
    enum Level { Province = 1, City = 2, District = 3 };

    // Loads and pickers run over `screen` (its loading overlay) and go with it.
    explicit RegionChoice(BaseViewController* screen);

    // The profile's three names; anything else leaves "省", "市", "区".
    void setStoredNames(const QStringList& names);

    QString privenceName() const { return m_privenceName; }
    QString cityName() const { return m_cityName; }
    QString districtName() const { return m_districtName; }
    QString privenceID() const { return m_privenceID; }
    QString cityID() const { return m_cityID; }
    QString districtID() const { return m_districtID; }

    QStringList privenceArray() const { return m_names[0]; }
    QStringList cityArray() const { return m_names[1]; }
    QStringList districtArray() const { return m_names[2]; }

    // Stored names still being looked up.
    bool isResolving() const { return m_resolving; }
    // A level was chosen here.
    bool isChanged() const { return m_changed; }
    // Chosen here, but not down to the district.
    bool isIncomplete() const { return m_changed && m_districtID.isEmpty(); }
    // What the profile sends: the district's id (empty when unknown), and the
    // three names joined by ";" (empty when there is no region at all).
    QString regionId() const { return m_districtID; }
    QString regionName() const;

    // A region button, by its tag.
    void buttonClicked(int tag);

    // Runs after every choice (and after the lookup of stored names).
    std::function<void()> changed;

private:
    using Loaded = std::function<void(bool ok)>;
    void requestPrivence();
    void getRequestCityName(const QString& provinceId);
    void getRequsetStrictName(const QString& cityId);
    void load(Level level, const QString& parentId, bool silent, Loaded done);
    void creatCityPickerViewWithTitle(Level level, const QStringList& names, const QStringList& ids);
    void choose(Level level, int index, const QStringList& names, const QStringList& ids);
    void resolveLevel(Level level, const QString& parentId);
    void finishResolving();
    void notify();

    QPointer<BaseViewController> m_screen;
    QStringList m_names[3];
    QStringList m_ids[3];
    QString m_privenceName = QStringLiteral("省");
    QString m_cityName = QStringLiteral("市");
    QString m_districtName = QStringLiteral("区");
    QString m_privenceID;
    QString m_cityID;
    QString m_districtID;
    QStringList m_storedNames;
    bool m_hasRegion = false;
    bool m_changed = false;
    bool m_resolving = false;
    int m_pendingTag = 0;
    // Only the latest tapped load opens a picker.
    int m_serial = 0;
};
