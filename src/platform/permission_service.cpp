// The process-wide permission facility and the desktop's answers.
#include "platform/permission_service.h"

namespace {
// Not owned; null selects the desktop object in instance().
PermissionService *g_permissions = nullptr;
} // namespace

PermissionService &PermissionService::instance()
{
    if (g_permissions) {
        return *g_permissions;
    }
    static DesktopPermissionService desktop;
    return desktop;
}

void PermissionService::setInstance(PermissionService *service)
{
    g_permissions = service;
}

// The argument is ignored, so even batteryExemption reads as granted.
QCoro::Task<PermissionStatus> DesktopPermissionService::status(DevicePermission)
{
    co_return PermissionStatus::granted;
}

// Same answer as status(), with no waiting, so a caller that checks, requests and checks again
// sees no change.
QCoro::Task<PermissionStatus> DesktopPermissionService::request(DevicePermission)
{
    co_return PermissionStatus::granted;
}
