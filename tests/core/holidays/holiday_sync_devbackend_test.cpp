// The holidays across devices and the periodic tick, against the stand-in:
// the tick's recheck asks the services only when a check is due and never
// while the company is read-only; and three databases of one company share
// the country, the proposals and the office's decisions.
#include "core/holidays/holiday_recheck.h"
#include "core/holidays/holiday_repository_impl.h"
#include "core/holidays/holiday_row_id.h"
#include "core/holidays/holiday_sync_tick.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/database/database_test_support.h"
#include "core/database/tenant_write_guard.h"
#include "devbackend/devbackend_fixture.h"
#include "features/settings/data/repositories/company_attendance_settings_repository_impl.h"
#include "holiday_stand_in.h"
#include "support/fake_clock.h"
#include "sync_device.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace devbackend_testing;

namespace {

// The company under test. The seeding call, the account e-mails and passwords and the REST filter
// below spell the same code out as "ACME", so they must change together with it.
const QString kCompany = QStringLiteral("ACME");

// The fetcher over the stand-in; with a gate, each fetch waits until it opens.
class StandInFetcher : public HolidayFetcher {
public:
    explicit StandInFetcher(const DevBackendEnv &env, Clock *clock = nullptr)
        : HolidayFetcher(QString::fromStdString(env.url) + "/openholidays",
                         QString::fromStdString(env.url) + "/nager", nullptr, clock)
    {
    }

    // Polls the gate every 10 ms, then hands over to the real fetcher. No request leaves while the
    // gate is closed, so a test can change the database between the start of a refresh and its
    // download.
    QCoro::Task<HolidayFetchResult> fetch(QString countryCode, std::optional<QString> subdivisionCode,
                                          int year) override
    {
        // The local copy keeps the flag alive while the coroutine is suspended. A null gate skips
        // the loop, so the fetch goes straight through.
        const std::shared_ptr<bool> open = gate;
        waiting = true;
        while (open && !*open) {
            co_await Clock::instance().delay(10);
        }
        co_return co_await HolidayFetcher::fetch(countryCode, subdivisionCode, year);
    }

