/*
 * Runs the splash animation as one clock from 0 to 1, from which the logo and figure values are
 * computed. start() drives it with frame callbacks and an end timer, and whichever notices the end
 * first calls runToEnd(). skip() jumps to the end, while seek() stops the run and places the clock
 * by hand. The finished signal is sent once, when the clock is complete and setReady(true) has
 * arrived, in either order.
 */
#include "features/splash/presentation/screens/splash_controller.h"

#include "features/splash/presentation/widgets/splash_painter.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

SplashController::SplashController(QObject *parent) : QObject(parent), m_frames([this] { onFrame(); })
{
}

SplashController::~SplashController() = default;

void SplashController::setReady(bool ready)
{
    if (ready == m_ready) {
        return;
    }
    m_ready = ready;
    emit readyChanged();
    emit stateChanged();
    if (ready) {
        maybeFinish();
    }
}

void SplashController::setInstant(bool instant)
{
    if (instant != m_instant) {
        m_instant = instant;
        emit stateChanged();
    }
}

void SplashController::setReducedMotion(bool reducedMotion)
{
    if (reducedMotion != m_reducedMotion) {
        m_reducedMotion = reducedMotion;
        emit stateChanged();
    }
}

double SplashController::logoProgress() const
{
    // Rises from 0 at time 7.3 to 1 at 8.4; at 7.85 the value before easing is 0.5.
    return SplashEasing::easeOutCubic(std::clamp((time() - 7.3) / 1.1, 0.0, 1.0));
}

double SplashController::logoScale() const
{
    return 0.88 + 0.12 * logoProgress();
}

double SplashController::figureOpacity() const
{
    return SplashPainter(time()).figureOpacity();
}

QRectF SplashController::figureBounds(double width, double height) const
{
    return SplashPainter(time()).figureBounds(QSizeF(width, height));
}

double SplashController::logoSize(double width, double height)
{
    // A 400 by 800 window gives 0.26 * 400 = 104; a short side under about 346 stays at 90, one
    // over about 654 at 170.
    return std::clamp(0.26 * std::min(width, height), 90.0, 170.0);
}

void SplashController::start()
{
    if (running() || complete()) {
        return;
    }
    if (m_instant) {
        setClock(1);
        maybeFinish();
        return;
    }
    // Reduced motion skips ahead to its own start, but max() keeps a clock that is already further
    // on.
    const double from = m_reducedMotion ? std::max(m_clock, kReducedMotionStart) : m_clock;
    setClock(from);
    Clock &clock = Clock::instance();
    m_startMs = clock.nowMs();
    m_startClock = from;
    m_endTimer = clock.createTimer([this] { runToEnd(); });
    // Only the remaining share of the duration is run: from 0.75, a quarter of it. The minimum of
    // 1 keeps the length positive after rounding.
    m_lengthMs = std::max<qint64>(1, std::llround((1 - from) * kDurationMs));
    m_endTimer->start(m_lengthMs);
    m_frames.start();
}

void SplashController::onFrame()
{
    const qint64 elapsed = std::max<qint64>(0, Clock::instance().nowMs() - m_startMs);
    if (elapsed >= m_lengthMs) {
        runToEnd();
        return;
    }
    // Computed from the start time rather than added up per frame, so late or dropped frames do
    // not slow the animation.
    setClock(m_startClock + double(elapsed) / kDurationMs);
}

void SplashController::runToEnd()
{
    stopRunning();
    setClock(1);
    maybeFinish();
}

void SplashController::stopRunning()
{
    m_frames.stop();
    if (m_endTimer) {
        m_endTimer->stop();
    }
}

void SplashController::skip()
{
    if (complete()) {
        return;
    }
    runToEnd();
    maybeFinish();
}

void SplashController::seek(double time)
{
    stopRunning();
    setClock(std::clamp(time / 10, 0.0, 1.0));
    if (complete()) {
        maybeFinish();
    }
}

bool SplashController::skipRequested(const QStringList &arguments)
{
    return qgetenv("VANTORO_SKIP_SPLASH") == "1" || arguments.contains(QStringLiteral("--skip-splash"));
}

void SplashController::setClock(double clock)
{
    clock = std::clamp(clock, 0.0, 1.0);
    if (clock == m_clock) {
        return;
    }
    // Read before m_clock changes, so that stateChanged goes out only when completion flips, in
    // either direction.
    const bool wasComplete = complete();
    m_clock = clock;
    emit clockChanged();
    if (complete() != wasComplete) {
        emit stateChanged();
    }
}

void SplashController::maybeFinish()
{
    if (!m_finished && complete() && m_ready) {
        // Set before the signals, so a slot that calls back in, or a repeated call as in skip(),
        // cannot send finished twice.
        m_finished = true;
        emit stateChanged();
        emit finished();
    }
}
