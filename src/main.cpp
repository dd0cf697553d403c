// Program entry: creates the application, opens the diagnostic log with its
// hooks and shows the root window.
#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/debug_log_hooks.h"
#include "core/providers/provider_container.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSysInfo>
#include <QUrl>

namespace {

// The operating system's kind followed by its version text, or the kind alone
// when the version cannot be read.
QString platformDescription()
{
    const QString version = QSysInfo::prettyProductName();
    return version.isEmpty() ? QSysInfo::productType() : QSysInfo::productType() + QLatin1Char(' ') + version;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantoro"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantoro"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.1.4"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    DebugLog &log = DebugLog::instance();
    log.init();
    installDebugLogHooks(log);
    log.add(QStringLiteral("avvio"), QStringLiteral("Vantoro 1.1.4 (build 8) su ") + platformDescription());

    // Owns every service for the life of the process; disposed after the
    // event loop ends, which closes the database.
    ProviderContainer container;

    QQmlApplicationEngine engine;
    installToolkitErrorHook(engine, log);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Vantoro/Main.qml")));
    const int exitCode = app.exec();
    container.dispose();
    return exitCode;
}
