// The state of the splash view (SplashScreen.qml): the scene clock that runs
// once from 0 to 1 over 10 seconds (scene time t = clock × 10 s), skipping to
// the end, reduced motion, and the one call of `finished` once the scene is
// complete and the program behind it is ready. It also derives what the view
// lays over the painted scene at the current time: the logo's opacity, scale
// and size, the figure layer's opacity, the waiting bar and the skip hint.
//
// The scene time follows the program's Clock (Clock::instance()): frames
// come from an animation that the window's animation driver ticks at the
// display's rate, and each frame reads the Clock, so slow or missed frames
// never stretch the scene; a timer of the Clock completes it at its end even
// when no frame comes.
#pragma once

#include "platform/clock.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The program behind the splash is prepared (set by the host).
    Q_PROPERTY(bool ready READ ready WRITE setReady NOTIFY readyChanged)
    // Start at the final frame (automated runs); set before start().
    Q_PROPERTY(bool instant READ instant WRITE setInstant NOTIFY stateChanged)
    // The platform asks for reduced motion: start at t = 8.4 s.
    Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY stateChanged)
    Q_PROPERTY(double clock READ clock NOTIFY clockChanged)
    Q_PROPERTY(double time READ time NOTIFY clockChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY stateChanged)
    Q_PROPERTY(bool hasFinished READ hasFinished NOTIFY stateChanged)
    Q_PROPERTY(bool waitingBarShown READ waitingBarShown NOTIFY stateChanged)
    Q_PROPERTY(bool skipHintShown READ skipHintShown NOTIFY stateChanged)
    Q_PROPERTY(double logoProgress READ logoProgress NOTIFY clockChanged)
    Q_PROPERTY(double logoScale READ logoScale NOTIFY clockChanged)
    Q_PROPERTY(double figureOpacity READ figureOpacity NOTIFY clockChanged)

public:
    static constexpr int kDurationMs = 10'000;
    static constexpr double kReducedMotionStart = 0.84;

    explicit SplashController(QObject *parent = nullptr);
    ~SplashController() override;

    bool ready() const { return m_ready; }
    void setReady(bool ready);
    bool instant() const { return m_instant; }
    void setInstant(bool instant);
    bool reducedMotion() const { return m_reducedMotion; }
    void setReducedMotion(bool reducedMotion);

    double clock() const { return m_clock; }
    double time() const { return m_clock * 10; }
    bool complete() const { return m_clock >= 1; }
    bool hasFinished() const { return m_finished; }
    bool running() const { return m_frames.state() == QAbstractAnimation::Running; }
    bool waitingBarShown() const { return complete() && !m_ready; }
    bool skipHintShown() const { return !complete(); }
    // e = ease-out-cubic(clamp((t − 7.3) / 1.1)): the logo layer's opacity;
    // the layer shows while it is above 0.
    double logoProgress() const;
    // 0.88 + 0.12 e.
    double logoScale() const;
    double figureOpacity() const;
    // Where the figure layer paints in an area of that size at this time.
    Q_INVOKABLE QRectF figureBounds(double width, double height) const;
    // clamp(0.26 × the shorter side, 90, 170).
    Q_INVOKABLE static double logoSize(double width, double height);

    // Starts the clock when the view first resolves its surroundings; a
    // clock already running or complete is left alone.
    Q_INVOKABLE void start();
    // Jumps to the end of the scene; a complete clock ignores it.
    Q_INVOKABLE void skip();
    // Stops the clock at scene time t (still pictures in tests).
    Q_INVOKABLE void seek(double time);

    // Whether automated runs asked to skip the intro: the environment
    // variable VANTORO_SKIP_SPLASH set to 1 or the argument "--skip-splash".
    static bool skipRequested(const QStringList &arguments);

signals:
    void readyChanged();
    void stateChanged();
    void clockChanged();
    // Called exactly once, when the scene is complete and ready is true.
    void finished();

private:
    // Calls back on every frame of the animation driver until stopped.
    class FrameTicker : public QAbstractAnimation {
    public:
        explicit FrameTicker(std::function<void()> onFrame) : m_onFrame(std::move(onFrame)) {}
        int duration() const override { return -1; }

    protected:
        void updateCurrentTime(int) override { m_onFrame(); }

    private:
        std::function<void()> m_onFrame;
    };

    // The clock at this moment of the Clock, while it runs.
    void onFrame();
    // Stops the clock at its end and finishes when ready.
    void runToEnd();
    void stopRunning();
    void setClock(double clock);
    void maybeFinish();

    FrameTicker m_frames;
    std::unique_ptr<ClockTimer> m_endTimer;
    // When the clock started on the Clock (ms since the epoch), and from
    // which value.
    qint64 m_startMs = 0;
    double m_startClock = 0;
    // How long the rest of the scene takes from there.
    qint64 m_lengthMs = 0;
    double m_clock = 0;
    bool m_ready = false;
    bool m_instant = false;
    bool m_reducedMotion = false;
    bool m_finished = false;
};
