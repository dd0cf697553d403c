// The providers of the field work in one container, as the program builds
// them: the technician lists need a technician session and follow it,
// families share one member per value, and the stock and catalogue follow the
// session's company.
#include "core/interventions/intervention_providers.h"

#include "core/cloud/backend_client_setup.h"
#include "core/database/sync_id.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// Every test runs against its own container, opened on a database file that SetUp deletes first,
// so no rows or provider state carry over from one test to the next.
class InterventionProvidersTest : public ::testing::Test {
protected:
    // The application name and test mode are switched before defaultPath() is first asked for,
    // because the file removed here has to be the scratch one. The previous name is kept for
    // TearDown, since both settings belong to the whole process and not to this fixture.
    void SetUp() override
    {
        // Test mode sends the documents directory to a scratch location; the
        // process id keeps test processes that run in parallel apart.
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(
            QStringLiteral("vantoro_technician_providers_test_%1").arg(QCoreApplication::applicationPid()));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        container = std::make_unique<ProviderContainer>();
        // Blocks until the setup task has ended, so the database is read from a container that is
        // already initialized.
        awaitTask(
            initializeBackendClient(*container, TestHttpServer::refusingUrl(), QStringLiteral("key"), store));
        // This is the container's own database object, so rows the tests insert reach the same
        // watches that the providers listen to.
        database = container->read(appDatabaseProvider);
    }
    // Takes things down in the reverse order of SetUp.
    void TearDown() override
    {
        // The fixture drops its own reference before the container is disposed, so that it does
        // not keep the database alive while the file is being removed.
        database.reset();
        container->dispose();
        container.reset();
        // The path must be resolved while test mode and the test's application name still hold.
        // After the next two lines defaultPath() could name a different file.
        QFile::remove(AppDatabase::defaultPath());
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }

    // Sets the session state directly, with no login involved. Passing std::nullopt means nobody
    // is signed in.
    void signIn(std::optional<AppSession> session) { container->notifier(sessionProvider).setState(session); }
    // The technician name is separate from the display name, so an office session can have a
    // display name and still carry no technician.
    static AppSession session(AppRole role, const QString &company, const QString &name,
                              std::optional<QString> technicianName)
    {
        AppSession session;
        session.role = role;
        session.companyCode = company;
        session.displayName = name;
        session.technicianName = technicianName;
        return session;
    }
    // Uses one name for both fields. It has to equal the assignedTechnician text of the inserted
    // rows for the lists to find them.
    static AppSession technician(const QString &company, const QString &name)
    {
        return session(AppRole::technician, company, name, name);
    }
    // Runs the event loop while polling, because query results arrive asynchronously. Returns
    // false when no data has come within 5 seconds, which includes a provider that stays in error.
    template <typename P> bool waitForData(const P &provider)
    {
        return QTest::qWaitFor([&] { return container->read(provider).hasData(); }, 5000);
    }

    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<AppDatabase> database;

private:
    QString m_previousName;
};

} // namespace

