// The notification's texts, the one-time set-up and the service's requests.
#include "core/location/gps_foreground_service.h"

#include <memory>

// Builds the notification's texts and settings, and starts, updates and stops the foreground
// service around a recording. The first start of a run also gives the facility its settings; later
// starts skip that step. Each operation asks the facility whether the service runs before acting,
// so an update or a stop without a running service does nothing. The facility is given
// startCallback to make the task's handler, which passes the Stop button's id to the UI side and
// leaves the stopping to it.
GpsNotificationTexts GpsNotificationTexts::from(const AppLocalizations &texts)
{
    // A catalogue of its own, so the count text keeps this language even
    // when the program's catalogue is swapped.
    std::shared_ptr<const AppLocalizations> language = createAppLocalizations(texts.localeName());
    if (!language) {
        // The count function below dereferences this pointer unchecked, so a locale without a
        // catalogue falls back to Italian.
        language = createAppLocalizations(QStringLiteral("it"));
    }
    return {texts.gpsChannelName(), texts.gpsChannelDescription(), texts.gpsNotificationTitle(),
            texts.gpsNotificationStop(),
            [language](int count) { return language->gpsPointsRecorded(count); }};
}

QString GpsNotificationTexts::status(const QString &campaignName, int count) const
{
    // With "Nord" and 12 the text is "Nord • " followed by the catalogue's wording for 12 points.
    // An unset function leaves that part empty, since calling an empty std::function throws.
    return campaignName + QStringLiteral(" \u2022 ") + (pointsRecorded ? pointsRecorded(count) : QString());
}

ForegroundNotificationSettings GpsForegroundService::notificationSettings(const GpsNotificationTexts &texts)
{
    ForegroundNotificationSettings settings;
    settings.channelId = channelId;
    settings.channelName = texts.channelName;
    settings.channelDescription = texts.channelDescription;
    settings.channelImportance = 2;
    settings.priority = -1;
    settings.enableVibration = false;
    settings.playSound = false;
    settings.showWhen = false;
    settings.showBadge = false;
    settings.onlyAlertOnce = true;
    settings.publicOnLockScreen = true;
    settings.otherPlatformsShowNotification = false;
    settings.otherPlatformsPlaySound = false;
    return settings;
}

ForegroundTaskSettings GpsForegroundService::taskSettings()
{
    ForegroundTaskSettings settings;
    settings.repeatIntervalMs = 15000;
    settings.autoRunOnBoot = false;
    settings.autoRunOnPackageReplaced = false;
    settings.allowWakeLock = true;
    settings.allowWifiLock = false;
    settings.allowAutoRestart = true;
    return settings;
}

void GpsForegroundService::ensureInitialized(const GpsNotificationTexts &texts)
{
    if (s_initialized) {
        return;
    }
    // The channel's name and description come from the first start's texts and are not set again
    // in this run; a later start in another language can change just the title, status and button.
    s_initialized = true;
    ForegroundService &facility = ForegroundService::instance();
    facility.initCommunicationPort();
    facility.init(notificationSettings(texts), taskSettings());
}

std::unique_ptr<ForegroundTaskHandler> GpsForegroundService::startCallback()
{
    return std::make_unique<KeepAliveTaskHandler>();
}

QCoro::Task<void> GpsForegroundService::start(QString campaignName, GpsNotificationTexts texts)
{
    ensureInitialized(texts);
    ForegroundService &facility = ForegroundService::instance();
    const bool running = co_await facility.isRunning();
    if (running) {
        // updateStatus asks isRunning again, so a service that stops between the two checks is
        // left alone rather than started.
        QCoro::Task<void> updating = updateStatus(campaignName, 0, texts);
        co_await std::move(updating);
        co_return;
    }
    ForegroundServiceStart request;
    request.serviceId = serviceId;
    request.serviceType = QStringLiteral("location");
    request.title = texts.title;
    request.text = campaignName;
    // The handler compares the pressed button's id with this same constant; a different id here
    // would make Stop do nothing.
    request.buttons = {{stopTrackingId, texts.stopLabel}};
    request.entryPoint = &GpsForegroundService::startCallback;
    // A refusal leaves the recording without the service.
    QCoro::Task<bool> starting = facility.start(std::move(request));
    co_await std::move(starting);
}

QCoro::Task<void> GpsForegroundService::updateStatus(QString campaignName, int count,
                                                     GpsNotificationTexts texts)
{
    ForegroundService &facility = ForegroundService::instance();
    const bool running = co_await facility.isRunning();
    if (!running) {
        co_return;
    }
    QCoro::Task<void> updating = facility.update(texts.title, texts.status(campaignName, count));
    co_await std::move(updating);
}

QCoro::Task<void> GpsForegroundService::stop()
{
    ForegroundService &facility = ForegroundService::instance();
    const bool running = co_await facility.isRunning();
    if (running) {
        co_await facility.stop();
    }
}

void KeepAliveTaskHandler::onNotificationButtonPressed(ForegroundTaskContext &context,
                                                       const QString &buttonId)
{
    if (buttonId == GpsForegroundService::stopTrackingId) {
        // This reports the press and no more: the service itself is stopped through
        // GpsForegroundService::stop().
        context.sendToMain(GpsForegroundService::stopTrackingId);
    }
}

void KeepAliveTaskHandler::onNotificationPressed(ForegroundTaskContext &context)
{
    context.launchApp(GpsForegroundService::tapRoute);
}
