// The root of the program under the provider container: runs the start-up
// preparation while the splash shows, then makes the routed application
// (VantoroApp) part by part, one part per turn of the event loop so that the
// splash answers a click or a key meanwhile, which the window mounts beneath
// the splash once it is whole, and follows the splash out: ready (the preparation has ended, whether or not
// it failed), fading (the splash has finished; it fades out over 450 ms and lets input through), removed (the
// splash is gone, 450 ms of the program's Clock after the fade began, or when the view's fade ends if that
// comes first). Each state is entered once, in this order.
//
// A failed preparation is printed as "[Avvio] preparazione non riuscita:
// <error>", a line break and the stack trace (the print reaches the
// diagnostic log under "app"); start-up goes on.
#pragma once

#include "app/vantoro_app.h"
#include "l10n/localizer.h"
#include "platform/clock.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AppBootstrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by main")
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool fading READ fading NOTIFY fadingChanged)
    Q_PROPERTY(bool removed READ removed NOTIFY removedChanged)
    Q_PROPERTY(VantoroApp *app READ app NOTIFY readyChanged)
    // The splash's texts, in the current language.
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    // Start the splash at its final frame (automated runs).
    Q_PROPERTY(bool skipSplash READ skipSplash CONSTANT)
    Q_PROPERTY(bool reducedMotion READ reducedMotion CONSTANT)

public:
    using Preparation = std::function<QCoro::Task<>()>;
    using AppFactory = std::function<std::unique_ptr<VantoroApp>()>;

    static constexpr int kFadeMs = 450;

    AppBootstrap(Preparation prepare, AppFactory makeApp, Localizer &localizer, bool skipSplash,
                 bool reducedMotion, QObject *parent = nullptr);
    ~AppBootstrap() override;

    // Starts the preparation (once).
    void start();

    bool ready() const { return m_ready; }
    bool fading() const { return m_fading; }
    bool removed() const { return m_removed; }
    VantoroApp *app() const { return m_app.get(); }
    LocalizedTexts *tr() const { return m_localizer.tr(); }
    bool skipSplash() const { return m_skipSplash; }
    bool reducedMotion() const { return m_reducedMotion; }

    // The splash's finish callback: starts the fade, which ends after kFadeMs
    // on the Clock.
    Q_INVOKABLE void splashFinished();
    // The fade's end: drops the splash.
    Q_INVOKABLE void fadeEnded();

    // Makes the application, then marks the bootstrap ready once its last
    // part is made (the preparation's end; public for the task that runs
    // it).
    void setReady();

signals:
    void readyChanged();
    void fadingChanged();
    void removedChanged();
    void languageChanged();

private:
    void createNextPart();

    Preparation m_prepare;
    AppFactory m_makeApp;
    Localizer &m_localizer;
    std::unique_ptr<VantoroApp> m_app;
    std::unique_ptr<ClockTimer> m_fadeTimer;
    // Lets the event loop turn between the application's parts.
    QTimer m_partTimer;
    bool m_started = false;
    bool m_creating = false;
    bool m_ready = false;
    bool m_fading = false;
    bool m_removed = false;
    bool m_skipSplash;
    bool m_reducedMotion;
};
