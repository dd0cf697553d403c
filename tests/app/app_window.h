// The program's window (src/Main.qml) for the window tests of the routed
// application: a scratch home (documents, settings, no update checks), a
// backend client whose address nothing answers, the bootstrap of the real
// VantoroApp, made in parts as the program makes it, and the window it
// loads, shown once the splash has gone. A test prepares its data between
// prepare() and show(). Each test binary includes this header once: it
// imports the program's QML modules.
#pragma once

#include "app/app_bootstrap.h"
#include "app/vantoro_app.h"

#include "core/cloud/backend_client_setup.h"
#include "core/diagnostics/debug_log.h"
#include "core/tour/tour_auto_start.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/render_support.h"
#include "support/scoped_env.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vantoro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_CampaignsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SplashPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)

class AppWindow {
public:
    // The scratch home and the backend client, in the Italian of the tests.
    void prepare()
    {
        ASSERT_TRUE(home.isValid());
        env.set("HOME", home.path().toUtf8());
        env.set("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        env.set("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        env.set("VANTORO_UPDATE_BASE_URL", "");
        localizer.setLocale(QStringLiteral("it"));
        // These windows are not about the guided tour: it counts as offered
        // in this run already, so a first sign-in does not start it.
        TourAutoStart::markStarted();
        awaitTask(initializeBackendClient(container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                          QStringLiteral("key"), credentials));
    }

    // Loads the window at `size`, starts the bootstrap and waits until the
    // splash has gone.
    void show(QSize size = QSize(1280, 800))
    {
        bootstrap = std::make_unique<AppBootstrap>(
            [] { return noPreparation(); },
            [this] {
                return std::make_unique<VantoroApp>(container, localizer, log, VantoroApp::Creation::inParts);
            },
            localizer, true, false);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({{QStringLiteral("bootstrap"), QVariant::fromValue(bootstrap.get())}});
        engine->load(QUrl::fromLocalFile(QStringLiteral(VANTORO_MAIN_QML)));
        ASSERT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        render_support::resize(window, size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        bootstrap->start();
        // Started complete, the splash finishes at once, fades and goes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bootstrap->removed(); }, 5000));
    }

    // The window goes before the application, the container last.
    void close()
    {
        engine.reset();
        bootstrap.reset();
        container.dispose();
    }

    ScopedEnv env;
    QTemporaryDir home;
    FakeCredentialStore credentials;
    ProviderContainer container;
    Localizer localizer;
    DebugLog log;
    std::unique_ptr<AppBootstrap> bootstrap;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

private:
    static QCoro::Task<> noPreparation() { co_return; }
};
