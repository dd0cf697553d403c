// Keeps the recording of an adulticide route alive on a phone: a foreground
// service with a quiet, ongoing notification (the campaign's name and the
// number of recorded points) and a Stop button that ends the recording from
// the notification. The service records nothing: positions and writes stay
// on the UI side; its task only answers the button ("stop_tracking" to the
// UI side) and a tap (opens "/technician"). On the desktop the facility
// shows nothing (platform/foreground_service.h).
#pragma once

#include "l10n/generated/app_localizations.h"
#include "platform/foreground_service.h"

#include <QString>

#include <functional>

// The notification's texts in the language in use when they were made.
struct GpsNotificationTexts {
    QString channelName;
    QString channelDescription;
    QString title;
    QString stopLabel;
    std::function<QString(int count)> pointsRecorded;

    static GpsNotificationTexts from(const AppLocalizations &texts);
    // "<campaign name> • <points recorded>".
    QString status(const QString &campaignName, int count) const;
};

// Operations only; the facility is ForegroundService::instance().
class GpsForegroundService {
public:
    GpsForegroundService() = delete;

    static inline const QString channelId = QStringLiteral("vantoro_gps_tracking");
    static constexpr int serviceId = 3001;
    static inline const QString stopTrackingId = QStringLiteral("stop_tracking");
    static inline const QString tapRoute = QStringLiteral("/technician");

    // Starts the service with the campaign's name as its text; when it runs
    // already, sets the status for 0 points. A refusal of the facility is not
    // raised: the recording goes on without the service.
    static QCoro::Task<void> start(QString campaignName, GpsNotificationTexts texts);
    // The status for `count` points while the service runs; nothing otherwise.
    static QCoro::Task<void> updateStatus(QString campaignName, int count, GpsNotificationTexts texts);
    // Stops the service (its notification goes) while it runs.
    static QCoro::Task<void> stop();

    // The settings the facility is given once per run.
    static ForegroundNotificationSettings notificationSettings(const GpsNotificationTexts &texts);
    static ForegroundTaskSettings taskSettings();

    // Forgets the one-time set-up, for tests that each need a fresh run.
    static void resetInitializationForTests() { s_initialized = false; }

private:
    static void ensureInitialized(const GpsNotificationTexts &texts);
    static std::unique_ptr<ForegroundTaskHandler> startCallback();

    // Set at the first start of the run, on the UI thread; never cleared.
    static inline bool s_initialized = false;
};

// The service's task: keeps no state and never touches the database; the
// repeating event exists only to keep the task active.
class KeepAliveTaskHandler final : public ForegroundTaskHandler {
public:
    void onStart(ForegroundTaskContext &) override {}
    void onRepeatEvent(ForegroundTaskContext &) override {}
    void onDestroy(ForegroundTaskContext &) override {}
    void onReceiveData(ForegroundTaskContext &, const QString &) override {}
    void onNotificationDismissed(ForegroundTaskContext &) override {}
    void onNotificationButtonPressed(ForegroundTaskContext &context, const QString &buttonId) override;
    void onNotificationPressed(ForegroundTaskContext &context) override;
};
