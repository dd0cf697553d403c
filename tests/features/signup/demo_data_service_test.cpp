// The sample data of a new company made and removed through the real office
// repositories (their pushes and cloud deletions wait in the local queues),
// with the backend's two procedures and the pull of the company row as
// recording fakes.
#include "../office/office_intervention_fixture.h"

#include "core/company_lists/client_repository_impl.h"
#include "core/database/tenant_write_guard.h"
#include "features/office/data/repositories/article_repository_impl.h"
#include "features/office/domain/entities/default_article_category_names.h"
#include "features/signup/data/demo_data_service_impl.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "support/fake_clock.h"

#include <QJsonArray>

namespace {

using namespace office_testing;

class DemoDataServiceTest : public OfficeInterventionTest {
protected:
    // Each call gives a new service over the same fixture state, so anything a later service knows
    // comes from the database and not from an earlier one's memory. The functions capture the
    // fixture, which must outlive the service.
    std::shared_ptr<DemoDataServiceImpl> makeService()
    {
        DemoDataDependencies deps;
        deps.database = [this] { return database; };
        deps.clients = [this] { return clients; };
        deps.articles = [this] { return articles; };
        deps.interventions = [this] { return repo; };
        // Counted before the answer, so a refused claim shows up in `claims` too.
        deps.claim = [this]() -> QCoro::Task<bool> {
            ++claims;
            co_return claimGranted;
        };
        deps.setRows = [this](std::optional<QJsonObject> rows) -> QCoro::Task<void> {
            // The exception leaves through the awaited task, as a failed call would, and nothing
            // is recorded: an empty `sentRows` therefore means that the backend learned nothing.
            if (backendDown) {
                throw std::runtime_error("set_demo_rows unreachable");
            }
            // The optional is kept as it came: no value is the order to clear the record, which
            // differs from an object without rows.
            sentRows.append(rows);
            co_return;
        };
        // Only notes the call. The local company row is not changed, so after a creation it still
        // says requested unless a test writes the new state itself.
        deps.refreshLicense = [this](QString companyCode) -> QCoro::Task<void> {
            refreshed.append(companyCode);
            co_return;
        };
        deps.catalogue = [] { return lookupAppLocalizations(QStringLiteral("it")); };
        return std::make_shared<DemoDataServiceImpl>(std::move(deps));
    }

    // `demoRows` is stored as raw text, so a test can also put in something that is not JSON.
    void insertCompany(std::optional<QString> demoRows, bool readOnly = false)
    {
        CompanyLicensesCompanion row = CompanyLicensesCompanion::insert(kCompany, QStringLiteral("Acme"),
                                                                        QDateTime::currentDateTimeUtc());
        row.demoRows = std::move(demoRows);
        if (readOnly) {
            // A scheduled deletion, here 30 days ahead, is what makes the company read-only.
            row.deletionScheduledFor = std::optional<QDateTime>(QDateTime::currentDateTimeUtc().addDays(30));
        }
        awaitTask(database->insert(row));
    }
    // Writes what the pull of the row would bring after a creation: the state seeded, with the
    // recorded ids by table under `rows`.
    void setDemoRows(const QJsonObject &rows)
    {
        const CompanyLicensesTable t;
        CompanyLicensesCompanion update;
        update.demoRows = std::optional<QString>(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("state"), QStringLiteral("seeded")},
                                                        {QStringLiteral("rows"), rows}})
                                  .toJson(QJsonDocument::Compact)));
        awaitTask(database->update(update, t.companyCode.equals(kCompany)));
    }
    QList<InterventionActivity> activitiesOf(qint64 interventionId)
    {
        const InterventionActivitiesTable t;
        return awaitTask(database->select(t).where(t.interventionId.equals(interventionId)).get());
    }
    // A table that is not in the object gives an empty list, and an entry that is not a number
    // reads as 0.
    static QList<qint64> idsOf(const QJsonObject &rows, const QString &table)
    {
        QList<qint64> ids;
        for (const QJsonValue &id : rows.value(table).toArray()) {
            ids.append(id.toInteger());
        }
        return ids;
    }
    // The same for rows read from the database, in the order in which they were read.
    template <typename T> static QList<qint64> idsOf(const QList<T> &rows)
    {
        QList<qint64> ids;
        for (const T &row : rows) {
            ids.append(row.id);
        }
        return ids;
    }

    // Member initialisers run before `SetUp`, so the base fixture's database, sync service and
    // storage must be ready once its constructor has ended.
    std::shared_ptr<ClientRepositoryImpl> clients = std::make_shared<ClientRepositoryImpl>(database, cloud);
    std::shared_ptr<ArticleRepositoryImpl> articles =
        std::make_shared<ArticleRepositoryImpl>(database, cloud, storage);
    // The last day of a year, so visits one and three days later fall in another month and year.
    FakeClock clock{QDateTime(QDate(2026, 12, 31), QTime(16, 45))};
    int claims = 0;
    bool claimGranted = true;
    bool backendDown = false;
    QList<std::optional<QJsonObject>> sentRows;
    QStringList refreshed;
    const QString requested = QStringLiteral(R"({"state":"requested"})");
};

