#include "features/splash/presentation/screens/splash_controller.h"

#include "features/splash/presentation/widgets/splash_painter.h"

#include <QStringList>

#include <algorithm>

SplashController::SplashController(QObject *parent) : QObject(parent)
{
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setClock(value.toDouble()); });
    connect(&m_animation, &QAbstractAnimation::finished, this, [this] {
        setClock(1);
        maybeFinish();
    });
}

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
    const double from = m_reducedMotion ? std::max(m_clock, kReducedMotionStart) : m_clock;
    setClock(from);
    m_animation.setStartValue(from);
    m_animation.setDuration(std::max(1, int((1 - from) * kDurationMs)));
    m_animation.start();
}

void SplashController::skip()
{
    if (complete()) {
        return;
    }
    // Stopping does not emit finished(); the clock completes here instead.
    m_animation.stop();
    setClock(1);
    maybeFinish();
    maybeFinish();
}

void SplashController::seek(double time)
{
    m_animation.stop();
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
        m_finished = true;
        emit stateChanged();
        emit finished();
    }
}
