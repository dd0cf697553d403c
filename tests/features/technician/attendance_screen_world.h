// The attendance screen's view model in a container built as the program
// builds it: a technician signed in, a local database in test mode, a backend
// and time sources that cannot be reached (the time then comes from the fake
// clock, as from the device), and a fake location facility. Snack bars,
// dialogs and sheets the view model asks for, and errors that reach the
// uncaught-error hook, are collected.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/sync_id.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/location/location_helper.h"
#include "features/technician/presentation/providers/attendance_providers.h"
#include "features/technician/presentation/screens/technician_attendance_view_model.h"
#include "l10n/generated/app_localizations.h"

#include "support/await_task.h"
#include "support/snack_bar_recorder.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/fake_location_service.h"
#include "support/scoped_env.h"
#include "support/scoped_time_zone.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace attendance_screen_testing {

inline const QString kCompany = QStringLiteral("ACME");
inline constexpr qint64 kTechnicianId = 7;

struct WrongPlaceDialog {
    QString title;
    QString body;
    QString button;
};

class AttendanceScreenWorld {
public:
    // now: the device time the clock actions read.
    explicit AttendanceScreenWorld(QDateTime now)
        : m_zone("Europe/Rome"), clock(QDateTime(now.date(), now.time(), Qt::LocalTime))
    {
        m_env.set("VANTORO_TIME_TRACE_BASE_URL", TestHttpServer::refusingUrl().toString().toUtf8());
        m_env.set("VANTORO_TIME_API_BASE_URL", TestHttpServer::refusingUrl().toString().toUtf8());
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(
            QStringLiteral("vantoro_attendance_screen_test_%1").arg(QCoreApplication::applicationPid()));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        localizer.setLocale(QStringLiteral("it"));
        container = std::make_unique<ProviderContainer>();
        awaitTask(
            initializeBackendClient(*container, TestHttpServer::refusingUrl(), QStringLiteral("key"), store));
        database = container->read(appDatabaseProvider);
        container->notifier(locationServiceProvider).setState(location);
        AppSession session;
        session.role = AppRole::technician;
        session.companyCode = kCompany;
        session.displayName = QStringLiteral("Luca Verdi");
        session.technicianId = kTechnicianId;
        session.technicianName = QStringLiteral("Luca Verdi");
        container->notifier(sessionProvider).setState(session);
    }
    ~AttendanceScreenWorld()
    {
        screen.reset();
        // Work the clock actions started (pushes, deletions) ends first.
        QTest::qWait(50);
        database.reset();
        container->dispose();
        container.reset();
        QFile::remove(AppDatabase::defaultPath());
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
        UncaughtErrors::setHandler(m_previousHandler);
    }

    // The screen's view model, with its requests collected.
    TechnicianAttendanceViewModel &openScreen()
    {
        screen = std::make_unique<TechnicianAttendanceViewModel>(*container, localizer);
        QObject::connect(screen.get(), &TechnicianAttendanceViewModel::wrongPlaceDialogRequested,
                         [this](const QString &title, const QString &body, const QString &button) {
                             wrongPlaceDialogs.append({title, body, button});
                         });
        QObject::connect(screen.get(), &TechnicianAttendanceViewModel::closeoutSheetRequested,
                         [this](ShiftCloseoutSheetViewModel *sheet) {
                             sheets.append(sheet);
                             // As the view does: the sheet closes once everything is stored.
                             if (closeSheetsOnConfirm) {
                                 QObject::connect(sheet, &ShiftCloseoutSheetViewModel::closed, sheet,
                                                  &ShiftCloseoutSheetViewModel::viewClosed);
                             }
                         });
        return *screen;
    }

    void setAttendanceSettings(bool gpsCheck, std::optional<double> latitude, std::optional<double> longitude,
                               double radius = 100)
    {
        awaitTask(
            database->insert(CompanyAttendanceSettingsCompanion::insert(
                                 {.id = SyncId::forCompanySingleton(QStringLiteral("attendance"), kCompany),
                                  .companyCode = kCompany,
                                  .gpsCheckEnabled = gpsCheck,
                                  .latitude = latitude,
                                  .longitude = longitude,
                                  .radiusMeters = radius}),
                             InsertMode::InsertOrUpdate));
    }

    QList<TechnicianAttendance> shifts()
    {
        const TechnicianAttendancesTable t;
        auto query = database->select(t);
        query.orderBy({t.id.asc()});
        return awaitTask(query.get());
    }
    QList<TechnicianExpense> expenses()
    {
        const TechnicianExpensesTable t;
        auto query = database->select(t);
        query.orderBy({t.id.asc()});
        return awaitTask(query.get());
    }
    const AppLocalizations &it() const { return localizer.catalogue(); }
    AppDates dates() const { return AppDates(QStringLiteral("it")); }

    // Presses the clock button and waits until its action has ended.
    bool pressAndWait()
    {
        screen->clockCard()->press();
        return QTest::qWaitFor([&] { return !screen->clockCard()->busy(); }, 5000);
    }

private:
    ScopedTimeZone m_zone;
    ScopedEnv m_env;
    QString m_previousName;
    UncaughtErrors::Handler m_previousHandler;

public:
    FakeClock clock;
    Localizer localizer;
    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<FakeLocationService> location = std::make_shared<FakeLocationService>();
    std::unique_ptr<TechnicianAttendanceViewModel> screen;
    // The application's messenger while the world lives.
    SnackBarRecorder snacks;
    QStringList &snackBars = snacks.texts;
    QList<WrongPlaceDialog> wrongPlaceDialogs;
    QList<QPointer<ShiftCloseoutSheetViewModel>> sheets;
    // Whether the sheets opened report their view closed at once after closed().
    bool closeSheetsOnConfirm = true;
    QStringList uncaughtErrors;
};

} // namespace attendance_screen_testing
