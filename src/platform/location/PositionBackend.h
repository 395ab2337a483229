#pragma once
#include <QString>
#include <functional>

class QObject;
class QGeoPositionInfoSource;

// The seam between LocationService and the desktop's position source (Qt
// Positioning), which lives in a module of its own (libheyuefang_position)
// loaded with the first position asked for: no screen of the start needs
// one. Header only, Qt Core types only: the module links nothing of ours.
// QGeoPositionInfoSource is only named, for a source made outside the
// module (LocationService::setDesktopSourceFactory); the module alone looks
// inside it.

struct PositionHooks {
    // A position the source reports, on the UI thread; not checked for
    // validity (an unknown one comes as NaN).
    std::function<void(double latitude, double longitude)> updated;
    std::function<void()> failed;
};

class PositionSource {
public:
    // Drops the hooks at once; the source itself is deleted later, as it may
    // be the one reporting now.
    virtual ~PositionSource() = default;
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
    // The desktop plugin's name.
    virtual QString name() const = 0;
    // QGeoPositionInfoSource::Error, for the trace.
    virtual int error() const = 0;
};

class PositionBackend {
public:
    virtual ~PositionBackend() = default;
    // The desktop's default source, a child of parent; null when there is none.
    virtual PositionSource* openDefaultSource(QObject* parent, PositionHooks hooks) = 0;
    // Takes over a source made elsewhere (null: none).
    virtual PositionSource* adoptSource(QGeoPositionInfoSource* source, PositionHooks hooks) = 0;
};

// The module's one entry point, looked up by name; the backend lives as long
// as the module, which stays loaded for the run.
using GetPositionBackend = PositionBackend* (*)();
inline constexpr char kGetPositionBackend[] = "heyuefang_position_backend";
