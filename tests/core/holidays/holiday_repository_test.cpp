// The company holidays repository and the recheck over a scripted fetcher:
// which fetched holidays become proposals, what counts as disappeared, the
// outcome of failing years, when a check is due and when its time is stored,
// and proposals that meet rows stored meanwhile.
#include "core/holidays/holiday_providers.h"
#include "core/holidays/holiday_recheck.h"
#include "core/holidays/holiday_repository_impl.h"
#include "core/holidays/holiday_row_id.h"

#include "core/database/app_database.h"
#include "core/database/database_test_support.h"
#include "core/database/tenant_write_guard.h"
#include "support/fake_clock.h"

#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

// Shows an outcome as (added, disappeared, error) when a comparison fails. It stays outside the
// unnamed namespace so that GoogleTest's argument-dependent lookup finds it.
static void PrintTo(const HolidaySyncOutcome &o, std::ostream *os)
{
    *os << "(" << o.added << ", " << o.disappeared << ", " << (o.error ? o.error->toStdString() : "none")
        << ")";
}

namespace {

const QString kCompany = QStringLiteral("ACME");

// Answers each year from a script and records what it was asked.
class ScriptedFetcher : public HolidayFetcher {
public:
    // The base class wants two addresses, but both methods that would use them are overridden. The
    // top-level domain .invalid is reserved and does not resolve, so a request slipping through
    // would fail.
    ScriptedFetcher()
        : HolidayFetcher(QStringLiteral("http://unused.invalid"), QStringLiteral("http://unused.invalid"))
    {
    }

    // The texts come by value because a coroutine may be suspended in beforeAnswer, and references
    // to the caller's arguments could dangle by then.
    QCoro::Task<HolidayFetchResult> fetch(QString countryCode, std::optional<QString> subdivisionCode,
                                          int year) override
    {
        // Noted before the wait, so a request counts as asked even while its answer is pending.
        // Germany with Bavaria gives "DE/DE-BY/2026", and a missing subdivision gives "IT/-/2026".
        asked << QStringLiteral("%1/%2/%3").arg(countryCode, subdivisionCode.value_or("-")).arg(year);
        if (beforeAnswer) {
            // Gives a test the moment between the request and its answer, in which it can change
            // the database under a running refresh.
            co_await beforeAnswer(year);
        }
        // A year missing from the script yields a default result, which is an empty list of
        // holidays.
        co_return answers.value(year);
    }

    QCoro::Task<QList<HolidaySubdivision>> subdivisions(QString countryCode) override
    {
        askedSubdivisions << countryCode;
        co_return subdivisionList;
    }

