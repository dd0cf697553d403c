// The office providers in one container: repositories built once, lists that
// follow the signed-in company and the rows they watch, one family member per
// key, the shell's section index.
#include "core/cloud/backend_client_setup.h"
#include "core/database/database_test_support.h"
#include "core/database/sync_id.h"
#include "features/office/data/repositories/owed_intervention_reports.h"
#include "features/office/presentation/providers/office_providers.h"
#include "support/fake_credential_store.h"
#include "support/fake_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

// Drives the office providers through a real ProviderContainer backed by a database file, with a
// backend address that never answers. The container is new for each test and starts out signed in
// as an office user of ACME. Tests write through the repositories they read from the container, or
// straight into its database, then poll a provider with waitFor() until the change shows up. They
// hold a listen() subscription on the lists they poll. Company switches go through signIn(), which
// replaces the session inside the same container.
class OfficeProvidersTest : public ::testing::Test {
protected:
    // The order matters: the application name and test mode go first because standard paths depend
    // on them, then the old database file is removed, and only then is the container used for the
    // first time.
    void SetUp() override
    {
        // Test mode sends the documents directory to a scratch location; the
        // process id keeps test processes that run in parallel apart, the
        // counter each test from a database an earlier test's pushes still
        // hold open.
        static int testNumber = 0;
        // The application name is global to the process, so the old one is kept for TearDown() to
        // put back.
        m_previousName = QCoreApplication::applicationName();
        // The counter is raised before use, so process 4242 gets names ending in _4242_1, then
        // _4242_2.
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_office_providers_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++testNumber));
        QStandardPaths::setTestModeEnabled(true);
        // A file can be left over from an earlier run that had the same process id. If there is
        // none, remove() just returns false, which is ignored.
        QFile::remove(AppDatabase::defaultPath());
        // Nothing answers there: pushes wait in the local queue.
        awaitTask(initializeBackendClient(*container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                          QStringLiteral("key"), s_store));
        signIn(QStringLiteral("ACME"));
    }
    void TearDown() override
    {
        // The container goes before the folder is deleted, so that the fixture no longer holds the
        // providers and whatever they own when the files disappear.
        container.reset();
        // This must run while test mode and the test's application name are still set. After the
        // two lines below, the same call would return the real data folder and delete that.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }

    // Starts from a fresh AppSession, so nothing of the previous session carries over. Calling it
    // again switches company directly, without a logout in between.
    void signIn(const QString &companyCode)
    {
        AppSession session;
        session.role = AppRole::office;
        session.companyCode = companyCode;
        container->notifier(sessionProvider).setState(session);
    }
    // Returns the id that the later calls use to change or remove the row. The code is the first
    // two letters of the name, so "Marco" gets "Ma".
    qint64 addTechnician(const QString &companyCode, const QString &name)
    {
        return awaitTask(
            container->read(technicianRepositoryProvider)
                ->create({.companyCode = companyCode, .fullName = name, .technicianCode = name.left(2)}));
    }
    // Waits until the provider holds data that satisfies the check.
    template <typename P, typename Check> bool waitFor(const P &provider, Check check)
    {
        // qWaitFor keeps the event loop running between attempts, which lets database and provider
        // updates arrive, and returns false when its default timeout runs out. The provider is
        // read anew each time, and a value without data counts as "not yet", so the check never
        // sees a missing value.
        return QTest::qWaitFor([&] {
            const auto value = container->read(provider);
            return value.hasData() && check(value.value());
        });
    }

    // Static, so that it outlives every test's container; the backend client is set up with this
    // one store each time.
    static inline FakeCredentialStore s_store;
    // The language choice is stored here, not in the user's settings.
    FakePreferences preferences;
    // Declared after the preferences, so it is built after them and would be destroyed before
    // them.
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();

private:
    QString m_previousName;
};

} // namespace