// Rows for both technicians are stored before anyone signs in, so the errors expected at first
// come from the session and not from a lack of data.
TEST_F(InterventionProvidersTest, TechnicianListsNeedATechnicianSessionAndFollowIt)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const char *name : {"Luca Verdi", "Anna Neri"}) {
        // The rows are scheduled for now, which puts them in today's list, and have no completion
        // time, which keeps them out of the completed list.
        awaitTask(database->insert(InterventionsCompanion::insert(QStringLiteral("Cliente di ") + name,
                                                                  {.id = SyncId::next(),
                                                                   .companyCode = "ACME",
                                                                   .assignedTechnician = QString(name),
                                                                   .scheduledAt = now})));
    }
    // Holding the subscriptions keeps both providers listened to through all the session changes,
    // so the same providers have to recompute instead of being started anew for each session.
    std::vector<Subscription> listening;
    listening.push_back(container->listen(todayInterventionsProvider, [](const auto &) {}));
    listening.push_back(container->listen(completedTodayProvider, [](const auto &) {}));

    // Reads without waiting: the error has to be there as soon as the session is set. A failed
    // ASSERT leaves only this lambda, which is enough to keep rethrow_exception from being called
    // without an exception.
    const auto expectNoTechnician = [&] {
        for (const auto *provider : {&todayInterventionsProvider, &completedTodayProvider}) {
            const AsyncValue<QList<Intervention>> value = container->read(*provider);
            ASSERT_TRUE(value.hasError());
            EXPECT_THROW(std::rethrow_exception(value.error()), NoTechnicianSessionError);
        }
    };
    {
        SCOPED_TRACE("nobody signed in");
        expectNoTechnician();
    }
    {
        SCOPED_TRACE("an office session");
        signIn(session(AppRole::office, "ACME", "Ufficio", std::nullopt));
        expectNoTechnician();
    }
    // The second pass goes straight from Luca to Anna without signing out. Luca's old list also
    // has exactly one row, so only the comparison of the technician name shows that the list has
    // followed the session.
    for (const char *name : {"Luca Verdi", "Anna Neri"}) {
        SCOPED_TRACE(name);
        signIn(technician("ACME", name));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto value = container->read(todayInterventionsProvider);
                return value.hasData() && value.value().size() == 1 &&
                       value.value().first().assignedTechnician == QString(name);
            },
            5000));
        // An empty list and an error are different results, so the test first waits for data and
        // then checks that it is empty.
        EXPECT_TRUE(waitForData(completedTodayProvider));
        EXPECT_TRUE(container->read(completedTodayProvider).value().isEmpty());
    }
}

TEST_F(InterventionProvidersTest, FamiliesShareOneMemberPerValueAndNoneDisposesItself)
{
    const QDateTime from(QDate(2025, 3, 1), QTime(0, 0));
    const QDateTime to(QDate(2025, 4, 1), QTime(0, 0));
    // Compares addresses, not contents: two keys built separately from equal values must lead to
    // the same provider object, or two screens asking for the same range would each hold their own
    // state.
    EXPECT_EQ(&technicianCalendarRangeProvider({from, to}), &technicianCalendarRangeProvider({from, to}));
    EXPECT_NE(&technicianCalendarRangeProvider({from, to}),
              &technicianCalendarRangeProvider({from, to.addDays(1)}));
    // Both parts of the key count. The same activity with id 5 gives the same member, while
    // another activity with id 5 gives a different one.
    const InterventionStationsKey key{TechnicianActivityType::monitoraggio, 5};
    EXPECT_EQ(&interventionStationsProvider(key),
              &interventionStationsProvider({TechnicianActivityType::monitoraggio, 5}));
    EXPECT_NE(&interventionStationsProvider(key),
              &interventionStationsProvider({TechnicianActivityType::derattizzazione, 5}));
    EXPECT_EQ(&interventionProvider(5), &interventionProvider(5));
    // A literal and a QString with the same text become the same key.
    EXPECT_EQ(&articleCatalogItemProvider("ART-1"), &articleCatalogItemProvider(QStringLiteral("ART-1")));

    // Family calls return references to members that are kept, so their addresses can be stored
    // here. No row with id 5 is needed, because the loop asks only for a property of the provider
    // and never reads its value.
    const ProviderBase *providers[] = {&interventionRepositoryProvider,
                                       &todayInterventionsProvider,
                                       &completedTodayProvider,
                                       &technicianCalendarRangeProvider({from, to}),
                                       &interventionProvider(5),
                                       &interventionActivitiesProvider(5),
                                       &interventionCustomActivitiesProvider(5),
                                       &interventionStationsProvider(key),
                                       &warehouseMovementsProvider(5),
                                       &warehouseStockItemsProvider,
                                       &articleTargetActivityMapProvider,
                                       &articleCatalogItemProvider("ART-1")};
    for (const ProviderBase *provider : providers) {
        EXPECT_FALSE(provider->isAutoDispose()) << provider->name();
    }

    // A member keeps following its query after its last listener left.
    const qint64 id =
        awaitTask(database->insert(InterventionsCompanion::insert("Rossi", {.id = SyncId::next()})));
    {
        // The subscription lives only as long as this block, so the update below happens with no
        // listener left.
        const Subscription once = container->listen(interventionProvider(id), [](const auto &) {});
        EXPECT_TRUE(waitForData(interventionProvider(id)));
    }
    // Only clientName is filled in, as the one field this update is meant to change.
    InterventionsCompanion renamed;
    renamed.clientName = QStringLiteral("Rossi e figli");
    awaitTask(database->update(renamed, database->interventions().id.equals(id)));
    // The first reads may still return the old name, so the wait goes on until the new one shows.
    // The inner check on value() is needed because the watched row is itself optional.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto current = container->read(interventionProvider(id));
            return current.hasValue() && current.value() && current.value()->clientName == "Rossi e figli";
        },
        5000));
}