TEST_F(DemoDataServiceTest, ARequestedCompanyGetsOneSetThroughTheRepositories)
{
    insertCompany(requested);
    const auto service = makeService();
    // A second delivery of the row while the first creation runs starts none.
    QCoro::Task<void> first = service->seedIfRequested(kCompany);
    // The guard under test is in the service object, which is why both calls go to the same one.
    // The fake would grant a second claim and the row still says requested, so a single claim
    // shows that the service itself held back.
    awaitTask(service->seedIfRequested(kCompany));
    awaitTask(std::move(first));
    EXPECT_EQ(claims, 1);

    // The expected names come from the same Italian catalogue that the service is given, so
    // rewording a text does not break the test.
    const std::unique_ptr<AppLocalizations> it = lookupAppLocalizations(QStringLiteral("it"));
    const QList<Client> madeClients = rows<ClientsTable>();
    ASSERT_EQ(madeClients.size(), 3);
    EXPECT_EQ(madeClients[0].name, it->demoClientRestaurant());
    EXPECT_EQ(madeClients[1].name, it->demoClientBakery());
    EXPECT_EQ(madeClients[2].name, it->demoClientWarehouse());
    EXPECT_EQ(madeClients[2].qrCodeRequired, true);
    EXPECT_EQ(madeClients[0].qrCodeRequired, false);
    for (const Client &client : madeClients) {
        EXPECT_EQ(client.notes, std::optional<QString>(it->demoNote()));
        EXPECT_EQ(client.noticeHours, 24);
        EXPECT_TRUE(queuedPush(QStringLiteral("clients"), client.id));
    }

    const QList<ArticleCatalogItem> madeArticles = rows<ArticleCatalogItemsTable>();
    ASSERT_EQ(madeArticles.size(), 2);
    // The order of the two articles is not relied on: the bait is found by its code. These are
    // references into the list, so comparing addresses on the next statement picks the other
    // element, whose code is then checked as well.
    const ArticleCatalogItem &bait =
        madeArticles[0].code == DemoDataServiceImpl::kBaitCode ? madeArticles[0] : madeArticles[1];
    const ArticleCatalogItem &insecticide = &bait == &madeArticles[0] ? madeArticles[1] : madeArticles[0];
    EXPECT_EQ(bait.category, it->articleFormOtherCategory());
    EXPECT_EQ(bait.unit, QStringLiteral("kg"));
    EXPECT_EQ(bait.standardDose, 0.02);
    EXPECT_EQ(bait.targetActivityType, TechnicianActivityType::derattizzazione);
    EXPECT_EQ(insecticide.code, DemoDataServiceImpl::kInsecticideCode);
    EXPECT_EQ(insecticide.category, defaultArticleCategoryNames(*it).first());
    EXPECT_EQ(insecticide.unit, QStringLiteral("l"));
    EXPECT_EQ(insecticide.standardDose, 0.05);
    // One stock row for each of the two articles.
    EXPECT_EQ(rows<WarehouseStockItemsTable>().size(), 2);

    // Created on 31 December: on 1 and 3 January.
    const QList<Intervention> madeInterventions = rows<InterventionsTable>();
    ASSERT_EQ(madeInterventions.size(), 2);
    EXPECT_EQ(madeInterventions[0].clientId, madeClients[0].id);
    // Compared in local time, since nine o'clock is meant on the wall clock: 31 December plus one
    // day gives 1 January at 9:00, plus three days 3 January at 14:30.
    EXPECT_EQ(madeInterventions[0].scheduledAt->toLocalTime(), QDateTime(QDate(2027, 1, 1), QTime(9, 0)));
    EXPECT_EQ(madeInterventions[1].clientId, madeClients[1].id);
    EXPECT_EQ(madeInterventions[1].scheduledAt->toLocalTime(), QDateTime(QDate(2027, 1, 3), QTime(14, 30)));
    for (const Intervention &intervention : madeInterventions) {
        EXPECT_EQ(intervention.assignedTechnician, std::nullopt);
        // The activities are made along with each visit, not listed among the ids sent to the
        // backend.
        EXPECT_EQ(activitiesOf(intervention.id).size(), 10);
    }

    // The backend learns exactly those ids, then the row is pulled again.
    ASSERT_EQ(sentRows.size(), 1);
    ASSERT_TRUE(sentRows[0].has_value());
    EXPECT_EQ(idsOf(*sentRows[0], DemoDataServiceImpl::kClients), idsOf(madeClients));
    // Only the article ids are sorted before comparing; clients and interventions must be sent in
    // the order in which they were made.
    QList<qint64> articleIds = idsOf(*sentRows[0], DemoDataServiceImpl::kArticles);
    std::sort(articleIds.begin(), articleIds.end());
    EXPECT_EQ(articleIds, idsOf(madeArticles));
    EXPECT_EQ(idsOf(*sentRows[0], DemoDataServiceImpl::kInterventions), idsOf(madeInterventions));
    EXPECT_EQ(refreshed, QStringList{kCompany});
}

