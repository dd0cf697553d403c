// The report of an approved intervention on two devices against the backend
// stand-in. The office device holds the company's branding with its logo, two
// certification badges and an intervention with stations, movements, custom
// activities and both signatures, and approves it: the document is built and
// lands in the file store. A client's device signs in, syncs, and opens the
// report preview: the document it builds from its own synced rows reads as
// the one the office stored (same language and country; the generation date
// aside), with the logo and the badges placed in both.
#include "report_preview_world.h"

#include "../../../core/pdf/pdf_tools.h"
#include "../../../core/pdf/report_fixture.h"
#include "core/cloud/cloud_sync_fixture.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/company_lists/client_repository_impl.h"
#include "core/i18n/app_dates.h"
#include "core/i18n/language_providers.h"
#include "core/pdf/intervention_report_pdf.h"
#include "core/providers/settled_value.h"
#include "core/utils/atomic_file.h"
#include "features/client/presentation/providers/client_providers.h"
#include "features/office/data/repositories/office_intervention_repository_impl.h"
#include "features/office/data/repositories/owed_intervention_reports.h"
#include "l10n/generated/app_localizations.h"

#include "support/fake_preferences.h"

#include <QTemporaryDir>

using namespace cloud_sync_testing;

namespace {

// The client that seedCompany("ACME", 1000) creates, with its portal login.
constexpr qint64 kClientId = 1002;

// Every image drawn, as "<page>: <width>x<height>" in the order drawn.
QStringList drawnImages(const QByteArray &pdf)
{
    QStringList images;
    for (const pdftools::Image &image : pdftools::images(pdf)) {
        images.append(QStringLiteral("%1: %2x%3").arg(image.page).arg(image.width).arg(image.height));
    }
    return images;
}

class ReportPreviewSyncTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        CloudSyncFixture::prepare();
        ASSERT_TRUE(files.isValid());
        storage =
            std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(client), documents);
        interventions = std::make_shared<OfficeInterventionRepositoryImpl>(database, service, storage,
                                                                           &buildInterventionReportPdf);
        signInOffice();
    }
    void TearDown() override
    {
        // The work the office started ends before the stand-in is reset.
        EXPECT_TRUE(waitUntil([&] {
            return interventions.use_count() == 1 && !storage->isProcessing() && queuedPushes().isEmpty();
        }));
    }

    // Writes a file of the office's documents folder and queues it for the
    // file store, as the screen that made it does.
    void keepAndQueue(const QString &localPath, const QByteArray &bytes, const QString &bucketId,
                      const QString &remotePath, const QString &contentType)
    {
        awaitTask(writeFileAtomically(localPath, bytes));
        awaitTask(storage->enqueueUpload({bucketId, kCompany, contentType, localPath, remotePath}));
    }

    // The office's rows of the report: the client's language and the
    // company's country, the branding with its logo, two badges, the
    // catalogue, and the completed intervention with its activities,
    // stations, custom activities, movements and signatures, each written
    // locally and pushed. Returns the intervention's id.
    qint64 storeOfficeRows()
    {
        const InterventionReportInput sample = sampleReportInput(files);
        awaitTask(service->fullInitialSync(database, kCompany));
        const auto clients = std::make_shared<ClientRepositoryImpl>(database, service);
        awaitTask(clients->setLanguage(kClientId, QStringLiteral("de")));

        CompanyAttendanceSetting attendance;
        attendance.id = SyncId::next();
        attendance.companyCode = kCompany;
        attendance.holidayCountryCode = QStringLiteral("DE");
        attendance.updatedAt = clock.now();
        awaitTask(database->insert(attendance));
        EXPECT_TRUE(awaitTask(service->pushCompanyAttendanceSetting(attendance)));

        CompanyBrandingSetting branding = *sample.branding;
        branding.id = SyncId::forCompanySingleton(QStringLiteral("branding"), kCompany);
        branding.companyCode = kCompany;
        branding.logoPlaceholder = companyLogoLocalPath(documents, kCompany, QStringLiteral("jpg"));
        branding.updatedAt = clock.now();
        keepAndQueue(*branding.logoPlaceholder, jpegBytes(QSize(400, 110), Qt::darkCyan),
                     bucket::companyLogos, companyLogoRemotePath(kCompany, QStringLiteral("jpg")),
                     QStringLiteral("image/jpeg"));
        awaitTask(database->insert(branding));
        EXPECT_TRUE(awaitTask(service->pushCompanyBrandingSetting(branding)));

        int minutes = 0;
        for (const QColor colour : {QColor(Qt::darkGreen), QColor(Qt::darkBlue)}) {
            CompanyCertification badge;
            badge.id = SyncId::next();
            badge.companyCode = kCompany;
            badge.title = QStringLiteral("Badge %1").arg(++minutes);
            badge.imagePlaceholder = certificationLocalPath(documents, badge.id, QStringLiteral("jpg"));
            badge.uploadedAt = clock.now().addSecs(60 * minutes);
            keepAndQueue(
                badge.imagePlaceholder, jpegBytes(QSize(120, 100 + 20 * minutes), colour),
                bucket::companyCertifications,
                companyCertificationRemotePath(kCompany, QStringLiteral("cert_%1.jpg").arg(badge.id)),
                QStringLiteral("image/jpeg"));
            awaitTask(database->insert(badge));
            EXPECT_TRUE(awaitTask(service->pushCompanyCertification(badge)));
        }

        for (ArticleCatalogItem article : sample.articlesByCode) {
            article.id = SyncId::next();
            article.companyCode = kCompany;
            article.category = QStringLiteral("Altro");
            awaitTask(database->insert(article));
            EXPECT_TRUE(awaitTask(service->pushArticle(article)));
        }

        Intervention intervention = sample.intervention;
        intervention.id = SyncId::next();
        intervention.companyCode = kCompany;
        intervention.clientId = kClientId;
        intervention.clientName = QStringLiteral("Cliente ACME");
        intervention.clientAddress = QStringLiteral("Via Roma 1, Milano");
        intervention.status = InterventionStatus::completed;
        intervention.approvalStatus = ReportApprovalStatus::pendingApproval;
        intervention.createdAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        for (const bool technician : {true, false}) {
            const QString path = signatureLocalPath(documents, intervention.id, technician);
            keepAndQueue(path, pngBytes(QSize(600, 200), technician ? Qt::white : Qt::lightGray),
                         bucket::signatures, signatureRemotePath(kCompany, intervention.id, technician),
                         QStringLiteral("image/png"));
            (technician ? intervention.technicianSignaturePath : intervention.clientSignaturePath) = path;
        }
        awaitTask(database->insert(intervention));
        // The children refer to the intervention: it is in the cloud first.
        EXPECT_TRUE(awaitTask(service->pushIntervention(intervention)));
        for (InterventionActivity activity : sample.activities) {
            activity.id = SyncId::next();
            activity.interventionId = intervention.id;
            awaitTask(database->insert(activity));
            EXPECT_TRUE(awaitTask(service->pushInterventionActivity(activity)));
        }
        for (InterventionStation station : sample.stations) {
            station.id = SyncId::next();
            station.interventionId = intervention.id;
            station.stationCode = station.label;
            awaitTask(database->insert(station));
            EXPECT_TRUE(awaitTask(service->pushInterventionStation(station, kCompany)));
        }
        for (InterventionCustomActivity custom : sample.customActivities) {
            custom.id = SyncId::next();
            custom.interventionId = intervention.id;
            custom.customActivityId = SyncId::next();
            awaitTask(database->insert(custom));
            EXPECT_TRUE(awaitTask(service->pushInterventionCustomActivity(custom)));
        }
        for (WarehouseMovement movement : sample.movements) {
            movement.id = SyncId::next();
            movement.interventionId = intervention.id;
            movement.companyCode = kCompany;
            movement.occurredAt = QDateTime(QDate(2026, 3, 5), QTime(11, 0));
            awaitTask(database->insert(movement));
            EXPECT_TRUE(awaitTask(service->pushWarehouseMovement(movement)));
        }
        return intervention.id;
    }

    FakePreferences preferences;
    QTemporaryDir files;
    QString documents = dir.filePath(QStringLiteral("documents"));
    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<OfficeInterventionRepositoryImpl> interventions;
    FakeCredentialStore clientStore;
};

} // namespace

