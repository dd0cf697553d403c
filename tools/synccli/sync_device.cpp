/*
 * Drives the sync of one device: a local database, a backend client, the cloud sync service and,
 * when a documents folder is given, a file service. The intended order is open, signIn, runSync,
 * then the two queues. signIn keeps the account once it has succeeded, and runSync reads it to
 * choose between a company's full sync and the operator's companies sync.
 */
#include "sync_device.h"

#include <QJsonObject>

#include <qcoro/qcorotimer.h>

#include <chrono>

#include <stdexcept>

// The members are built from one another, so the class must declare m_database, m_store and
// m_backend before m_files, and m_files before m_sync. Without a documents folder m_files is null.
SyncDevice::SyncDevice(const QString &databasePath, const QUrl &backendUrl, const QString &publishableKey,
                       const std::optional<QString> &documentsDir)
    : m_database(std::make_shared<AppDatabase>(databasePath)),
      m_backend(std::make_shared<BackendClient>(backendUrl, publishableKey, m_store)),
      m_files(documentsDir ? std::make_shared<SupabaseStorageService>(m_database, CloudFiles::forBackend(m_backend),
                                                                      *documentsDir)
                           : nullptr),
      m_sync(CloudSyncService::create(m_backend, m_database, m_files))
{
}

// The services that use the database are released before it is closed. The close is explicit
// because another holder of the shared pointer could keep the object alive.
SyncDevice::~SyncDevice()
{
    m_sync.reset();
    m_files.reset();
    m_database->close();
}

QCoro::Task<int> SyncDevice::open()
{
    // The first statement opens the file (creating or upgrading it).
    const QList<SqlRow> rows = co_await m_database->customSelect(QStringLiteral("PRAGMA user_version"));
    co_return static_cast<int>(std::get<qint64>(rows.first().value(QStringLiteral("user_version"))));
}

// The typed e-mail is first exchanged for the authEmail that the password sign-in needs. m_account
// is set last, so a failed step leaves it unchanged.
QCoro::Task<void> SyncDevice::signIn(Account account)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), account.email);
    body.insert(QStringLiteral("password"), account.password);
    if (account.companyCode) {
        body.insert(QStringLiteral("companyCode"), *account.companyCode);
    }
    const FunctionResponse provisioned = co_await m_backend->invokeFunction(QStringLiteral("provision-user"), body);
    // A missing or wrongly typed value turns into an empty string here, so one check covers every
    // such answer.
    const QString authEmail = provisioned.data.toObject().value(QStringLiteral("authEmail")).toString();
    if (authEmail.isEmpty()) {
        throw std::runtime_error("the backend answered the account provisioning without an e-mail");
    }
    co_await m_backend->signInWithPassword(authEmail, account.password);
    co_await m_sync->startCloudSession(account.companyCode, account.email, account.password);
    m_account = std::move(account);
}

QCoro::Task<void> SyncDevice::runSync()
{
    if (!m_account) {
        throw std::logic_error("sign in before syncing");
    }
    if (m_account->companyCode) {
        co_await m_sync->fullInitialSync(m_database, *m_account->companyCode);
    } else {
        co_await m_sync->syncCompaniesFromCloud(m_database);
    }
}

QCoro::Task<void> SyncDevice::runPushQueue()
{
    co_await m_sync->processPushQueue(m_database);
}

// Each listener holds its own copy of onEmit, which learns neither table nor rows. limit(1) keeps
// the watched queries small.
std::vector<Subscription> SyncDevice::watchSyncedTables(const std::function<void()> &onEmit)
{
    std::vector<Subscription> subscriptions;
    const auto watch = [&](const auto &table) {
        subscriptions.push_back(m_database->select(table).limit(1).watch().listen([onEmit](const auto &) { onEmit(); }));
    };
    const AppDatabase &db = *m_database;
    watch(db.companyLicenses());
    watch(db.clients());
    watch(db.clientContractStations());
    watch(db.technicians());
    watch(db.technicianAttendances());
    watch(db.technicianExpenses());
    watch(db.interventions());
    watch(db.interventionActivities());
    watch(db.customActivityTypes());
    watch(db.interventionCustomActivities());
    watch(db.interventionStations());
    watch(db.warehouseStockItems());
    watch(db.warehouseMovements());
    watch(db.tickets());
    watch(db.ticketMessages());
    watch(db.adulticideCampaigns());
    watch(db.larvicideCampaigns());
    watch(db.larvicidePoints());
    watch(db.articleCategories());
    watch(db.articleCatalogItems());
    watch(db.clientDocuments());
    watch(db.companyMaterialSafetySheets());
    watch(db.companyBrandingSettings());
    watch(db.companyAttendanceSettings());
    watch(db.companyCertifications());
    watch(db.companyVehicles());
    watch(db.companyPayrollSettings());
    watch(db.companyHolidays());
    watch(db.appReleases());
    watch(db.superAdminSettings());
    return subscriptions;
}

QCoro::Task<void> SyncDevice::runFileQueue()
{
    if (!m_files) {
        co_return;
    }
    // Lets a pass already under way finish before starting another. The sleep suspends the
    // coroutine, so the event loop can go on running that pass.
    while (m_files->isProcessing()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    co_await m_files->processQueue();
}
