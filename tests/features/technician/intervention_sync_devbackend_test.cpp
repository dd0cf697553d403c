// The field work against the backend stand-in: what an activity, a station,
// a signature and the completion change here reaches the cloud tables, and
// an undone activity takes its movement out of the cloud again.
#include "core/cloud/cloud_sync_fixture.h"

#include "core/cloud/cloud_row_maps.h"
#include "core/database/sync_id.h"
#include "core/interventions/intervention_repository_impl.h"

using namespace cloud_sync_testing;

namespace {

// Adds the repository and its file storage to the cloud fixture. The tests change data only
// locally through the repository and then wait for the matching row in the cloud.
class InterventionSyncTest : public CloudSyncFixture {
protected:
    // The base runs first because the objects built here take its database, client and service.
    // The technician signs in last, when all the parts are in place.
    void prepare() override
    {
        CloudSyncFixture::prepare();
        storage = std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(client),
                                                           dir.filePath(QStringLiteral("documents")));
        repo = std::make_shared<InterventionRepositoryImpl>(database, service, storage);
        signInTechnician();
    }
    // A use count of 1 means that only the fixture still holds the repository, so no running push
    // keeps a reference to it. Storage is checked separately because it may still be processing
    // files.
    void TearDown() override
    {
        // The pushes started by the repository end before the stand-in is reset.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return repo.use_count() == 1 && !storage->isProcessing(); }, 10000));
    }

    // An intervention of the signed-in technician with its activity rows,
    // already in the cloud as the office's device would have put it.
    qint64 addIntervention(std::optional<qint64> clientId = std::nullopt)
    {
        // The rejection note is filled in so that the completion test can show it survives.
        Intervention row{.id = SyncId::next(),
                         .companyCode = kCompany,
                         .clientId = clientId,
                         .clientName = "Cliente ACME",
                         .assignedTechnician = "Tecnico ACME",
                         .scheduledAt = QDateTime::currentDateTime(),
                         .rejectionNote = "manca la firma",
                         .createdAt = QDateTime::currentDateTime()};
        awaitTask(database->insert(row));
        awaitTask(database->batch([&](Batch &batch) {
            // Every activity type gets a row, so a test can toggle any of them on this
            // intervention.
            for (TechnicianActivityType type : enumValues<TechnicianActivityType>()) {
                batch.insert(InterventionActivitiesCompanion::insert(row.id, type));
            }
        }));
        // The push is awaited and must succeed. The cloud row therefore exists before the test
        // starts, and what changes in it later comes from the action under test.
        EXPECT_TRUE(awaitTask(service->pushIntervention(row)));
        return row.id;
    }
    // Catalogue article and stock item are joined by the same code: the first holds the dose used
    // per activity, the second the quantity it is taken from. The returned id is that of the stock
    // item.
    qint64 addStock(const QString &code, double dose, double quantity)
    {
        awaitTask(database->insert(ArticleCatalogItemsCompanion::insert(
            code, code, {.companyCode = kCompany, .standardDose = dose})));
        return awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
            code, code, "g", {.companyCode = kCompany, .quantityOnHand = quantity})));
    }
    QList<WarehouseMovement> movementsOf(qint64 interventionId)
    {
        const WarehouseMovementsTable t;
        return awaitTask(database->select(t).where(t.interventionId.equals(interventionId)).get());
    }
    // Waits until the cloud row satisfies the predicate (an absent row is {}).
    bool waitForCloud(const QString &table, qint64 id, const std::function<bool(const QJsonObject &)> &accept)
    {
        // Pushes run on after the repository call has returned, so the cloud is polled for up to
        // 10 seconds. A predicate has to cope with an empty object, since the row may not have
        // arrived yet.
        return QTest::qWaitFor([&] { return accept(cloudRow(table, id)); }, 10000);
    }

    // Shared with the repository, and kept here too so that TearDown can ask whether files are
    // still being processed.
    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<InterventionRepositoryImpl> repo;
};

} // namespace

