// The device's location facility: whether the location service is on, the
// location permission (read and request), and one current position. Phones
// answer through their platform; the desktop through QtPositioning, or a
// fixed position given as a setting, or a replayed NMEA file
// (desktop_location_service.h). Tests use a
// fake (tests/support/fake_location_service.h).
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

// The answers of a permission check or request.
enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

// One fix of the device.
struct DevicePosition {
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    // Metres per second; none when the device measured no speed.
    std::optional<double> speed;
    QDateTime timestamp;
    double accuracy = 0; // metres
};

// A position request that failed; what() is the facility's own text.
class LocationServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stream of fixes with high accuracy, as the device delivers them, on the
// thread that made it; it ends when destroyed. Distance filtering is the
// caller's (core/location/position_stream.h).
class PositionStream : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void positionUpdated(const DevicePosition &position);
    // The device cannot deliver positions; the text is the facility's own.
    void failed(const QString &error);
};

class LocationService {
public:
    virtual ~LocationService() = default;

    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    // Shows the system's permission dialog where there is one.
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // The current position with high accuracy; no time limit of its own.
    // Fails with LocationServiceError (or another error of the facility).
    virtual QCoro::Task<DevicePosition> getCurrentPosition() = 0;
    // Starts delivering fixes until the stream is destroyed.
    virtual std::unique_ptr<PositionStream> watchPositions() = 0;
};
