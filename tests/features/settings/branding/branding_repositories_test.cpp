// The branding and certification repositories over an office device whose
// cloud is out of reach: the singleton row and its columns, the logo file
// (a JPEG within 1,024 pixels, replaced whole) and its one queued upload, a
// save without a logo leaving file and queue alone, the refusal while the
// company is read-only before anything is written, and the badges' order,
// files, objects and deletions.
#include "branding_world.h"

#include "core/cloud/local_file_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/sync_id.h"

#include <QImageReader>

namespace {

// QImageReader takes the size and the format from the encoded bytes, so no pixels are decoded.
// Bytes that hold no picture give an invalid QSize and an empty format, which then differs from
// whatever a test expects.
QSize imageSize(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format) {
        *format = reader.format();
    }
    return reader.size();
}

BrandingTexts allTexts()
{
    // Each text is filled in, so a test that resets two of them can tell a column that was cleared
    // from one that was kept.
    return {.displayName = QStringLiteral("Disinfestazioni Rossi"),
            .address = QStringLiteral("Via Roma 1, Milano"),
            .vatNumber = QStringLiteral("IT01234567890"),
            .phone = QStringLiteral("+39 02 123456"),
            .email = QStringLiteral("info@rossi.example"),
            .website = QStringLiteral("rossi.example"),
            .footerNote = QStringLiteral("Servizio attivo 24 ore su 24")};
}

class BrandingRepositoriesTest : public ::testing::Test {
protected:
    // The extension is fixed to "jpg" although imageBytes encodes PNG by default: the stored name
    // does not follow the format of the bytes handed to save().
    QString logoPath() const
    {
        return companyLogoLocalPath(world.documents(), BrandingWorld::kCompany, QStringLiteral("jpg"));
    }

    BrandingWorld world;
};

} // namespace

TEST_F(BrandingRepositoriesTest, TheFirstSaveStoresTheRowTheTextsAndTheLogoAsAJpegWithItsUpload)
{
    // The longer side shrinks to 1,024 and the other follows in proportion: 3000 x 1500 becomes
    // 1024 x 512, since 1500 * 1024 / 3000 is 512. Both the size and the change from PNG to JPEG
    // are read back from the stored file below.
    awaitTask(world.branding()->save(BrandingWorld::kCompany, allTexts(),
                                     imageBytes(QSize(3000, 1500), QColor(20, 80, 160))));

    const std::optional<CompanyBrandingSetting> row = world.brandingRow();
    ASSERT_TRUE(row);
    // The id can be computed from the singleton's name and the company code. Devices that have not
    // yet seen each other's row therefore agree on it.
    EXPECT_EQ(row->id, SyncId::forCompanySingleton(QStringLiteral("branding"), BrandingWorld::kCompany));
    EXPECT_EQ(row->displayName, QStringLiteral("Disinfestazioni Rossi"));
    EXPECT_EQ(row->footerNote, QStringLiteral("Servizio attivo 24 ore su 24"));
    EXPECT_EQ(row->logoPlaceholder, logoPath());
    EXPECT_TRUE(logoPath().endsWith(QStringLiteral("/company_logo/ACME.jpg"))) << logoPath().toStdString();

    QByteArray format;
    EXPECT_EQ(imageSize(fileBytes(logoPath()), &format), QSize(1024, 512));
    EXPECT_EQ(format, "jpeg");

    const QList<PendingUpload> uploads = world.uploads();
    // An assertion and not an expectation, because first() below needs a list that is not empty.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().bucketId, QStringLiteral("company-logos"));
    // The two names are built differently: the local file carries the company code (ACME.jpg),
    // while the cloud object has the fixed name logo.jpg in a folder named after the company.
    EXPECT_EQ(uploads.first().remotePath, QStringLiteral("ACME/company-logos/logo.jpg"));
    EXPECT_EQ(uploads.first().contentType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(uploads.first().localFilePath, logoPath());
}

TEST_F(BrandingRepositoriesTest, SavingWithoutALogoKeepsFileAndQueueAndClearsEmptiedTexts)
{
    awaitTask(
        world.branding()->save(BrandingWorld::kCompany, allTexts(), imageBytes(QSize(400, 200), Qt::red)));
    // The stored JPEG is the baseline here, not the PNG passed in, since save() converts the
    // picture.
    const QByteArray logo = fileBytes(logoPath());
    const QStringList queued = world.queuedTransfers();
    // Without this step the second save could leave updatedAt untouched and the check against
    // clock.now() would still pass.
    world.clock.advanceSecs(90);

    BrandingTexts cleared = allTexts();
    // A text that is not set means "clear the column". That is unlike the logo, where std::nullopt
    // means "keep what is there".
    cleared.displayName.reset();
    cleared.website.reset();
    awaitTask(world.branding()->save(BrandingWorld::kCompany, cleared, std::nullopt));

    const std::optional<CompanyBrandingSetting> row = world.brandingRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->displayName, std::nullopt);
    EXPECT_EQ(row->website, std::nullopt);
    EXPECT_EQ(row->address, QStringLiteral("Via Roma 1, Milano"));
    EXPECT_EQ(row->logoPlaceholder, logoPath());
    EXPECT_EQ(row->updatedAt, world.clock.now());
    EXPECT_EQ(fileBytes(logoPath()), logo);
    // queuedTransfers() leaves out status and retry count, so a queue pass running in the
    // background cannot upset this comparison.
    EXPECT_EQ(world.queuedTransfers(), queued);
}

