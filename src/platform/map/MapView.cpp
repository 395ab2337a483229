/*
 * Implements the map widget. It keeps a target centre, a shown centre that an animation moves
 * toward it, a zoom, and annotation entries that each may hold a view. Changes to the shown
 * centre, the zoom or the size run layoutAnnotations(). That pass gets views from the delegate for
 * annotations near the screen, places them, and recycles the rest into reuse queues keyed by
 * identifier. Painting is left to the tile layer. Mouse, wheel and gesture input become panBy()
 * and zoomBy(), and an event filter lets drags that start on annotation views pan the map.
 */
#include "platform/map/MapView.h"

#include "platform/Config.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapAnnotationView.h"
#include "platform/map/MapScaleBar.h"

#include <QGestureEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kDragThreshold = 4;
constexpr int kMoveMs = 250;
// Views are made for annotations this far outside the visible area.
constexpr int kSightMargin = 160;

} // namespace

MapView::MapView(QWidget* parent)
    : QWidget(parent)
    , m_tiles(this, Config::instance().settingString(QString::fromLatin1(kTileUrlSetting)), int(kMaxZoomLevel))
    , m_scaleBar(new MapScaleBar(this))
    , m_titleBubble(new QLabel(this))
{
    // The tile layer fills the whole rect on every paint, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("地图"));
    // Pinches reach event() as QGestureEvent.
    grabGesture(Qt::PinchGesture);
    m_titleBubble->setStyleSheet(QStringLiteral(
        "QLabel { background: white; color: #333333; border: 1px solid #cccccc; border-radius: 6px; padding: 4px 8px; }"));
    // The bubble lets clicks through to the map and the views beneath it.
    m_titleBubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleBubble->hide();
    // Gives the scale bar its text before the first show.
    updateScale();
}

MapView::~MapView()
{
    // Views go with the widget; nothing may call back into a half-gone owner.
    m_delegate = nullptr;
}

// --- position ---------------------------------------------------------------

void MapView::setCenterCoordinate(const MapCoordinate& center, bool animated)
{
    // Clamps the target so m_center stays inside the projection's square and the longitude range.
    MapCoordinate target = center;
    target.latitude = std::clamp(target.latitude, -MapProjection::kMaxLatitude, MapProjection::kMaxLatitude);
    target.longitude = std::clamp(target.longitude, -180.0, 180.0);
    m_center = target;
    // Stopping a running move deletes it, because it was started with DeleteWhenStopped, and that
    // nulls m_move.
    if (m_move)
        m_move->stop();
    // Without animation, or while the map is hidden, the shown centre jumps straight to the
    // target.
    if (!animated || !isVisible()) {
        m_shownCenter = target;
        shownCenterChanged();
        return;
    }
    // Animates in world pixels at the current zoom so the motion on screen is straight and even.
    // It converts back to a coordinate at each step.
    const QPointF from = MapProjection::worldPixel(m_shownCenter, m_zoom);
    const QPointF to = MapProjection::worldPixel(target, m_zoom);
    auto* move = new QVariantAnimation(this);
    move->setDuration(kMoveMs);
    move->setStartValue(from);
    move->setEndValue(to);
    move->setEasingCurve(QEasingCurve::OutCubic);
    connect(move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownCenter = MapProjection::coordinate(value.toPointF(), m_zoom);
        shownCenterChanged();
    });
    // The end snaps to m_center exactly, so the round trip through world pixels leaves no drift.
    connect(move, &QVariantAnimation::finished, this, [this] {
        m_shownCenter = m_center;
        shownCenterChanged();
    });
    m_move = move;
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

void MapView::setZoomLevel(double zoom)
{
    const double clamped = std::clamp(zoom, kMinZoomLevel, kMaxZoomLevel);
    // Equal zooms skip the relayout. A request for 25 is clamped to 19 and does nothing if the map
    // is already at 19.
    if (clamped == m_zoom)
        return;
    m_zoom = clamped;
    updateScale();
    layoutAnnotations();
    update();
}

