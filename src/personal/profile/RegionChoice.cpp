/*
 * Keeps the chosen province, city and district, each as a name and an id, filled either from
 * picker choices or from a background lookup of stored names. Every list fetch goes through load,
 * which refills that level's name and id lists. A tapped load then opens a picker whose "确定" calls
 * choose, while silent loads feed resolveLevel, which walks down the levels one reply at a time.
 * While that walk runs, buttonClicked only records the tap, and finishResolving replays it. Both
 * paths end in notify, which calls the changed callback when it is set.
 */
#include "personal/profile/RegionChoice.h"

#include "common/Helper.h"
#include "common/controls/CommonPickerView.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/BaseViewController.h"

#include <QJsonArray>
#include <QPushButton>

namespace {
const QString kRegionPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_city");
const QStringList kLevelTitles{QStringLiteral("省份"), QStringLiteral("城市"), QStringLiteral("区域")};
} // namespace

RegionChoice::RegionChoice(BaseViewController* screen) : QObject(screen), m_screen(screen) {}

void RegionChoice::setStoredNames(const QStringList& names)
{
    // Fewer than three names leaves the placeholders, leaves m_hasRegion false and starts no
    // lookup; names past the third are dropped.
    if (names.size() < 3)
        return;
    m_storedNames = names.mid(0, 3);
    m_privenceName = names.at(0);
    m_cityName = names.at(1);
    m_districtName = names.at(2);
    m_hasRegion = true;
    m_resolving = true;
    // Province lists are fetched with parent id "0", as in requestPrivence.
    resolveLevel(Province, QStringLiteral("0"));
}

QString RegionChoice::regionName() const
{
    if (!m_hasRegion)
        return {};
    // Empty names stay in place: after a new province "A" the result is "A;;".
    return QStringList{m_privenceName, m_cityName, m_districtName}.join(QLatin1Char(';'));
}

void RegionChoice::buttonClicked(int tag)
{
    if (m_resolving) {
        // The stored names' ids are on their way; the tap follows them.
        m_pendingTag = tag;
        if (m_screen)
            m_screen->showLoading();
        return;
    }
    if (tag == Province) {
        requestPrivence();
    } else if (tag == City) {
        if (m_privenceID.isEmpty()) {
            Helper::showTip(QStringLiteral("请先选择省"));
            return;
        }
        getRequestCityName(m_privenceID);
    } else {
        if (m_cityID.isEmpty()) {
            Helper::showTip(QStringLiteral("请先选择市"));
            return;
        }
        getRequsetStrictName(m_cityID);
    }
}

void RegionChoice::requestPrivence()
{
    load(Province, QStringLiteral("0"), false, {});
}

void RegionChoice::getRequestCityName(const QString& provinceId)
{
    load(City, provinceId, false, {});
}

void RegionChoice::getRequsetStrictName(const QString& cityId)
{
    load(District, cityId, false, {});
}

void RegionChoice::load(Level level, const QString& parentId, bool silent, Loaded done)
{
    // A tapped load takes a new serial; a silent one reuses the current serial, so it never makes
    // an earlier tapped reply stale.
    const int serial = silent ? m_serial : ++m_serial;
    if (!silent && m_screen)
        m_screen->showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kRegionPath, QVariantMap{{QStringLiteral("parent_id"), parentId}}, this,
        [this, level, silent, serial, done](const NetReply& reply) {
            if (!silent && m_screen)
                m_screen->hideLoading();
            const bool ok = Json::integer(Json::at(reply, QStringLiteral("status"))) == 1;
            if (ok) {
                // The level's lists are replaced only when status is 1; a failed reply keeps what
                // was there.
                QStringList& names = m_names[level - 1];
                QStringList& ids = m_ids[level - 1];
                names.clear();
                ids.clear();
                for (const QJsonValue& item : Json::array(Json::at(reply, QStringLiteral("data")))) {
                    names << Json::text(Json::at(item, QStringLiteral("region_name")));
                    ids << Json::text(Json::at(item, QStringLiteral("region_id")));
                }
                // Example: tap City (serial 4), then Province (serial 5); if the city reply comes
                // last, it refills the lists but opens no picker.
                if (!silent && serial == m_serial)
                    creatCityPickerViewWithTitle(level, names, ids);
            }
            if (done)
                done(ok);
        },
        [this, silent, done](const NetError&) {
            if (!silent && m_screen)
                m_screen->hideLoading();
            if (done)
                done(false);
        });
}

void RegionChoice::creatCityPickerViewWithTitle(Level level, const QStringList& names, const QStringList& ids)
{
    auto* picker = new CommonPickerView(QStringLiteral("选择%1").arg(kLevelTitles.at(level - 1)), names);
    if (m_screen)
        picker->setOwner(m_screen);
    // "确定" on an untouched wheel keeps the region the user has.
    picker->selectTitle(level == Province ? m_privenceName : level == City ? m_cityName : m_districtName);
    picker->show();
    // Only "确定" chooses: the rows the wheel passes over are not choices.
    QPointer<CommonPickerView> guard(picker);
    // names and ids are copies taken when the picker opened, so a later load that refills m_names
    // cannot shift which id the chosen row maps to.
    connect(picker->sureButton(), &QPushButton::clicked, this, [this, guard, level, names, ids] {
        if (guard && !names.isEmpty())
            choose(level, guard->currentSelectedIndex(), names, ids);
    });
}

void RegionChoice::choose(Level level, int index, const QStringList& names, const QStringList& ids)
{
    if (index < 0 || index >= names.size())
        return;
    // The same row again changes nothing: the levels under it stay.
    const QString& current = level == Province ? m_privenceID : level == City ? m_cityID : m_districtID;
    // An empty id, from a stored name the lookup could not find, lets the same name count as a
    // choice and gain its id.
    if (!current.isEmpty() && ids.value(index) == current)
        return;
    m_changed = true;
    m_hasRegion = true;
    switch (level) {
    case Province:
        m_privenceID = ids.value(index);
        m_privenceName = names.at(index);
        m_cityID.clear();
        m_cityName.clear();
        m_districtID.clear();
        m_districtName.clear();
        break;
    case City:
        // A district belongs to its city: a new city clears it.
        m_cityID = ids.value(index);
        m_cityName = names.at(index);
        m_districtID.clear();
        m_districtName.clear();
        break;
    case District:
        m_districtID = ids.value(index);
        m_districtName = names.at(index);
        break;
    }
    notify();
}

void RegionChoice::resolveLevel(Level level, const QString& parentId)
{
    load(level, parentId, true, [this, level](bool ok) {
        // A failed load, or a name missing from the list, stops the walk; ids found at higher
        // levels are kept.
        const qsizetype index = ok ? m_names[level - 1].indexOf(m_storedNames.value(level - 1)) : -1;
        if (index < 0) {
            finishResolving();
            return;
        }
        const QString id = m_ids[level - 1].at(index);
        if (level == Province) {
            m_privenceID = id;
            resolveLevel(City, id);
        } else if (level == City) {
            m_cityID = id;
            resolveLevel(District, id);
        } else {
            m_districtID = id;
            finishResolving();
        }
    });
}

void RegionChoice::finishResolving()
{
    m_resolving = false;
    notify();
    const int tag = m_pendingTag;
    m_pendingTag = 0;
    if (tag == 0)
        return;
    // The overlay shown for the waiting tap comes down before the replayed tap, which may show its
    // own.
    if (m_screen)
        m_screen->hideLoading();
    buttonClicked(tag);
}

void RegionChoice::notify()
{
    if (changed)
        changed();
}