    QMap<int, HolidayFetchResult> answers;
    QList<HolidaySubdivision> subdivisionList;
    QStringList askedSubdivisions;
    // Runs while a fetch waits for its answer (a pull storing rows meanwhile).
    std::function<QCoro::Task<void>(int year)> beforeAnswer;
    QStringList asked;
};

// A holiday as a service would list it, without a regional code.
FetchedHoliday fetched(QDate date, const char *name, HolidaySource source = HolidaySource::openHolidays)
{
    return {date, QString::fromUtf8(name), source, std::nullopt};
}

// A year that was answered. With an empty list it still counts as a success, which lets confirmed
// rows of that year count as disappeared; failure() below does not.
HolidayFetchResult holidays(QList<FetchedHoliday> list)
{
    return {std::move(list), std::nullopt};
}
HolidaySyncOutcome succeeded(int added, int disappeared)
{
    return {added, disappeared, std::nullopt};
}
// The outcome when no year could be fetched: both counts stay 0 beside the error.
HolidaySyncOutcome failed(const char *error)
{
    return {0, 0, QString::fromUtf8(error)};
}

HolidayFetchResult failure(const char *error)
{
    return {{}, QString::fromUtf8(error)};
}

// The short form in which tests describe a row; rowOf fills in the rest. The source comes last
// with a default, so only the rows where it matters name it.
struct StoredHoliday {
    QDate date;
    const char *name;
    HolidayStatus status;
    HolidaySource source = HolidaySource::openHolidays;
};

// A row as a sync pull or an earlier refresh would have stored it.
CompanyHolidaysCompanion rowOf(const StoredHoliday &h)
{
    CompanyHolidaysCompanion row;
    // The id is derived from company, date and name. Rows stored here therefore get the same id as
    // the ones a refresh makes for the same holiday, which the tests on rows stored meanwhile
    // depend on.
    row.id = holidayRowId(kCompany, h.date, QString::fromUtf8(h.name));
    row.companyCode = kCompany;
    row.date = QDateTime(h.date, QTime(0, 0));
    row.name = QString::fromUtf8(h.name);
    row.status = h.status;
    row.source = h.source;
    row.countryCode = QStringLiteral("IT");
    // A confirmed or rejected row has been reviewed by someone, a proposed one has not. The
    // reviewer set here later shows whether a refresh left the row alone.
    if (h.status != HolidayStatus::proposed) {
        row.reviewedBy = std::optional<QString>(QStringLiteral("office@acme.example"));
    }
    return row;
}

class HolidayRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void store(const QList<StoredHoliday> &rows)
    {
        for (const StoredHoliday &h : rows) {
            awaitTask(database->insert(rowOf(h)));
        }
    }
    // Inserts the settings row that says which region a company follows and when it was last
    // checked. The id is fixed, so a test that sets the region again deletes the row first.
    void setRegion(const QString &country, std::optional<QDateTime> checkedAt,
                   std::optional<QString> subdivision = std::nullopt)
    {
        CompanyAttendanceSettingsCompanion row;
        row.id = qint64(-7);
        row.companyCode = kCompany;
        row.holidayCountryCode = country;
        row.holidaySubdivisionCode = subdivision;
        row.holidaysCheckedAt = checkedAt;
        awaitTask(database->insert(row));
    }
    // Reads the time back from the database, not from the outcome. It needs the one settings row
    // that setRegion inserts.
    std::optional<QDateTime> checkedAt()
    {
        const CompanyAttendanceSettingsTable t;
        return awaitTask(database->select(t).where(t.companyCode.equals(kCompany)).getSingle())
            .holidaysCheckedAt;
    }
    // No value means that no check took place: it was not due or no country is set. A check that
    // ran and failed returns an outcome with its error.
    std::optional<HolidaySyncOutcome> recheck(bool force = false)
    {
        return awaitTask(maybeRecheckHolidays(kCompany, database, repository, force));
    }
    // Each row as one text, such as "2026-05-01 Festa del Lavoro proposed nager", in the order the
    // repository gives them. The expectations list them by date.
    QStringList rows()
    {
        QStringList texts;
        for (const CompanyHoliday &row : awaitTask(repository->all(kCompany))) {
            texts << QStringLiteral("%1 %2 %3 %4")
                         .arg(row.date.date().toString(Qt::ISODate), row.name,
                              QString(storedName(row.status)), QString(storedName(row.source)));
        }
        return texts;
    }

    // Stands at 1 March 2026, so the years tracked are 2026 and 2027. Nothing hands this clock to
    // the repository or the recheck, yet the times they store are expected to equal its now().
    FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0))};
    QTemporaryDir dir;
    // The members depend on their order: the database opens a file in dir, and the repository
    // takes the database and the fetcher, so each must be declared after what it uses.
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(dir.filePath("vantoro.sqlite"));
    std::shared_ptr<ScriptedFetcher> fetcher = std::make_shared<ScriptedFetcher>();
    std::shared_ptr<HolidayRepositoryImpl> repository =
        std::make_shared<HolidayRepositoryImpl>(database, fetcher, nullptr);
};

