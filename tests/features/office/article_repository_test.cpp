// ArticleRepositoryImpl: stored defaults, the stock row beside each article,
// the photo (its names, its file and its upload, and nothing of either when
// the article is refused), updates, category moves and deletion.
#include "features/office/data/repositories/article_repository_impl.h"
#include "features/office/domain/entities/default_article_category_names.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "office_repository_fixture.h"
#include "support/fake_clock.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

using namespace office_testing;

namespace {

// The photo is encoded as PNG in memory, so a stored JPEG can only come from a conversion inside
// the repository. The width and height let a test choose whether scaling shows.
QByteArray pngPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Repository under test on top of the shared database, cloud and storage. The clock is not passed
// to the repository, yet the file names expected below carry its milliseconds, so it has to exist
// before a photo is stored.
class ArticleRepositoryTest : public OfficeRepositoryTest {
protected:
    // Registration number, active ingredient and photo are left unset, so a plain request shows
    // what create fills in by itself. The name follows the code: E1 gives "Esca E1", which lets a
    // test tell rows apart by name.
    ArticleRepository::CreateRequest request(const QString &code)
    {
        return {.companyCode = kCompany,
                .code = code,
                .name = QStringLiteral("Esca ") + code,
                .category = QStringLiteral("Rodenticidi"),
                .unit = QStringLiteral("kg"),
                .standardDose = 0.25,
                .criticalStockThreshold = 10,
                .targetActivityType = TechnicianActivityType::derattizzazione};
    }
    // The lookup is by code alone, without the company, and expects a single row, so a test that
    // uses it keeps one article per code.
    ArticleCatalogItem article(const QString &code)
    {
        const ArticleCatalogItemsTable t;
        return awaitTask(database->select(t).where(t.code.equals(code)).getSingle());
    }
    // Bare file names without the folder. QDir gives an empty list for a folder that does not
    // exist, so "no photo" holds whether or not the folder was ever created.
    QStringList documentFiles() { return QDir(documents).entryList(QDir::Files); }

    // The trailing 123 milliseconds would be lost if file names were built from whole seconds, and
    // the exact names expected below would then not match.
    FakeClock clock{QDateTime::fromMSecsSinceEpoch(1767225600123)};
    // Member initialisers run during construction, before SetUp, so database, cloud and storage
    // have to be ready once the base constructor ends.
    std::shared_ptr<ArticleRepositoryImpl> articles =
        std::make_shared<ArticleRepositoryImpl>(database, cloud, storage);
};

} // namespace

