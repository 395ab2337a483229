// The position module: the desktop's position source through Qt Positioning,
// behind PositionBackend. Loaded on first use.
#include "platform/location/PositionBackend.h"

#include <QGeoPositionInfoSource>
#include <QPointer>

namespace {

// Wraps one Qt position source; the QPointer goes null if Qt deletes that source, and every method
// then does nothing or returns an empty name or NoError.
class Source final : public PositionSource {
public:
    Source(QGeoPositionInfoSource* source, PositionHooks hooks) : m_source(source)
    {
        // The hooks are copied into the connections: a hook may drop this
        // source while it runs.
        m_updated = QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                                     [updated = std::move(hooks.updated)](const QGeoPositionInfo& info) {
                                         if (updated)
                                             updated(info.coordinate().latitude(), info.coordinate().longitude());
                                     });
        // Both connections use the Qt source as context, so they also end when it is destroyed.
        m_failed = QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                                    [failed = std::move(hooks.failed)] {
                                        if (failed)
                                            failed();
                                    });
    }

    // Disconnecting first means no hook runs once the wrapper is gone; deleteLater is used because
    // the Qt source may still be emitting the signal whose hook dropped this wrapper.
    ~Source() override
    {
        QObject::disconnect(m_updated);
        QObject::disconnect(m_failed);
        if (m_source)
            m_source->deleteLater();
    }

    void startUpdates() override
    {
        if (m_source)
            m_source->startUpdates();
    }
    void stopUpdates() override
    {
        if (m_source)
            m_source->stopUpdates();
    }
    QString name() const override { return m_source ? m_source->sourceName() : QString(); }
    int error() const override { return m_source ? int(m_source->error()) : int(QGeoPositionInfoSource::NoError); }

private:
    QPointer<QGeoPositionInfoSource> m_source;
    QMetaObject::Connection m_updated;
    QMetaObject::Connection m_failed;
};

class Backend final : public PositionBackend {
public:
    PositionSource* openDefaultSource(QObject* parent, PositionHooks hooks) override
    {
        return adoptSource(QGeoPositionInfoSource::createDefaultSource(parent), std::move(hooks));
    }

    PositionSource* adoptSource(QGeoPositionInfoSource* source, PositionHooks hooks) override
    {
        // A null source, as when createDefaultSource finds none, gives no wrapper, so the caller
        // sees no desktop source.
        return source ? new Source(source, std::move(hooks)) : nullptr;
    }
};

} // namespace

// C linkage keeps this name unmangled so the loader can find it by kGetPositionBackend; the static
// backend lives as long as the module.
extern "C" Q_DECL_EXPORT PositionBackend* heyuefang_position_backend()
{
    static Backend backend;
    return &backend;
}