TEST_F(HolidayRepositoryTest, RefreshProposesNewHolidaysAndCountsConfirmedOnesThatDisappeared)
{
    // Forty days is past the thirty after which a check is due, so every case runs without force.
    // It also differs from now, which shows whether the check time was stored.
    const QDateTime before = clock.now().addDays(-40);
    // rows is the whole table after the check, so it also shows that a holiday counted as
    // disappeared is not deleted.
    struct Case {
        const char *name;
        QList<StoredHoliday> stored;
        HolidayFetchResult year2026;
        HolidayFetchResult year2027;
        HolidaySyncOutcome outcome;
        QStringList rows;
        bool checkStored;
    };
    // The count of disappeared rows is narrow. With no holidays at all, only Santo Stefano 2026
    // and Capodanno 2027 count, which gives 2: the manual row, the one of 2025, the proposal and
    // the rejection are passed over. Where 2026 fails, the confirmed Immacolata of that year does
    // not count either, since a missing answer says nothing about it.
    const std::vector<Case> cases = {
        {"a name differing only in case and blanks is the stored holiday",
         {{{2026, 5, 1}, "Festa del Lavoro", HolidayStatus::proposed}},
         holidays({fetched({2026, 5, 1}, "  festa del LAVORO ", HolidaySource::nager)}),
         holidays({}),
         succeeded(0, 0),
         // Still proposed, refreshed from the source that listed it now.
         {"2026-05-01 Festa del Lavoro proposed nager"},
         true},
        {"a renamed holiday is a new proposal; the confirmed old name disappeared",
         {{{2026, 6, 2}, "Festa della Repubblica", HolidayStatus::confirmed}},
         holidays({fetched({2026, 6, 2}, "Anniversario della Repubblica")}),
         holidays({}),
         succeeded(1, 1),
         {"2026-06-02 Festa della Repubblica confirmed openHolidays",
          "2026-06-02 Anniversario della Repubblica proposed openHolidays"},
         true},
        {"no holidays at all: every confirmed fetched row of the two years disappeared, no other",
         {{{2026, 3, 19}, "San Giuseppe", HolidayStatus::confirmed, HolidaySource::manual},
          {{2025, 12, 26}, "Santo Stefano", HolidayStatus::confirmed},
          {{2026, 12, 26}, "Santo Stefano", HolidayStatus::confirmed},
          {{2027, 1, 1}, "Capodanno", HolidayStatus::confirmed, HolidaySource::nager},
          {{2026, 1, 6}, "Epifania", HolidayStatus::proposed},
          {{2026, 8, 15}, "Ferragosto", HolidayStatus::rejected}},
         holidays({}),
         holidays({}),
         succeeded(0, 2),
         {"2025-12-26 Santo Stefano confirmed openHolidays", "2026-01-06 Epifania proposed openHolidays",
          "2026-03-19 San Giuseppe confirmed manual", "2026-08-15 Ferragosto rejected openHolidays",
          "2026-12-26 Santo Stefano confirmed openHolidays", "2027-01-01 Capodanno confirmed nager"},
         true},
        {"a rejected holiday is never proposed again, a confirmed one left as it is",
         {{{2026, 8, 15}, "Ferragosto", HolidayStatus::rejected},
          {{2026, 11, 1}, "Ognissanti", HolidayStatus::confirmed}},
         holidays({fetched({2026, 8, 15}, "Ferragosto", HolidaySource::nager),
                   fetched({2026, 11, 1}, "Ognissanti", HolidaySource::nager)}),
         holidays({}),
         succeeded(0, 0),
         {"2026-08-15 Ferragosto rejected openHolidays", "2026-11-01 Ognissanti confirmed openHolidays"},
         true},
        {"one year fails, the other adds three: no error, no disappeared, the check stored",
         {{{2026, 12, 8}, "Immacolata", HolidayStatus::confirmed}},
         failure("127.0.0.1: HTTP 500"),
         holidays({fetched({2027, 1, 1}, "Capodanno"), fetched({2027, 1, 6}, "Epifania"),
                   fetched({2027, 3, 29}, "Lunedì dell'Angelo")}),
         succeeded(3, 0),
         {"2026-12-08 Immacolata confirmed openHolidays", "2027-01-01 Capodanno proposed openHolidays",
          "2027-01-06 Epifania proposed openHolidays", "2027-03-29 Lunedì dell'Angelo proposed openHolidays"},
         true},
        {"both years fail: the first year's error, the check time kept",
         {{{2026, 12, 8}, "Immacolata", HolidayStatus::confirmed}},
         failure("127.0.0.1: HTTP 503"),
         failure("127.0.0.1: no answer within 10 s"),
         failed("127.0.0.1: HTTP 503"),
         {"2026-12-08 Immacolata confirmed openHolidays"},
         false},
        {"a holiday listed twice, and again in the next year's answer, counts once",
         {},
         holidays({fetched({2026, 4, 25}, "Liberazione"), fetched({2026, 4, 25}, "Liberazione")}),
         holidays({fetched({2026, 4, 25}, " liberazione")}),
         succeeded(1, 0),
         {"2026-04-25 Liberazione proposed openHolidays"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database. Leftover holidays would be taken for known ones, and a
        // leftover settings row would be in the way of the next setRegion.
        awaitTask(database->customStatement("DELETE FROM company_holidays"));
        awaitTask(database->customStatement("DELETE FROM company_attendance_settings"));
        store(c.stored);
        setRegion(QStringLiteral("IT"), before);
        fetcher->answers = {{2026, c.year2026}, {2027, c.year2027}};
        // The fetcher is shared as well, and its list of requests would otherwise grow from case
        // to case.
        fetcher->asked.clear();
        MessageCapture capture;
        EXPECT_EQ(recheck(), c.outcome);
        // Both years are asked in every case, also when the first one fails.
        EXPECT_EQ(fetcher->asked, (QStringList{"IT/-/2026", "IT/-/2027"}));
        EXPECT_EQ(rows(), c.rows);
        // One year that succeeded is enough to store the time. Only when both fail does the old
        // time stay, so the next check is due again at once.
        EXPECT_EQ(checkedAt(), c.checkStored ? clock.now() : before);
        // The line is tied to the outcome's error. A single failing year leaves no error and
        // therefore no such line.
        const QStringList lines = capture.lines().filter("[Festività] controllo non riuscito");
        EXPECT_EQ(lines, c.outcome.error
                             ? QStringList{"[Festività] controllo non riuscito: " + *c.outcome.error}
                             : QStringList());
    }
}

TEST_F(HolidayRepositoryTest, AHolidayStoredWhileTheDownloadWaitsStaysAsItWas)
{
    // A pull (or a refresh beside this one) stores the confirmed row after
    // this refresh read the table and before its answer comes.
    const StoredHoliday confirmedElsewhere{{2026, 11, 1}, "Ognissanti", HolidayStatus::confirmed};
    // The second row stored meanwhile is still a proposal. Together the two cover both treatments:
    // a reviewed row stays as it is, a proposed one is refreshed.
    const StoredHoliday proposedElsewhere{{2026, 12, 8}, "Immacolata", HolidayStatus::proposed};
    fetcher->answers = {
        {2026, holidays({fetched({2026, 11, 1}, "Ognissanti"), fetched({2026, 12, 8}, "Immacolata"),
                         fetched({2026, 12, 25}, "Natale")})},
        {2027, holidays({})}};
    // Inserts both rows during the request for 2026 alone; doing it again for 2027 would insert
    // the same ids twice. The closure stays in the fetcher while the coroutine runs, which it
    // must, because a lambda coroutine reads its captures from the closure.
    fetcher->beforeAnswer = [this, confirmedElsewhere, proposedElsewhere](int year) -> QCoro::Task<void> {
        if (year == 2026) {
            co_await database->insert(rowOf(confirmedElsewhere));
            co_await database->insert(rowOf(proposedElsewhere));
        }
    };
    // Calls the repository directly, without the recheck and its settings row, and passes the
    // country in lower case. The stored row is expected to hold "IT".
    const HolidaySyncOutcome outcome =
        awaitTask(repository->refresh(kCompany, "it", std::nullopt, holidayYearsToTrack(clock.now())));
    // Only Natale is new; the confirmation stands, with its reviewer.
    EXPECT_EQ(outcome, (HolidaySyncOutcome{1, 0, std::nullopt}));
    // Three holidays were fetched and three rows exist, not five: the two stored meanwhile were
    // recognised, which is why added is 1.
    EXPECT_EQ(rows(), (QStringList{"2026-11-01 Ognissanti confirmed openHolidays",
                                   "2026-12-08 Immacolata proposed openHolidays",
                                   "2026-12-25 Natale proposed openHolidays"}));
    const CompanyHolidaysTable t;
    const CompanyHoliday ognissanti =
        awaitTask(database->select(t)
                      .where(t.id.equals(holidayRowId(kCompany, {2026, 11, 1}, "Ognissanti")))
                      .getSingle());
    // The status alone would not show that the row was replaced by a new one with the same id; the
    // reviewer does.
    EXPECT_EQ(ognissanti.reviewedBy, QStringLiteral("office@acme.example"));
    // The proposal found is refreshed as a known one.
    const CompanyHoliday immacolata =
        awaitTask(database->select(t)
                      .where(t.id.equals(holidayRowId(kCompany, {2026, 12, 8}, "Immacolata")))
                      .getSingle());
    EXPECT_EQ(immacolata.fetchedAt, clock.now());
    const CompanyHoliday natale = awaitTask(
        database->select(t).where(t.id.equals(holidayRowId(kCompany, {2026, 12, 25}, "Natale"))).getSingle());
    // A new proposal gets the country in upper case, its day at midnight, the time of the fetch
    // and no review time.
    EXPECT_EQ(natale.countryCode, "IT");
    EXPECT_EQ(natale.date, QDateTime(QDate(2026, 12, 25), QTime(0, 0)));
    EXPECT_EQ(natale.fetchedAt, clock.now());
    EXPECT_EQ(natale.reviewedAt, std::nullopt);
}

TEST_F(HolidayRepositoryTest, ACheckIsDueWhenForcedNeverDoneThirtyDaysOldOrInTheFuture)
{
    const QDateTime now = clock.now();
    struct Case {
        const char *name;
        std::optional<QDateTime> checkedAt;
        bool force;
        bool due;
    };
    // Thirty days are 30 x 86400 = 2592000 seconds, and the limit itself already counts as due.
    // One hour less, 2588400 seconds, does not. Any time in the future is due, even by one second;
    // otherwise a clock set back would hold off the check until it had caught up.
    const Case cases[] = {
        {"never checked", std::nullopt, false, true},
        {"exactly 30 days ago", now.addSecs(-2592000), false, true},
        {"29 days and 23 hours ago", now.addSecs(-2592000 + 3600), false, false},
        {"an hour ago, forced", now.addSecs(-3600), true, true},
        {"a day from now: the clock was set back", now.addDays(1), false, true},
        {"a second from now", now.addSecs(1), false, true},
    };
    // One new holiday in two years, so every check that runs must report exactly one added.
    fetcher->answers = {{2026, holidays({fetched({2026, 1, 1}, "Capodanno")})}, {2027, holidays({})}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, Capodanno would be a known holiday from the second case on and the outcome
        // would be 0 added.
        awaitTask(database->customStatement("DELETE FROM company_holidays"));
        awaitTask(database->customStatement("DELETE FROM company_attendance_settings"));
        // The country is stored in lower case and expected in upper case in the request, while the
        // subdivision is passed on as it is.
        setRegion(QStringLiteral("de"), c.checkedAt, QStringLiteral("DE-BY"));
        fetcher->asked.clear();
        const std::optional<HolidaySyncOutcome> outcome = recheck(c.force);
        if (c.due) {
            EXPECT_EQ(outcome, (HolidaySyncOutcome{1, 0, std::nullopt}));
            EXPECT_EQ(fetcher->asked, (QStringList{"DE/DE-BY/2026", "DE/DE-BY/2027"}));
            EXPECT_EQ(checkedAt(), now);
        } else {
            // No value, no request and an unchanged time: a check that is not due leaves no trace.
            EXPECT_EQ(outcome, std::nullopt);
            EXPECT_TRUE(fetcher->asked.isEmpty());
            EXPECT_EQ(checkedAt(), c.checkedAt);
        }
    }
}

TEST_F(HolidayRepositoryTest, WithoutACountryNothingIsAskedEvenWhenForced)
{
    // An answer is ready, so a check that ran by mistake would store a row and show up below.
    fetcher->answers = {{2026, holidays({fetched({2026, 1, 1}, "Capodanno")})}};
    // There is no settings row at all yet; after the next line there is one whose country is
    // blank. Both mean that no region is set, and force does not get past that.
    EXPECT_EQ(recheck(true), std::nullopt);
    setRegion(QStringLiteral(" "), std::nullopt);
    EXPECT_EQ(recheck(true), std::nullopt);
    EXPECT_EQ(recheck(false), std::nullopt);
    EXPECT_TRUE(fetcher->asked.isEmpty());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(HolidayRepositoryTest, ACheckNowWhileReadOnlyReportsTheRefusalAndKeepsTheCheckTime)
{
    // One day old, so the check is not due and runs only because it is forced.
    const QDateTime before = clock.now().addDays(-1);
    setRegion(QStringLiteral("IT"), before);
    fetcher->answers = {{2026, holidays({fetched({2026, 1, 1}, "Capodanno")})}, {2027, holidays({})}};
    // The switch is static and outlasts the fixture. It is set after setRegion, which has to
    // write, and reset below so that later tests can write again.
    TenantWriteGuard::setReadOnly(true);
    // The refusal reaches the caller as an exception and not as an outcome with an error. EXPECT
    // lets the test go on after a failure, so that the switch is still reset.
    EXPECT_THROW(recheck(true), ReadOnlyTenantException);
    TenantWriteGuard::setReadOnly(false);
    // The forced check must not store its time when its proposals could not be written, or the
    // holidays would be missed until the next due date.
    EXPECT_EQ(checkedAt(), before);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(HolidayRepositoryTest, SubdivisionsOfABlankCountryAskNoFetcher)
{
    fetcher->subdivisionList = {{"CH-BE", "Bern"}};
    ProviderContainer container;
    // Counts how often a fetcher is requested, which tells a blank country apart from one whose
    // regions are simply empty.
    int made = 0;
    const std::shared_ptr<ScriptedFetcher> scripted = fetcher;
    container.notifier(holidayFetcherFactoryProvider).setState([&made, scripted] {
        ++made;
        return std::static_pointer_cast<HolidayFetcher>(scripted);
    });
    // Reads the provider as a screen would: it subscribes, lets the event loop run until a value
    // is there and returns it. The subscription is held until the value has been read.
    const auto subdivisionsOf = [&](const QString &country) {
        const auto subscription = container.listen(holidaySubdivisionsProvider(country),
                                                   [](const AsyncValue<QList<HolidaySubdivision>> &) {});
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return container.read(holidaySubdivisionsProvider(country)).hasValue(); }));
        return container.read(holidaySubdivisionsProvider(country)).value();
    };
    // The scripted list has an entry, so an empty result shows that the fetcher was not asked, and
    // the count below that none was even made.
    EXPECT_TRUE(subdivisionsOf(QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(subdivisionsOf(QStringLiteral("CH")), (QList<HolidaySubdivision>{{"CH-BE", "Bern"}}));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(fetcher->askedSubdivisions, QStringList{"CH"});
}

TEST_F(HolidayRepositoryTest, ReviewRecordsTheDecisionAndWatchAllFollowsIt)
{
    // Stored with May before January, so that Capodanno coming first below shows the order by date
    // and not by insertion.
    store({{{2026, 5, 1}, "Festa del Lavoro", HolidayStatus::proposed},
           {{2026, 1, 1}, "Capodanno", HolidayStatus::proposed}});
    StreamRecorder<QList<CompanyHoliday>> watched(repository->watchAll(kCompany));
    // The first list arrives from subscribing alone, before any change is made.
    ASSERT_TRUE(watched.waitForCount(1));
    ASSERT_EQ(watched.values.last().size(), 2);
    EXPECT_EQ(watched.values.last().first().name, "Capodanno");

    // Moves the clock, so that the times of the review cannot be mistaken for one taken when the
    // test began.
    clock.advanceSecs(60);
    const qint64 id = holidayRowId(kCompany, {2026, 5, 1}, "Festa del Lavoro");
    awaitTask(repository->confirm(id, QStringLiteral("office@acme.example")));
    // The confirmation has to arrive through the stream: a second list without subscribing or
    // asking again.
    ASSERT_TRUE(watched.waitForCount(2));
    // The list is ordered by date, so the last entry is the holiday of May that was just
    // confirmed.
    const CompanyHoliday confirmed = watched.values.last().last();
    EXPECT_EQ(confirmed.status, HolidayStatus::confirmed);
    EXPECT_EQ(confirmed.reviewedAt, clock.now());
    EXPECT_EQ(confirmed.reviewedBy, QStringLiteral("office@acme.example"));
    EXPECT_EQ(confirmed.updatedAt, clock.now());

    // Rejecting goes by the row's id as confirming does and keeps the row, which is what stops a
    // later refresh from proposing the holiday again.
    awaitTask(
        repository->reject(holidayRowId(kCompany, {2026, 1, 1}, "Capodanno"), QStringLiteral("b@acme")));
    EXPECT_EQ(rows(), (QStringList{"2026-01-01 Capodanno rejected openHolidays",
                                   "2026-05-01 Festa del Lavoro confirmed openHolidays"}));
}

TEST(HolidayYearsTest, TheCurrentYearAndTheNext)
{
    // The year changes with the calendar and not before: the last minute of 2026 still gives 2026
    // and 2027, and one minute later it is 2027 and 2028.
    EXPECT_EQ(holidayYearsToTrack(QDateTime(QDate(2026, 12, 31), QTime(23, 59))), (QList<int>{2026, 2027}));
    EXPECT_EQ(holidayYearsToTrack(QDateTime(QDate(2027, 1, 1), QTime(0, 0))), (QList<int>{2027, 2028}));
}

} // namespace
