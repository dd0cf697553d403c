// Writes of two roles to one row, against the backend stand-in: the office's
// device and a technician's or a client's device, each through the program's
// repositories and push path. The office writes from a copy that has not
// pulled the other role's change (its write waits offline in the queue, or is
// simply made before its next pull); after both devices send their queues and
// pull, the other role's change and the office's change are both in the
// cloud, and both devices hold exactly the cloud's row.
#include "core/cloud/cloud_row_maps.h"
#include "core/cloud/cloud_sync_fixture.h"
#include "core/company_lists/technician_repository_impl.h"
#include "core/database/database_test_support.h"
#include "core/documents/client_document_repository_impl.h"
#include "core/interventions/intervention_repository_impl.h"
#include "core/utils/password_hash.h"
#include "features/office/data/repositories/office_intervention_repository_impl.h"
#include "sync_device.h"

using namespace cloud_sync_testing;
using namespace devbackend_testing;

namespace {

// The rows seedCompany("ACME", 1000) creates.
constexpr qint64 kTechnicianId = 1001;
constexpr qint64 kClientId = 1002;

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0), Qt::LocalTime);
}

SyncDevice::Account accountOf(const std::string &role)
{
    const std::string email = role == "office"       ? officeEmail("ACME")
                              : role == "technician" ? technicianEmail("ACME")
                                                     : clientEmail("ACME");
    return {kCompany, QString::fromStdString(email), QString::fromStdString(role + "-pass-ACME")};
}

// One device with the repositories the cases write through.
struct Device {
    std::unique_ptr<SyncDevice> sync;
    std::shared_ptr<OfficeInterventionRepositoryImpl> officeInterventions;
    std::shared_ptr<InterventionRepositoryImpl> fieldWork;
    std::shared_ptr<ClientDocumentRepositoryImpl> documents;
    std::shared_ptr<TechnicianRepositoryImpl> technicians;

    AppDatabase &db() const { return *sync->database(); }
};

// What one case writes and checks. The row is `table`/`id` as `prepare`
// leaves it on the office's device; `otherWrite` runs on the other role's
// device after it pulled the row, `officeWrite` on the office's device
// without pulling that change first.
struct Case {
    const char *name;
    std::string otherRole;
    QString table;
    std::function<qint64(Device &office, DevBackendClient &cloud)> prepare;
    std::function<void(Device &other, qint64 id)> otherWrite;
    std::function<void(Device &office, qint64 id)> officeWrite;
    // The cloud row holds both changes.
    std::function<void(const QJsonObject &cloud)> check;
};

class RoleWritesTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        CloudSyncFixture::prepare();
        // The fixture's own service is not used: each device has its own.
        service.reset();
    }
    void TearDown() override
    {
        // Every push the repositories started ends before the stand-in is reset.
        for (Device *device : {&office, &other}) {
            if (device->sync) {
                EXPECT_TRUE(waitUntil([&] { return queued(*device).isEmpty(); }));
            }
        }
    }

    void open(Device &device, const QString &file, const std::string &role)
    {
        device = Device();
        device.sync =
            std::make_unique<SyncDevice>(dir.filePath(file), QUrl(QString::fromStdString(api().env().url)),
                                         QString::fromStdString(api().env().publishableKey));
        device.sync->backend().setRequestTimeout(std::chrono::seconds(5));
        ASSERT_EQ(awaitTask(device.sync->open()), AppDatabase::schemaVersion);
        awaitTask(device.sync->signIn(accountOf(role)));
        const std::shared_ptr<AppDatabase> &database = device.sync->database();
        device.officeInterventions =
            std::make_shared<OfficeInterventionRepositoryImpl>(database, cloudOf(device), nullptr, nullptr);
        device.fieldWork = std::make_shared<InterventionRepositoryImpl>(database, cloudOf(device), nullptr);
        device.documents = std::make_shared<ClientDocumentRepositoryImpl>(database, cloudOf(device), nullptr);
        device.technicians = std::make_shared<TechnicianRepositoryImpl>(database, cloudOf(device));
        awaitTask(device.sync->runSync());
    }
    // The device's service, shared without ownership: the device outlives
    // every repository of the test.
    static std::shared_ptr<CloudSyncService> cloudOf(Device &device)
    {
        return std::shared_ptr<CloudSyncService>(std::shared_ptr<void>(), &device.sync->sync());
    }

    static QList<PendingPush> queued(Device &device)
    {
        return awaitTask(device.db().select(PendingPushesTable()).get());
    }
    // Sends the device's queue and pulls, once nothing of its own waits in
    // flight (the repositories push without waiting).
    void syncUntilSent(Device &device)
    {
        awaitTask(device.sync->runSync());
        EXPECT_TRUE(waitUntil([&] {
            awaitTask(device.sync->runPushQueue());
            return queued(device).isEmpty();
        }));
        awaitTask(device.sync->runSync());
    }

    // The row as the device would push it whole, without the keys that hold
    // files (they are local paths on a device, remote paths in the cloud,
    // and travel as files).
    static QJsonObject pulledColumns(Device &device, const QString &table, qint64 id)
    {
        QJsonObject map;
        if (table == InterventionsTable::entityName()) {
            const InterventionsTable t;
            map = CloudRowMaps::intervention(
                awaitTask(device.db().select(t).where(t.id.equals(id)).getSingle()));
        } else if (table == ClientDocumentsTable::entityName()) {
            const ClientDocumentsTable t;
            map = CloudRowMaps::clientDocument(
                awaitTask(device.db().select(t).where(t.id.equals(id)).getSingle()));
        } else if (table == TechniciansTable::entityName()) {
            const TechniciansTable t;
            map = CloudRowMaps::technician(
                awaitTask(device.db().select(t).where(t.id.equals(id)).getSingle()), true);
        }
        for (const char *file : {"technician_signature_path", "client_signature_path", "pdf_remote_path"}) {
            map.remove(QString::fromLatin1(file));
        }
        return map;
    }

    Device office;
    Device other;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> table = {
        {"an office reschedule from a copy without the technician's completion and signatures", "technician",
         InterventionsTable::entityName(),
         [](Device &office, DevBackendClient &) {
             return awaitTask(office.officeInterventions->scheduleIntervention(
                 kClientId, kCompany, std::nullopt, at(20, 9), QStringLiteral("Tecnico ACME")));
         },
         [](Device &technician, qint64 id) {
             awaitTask(technician.fieldWork->setSignature(id, QStringLiteral("signatures/t.png"), true));
             awaitTask(technician.fieldWork->setSignature(id, QStringLiteral("signatures/c.png"), false));
             awaitTask(technician.fieldWork->completeIntervention(id));
         },
         [](Device &office, qint64 id) { awaitTask(office.officeInterventions->reschedule(id, at(21, 15))); },
         [](const QJsonObject &cloud) {
             EXPECT_EQ(cloud.value("status").toString(), "completed");
             EXPECT_EQ(cloud.value("approval_status").toString(), "pendingApproval");
             EXPECT_TRUE(cloud.value("completed_at").isString());
             EXPECT_TRUE(cloud.value("technician_signature_path").toString().endsWith("_technician.png"));
             EXPECT_TRUE(cloud.value("client_signature_path").toString().endsWith("_client.png"));
             EXPECT_TRUE(sameWireValue(CloudRowMaps::wireDateTime(at(21, 15)), cloud.value("scheduled_at")));
         }},
        {"an office edit of a document the client has marked read", "client",
         ClientDocumentsTable::entityName(),
         [](Device &office, DevBackendClient &) {
             // Written as the upload writes it, then pushed whole.
             const qint64 id = awaitTask(office.db().insert(ClientDocumentsCompanion::insert(
                 kCompany, kClientId, QStringLiteral("Contratto"), QStringLiteral("contratto.pdf"),
                 QStringLiteral("ACME/client-documents/contratto.pdf"), QStringLiteral("pdf"))));
             const ClientDocumentsTable t;
             const ClientDocument row = awaitTask(office.db().select(t).where(t.id.equals(id)).getSingle());
             EXPECT_TRUE(awaitTask(office.sync->sync().pushClientDocument(row)));
             return id;
         },
         [](Device &client, qint64 id) { awaitTask(client.documents->markAsRead(id)); },
         [](Device &office, qint64 id) { awaitTask(office.documents->setVisibleToTechnician(id, true)); },
         [](const QJsonObject &cloud) {
             EXPECT_TRUE(cloud.value("is_read_by_client").toBool());
             EXPECT_TRUE(cloud.value("visible_to_technician").toBool());
         }},
        {"a technician's new password while the office renames the technician", "technician",
         TechniciansTable::entityName(),
         [](Device &, DevBackendClient &cloud) {
             // A creation time of whole seconds, as the devices store it.
             EXPECT_LT(cloud
                           .patch("/rest/v1/technicians?id=eq." + std::to_string(kTechnicianId),
                                  QJsonObject{{"created_at", "2025-01-02T08:00:00"}})
                           .status,
                       300);
             return kTechnicianId;
         },
         [](Device &technician, qint64 id) {
             TechniciansCompanion change;
             change.loginPassword = std::optional(PasswordHash::hash(QStringLiteral("nuova-pass")));
             const TechniciansTable t;
             awaitTask(technician.db().update(change, t.id.equals(id)));
             const Technician row = awaitTask(technician.db().select(t).where(t.id.equals(id)).getSingle());
             EXPECT_TRUE(
                 awaitTask(technician.sync->sync().pushTechnician(row, true, changedColumnsOf(change))));
             // The backend ends the session of the old password.
             awaitTask(technician.sync->signIn(
                 {kCompany, QString::fromStdString(technicianEmail("ACME")), QStringLiteral("nuova-pass")}));
         },
         [](Device &office, qint64 id) {
             TechnicianRepository::UpdateRequest rename;
             rename.id = id;
             rename.fullName = QStringLiteral("Mario Bianchi");
             rename.technicianCode = QStringLiteral("T1");
             rename.loginEmail = QString::fromStdString(technicianEmail("ACME"));
             awaitTask(office.technicians->update(rename));
         },
         [](const QJsonObject &cloud) {
             EXPECT_EQ(cloud.value("full_name").toString(), "Mario Bianchi");
             EXPECT_TRUE(PasswordHash::verify(QStringLiteral("nuova-pass"),
                                              cloud.value("login_password").toString()));
         }},
    };
    return table;
}

} // namespace