void MapView::panBy(const QPointF& delta)
{
    // Panning mid-animation stops it and takes the shown centre as the target, so the pan starts
    // from where the map is drawn.
    if (m_move) {
        m_move->stop();
        m_center = m_shownCenter;
    }
    // Subtracting the drag makes the map follow the pointer. A drag 10 px right moves the centre
    // 10 world pixels west.
    const QPointF world = MapProjection::worldPixel(m_shownCenter, m_zoom) - delta;
    setCenterCoordinate(MapProjection::coordinate(world, m_zoom), false);
}

void MapView::zoomBy(double levels, const QPointF& anchor)
{
    if (m_move) {
        m_move->stop();
        m_center = m_shownCenter;
    }
    // Read at the old zoom, before m_zoom changes.
    const MapCoordinate under = coordinateForPoint(anchor);
    const double zoom = std::clamp(m_zoom + levels, kMinZoomLevel, kMaxZoomLevel);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    // Keep `under` below the anchor.
    const QPointF world = MapProjection::worldPixel(under, m_zoom) - (anchor - QPointF(width() / 2.0, height() / 2.0));
    // Setting both centres keeps a later pan or animation from starting at the pre-zoom target.
    m_center = m_shownCenter = MapProjection::coordinate(world, m_zoom);
    updateScale();
    shownCenterChanged();
}

QPointF MapView::pointForCoordinate(const MapCoordinate& coordinate) const
{
    // Both points are projected at the same zoom, so their difference is the on-screen offset from
    // the widget's centre.
    return MapProjection::worldPixel(coordinate, m_zoom) - MapProjection::worldPixel(m_shownCenter, m_zoom)
        + QPointF(width() / 2.0, height() / 2.0);
}

MapCoordinate MapView::coordinateForPoint(const QPointF& point) const
{
    const QPointF world = MapProjection::worldPixel(m_shownCenter, m_zoom) + point - QPointF(width() / 2.0, height() / 2.0);
    return MapProjection::coordinate(world, m_zoom);
}

void MapView::shownCenterChanged()
{
    layoutAnnotations();
    update();
}

void MapView::updateScale()
{
    // The scale is taken at the shown centre's latitude, since metres per pixel shrink away from
    // the equator.
    m_scaleBar->setMetersPerPixel(MapProjection::metersPerPixel(m_shownCenter.latitude, m_zoom));
}

QString MapView::scaleText() const
{
    return m_scaleBar->text();
}

int MapView::scaleLength() const
{
    return m_scaleBar->length();
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_tiles.draw(p, rect(), m_shownCenter, m_zoom);
}

// --- annotations ------------------------------------------------------------

MapView::Entry* MapView::entryFor(MapAnnotation* annotation)
{
    // A linear search. The add methods refuse duplicates, so each pointer appears at most once.
    for (Entry& entry : m_entries) {
        if (entry.annotation == annotation)
            return &entry;
    }
    return nullptr;
}

const MapView::Entry* MapView::entryFor(MapAnnotation* annotation) const
{
    // Shares the lookup with the non-const overload and changes nothing.
    return const_cast<MapView*>(this)->entryFor(annotation);
}

void MapView::addAnnotation(MapAnnotation* annotation)
{
    // Ignores null annotations and ones already added.
    if (!annotation || entryFor(annotation))
        return;
    m_entries.push_back(Entry{annotation, nullptr});
    layoutAnnotations();
}

void MapView::addAnnotations(const QList<MapAnnotation*>& annotations)
{
    for (MapAnnotation* annotation : annotations) {
        if (annotation && !entryFor(annotation))
            m_entries.push_back(Entry{annotation, nullptr});
    }
    // Runs one layout after the whole batch.
    layoutAnnotations();
}

void MapView::removeAnnotation(MapAnnotation* annotation)
{
    removeAnnotations({annotation});
}

