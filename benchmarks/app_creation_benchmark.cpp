// The application's creation beneath the splash: the program's window
// (src/Main.qml) with its bootstrap, from the preparation's end until the
// login page shows, with the application made in parts (as the program makes
// it) and made whole in one block. Prints the longest time the UI thread went
// without turning its event loop (what a click on the splash waits for at
// worst), the whole creation's time, and the ratio of the longest blocks.
// The first run warms the QML type cache and is not counted.
#include "app/app_bootstrap.h"
#include "app/vantoro_app.h"

#include "core/cloud/backend_client_setup.h"
#include "core/diagnostics/debug_log.h"
#include "core/providers/provider_container.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Vantoro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SplashPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)

namespace {

QCoro::Task<> noPreparation()
{
    co_return;
}

struct Run {
    qint64 longestBlockMs = 0;
    qint64 totalMs = 0;
    bool shown = false;
};

Run runOnce(VantoroApp::Creation creation)
{
    QTemporaryDir home;
    ScopedEnv env;
    env.set("HOME", home.path().toUtf8());
    env.set("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    env.set("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    env.set("VANTORO_UPDATE_BASE_URL", "");
    FakeCredentialStore credentials;
    ProviderContainer container;
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    DebugLog log;
    awaitTask(initializeBackendClient(container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                      QStringLiteral("key"), credentials));
    auto bootstrap = std::make_unique<AppBootstrap>(
        [] { return noPreparation(); },
        [&] { return std::make_unique<VantoroApp>(container, localizer, log, creation); }, localizer, false,
        false);
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setInitialProperties({{QStringLiteral("bootstrap"), QVariant::fromValue(bootstrap.get())}});
    engine->load(QUrl::fromLocalFile(QStringLiteral(VANTORO_MAIN_QML)));
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    Run run;
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        return run;
    }
    QElapsedTimer total;
    QElapsedTimer sinceTurn;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        run.longestBlockMs = std::max(run.longestBlockMs, sinceTurn.elapsed());
        sinceTurn.restart();
    });
    const auto loginShown = [&] {
        const QList<QQuickItem *> items = window->contentItem()->findChildren<QQuickItem *>();
        return std::any_of(items.begin(), items.end(), [](QQuickItem *item) {
            return item->objectName() == QLatin1String("emailField") && item->isVisible();
        });
    };
    total.start();
    sinceTurn.start();
    turn.start();
    bootstrap->start();
    run.shown = QTest::qWaitFor(loginShown, 30000);
    run.longestBlockMs = std::max(run.longestBlockMs, sinceTurn.elapsed());
    run.totalMs = total.elapsed();
    turn.stop();
    engine.reset();
    bootstrap.reset();
    container.dispose();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    runOnce(VantoroApp::Creation::whole);
    const Run parts = runOnce(VantoroApp::Creation::inParts);
    const Run whole = runOnce(VantoroApp::Creation::whole);
    if (!parts.shown || !whole.shown) {
        std::fprintf(stderr, "the login page did not show\n");
        return 1;
    }
    std::printf("creation in parts: longest UI-thread block %lld ms, login page after %lld ms\n",
                static_cast<long long>(parts.longestBlockMs), static_cast<long long>(parts.totalMs));
    std::printf("creation whole:    longest UI-thread block %lld ms, login page after %lld ms\n",
                static_cast<long long>(whole.longestBlockMs), static_cast<long long>(whole.totalMs));
    std::printf("longest block, in parts / whole: %.2f\n",
                whole.longestBlockMs > 0 ? double(parts.longestBlockMs) / double(whole.longestBlockMs) : 0.0);
    return 0;
}
