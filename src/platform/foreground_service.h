// The foreground-service facility of a phone: a service with a persistent
// notification (channel, title, text, buttons) that keeps the process alive,
// a task handler that the facility runs in the service's own worker, and a
// one-way text channel from that worker to the UI side. The desktop keeps
// only the running state and logs start and stop (DesktopForegroundService).
// Tests use a fake (tests/support/fake_foreground_service.h).
#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The notification channel and the notification's behaviour.
struct ForegroundNotificationSettings {
    QString channelId;
    QString channelName;
    QString channelDescription;
    int channelImportance = 2; // 0 to 5; 2 is low: no sound, no pop-up
    int priority = -1;         // -2 to 2
    bool enableVibration = false;
    bool playSound = false;
    bool showWhen = false;     // time stamp in the notification
    bool showBadge = false;    // badge on the app icon
    bool onlyAlertOnce = true; // updates do not alert again
    bool publicOnLockScreen = true;
    // Platforms other than the phone's.
    bool otherPlatformsShowNotification = false;
    bool otherPlatformsPlaySound = false;
};

// The service's task and its lifecycle switches.
struct ForegroundTaskSettings {
    int repeatIntervalMs = 15000;
    bool autoRunOnBoot = false;
    bool autoRunOnPackageReplaced = false;
    bool allowWakeLock = true;
    bool allowWifiLock = false;
    bool allowAutoRestart = true;
};

struct ForegroundNotificationButton {
    QString id;
    QString label;
};

// What the task handler may ask of the facility from the service's worker.
class ForegroundTaskContext {
public:
    virtual ~ForegroundTaskContext() = default;
    // Sends a text to the UI side's receivers.
    virtual void sendToMain(const QString &message) = 0;
    // Brings the application to the front and opens the route.
    virtual void launchApp(const QString &route) = 0;
};

// The service's task; the facility calls it in the service's own worker.
class ForegroundTaskHandler {
public:
    virtual ~ForegroundTaskHandler() = default;
    virtual void onStart(ForegroundTaskContext &context) = 0;
    virtual void onRepeatEvent(ForegroundTaskContext &context) = 0;
    virtual void onDestroy(ForegroundTaskContext &context) = 0;
    virtual void onReceiveData(ForegroundTaskContext &context, const QString &data) = 0;
    virtual void onNotificationDismissed(ForegroundTaskContext &context) = 0;
    virtual void onNotificationButtonPressed(ForegroundTaskContext &context, const QString &buttonId) = 0;
    virtual void onNotificationPressed(ForegroundTaskContext &context) = 0;
};

// The entry point the facility runs when the service starts: it gives the
// task handler to install.
using ForegroundTaskEntryPoint = std::function<std::unique_ptr<ForegroundTaskHandler>()>;

struct ForegroundServiceStart {
    int serviceId = 0;
    QString serviceType; // "location"
    QString title;
    QString text;
    QList<ForegroundNotificationButton> buttons;
    ForegroundTaskEntryPoint entryPoint;
};

class ForegroundService {
public:
    using MessageReceiver = std::function<void(const QString &message)>;

    virtual ~ForegroundService() = default;

    // Opens the channel for messages from the service's worker to the UI side.
    virtual void initCommunicationPort() = 0;
    // Gives the facility its settings; before the first start.
    virtual void init(const ForegroundNotificationSettings &notification,
                      const ForegroundTaskSettings &task) = 0;
    // Asked of the facility each time, never cached by callers.
    virtual QCoro::Task<bool> isRunning() = 0;
    // False when the facility refuses (not initialised, already started, or
    // refused by the system).
    virtual QCoro::Task<bool> start(ForegroundServiceStart request) = 0;
    virtual QCoro::Task<void> update(QString title, QString text) = 0;
    // Removes the notification.
    virtual QCoro::Task<void> stop() = 0;

    // A receiver of the worker's messages, on the UI thread; returns an id
    // for removeMessageReceiver.
    virtual int addMessageReceiver(MessageReceiver receiver) = 0;
    virtual void removeMessageReceiver(int id) = 0;

    // The process-wide facility: the desktop's unless a test replaced it.
    static ForegroundService &instance();
    // Replaces the process-wide facility (nullptr restores the desktop's).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(ForegroundService *service);
};

// The desktop: no notification, nothing kept alive beyond the running
// program. It keeps the running state, runs the task handler's start and
// destroy events, and logs start and stop.
class DesktopForegroundService final : public ForegroundService, private ForegroundTaskContext {
public:
    DesktopForegroundService();
    ~DesktopForegroundService() override;

    void initCommunicationPort() override;
    void init(const ForegroundNotificationSettings &notification,
              const ForegroundTaskSettings &task) override;
    QCoro::Task<bool> isRunning() override;
    QCoro::Task<bool> start(ForegroundServiceStart request) override;
    QCoro::Task<void> update(QString title, QString text) override;
    QCoro::Task<void> stop() override;
    int addMessageReceiver(MessageReceiver receiver) override;
    void removeMessageReceiver(int id) override;

private:
    void sendToMain(const QString &message) override;
    void launchApp(const QString &route) override;

    struct State;
    std::unique_ptr<State> m_state;
};
