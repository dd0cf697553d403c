// A ForegroundService for tests: records the settings, the starts, updates
// and stops; runs the task handler like the facility (entry point at start,
// destroy at stop) and lets the test press the notification's buttons or tap
// it; the handler's messages reach the registered receivers. Installs itself
// as the process-wide facility for its lifetime.
#pragma once

#include "platform/foreground_service.h"

#include <QMap>
#include <QStringList>

#include <optional>

class FakeForegroundService final : public ForegroundService, private ForegroundTaskContext {
public:
    FakeForegroundService() { ForegroundService::setInstance(this); }
    ~FakeForegroundService() override { ForegroundService::setInstance(nullptr); }

    struct Update {
        QString title;
        QString text;
    };

    bool running = false;
    // The start requests the facility refuses.
    bool refuseStart = false;
    int portsOpened = 0;
    QList<ForegroundNotificationSettings> inits;
    std::optional<ForegroundTaskSettings> taskSettings;
    QList<ForegroundServiceStart> starts;
    QList<Update> updates;
    int stops = 0;
    QStringList launchedRoutes;
    // What the notification shows now.
    QString title;
    QString text;

    void initCommunicationPort() override { ++portsOpened; }
    void init(const ForegroundNotificationSettings &notification, const ForegroundTaskSettings &task) override
    {
        inits.append(notification);
        taskSettings = task;
    }
    QCoro::Task<bool> isRunning() override { co_return running; }
    QCoro::Task<bool> start(ForegroundServiceStart request) override
    {
        starts.append(request);
        if (refuseStart || running) {
            co_return false;
        }
        running = true;
        title = request.title;
        text = request.text;
        m_handler = request.entryPoint ? request.entryPoint() : nullptr;
        if (m_handler) {
            m_handler->onStart(*this);
        }
        co_return true;
    }
    QCoro::Task<void> update(QString newTitle, QString newText) override
    {
        updates.append({newTitle, newText});
        title = newTitle;
        text = newText;
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        ++stops;
        running = false;
        if (m_handler) {
            m_handler->onDestroy(*this);
            m_handler.reset();
        }
        co_return;
    }
    int addMessageReceiver(MessageReceiver receiver) override
    {
        m_receivers.insert(m_nextId, std::move(receiver));
        return m_nextId++;
    }
    void removeMessageReceiver(int id) override { m_receivers.remove(id); }

    // The user's actions on the notification, and the repeating event.
    void pressButton(const QString &id)
    {
        if (m_handler) {
            m_handler->onNotificationButtonPressed(*this, id);
        }
    }
    void tapNotification()
    {
        if (m_handler) {
            m_handler->onNotificationPressed(*this);
        }
    }
    void repeat()
    {
        if (m_handler) {
            m_handler->onRepeatEvent(*this);
        }
    }

private:
    void sendToMain(const QString &message) override
    {
        const auto receivers = m_receivers;
        for (const MessageReceiver &receiver : receivers) {
            receiver(message);
        }
    }
    void launchApp(const QString &route) override { launchedRoutes.append(route); }

    std::unique_ptr<ForegroundTaskHandler> m_handler;
    QMap<int, MessageReceiver> m_receivers;
    int m_nextId = 1;
};