TEST_F(RoleWritesTest, BothRolesChangesSurviveAndEveryCopyEqualsTheCloud)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        open(office, QStringLiteral("office-%1.sqlite").arg(&c - cases().data()), "office");
        const qint64 id = c.prepare(office, operatorApi());
        syncUntilSent(office);
        open(other, QStringLiteral("other-%1.sqlite").arg(&c - cases().data()), c.otherRole);

        // The office writes offline, before it pulled the other role's change.
        {
            MessageCapture capture;
            goOffline();
            c.officeWrite(office, id);
            const QString queuedLine = QStringLiteral("+ Accodato UPSERT non riuscito: tabella=") + c.table;
            ASSERT_TRUE(waitUntil([&] { return !capture.lines().filter(queuedLine).isEmpty(); }));
            goOnline();
        }
        c.otherWrite(other, id);
        syncUntilSent(other);
        syncUntilSent(office);
        syncUntilSent(other);

        const QJsonObject cloud = cloudRow(c.table, id);
        c.check(cloud);
        const QJsonObject onOffice = pulledColumns(office, c.table, id);
        const QJsonObject onOther = pulledColumns(other, c.table, id);
        EXPECT_EQ(onOffice, onOther);
        EXPECT_EQ(differingKeys(onOffice, cloud), QStringList());
    }
}

