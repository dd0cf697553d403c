// The position stream of a recording: the device's fixes with high accuracy,
// of which only those at least kDistanceFilterMeters from the last one
// delivered go on (the first always does). The filter is ours, so every
// device behaves alike.
#pragma once

#include "platform/location_service.h"

#include <QObject>

#include <memory>
#include <optional>

inline constexpr double kDistanceFilterMeters = 5;

class FilteredPositionStream : public QObject {
    Q_OBJECT

public:
    // Starts the device's stream now; it ends with this object.
    explicit FilteredPositionStream(LocationService &location, QObject *parent = nullptr);
    ~FilteredPositionStream() override;

signals:
    void positionUpdated(const DevicePosition &position);
    void failed(const QString &error);

private:
    void take(const DevicePosition &fix);

    std::unique_ptr<PositionStream> m_source;
    std::optional<DevicePosition> m_lastDelivered;
};
