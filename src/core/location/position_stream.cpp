// The 5-metre filter over the device's fixes.
#include "core/location/position_stream.h"

#include "core/utils/geo_distance.h"

// Passes the device's fixes on after a distance check, while failures go through unfiltered.
FilteredPositionStream::FilteredPositionStream(LocationService &location, QObject *parent)
    : QObject(parent), m_source(location.watchPositions())
{
    connect(m_source.get(), &PositionStream::positionUpdated, this, &FilteredPositionStream::take);
    connect(m_source.get(), &PositionStream::failed, this, &FilteredPositionStream::failed);
}

FilteredPositionStream::~FilteredPositionStream() = default;

void FilteredPositionStream::take(const DevicePosition &fix)
{
    // Measured from the last delivered fix, not the last received: walking straight in 2 m steps,
    // the fixes at 2 m and 4 m are dropped and the one at 6 m goes on. Exactly 5 m passes.
    if (m_lastDelivered && haversineMeters(GeoPoint{m_lastDelivered->latitude, m_lastDelivered->longitude},
                                           GeoPoint{fix.latitude, fix.longitude}) < kDistanceFilterMeters) {
        return;
    }
    m_lastDelivered = fix;
    emit positionUpdated(fix);
}