TEST_F(RoleWritesTest, AQueuedInsertAndTwoUpdatesReachTheCloudAsOneWholeRow)
{
    open(office, QStringLiteral("office.sqlite"), "office");
    MessageCapture capture;
    goOffline();
    const qint64 id = awaitTask(office.officeInterventions->scheduleIntervention(
        kClientId, kCompany, QStringLiteral("Citofonare"), at(20, 9), QStringLiteral("Tecnico ACME")));
    awaitTask(office.officeInterventions->reschedule(id, at(21, 10)));
    InterventionRescheduleOptions reassign;
    reassign.clearAssignedTechnician = true;
    awaitTask(office.officeInterventions->reschedule(id, at(22, 11), reassign));
    // Every attempt has failed: the insert and the two updates of the
    // intervention, and the insert of each of its ten activities.
    const auto failedAttempts = [&](const QString &table) {
        return capture.lines()
            .filter(QStringLiteral("+ Accodato UPSERT non riuscito: tabella=%1 ").arg(table))
            .size();
    };
    ASSERT_TRUE(waitUntil([&] {
        return failedAttempts(QStringLiteral("interventions")) == 3 &&
               failedAttempts(QStringLiteral("intervention_activities")) == 10;
    }));
    const QList<PendingPush> rows = queued(office);
    EXPECT_EQ(std::count_if(rows.cbegin(), rows.cend(),
                            [](const PendingPush &row) { return row.targetTableName == "interventions"; }),
              1);
    goOnline();
    api().send("DELETE", "/__control/requests", {}, {}, false);
    syncUntilSent(office);

    EXPECT_EQ(loggedRequests("POST", "/rest/v1/interventions", true), 1);
    EXPECT_EQ(loggedRequests("PATCH", "/rest/v1/interventions"), 0);
    const QJsonObject cloud = cloudRow(InterventionsTable::entityName(), id);
    EXPECT_TRUE(sameWireValue(CloudRowMaps::wireDateTime(at(22, 11)), cloud.value("scheduled_at")));
    EXPECT_TRUE(cloud.value("assigned_technician").isNull());
    EXPECT_EQ(cloud.value("office_notes").toString(), "Citofonare");
    EXPECT_EQ(cloud.value("client_name").toString(), "Cliente ACME");

    open(other, QStringLiteral("technician.sqlite"), "technician");
    const QJsonObject onOffice = pulledColumns(office, InterventionsTable::entityName(), id);
    EXPECT_EQ(pulledColumns(other, InterventionsTable::entityName(), id), onOffice);
    EXPECT_EQ(differingKeys(onOffice, cloud), QStringList());
}

TEST_F(RoleWritesTest, AStationSeededOfflineReachesTheCloudWholeWithItsFirstChange)
{
    open(office, QStringLiteral("office.sqlite"), "office");
    const qint64 interventionId = awaitTask(office.officeInterventions->scheduleIntervention(
        kClientId, kCompany, std::nullopt, at(20, 9), QStringLiteral("Tecnico ACME")));
    syncUntilSent(office);
    open(other, QStringLiteral("technician.sqlite"), "technician");

    MessageCapture capture;
    goOffline();
    awaitTask(
        other.fieldWork->ensureStationsSeeded(interventionId, TechnicianActivityType::derattizzazione,
                                              [](const QString &number) { return "Postazione " + number; }));
    const InterventionStationsTable t;
    const InterventionStation station =
        awaitTask(other.db().select(t).where(t.stationCode.equals(QStringLiteral("P2"))).getSingle());
    awaitTask(other.fieldWork->setStationVerified(station.id, true));
    ASSERT_TRUE(waitUntil([&] {
        return !capture.lines()
                    .filter(QStringLiteral("+ Accodato UPSERT non riuscito: tabella=intervention_stations"))
                    .isEmpty();
    }));
    // Only the changed column waits in the queue.
    ASSERT_EQ(queued(other).size(), 1);
    EXPECT_FALSE(
        QJsonDocument::fromJson(queued(other).first().payloadJson.toUtf8()).object().contains("label"));
    goOnline();
    syncUntilSent(other);
    syncUntilSent(office);

    const QJsonObject cloud = cloudRow(InterventionStationsTable::entityName(), station.id);
    EXPECT_EQ(cloud.value("label").toString(), "Postazione 2");
    EXPECT_EQ(cloud.value("intervention_id").toInteger(), interventionId);
    EXPECT_TRUE(cloud.value("verified").toBool());
    const InterventionStation onOffice =
        awaitTask(office.db().select(t).where(t.id.equals(station.id)).getSingle());
    const InterventionStation onTechnician =
        awaitTask(other.db().select(t).where(t.id.equals(station.id)).getSingle());
    EXPECT_EQ(onOffice, onTechnician);
}