TEST_F(DemoDataServiceTest, OnlyARequestThisDeviceClaimsCreatesAnything)
{
    // `claims` is how often the backend may be asked. In the cases with 0 the company row alone
    // already rules the creation out; in the last one the backend is asked once and refuses.
    const struct {
        const char *name;
        std::optional<QString> demoRows;
        bool readOnly;
        bool granted;
        int claims;
    } cases[] = {
        {"read-only company", requested, true, true, 0},
        {"no JSON", QStringLiteral("{state: requested"), false, true, 0},
        {"claimed by another device", QStringLiteral(R"({"state":"seeding"})"), false, true, 0},
        {"already seeded", QStringLiteral(R"({"state":"seeded","rows":{}})"), false, true, 0},
        {"no sample data", std::nullopt, false, true, 0},
        {"claim refused", requested, false, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyLicensesTable t;
        // The previous case's row goes first, so that the company has exactly one row, with this
        // case's state.
        awaitTask(database->deleteWhere(t, t.companyCode.equals(kCompany)));
        insertCompany(c.demoRows, c.readOnly);
        // The counter starts anew for each case. `sentRows` needs no reset, because it has to stay
        // empty through all of them.
        claims = 0;
        claimGranted = c.granted;
        awaitTask(makeService()->seedIfRequested(kCompany));
        EXPECT_EQ(claims, c.claims);
        EXPECT_TRUE(rows<ClientsTable>().isEmpty());
        EXPECT_TRUE(rows<ArticleCatalogItemsTable>().isEmpty());
        EXPECT_TRUE(rows<InterventionsTable>().isEmpty());
        EXPECT_TRUE(sentRows.isEmpty());
    }
}

TEST_F(DemoDataServiceTest, InterventionOneIsOnTheNextCalendarDay)
{
    // Must come before the table, whose local times are built in the current zone. The 23-hour day
    // of 28 March 2027 exists only in zones that change their clocks on that date.
    const ScopedTimeZone rome("Europe/Rome");
    const struct {
        QDateTime now;
        QDateTime first;
        QDateTime second;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59)), QDateTime(QDate(2027, 1, 1), QTime(9, 0)),
         QDateTime(QDate(2027, 1, 3), QTime(14, 30))},
        // The last hour before the 23-hour day of the spring change: now plus
        // 86,400 s is already on the 29th.
        {QDateTime(QDate(2027, 3, 27), QTime(23, 30)), QDateTime(QDate(2027, 3, 28), QTime(9, 0)),
         QDateTime(QDate(2027, 3, 30), QTime(14, 30))},
        {QDateTime(QDate(2027, 10, 30), QTime(0, 10)), QDateTime(QDate(2027, 10, 31), QTime(9, 0)),
         QDateTime(QDate(2027, 11, 2), QTime(14, 30))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        // The day is counted on the calendar and the hour then set: 27 March 23:30 gives 28 March
        // 9:00 and 30 March 14:30. The October case does the same over a 25-hour day.
        EXPECT_EQ(DemoDataServiceImpl::firstInterventionTime(c.now), c.first);
        EXPECT_EQ(DemoDataServiceImpl::secondInterventionTime(c.now), c.second);
    }
    // Proves that the March case can tell the two ways of counting apart: 24 hours after 23:30 on
    // the 27th it is 0:30 on the 29th, as the night skips an hour.
    EXPECT_EQ(QDateTime(QDate(2027, 3, 27), QTime(23, 30)).addSecs(86400).date(), QDate(2027, 3, 29));
}

