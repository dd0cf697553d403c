// What a phone needs for continuous GPS tracking in the background: the
// location and notification permissions, the exemption from battery
// optimisation, the maker's autostart setting (through the device channel),
// and the per-user flag that the technician went through the permissions
// wizard. Operations only, over the process-wide facilities
// (PermissionService, DeviceChannel, Preferences).
#pragma once

#include "core/session/user_scope.h"
#include "l10n/generated/app_localizations.h"

#include <QString>

#include <QCoro/QCoroTask>

// Makers whose systems stop background apps, in this order.
enum class AggressiveOem { xiaomi, oppo, vivo, huawei, asus, meizu, oneplus, other };

// "AggressiveOem.<name>".
QString aggressiveOemText(AggressiveOem oem);

class DevicePermissionsHelper {
public:
    DevicePermissionsHelper() = delete;

    // The per-user preference's name, and the device-wide key of earlier
    // versions, which is removed whenever it is found and never read.
    static inline const QString onboardingKey = QStringLiteral("permissions_onboarding_completed");

    // Asks for the notification permission unless it is granted.
    static QCoro::Task<void> ensureNotificationPermission();
    // Requests location while in use; true when granted.
    static QCoro::Task<bool> ensureFineLocation();
    // Requests location always; true when granted.
    static QCoro::Task<bool> ensureBackgroundLocationAlways();
    // Location while in use held and the battery exemption held, both read
    // without asking (both always asked).
    static QCoro::Task<bool> hasAllCorePermissionsGranted();
    // The maker, from the device channel's "getManufacturer" (exact
    // lower-case names); `other` without a native side or on its error.
    static QCoro::Task<AggressiveOem> detectOem();
    // Whether the channel's "openAutostartSettings" opened a settings page;
    // false without a native side or on its error.
    static QCoro::Task<bool> openAutostartSettings();
    static QString manualAutostartInstructions(const AppLocalizations &texts, AggressiveOem oem);

    static bool isOnboardingCompleted(const UserScope &scope);
    static void markOnboardingCompleted(const UserScope &scope);
    // Completed, or every core permission held (then marked completed).
    static QCoro::Task<bool> shouldSkipOnboarding(UserScope scope);

    // The maker for a manufacturer's name as the channel gives it.
    static AggressiveOem oemFromManufacturer(const QString &manufacturer);
};
