// The process-wide foreground-service facility and the desktop's, which
// shows nothing and keeps nothing alive.
#include "platform/foreground_service.h"

#include <QDebug>
#include <QMap>

namespace {
// Not owned; while it is null, instance() falls back to its own desktop object.
ForegroundService *g_service = nullptr;
} // namespace

ForegroundService &ForegroundService::instance()
{
    if (g_service) {
        return *g_service;
    }
    // Built on the first call that finds no replacement, then kept, so its state survives a later
    // setInstance() and back.
    static DesktopForegroundService desktop;
    return desktop;
}

void ForegroundService::setInstance(ForegroundService *service)
{
    g_service = service;
}

struct DesktopForegroundService::State {
    bool initialised = false;
    bool running = false;
    // Null when not running, and also when the start request had no entry point or that gave no
    // handler.
    std::unique_ptr<ForegroundTaskHandler> handler;
    QMap<int, MessageReceiver> receivers;
    int nextReceiverId = 1;
};

DesktopForegroundService::DesktopForegroundService() : m_state(std::make_unique<State>()) {}

DesktopForegroundService::~DesktopForegroundService() = default;

void DesktopForegroundService::initCommunicationPort() {}

void DesktopForegroundService::init(const ForegroundNotificationSettings &, const ForegroundTaskSettings &)
{
    m_state->initialised = true;
}

QCoro::Task<bool> DesktopForegroundService::isRunning()
{
    co_return m_state->running;
}

QCoro::Task<bool> DesktopForegroundService::start(ForegroundServiceStart request)
{
    // A refused start leaves the current handler untouched, and its own entry point is not run.
    if (!m_state->initialised || m_state->running) {
        co_return false;
    }
    // Set before onStart(), so a start() made from inside the handler is refused instead of
    // replacing the handler in mid-call.
    m_state->running = true;
    qDebug().noquote() << QStringLiteral(
                              "[GPS] servizio in primo piano avviato (desktop, senza notifica): %1")
                              .arg(request.text);
    if (request.entryPoint) {
        m_state->handler = request.entryPoint();
        if (m_state->handler) {
            m_state->handler->onStart(*this);
        }
    }
    co_return true;
}

QCoro::Task<void> DesktopForegroundService::update(QString, QString)
{
    co_return;
}

QCoro::Task<void> DesktopForegroundService::stop()
{
    if (!m_state->running) {
        co_return;
    }
    // Cleared before onDestroy(), so a nested stop() returns at the check above and the handler is
    // not destroyed twice.
    m_state->running = false;
    if (m_state->handler) {
        m_state->handler->onDestroy(*this);
        m_state->handler.reset();
    }
    qDebug().noquote() << QStringLiteral("[GPS] servizio in primo piano fermato (desktop)");
}

int DesktopForegroundService::addMessageReceiver(MessageReceiver receiver)
{
    // Ids are not reused: after 1 and 2, removing 1 still makes the next one 3, so a stale id
    // cannot remove a newer receiver.
    const int id = m_state->nextReceiverId++;
    m_state->receivers.insert(id, std::move(receiver));
    return id;
}

void DesktopForegroundService::removeMessageReceiver(int id)
{
    m_state->receivers.remove(id);
}

void DesktopForegroundService::sendToMain(const QString &message)
{
    // Iterates over a copy, because a receiver may add or remove receivers while it runs. Such
    // changes count from the next message; one removed during the loop still gets this one. Order
    // follows the ids, so the earliest registered is called first.
    const auto receivers = m_state->receivers;
    for (const MessageReceiver &receiver : receivers) {
        receiver(message);
    }
}

void DesktopForegroundService::launchApp(const QString &) {}
