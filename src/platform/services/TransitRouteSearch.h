#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "platform/map/MapProjection.h"

// Public-transport routes between two points of a city, from the map
// service. This desktop reaches no route service, so a search cannot be
// started unless a handler is installed (tests install one).
class TransitRouteSearch : public QObject {
    Q_OBJECT
public:
    struct Step {
        QString instruction;
    };
    struct Route {
        QList<Step> steps;
    };
    struct Request {
        QString city;
        MapCoordinate from;
        MapCoordinate to;
    };
    // Takes a search; false when it cannot be started. A started search
    // answers its routes (none when there are none) through `answer`.
    using Handler = std::function<bool(const Request& request, std::function<void(const QList<Route>&)> answer)>;

    explicit TransitRouteSearch(QObject* parent = nullptr);

    // Told the routes of a started search, on the UI thread; not after the
    // search object is gone or the callback was cleared.
    void setDidFinish(std::function<void(const QList<Route>& routes)> callback) { m_didFinish = std::move(callback); }

    bool transitSearch(const QString& city, const MapCoordinate& from, const MapCoordinate& to);

    static void setHandler(Handler handler);

private:
    std::function<void(const QList<Route>&)> m_didFinish;
};