    // Must be set before the fetch starts, because fetch copies it once at its beginning.
    std::shared_ptr<bool> gate;
    // Set when a fetch begins, gated or not, and not cleared afterwards: it tells that the fetch
    // was reached, not that it is still held.
    bool waiting = false;
};

// Each test gets its own temporary directory for its database files, so no rows carry over from
// one test to the next on disk.
class HolidaySyncTest : public DevBackendTest {
protected:
    void answer(const char *service, QJsonObject answer)
    {
        holiday_stand_in::setAnswer(api(), service, answer);
    }
    QTemporaryDir dir;
};

// ---- the tick

TEST_F(HolidaySyncTest, TheTickAsksForTwoYearsOnlyWhenTheCheckIsDueAndNeverWhileReadOnly)
{
    // A fixed moment from which the ages of the checks below are counted, so the limit can be
    // tested to the hour.
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    const auto database = std::make_shared<AppDatabase>(dir.filePath("tick.sqlite"));
    const auto repository = std::make_shared<HolidayRepositoryImpl>(
        database, std::make_shared<StandInFetcher>(api().env(), &clock), nullptr);
    const SyncTickStep step = holidayRecheckTickStep([repository] { return repository; });
    AppSession office;
    office.role = AppRole::office;
    office.companyCode = kCompany;

    const QDateTime now = clock.now();
    struct Case {
        const char *name;
        std::optional<QDateTime> checkedAt;
        bool readOnly;
        int queries;
    };
    // The limit is inclusive. 30 * 86400 - 3600 is 2588400 seconds, one hour short of 30 days, and
    // asks nothing; exactly 30 days asks. Two queries mean one for each of the two years. The last
    // case is due as well, so only the read-only state can explain its zero.
    const Case cases[] = {
        {"29 days and 23 hours after a check", now.addSecs(-(30 * 86400 - 3600)), false, 0},
        {"30 days after a check", now.addDays(-30), false, 2},
        {"never checked", std::nullopt, false, 2},
        {"never checked, read-only", std::nullopt, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left a row for the same company, so it goes before this case's row is
        // inserted.
        awaitTask(database->customStatement("DELETE FROM company_attendance_settings"));
        CompanyAttendanceSettingsCompanion row;
        row.companyCode = kCompany;
        row.holidayCountryCode = QStringLiteral("IT");
        row.holidaysCheckedAt = c.checkedAt;
        awaitTask(database->insert(row));
        // Empties the query log, so the count below belongs to this case alone.
        holiday_stand_in::forget(api());
        // The flag is static and would outlive the case, so it is on only while the step runs and
        // is cleared before the next case writes its row.
        TenantWriteGuard::setReadOnly(c.readOnly);
        awaitTask(step.run(SyncTickServices{nullptr, database, nullptr}, office));
        TenantWriteGuard::setReadOnly(false);
        EXPECT_EQ(holiday_stand_in::queries(api()).size(), c.queries);
    }
}

// ---- three devices

TEST_F(HolidaySyncTest, ThreeDevicesShareTheCountryTheProposalsAndTheDecisions)
{
    seedCompany("ACME", 1000);
    const auto openDevice = [&](const QString &file, SyncDevice::Account account) {
        auto device =
            std::make_unique<SyncDevice>(dir.filePath(file), QUrl(QString::fromStdString(api().env().url)),
                                         QString::fromStdString(api().env().publishableKey));
        device->backend().setRequestTimeout(std::chrono::seconds(5));
        EXPECT_EQ(awaitTask(device->open()), AppDatabase::schemaVersion);
        awaitTask(device->signIn(std::move(account)));
        return device;
    };
    const SyncDevice::Account office{kCompany, QString::fromStdString(officeEmail("ACME")),
                                     "office-pass-ACME"};
    const auto a = openDevice("a.sqlite", office);
    const auto b = openDevice("b.sqlite", office);
    const auto c = openDevice(
        "c.sqlite", {kCompany, QString::fromStdString(technicianEmail("ACME")), "technician-pass-ACME"});
    // Reads the cloud through the operator's client instead of a device, so it shows what was
    // really pushed. The order by id keeps the result stable, but says nothing about which holiday
    // comes first.
    const auto cloudRows = [&](const std::string &table) {
        return operatorApi().get("/rest/v1/" + table + "?company_code=eq.ACME&order=id.asc").array();
    };
    // The repository works on the device's own database and sync. Without a fetcher given it gets
    // an ungated one.
    const auto repositoryOf = [&](SyncDevice &device, std::shared_ptr<HolidayFetcher> fetcher = {}) {
        return std::make_shared<HolidayRepositoryImpl>(
            device.database(), fetcher ? fetcher : std::make_shared<StandInFetcher>(api().env()),
            device.sync().shared_from_this());
    };
    // Runs the recheck step once by hand, as the periodic tick would for this role, with the
    // device's real sync in place.
    const auto tick = [&](SyncDevice &device, AppRole role,
                          const std::shared_ptr<HolidayRepository> &repository) {
        AppSession session;
        session.role = role;
        session.companyCode = kCompany;
        const SyncTickStep step = holidayRecheckTickStep([repository] { return repository; });
        awaitTask(step.run(SyncTickServices{device.sync().shared_from_this(), device.database(), nullptr},
                           session));
    };
    // Empty as long as the row has not reached this device, which the checks below use to tell
    // "not yet pulled" from "pulled".
    const auto localRow = [](SyncDevice &device, qint64 id) {
        const CompanyHolidaysTable t;
        return awaitTask(device.database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    };
    const auto attendanceOf = [](SyncDevice &device) {
        const CompanyAttendanceSettingsTable t;
        return awaitTask(
            device.database()->select(t).where(t.companyCode.equals(kCompany)).getSingleOrNull());
    };

    // Office A chooses Switzerland; B and technician C pull it.
    const auto settingsA = std::make_shared<CompanyAttendanceSettingsRepositoryImpl>(
        a->database(), a->sync().shared_from_this());
    awaitTask(settingsA->saveHolidayRegion(kCompany, "ch"));
    // The push happens in the background, so B and C may sync only once the cloud has the row;
    // earlier they would find nothing to pull. The code was saved as "ch" and is expected as "CH".
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QJsonArray rows = cloudRows("company_attendance_settings");
        return !rows.isEmpty() && rows[0].toObject()["holiday_country_code"].toString() == "CH";
    }));
    awaitTask(b->runSync());
    awaitTask(c->runSync());
    for (SyncDevice *device : {b.get(), c.get()}) {
        const std::optional<CompanyAttendanceSetting> row = attendanceOf(*device);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->holidayCountryCode, "CH");
        EXPECT_EQ(row->holidaySubdivisionCode.value_or(QString()), QString());
    }
    // The currency follows from the pulled country: CH gives CHF on C, where nobody chose either.
    EXPECT_EQ(companyCurrencyOf(AsyncValue<std::optional<CompanyAttendanceSetting>>::data(attendanceOf(*c))),
              "CHF");

    // The services know two Swiss holidays; C proposes them at its tick.
    const QJsonArray swiss = QJsonDocument::fromJson(R"([
        {"startDate": "2026-08-01", "name": [{"language": "CH", "text": "Bundesfeier"}], "nationwide": true},
        {"startDate": "2026-12-25", "name": [{"language": "CH", "text": "Weihnachten"}], "nationwide": true}
    ])")
                                 .array();
    answer("openholidays", {{"body", swiss}});
    // The id depends only on company, day and name, so the test can work it out itself, and two
    // devices that propose the same holiday arrive at the same row.
    const qint64 bundesfeier = holidayRowId(kCompany, {2026, 8, 1}, "Bundesfeier");
    const qint64 weihnachten = holidayRowId(kCompany, {2026, 12, 25}, "Weihnachten");
    // A technician's device proposes too; the recheck is not reserved for the office. The answer
    // above must be set before this tick.
    tick(*c, AppRole::technician, repositoryOf(*c));
    ASSERT_TRUE(localRow(*c, bundesfeier));
    EXPECT_TRUE(attendanceOf(*c)->holidaysCheckedAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudRows("company_holidays").size() == 2; }));

    // A proposes the same holidays at its own tick: still one cloud row each.
    const auto repositoryA = repositoryOf(*a);
    tick(*a, AppRole::office, repositoryA);
    ASSERT_TRUE(localRow(*a, weihnachten));
    // The number of cloud rows cannot show that A has pushed, since its rows share their ids with
    // C's. The request log can.
    const auto pushesOfHolidays = [&] {
        int count = 0;
        for (const QJsonValue &request : api().requestLog()) {
            if (request["method"].toString() == "POST" &&
                request["path"].toString() == "/rest/v1/company_holidays") {
                ++count;
            }
        }
        return count;
    };
    // Two pushes from C and two from A make four. Waiting for two cloud rows instead would succeed
    // at once, before A's pushes had arrived, and the check for duplicates would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushesOfHolidays() >= 4; }));
    QJsonArray rows = cloudRows("company_holidays");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["status"].toString(), "proposed");

    // A confirms Bundesfeier.
    awaitTask(repositoryA->confirm(bundesfeier, QString::fromStdString(officeEmail("ACME"))));
    // Finds the row by id, as its position in the list depends on the hash. A missing row gives an
    // empty text, which equals no status.
    const auto cloudStatusOf = [&](qint64 id) {
        for (const QJsonValue &row : cloudRows("company_holidays")) {
            if (row["id"].toInteger() == id) {
                return row["status"].toString();
            }
        }
        return QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudStatusOf(bundesfeier) == "confirmed"; }));

    // B, which has no holiday yet, starts a refresh; while its download
    // waits, its sync pulls the confirmation. The refresh then finds the
    // row known: it neither reverts it nor pushes it back as a proposal.
    const auto gated = std::make_shared<StandInFetcher>(api().env());
    gated->gate = std::make_shared<bool>(false);
    const auto repositoryB = repositoryOf(*b, gated);
    // B last synced before C made its proposals, so the refresh starts from a table without this
    // holiday.
    ASSERT_FALSE(localRow(*b, bundesfeier));
    const auto refresh = task_driver::start(
        repositoryB->refresh(kCompany, "CH", std::nullopt, holidayYearsToTrack(Clock::instance().now())));
    // Once the fetch is reached, the refresh is under way with B's table still lacking the row.
    // Only then does the sync bring the confirmation in, which creates the overlap to be tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gated->waiting; }));
    awaitTask(b->runSync());
    ASSERT_EQ(localRow(*b, bundesfeier)->status, HolidayStatus::confirmed);
    *gated->gate = true;
    ASSERT_TRUE(task_driver::runUntilDone(*refresh, 10000));
    ASSERT_FALSE(refresh->error);
    // Both holidays came in with the sync, so the download has nothing new to add.
    EXPECT_EQ(refresh->value->added, 0);
    EXPECT_EQ(localRow(*b, bundesfeier)->status, HolidayStatus::confirmed);
    EXPECT_EQ(localRow(*b, bundesfeier)->reviewedBy, QString::fromStdString(officeEmail("ACME")));
    EXPECT_EQ(localRow(*b, weihnachten)->status, HolidayStatus::proposed);
    // A push that must not happen gives nothing to wait for, so this pause leaves a wrong one time
    // to reach the cloud before the last two checks.
    QTest::qWait(300);
    EXPECT_EQ(cloudStatusOf(bundesfeier), "confirmed");
    EXPECT_EQ(cloudRows("company_holidays").size(), 2);
}

} // namespace
