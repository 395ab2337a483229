#pragma once
#include <QJsonArray>
#include <QString>
#include <memory>
#include <vector>

#include "core/shell/BaseViewController.h"
#include "platform/map/MapView.h"

class BCalloutMapAnnotation;
class PointAnnotation;

// The stores on a map ("定位"), with a pin for the user. A store pin opens
// a callout with the store's name, address and telephone and the transit
// and driving directions; deselecting the pin opens the store. The
// merchants tab pushes it centred on the user, the store detail centred on
// the store.
class BaiduMapViewController : public BaseViewController, public MapViewDelegate {
    Q_OBJECT
public:
    static constexpr double kZoomLevel = 14;

    explicit BaiduMapViewController(QWidget* parent = nullptr);
    ~BaiduMapViewController() override;

    // The user's position as decimal text.
    void setLatitude(const QString& latitude) { m_latitude = latitude; }
    void setLongitude(const QString& longitude) { m_longitude = longitude; }
    // True centres on the user, false on the last store of the list.
    void setIsPitchSelf(bool pitchSelf) { m_isPitchSelf = pitchSelf; }
    // Without a fix: centred on the middle of the stores' pins, or on this
    // position (the chosen city's centre) when no store has one.
    void setCentreOnStores(const QString& cityLatitude, const QString& cityLongitude)
    {
        m_centreOnStores = true;
        m_plainLatitude = cityLatitude;
        m_plainLongitude = cityLongitude;
    }
    // Store records: "lat_api", "lng_api", "store_id", "store_name", "address", "tel".
    void setStoreArray(const QJsonArray& stores) { m_storeArray = stores; }

    QString latitude() const { return m_latitude; }
    QString longitude() const { return m_longitude; }
    bool isPitchSelf() const { return m_isPitchSelf; }
    const QJsonArray& storeArray() const { return m_storeArray; }

    MapView* mapView() const { return m_mapView; }
    // The pins: one per placed store, in list order, then the user's (null
    // without a position).
    QList<PointAnnotation*> storeAnnotations() const;
    PointAnnotation* userAnnotation() const { return m_userAnnotation.get(); }
    BCalloutMapAnnotation* calloutMapAnnotation() const { return m_calloutMapAnnotation.get(); }
    // The store of the pin selected last: its index, the store count for the user's pin.
    int currentSelectedIndex() const { return m_currentSelectedIndex; }
    // The store the callout shows.
    QString storeId() const { return m_storeId; }

    // MapViewDelegate
    MapAnnotationView* viewForAnnotation(MapView* mapView, MapAnnotation* annotation) override;
    void didSelectAnnotationView(MapView* mapView, MapAnnotationView* view) override;
    void didDeselectAnnotationView(MapView* mapView, MapAnnotationView* view) override;
    void mapViewDidFinishLoading(MapView* mapView) override;
    void onClickedMapBlank(MapView* mapView, const MapCoordinate& coordinate) override;
    void onDoubleClick(MapView* mapView, const MapCoordinate& coordinate) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addAnnotations();
    void removeCallout();
    // The store a pin stands for (its subtitle is its place in the list from 1).
    int storeIndexOf(const MapAnnotation* annotation) const;
    void openDirections(const QJsonObject& store, bool transit);
    void pushStoreDetail(const QString& storeId);

    QString m_latitude;
    QString m_longitude;
    bool m_isPitchSelf = false;
    bool m_centreOnStores = false;
    QString m_plainLatitude;
    QString m_plainLongitude;
    QJsonArray m_storeArray;

    MapView* m_mapView = nullptr;
    std::vector<std::unique_ptr<PointAnnotation>> m_annotionArray;
    std::unique_ptr<PointAnnotation> m_userAnnotation;
    std::unique_ptr<BCalloutMapAnnotation> m_calloutMapAnnotation;
    int m_currentSelectedIndex = -1;
    QString m_storeId;
};
