#pragma once
#include <QString>

#include "platform/map/MapProjection.h"

// Something placed on a map at a coordinate. The map view keeps pointers to
// the annotations it shows and never owns them: whoever adds one removes it
// before deleting it.
class MapAnnotation {
public:
    virtual ~MapAnnotation() = default;
    virtual MapCoordinate coordinate() const = 0;
    virtual QString title() const { return {}; }
    virtual QString subtitle() const { return {}; }
};

// A plain annotation with a settable coordinate, title and subtitle.
class PointAnnotation : public MapAnnotation {
public:
    MapCoordinate coordinate() const override { return m_coordinate; }
    void setCoordinate(const MapCoordinate& coordinate) { m_coordinate = coordinate; }
    QString title() const override { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString subtitle() const override { return m_subtitle; }
    void setSubtitle(const QString& subtitle) { m_subtitle = subtitle; }

private:
    MapCoordinate m_coordinate;
    QString m_title;
    QString m_subtitle;
};
