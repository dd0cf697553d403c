// Shared fixture of the campaign repository tests: the office repositories'
// fixture (a local database, a documents folder, the cloud sync and file
// queue over an address where nothing answers) with both campaign
// repositories over it, and the reads the tests compare.
#pragma once

#include "features/campaigns/data/repositories/adulticide_repository_impl.h"
#include "features/campaigns/data/repositories/larvicide_repository_impl.h"
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"
#include "features/office/office_repository_fixture.h"

#include <QFile>

namespace campaign_testing {

using office_testing::kCompany;

class CampaignRepositoryTest : public office_testing::OfficeRepositoryTest {
protected:
    void TearDown() override
    {
        // Background pushes end before the folder goes.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return larvicide.use_count() == 1 && adulticide.use_count() == 1; }));
        OfficeRepositoryTest::TearDown();
    }

    // Creates a campaign; the cloud is out of reach, so the create reports
    // the campaign as saved here only, and its id comes with that report.
    template <typename Repository, typename Request>
    static qint64 createOffline(Repository &repo, Request request)
    {
        try {
            awaitTask(repo.create(std::move(request)));
        } catch (const CloudSyncFailedException &saved) {
            return saved.campaignId();
        }
        ADD_FAILURE() << "create did not report the failed push";
        return 0;
    }
    qint64 createAdulticide(const std::optional<QString> &kml = std::nullopt,
                            const QString &company = kCompany)
    {
        return createOffline(*adulticide, AdulticideRepository::CreateRequest{
                                              .assignedTechnician = QStringLiteral("Luca Verdi"),
                                              .clientId = 7,
                                              .clientName = QStringLiteral("Rossi"),
                                              .companyCode = company,
                                              .kmlTrackBase = kml,
                                              .name = QStringLiteral("Zanzare")});
    }
    qint64 createLarvicide(const QString &company = kCompany)
    {
        return createOffline(
            *larvicide, LarvicideRepository::CreateRequest{.assignedTechnician = QStringLiteral("Luca Verdi"),
                                                           .clientId = 7,
                                                           .clientName = QStringLiteral("Rossi"),
                                                           .companyCode = company,
                                                           .name = QStringLiteral("Tombini")});
    }
    AdulticideCampaign adulticideRow(qint64 id) { return *row<AdulticideCampaignsTable>(id); }

    // Every queued push of a table.
    QList<PendingPush> queuedPushes(const QString &table)
    {
        const PendingPushesTable t;
        return awaitTask(database->select(t).where(t.targetTableName.equals(table)).get());
    }
    // The first value a stream emits.
    template <typename T> static T firstValue(Stream<T> stream)
    {
        std::optional<T> value;
        Subscription subscription = stream.listen([&](const T &next) {
            if (!value) {
                value = next;
            }
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return value.has_value(); }));
        subscription.cancel();
        return value.value_or(T());
    }

    std::shared_ptr<LarvicideRepositoryImpl> larvicide =
        std::make_shared<LarvicideRepositoryImpl>(database, cloud);
    std::shared_ptr<AdulticideRepositoryImpl> adulticide =
        std::make_shared<AdulticideRepositoryImpl>(database, cloud, storage);
};

} // namespace campaign_testing