TEST_F(BrandingRepositoriesTest, ANewLogoReplacesTheOldOneUnderTheSameNameAndIsSentAgain)
{
    // Each save starts a queue pass, which fails against the unreachable
    // cloud; the test reads the queue once that pass is over.
    const auto sendFailed = [&] {
        // qWaitFor keeps the event loop running, which lets the pass go on while the test waits.
        // Asking for exactly one row also proves that a second save reuses the queue entry and
        // adds none. On a timeout the result is false.
        return QTest::qWaitFor([&] {
            const QList<PendingUpload> rows = world.uploads();
            return rows.size() == 1 && rows.first().status == PendingUploadStatus::failed;
        });
    };
    awaitTask(
        world.branding()->save(BrandingWorld::kCompany, allTexts(), imageBytes(QSize(400, 200), Qt::red)));
    ASSERT_TRUE(sendFailed());
    // The old logo ran out of attempts: the queue would never send it again.
    PendingUploadsCompanion exhausted;
    // Only retryCount is set on the companion, as the update is meant to change that column and
    // leave the rest of the queued row alone.
    exhausted.retryCount = SupabaseStorageService::kMaxAttempts;
    awaitTask(
        world.database()->update(exhausted, PendingUploadsTable().id.equals(world.uploads().first().id)));

    // Bytes that do not decode are stored as they are, under the same name.
    const QByteArray notAnImage = QByteArrayLiteral("not an image at all");
    // Other bytes than the first logo's are needed here, or the file check below could not tell a
    // replacement from a file left alone.
    awaitTask(world.branding()->save(BrandingWorld::kCompany, allTexts(), notAnImage));

    EXPECT_EQ(fileBytes(logoPath()), notAnImage);
    EXPECT_EQ(world.brandingRow()->logoPlaceholder, logoPath());
    // No scratch file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(logoPath()).absolutePath()).entryList(QDir::Files), QStringList{"ACME.jpg"});
    // The one row was queued again with fresh attempts, and the new file was
    // tried.
    ASSERT_TRUE(sendFailed());
    const QList<PendingUpload> uploads = world.uploads();
    // The count stood at kMaxAttempts before the second save, so a lower value can only come from
    // a reset. It need not be zero, because the failed pass just awaited may have counted already.
    EXPECT_LT(uploads.first().retryCount, SupabaseStorageService::kMaxAttempts);
    EXPECT_EQ(uploads.first().localFilePath, logoPath());
}

TEST_F(BrandingRepositoriesTest, WhileTheCompanyIsReadOnlyASaveIsRefusedBeforeAnythingIsWritten)
{
    awaitTask(
        world.branding()->save(BrandingWorld::kCompany, allTexts(), imageBytes(QSize(400, 200), Qt::red)));
    // Row, file and queue are captured while writing is still allowed; after the two refusals all
    // three must compare equal to these copies.
    const std::optional<CompanyBrandingSetting> before = world.brandingRow();
    const QByteArray logo = fileBytes(logoPath());
    const QStringList queued = world.queuedTransfers();

    // The guard is static and so shared by the whole process. It has to be lifted again; the
    // destructor of BrandingWorld does so too if the test ends early.
    TenantWriteGuard::setReadOnly(true);
    // One round brings a new logo and one brings none, so the refusal is shown for both paths. The
    // texts passed are empty: a save that got through would clear the columns, and the comparison
    // of the rows would show it.
    for (const std::optional<QByteArray> &newLogo :
         {std::optional<QByteArray>(imageBytes(QSize(300, 300), Qt::green)), std::optional<QByteArray>()}) {
        EXPECT_THROW(awaitTask(world.branding()->save(BrandingWorld::kCompany, {}, newLogo)),
                     ReadOnlyTenantException);
    }
    TenantWriteGuard::setReadOnly(false);

    EXPECT_EQ(world.brandingRow(), before);
    EXPECT_EQ(fileBytes(logoPath()), logo);
    EXPECT_EQ(world.queuedTransfers(), queued);
}

