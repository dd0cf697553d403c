// The branding and the certification badges on two office devices against
// the backend stand-in. Device A saves the letterhead with a PNG logo: the
// object is the JPEG under the company's logo name, the cloud row names it;
// device B pulls row and logo and its report prints that logo; A picks
// another logo, and B, whose row showed the first one, fetches the new one
// under the same name; a cleared display name travels as null and B's report
// prints the registry's name. Badges: two uploads reach B newest first as
// cert_<id>.jpg objects; a badge whose image is not yet stored reaches B
// without it and gets it once the object is there; a deletion removes the
// cloud row, and an id without a local row sends nothing.
#include "core/cloud/cloud_sync_fixture.h"

#include "../../../core/pdf/pdf_tools.h"
#include "../../../core/pdf/report_fixture.h"
#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/sync_id.h"
#include "core/pdf/intervention_report_pdf.h"
#include "features/settings/data/company_branding_repository_impl.h"
#include "features/settings/data/company_certification_repository_impl.h"
#include "sync_device.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

using namespace cloud_sync_testing;

namespace {

QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSize jpegSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.format() == "jpeg" ? reader.size() : QSize();
}

// The sizes of the images a report draws on its first page.
QList<QSize> firstPageImages(const QByteArray &pdf)
{
    QList<QSize> sizes;
    for (const pdftools::Image &image : pdftools::images(pdf)) {
        if (image.page == 1) {
            sizes.append(QSize(image.width, image.height));
        }
    }
    return sizes;
}

// The images of the first report's first page that the second lacks.
QList<QSize> imagesBeyond(const QByteArray &report, const QByteArray &without)
{
    QList<QSize> extra = firstPageImages(report);
    for (const QSize &size : firstPageImages(without)) {
        extra.removeOne(size);
    }
    return extra;
}

class BrandingSyncTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        CloudSyncFixture::prepare();
        ASSERT_TRUE(files.isValid());
        storage =
            std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(client), documents);
        branding = std::make_shared<CompanyBrandingRepositoryImpl>(database, service, storage);
        certifications = std::make_shared<CompanyCertificationRepositoryImpl>(database, service, storage);
        signInOffice();
        device = std::make_unique<SyncDevice>(dir.filePath(QStringLiteral("b.sqlite")),
                                              QUrl(QString::fromStdString(api().env().url)),
                                              QString::fromStdString(api().env().publishableKey), documentsB);
        device->backend().setRequestTimeout(std::chrono::seconds(5));
        ASSERT_EQ(awaitTask(device->open()), AppDatabase::schemaVersion);
        awaitTask(device->signIn({kCompany, QString::fromStdString(devbackend_testing::officeEmail("ACME")),
                                  QStringLiteral("office-pass-ACME")}));
    }
    void TearDown() override
    {
        goOnline();
        EXPECT_TRUE(waitUntil([&] {
            return branding.use_count() == 1 && certifications.use_count() == 1 && !storage->isProcessing() &&
                   queuedPushes().isEmpty();
        }));
    }

    // B's full sync with the downloads it queued.
    void syncB()
    {
        awaitTask(device->runSync());
        ASSERT_TRUE(sendQueuedFiles(*device->fileQueue()));
    }
    // A's save, its push and its upload.
    void saveOnA(BrandingTexts texts, std::optional<QByteArray> logo)
    {
        const int pushes = loggedRequests("POST", "/rest/v1/company_branding_settings", true);
        awaitTask(branding->save(kCompany, std::move(texts), std::move(logo)));
        ASSERT_TRUE(sendQueuedFiles(*storage));
        ASSERT_TRUE(waitUntil([&] {
            return loggedRequests("POST", "/rest/v1/company_branding_settings", true) == pushes + 1;
        }));
    }
    std::optional<CompanyBrandingSetting> brandingOfB()
    {
        const CompanyBrandingSettingsTable t;
        return awaitTask(
            device->database()->select(t).where(t.companyCode.equals(kCompany)).getSingleOrNull());
    }
    QList<CompanyCertification> badgesOfB()
    {
        const CompanyCertificationsTable t;
        return awaitTask(device->database()->select(t).orderBy({t.uploadedAt.desc(), t.id.desc()}).get());
    }
    // B's report of the sample intervention with B's branding row (without
    // its logo: the report prints the name in its place) and the registry's
    // name.
    QByteArray reportOfB(bool withLogo = true)
    {
        InterventionReportInput input = sampleReportInput(files);
        input.branding = brandingOfB();
        if (!withLogo && input.branding) {
            input.branding->logoPlaceholder.reset();
        }
        input.certifications.clear();
        input.companyName = QStringLiteral("ACME Disinfestazioni Registro");
        return awaitTask(buildInterventionReportPdf(input));
    }
    // The aspect ratio of the one logo B's report draws; 0 without one.
    double logoAspectOfB()
    {
        const QList<QSize> logo = imagesBeyond(reportOfB(), reportOfB(false));
        return logo.size() == 1 ? double(logo.first().width()) / logo.first().height() : 0;
    }

    QTemporaryDir files;
    QString documents = dir.filePath(QStringLiteral("a-documents"));
    QString documentsB = dir.filePath(QStringLiteral("b-documents"));
    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<CompanyBrandingRepositoryImpl> branding;
    std::shared_ptr<CompanyCertificationRepositoryImpl> certifications;
    std::unique_ptr<SyncDevice> device;
};

} // namespace