TEST_F(OfficeProvidersTest, ActiveTechnicianNamesFollowDeactivationRenamingAndAdditions)
{
    // Declared before the subscription because the callback appends to it by reference; locals are
    // destroyed in reverse order, so the subscription ends first.
    QList<QStringList> seen;
    auto subscription =
        container->listen(activeTechnicianNamesProvider, [&](const AsyncValue<QStringList> &next) {
            if (next.hasData()) {
                seen.append(next.value());
            }
        });
    const qint64 marco = addTechnician(QStringLiteral("ACME"), QStringLiteral("Marco"));
    addTechnician(QStringLiteral("ACME"), QStringLiteral("Anna"));
    addTechnician(QStringLiteral("OTHER"), QStringLiteral("Carla"));
    // Marco was added before Anna, so the exact match also proves the list is sorted by name, and
    // Carla's absence proves the company filter.
    ASSERT_TRUE(waitFor(activeTechnicianNamesProvider, [](const QStringList &names) {
        return names == QStringList{"Anna", "Marco"};
    }));

    const auto technicians = container->read(technicianRepositoryProvider);
    awaitTask(technicians->setActive(marco, false));
    ASSERT_TRUE(waitFor(activeTechnicianNamesProvider,
                        [](const QStringList &names) { return names == QStringList{"Anna"}; }));

    // Reactivated before the renaming, since the step above shows that an inactive technician is
    // left out of the list.
    awaitTask(technicians->setActive(marco, true));
    awaitTask(technicians->update(
        {.id = marco, .fullName = QStringLiteral("Bruno"), .technicianCode = QStringLiteral("B")}));
    ASSERT_TRUE(waitFor(activeTechnicianNamesProvider, [](const QStringList &names) {
        return names == QStringList{"Anna", "Bruno"};
    }));
    // waitFor() reads the provider itself; this checks that the listener was also told of the
    // final list.
    EXPECT_EQ(seen.last(), (QStringList{"Anna", "Bruno"}));
}

TEST_F(OfficeProvidersTest, ANewCompanyCodeRebuildsTheListsButNotTheRepositories)
{
    // Kept so that the instance can be compared after the change of company.
    const auto repository = container->read(clientRepositoryProvider);
    awaitTask(repository->create(QStringLiteral("ACME"), QStringLiteral("Rossi"), std::nullopt, {}));
    awaitTask(repository->create(QStringLiteral("OTHER"), QStringLiteral("Verdi"), std::nullopt, {}));
    addTechnician(QStringLiteral("OTHER"), QStringLiteral("Carla"));
    auto clients = container->listen(clientsProvider, [](const AsyncValue<QList<Client>> &) {});
    auto technicians = container->listen(techniciansProvider, [](const AsyncValue<QList<Technician>> &) {});
    // Builds a check that holds its own copy of the expected names, so it stays valid after the
    // temporary list is gone. The comparison is exact, including order, and an empty list matches
    // only a provider that has loaded and found nothing.
    const auto namesAre = [](const QStringList &expected) {
        return [expected](const auto &rows) {
            QStringList names;
            for (const auto &row : rows) {
                // Picks the field at compile time: a Technician has fullName, a Client only name.
                // This works because the inner lambda is generic, so the missing field makes the
                // condition false instead of failing to compile.
                if constexpr (requires { row.fullName; }) {
                    names.append(row.fullName);
                } else {
                    names.append(row.name);
                }
            }
            return names == expected;
        };
    };
    ASSERT_TRUE(waitFor(clientsProvider, namesAre({"Rossi"})));
    // Carla exists but belongs to OTHER, so ACME must see an empty list.
    ASSERT_TRUE(waitFor(techniciansProvider, namesAre({})));

    signIn(QStringLiteral("OTHER"));
    ASSERT_TRUE(waitFor(clientsProvider, namesAre({"Verdi"})));
    ASSERT_TRUE(waitFor(techniciansProvider, namesAre({"Carla"})));
    EXPECT_EQ(container->read(clientRepositoryProvider), repository);

    container->notifier(sessionProvider).logout();
    ASSERT_TRUE(waitFor(clientsProvider, [](const QList<Client> &rows) {
        // all_of is true for an empty list, so without the isEmpty() test a list with no rows
        // would pass.
        return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [](const Client &client) {
            return client.companyCode == QStringLiteral("DEMO");
        });
    })) << "nobody signed in: the sample company";
}

