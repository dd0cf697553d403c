// Shared fixture of the office intervention repository tests: the office
// repository fixture with the intervention repository over a test builder of
// the report document (it records what it was given and answers a small
// text, or fails while told to), a preference store of its own, and helpers
// that put clients and interventions into the database directly.
#pragma once

#include "core/cloud/remote_paths.h"
#include "core/database/sync_id.h"
#include "features/office/data/repositories/office_intervention_repository_impl.h"
#include "features/office/data/repositories/owed_intervention_reports.h"
#include "office_repository_fixture.h"
#include "support/fake_preferences.h"

#include <stdexcept>

namespace office_testing {

// What the test builder was given, and whether it fails.
struct TestReportBuilder {
    QList<InterventionReportInput> inputs;
    bool failing = false;

    static QByteArray documentOf(qint64 interventionId)
    {
        return QByteArrayLiteral("%PDF-test ") + QByteArray::number(interventionId);
    }
};

inline QCoro::Task<QByteArray> buildWithTestBuilder(std::shared_ptr<TestReportBuilder> builder,
                                                    InterventionReportInput input)
{
    if (builder->failing) {
        throw std::runtime_error("the test builder refuses");
    }
    builder->inputs.append(input);
    co_return TestReportBuilder::documentOf(input.intervention.id);
}

inline InterventionReportBuilder builderOf(const std::shared_ptr<TestReportBuilder> &builder)
{
    return
        [builder](InterventionReportInput input) { return buildWithTestBuilder(builder, std::move(input)); };
}

class OfficeInterventionTest : public OfficeRepositoryTest {
protected:
    void TearDown() override
    {
        // The work an operation started without waiting ends first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return repo.use_count() == 1; }));
        OfficeRepositoryTest::TearDown();
    }

    qint64 addClient(ClientsCompanion::InsertOptions options,
                     const QString &name = QStringLiteral("Rossi Srl"))
    {
        if (!options.companyCode.isPresent()) {
            options.companyCode = kCompany;
        }
        return awaitTask(database->insert(ClientsCompanion::insert(name, options)));
    }
    // Inserts the row as given, with a new id when it has none.
    qint64 addIntervention(Intervention row)
    {
        if (row.id == 0) {
            row.id = SyncId::next();
        }
        if (row.companyCode.isEmpty()) {
            row.companyCode = kCompany;
        }
        if (row.clientName.isEmpty()) {
            row.clientName = QStringLiteral("Rossi Srl");
        }
        if (!row.createdAt.isValid()) {
            row.createdAt = QDateTime::currentDateTime();
        }
        awaitTask(database->insert(row));
        return row.id;
    }
    // A completed report waiting for approval.
    qint64 addPending(std::optional<qint64> clientId, const QString &companyCode = kCompany)
    {
        return addIntervention({.companyCode = companyCode,
                                .clientId = clientId,
                                .clientName = QStringLiteral("Rossi Srl"),
                                .clientAddress = QStringLiteral("Via Roma 1"),
                                .clientContactName = QStringLiteral("Luca"),
                                .clientContactPhone = QStringLiteral("333 123"),
                                .qrCodeRequired = true,
                                .assignedTechnician = QStringLiteral("Marco"),
                                .status = InterventionStatus::completed,
                                .approvalStatus = ReportApprovalStatus::pendingApproval,
                                .rejectionNote = QStringLiteral("manca la firma"),
                                .createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
                                .completedAt = QDateTime::currentDateTime()});
    }

    // The queued transfers (uploads and downloads, not object deletions) of
    // a bucket, oldest first.
    QList<PendingUpload> queuedTransfers(const QString &bucketId)
    {
        const PendingUploadsTable t;
        const QList<PendingUploadDirection> transfers = {PendingUploadDirection::upload,
                                                         PendingUploadDirection::download};
        return awaitTask(database->select(t)
                             .where(t.bucketId.equals(bucketId) && t.direction.isIn(transfers))
                             .orderBy({t.id.asc()})
                             .get());
    }
    // Waits until the owed list no longer holds the id.
    bool waitUntilNotOwed(qint64 id)
    {
        return QTest::qWaitFor([&] { return !OwedInterventionReports::ids().contains(id); });
    }

    FakePreferences preferences;
    std::shared_ptr<TestReportBuilder> builder = std::make_shared<TestReportBuilder>();
    std::shared_ptr<OfficeInterventionRepositoryImpl> repo =
        std::make_shared<OfficeInterventionRepositoryImpl>(database, cloud, storage, builderOf(builder));
};

} // namespace office_testing
