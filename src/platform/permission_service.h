// The device's runtime permissions and the exemption from battery
// optimisation: each can be read without asking and requested (the system's
// dialog where there is one). Phones answer through their platform; the
// desktop has no prompts and holds every one of them
// (DesktopPermissionService). Tests use a fake
// (tests/support/fake_permission_service.h).
#pragma once

#include <QCoro/QCoroTask>

enum class DevicePermission { locationWhenInUse, locationAlways, notification, batteryExemption };

// The answers of a read or a request; only `granted` allows the use.
enum class PermissionStatus { granted, denied, permanentlyDenied, restricted, limited };

class PermissionService {
public:
    virtual ~PermissionService() = default;

    // The state as it is, without asking the user.
    virtual QCoro::Task<PermissionStatus> status(DevicePermission permission) = 0;
    // Asks the user unless the permission is held; the answer afterwards.
    virtual QCoro::Task<PermissionStatus> request(DevicePermission permission) = 0;

    // The process-wide facility: the desktop's unless a test replaced it.
    static PermissionService &instance();
    // Replaces the process-wide facility (nullptr restores the desktop's).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(PermissionService *service);
};

// The desktop: no runtime permissions, no battery optimisation, no prompts;
// every permission counts as granted.
class DesktopPermissionService final : public PermissionService {
public:
    QCoro::Task<PermissionStatus> status(DevicePermission permission) override;
    QCoro::Task<PermissionStatus> request(DevicePermission permission) override;
};