TEST_F(OfficeProvidersTest, CategoriesAreSeededForTheSignedInCompanyAndNeverAfterASignOut)
{
    const auto database = container->read(appDatabaseProvider);
    // Reads the table directly, so rows of a company that is not signed in can be seen too.
    const auto categoriesOf = [&](const QString &company) {
        const ArticleCategoriesTable t;
        return awaitTask(database->select(t).where(t.companyCode.equals(company)).get());
    };
    // What would reach the cloud: the backend is out of reach, so every push
    // of a category waits in the queue.
    const auto queuedCategoryPushes = [&] {
        // Filtered by table name, because pushes of other tables wait in the same queue.
        const PendingPushesTable t;
        return awaitTask(
            database->select(t).where(t.targetTableName.equals(QStringLiteral("article_categories"))).get());
    };
    auto categories = container->listen(articleCategoriesProvider, [](const auto &) {});
    ASSERT_TRUE(waitFor(articleCategoriesProvider,
                        [](const QList<ArticleCategoryRow> &rows) { return rows.size() == 6; }));
    // The pushes are waited for separately from the rows. Six is the baseline that the later
    // counts are compared with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedCategoryPushes().size() == 6; }));

    // A sign-out, also followed by a change of language while nobody is
    // signed in, and a later sign-in of a technician of the same company.
    container->notifier(sessionProvider).logout();
    ASSERT_TRUE(waitFor(articleCategoriesProvider, [](const QList<ArticleCategoryRow> &rows) {
        return rows.isEmpty();
    })) << "nobody signed in: the sample company's list, which has none";
    container->notifier(languageControllerProvider).select(AppLanguage::german);
    // Something that must not happen cannot be waited for by a condition, so the event loop runs
    // for a fixed time to give unwanted seeding a chance to show.
    QTest::qWait(300);
    EXPECT_TRUE(categoriesOf(QStringLiteral("DEMO")).isEmpty());
    for (const PendingPush &push : queuedCategoryPushes()) {
        // A plain text match, which relies on the payload being compact JSON with no space after
        // the colon.
        EXPECT_TRUE(push.payloadJson.contains(QStringLiteral("\"company_code\":\"ACME\"")))
            << push.payloadJson.toStdString();
    }
    EXPECT_EQ(queuedCategoryPushes().size(), 6);

    // Built by hand because signIn() always sets the office role.
    AppSession technician;
    technician.role = AppRole::technician;
    technician.companyCode = QStringLiteral("ACME");
    container->notifier(sessionProvider).setState(technician);
    ASSERT_TRUE(waitFor(articleCategoriesProvider,
                        [](const QList<ArticleCategoryRow> &rows) { return rows.size() == 6; }));
    // The six old rows satisfy the wait above at once, so a second seeding could still be on its
    // way. This pause lets it appear before the counts are taken.
    QTest::qWait(200);
    EXPECT_EQ(categoriesOf(QStringLiteral("ACME")).size(), 6) << "seeded once";
    EXPECT_EQ(queuedCategoryPushes().size(), 6);
}

