// The application's creation beneath the splash: the program's window
// (src/Main.qml) with its bootstrap, from the preparation's end until the
// login page shows, with the application made in parts (as the program makes
// it) and made whole in one block. Prints the longest time the UI thread went
// without turning its event loop (what a click on the splash waits for at
// worst), the whole creation's time, and the ratio of the longest blocks.
// The first run, which also loads what the process loads once (the style's
// controls, the fonts), is printed on its own.
#include "app/app_bootstrap.h"
#include "app/vantoro_app.h"

#include "core/cloud/backend_client_setup.h"
#include "core/diagnostics/debug_log.h"
#include "core/providers/provider_container.h"

#include "support/fake_credential_store.h"
#include "support/scoped_env.h"
#include "support/task_driver.h"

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

// The item of that name below `root`, through the items' children.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name) {
        return root;
    }
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

struct Run {
    qint64 longestBlockMs = 0;
    qint64 totalMs = 0;
    bool shown = false;
    // Where the longest block ended: the bootstrap ready, the parts made,
    // the routed pages there.
    QString longestAt;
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
    task_driver::runToEnd(initializeBackendClient(container, QUrl(QStringLiteral("http://127.0.0.1:1")),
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
    const auto stage = [&] {
        return QStringLiteral("ready %1, parts %2, pages %3, login %4")
            .arg(bootstrap->ready())
            .arg(bootstrap->app() ? bootstrap->app()->partsMade() : 0)
            .arg(findItem(window->contentItem(), QStringLiteral("routedPages")) != nullptr)
            .arg(findItem(window->contentItem(), QStringLiteral("emailField")) != nullptr);
    };
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (sinceTurn.elapsed() > run.longestBlockMs) {
            run.longestBlockMs = sinceTurn.elapsed();
            run.longestAt = stage();
        }
        sinceTurn.restart();
    });
    const auto loginShown = [&] {
        QQuickItem *field = findItem(window->contentItem(), QStringLiteral("emailField"));
        return field && field->isVisible();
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
    const Run first = runOnce(VantoroApp::Creation::inParts);
    std::printf(
        "first creation in the process, in parts: longest UI-thread block %lld ms (%s), login page after "
        "%lld ms\n",
        static_cast<long long>(first.longestBlockMs), qPrintable(first.longestAt),
        static_cast<long long>(first.totalMs));
    // The worst of five runs of each, one after the other.
    Run parts;
    Run whole;
    for (int i = 0; i < 5; ++i) {
        for (auto [creation, worst] : {std::pair{VantoroApp::Creation::inParts, &parts},
                                       std::pair{VantoroApp::Creation::whole, &whole}}) {
            const Run run = runOnce(creation);
            if (!run.shown) {
                std::fprintf(stderr, "the login page did not show\n");
                return 1;
            }
            if (run.longestBlockMs >= worst->longestBlockMs) {
                *worst = run;
            }
        }
    }
    for (auto [name, run] : {std::pair{"in parts", &parts}, std::pair{"whole   ", &whole}}) {
        std::printf("creation %s: longest UI-thread block %lld ms (%s), login page after %lld ms\n", name,
                    static_cast<long long>(run->longestBlockMs), qPrintable(run->longestAt),
                    static_cast<long long>(run->totalMs));
    }
    std::printf("longest block, in parts / whole: %.2f\n",
                whole.longestBlockMs > 0 ? double(parts.longestBlockMs) / double(whole.longestBlockMs) : 0.0);
    return 0;
}
