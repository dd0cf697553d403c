/*
 * Provides the pieces the program needs around its start: texts, the licence notice, an error
 * hook, lifecycle logging and the awaited preparation. The error hook forms a chain: it deals with
 * read-only refusals itself and passes other errors to the handler installed before it. Texts are
 * fetched through a function when an error is shown, so they follow the current language.
 */
#include "app/start_up.h"

#include "build_settings.h"
#include "core/cloud/backend_client_setup.h"
#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/debug_log.h"
#include "core/i18n/describe_error.h"
#include "core/legal/license_notices.h"
#include "core/map/mapbox_tile_cache.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QGuiApplication>

QString startLine(const QString &version, int buildNumber, const QString &platform)
{
    // Chained arg calls fill the lowest marker left, so their order must match the numbering:
    // "2.1", 40 and "Linux" give "Vantoro 2.1 (build 40) su Linux".
    return QStringLiteral("Vantoro %1 (build %2) su %3").arg(version).arg(buildNumber).arg(platform);
}

QString dataLicenseText()
{
    // Both addresses go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a "%2" inside the first address would be taken for a marker.
    return QStringLiteral("Public holiday and school holiday data from the OpenHolidays project (%1), made "
                          "available under the Open Database License (ODbL) v1.0: %2\n\n"
                          "Each company's holiday calendar derived from this data is itself made available "
                          "under the ODbL v1.0 and can be exported as CSV from Settings > Holiday calendar. The "
                          "licence covers that data only, not Vantoro, which remains proprietary software.")
        .arg(BuildSettings::holidayDataProjectUrl(), BuildSettings::odbLicenseUrl());
}

void registerDataLicenses()
{
    LicenseNotices::instance().add(QStringLiteral("OpenHolidays (holiday data)"), [] { return dataLicenseText(); });
}

bool handleUncaughtReadOnlyError(std::exception_ptr error, const QString &stack,
                                 const UncaughtErrors::Handler &previous,
                                 const std::function<const AppLocalizations &()> &texts)
{
    if (!isReadOnlyRefusal(error)) {
        // Calling an empty std::function throws, hence the test before passing the error on.
        return previous ? previous(error, stack) : false;
    }
    ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState();
    if (!messenger) {
        // With no messenger to show it, the refusal still counts as handled and does not reach the
        // previous handler.
        return true;
    }
    messenger->hideCurrentSnackBar();
    messenger->showSnackBar(describeError(texts(), error));
    return true;
}

void installReadOnlyErrorHook(std::function<const AppLocalizations &()> texts)
{
    // The lambda needs the old handler, but setHandler returns it only after taking the lambda.
    // The shared holder solves this: it is captured empty and filled by the assignment.
    auto previous = std::make_shared<UncaughtErrors::Handler>();
    *previous = UncaughtErrors::setHandler([previous, texts = std::move(texts)](std::exception_ptr error,
                                                                                const QString &stack) {
        return handleUncaughtReadOnlyError(error, stack, *previous, texts);
    });
}

AppLifecycleLog::AppLifecycleLog(DebugLog &log, QObject *parent) : QObject(parent), m_log(log)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        m_log.add(QStringLiteral("app"), QStringLiteral("stato ") + stateName(state));
    });
    // Qt has no application state for the program's end, so that line comes from aboutToQuit.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this,
            [this] { m_log.add(QStringLiteral("app"), QStringLiteral("stato detached")); });
}

QString AppLifecycleLog::stateName(Qt::ApplicationState state)
{
    // There is no default case, which lets a compiler warn about an unhandled state; a value
    // outside the enumeration falls through to "inactive".
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("resumed");
    case Qt::ApplicationInactive:
        return QStringLiteral("inactive");
    case Qt::ApplicationHidden:
        return QStringLiteral("hidden");
    case Qt::ApplicationSuspended:
        return QStringLiteral("paused");
    }
    return QStringLiteral("inactive");
}

QCoro::Task<> prepareApp(ProviderContainer &container)
{
    // An exception here leaves the coroutine at once, so the tile cache is not started.
    co_await prepareBackendClient(container);
    // Absorbs its own failure: the maps then use a cache in memory.
    QCoro::Task<> tileCache = MapboxTileCache::initialize();
    co_await std::move(tileCache);
}