TEST_F(InterventionSyncTest, ADoneActivityReachesTheCloudWithStockAndMovementAndAnUndoRemovesTheMovement)
{
    const qint64 id = addIntervention();
    // A dose of 10 from a stock of 100 gives the figures checked below: 90 after the activity is
    // done and 100 again after it is undone.
    const qint64 stockId = addStock("ART-RAT-01", 10, 100);

    // No article is passed in, yet the activity row is expected to end up with ART-RAT-01
    // selected.
    awaitTask(repo->toggleActivity(id, TechnicianActivityType::derattizzazione, true, "esche nuove"));
    // The local movement is there as soon as the task ends, so this read needs no waiting. Its id
    // is kept to find the same movement in the cloud, also after the undo.
    const QList<WarehouseMovement> movements = movementsOf(id);
    ASSERT_EQ(movements.size(), 1);
    const qint64 movementId = movements.first().id;
    // The activity was created by addIntervention, so its id has to be looked up by intervention
    // and type. Cloud rows carry the same ids as local ones.
    const InterventionActivitiesTable activities;
    const InterventionActivity activity =
        awaitTask(database->select(activities)
                      .where(activities.interventionId.equals(id) &&
                             activities.activityType.equals(TechnicianActivityType::derattizzazione))
                      .getSingle());

    EXPECT_TRUE(waitForCloud("intervention_activities", activity.id, [](const QJsonObject &row) {
        return row.value("completed") == true && row.value("note") == "esche nuove" &&
               row.value("selected_article_code") == "ART-RAT-01";
    }));
    EXPECT_TRUE(waitForCloud("warehouse_stock_items", stockId, [](const QJsonObject &row) {
        return row.value("quantity_on_hand").toDouble() == 90;
    }));
    // The movement's quantity is the dose of 10, not the remaining stock, and it points back to
    // the intervention.
    EXPECT_TRUE(waitForCloud("warehouse_movements", movementId, [&](const QJsonObject &row) {
        return row.value("intervention_id").toInteger() == id && row.value("quantity").toDouble() == 10 &&
               row.value("reason") == QStringLiteral("Attività: Derattizzazione") &&
               row.value("company_code") == kCompany;
    }));

    awaitTask(repo->toggleActivity(id, TechnicianActivityType::derattizzazione, false, std::nullopt));
    // An absent cloud row is read as an empty object, so this waits for the deletion itself and
    // not for a change of fields.
    EXPECT_TRUE(waitForCloud("warehouse_movements", movementId,
                             [](const QJsonObject &row) { return row.isEmpty(); }));
    EXPECT_TRUE(waitForCloud("warehouse_stock_items", stockId, [](const QJsonObject &row) {
        return row.value("quantity_on_hand").toDouble() == 100;
    }));
    // Unlike the movement, the activity row stays in the cloud and only its completed flag goes
    // back to false.
    EXPECT_TRUE(waitForCloud("intervention_activities", activity.id,
                             [](const QJsonObject &row) { return row.value("completed") == false; }));
    // Both queues must run empty, which shows that no push or deletion is left waiting for another
    // attempt.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return queuedPushes().isEmpty() && queuedDeletions().isEmpty(); }, 10000));
}