TEST_F(ReportPreviewSyncTest, TheClientsPreviewReadsAsTheDocumentTheOfficeStored)
{
    // The office approves: the document is built, written and sent.
    const qint64 id = storeOfficeRows();
    const QDateTime officeBuiltAt = clock.now();
    awaitTask(interventions->approve(id));
    ASSERT_TRUE(waitUntil([&] { return OwedInterventionReports::ids().isEmpty(); }, 30000))
        << "the office's document was not queued";
    ASSERT_TRUE(sendQueuedFiles(*storage));
    ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));

    // The client's device: the program's container of the screen tests,
    // pointed at the stand-in, with a UI in Italian on a German locale,
    // signed in as the portal's client and synced with the files it receives.
    OfficeScreenWorld device;
    ProviderContainer &container = *device.container;
    awaitTask(initializeBackendClient(container, QUrl(QString::fromStdString(api().env().url)),
                                      QString::fromStdString(api().env().publishableKey), clientStore));
    AppSession session;
    session.role = AppRole::client;
    session.companyCode = kCompany;
    session.displayName = QStringLiteral("Cliente ACME");
    session.clientId = kClientId;
    container.notifier(sessionProvider).setState(session);
    container.notifier(languageControllerProvider).setState(LanguagePreference{AppLanguage::italian});
    container.notifier(devicePreferredLocalesProvider).setState(QStringList{QStringLiteral("de-DE")});
    const std::shared_ptr<CloudSyncService> clientSync = container.read(cloudSyncServiceProvider);
    ASSERT_EQ(awaitTask(signInService(clientSync, kCompany,
                                      QString::fromStdString(devbackend_testing::clientEmail("ACME")),
                                      QStringLiteral("client-pass-ACME"))),
              CloudSessionState::active);
    awaitTask(clientSync->fullInitialSync(device.database(), kCompany));
    ASSERT_TRUE(sendQueuedFiles(*container.read(supabaseStorageServiceProvider)));

    // The document the office stored, fetched by the client.
    const QByteArray stored =
        awaitTask(CloudFiles::forBackend(container.read(supabaseClientProvider).value())
                      ->download(bucket::interventionPdfs, interventionPdfRemotePath(kCompany, id)));
    ASSERT_TRUE(stored.startsWith("%PDF"));

    // The preview, opened as the portal opens it: the device's intervention,
    // client and registry name, and the activities read once.
    const InterventionsTable i;
    const std::optional<Intervention> intervention =
        awaitTask(device.database()->select(i).where(i.id.equals(id)).getSingleOrNull());
    ASSERT_TRUE(intervention);
    const ClientsTable c;
    const std::optional<Client> clientRow =
        awaitTask(device.database()->select(c).where(c.id.equals(kClientId)).getSingleOrNull());
    ASSERT_TRUE(clientRow);
    const CompanyLicensesTable l;
    const std::optional<CompanyLicense> company =
        awaitTask(device.database()->select(l).where(l.companyCode.equals(kCompany)).getSingleOrNull());
    ASSERT_TRUE(company);
    QObject opener;
    const AsyncValue<QList<InterventionActivity>> activities = awaitTask(
        settledValue(container, clientInterventionActivitiesProvider(id), QPointer<QObject>(&opener)));
    ASSERT_TRUE(activities.hasValue());
    ReportPreviewScreenViewModel preview(container, device.localizer, *intervention, activities.value(),
                                         *clientRow, company->companyName);
    ASSERT_TRUE(runUntil(
        clock, [&] { return preview.state() == QStringLiteral("ready"); }, 60000))
        << preview.errorText().toStdString();
    const QDateTime previewBuiltAt = clock.now();

    // Every row the report needs reached the client's device, files
    // included.
    const InterventionReportInput input = preview.currentInput();
    EXPECT_EQ(input.language, AppLanguage::german);
    EXPECT_EQ(input.countryCode, QStringLiteral("DE"));
    EXPECT_EQ(input.activities.size(), 10);
    EXPECT_EQ(input.stations.size(), 4);
    EXPECT_EQ(input.movements.size(), 3);
    EXPECT_EQ(input.customActivities.size(), 2);
    EXPECT_EQ(input.certifications.size(), 2);
    EXPECT_TRUE(input.articlesByCode.contains(QStringLiteral("RAT")));
    ASSERT_TRUE(input.branding && input.branding->logoPlaceholder);
    EXPECT_TRUE(QFile::exists(*input.branding->logoPlaceholder));
    for (const CompanyCertification &badge : input.certifications) {
        EXPECT_TRUE(QFile::exists(badge.imagePlaceholder)) << badge.imagePlaceholder.toStdString();
    }
    for (const std::optional<QString> &signature :
         {input.intervention.technicianSignaturePath, input.intervention.clientSignaturePath}) {
        ASSERT_TRUE(signature);
        EXPECT_TRUE(QFile::exists(*signature)) << signature->toStdString();
    }

    // The same text, apart from the line that dates each build.
    const std::unique_ptr<AppLocalizations> german = lookupAppLocalizations(QStringLiteral("de"));
    const AppDates dates = AppDates::forDocument(QStringLiteral("de"), QStringLiteral("DE"));
    const auto undated = [&](QString text, const QDateTime &builtAt) {
        const QString generated = german->pdfGeneratedOn(dates.date(builtAt));
        EXPECT_TRUE(text.contains(generated)) << generated.toStdString();
        return text.remove(generated);
    };
    const QByteArray shown = preview.documentBytes();
    EXPECT_EQ(undated(pdftools::text(shown), previewBuiltAt).toStdString(),
              undated(pdftools::text(stored), officeBuiltAt).toStdString());
    EXPECT_EQ(pdftools::pageCount(shown), pdftools::pageCount(stored));

    // The same images in the same order: the logo once and the two badges
    // (of different sizes, newest first) on every page, besides the
    // signatures.
    const QStringList images = drawnImages(shown);
    EXPECT_EQ(images.join(", ").toStdString(), drawnImages(stored).join(", ").toStdString());
    InterventionReportInput unbranded = input;
    unbranded.branding->logoPlaceholder.reset();
    unbranded.certifications.clear();
    EXPECT_EQ(images.size(),
              pdftools::images(buildReport(unbranded)).size() + 1 + 2 * pdftools::pageCount(shown));
}
