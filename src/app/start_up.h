// The steps of the program's start before any view: the platform text of the
// start line, the about-box notice of the holiday data, the uncaught-error
// hook that shows a refused write of a read-only company as a snack bar, the
// lifecycle lines of the diagnostic log, and the start-up preparation
// (prepareApp) that runs under the splash.
#pragma once

#include "core/diagnostics/platform_description.h"
#include "core/diagnostics/uncaught_errors.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class AppLocalizations;
class DebugLog;
class ProviderContainer;

// The start line, logged under "avvio": "Vantoro <version> (build <n>) su <platform>".
QString startLine(const QString &version, int buildNumber, const QString &platform);

// Adds the about-box notice of the holiday data ("OpenHolidays (holiday data)").
void registerDataLicenses();
// The notice's text; the two web addresses are build settings.
QString dataLicenseText();

// The hook for errors that nothing caught: a ReadOnlyTenantException hides
// the snack bar shown and shows describeError's text through
// appScaffoldMessengerKey() (nothing, but still handled, while the routed
// application has no messenger); any other error goes to `previous`, "not
// handled" when there is none.
bool handleUncaughtReadOnlyError(std::exception_ptr error, const QString &stack,
                                 const UncaughtErrors::Handler &previous,
                                 const std::function<const AppLocalizations &()> &texts);
// Installs that hook in front of the one installed before; `texts` gives the
// catalogue of the current language when a snack bar is shown.
void installReadOnlyErrorHook(std::function<const AppLocalizations &()> texts);

// Logs every change of the application's state under "app" as
// "stato <state>" ("resumed", "inactive", "hidden", "paused", and
// "detached" when the program ends).
class AppLifecycleLog : public QObject {
    Q_OBJECT

public:
    explicit AppLifecycleLog(DebugLog &log, QObject *parent = nullptr);
    static QString stateName(Qt::ApplicationState state);

private:
    DebugLog &m_log;
};

// The start-up preparation, its steps one after the other: the backend client
// (from the build settings, recovering the session it kept). A failure ends
// the preparation and reaches the caller.
QCoro::Task<> prepareApp(ProviderContainer &container);
