// One device of a technician for the field-work tests: a local database in a
// temporary folder, the sync service and the file queue over a backend that
// cannot be reached (every push waits in pending_pushes, where the tests read
// what was pushed), and the intervention repository over them. Helpers write
// the rows an office would have scheduled and read back stock, movements and
// queued pushes. Errors that reach the uncaught-error hook are collected.
#pragma once

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/database/sync_id.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/interventions/intervention_repository_impl.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace field_work_testing {

inline const QString kCompany = QStringLiteral("ACME");
inline const QString kTechnician = QStringLiteral("Luca Verdi");

// A movement as the tests compare it.
struct MovementView {
    QString articleCode;
    double quantity = 0;
    QString reason;

    bool operator==(const MovementView &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const MovementView &m)
    {
        return out << m.articleCode.toStdString() << " x" << m.quantity << " \"" << m.reason.toStdString()
                   << '"';
    }
};

class FieldWorkWorld {
public:
    explicit FieldWorkWorld(QString companyCode = kCompany) : m_companyCode(std::move(companyCode))
    {
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
    }
    ~FieldWorkWorld()
    {
        settle();
        UncaughtErrors::setHandler(m_previousHandler);
    }
    FieldWorkWorld(const FieldWorkWorld &) = delete;
    FieldWorkWorld &operator=(const FieldWorkWorld &) = delete;

    // ---- rows an office would have written

    qint64 addIntervention(Intervention row)
    {
        if (row.id == 0) {
            row.id = SyncId::next();
        }
        if (row.companyCode.isEmpty()) {
            row.companyCode = m_companyCode;
        }
        if (row.clientName.isEmpty()) {
            row.clientName = QStringLiteral("Rossi Srl");
        }
        if (!row.createdAt.isValid()) {
            row.createdAt = QDateTime::fromSecsSinceEpoch(1735689600);
        }
        return awaitTask(db->insert(row));
    }
    // An intervention of the company for the technician with its ten activity rows.
    qint64 addScheduledIntervention(std::optional<qint64> clientId = std::nullopt)
    {
        const qint64 id = addIntervention({.clientId = clientId,
                                           .assignedTechnician = kTechnician,
                                           .scheduledAt = QDateTime::currentDateTime()});
        awaitTask(db->batch([id](Batch &batch) {
            for (TechnicianActivityType type : enumValues<TechnicianActivityType>()) {
                batch.insert(InterventionActivitiesCompanion::insert(id, type));
            }
        }));
        return id;
    }
    void addArticle(const QString &code, double standardDose, std::optional<double> stock = std::nullopt,
                    std::optional<TechnicianActivityType> target = std::nullopt)
    {
        awaitTask(db->insert(ArticleCatalogItemsCompanion::insert(
            code, QStringLiteral("Articolo ") + code,
            {.companyCode = m_companyCode, .standardDose = standardDose, .targetActivityType = target})));
        if (stock) {
            awaitTask(db->insert(WarehouseStockItemsCompanion::insert(
                code, QStringLiteral("Articolo ") + code, QStringLiteral("g"),
                {.companyCode = m_companyCode, .quantityOnHand = *stock})));
        }
    }

    // ---- reads

    std::optional<double> stockOf(const QString &articleCode)
    {
        const WarehouseStockItemsTable t;
        const auto row =
            awaitTask(db->select(t)
                          .where(t.companyCode.equals(m_companyCode) && t.articleCode.equals(articleCode))
                          .getSingleOrNull());
        return row ? std::optional(row->quantityOnHand) : std::nullopt;
    }
    qint64 stockIdOf(const QString &articleCode)
    {
        const WarehouseStockItemsTable t;
        return awaitTask(db->select(t)
                             .where(t.companyCode.equals(m_companyCode) && t.articleCode.equals(articleCode))
                             .getSingle())
            .id;
    }
    // Newest first.
    QList<WarehouseMovement> movementsOf(qint64 interventionId)
    {
        const WarehouseMovementsTable t;
        auto query = db->select(t);
        query.where(t.interventionId.equals(interventionId)).orderBy({t.occurredAt.desc(), t.id.desc()});
        return awaitTask(query.get());
    }
    QList<MovementView> movementViewsOf(qint64 interventionId)
    {
        QList<MovementView> views;
        for (const WarehouseMovement &m : movementsOf(interventionId)) {
            views.append({m.articleCode, m.quantity, m.reason});
        }
        return views;
    }
    InterventionActivity activity(qint64 interventionId, TechnicianActivityType type)
    {
        const InterventionActivitiesTable t;
        return awaitTask(db->select(t)
                             .where(t.interventionId.equals(interventionId) && t.activityType.equals(type))
                             .getSingle());
    }
    template <typename Table> typename Table::Row rowById(qint64 id)
    {
        const Table t;
        return awaitTask(db->select(t).where(t.id.equals(id)).getSingle());
    }
    template <typename Table> QList<typename Table::Row> allRows()
    {
        const Table t;
        auto query = db->select(t);
        query.orderBy({t.id.asc()});
        return awaitTask(query.get());
    }

    // ---- what was pushed (every push waits in the queue: nothing answers)

    // The queued row maps of a table, by record id.
    QMap<qint64, QJsonObject> queuedPushes(const QString &table)
    {
        QMap<qint64, QJsonObject> pushes;
        for (const PendingPush &push : allRows<PendingPushesTable>()) {
            if (push.targetTableName == table) {
                pushes.insert(push.recordId, QJsonDocument::fromJson(push.payloadJson.toUtf8()).object());
            }
        }
        return pushes;
    }
    // Waits (briefly, on real time) until the table's queue holds the record.
    bool waitForPush(const QString &table, qint64 recordId)
    {
        return QTest::qWaitFor([&] { return queuedPushes(table).contains(recordId); }, 5000);
    }
    QList<PendingDeletion> queuedDeletions() { return allRows<PendingDeletionsTable>(); }

    // Waits until the pushes, deletions and file-queue passes this device
    // started have ended (each holds the repository or the services while it
    // runs), so none of them outlives the test that started it.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return repo.use_count() == 1 && cloud.use_count() == 2 && !storage->isProcessing(); },
            10000));
    }

    const QString &companyCode() const { return m_companyCode; }

    QTemporaryDir dir;
    QString documentsDir = dir.filePath(QStringLiteral("documents"));
    FakeCredentialStore store;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
    std::shared_ptr<BackendClient> client =
        std::make_shared<BackendClient>(TestHttpServer::refusingUrl(), QStringLiteral("key"), store);
    std::shared_ptr<SupabaseStorageService> storage =
        std::make_shared<SupabaseStorageService>(db, CloudFiles::forBackend(client), documentsDir);
    std::shared_ptr<CloudSyncService> cloud = CloudSyncService::create(client, db, storage);
    std::shared_ptr<InterventionRepositoryImpl> repo =
        std::make_shared<InterventionRepositoryImpl>(db, cloud, storage);
    QStringList uncaughtErrors;

private:
    QString m_companyCode;
    UncaughtErrors::Handler m_previousHandler;
};

} // namespace field_work_testing