void MapView::removeAnnotations(const QList<MapAnnotation*>& annotations)
{
    for (MapAnnotation* annotation : annotations) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [annotation](const Entry& entry) { return entry.annotation == annotation; });
        // A pointer not in the list is skipped, so a second removal of the same annotation does
        // nothing.
        if (it == m_entries.end())
            continue;
        if (m_selected == annotation)
            m_selected = nullptr;
        // The view goes to its reuse queue before the entry is erased. The annotation itself stays
        // with its owner.
        recycle(*it);
        m_entries.erase(it);
    }
    // Hides the bubble if the removed annotation was the selected one.
    updateTitleBubble();
}

QList<MapAnnotation*> MapView::annotations() const
{
    QList<MapAnnotation*> list;
    for (const Entry& entry : m_entries)
        list << entry.annotation;
    return list;
}

MapAnnotationView* MapView::viewForAnnotation(MapAnnotation* annotation) const
{
    const Entry* entry = entryFor(annotation);
    return entry ? entry->view.data() : nullptr;
}

MapAnnotationView* MapView::dequeueReusableAnnotationView(const QString& identifier)
{
    // operator[] creates an empty queue for an unseen identifier.
    QList<QPointer<MapAnnotationView>>& queue = m_reuse[identifier];
    while (!queue.isEmpty()) {
        // Takes the most recently recycled view. Views deleted while queued have been nulled by
        // QPointer and are skipped.
        QPointer<MapAnnotationView> view = queue.takeLast();
        if (view) {
            view->prepareForReuse();
            return view;
        }
    }
    return nullptr;
}

bool MapView::isInSight(const MapAnnotation* annotation) const
{
    const QPointF point = pointForCoordinate(annotation->coordinate());
    // Grows the visible rect by kSightMargin on each side. A 400×300 map accepts points from
    // (−160, −160) to (559, 459).
    return rect().adjusted(-kSightMargin, -kSightMargin, kSightMargin, kSightMargin).contains(point.toPoint());
}

MapAnnotationView* MapView::makeView(Entry& entry)
{
    // An existing view is returned as is. With no delegate, no view can be made.
    if (entry.view || !m_delegate)
        return entry.view;
    MapAnnotationView* view = m_delegate->viewForAnnotation(this, entry.annotation);
    if (!view)
        return nullptr;
    // The entry may have gone while the delegate ran.
    Entry* still = entryFor(entry.annotation);
    if (!still)
        return nullptr;
    // The delegate may return a view still sitting in a queue. Taking it out of every queue keeps
    // it from being handed out twice.
    for (QList<QPointer<MapAnnotationView>>& queue : m_reuse)
        queue.removeAll(view);
    view->setParent(this);
    view->setAnnotation(still->annotation);
    view->setSelected(still->annotation == m_selected);
    view->installEventFilter(this);
    // Drops connections left from an earlier use, so a reused view calls viewTapped() once per
    // click.
    view->disconnect(this);
    connect(view, &QAbstractButton::clicked, this, [this, view] { viewTapped(view); });
    // Uses still rather than entry, because delegate calls may have reallocated m_entries.
    still->view = view;
    return view;
}

void MapView::recycle(Entry& entry)
{
    MapAnnotationView* view = entry.view;
    // Cleared first, so a second call on the same entry queues nothing.
    entry.view = nullptr;
    if (!view)
        return;
    view->hide();
    view->setSelected(false);
    view->setAnnotation(nullptr);
    // Queued under its own identifier. It stays a hidden child of the map until it is reused.
    m_reuse[view->reuseIdentifier()].append(view);
}

void MapView::placeView(MapAnnotationView* view, const MapCoordinate& coordinate)
{
    // Example: a 28×40 pin with offset (0, −20) at point (200, 100) gets its centre at (200, 80)
    // and its top-left corner at (186, 60).
    const QPointF point = pointForCoordinate(coordinate) + QPointF(view->centerOffset());
    view->move(int(std::lround(point.x() - view->width() / 2.0)), int(std::lround(point.y() - view->height() / 2.0)));
}