TEST_F(InterventionProvidersTest, StockAndCatalogueFollowTheSessionCompany)
{
    const auto article = [&](const char *company, const char *code,
                             std::optional<TechnicianActivityType> target) {
        awaitTask(database->insert(ArticleCatalogItemsCompanion::insert(
            code, code, {.companyCode = QString(company), .targetActivityType = target})));
    };
    // The name is passed separately from the code so that the two can sort differently, which the
    // order check below depends on.
    const auto stock = [&](const char *company, const char *code, const char *name) {
        awaitTask(database->insert(
            WarehouseStockItemsCompanion::insert(code, name, "g", {.companyCode = QString(company)})));
    };
    // A-1 is called Zeta and A-2 Alfa, so sorting by code and sorting by name give opposite
    // results. The B-1 rows belong to another company and would show up if the company filter were
    // missing.
    article("ACME", "A-1", TechnicianActivityType::derattizzazione);
    article("ACME", "A-2", std::nullopt);
    article("OTHER", "B-1", TechnicianActivityType::altro);
    stock("ACME", "A-1", "Zeta esca");
    stock("ACME", "A-2", "Alfa gel");
    stock("OTHER", "B-1", "Beta");
    signIn(technician("ACME", "Luca Verdi"));

    std::vector<Subscription> listening;
    listening.push_back(container->listen(warehouseStockItemsProvider, [](const auto &) {}));
    listening.push_back(container->listen(articleTargetActivityMapProvider, [](const auto &) {}));
    listening.push_back(container->listen(articleCatalogItemProvider("A-2"), [](const auto &) {}));
    listening.push_back(container->listen(articleCatalogItemProvider("B-1"), [](const auto &) {}));
    // These are ASSERTs because the lines below call value() on the results, which needs data to
    // be present.
    ASSERT_TRUE(waitForData(warehouseStockItemsProvider));
    ASSERT_TRUE(waitForData(articleTargetActivityMapProvider));
    ASSERT_TRUE(waitForData(articleCatalogItemProvider("A-2")));
    ASSERT_TRUE(waitForData(articleCatalogItemProvider("B-1")));

    QStringList names;
    const QList<WarehouseStockItem> items = container->read(warehouseStockItemsProvider).value();
    for (const WarehouseStockItem &item : items) {
        names.append(item.articleName);
    }
    // Alfa gel comes first although its code A-2 is the later one and it was inserted second: the
    // order is by article name.
    EXPECT_EQ(names, QStringList({"Alfa gel", "Zeta esca"}));
    const ArticleTargetActivityMap targets = container->read(articleTargetActivityMapProvider).value();
    // An article without a target activity stays in the map with an empty value, while B-1 of the
    // other company has no entry at all.
    EXPECT_EQ(targets, (ArticleTargetActivityMap{{"A-1", TechnicianActivityType::derattizzazione},
                                                 {"A-2", std::nullopt}}));
    EXPECT_TRUE(targets.contains("A-2"));
    // value_or turns a missing article into a default item, so the test fails on the comparison
    // instead of reading an empty optional.
    EXPECT_EQ(container->read(articleCatalogItemProvider("A-2")).value().value_or(ArticleCatalogItem{}).code,
              "A-2");
    // B-1 exists in the table, but not for ACME. The provider answers with data holding no
    // article, not with an error.
    EXPECT_EQ(container->read(articleCatalogItemProvider("B-1")).value(), std::nullopt);

    // The catalogue follows writes.
    article("ACME", "A-3", TechnicianActivityType::monitoraggio);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return container->read(articleTargetActivityMapProvider).value().contains("A-3"); }, 5000));
}
