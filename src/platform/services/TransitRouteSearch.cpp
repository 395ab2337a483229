/*
 * Runs transit searches through one process-wide handler that setHandler() installs.
 * transitSearch() fails at once when no handler is set. Otherwise it passes the request to the
 * handler, and the routes the handler answers reach the didFinish callback, provided the search
 * object still exists.
 */
#include "platform/services/TransitRouteSearch.h"

#include "platform/Trace.h"

#include <QPointer>

namespace {
TransitRouteSearch::Handler& handler()
{
    // Shared by every TransitRouteSearch. Replacing it affects later searches only.
    static TransitRouteSearch::Handler instance;
    return instance;
}
} // namespace

TransitRouteSearch::TransitRouteSearch(QObject* parent) : QObject(parent) {}

void TransitRouteSearch::setHandler(Handler replacement)
{
    handler() = std::move(replacement);
}

bool TransitRouteSearch::transitSearch(const QString& city, const MapCoordinate& from, const MapCoordinate& to)
{
    if (!handler()) {
        DTRACE(QStringLiteral("transit search: no route service"));
        return false;
    }
    // The guard drops an answer that arrives after this object is destroyed. The callback is read
    // when the answer arrives, not when the search starts.
    QPointer<TransitRouteSearch> guard(this);
    return handler()(Request{city, from, to}, [guard](const QList<Route>& routes) {
        if (guard && guard->m_didFinish)
            guard->m_didFinish(routes);
    });
}