TEST_F(OfficeProvidersTest, FamiliesKeepOneMemberPerKeyThatFollowsItsRows)
{
    // Compares addresses: the same key must give the very same provider object. No row with id 5
    // or 6 is needed, as nothing is read here.
    EXPECT_EQ(&clientContractStationsProvider(5), &clientContractStationsProvider(5));
    EXPECT_NE(&clientContractStationsProvider(5), &clientContractStationsProvider(6));
    EXPECT_EQ(&technicianByIdProvider(5), &technicianByIdProvider(5));

    const qint64 id = addTechnician(QStringLiteral("OTHER"), QStringLiteral("Carla"));
    auto member =
        container->listen(technicianByIdProvider(id), [](const AsyncValue<std::optional<Technician>> &) {});
    ASSERT_TRUE(waitFor(technicianByIdProvider(id), [](const std::optional<Technician> &row) {
        return row && row->fullName == QStringLiteral("Carla");
    })) << "ids are unique across companies: no company condition";

    awaitTask(container->read(technicianRepositoryProvider)->setActive(id, false));
    // Unlike the list of active names, the lookup by id still finds a deactivated technician.
    ASSERT_TRUE(waitFor(technicianByIdProvider(id),
                        [](const std::optional<Technician> &row) { return row && !row->isActive; }));
    awaitTask(container->read(technicianRepositoryProvider)->remove(id));
    // An empty optional here is loaded data saying the row is gone, not a provider still loading,
    // since waitFor() requires data first.
    ASSERT_TRUE(
        waitFor(technicianByIdProvider(id), [](const std::optional<Technician> &row) { return !row; }));
}

TEST_F(OfficeProvidersTest, ListsOfStationsVehiclesArticlesAndCustomTypes)
{
    const auto database = container->read(appDatabaseProvider);
    ArticleCatalogItemsCompanion::InsertOptions bait;
    bait.companyCode = QStringLiteral("ACME");
    bait.targetActivityType = TechnicianActivityType::monitoraggio;
    awaitTask(database->insert(
        ArticleCatalogItemsCompanion::insert(QStringLiteral("TRAP"), QStringLiteral("Trappola"), bait)));
    // The numbers 1 to 2 are both included, giving the two stations expected below. The 77 is the
    // key the stations provider is asked for, and the callback returns each code unchanged.
    awaitTask(container->read(clientContractStationRepositoryProvider)
                  ->generateRange(QStringLiteral("ACME"), 77, QStringLiteral("TRAP"), QStringLiteral("M"), 1,
                                  2, [](const QString &code) { return code; }));
    awaitTask(container->read(vehicleRepositoryProvider)
                  ->create(QStringLiteral("ACME"), {.plate = QStringLiteral("AB123CD")}));
    awaitTask(container->read(customActivityRepositoryProvider)
                  ->create(QStringLiteral("ACME"), QStringLiteral("Gel"), std::nullopt));

    // The subscriptions start after the rows are written, so this covers the first load rather
    // than a later update.
    auto stations = container->listen(clientContractStationsProvider(77), [](const auto &) {});
    auto vehicles = container->listen(vehiclesProvider, [](const auto &) {});
    auto articles = container->listen(articlesProvider, [](const auto &) {});
    auto types = container->listen(customActivityTypesProvider, [](const auto &) {});
    EXPECT_TRUE(waitFor(clientContractStationsProvider(77),
                        [](const QList<ClientContractStation> &rows) { return rows.size() == 2; }));
    EXPECT_TRUE(
        waitFor(vehiclesProvider, [](const QList<CompanyVehicle> &rows) { return rows.size() == 1; }));
    EXPECT_TRUE(
        waitFor(articlesProvider, [](const QList<ArticleCatalogItem> &rows) { return rows.size() == 1; }));
    EXPECT_TRUE(waitFor(customActivityTypesProvider,
                        [](const QList<CustomActivityType> &rows) { return rows.size() == 1; }));
    EXPECT_TRUE(container->read(articleRepositoryProvider));
    EXPECT_TRUE(container->read(warehouseMovementRepositoryProvider));
}