TEST_F(DemoDataServiceTest, AFailedCreationLeavesNoSampleRowAndNothingOfTheUser)
{
    // The user's own article under one of the sample codes: the repository
    // refuses the second sample article; the user's stays.
    ArticleRepository::CreateRequest own;
    own.companyCode = kCompany;
    own.code = DemoDataServiceImpl::kInsecticideCode;
    own.name = QStringLiteral("Mio insetticida");
    own.unit = QStringLiteral("l");
    // The two cases fail at different depths: the first when the ids of a finished set are sent,
    // the second while the set is still being made. The order matters, since the user's article
    // stays in the database and the first case expects no article at all.
    const struct {
        const char *name;
        bool ownArticle;
        bool backendDown;
    } cases[] = {
        {"set_demo_rows unreachable", false, true},
        {"a repository refuses", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the company back to the requested state, without which the service would not start.
        awaitTask(database->deleteWhere(CompanyLicensesTable(),
                                        CompanyLicensesTable().companyCode.equals(kCompany)));
        insertCompany(requested);
        if (c.ownArticle) {
            awaitTask(articles->create(own));
        }
        backendDown = c.backendDown;
        // Drops the pushes queued so far, the user's article included, so that they do not carry
        // over into this creation.
        clearPushQueue();
        // The creation's failure does not reach the caller: the await returns normally and only
        // the rows tell what happened.
        awaitTask(makeService()->seedIfRequested(kCompany));
        EXPECT_TRUE(rows<ClientsTable>().isEmpty());
        EXPECT_TRUE(rows<InterventionsTable>().isEmpty());
        const QList<ArticleCatalogItem> left = rows<ArticleCatalogItemsTable>();
        ASSERT_EQ(left.size(), c.ownArticle ? 1 : 0);
        if (c.ownArticle) {
            EXPECT_EQ(left.first().name, QStringLiteral("Mio insetticida"));
        }
        // Holds in the second case too, although the backend answers there: the refusal comes
        // before any ids are sent.
        EXPECT_TRUE(sentRows.isEmpty());
        EXPECT_TRUE(refreshed.isEmpty());
    }
    // The deletions reach the cloud like the creations did.
    const PendingDeletionsTable t;
    // Read once after the loop, so it covers the sample clients removed in both cases.
    EXPECT_FALSE(
        awaitTask(database->select(t).where(t.targetTableName.equals(QStringLiteral("clients"))).get())
            .isEmpty());
}

// Starts each test with a company whose sample set was really made by the service and is recorded
// in its row.
class DemoDataRemovalTest : public DemoDataServiceTest {
protected:
    void SetUp() override
    {
        insertCompany(requested);
        awaitTask(makeService()->seedIfRequested(kCompany));
        // A fatal failure in `SetUp` keeps the test body from running, so the tests can rely on
        // `sample` being filled.
        ASSERT_EQ(sentRows.size(), 1);
        // The faked pull brings nothing, so the recorded ids are written by hand; a removal reads
        // them from the company row.
        setDemoRows(*sentRows[0]);
        sample = *sentRows[0];
        // Forgets what the creation sent and pulled, so the tests see only the calls made by the
        // removal.
        sentRows.clear();
        refreshed.clear();
    }
    QJsonObject sample;
};

TEST_F(DemoDataRemovalTest, RemovesExactlyTheRemainingSampleRows)
{
    // The user deleted one sample client and added rows of their own.
    const QList<qint64> sampleClients = idsOf(sample, DemoDataServiceImpl::kClients);
    // The third sample client has no visit, as the two interventions belong to the first two. Its
    // id stays in the company row, so the removal meets a recorded id without a row and must pass
    // over it.
    awaitTask(clients->remove(sampleClients[2]));
    const qint64 ownClient =
        awaitTask(clients->create(kCompany, QStringLiteral("Mio cliente"), std::nullopt, {}));
    const qint64 ownIntervention = awaitTask(
        repo->scheduleIntervention(ownClient, kCompany, std::nullopt, QDateTime::currentDateTime()));
    ArticleRepository::CreateRequest own;
    own.companyCode = kCompany;
    own.code = QStringLiteral("MIO");
    own.name = QStringLiteral("Mio articolo");
    own.unit = QStringLiteral("pz");
    awaitTask(articles->create(own));

    // A new service without any memory of the creation: it has only the ids in the company row to
    // go by.
    awaitTask(makeService()->remove(kCompany));

    ASSERT_EQ(sentRows.size(), 1);
    // No value, which clears the record at the backend, and not an empty set of rows.
    EXPECT_EQ(sentRows[0], std::nullopt);
    EXPECT_EQ(idsOf(rows<ClientsTable>()), QList<qint64>{ownClient});
    EXPECT_EQ(idsOf(rows<InterventionsTable>()), QList<qint64>{ownIntervention});
    const QList<ArticleCatalogItem> leftArticles = rows<ArticleCatalogItemsTable>();
    ASSERT_EQ(leftArticles.size(), 1);
    EXPECT_EQ(leftArticles.first().code, QStringLiteral("MIO"));
    // Two of three stock rows went with the sample articles; the one left belongs to the user's
    // own.
    EXPECT_EQ(rows<WarehouseStockItemsTable>().size(), 1);
    for (const qint64 id : idsOf(sample, DemoDataServiceImpl::kInterventions)) {
        EXPECT_TRUE(deletionQueued(QStringLiteral("interventions"), id));
    }
    for (const qint64 id : idsOf(sample, DemoDataServiceImpl::kArticles)) {
        EXPECT_TRUE(deletionQueued(QStringLiteral("article_catalog_items"), id));
    }
    // All three ids, including the client that the user deleted: that deletion was queued by the
    // repository at the time.
    for (const qint64 id : sampleClients) {
        EXPECT_TRUE(deletionQueued(QStringLiteral("clients"), id));
    }
    EXPECT_EQ(refreshed, QStringList{kCompany});
}

TEST_F(DemoDataRemovalTest, ARefusedRemovalChangesNothing)
{
    // The bad id comes last because it changes the recorded list for good; the two cases before it
    // leave everything as it was.
    const struct {
        const char *name;
        bool readOnly;
        bool backendDown;
        bool idThatIsNoNumber;
    } cases[] = {
        {"offline", false, true, false},
        {"read-only", true, false, false},
        {"a recorded id that is no number", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyLicensesTable t;
        CompanyLicensesCompanion update;
        // The column is written in every case. Without a read-only company it is set to null,
        // which lifts the date of the case before; otherwise the third case would be refused as
        // read-only instead of for its id.
        update.deletionScheduledFor = std::optional<QDateTime>(
            c.readOnly ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc().addDays(30))
                       : std::nullopt);
        awaitTask(database->update(update, t.companyCode.equals(kCompany)));
        backendDown = c.backendDown;
        if (c.idThatIsNoNumber) {
            QJsonObject rows = sample;
            // `value` returns a copy, so the extended array has to be put back into the object.
            // The three valid ids stay in front of the bad one.
            QJsonArray clientIds = rows.value(DemoDataServiceImpl::kClients).toArray();
            clientIds.append(QStringLiteral("x"));
            rows.insert(DemoDataServiceImpl::kClients, clientIds);
            setDemoRows(rows);
        }
        // The exception is kept, not just noted, because its kind is checked below.
        std::exception_ptr failure;
        try {
            awaitTask(makeService()->remove(kCompany));
        } catch (...) {
            failure = std::current_exception();
        }
        ASSERT_TRUE(failure);
        // Only the read-only case may count as such a refusal; the other two must fail in some
        // other way.
        EXPECT_EQ(isReadOnlyRefusal(failure), c.readOnly);
        EXPECT_TRUE(sentRows.isEmpty()) << "nothing sent";
        // The full counts show that a refusal comes before the first deletion: an unreachable
        // backend stops the removal while the local rows are whole, and one bad id stops it
        // although the ids before it are valid.
        EXPECT_EQ(rows<ClientsTable>().size(), 3);
        EXPECT_EQ(rows<ArticleCatalogItemsTable>().size(), 2);
        EXPECT_EQ(rows<InterventionsTable>().size(), 2);
        EXPECT_TRUE(refreshed.isEmpty());
    }
}

} // namespace
