// The company settings cards against the backend stand-in: the office device
// A saves through the cards, the office device B and the technician T pull.
// The geofence reaches B and refuses T's clock-in outside it; geofence and
// region saves keep each other's columns here and in the cloud; premiums
// typed with a decimal comma reach the cloud and B's review; first saves on
// A and B before either pulls end as one cloud row per table; the deletion
// request and its cancellation switch the card and the read-only banner.
#include "sync_device.h"

#include "app/vantoro_app.h"
#include "core/database/sync_id.h"
#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/debug_log.h"
#include "core/location/location_helper.h"
#include "features/settings/presentation/cards/company/attendance_gps_section_view_model.h"
#include "features/settings/presentation/cards/company/company_deletion_card_view_model.h"
#include "features/settings/presentation/cards/company/payroll_premiums_section_view_model.h"
#include "features/settings/presentation/providers/company_attendance_settings_providers.h"
#include "features/settings/presentation/providers/company_payroll_settings_providers.h"
#include "core/i18n/view_dates.h"
#include "features/technician/domain/attendance/attendance_premiums.h"
#include "features/technician/presentation/screens/technician_attendance_view_model.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include "features/auth/app_container_fixture.h"
#include "support/fake_location_service.h"

#include <QSignalSpy>

using namespace devbackend_testing;

namespace {

const QString kCompany = QStringLiteral("ACME");
// The workplace and a point 150 m north of it (and one 50 m north).
constexpr double kLatitude = 45.4642;
constexpr double kLongitude = 9.19;
// Metres in one degree of latitude, used to turn a distance to the north into degrees: 150 /
// 111195 is about 0.00135 degrees. Along a meridian this needs no correction for the latitude.
constexpr double kMetresPerDegree = 111195.0;

// Device A is the container of the base fixture, B is a SyncDevice with a database file of its
// own, and T is a second container that is opened only by the test that needs it. They exchange
// data through the backend alone, so a change made on one is seen on another only after a push and
// a pull.
class CompanyCardsSyncTest : public AppContainerTest {
protected:
    void prepare() override
    {
        AppContainerTest::prepare();
        ASSERT_TRUE(dir.isValid());
        // The later pushes of A need an active cloud session, so a failed sign-in stops the
        // preparation here.
        ASSERT_EQ(awaitTask(cloud()->startCloudSession(kCompany, QString::fromStdString(officeEmail("ACME")),
                                                       QStringLiteral("office-pass-ACME"))),
                  CloudSessionState::active);
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        container->notifier(sessionProvider).setState(office);
        // The tests compare messages and dates with this localizer's catalogue, so the language is
        // fixed before any card is built.
        localizer.setLocale(QStringLiteral("it"));
        // Cards announce their results through the application's messenger key. Attaching this
        // messenger collects the texts in snackBars.
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                         [this](const QString &text) { snackBars.append(text); });
        // B signs in with the same office account as A, but its own file keeps the two local
        // databases apart.
        deviceB = openDevice("b.sqlite", {kCompany, QString::fromStdString(officeEmail("ACME")),
                                          QStringLiteral("office-pass-ACME")});
    }
    // The messenger is detached first, as it dies with the fixture. The app goes before the
    // container it was built on, and the technician's container is disposed of only if it was
    // opened. The write guard is static and would otherwise stay on for the next test, so it is
    // lifted last.
    void TearDown() override
    {
        appScaffoldMessengerKey().attach(nullptr);
        app.reset();
        deviceB.reset();
        if (technician) {
            technician->dispose();
        }
        technician.reset();
        AppContainerTest::TearDown();
        TenantWriteGuard::setReadOnly(false);
    }

