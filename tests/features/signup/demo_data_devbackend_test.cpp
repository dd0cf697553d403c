// The sample data against the backend stand-in: a company signed up with
// sample data, two office devices starting at once; one set reaches the
// cloud through the ordinary pushes and the company row lists its ids.
#include "features/signup/data/demo_data_service_impl.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_files.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/company_lists/client_repository_impl.h"
#include "core/database/app_database.h"
#include "core/tenant/company_license_state.h"
#include "features/auth/data/sign_in_service.h"
#include "features/office/data/repositories/article_repository_impl.h"
#include "features/office/data/repositories/office_intervention_repository_impl.h"
#include "features/signup/data/subscription_service.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace devbackend_testing;

namespace {

const QString kEmail = QStringLiteral("rossi@example.com");
const QString kPassword = QStringLiteral("pass-Rossi");

// One office device: its own database, backend client, sync and repositories.
struct OfficeDevice {
    // Members are built in the order of their declaration, not of this list: folder, credential
    // store and database come first, so the services here can already take them.
    OfficeDevice(const DevBackendEnv &env)
        : backend(std::make_shared<BackendClient>(QUrl(QString::fromStdString(env.url)),
                                                  QString::fromStdString(env.publishableKey), store)),
          cloud(CloudSyncService::create(backend, database)),
          storage(std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(backend),
                                                           dir.filePath(QStringLiteral("documents")))),
          subscription(std::make_shared<SubscriptionService>(backend))
    {
        DemoDataDependencies deps;
        // The functions capture this device, so the service must not outlive it. The repositories
        // are made anew at each call, but they share the device's one database and sync service.
        deps.database = [this] { return database; };
        deps.clients = [this] { return std::make_shared<ClientRepositoryImpl>(database, cloud); };
        deps.articles = [this] { return std::make_shared<ArticleRepositoryImpl>(database, cloud, storage); };
        deps.interventions = [this] {
            // Stands in for the making of the report: it returns empty bytes.
            return std::make_shared<OfficeInterventionRepositoryImpl>(
                database, cloud, storage,
                [](InterventionReportInput) -> QCoro::Task<QByteArray> { co_return {}; });
        };
        // The claim goes to the backend that both devices share; this is where one of them is
        // chosen.
        deps.claim = [this] { return subscription->claimDemoSeeding(); };
        deps.setRows = [this](std::optional<QJsonObject> rows) {
            return subscription->setDemoRows(std::move(rows));
        };
        deps.refreshLicense = [this](QString code) {
            return cloud->refreshLicense(database, std::move(code));
        };
        deps.catalogue = [] { return lookupAppLocalizations(QStringLiteral("it")); };
        service = std::make_shared<DemoDataServiceImpl>(std::move(deps));
    }
    ~OfficeDevice()
    {
        // A queue run still in progress uses the database closed below, so it has to end first.
        // `qWaitFor` keeps the event loop turning meanwhile, which the pending coroutines need.
        // The service is then released before the sync service, and the database is closed last.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !storage->isProcessing(); }));
        service.reset();
        cloud.reset();
        database->close();
    }
    // Counts what this device's own database holds for the company, whatever the cloud has.
    template <typename Table> int localRows(const QString &companyCode)
    {
        const Table t;
        return awaitTask(database->select(t).where(t.companyCode.equals(companyCode)).get()).size();
    }

    // Declared first, since the database and document paths are made from it, and so removed only
    // after the other members are gone.
    QTemporaryDir dir;
    FakeCredentialStore store;
    std::shared_ptr<AppDatabase> database =
        std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
    std::shared_ptr<BackendClient> backend;
    std::shared_ptr<CloudSyncService> cloud;
    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<SubscriptionService> subscription;
    std::shared_ptr<DemoDataServiceImpl> service;
};

class DemoDataDevBackendTest : public DevBackendTest {
protected:
    // Signs a company up with sample data; its code.
    QString signUp()
    {
        auto client =
            std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                            QString::fromStdString(api().env().publishableKey), store);
        SubscriptionService service(client);
        const PublicCatalog catalog = awaitTask(service.publicCatalog());
        TrialSignup signup;
        signup.companyName = QStringLiteral("Disinfestazioni Rossi");
        signup.vatNumber = QStringLiteral("01234567897");
        signup.country = QStringLiteral("IT");
        signup.email = kEmail;
        signup.password = kPassword;
        signup.demoData = true;
        signup.language = QStringLiteral("it");
        signup.legalAccepted = true;
        signup.clausesApproved = true;
        // The accepted versions are taken from the catalogue just fetched, so the sign-up agrees
        // with whatever documents the backend currently publishes.
        for (const LegalDocument &document : catalog.legal) {
            signup.legalVersions.insert(document.code, document.version);
        }
        const SignupResult started = awaitTask(service.startTrial(signup));
        EXPECT_TRUE(started.verificationId.has_value());
        QString code;
        // Each message overwrites `code`, so the last one in the list decides, and a last message
        // without a code leaves it empty. The word boundaries accept `123456` standing alone but
        // not six digits out of a longer number.
        for (const QJsonValue &message : api().get("/__control/mail").object()["messages"].toArray()) {
            code = QRegularExpression("\\b(\\d{6})\\b").match(message["text"].toString()).captured(1);
        }
        // With no verification id an empty one is sent, since the expectation above does not stop
        // the function.
        const SignupResult created =
            awaitTask(service.confirmTrial(started.verificationId.value_or(""), code));
        // An empty string tells the caller that no company was made; the test asserts on it before
        // going on.
        return created.companyCode.value_or(QString());
    }
    // The stand-in's rows of the company in a table.
    QJsonArray cloudRows(const std::string &table, const QString &companyCode)
    {
        // Reads through the operator's access, not a device's session, so the answer does not
        // depend on what either device has synchronised.
        return operatorApi()
            .get("/rest/v1/" + table + "?company_code=eq." + companyCode.toStdString())
            .array();
    }

    FakeCredentialStore store;
};

