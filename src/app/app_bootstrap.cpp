#include "app/app_bootstrap.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QDebug>
#include <QPointer>

namespace {

QCoro::Task<> runPreparation(QPointer<AppBootstrap> bootstrap, AppBootstrap::Preparation prepare)
{
    std::exception_ptr failure;
    QString stack;
    try {
        co_await prepare();
    } catch (...) {
        failure = std::current_exception();
        stack = UncaughtErrors::currentStackTrace();
    }
    if (failure) {
        qDebug().noquote() << QStringLiteral("[Avvio] preparazione non riuscita: ") +
                                  UncaughtErrors::describe(failure) + QLatin1Char('\n') + stack;
    }
    // Only a bootstrap that is still there becomes ready.
    if (bootstrap) {
        bootstrap->setReady();
    }
}

} // namespace

AppBootstrap::AppBootstrap(Preparation prepare, AppFactory makeApp, Localizer &localizer, bool skipSplash,
                           bool reducedMotion, QObject *parent)
    : QObject(parent),
      m_prepare(std::move(prepare)),
      m_makeApp(std::move(makeApp)),
      m_localizer(localizer),
      m_skipSplash(skipSplash),
      m_reducedMotion(reducedMotion)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &AppBootstrap::languageChanged);
    // A timer of no time fires once the events that came meanwhile (a
    // click, a key, a frame of the splash) have been handled.
    m_partTimer.setSingleShot(true);
    m_partTimer.setInterval(0);
    connect(&m_partTimer, &QTimer::timeout, this, &AppBootstrap::createNextPart);
}

AppBootstrap::~AppBootstrap() = default;

void AppBootstrap::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    UncaughtErrors::runDetached(runPreparation(QPointer<AppBootstrap>(this), m_prepare));
}

void AppBootstrap::setReady()
{
    if (m_ready || m_creating) {
        return;
    }
    m_creating = true;
    m_app = m_makeApp();
    createNextPart();
}

void AppBootstrap::createNextPart()
{
    if (m_app && !m_app->complete()) {
        m_app->createNextPart();
        if (!m_app->complete()) {
            m_partTimer.start();
            return;
        }
    }
    m_ready = true;
    emit readyChanged();
}

void AppBootstrap::splashFinished()
{
    if (m_ready && !m_fading) {
        m_fading = true;
        // The view's animation may run slower than time on a loaded machine;
        // the splash goes when the fade's time is up.
        m_fadeTimer = Clock::instance().createTimer([this] { fadeEnded(); });
        m_fadeTimer->start(kFadeMs);
        emit fadingChanged();
    }
}

void AppBootstrap::fadeEnded()
{
    if (m_fading && !m_removed) {
        m_removed = true;
        emit removedChanged();
    }
}