    std::unique_ptr<SyncDevice> openDevice(const QString &file, const SyncDevice::Account &account)
    {
        auto device = std::make_unique<SyncDevice>(dir.filePath(file), QUrl(QString::fromStdString(api().env().url)),
                                                   QString::fromStdString(api().env().publishableKey));
        device->backend().setRequestTimeout(std::chrono::seconds(5));
        // An expectation and not an assertion, because the ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_EQ(awaitTask(device->open()), AppDatabase::schemaVersion);
        awaitTask(device->signIn(account));
        return device;
    }
    // The technician's device: the program's container, signed in, pulled.
    void openTechnician()
    {
        // T gets a data folder of its own before its container is created; with the shared one its
        // local database could end up in the place used by A.
        env.set("XDG_DATA_HOME", QDir(dir.path()).filePath("t").toUtf8());
        technician.emplace();
        awaitTask(initializeBackendClient(*technician, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), technicianStore));
        // The fake is shared with the fixture, so a test can move the technician later by changing
        // its position.
        technician->notifier(locationServiceProvider).setState(technicianLocation);
        AppSession session;
        session.role = AppRole::technician;
        session.companyCode = kCompany;
        session.technicianId = 1001;
        session.technicianName = QStringLiteral("Tecnico");
        technician->notifier(sessionProvider).setState(session);
        const auto sync = technician->read(cloudSyncServiceProvider);
        ASSERT_EQ(awaitTask(sync->startCloudSession(kCompany, QString::fromStdString(technicianEmail("ACME")),
                                                    QStringLiteral("technician-pass-ACME"))),
                  CloudSessionState::active);
        // The first full pull brings the company's settings, among them the geofence, to T's
        // database before any screen is built.
        awaitTask(sync->fullInitialSync(technician->read(appDatabaseProvider), kCompany));
    }

    // The company's cloud rows of a table (waits up to 10 s for `count`).
    QJsonArray cloudRows(const std::string &table, int count = 1)
    {
        // The last answer is returned even when the wait runs out, so callers have to check the
        // size before they read a row. With the expected count the loop ends at once and does not
        // look for rows that arrive later.
        QJsonArray rows;
        (void)QTest::qWaitFor(
            [&] {
                rows = operatorApi().get("/rest/v1/" + table + "?company_code=eq.ACME").array();
                return rows.size() == count;
            },
            10000);
        return rows;
    }
    // The table is found through the row type. A company without a row gives std::nullopt, which
    // callers must check unless a save came before.
    template <typename Row> std::optional<Row> rowOn(const std::shared_ptr<AppDatabase> &database)
    {
        const typename Row::Table t;
        return awaitTask(database->select(t).where(t.companyCode.equals(kCompany)).getSingleOrNull());
    }
    // Waits for the end of the card's work, good or bad: true says only that the card is no longer
    // busy, not that the save succeeded.
    bool settled(const CompanyCard &card)
    {
        return QTest::qWaitFor([&] { return !card.busy(); }, 15000);
    }
    // Takes the texts as a user would type them, so reading the decimal comma or point is part of
    // what is tested. The card lives only in this function, which is why it waits for the save to
    // finish before returning.
    void saveGeofence(bool enabled, const QString &latitude, const QString &longitude, const QString &radius)
    {
        AttendanceGpsSectionViewModel card(*container, localizer);
        // Lets the event loop run between building the card and setting its fields, so that work
        // the card has queued on creation is done first.
        QTest::qWait(20);
        card.setEnabled(enabled);
        card.setLatitude(latitude);
        card.setLongitude(longitude);
        card.setRadius(radius);
        card.save();
        ASSERT_TRUE(settled(card));
    }

    QTemporaryDir dir;
    Localizer localizer;
    ScaffoldMessenger messenger;
    QStringList snackBars;
    std::unique_ptr<SyncDevice> deviceB;
    std::optional<ProviderContainer> technician;
    FakeCredentialStore technicianStore;
    std::shared_ptr<FakeLocationService> technicianLocation = std::make_shared<FakeLocationService>();
    DebugLog log;
    std::unique_ptr<VantoroApp> app;
};