TEST_F(InterventionSyncTest, AConfirmedStationAndAnEnrolledQrCodeReachTheCloud)
{
    // The stand-in's client of ACME, with a contracted trap whose code is not
    // known yet, in the cloud as the office's device put it (a technician
    // only enrols the code of a stored contract station).
    const qint64 clientId = 1002;
    const qint64 contractId = awaitTask(database->insert(ClientContractStationsCompanion::insert(
        clientId, TechnicianActivityType::monitoraggio, "T1", "Trappola cucina",
        {.companyCode = kCompany, .qrCodeValue = ""})));
    const ClientContractStationsTable contracts;
    // The full stored row is read back because the cloud copy is built from it, with the same id
    // and all its columns.
    const ClientContractStation contract =
        awaitTask(database->select(contracts).where(contracts.id.equals(contractId)).getSingle());
    seed("client_contract_stations", QJsonArray{CloudRowMaps::clientContractStation(contract)});
    // The client id ties the intervention to the contract station above. Without it there would be
    // no contract to seed stations from.
    const qint64 id = addIntervention(clientId);
    // The callback offers a label built from a number, but the cloud check further down expects
    // the contract's own label, Trappola cucina.
    awaitTask(repo->ensureStationsSeeded(id, TechnicianActivityType::monitoraggio,
                                         [](const QString &n) { return QStringLiteral("Trappola ") + n; }));
    const InterventionStationsTable t;
    // getSingle also checks that seeding made exactly one station for the one contracted trap.
    const InterventionStation trap =
        awaitTask(database->select(t).where(t.interventionId.equals(id)).getSingle());
    EXPECT_EQ(trap.stationCode, "T1");
    // Seeding on its own is local: at this point the station has no cloud row.
    EXPECT_TRUE(cloudRow("intervention_stations", trap.id).isEmpty());

    // Scanning does two things here: it unlocks the station and stores the scanned code on the
    // client's contract station, which is the row that is checked next.
    EXPECT_TRUE(awaitTask(repo->unlockStationWithQr(trap.id, "QR-77")));
    EXPECT_TRUE(waitForCloud("client_contract_stations", contractId, [&](const QJsonObject &row) {
        return row.value("qr_code_value") == "QR-77" && row.value("client_id").toInteger() == clientId;
    }));
    awaitTask(repo->confirmStation(trap.id));
    // The row must carry the earlier unlock as well as the confirmation, so confirming sends the
    // station's whole state and not just the new time.
    EXPECT_TRUE(waitForCloud("intervention_stations", trap.id, [&](const QJsonObject &row) {
        return row.value("intervention_id").toInteger() == id && row.value("label") == "Trappola cucina" &&
               row.value("unlocked_by_qr") == true && row.value("confirmed_at").isString();
    }));
}

TEST_F(InterventionSyncTest, AClearedSignatureIsEmptyHereAndNullInTheCloudAndCompletionKeepsTheNote)
{
    const qint64 id = addIntervention();
    // Lies under the documents directory that prepare() handed to the storage service.
    const QString localPath = dir.filePath("documents/signatures/" + QString::number(id) + "_technician.png");

    awaitTask(repo->setSignature(id, localPath, true));
    // The cloud column holds a path that starts with the company, not the local one:
    // documents/signatures/7_technician.png would become ACME/signatures/7_technician.png.
    const QString remotePath = "ACME/signatures/" + QString::number(id) + "_technician.png";
    EXPECT_TRUE(waitForCloud("interventions", id, [&](const QJsonObject &row) {
        return row.value("technician_signature_path") == remotePath;
    }));

    // An empty path clears the signature. The two checks that follow show the different forms:
    // empty text in the local row, null in the cloud.
    awaitTask(repo->setSignature(id, "", true));
    const InterventionsTable t;
    EXPECT_EQ(awaitTask(database->select(t).where(t.id.equals(id)).getSingle()).technicianSignaturePath,
              QString(""));
    // A missing field reads as undefined in Qt's JSON, and isNull() is false for that. The wait
    // therefore passes only when the row is there and holds a real null.
    EXPECT_TRUE(waitForCloud("interventions", id, [](const QJsonObject &row) {
        return row.value("technician_signature_path").isNull();
    }));

    awaitTask(repo->completeIntervention(id));
    // Completing also sends the intervention to approval, while the rejection note written by
    // addIntervention must remain in place.
    EXPECT_TRUE(waitForCloud("interventions", id, [](const QJsonObject &row) {
        return row.value("status") == "completed" && row.value("approval_status") == "pendingApproval" &&
               row.value("completed_at").isString() && row.value("rejection_note") == "manca la firma";
    }));
}