// Creating an article writes two rows, the article and its stock, and both have to reach the
// cloud. The doubles compared here, 0.25 and 12.5, are exact in binary, so plain equality is
// enough.
TEST_F(ArticleRepositoryTest, CreateStoresDefaultsAndAStockRowThatAnExistingOneOverrides)
{
    awaitTask(articles->create(request(QStringLiteral("E1"))));
    const ArticleCatalogItem created = article(QStringLiteral("E1"));
    // The two omitted texts get different defaults: "N/A" for the registration number, an empty
    // string for the active ingredient.
    EXPECT_EQ(created.registrationNumber, QStringLiteral("N/A"));
    EXPECT_EQ(created.activeIngredient, QString());
    EXPECT_EQ(created.companyCode, kCompany);
    EXPECT_EQ(created.standardDose, 0.25);
    EXPECT_EQ(created.targetActivityType, TechnicianActivityType::derattizzazione);
    EXPECT_EQ(created.photoPlaceholder, QStringLiteral("assets/mock/no_photo.png"))
        << "no photo, the placeholder";
    const QList<WarehouseStockItem> stock = rows<WarehouseStockItemsTable>();
    ASSERT_EQ(stock.size(), 1);
    EXPECT_EQ(stock.first().articleName, QStringLiteral("Esca E1"));
    EXPECT_EQ(stock.first().unit, QStringLiteral("kg"));
    EXPECT_EQ(stock.first().quantityOnHand, 0);
    EXPECT_TRUE(queuedPush(QStringLiteral("article_catalog_items"), created.id));
    EXPECT_TRUE(queuedPush(QStringLiteral("warehouse_stock_items"), stock.first().id));

    // A stock row of the code from before (an article deleted and created
    // again elsewhere) keeps its quantity and names.
    WarehouseStockItemsCompanion::InsertOptions kept;
    kept.companyCode = kCompany;
    kept.quantityOnHand = 12.5;
    // Inserted before the article exists. Its name and quantity differ from what a new stock row
    // would get ("Esca E2" and 0), so an overwrite by create would show.
    awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
        QStringLiteral("E2"), QStringLiteral("Vecchio"), QStringLiteral("pz"), kept)));
    ArticleRepository::CreateRequest second = request(QStringLiteral("E2"));
    second.registrationNumber = QStringLiteral("PMC 123");
    second.activeIngredient = QStringLiteral("Brodifacoum");
    awaitTask(articles->create(second));
    EXPECT_EQ(article(QStringLiteral("E2")).registrationNumber, QStringLiteral("PMC 123"));
    EXPECT_EQ(article(QStringLiteral("E2")).activeIngredient, QStringLiteral("Brodifacoum"));
    // The stock of E1 was inserted first and that of E2 second, so the last row is the one to
    // check.
    const WarehouseStockItem stockE2 = rows<WarehouseStockItemsTable>().last();
    EXPECT_EQ(stockE2.quantityOnHand, 12.5);
    EXPECT_EQ(stockE2.articleName, QStringLiteral("Vecchio"));
}

