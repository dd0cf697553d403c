// The device's permissions, the maker's autostart setting and the per-user
// onboarding flag.
#include "core/location/device_permissions_helper.h"

#include "platform/device_channel.h"
#include "platform/permission_service.h"
#include "platform/preferences.h"

#include <QDebug>

// Reads and requests the permissions behind background tracking, recognises the phone's maker and
// decides whether a user may skip the permissions wizard. Questions to the native side pass
// through callDevice, which turns the two device errors into no answer, so maker detection falls
// back to `other` and the autostart page counts as not opened. The wizard decision reads the
// user's stored flag first and the live permissions second, and stores the flag when those
// suffice.
QString aggressiveOemText(AggressiveOem oem)
{
    // Indexed by the enumerator's value, so this order has to follow the enum's: huawei is 3 and
    // gives "AggressiveOem.huawei". A maker added to the enum needs its name at the same position,
    // or the later names shift and the last index runs past the array.
    static const char *const names[] = {"xiaomi", "oppo",  "vivo",    "huawei",
                                        "asus",   "meizu", "oneplus", "other"};
    return QStringLiteral("AggressiveOem.") + QLatin1String(names[int(oem)]);
}

namespace {

// The channel's answer, or none when the build has no native side for the
// method or the native side failed; other errors go to the caller.
QCoro::Task<std::optional<QVariant>> callDevice(QString method)
{
    try {
        QVariant answer = co_await DeviceChannel::instance().invokeMethod(method);
        co_return answer;
    } catch (const DevicePlatformError &error) {
        qDebug().noquote() << QStringLiteral("[Dispositivo] %1 non riuscito: %2")
                                  .arg(method, QString::fromUtf8(error.what()));
    } catch (const DeviceNotImplementedError &) {
    }
    // Reached after either error. An empty optional differs from a present but invalid QVariant,
    // which the callers check for separately.
    co_return std::nullopt;
}

} // namespace

QCoro::Task<void> DevicePermissionsHelper::ensureNotificationPermission()
{
    PermissionService &permissions = PermissionService::instance();
    const PermissionStatus status = co_await permissions.status(DevicePermission::notification);
    if (status != PermissionStatus::granted) {
        co_await permissions.request(DevicePermission::notification);
    }
}

QCoro::Task<bool> DevicePermissionsHelper::ensureFineLocation()
{
    const PermissionStatus status =
        co_await PermissionService::instance().request(DevicePermission::locationWhenInUse);
    co_return status == PermissionStatus::granted;
}

QCoro::Task<bool> DevicePermissionsHelper::ensureBackgroundLocationAlways()
{
    const PermissionStatus status =
        co_await PermissionService::instance().request(DevicePermission::locationAlways);
    co_return status == PermissionStatus::granted;
}

// The notification permission and location always are left out, so the wizard can be skipped
// without them.
QCoro::Task<bool> DevicePermissionsHelper::hasAllCorePermissionsGranted()
{
    PermissionService &permissions = PermissionService::instance();
    const PermissionStatus location = co_await permissions.status(DevicePermission::locationWhenInUse);
    const PermissionStatus battery = co_await permissions.status(DevicePermission::batteryExemption);
    co_return location == PermissionStatus::granted &&battery == PermissionStatus::granted;
}

AggressiveOem DevicePermissionsHelper::oemFromManufacturer(const QString &manufacturer)
{
    // Two brands share another maker's entry: realme gives oppo and honor gives huawei. The
    // comparison is exact, so "Xiaomi" with a capital matches nothing and gives `other`.
    static const QList<std::pair<QString, AggressiveOem>> makers = {
        {QStringLiteral("xiaomi"), AggressiveOem::xiaomi},   {QStringLiteral("oppo"), AggressiveOem::oppo},
        {QStringLiteral("realme"), AggressiveOem::oppo},     {QStringLiteral("vivo"), AggressiveOem::vivo},
        {QStringLiteral("huawei"), AggressiveOem::huawei},   {QStringLiteral("honor"), AggressiveOem::huawei},
        {QStringLiteral("asus"), AggressiveOem::asus},       {QStringLiteral("meizu"), AggressiveOem::meizu},
        {QStringLiteral("oneplus"), AggressiveOem::oneplus},
    };
    for (const auto &[name, oem] : makers) {
        if (manufacturer == name) {
            return oem;
        }
    }
    return AggressiveOem::other;
}

QCoro::Task<AggressiveOem> DevicePermissionsHelper::detectOem()
{
    const std::optional<QVariant> answer = co_await callDevice(QStringLiteral("getManufacturer"));
    co_return answer && answer->isValid() ? oemFromManufacturer(answer->toString()) : AggressiveOem::other;
}

QCoro::Task<bool> DevicePermissionsHelper::openAutostartSettings()
{
    const std::optional<QVariant> answer = co_await callDevice(QStringLiteral("openAutostartSettings"));
    co_return answer && answer->isValid() && answer->toBool();
}

QString DevicePermissionsHelper::manualAutostartInstructions(const AppLocalizations &texts, AggressiveOem oem)
{
    switch (oem) {
    case AggressiveOem::xiaomi:
        return texts.autostartXiaomi();
    case AggressiveOem::oppo:
        return texts.autostartOppo();
    case AggressiveOem::vivo:
        return texts.autostartVivo();
    case AggressiveOem::huawei:
        return texts.autostartHuawei();
    case AggressiveOem::asus:
        return texts.autostartAsus();
    case AggressiveOem::meizu:
        return texts.autostartMeizu();
    case AggressiveOem::oneplus:
        return texts.autostartOneplus();
    case AggressiveOem::other:
        break;
    }
    // Serves `other` and a value outside the enum alike; without a default label the compiler can
    // point out a maker added to the enum but not handled here.
    return texts.autostartOther();
}

bool DevicePermissionsHelper::isOnboardingCompleted(const UserScope &scope)
{
    Preferences &preferences = Preferences::instance();
    // The device-wide flag of earlier versions decides nothing.
    if (preferences.getString(onboardingKey).has_value()) {
        preferences.remove(onboardingKey);
    }
    // The scoped key keeps the users of one phone apart; a user without a stored flag has not
    // completed the wizard.
    return preferences.getBool(scope.key(onboardingKey)).value_or(false);
}

void DevicePermissionsHelper::markOnboardingCompleted(const UserScope &scope)
{
    Preferences::instance().setBool(scope.key(onboardingKey), true);
}

QCoro::Task<bool> DevicePermissionsHelper::shouldSkipOnboarding(UserScope scope)
{
    if (isOnboardingCompleted(scope)) {
        co_return true;
    }
    const bool granted = co_await hasAllCorePermissionsGranted();
    if (granted) {
        // Once stored, the flag wins over the live state: with both permissions held now the
        // wizard is skipped, and it stays skipped on the next call even if location is revoked in
        // between.
        markOnboardingCompleted(scope);
    }
    co_return granted;
}
