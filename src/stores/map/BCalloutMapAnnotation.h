#pragma once
#include "platform/map/MapAnnotation.h"

// The map's one store callout, at the selected store pin's coordinate. It
// knows which store of the map's list it belongs to.
class BCalloutMapAnnotation : public MapAnnotation {
public:
    BCalloutMapAnnotation(double latitude, double longitude, int storeIndex)
        : m_latitude(latitude)
        , m_longitude(longitude)
        , m_storeIndex(storeIndex)
    {
    }

    MapCoordinate coordinate() const override { return {m_latitude, m_longitude}; }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    int storeIndex() const { return m_storeIndex; }

private:
    double m_latitude;
    double m_longitude;
    int m_storeIndex;
};
