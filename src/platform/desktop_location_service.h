// The location facility of the desktop, from the first source that exists:
// an NMEA file named by the setting VANTORO_NMEA_FILE, replayed at the pace
// of its time stamps by QtPositioning's NMEA source; a fixed position from
// the setting VANTORO_DEVICE_POSITION ("<latitude>,<longitude>" in degrees, a
// decimal point); the system's QtPositioning source. The settings come first
// because they are the user's explicit choice. Without any source the
// location service counts as off. The desktop has no runtime permission: it
// is always granted ("always").
#pragma once

#include "platform/location_service.h"

#include <QString>

#include <memory>
#include <optional>

class QGeoPositionInfoSource;

class DesktopLocationService final : public LocationService {
public:
    // Reads the setting now; the QtPositioning source is made on first use.
    DesktopLocationService();
    ~DesktopLocationService() override;

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<DevicePosition> getCurrentPosition() override;
    std::unique_ptr<PositionStream> watchPositions() override;

    // "<latitude>,<longitude>": both finite, latitude within ±90, longitude
    // within ±180; none otherwise.
    static std::optional<DevicePosition> parseFixedPosition(const QString &text);

private:
    // A new source over the NMEA file, or none without a readable one.
    std::unique_ptr<QGeoPositionInfoSource> makeNmeaSource() const;
    QGeoPositionInfoSource *source();

    std::optional<DevicePosition> m_fixed;
    QString m_nmeaFile;
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    bool m_sourceTried = false;
};
