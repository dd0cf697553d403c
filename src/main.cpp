// Program entry, in this order: the local time zone pinned (before any
// thread starts or any date-time is converted); the toolkit; the
// uncaught-error hook that shows a refused write of a read-only company as a
// snack bar; the about-box notices; the diagnostic log and its hooks; the
// start line; the lifecycle lines; then the window with the bootstrap, which
// prepares the program under the splash and mounts the routed application.
#include "app/app_bootstrap.h"
#include "app/start_up.h"
#include "app/ui_probe.h"
#include "app/vantoro_app.h"
#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/debug_log_hooks.h"
#include "core/i18n/localizer_binding.h"
#include "core/i18n/qt_translations.h"
#include "core/pdf/pdf_fonts.h"
#include "core/providers/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/utils/local_time_zone.h"
#include "features/splash/presentation/screens/splash_controller.h"
#include "platform/qr_scanner.h"

#include "build_settings.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vantoro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SplashPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    // A widgets application: the system's print dialog is a widget.
    QApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantoro"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantoro"));
    QGuiApplication::setApplicationVersion(BuildSettings::version());
    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppTheme::install();
    // The camera of the QR sheet is looked for now, off the UI thread.
    startCameraProbe();

    // The views' texts; the error hook words its snack bar in their language.
    Localizer localizer;
    // Qt's own texts (its dialogs' buttons) follow the views' language.
    const QtTranslations qtTranslations(localizer);
    installReadOnlyErrorHook([&localizer]() -> const AppLocalizations & { return localizer.catalogue(); });

    registerDataLicenses();
    registerFontLicenses();

    DebugLog &log = DebugLog::instance();
    log.init();
    installDebugLogHooks(log);
    log.add(QStringLiteral("avvio"),
            startLine(BuildSettings::version(), BuildSettings::buildNumber(), platformDescription()));
    const AppLifecycleLog lifecycle(log);

    // Owns every service for the life of the process; disposed after the
    // views are gone, which closes the database.
    ProviderContainer container;
    auto localizerBinding = std::make_unique<LocalizerBinding>(container, localizer);
    // Qt 6.4 reads no reduced-motion setting from this desktop platform, so
    // the splash plays in full.
    constexpr bool reducedMotion = false;
    auto bootstrap = std::make_unique<AppBootstrap>(
        [&container] { return prepareApp(container); },
        [&container, &localizer, &log] {
            return std::make_unique<VantoroApp>(container, localizer, log, VantoroApp::Creation::inParts);
        },
        localizer, SplashController::skipRequested(QCoreApplication::arguments()), reducedMotion);

    auto engine = std::make_unique<QQmlApplicationEngine>();
    installToolkitErrorHook(*engine, log);
    // The QML modules of the libraries are compiled into the resources under ":/Vantoro/...".
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setInitialProperties({{QStringLiteral("bootstrap"), QVariant::fromValue(bootstrap.get())}});
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine->load(QUrl(QStringLiteral("qrc:/Vantoro/Main.qml")));
    bootstrap->start();
    // The end-to-end tests read the windows through it; off unless asked for.
    const std::unique_ptr<UiProbe> probe = UiProbe::fromEnvironment();

    const int exitCode = app.exec();
    engine.reset();
    bootstrap.reset();
    localizerBinding.reset();
    container.dispose();
    return exitCode;
}
