// Program entry: creates the application, opens the diagnostic log with its
// hooks, starts the start-up preparation and shows the root window, whose
// page the update overlay wraps.
#include "core/cloud/backend_client_setup.h"
#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/debug_log_hooks.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/localizer_binding.h"
#include "core/providers/provider_container.h"
#include "core/theme/app_theme.h"

#include "build_settings.h"
#include "features/update/presentation/widgets/app_update_view_model.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSysInfo>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantoro_UpdatePlugin)

namespace {

// The operating system's kind followed by its version text, or the kind alone
// when the version cannot be read.
QString platformDescription()
{
    const QString version = QSysInfo::prettyProductName();
    return version.isEmpty() ? QSysInfo::productType() : QSysInfo::productType() + QLatin1Char(' ') + version;
}

// The start-up preparation: the backend client from the build settings, with
// the session it kept, handed to supabaseClientProvider in the container. A
// failure is printed (and so logged) and start-up goes on.
QCoro::Task<> prepareApp(ProviderContainer &container)
{
    try {
        co_await prepareBackendClient(container);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Avvio] preparazione non riuscita: ") +
                                  UncaughtErrors::describe(std::current_exception()) + QLatin1Char('\n') +
                                  UncaughtErrors::currentStackTrace();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantoro"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantoro"));
    QGuiApplication::setApplicationVersion(BuildSettings::version());
    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppTheme::install();

    DebugLog &log = DebugLog::instance();
    log.init();
    installDebugLogHooks(log);
    log.add(QStringLiteral("avvio"), QStringLiteral("Vantoro %1 (build %2) su %3")
                                         .arg(BuildSettings::version())
                                         .arg(BuildSettings::buildNumber())
                                         .arg(platformDescription()));

    // Owns every service for the life of the process; disposed after the
    // event loop ends, which closes the database.
    ProviderContainer container;
    UncaughtErrors::runDetached(prepareApp(container));

    // The views' texts follow the language choice; the update overlay's view
    // model creates the self-updater (its first check runs at once).
    Localizer localizer;
    const LocalizerBinding localizerBinding(container, localizer);
    AppUpdateViewModel updateViewModel(container, localizer);

    QQmlApplicationEngine engine;
    installToolkitErrorHook(engine, log);
    // The QML modules of the libraries are compiled into the resources under ":/Vantoro/...".
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("updateViewModel"), QVariant::fromValue(&updateViewModel)}});
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Vantoro/Main.qml")));
    const int exitCode = app.exec();
    container.dispose();
    return exitCode;
}