TEST_F(BrandingSyncTest, TheLogoAndTheLetterheadReachTheOtherDeviceAndItsReport)
{
    // A: a wide PNG logo with the texts.
    saveOnA({.displayName = QStringLiteral("Rossi Pest Control"), .address = QStringLiteral("Via Roma 1")},
            png(QSize(2400, 600), QColor(200, 40, 40)));
    const QString logoA = companyLogoLocalPath(documents, kCompany, QStringLiteral("jpg"));
    EXPECT_EQ(jpegSize(readFile(logoA)), QSize(1024, 256));
    const StoredObject first =
        storedObject(bucket::companyLogos, QStringLiteral("ACME/company-logos/logo.jpg"));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, "image/jpeg");
    EXPECT_EQ(first.bytes, readFile(logoA));
    const qint64 id = SyncId::forCompanySingleton(QStringLiteral("branding"), kCompany);
    const QJsonObject cloud = cloudRow(QStringLiteral("company_branding_settings"), id);
    EXPECT_EQ(cloud.value("logo_remote_path").toString(), QStringLiteral("ACME/company-logos/logo.jpg"));
    EXPECT_EQ(cloud.value("display_name").toString(), QStringLiteral("Rossi Pest Control"));

    // B: the row and the logo; its report draws the logo.
    syncB();
    std::optional<CompanyBrandingSetting> rowB = brandingOfB();
    ASSERT_TRUE(rowB && rowB->logoPlaceholder);
    EXPECT_EQ(*rowB->logoPlaceholder, companyLogoLocalPath(documentsB, kCompany, QStringLiteral("jpg")));
    EXPECT_EQ(readFile(*rowB->logoPlaceholder), first.bytes);
    EXPECT_NEAR(logoAspectOfB(), 4.0, 0.05);
    EXPECT_TRUE(pdftools::text(reportOfB(false)).contains(QStringLiteral("ROSSI PEST CONTROL")));

    // A picks another logo; B, which already shows one, fetches the new one
    // under the same name.
    clock.advanceSecs(60);
    saveOnA({.displayName = QStringLiteral("Rossi Pest Control"), .address = QStringLiteral("Via Roma 1")},
            png(QSize(500, 500), QColor(40, 160, 60)));
    syncB();
    rowB = brandingOfB();
    ASSERT_TRUE(rowB && rowB->logoPlaceholder);
    EXPECT_EQ(jpegSize(readFile(*rowB->logoPlaceholder)), QSize(500, 500));
    EXPECT_NEAR(logoAspectOfB(), 1.0, 0.05);

    // Another sync of an unchanged row fetches nothing again.
    const int downloadsBefore = loggedRequests("POST", "/functions/v1/vantoro-files");
    syncB();
    EXPECT_EQ(loggedRequests("POST", "/functions/v1/vantoro-files"), downloadsBefore);

    // A clears the display name without a new logo: null in the cloud and
    // on B, whose report prints the registry's name; the logo stays.
    clock.advanceSecs(60);
    const QByteArray logoBytes = readFile(logoA);
    saveOnA({.address = QStringLiteral("Via Roma 1")}, std::nullopt);
    EXPECT_EQ(readFile(logoA), logoBytes);
    EXPECT_TRUE(cloudRow(QStringLiteral("company_branding_settings"), id).value("display_name").isNull());
    syncB();
    rowB = brandingOfB();
    ASSERT_TRUE(rowB);
    EXPECT_EQ(rowB->displayName, std::nullopt);
    const QString report = pdftools::text(reportOfB(false));
    EXPECT_TRUE(report.contains(QStringLiteral("ACME DISINFESTAZIONI REGISTRO"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("ROSSI PEST CONTROL")));
    EXPECT_NEAR(logoAspectOfB(), 1.0, 0.05);
}