// One create call has to produce three things that agree: the path in the article row, the file on
// disk and the queued upload pointing at that file.
TEST_F(ArticleRepositoryTest, APhotoIsAJpegUnderSanitisedNamesWithItsUploadQueued)
{
    // The code holds a space and a slash. Each becomes an underscore in file names (A_B_1), while
    // the article row keeps the code as given. An unreplaced slash would name a subfolder.
    ArticleRepository::CreateRequest withPhoto = request(QStringLiteral("A B/1"));
    // Twice the expected width and height: 2048 x 1024 is stored as 1024 x 512, which keeps the
    // 2:1 shape.
    withPhoto.photoBytes = pngPhoto(2048, 1024);
    awaitTask(articles->create(withPhoto));

    const QString localPath = documents + QStringLiteral("/art_A_B_1_1767225600123.jpg");
    EXPECT_EQ(article(QStringLiteral("A B/1")).photoPlaceholder, localPath);
    EXPECT_EQ(documentFiles(), QStringList{"art_A_B_1_1767225600123.jpg"});
    const QImage stored(localPath);
    EXPECT_EQ(stored.size(), QSize(1024, 512));
    QFile file(localPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // FF D8 is the start marker of a JPEG. The size check above cannot prove the format, since
    // QImage can also load a PNG that is named .jpg.
    EXPECT_TRUE(file.read(2).startsWith("\xFF\xD8")) << "a JPEG whatever was given";

    const QList<PendingUpload> uploads = rows<PendingUploadsTable>();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().bucketId, QStringLiteral("article-photos"));
    // Unlike the local name, the remote one holds no time, so a later photo of the same article
    // goes to the same object.
    EXPECT_EQ(uploads.first().remotePath, QStringLiteral("ACME/article-photos/A_B_1.jpg"));
    EXPECT_EQ(uploads.first().localFilePath, localPath);
    EXPECT_EQ(uploads.first().contentType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(uploads.first().companyCode, kCompany);
}

// The code E1 is already taken, so the insert fails with SqlError. The first article has no photo,
// which means a file or upload found afterwards could only come from the refused call.
TEST_F(ArticleRepositoryTest, ARefusedArticleLeavesNoPhotoAndNoUpload)
{
    awaitTask(articles->create(request(QStringLiteral("E1"))));
    ArticleRepository::CreateRequest duplicate = request(QStringLiteral("E1"));
    // A name of its own, so that a duplicate written over the first article or its stock row would
    // be noticed by the name checks at the end.
    duplicate.name = QStringLiteral("Doppione");
    duplicate.photoBytes = pngPhoto(64, 64);

    EXPECT_THROW(awaitTask(articles->create(duplicate)), SqlError);

    EXPECT_TRUE(documentFiles().isEmpty());
    EXPECT_TRUE(rows<PendingUploadsTable>().isEmpty());
    EXPECT_EQ(rows<ArticleCatalogItemsTable>().size(), 1);
    EXPECT_EQ(article(QStringLiteral("E1")).name, QStringLiteral("Esca E1"));
    EXPECT_EQ(rows<WarehouseStockItemsTable>().first().articleName, QStringLiteral("Esca E1"));
}

TEST_F(ArticleRepositoryTest, APhotoThatCannotBeWrittenFailsTheCallAfterTheArticleIsSaved)
{
    // A file where the documents folder should be: no photo can be written.
    QFile blocker(documents);
    // Opening for writing creates an empty regular file at the folder's path, and no folder can be
    // made or entered there.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ArticleRepository::CreateRequest withPhoto = request(QStringLiteral("E1"));
    withPhoto.photoBytes = pngPhoto(32, 32);

    EXPECT_THROW(awaitTask(articles->create(withPhoto)), ArticlePhotoNotSavedException);

    // The article, its stock row and its queued push survive the exception, and the article shows
    // the placeholder instead of a path to a missing file. A caller must not answer this exception
    // by calling create again, because the code is now taken and the second call would end in
    // SqlError.
    EXPECT_EQ(article(QStringLiteral("E1")).photoPlaceholder, QStringLiteral("assets/mock/no_photo.png"));
    EXPECT_EQ(rows<WarehouseStockItemsTable>().size(), 1);
    EXPECT_TRUE(rows<PendingUploadsTable>().isEmpty());
    EXPECT_TRUE(queuedPush(QStringLiteral("article_catalog_items"), article(QStringLiteral("E1")).id));
}

// One UpdateRequest is used three times: without a photo, with a photo, and with an id that has no
// row.
TEST_F(ArticleRepositoryTest, UpdateWritesTheValuesRenamesTheStockAndReplacesThePhoto)
{
    ArticleRepository::CreateRequest withPhoto = request(QStringLiteral("E1"));
    withPhoto.photoBytes = pngPhoto(32, 32);
    awaitTask(articles->create(withPhoto));
    const ArticleCatalogItem created = article(QStringLiteral("E1"));
    const QString firstPhoto = created.photoPlaceholder;

    // Without a photo the stored one stays.
    ArticleRepository::UpdateRequest update{.id = created.id,
                                            .name = QStringLiteral("Esca forte"),
                                            .category = QStringLiteral("Esche"),
                                            .unit = QStringLiteral("g"),
                                            .registrationNumber = QStringLiteral("PMC 9"),
                                            .activeIngredient = QStringLiteral("Difenacoum"),
                                            .standardDose = 30,
                                            .criticalStockThreshold = 500};
    // Two unset fields act differently here: no photoBytes keeps the stored photo, but no
    // targetActivityType clears the activity that the article had.
    awaitTask(articles->update(update));
    ArticleCatalogItem updated = article(QStringLiteral("E1"));
    EXPECT_EQ(updated.name, QStringLiteral("Esca forte"));
    EXPECT_EQ(updated.category, QStringLiteral("Esche"));
    EXPECT_EQ(updated.registrationNumber, QStringLiteral("PMC 9"));
    EXPECT_EQ(updated.standardDose, 30);
    EXPECT_EQ(updated.targetActivityType, std::nullopt) << "none clears the activity";
    EXPECT_EQ(updated.photoPlaceholder, firstPhoto);
    // Update overwrites the name and unit of the stock row, whereas create leaves an existing
    // stock row as it is.
    const WarehouseStockItem stock = rows<WarehouseStockItemsTable>().first();
    EXPECT_EQ(stock.articleName, QStringLiteral("Esca forte"));
    EXPECT_EQ(stock.unit, QStringLiteral("g"));

    // A new photo is a new file; the upload of the same object is queued again.
    clock.advanceMs(5000);
    // The clock has moved by 5000 ms, from 1767225600123 to 1767225605123, so the new file gets a
    // name different from the first one.
    update.photoBytes.emplace(pngPhoto(16, 16));
    awaitTask(articles->update(update));
    updated = article(QStringLiteral("E1"));
    EXPECT_EQ(updated.photoPlaceholder, documents + QStringLiteral("/art_E1_1767225605123.jpg"));
    EXPECT_TRUE(QFile::exists(updated.photoPlaceholder));
    const QList<PendingUpload> uploads = rows<PendingUploadsTable>();
    // Still one upload, not two: the pending row for this object now points at the new file, so
    // the older photo is not sent after it.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().localFilePath, updated.photoPlaceholder);

    // An id without a row is an error, not an update that silently changes nothing.
    update.id = 987654;
    EXPECT_THROW(awaitTask(articles->update(update)), SqlError);
}

TEST_F(ArticleRepositoryTest, CategoryMoveAndDeletion)
{
    awaitTask(articles->create(request(QStringLiteral("E1"))));
    awaitTask(articles->create(request(QStringLiteral("E2"))));
    ArticleCatalogItem e1 = article(QStringLiteral("E1"));

    awaitTask(articles->updateCategory(e1.id, QStringLiteral("Senza categoria")));
    ArticleCatalogItem moved = article(QStringLiteral("E1"));
    EXPECT_EQ(moved.category, QStringLiteral("Senza categoria"));
    // The old copy takes over the new category and the whole rows are compared, so a change to
    // another column would make them differ.
    e1.category = moved.category;
    EXPECT_EQ(moved, e1) << "nothing else changes";

    awaitTask(database->insert(
        WarehouseMovementsCompanion::insert(kCompany, QStringLiteral("E1"), 3, QStringLiteral("Carico: x"))));
    // E1 was created first, so its stock row is the first one. The id has to be read before the
    // removal, since the queued deletion is looked up by it afterwards.
    const qint64 stockId = rows<WarehouseStockItemsTable>().first().id;
    awaitTask(articles->remove(e1.id));
    // The removal takes the article and its stock row together and leaves both rows of E2 alone.
    EXPECT_EQ(rows<ArticleCatalogItemsTable>().size(), 1);
    EXPECT_EQ(rows<WarehouseStockItemsTable>().size(), 1);
    EXPECT_EQ(rows<WarehouseStockItemsTable>().first().articleCode, QStringLiteral("E2"));
    EXPECT_EQ(rows<WarehouseMovementsTable>().size(), 1) << "movements stay as history";
    EXPECT_TRUE(deletionQueued(QStringLiteral("article_catalog_items"), e1.id));
    EXPECT_TRUE(deletionQueued(QStringLiteral("warehouse_stock_items"), stockId));
}

// The list is compared in order, so reordering the names fails the test as much as renaming one.
TEST(DefaultArticleCategoryNamesTest, SixNamesOfTheGivenCatalogueInSeedingOrder)
{
    EXPECT_EQ(defaultArticleCategoryNames(*localizationsFor(QStringLiteral("it"))),
              (QStringList{"Insetticidi", "Lampade UV", "Larvicidi", "Piastre Trappole a Cattura Multipla",
                           "Schiumogeni", "Altro"}));
    // A second language shows that the names come from the localisations passed in and are not
    // fixed texts.
    EXPECT_EQ(defaultArticleCategoryNames(*localizationsFor(QStringLiteral("en"))).first(),
              QStringLiteral("Insecticides"));
}