void MapView::layoutAnnotations()
{
    // Delegates may add or remove annotations while views are made.
    if (m_laying)
        return;
    // Held while views are made, so annotations a delegate adds or removes do not start a nested
    // pass over m_entries.
    m_laying = true;
    // Indexed, with size() reread on each pass, because delegate calls can grow or shrink the
    // vector.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        // The selected annotation keeps its view even when off screen.
        if (isInSight(entry.annotation) || entry.annotation == m_selected) {
            MapAnnotation* annotation = entry.annotation;
            MapAnnotationView* view = makeView(entry);
            // If the delegate moved or removed this entry, the index now names another annotation
            // and the entry is skipped.
            if (!view || i >= m_entries.size() || m_entries[i].annotation != annotation)
                continue;
            placeView(view, annotation->coordinate());
            view->show();
            // Later annotations lie above earlier ones.
            view->raise();
        } else {
            // Out of sight, the view returns to its reuse queue.
            recycle(entry);
        }
    }
    m_laying = false;
    // The selected view is raised after the pass so it lies above every other annotation.
    if (MapAnnotationView* selected = viewForAnnotation(m_selected))
        selected->raise();
    updateTitleBubble();
    // Keeps the scale bar above the annotation views.
    m_scaleBar->raise();
}

void MapView::updateTitleBubble()
{
    MapAnnotationView* view = viewForAnnotation(m_selected);
    // There is no bubble unless the selected annotation has a shown view that allows a callout and
    // a non-empty title.
    if (!view || !view->canShowCallout() || m_selected->title().isEmpty()) {
        m_titleBubble->hide();
        return;
    }
    m_titleBubble->setText(m_selected->title());
    m_titleBubble->adjustSize();
    // Centred over the view, with a 4 px gap above it.
    m_titleBubble->move(view->x() + (view->width() - m_titleBubble->width()) / 2, view->y() - m_titleBubble->height() - 4);
    m_titleBubble->show();
    m_titleBubble->raise();
}

// --- selection --------------------------------------------------------------

void MapView::selectAnnotation(MapAnnotation* annotation, bool)
{
    Entry* entry = entryFor(annotation);
    // Unknown annotations and a repeat selection of the current one are ignored.
    if (!entry || m_selected == annotation)
        return;
    MapAnnotation* previous = m_selected;
    // Looked up before m_selected changes, since afterwards the old view can only be found through
    // previous.
    MapAnnotationView* previousView = viewForAnnotation(previous);
    m_selected = annotation;
    // May make a view for an off-screen annotation. Later layout passes keep it, because it is
    // selected.
    MapAnnotationView* view = makeView(*entry);
    if (view) {
        placeView(view, annotation->coordinate());
        view->show();
        view->raise();
        view->setSelected(true);
    }
    if (previousView)
        previousView->setSelected(false);
    updateTitleBubble();
    if (view && m_delegate)
        m_delegate->didSelectAnnotationView(this, view);
    if (previousView && m_delegate)
        m_delegate->didDeselectAnnotationView(this, previousView);
}

void MapView::deselectAnnotation(MapAnnotation* annotation, bool)
{
    if (!annotation || m_selected != annotation)
        return;
    // Cleared first so updateTitleBubble() hides the bubble.
    m_selected = nullptr;
    MapAnnotationView* view = viewForAnnotation(annotation);
    if (view)
        view->setSelected(false);
    updateTitleBubble();
    if (view && m_delegate)
        m_delegate->didDeselectAnnotationView(this, view);
}

void MapView::viewTapped(MapAnnotationView* view)
{
    if (!view || !view->annotation())
        return;
    // A tap on a non-selectable view, such as a callout, clears the selection instead.
    if (view->isSelectable())
        selectAnnotation(view->annotation());
    else
        deselectAnnotation(m_selected);
}

void MapView::blankTapped(const QPointF& point)
{
    const MapCoordinate coordinate = coordinateForPoint(point);
    // A tap on the ground clears any selection before the delegate hears of the tap.
    deselectAnnotation(m_selected);
    if (m_delegate)
        m_delegate->onClickedMapBlank(this, coordinate);
}