TEST_F(BrandingSyncTest, BadgesReachTheOtherDeviceNewestFirstWithTheirImagesAndGoWithTheirRows)
{
    const qint64 first = awaitTask(
        certifications->upload(png(QSize(300, 300), Qt::blue), kCompany, QStringLiteral("ISO 9001")));
    clock.advanceSecs(5);
    const qint64 second = awaitTask(
        certifications->upload(png(QSize(400, 300), Qt::green), kCompany, QStringLiteral("ISO 14001")));
    ASSERT_TRUE(sendQueuedFiles(*storage));
    ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));
    for (const qint64 id : {first, second}) {
        const QString object = QStringLiteral("ACME/company-certifications/cert_%1.jpg").arg(id);
        EXPECT_EQ(
            cloudRow(QStringLiteral("company_certifications"), id).value("remote_storage_path").toString(),
            object);
        const StoredObject stored = storedObject(bucket::companyCertifications, object);
        EXPECT_EQ(stored.status, 200);
        EXPECT_EQ(stored.contentType, "image/jpeg");
    }

    syncB();
    QList<CompanyCertification> badges = badgesOfB();
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(badges.at(0).id, second);
    EXPECT_EQ(badges.at(1).id, first);
    EXPECT_EQ(jpegSize(readFile(badges.at(0).imagePlaceholder)), QSize(400, 300));

    // A third badge whose image cannot reach the file store yet: B gets the
    // row without an image, then the image once it is stored.
    goOffline("/functions/v1/*");
    clock.advanceSecs(5);
    const qint64 third =
        awaitTask(certifications->upload(png(QSize(200, 200), Qt::red), kCompany, QStringLiteral("HACCP")));
    ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !storage->isProcessing(); }));
    awaitTask(device->runSync());
    ASSERT_TRUE(waitUntil([&] { return !device->fileQueue()->isProcessing(); }));
    badges = badgesOfB();
    ASSERT_EQ(badges.size(), 3);
    EXPECT_EQ(badges.at(0).id, third);
    EXPECT_EQ(badges.at(0).imagePlaceholder, QString());
    goOnline();
    ASSERT_TRUE(sendQueuedFiles(*storage));
    ASSERT_TRUE(sendQueuedFiles(*device->fileQueue()));
    badges = badgesOfB();
    ASSERT_EQ(badges.size(), 3);
    EXPECT_EQ(jpegSize(readFile(badges.at(0).imagePlaceholder)), QSize(200, 200));

    // A deletion removes the cloud row; an id without a local row sends
    // nothing.
    awaitTask(certifications->remove(first));
    ASSERT_TRUE(
        waitUntil([&] { return cloudRow(QStringLiteral("company_certifications"), first).isEmpty(); }));
    const int deletesBefore = loggedRequests("DELETE", "/rest/v1/company_certifications");
    awaitTask(certifications->remove(first));
    awaitTask(certifications->remove(424242));
    QTest::qWait(300);
    EXPECT_EQ(loggedRequests("DELETE", "/rest/v1/company_certifications"), deletesBefore);
    EXPECT_FALSE(cloudRow(QStringLiteral("company_certifications"), second).isEmpty());
}