TEST_F(DemoDataDevBackendTest, TwoOfficeDevicesStartingTogetherMakeOneSet)
{
    const QString company = signUp();
    ASSERT_FALSE(company.isEmpty());
    OfficeDevice first(api().env());
    OfficeDevice second(api().env());
    // Both devices sign in before either one seeds. Each must hold its own copy of the company
    // row, still in the requested state, or the second device would have no reason to try for the
    // claim.
    for (OfficeDevice *device : {&first, &second}) {
        awaitTask(authenticate(device->database, device->cloud, company, kEmail, kPassword));
        const CompanyLicensesTable t;
        const auto row =
            awaitTask(device->database->select(t).where(t.companyCode.equals(company)).getSingleOrNull());
        ASSERT_TRUE(row.has_value());
        ASSERT_EQ(CompanyLicenseState::demoState(*row), DemoDataState::requested);
    }

    // A QCoro task starts running when it is called, so both creations are under way before either
    // is awaited. Awaiting the first before starting the second would test a sequence instead of a
    // race.
    QCoro::Task<void> a = first.service->seedIfRequested(company);
    QCoro::Task<void> b = second.service->seedIfRequested(company);
    awaitTask(std::move(a));
    awaitTask(std::move(b));

    // One device made the rows; the other made none.
    const int firstClients = first.localRows<ClientsTable>(company);
    const int secondClients = second.localRows<ClientsTable>(company);
    // Both checks are needed: two full sets would give 6 here, while a set split as 2 and 1 would
    // pass this sum and fail the next line.
    EXPECT_EQ(firstClients + secondClients, 3);
    EXPECT_TRUE(firstClients == 0 || secondClients == 0);
    OfficeDevice &maker = firstClients ? first : second;

    // They reach the cloud like any other rows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The pushes run in the background, so the cloud is asked again until all four tables
            // are complete or 20 seconds have passed.
            return cloudRows("clients", company).size() == 3 &&
                   cloudRows("article_catalog_items", company).size() == 2 &&
                   cloudRows("interventions", company).size() == 2 &&
                   cloudRows("warehouse_stock_items", company).size() == 2;
        },
        20000));
    // Each intervention with its ten activity rows (pushed after it).
    for (const QJsonValue &intervention : cloudRows("interventions", company)) {
        // Activities are looked up by the cloud id of their intervention, with a wait for each,
        // because the interventions can be there before their activities.
        const std::string path = "/rest/v1/intervention_activities?intervention_id=eq." +
                                 std::to_string(intervention["id"].toInteger());
        EXPECT_TRUE(QTest::qWaitFor([&] { return operatorApi().get(path).array().size() == 10; }, 20000));
    }

    // The company row lists exactly those ids, here and in the cloud.
    const CompanyLicensesTable t;
    // Read again from the database of the device that made the set: the row checked at sign-in
    // still said requested.
    const auto row =
        awaitTask(maker.database->select(t).where(t.companyCode.equals(company)).getSingleOrNull());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(CompanyLicenseState::demoState(*row), DemoDataState::seeded);
    const QMap<QString, QList<qint64>> ids = CompanyLicenseState::demoRowIds(*row);
    for (const char *table : {"clients", "article_catalog_items", "interventions"}) {
        // Neither list has a promised order, so both are sorted before comparing. Equal sorted
        // lists also rule out an id recorded twice or left out.
        QList<qint64> inCloud;
        for (const QJsonValue &cloudRow : cloudRows(table, company)) {
            inCloud.append(cloudRow["id"].toInteger());
        }
        QList<qint64> recorded = ids.value(QString::fromLatin1(table));
        std::sort(inCloud.begin(), inCloud.end());
        std::sort(recorded.begin(), recorded.end());
        EXPECT_EQ(recorded, inCloud) << table;
    }
    const QJsonArray companies =
        operatorApi().get("/rest/v1/company_licenses?company_code=eq." + company.toStdString()).array();
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies[0]["demo_rows"].toObject()["state"].toString(), QStringLiteral("seeded"));
}

} // namespace