TEST_F(CompanyCardsSyncTest, TheGeofenceReachesTheOtherDevicesAndRefusesAClockInOutsideIt)
{
    // "45,4642" with a comma must arrive as 45.4642; the cloud row and B's row are compared with
    // the numbers, not with the texts.
    saveGeofence(true, QStringLiteral("45,4642"), QStringLiteral("9,19"), QStringLiteral("100"));
    const qint64 id = SyncId::forCompanySingleton(QStringLiteral("attendance"), kCompany);
    const QJsonArray cloud = cloudRows("company_attendance_settings");
    ASSERT_EQ(cloud.size(), 1);
    EXPECT_EQ(cloud.first()["id"].toInteger(), id);
    EXPECT_EQ(cloud.first()["latitude"].toDouble(), kLatitude);
    EXPECT_EQ(cloud.first()["gps_check_enabled"].toBool(), true);

    awaitTask(deviceB->runSync());
    const auto onB = rowOn<CompanyAttendanceSetting>(deviceB->database());
    ASSERT_TRUE(onB);
    EXPECT_EQ(onB->id, id);
    EXPECT_EQ(onB->longitude, kLongitude);
    EXPECT_EQ(onB->radiusMeters, 100);

    openTechnician();
    // The screen gets its own localizer, as T is a separate device and shares no state with A's
    // cards.
    Localizer technicianTexts;
    technicianTexts.setLocale(QStringLiteral("it"));
    TechnicianAttendanceViewModel screen(*technician, technicianTexts);
    int wrongPlace = 0;
    // Stands in for the user who closes the dialog. The answer is queued so that it reaches the
    // screen after the signal has returned, not from inside its emission.
    QObject::connect(&screen, &TechnicianAttendanceViewModel::wrongPlaceDialogRequested, &screen, [&] {
        ++wrongPlace;
        QMetaObject::invokeMethod(&screen, [&] { screen.wrongPlaceDialogClosed(); }, Qt::QueuedConnection);
    });
    // How far north of the workplace T stands; whether the clock-in passes.
    const struct {
        double metres;
        WorkplaceCheck check;
    } cases[] = {{150, WorkplaceCheck::refused}, {50, WorkplaceCheck::allowed}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.metres);
        // With the radius of 100 m saved above, 150 m to the north (latitude about 45.46555) lies
        // outside and is refused, and 50 m (about 45.46465) lies inside and passes.
        technicianLocation->position = FakeLocationService::at(kLatitude + c.metres / kMetresPerDegree, kLongitude);
        EXPECT_EQ(awaitTask(screen.verifyLocation()), c.check);
    }
    // One dialog for two checks: the refused one asked for it, the allowed one did not.
    EXPECT_EQ(wrongPlace, 1);
}

TEST_F(CompanyCardsSyncTest, GeofenceAndRegionSavesKeepEachOthersColumns)
{
    saveGeofence(true, QStringLiteral("45,4642"), QStringLiteral("9,19"), QStringLiteral("120"));
    const auto repository = container->read(companyAttendanceSettingsRepositoryProvider);
    // The country is passed in lower case and must be stored as "DE", which is also what the wait
    // on the next line looks for.
    awaitTask(repository->saveHolidayRegion(kCompany, QStringLiteral("de"), QStringLiteral("BY")));
    // The row is already in the cloud from the geofence save, so waiting for a row would prove
    // nothing. The new country code shows that the second push has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudRows("company_attendance_settings").first()["holiday_country_code"] == "DE"; }));
    // The region save kept the geofence, here and in the cloud.
    auto local = rowOn<CompanyAttendanceSetting>(database());
    QJsonObject cloud = cloudRows("company_attendance_settings").first().toObject();
    EXPECT_EQ(local->latitude, kLatitude);
    EXPECT_EQ(local->radiusMeters, 120);
    EXPECT_EQ(cloud["latitude"].toDouble(), kLatitude);
    EXPECT_EQ(cloud["radius_meters"].toDouble(), 120);

    // A geofence save keeps the region.
    saveGeofence(false, QStringLiteral("45.5"), QStringLiteral("9.2"), QStringLiteral("80"));
    // The radius changes from 120 to 80, which marks the arrival of this push. The numbers are
    // typed with a point this time, and 45.5 must come out as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudRows("company_attendance_settings").first()["radius_meters"] == 80; }));
    local = rowOn<CompanyAttendanceSetting>(database());
    cloud = cloudRows("company_attendance_settings").first().toObject();
    EXPECT_EQ(local->holidayCountryCode, QStringLiteral("DE"));
    EXPECT_EQ(local->holidaySubdivisionCode, QStringLiteral("BY"));
    EXPECT_FALSE(local->gpsCheckEnabled);
    EXPECT_EQ(cloud["holiday_country_code"].toString(), QStringLiteral("DE"));
    EXPECT_EQ(cloud["holiday_subdivision_code"].toString(), QStringLiteral("BY"));
    EXPECT_EQ(cloud["latitude"].toDouble(), 45.5);
}

