// The attendance settings repository: the one row per company with its
// singleton id, the geofence and the holiday region each saved without
// touching the other, and the check time cleared by every region save.
#include "features/settings/data/repositories/company_attendance_settings_repository_impl.h"

#include "core/database/app_database.h"
#include "core/database/database_test_support.h"
#include "core/database/sync_id.h"
#include "support/fake_clock.h"

#include <QTemporaryDir>

namespace {

class CompanyAttendanceSettingsRepositoryTest : public ::testing::Test {
protected:
    CompanyAttendanceSetting stored()
    {
        const CompanyAttendanceSettingsTable t;
        return awaitTask(database->select(t).where(t.companyCode.equals("ACME")).getSingle());
    }
    void setCheckedAt(const QDateTime &at)
    {
        CompanyAttendanceSettingsCompanion checked;
        checked.holidaysCheckedAt = std::optional<QDateTime>(at);
        const CompanyAttendanceSettingsTable t;
        awaitTask(database->update(checked, t.companyCode.equals("ACME")));
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0))};
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(dir.filePath("vantoro.sqlite"));
    std::shared_ptr<CompanyAttendanceSettingsRepositoryImpl> repository =
        std::make_shared<CompanyAttendanceSettingsRepositoryImpl>(database, nullptr);
};

TEST_F(CompanyAttendanceSettingsRepositoryTest, GeofenceAndRegionEachKeepTheOther)
{
    StreamRecorder<std::optional<CompanyAttendanceSetting>> watched(repository->watch("ACME"));
    ASSERT_TRUE(watched.waitForCount(1));
    EXPECT_EQ(watched.values.last(), std::nullopt);

    // The first save inserts the row under the id every device gives it.
    awaitTask(repository->save("ACME", true, 45.4642, 9.19, 150.25));
    ASSERT_TRUE(watched.waitForCount(2));
    CompanyAttendanceSetting row = stored();
    EXPECT_EQ(row.id, SyncId::forCompanySingleton("attendance", "ACME"));
    EXPECT_EQ(watched.values.last(), row);
    EXPECT_TRUE(row.gpsCheckEnabled);
    EXPECT_EQ(row.latitude, 45.4642);
    EXPECT_EQ(row.radiusMeters, 150.25);
    EXPECT_EQ(row.holidayCountryCode, "");

    clock.advanceSecs(60);
    setCheckedAt(clock.now().addDays(-3));
    awaitTask(repository->saveHolidayRegion("ACME", " ch ", QStringLiteral(" CH-ZH ")));
    row = stored();
    EXPECT_EQ(row.holidayCountryCode, "CH");
    EXPECT_EQ(row.holidaySubdivisionCode, QStringLiteral("CH-ZH"));
    EXPECT_EQ(row.holidaysCheckedAt, std::nullopt);
    EXPECT_EQ(row.updatedAt, clock.now());
    EXPECT_TRUE(row.gpsCheckEnabled);
    EXPECT_EQ(row.longitude, 9.19);
    EXPECT_EQ(row.radiusMeters, 150.25);

    // A geofence save leaves the region and this device's check time alone;
    // coordinates may be none.
    setCheckedAt(clock.now());
    clock.advanceSecs(60);
    awaitTask(repository->save("ACME", false, std::nullopt, std::nullopt, 100));
    row = stored();
    EXPECT_FALSE(row.gpsCheckEnabled);
    EXPECT_EQ(row.latitude, std::nullopt);
    EXPECT_EQ(row.longitude, std::nullopt);
    EXPECT_EQ(row.holidayCountryCode, "CH");
    EXPECT_EQ(row.holidaySubdivisionCode, QStringLiteral("CH-ZH"));
    EXPECT_EQ(row.holidaysCheckedAt, clock.now().addSecs(-60));
    EXPECT_EQ(row.updatedAt, clock.now());

    // The same country again, national only: the check time is cleared all
    // the same, and the subdivision stored empty.
    awaitTask(repository->saveHolidayRegion("ACME", "CH"));
    row = stored();
    EXPECT_EQ(row.holidaySubdivisionCode, QString());
    EXPECT_EQ(row.holidaysCheckedAt, std::nullopt);
}

TEST_F(CompanyAttendanceSettingsRepositoryTest, AFirstRegionSaveInsertsTheRowWithTheGeofenceDefaults)
{
    awaitTask(repository->saveHolidayRegion("ACME", "de", QStringLiteral("DE-BY")));
    const CompanyAttendanceSetting row = stored();
    EXPECT_EQ(row.id, SyncId::forCompanySingleton("attendance", "ACME"));
    EXPECT_EQ(row.holidayCountryCode, "DE");
    EXPECT_EQ(row.holidaySubdivisionCode, QStringLiteral("DE-BY"));
    EXPECT_FALSE(row.gpsCheckEnabled);
    EXPECT_EQ(row.radiusMeters, 100.0);
    EXPECT_EQ(row.latitude, std::nullopt);
    // Another company's row is its own.
    awaitTask(repository->save("BETA", true, 1, 2, 30));
    EXPECT_EQ(stored().radiusMeters, 100.0);
}

} // namespace
