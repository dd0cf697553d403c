// A LocationService for tests: the service switch, the permission answers
// (what a check gives and what each request gives), and the position or the
// failure of a request, or a request that never answers, and position
// streams whose fixes the test emits. It counts what was asked.
#pragma once

#include "core/cloud/async_completion.h"
#include "platform/location_service.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class FakeLocationService final : public LocationService {
public:
    bool enabled = true;
    LocationPermission permission = LocationPermission::always;
    // The answers of successive requests; the last one repeats. Empty: the
    // permission as it is.
    QList<LocationPermission> requestAnswers;
    // The fix a position request gives; none: it fails with positionError.
    std::optional<DevicePosition> position = DevicePosition{};
    QString positionError = QStringLiteral("no fix");
    // A position request waits until release() (or for ever).
    bool positionHangs = false;

    int permissionRequests = 0;
    int positionRequests = 0;

    static DevicePosition at(double latitude, double longitude)
    {
        DevicePosition fix;
        fix.latitude = latitude;
        fix.longitude = longitude;
        return fix;
    }

    QCoro::Task<bool> isLocationServiceEnabled() override { co_return enabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++permissionRequests;
        if (!requestAnswers.isEmpty()) {
            permission = requestAnswers.size() > 1 ? requestAnswers.takeFirst() : requestAnswers.first();
        }
        co_return permission;
    }
    QCoro::Task<DevicePosition> getCurrentPosition() override
    {
        ++positionRequests;
        if (positionHangs) {
            const std::shared_ptr<AsyncCompletion> released = m_released;
            co_await released->wait();
        }
        if (!position) {
            throw LocationServiceError(positionError.toStdString());
        }
        co_return *position;
    }
    // The stream most recently handed out (none once destroyed); a test
    // emits its fixes.
    std::unique_ptr<PositionStream> watchPositions() override
    {
        auto stream = std::make_unique<PositionStream>();
        lastStream = stream.get();
        ++streamsStarted;
        return stream;
    }
    QPointer<PositionStream> lastStream;
    int streamsStarted = 0;

    // Lets hanging requests answer.
    void release() { m_released->finish(); }

private:
    std::shared_ptr<AsyncCompletion> m_released = std::make_shared<AsyncCompletion>();
};