TEST_F(CompanyCardsSyncTest, PremiumsTypedWithACommaReachTheCloudAndTheOtherOfficesReview)
{
    // A ten-hour ordinary shift on B: two hours of overtime.
    TechnicianAttendance shift;
    shift.clockInRounded = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    // Rounded and actual times are the same, so the result does not depend on which of them is
    // used.
    shift.clockInAt = shift.clockInRounded;
    shift.clockOutRounded = QDateTime(QDate(2026, 3, 10), QTime(18, 0));
    shift.clockOutAt = shift.clockOutRounded;
    // B's row is read afresh on each call, so the same shift can be valued before and after the
    // pull. The calendar has no holidays, and 10 March 2026 is a Tuesday, so overtime is all that
    // can count here.
    const auto premiumOnB = [&] {
        const auto row = rowOn<CompanyPayrollSetting>(deviceB->database());
        return premiumMinutesFor(shift, PremiumRates::fromSettings(row), HolidayCalendar::confirmed(QList<QDate>()));
    };
    awaitTask(deviceB->runSync());
    // B has no payroll row yet, and without one the rates add no minutes.
    EXPECT_EQ(premiumOnB(), 0);

    {
        PayrollPremiumsSectionViewModel card(*container, localizer);
        card.setField(PayrollPremiumsSectionViewModel::Overtime, QStringLiteral("12,5"));
        card.save();
        ASSERT_TRUE(settled(card));
    }
    const QJsonArray cloud = cloudRows("company_payroll_settings");
    ASSERT_EQ(cloud.size(), 1);
    // "12,5" was typed, and the fraction must survive both the reading of the comma and the trip
    // to the cloud.
    EXPECT_EQ(cloud.first()["overtime_percent"].toDouble(), 12.5);
    EXPECT_EQ(cloud.first()["id"].toInteger(), SyncId::forCompanySingleton(QStringLiteral("payroll"), kCompany));

    awaitTask(deviceB->runSync());
    // 12.5 % of 120 minutes.
    EXPECT_EQ(premiumOnB(), 15);
}

TEST_F(CompanyCardsSyncTest, FirstSavesOnTwoDevicesBeforeEitherPullsEndAsOneCloudRow)
{
    // B saves through its own repositories before anything was pulled.
    const std::shared_ptr<CloudSyncService> syncB(std::shared_ptr<CloudSyncService>(), &deviceB->sync());
    // syncB points to the service inside deviceB but owns nothing, so the repositories do not
    // delete it. They must therefore not be used after deviceB is gone.
    const auto attendanceB = std::make_shared<CompanyAttendanceSettingsRepositoryImpl>(deviceB->database(), syncB);
    const auto payrollB = std::make_shared<CompanyPayrollSettingsRepositoryImpl>(deviceB->database(), syncB);
    // B's values differ from those A saves below, so the two devices really compete for the same
    // row.
    awaitTask(attendanceB->save(kCompany, true, 41.9, 12.5, 200));
    awaitTask(payrollB->save(kCompany, {.nightPercent = 20}));

    // A has not pulled either, so it saves without knowing of B's row. The ids still agree,
    // because they are derived from the table's singleton name and the company.
    saveGeofence(true, QStringLiteral("45,4642"), QStringLiteral("9,19"), QStringLiteral("100"));
    {
        PayrollPremiumsSectionViewModel card(*container, localizer);
        card.setField(PayrollPremiumsSectionViewModel::Night, QStringLiteral("30"));
        card.save();
        ASSERT_TRUE(settled(card));
    }
    awaitTask(deviceB->runPushQueue());
    // cloudRows() returns as soon as it sees one row, so a second one still on its way would be
    // missed without this pause.
    QTest::qWait(500);
    for (const std::string table : {"company_attendance_settings", "company_payroll_settings"}) {
        SCOPED_TRACE(table);
        const QJsonArray rows = cloudRows(table);
        ASSERT_EQ(rows.size(), 1);
    }
    awaitTask(deviceB->runSync());
    // A pulls as well, so that both local databases have taken in the cloud's final state before
    // they are counted.
    awaitTask(cloud()->fullInitialSync(database(), kCompany));
    for (const auto &db : {database(), deviceB->database()}) {
        // The tables are counted without a company filter, so a second row left behind under
        // another id would be noticed.
        EXPECT_EQ(awaitTask(db->select(CompanyAttendanceSettingsTable()).get()).size(), 1);
        EXPECT_EQ(awaitTask(db->select(CompanyPayrollSettingsTable()).get()).size(), 1);
    }
}