TEST_F(BrandingRepositoriesTest, BadgesListNewestFirstWithTheirFilesAndObjects)
{
    // Both uploads use the same clock value unless the clock moves by itself, as the test does not
    // advance it between them. The expected order must hold even so.
    const qint64 first = awaitTask(world.certifications()->upload(
        imageBytes(QSize(2000, 2000), Qt::blue), BrandingWorld::kCompany, QStringLiteral("ISO 9001")));
    const qint64 second = awaitTask(world.certifications()->upload(
        imageBytes(QSize(300, 300), Qt::green), BrandingWorld::kCompany, QStringLiteral("ISO 14001")));

    const QList<CompanyCertification> badges =
        firstEmission(world.certifications()->watchAll(BrandingWorld::kCompany));
    ASSERT_EQ(badges.size(), 2);
    // The ids returned by upload() identify the badges, so the check does not depend on how ids
    // are chosen or on their size.
    EXPECT_EQ(badges.at(0).id, second);
    EXPECT_EQ(badges.at(1).id, first);
    EXPECT_EQ(badges.at(1).title, QStringLiteral("ISO 9001"));

    // The file is named after the badge's id, so its path can be worked out only once upload() has
    // returned.
    const QString firstImage = certificationLocalPath(world.documents(), first, QStringLiteral("jpg"));
    EXPECT_EQ(badges.at(1).imagePlaceholder, firstImage);
    // A square of 2000 shrinks to 1024 on both sides, the same limit as for the logo.
    EXPECT_EQ(imageSize(fileBytes(firstImage)), QSize(1024, 1024));

    // uploads() is sorted by ascending queue id, so the objects come in the order of the uploads,
    // the reverse of the badge list above.
    QStringList objects;
    for (const PendingUpload &upload : world.uploads()) {
        EXPECT_EQ(upload.bucketId, QStringLiteral("company-certifications"));
        EXPECT_EQ(upload.contentType, QStringLiteral("image/jpeg"));
        objects.append(upload.remotePath);
    }
    EXPECT_EQ(objects, (QStringList{QStringLiteral("ACME/company-certifications/cert_%1.jpg").arg(first),
                                    QStringLiteral("ACME/company-certifications/cert_%1.jpg").arg(second)}));
}

TEST_F(BrandingRepositoriesTest, DeletingABadgeRemovesItsRowAndQueuesOnlyAKnownIdForTheCloud)
{
    const qint64 id = awaitTask(world.certifications()->upload(
        imageBytes(QSize(100, 100), Qt::blue), BrandingWorld::kCompany, QStringLiteral("ISO")));
    // The path is read before the deletion, because the row that holds it is gone afterwards and
    // the last check still needs it.
    const QString image = world.badges().first().imagePlaceholder;

    // Offline: the known id's deletion waits in the queue; an unknown one
    // queues nothing.
    awaitTask(world.certifications()->remove(id + 1));
    EXPECT_TRUE(BrandingWorld::waitUntil([&] { return world.deletions().isEmpty(); }, 300));
    awaitTask(world.certifications()->remove(id));
    EXPECT_TRUE(world.badges().isEmpty());
    // The queue entry is polled for and not expected at once, so the test does not rely on it
    // being there the moment remove() is done.
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return world.deletions().size() == 1; }));
    // The cloud deletion is addressed by the same id that the local row had.
    EXPECT_EQ(world.deletions().first().remoteRecordId, id);
    EXPECT_EQ(world.deletions().first().targetTableName, QStringLiteral("company_certifications"));
    // The image file stays.
    EXPECT_TRUE(QFile::exists(image));
}
