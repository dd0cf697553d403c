// A PermissionService for tests: the state of each permission, the answers
// its requests give, a failure on demand, requests that wait until released,
// and the requests made in order.
// Installs itself as the process-wide facility for its lifetime.
#pragma once

#include "core/cloud/async_completion.h"
#include "platform/permission_service.h"

#include <QList>
#include <QMap>

#include <memory>

#include <stdexcept>

class FakePermissionService final : public PermissionService {
public:
    FakePermissionService() { PermissionService::setInstance(this); }
    ~FakePermissionService() override { PermissionService::setInstance(nullptr); }

    // The state read without asking; denied when not set.
    QMap<DevicePermission, PermissionStatus> states;
    // What a request answers (and then the state); the state when not set.
    QMap<DevicePermission, PermissionStatus> requestAnswers;
    // Reads and requests of these fail.
    QList<DevicePermission> failing;
    // Requests wait until release().
    bool hangRequests = false;
    // The permissions requested, in order.
    QList<DevicePermission> requests;

    void release() { m_released->finish(); }

    QCoro::Task<PermissionStatus> status(DevicePermission permission) override
    {
        if (failing.contains(permission)) {
            throw std::runtime_error("permission facility failed");
        }
        co_return states.value(permission, PermissionStatus::denied);
    }
    QCoro::Task<PermissionStatus> request(DevicePermission permission) override
    {
        requests.append(permission);
        if (hangRequests) {
            const std::shared_ptr<AsyncCompletion> released = m_released;
            co_await released->wait();
        }
        if (failing.contains(permission)) {
            throw std::runtime_error("permission facility failed");
        }
        if (requestAnswers.contains(permission)) {
            states.insert(permission, requestAnswers.value(permission));
        }
        co_return states.value(permission, PermissionStatus::denied);
    }

private:
    std::shared_ptr<AsyncCompletion> m_released = std::make_shared<AsyncCompletion>();
};