TEST_F(CompanyCardsSyncTest, ADeletionIsRequestedAndCancelledThroughTheCard)
{
    // The app is built because the read-only state and the banner checked below are its own, not
    // the card's.
    app = std::make_unique<VantoroApp>(*container, localizer, log);
    // The root view has a messenger of its own; the test's listens instead.
    appScaffoldMessengerKey().attach(&messenger);
    // The card works on the local licence row, which has to be fetched from the cloud before
    // hasRow() can become true.
    awaitTask(cloud()->refreshLicense(database(), kCompany));
    CompanyDeletionCardViewModel card(*container, localizer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.hasRow(); }));
    ASSERT_FALSE(card.scheduled());

    QSignalSpy asked(&card, &CompanyDeletionCardViewModel::confirmationRequested);
    card.request();
    ASSERT_EQ(asked.size(), 1);
    // The signal carries the dialog's model as its argument; the test takes it from the spy and
    // plays the part of the user in the dialog.
    auto *dialog = asked.first().first().value<ConfirmDeletionDialogModel *>();
    // Blanks around the code and lower case are accepted: "  acme " confirms for ACME.
    dialog->setTyped(QStringLiteral("  acme "));
    ASSERT_TRUE(dialog->canConfirm());
    // 2,592,000 seconds are 30 days of 86,400 seconds. The date is worked out before confirming,
    // so that it starts from the same clock value as the request.
    const QString expectedDate = viewDates(localizer).date(clock.now().addSecs(2'592'000));
    card.confirmRequest();
    // A press while busy does nothing.
    card.cancelDeletion();
    card.request();
    EXPECT_EQ(asked.size(), 1);
    ASSERT_TRUE(settled(card));
    // The whole list is compared, so the two presses made while the card was busy are shown to
    // have left no message either.
    EXPECT_EQ(snackBars, QStringList{localizer.catalogue().deletionScheduled(expectedDate)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.scheduled(); }));
    const auto stored = rowOn<CompanyLicense>(database())->deletionScheduledFor;
    ASSERT_TRUE(stored);
    // The stored time is converted to local time before formatting, because near midnight the
    // calendar day could otherwise differ from the one the card shows.
    EXPECT_EQ(card.scheduledText(),
              localizer.catalogue().deletionScheduled(viewDates(localizer).date(stored->toLocalTime())));
    // The app follows the stored licence and may learn of the change later than the card, so its
    // state is polled separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->readOnly(); }));
    EXPECT_FALSE(app->deletionBannerText().isEmpty());

    // The message about the request is removed, because the next check compares the complete list
    // again.
    snackBars.clear();
    card.cancelDeletion();
    ASSERT_TRUE(settled(card));
    EXPECT_EQ(snackBars, QStringList{localizer.catalogue().deletionCancelled()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.scheduled(); }));
    // The licence row itself remains; cancelling only empties its date.
    EXPECT_FALSE(rowOn<CompanyLicense>(database())->deletionScheduledFor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->readOnly(); }));
    EXPECT_TRUE(app->deletionBannerText().isEmpty());
}

} // namespace