TEST_F(OfficeProvidersTest, InterventionListsFollowTheCompanyAndTheCalendarSharesOneMemberPerRange)
{
    const QDateTime start(QDate(2025, 3, 10), QTime(0, 0));
    // Runs from 10 March at midnight to 17 March at midnight, local time.
    const DateRange week{start, start.addDays(7)};
    EXPECT_EQ(&calendarRangeProvider(week), &calendarRangeProvider({start, start.addDays(7)}));
    EXPECT_EQ(&calendarRangeProvider(week), &calendarRangeProvider({start.toUTC(), start.addDays(7).toUTC()}))
        << "the same instants are the same key";
    // Same start but a different end, so both ends count in the key.
    EXPECT_NE(&calendarRangeProvider(week), &calendarRangeProvider({start, start.addDays(1)}));

    const auto database = container->read(appDatabaseProvider);
    const auto add = [&](const QString &company, ReportApprovalStatus status) {
        // The id is chosen here, so it is known without asking the database. The visit falls on 11
        // March, inside the week above.
        const Intervention row{.id = SyncId::next(),
                               .companyCode = company,
                               .clientName = QStringLiteral("Rossi"),
                               .scheduledAt = start.addDays(1),
                               .approvalStatus = status,
                               .createdAt = start};
        awaitTask(database->insert(row));
        return row.id;
    };
    const qint64 acmePending = add(QStringLiteral("ACME"), ReportApprovalStatus::pendingApproval);
    const qint64 otherPending = add(QStringLiteral("OTHER"), ReportApprovalStatus::pendingApproval);
    // Compares ids in order, so an extra, missing or repeated row fails the check.
    const auto idsAre = [](QList<qint64> expected) {
        return [expected](const QList<Intervention> &rows) {
            QList<qint64> ids;
            for (const Intervention &row : rows) {
                ids << row.id;
            }
            return ids == expected;
        };
    };
    auto calendar = container->listen(calendarRangeProvider(week), [](const auto &) {});
    auto pending = container->listen(pendingApprovalsProvider, [](const auto &) {});
    auto approved = container->listen(allApprovedInterventionsProvider, [](const auto &) {});
    auto today = container->listen(approvedTodayProvider, [](const auto &) {});
    EXPECT_TRUE(waitFor(calendarRangeProvider(week), idsAre({acmePending})));
    EXPECT_TRUE(waitFor(pendingApprovalsProvider, idsAre({acmePending})));

    // Approved through the program's repository: the lists move, and the
    // program's own builder makes the document, which leaves the owed list
    // once it is queued for upload.
    awaitTask(container->read(officeInterventionRepositoryProvider)->approve(acmePending));
    EXPECT_TRUE(waitFor(pendingApprovalsProvider, idsAre({})));
    EXPECT_TRUE(waitFor(allApprovedInterventionsProvider, idsAre({acmePending})));
    // The visit was scheduled for March 2025, so "today" has to be the day of the approval, not of
    // the visit.
    EXPECT_TRUE(waitFor(approvedTodayProvider, idsAre({acmePending})));
    // Making the document takes longer than a list update, so this waits up to 20 seconds instead
    // of the default.
    EXPECT_TRUE(QTest::qWaitFor([] { return OwedInterventionReports::ids().isEmpty(); }, 20000))
        << "still owed: " << OwedInterventionReports::ids().size();

    signIn(QStringLiteral("OTHER"));
    EXPECT_TRUE(waitFor(pendingApprovalsProvider, idsAre({otherPending})));
    // The key is only the date range, yet the same member now shows the other company's row, so it
    // follows the session as well.
    EXPECT_TRUE(waitFor(calendarRangeProvider(week), idsAre({otherPending})));
    // This list held ACME's row a moment ago, so an empty result proves it was rebuilt for the new
    // company.
    EXPECT_TRUE(waitFor(allApprovedInterventionsProvider, idsAre({})));
}

// The index is plain state held in the container: it starts at 0 and returns whatever was last
// set.
TEST_F(OfficeProvidersTest, TheShellStartsOnTheFirstSection)
{
    EXPECT_EQ(container->read(officeShellTabIndexProvider), 0);
    container->notifier(officeShellTabIndexProvider).setState(3);
    EXPECT_EQ(container->read(officeShellTabIndexProvider), 3);
}