// --- events -----------------------------------------------------------------

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the scale bar 10 px from the bottom-left corner after each resize.
    m_scaleBar->move(10, height() - m_scaleBar->height() - 10);
    layoutAnnotations();
}

void MapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutAnnotations();
    // Runs only on the first show, and only reaches a delegate set by then.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        if (m_delegate)
            m_delegate->mapViewDidFinishLoading(this);
    }
}

bool MapView::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // The running totalScaleFactor is measured from the zoom at the pinch's start. A
            // factor of 2 means one level in from there.
            if (pinch->state() == Qt::GestureStarted)
                m_pinchStartZoom = m_zoom;
            if (pinch->totalScaleFactor() > 0) {
                const double target = m_pinchStartZoom + std::log2(pinch->totalScaleFactor());
                // zoomBy() takes a change in zoom, so the target is measured from the current
                // zoom. The global centre point is mapped into widget coordinates for the anchor.
                zoomBy(target - m_zoom, mapFromGlobal(pinch->centerPoint()));
            }
            gestures->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // Turns the relative magnification step into levels. A value of 0.1 gives log2(1.1),
            // about 0.14 of a level.
            zoomBy(std::log2(1 + native->value()), native->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Only the left button starts a drag or a tap.
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = m_lastPoint = event->position();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPointF point = event->position();
    // Moves under 4 px in Manhattan distance from the press still count as a tap.
    if (!m_dragging && (point - m_pressPoint).manhattanLength() < kDragThreshold)
        return;
    m_dragging = true;
    // Pans by the step since the last move, not since the press, so the map stays under the
    // pointer.
    panBy(point - m_lastPoint);
    m_lastPoint = point;
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // A release without a drag is a tap on the ground. Taps on annotation views arrive through
    // their clicked signal instead.
    if (!m_dragging)
        blankTapped(event->position());
    m_dragging = false;
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const MapCoordinate coordinate = coordinateForPoint(event->position());
    // The coordinate was read before the zoom, so the delegate gets the point that was clicked.
    zoomBy(1, event->position());
    if (m_delegate)
        m_delegate->onDoubleClick(this, coordinate);
}

void MapView::wheelEvent(QWheelEvent* event)
{
    // One 120-unit notch is half a zoom level. High-resolution wheels send fractions of a notch.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        zoomBy(notches * 0.5, event->position());
    // Accepted even when there is no vertical delta, so the event does not go on to a parent.
    event->accept();
}

bool MapView::eventFilter(QObject* watched, QEvent* event)
{
    // A drag that starts on an annotation view pans the map instead of tapping it.
    auto* view = qobject_cast<MapAnnotationView*>(watched);
    // Handles only annotation views parented to this map. Other objects go to the base filter.
    if (!view || view->parent() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressedView = view;
            m_dragging = false;
            // Positions are mapped into map coordinates, so panBy() gets the same deltas as in
            // mouseMoveEvent().
            m_pressPoint = m_lastPoint = view->mapTo(this, mouse->position().toPoint());
        }
        // Returns false so the press still reaches the button, which shows as pressed.
        return false;
    }
    case QEvent::MouseMove: {
        if (m_pressedView != view)
            return false;
        const QPointF point = view->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (!m_dragging && (point - m_pressPoint).manhattanLength() < kDragThreshold)
            return false;
        m_dragging = true;
        // Clears the button's pressed state, so the later release cannot count as a click.
        view->setDown(false);
        panBy(point - m_lastPoint);
        m_lastPoint = point;
        // The move is consumed so the button does not see it.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool dragged = m_pressedView == view && m_dragging;
        m_pressedView = nullptr;
        m_dragging = false;
        if (dragged) {
            view->setDown(false);
            // The release is consumed, so a drag never ends in a clicked signal.
            return true;
        }
        // A plain release reaches the button, which emits clicked and so calls viewTapped().
        return false;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
