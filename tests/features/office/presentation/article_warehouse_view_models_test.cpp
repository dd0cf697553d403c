// The article categories list, the authorisation scheme of the company's
// country, the article form's opening values, photo and save, and the
// warehouse page's movements and stock table. Writes go to a local
// database; the backend is out of reach.
#include "features/office/presentation/screens/warehouse_view_model.h"
#include "features/office/presentation/widgets/article_form_view_model.h"
#include "features/office/presentation/widgets/article_numbers.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/i18n/language_providers.h"
#include "core/interventions/intervention_providers.h"
#include "core/utils/document_files.h"
#include "core/utils/image_limits.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "master_data_world.h"
#include "support/fake_file_picker.h"
#include "support/snack_bar_recorder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <cmath>
#include <functional>

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// PNG bytes in memory, whatever file name a test gives them. The buffer writes straight into the
// byte array and has to be open before the image is saved to it.
QByteArray pngPhoto()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Expected names come from the language's own catalogue, so a changed translation does not break
// the tests.
QStringList defaultNamesIn(const char *language)
{
    return defaultArticleCategoryNames(*lookupAppLocalizations(QString::fromLatin1(language)));
}

// The fixture holds one world per test. The helpers write and read its database directly, so a
// test can compare what a view model shows with what was really stored.
class ArticleViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives each test an Italian device before anything is listened to; the category test puts
        // another language in its place.
        world.container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
    }

    // The categories list, followed until it holds the given count of rows.
    QList<ArticleCategoryRow> categoriesOnceThereAre(qsizetype count)
    {
        // The caller must hold a subscription to the categories. While there is no value the list
        // reads as empty, so a count of 0 would be met at once even during loading. If the wait
        // runs out, the last rows seen are returned along with the failure.
        QList<ArticleCategoryRow> rows;
        EXPECT_TRUE(MasterDataWorld::waitUntil([&] {
            const auto value = world.container.read(articleCategoriesProvider);
            rows = value.hasValue() ? value.value() : QList<ArticleCategoryRow>();
            return rows.size() == count;
        }));
        return rows;
    }
    static QStringList namesOf(const QList<ArticleCategoryRow> &rows)
    {
        QStringList names;
        for (const ArticleCategoryRow &row : rows) {
            names.append(row.name);
        }
        return names;
    }
    ArticleCatalogItem addArticle(const QString &code, const QString &name, double threshold,
                                  const QString &category = QStringLiteral("Esche"))
    {
        // Goes through the repository, which also leaves a stock row behind that setStock can
        // change. The category is stored as plain text and needs no row of its own. The article is
        // read back so that the caller gets its generated id too.
        awaitTask(world.container.read(articleRepositoryProvider)
                      ->create({.companyCode = MasterDataWorld::kCompany,
                                .code = code,
                                .name = name,
                                .category = category,
                                .unit = QStringLiteral("kg"),
                                .standardDose = 0.5,
                                .criticalStockThreshold = threshold}));
        return article(code);
    }
    ArticleCatalogItem article(const QString &code)
    {
        const ArticleCatalogItemsTable t;
        return awaitTask(world.database()
                             ->select(t)
                             .where(t.companyCode.equals(MasterDataWorld::kCompany) && t.code.equals(code))
                             .getSingle());
    }
    void setStock(const QString &code, double quantity)
    {
        // Sets the quantity outright and records no movement. It changes an existing row only, so
        // for an article without a stock row it does nothing.
        const WarehouseStockItemsTable t;
        WarehouseStockItemsCompanion values;
        values.quantityOnHand = quantity;
        awaitTask(world.database()->update(values, t.articleCode.equals(code)));
    }
    std::optional<WarehouseStockItem> stock(const QString &code)
    {
        // Empty when the article has no stock row, which is a different result from a row holding
        // 0.
        const WarehouseStockItemsTable t;
        return awaitTask(world.database()->select(t).where(t.articleCode.equals(code)).getSingleOrNull());
    }
    QList<WarehouseMovement> movements(const QString &code)
    {
        // Reads the table anew at each call, so a count taken before a submit can be compared with
        // one taken after it.
        const WarehouseMovementsTable t;
        return awaitTask(world.database()->select(t).where(t.articleCode.equals(code)).get());
    }
    // Saves and waits until the form asks to close.
    static bool saved(ArticleFormViewModel &form)
    {
        // The spy has to exist before save is called, or a signal sent during that call would be
        // missed. A save that keeps the form open makes this return false once the wait runs out.
        QSignalSpy closed(&form, &ArticleFormViewModel::closeRequested);
        form.save();
        return MasterDataWorld::waitUntil([&] { return !closed.isEmpty(); });
    }

    // Declared before the picker, so it is built first and destroyed last.
    MasterDataWorld world{kNow};
    FakeFilePicker picker;
};

} // namespace

TEST(ArticleNumbersTest, DecimalTextsQuantitiesAndFieldTexts)
{
    struct Case {
        const char *text;
        std::optional<double> value;
    };
    // A comma counts as the decimal point, so 2,5 gives 2.5, while 2,5,1 has two of them and is
    // refused. Blanks around the number are dropped. 1e999 exceeds the range of a double and is
    // refused rather than taken as infinity, and hexadecimal is not read. An empty optional means
    // no number.
    const QList<Case> cases{
        {"2,5", 2.5}, {" 2.5 ", 2.5}, {"-3", -3.0},     {"1e3", 1000.0},   {".5", 0.5},
        {"abc", {}},  {"NaN", {}},    {"Infinity", {}}, {"-Infinity", {}}, {"1e999", {}},
        {"", {}},     {"2,5,1", {}},  {"0x10", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseFiniteDecimal(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    // Quantities take the language's decimal separator, never a grouping.
    const struct {
        // A whole number shows no decimals, anything else exactly one, rounded: 2.46 becomes 2,5.
        // -0.04 is not whole, so it keeps its decimal, and as it rounds to zero it loses its
        // minus: 0,0. 1250.5 shows that thousands are not grouped.
        double quantity;
        const char *language;
        const char *text;
    } quantities[] = {
        {3.0, "de", "3"},     {2.5, "en", "2.5"},   {180.5, "de", "180,5"},   {2.46, "it", "2,5"},
        {-2.5, "fr", "-2,5"}, {-0.04, "de", "0,0"}, {1250.5, "it", "1250,5"}, {1250.0, "en", "1250"},
        {0.5, "pl", "0,5"},   {0.5, "ro", "0,5"},
    };
    for (const auto &q : quantities) {
        EXPECT_EQ(quantityText(q.quantity, QLatin1String(q.language)), QLatin1String(q.text))
            << q.quantity << " " << q.language;
    }
    // The text for an input field differs from the one for display: it uses a point in whatever
    // language and keeps .0 on whole numbers. parseFiniteDecimal reads it back.
    EXPECT_EQ(numberFieldText(30.0), QStringLiteral("30.0"));
    EXPECT_EQ(numberFieldText(500.0), QStringLiteral("500.0"));
    EXPECT_EQ(numberFieldText(0.25), QStringLiteral("0.25"));
}

TEST(ProductAuthorizationSchemeTest, SchemeOfTheCountry)
{
    struct Case {
        std::optional<QString> code;
        ProductAuthorizationScheme scheme;
    };
    // A missing country falls back to the Italian scheme. Codes are trimmed and compared without
    // regard to case, as the second spelling of Italy and the lower-case gr show. NO is listed
    // because Norway is outside the EU yet gets its biocide scheme, whereas CH and GB get the
    // generic one.
    const QList<Case> cases{
        {std::nullopt, ProductAuthorizationScheme::italianPmc},
        {QString(), ProductAuthorizationScheme::italianPmc},
        {QStringLiteral(" it "), ProductAuthorizationScheme::italianPmc},
        {QStringLiteral("gr"), ProductAuthorizationScheme::euBiocide},
        {QStringLiteral("NO"), ProductAuthorizationScheme::euBiocide},
        {QStringLiteral("DE"), ProductAuthorizationScheme::euBiocide},
        {QStringLiteral("US"), ProductAuthorizationScheme::usEpa},
        {QStringLiteral("CH"), ProductAuthorizationScheme::generic},
        {QStringLiteral("GB"), ProductAuthorizationScheme::generic},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(productAuthorizationSchemeForCountry(c.code), c.scheme)
            << c.code.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST_F(ArticleViewsTest, TheSchemeFollowsTheAttendanceSettingsRow)
{
    // Held for the whole test, so that the scheme can follow a change of the settings row.
    auto subscription = world.container.listen(companyAttendanceSettingsProvider, [](const auto &) {});
    EXPECT_EQ(world.container.read(productAuthorizationSchemeProvider),
              ProductAuthorizationScheme::italianPmc)
        << "no settings row";
    // The row is written after the first check on purpose: the same provider must move from the
    // fallback to the scheme of the stored country.
    CompanyAttendanceSettingsCompanion::InsertOptions options;
    options.companyCode = MasterDataWorld::kCompany;
    options.holidayCountryCode = QStringLiteral("US");
    awaitTask(world.database()->insert(CompanyAttendanceSettingsCompanion::insert(options)));
    // Polled, since the change reaches the provider through the database some time after the
    // insert has finished.
    EXPECT_TRUE(MasterDataWorld::waitUntil([&] {
        return world.container.read(productAuthorizationSchemeProvider) == ProductAuthorizationScheme::usEpa;
    }));
}

TEST_F(ArticleViewsTest, CategoriesAreSeededInTheEffectiveLanguageAndKeptAfterAChange)
{
    // Must come before the listen below, because following the list for the first time is what
    // seeds it. It replaces the Italian locale from SetUp.
    world.container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("de-DE")});
    auto subscription = world.container.listen(articleCategoriesProvider, [](const auto &) {});
    EXPECT_EQ(namesOf(categoriesOnceThereAre(6)), defaultNamesIn("de"));
    world.container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("fr-FR")});
    // Nothing is expected to happen, so there is no event to wait for. The pause gives a second
    // seeding the time to show; without it the old rows could pass the check too early.
    QTest::qWait(200);
    EXPECT_EQ(namesOf(categoriesOnceThereAre(6)), defaultNamesIn("de"));
}

TEST_F(ArticleViewsTest, TheFormOpensSavesAndParsesAsTheTableSays)
{
    // The categories are loaded before the first form is built, so that each form opens with a
    // complete list to choose from.
    auto subscription = world.container.listen(articleCategoriesProvider, [](const auto &) {});
    const QStringList defaults = namesOf(categoriesOnceThereAre(6));
    const QString noPhoto = QStringLiteral("assets/mock/no_photo.png");
    const ArticleCatalogItem stored =
        addArticle(QStringLiteral("OLD"), QStringLiteral("Esca"), 20, QStringLiteral("Vecchia categoria"));

    // One form per case: opened on the existing article or empty, changed by edit, saved, then
    // handed to check together with the stored article. A case without an edit function saves the
    // form just as it opened.
    struct Case {
        const char *name;
        std::optional<ArticleCatalogItem> existing;
        std::function<void(ArticleFormViewModel &)> edit;
        // The article read back by its code.
        QString code;
        std::function<void(const ArticleFormViewModel &, const ArticleCatalogItem &)> check;
    };
    const QList<Case> cases{
        {"every field as it opens",
         std::nullopt,
         {},
         QString(),
         [&](const ArticleFormViewModel &form, const ArticleCatalogItem &a) {
             // The opening threshold is the field text for 500, so saving it untouched must store
             // 500 again.
             EXPECT_EQ(form.threshold(), QStringLiteral("500.0"));
             EXPECT_EQ(form.categoryEntries(), defaults);
             EXPECT_EQ(a.name, QString());
             EXPECT_EQ(a.registrationNumber, QString());
             EXPECT_EQ(a.activeIngredient, QString());
             // An untouched dose is stored as 0 and an untouched unit as pz.
             EXPECT_EQ(a.standardDose, 0.0);
             EXPECT_EQ(a.unit, QStringLiteral("pz"));
             EXPECT_EQ(a.criticalStockThreshold, 500.0);
             EXPECT_EQ(a.category, defaults.first());
             EXPECT_EQ(a.targetActivityType, std::nullopt);
             EXPECT_EQ(a.photoPlaceholder, noPhoto);
         }},
        {"a decimal comma, trimmed texts and an activity", std::nullopt,
         [](ArticleFormViewModel &form) {
             // The blanks are part of the test: the article is read back as C1, which only works
             // if the code was trimmed before it was stored.
             form.setCode(QStringLiteral(" C1 "));
             form.setName(QStringLiteral(" Gel "));
             form.setRegistrationNumber(QStringLiteral(" 123 "));
             form.setActiveIngredient(QStringLiteral(" Fipronil "));
             form.setDose(QStringLiteral("2,5"));
             form.setThreshold(QStringLiteral("12.5"));
             // An index into the entries of the form. A new article has no extra entry in front,
             // so 2 is the third default category.
             form.chooseCategory(2);
             form.chooseActivity(2);
         },
         QStringLiteral("C1"),
         [&](const ArticleFormViewModel &, const ArticleCatalogItem &a) {
             EXPECT_EQ(a.name, QStringLiteral("Gel"));
             EXPECT_EQ(a.registrationNumber, QStringLiteral("123"));
             EXPECT_EQ(a.activeIngredient, QStringLiteral("Fipronil"));
             EXPECT_EQ(a.standardDose, 2.5);
             EXPECT_EQ(a.criticalStockThreshold, 12.5);
             EXPECT_EQ(a.category, defaults.at(2));
             EXPECT_EQ(a.targetActivityType, TechnicianActivityType::adulticida);
         }},
        {"letters give 0 and 500", std::nullopt,
         [](ArticleFormViewModel &form) {
             form.setCode(QStringLiteral("C2"));
             form.setDose(QStringLiteral("tanto"));
             form.setThreshold(QStringLiteral("molti"));
         },
         QStringLiteral("C2"),
         [](const ArticleFormViewModel &, const ArticleCatalogItem &a) {
             // A text that is no number does not stop the save. Each field takes its own fallback,
             // 0 for the dose and 500 for the threshold.
             EXPECT_EQ(a.standardDose, 0.0);
             EXPECT_EQ(a.criticalStockThreshold, 500.0);
         }},
        {"not-a-number and infinite give 0 and 500, a unit of blanks pz", std::nullopt,
         [](ArticleFormViewModel &form) {
             form.setCode(QStringLiteral("C3"));
             // Texts that a number parser might accept. They have to end in the same fallbacks as
             // letters do, so that no infinite or undefined value gets into the stock comparison.
             form.setDose(QStringLiteral("NaN"));
             form.setThreshold(QStringLiteral("Infinity"));
             form.setUnit(QStringLiteral("   "));
         },
         QStringLiteral("C3"),
         [](const ArticleFormViewModel &, const ArticleCatalogItem &a) {
             EXPECT_EQ(a.standardDose, 0.0);
             EXPECT_EQ(a.criticalStockThreshold, 500.0);
             EXPECT_EQ(a.unit, QStringLiteral("pz"));
         }},
        {"editing: the code stays, a category without a row is listed first", stored,
         [](ArticleFormViewModel &form) {
             // An existing article keeps its code, so this call must have no effect; the check
             // looks for OLD in the form as well as in the database.
             form.setCode(QStringLiteral("NEW"));
             form.setName(QStringLiteral(" Esca nuova "));
             // The article's own category has no row and is put in front of the defaults. Index 0
             // is therefore Vecchia categoria and index 1 the first default, one place further on
             // than for a new article.
             form.chooseCategory(1);
         },
         QStringLiteral("OLD"),
         [&](const ArticleFormViewModel &form, const ArticleCatalogItem &a) {
             EXPECT_EQ(form.code(), QStringLiteral("OLD"));
             EXPECT_EQ(form.dose(), QStringLiteral("0.5"));
             EXPECT_EQ(form.threshold(), QStringLiteral("20.0"));
             // The same id shows that the row was updated and no second article was added.
             EXPECT_EQ(a.id, stored.id);
             EXPECT_EQ(a.name, QStringLiteral("Esca nuova"));
             EXPECT_EQ(a.category, defaults.first());
             // Fields the edit did not touch keep their stored values and do not fall back to pz,
             // 0 and 500.
             EXPECT_EQ(a.unit, QStringLiteral("kg"));
             EXPECT_EQ(a.standardDose, 0.5);
             EXPECT_EQ(a.criticalStockThreshold, 20.0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArticleFormViewModel form(world.container, world.localizer, c.existing);
        if (c.existing) {
            // Checked before the edit, as it describes the list the form opens with.
            EXPECT_EQ(form.categoryEntries(), QStringList{c.existing->category} + defaults);
        }
        if (c.edit) {
            c.edit(form);
        }
        // Fatal on failure, because the check after it would look for an article that may not have
        // been written.
        ASSERT_TRUE(saved(form));
        c.check(form, article(c.code));
    }
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ArticleViewsTest, APickedPhotoShowsItsNameAndSavingQueuesItsUpload)
{
    auto subscription = world.container.listen(articleCategoriesProvider, [](const auto &) {});
    // Called for its wait only: the forms below need the categories to be loaded.
    categoriesOnceThereAre(6);
    struct Case {
        const char *fileName;
        const char *code;
        const char *extension;
    };
    // The extension comes from the file name and not from the bytes, which are PNG in each case.
    // No dot gives jpg, capitals are lowered, and with several dots the part after the last one
    // counts, so a.b.Jpeg gives jpeg.
    const QList<Case> cases{{"foto", "P1", "jpg"}, {"FOTO.PNG", "P2", "png"}, {"a.b.Jpeg", "P3", "jpeg"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        // The answer carries the bytes itself, so no file needs to exist under that path.
        picker.answers.append(PickedFile{world.dir.filePath(QString::fromLatin1(c.fileName)), pngPhoto()});
        ArticleFormViewModel form(world.container, world.localizer, std::nullopt);
        form.pickPhoto();
        // The pick finishes later than the call, so the photo may be read only after this wait.
        ASSERT_TRUE(MasterDataWorld::waitUntil([&] { return form.hasPhoto(); }));
        EXPECT_EQ(form.photo()->extension, QString::fromLatin1(c.extension));
        EXPECT_EQ(form.fileSelectedText(),
                  world.localizer.catalogue().articleFormFileSelected(QString::fromLatin1(c.fileName)));
        // The limit is passed along with the request, so the picker can refuse a file by its size
        // before loading it.
        EXPECT_EQ(picker.requests.last().maxBytes, kMaxImageBytes);
        form.setCode(QString::fromLatin1(c.code));
        ASSERT_TRUE(saved(form));
        const ArticleCatalogItem stored = article(QString::fromLatin1(c.code));
        // The stored file ends in .jpg even for the picks named PNG and Jpeg, and the article
        // refers to it by its local path.
        EXPECT_TRUE(stored.photoPlaceholder.endsWith(QStringLiteral(".jpg")))
            << stored.photoPlaceholder.toStdString();
        EXPECT_TRUE(QFile::exists(stored.photoPlaceholder));
        const PendingUploadsTable uploads;
        // Saving only queues the upload. The queue entry has to name the very file the article
        // points to and the bucket for article photos.
        EXPECT_TRUE(awaitTask(world.database()
                                  ->select(uploads)
                                  .where(uploads.localFilePath.equals(stored.photoPlaceholder) &&
                                         uploads.bucketId.equals(QStringLiteral("article-photos")))
                                  .getSingleOrNull())
                        .has_value());
    }

    // A cancel keeps the photo; a file above the image limit is refused
    // before it is read, and the photo stays as it was.
    ArticleFormViewModel form(world.container, world.localizer, std::nullopt);
    // A first photo has to be in place, so that the cancel and the refusal below have something to
    // keep.
    picker.answers.append(PickedFile{world.dir.filePath(QStringLiteral("prima.jpg")), pngPhoto()});
    form.pickPhoto();
    ASSERT_TRUE(MasterDataWorld::waitUntil([&] { return form.hasPhoto(); }));
    picker.answers.append(FakeFilePicker::Cancel{});
    form.pickPhoto();
    // hasPhoto is already true from the first pick and says nothing about the second, so the end
    // of the picking is awaited instead.
    ASSERT_TRUE(MasterDataWorld::waitUntil([&] { return !form.picking(); }));
    EXPECT_EQ(form.photo()->fileName, QStringLiteral("prima.jpg"));

    const QString huge = world.dir.filePath(QStringLiteral("enorme.jpg"));
    {
        // Resizing gives the file its length, one byte over the limit, without the test writing
        // any content. The inner scope closes it before it is picked.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxImageBytes + 1));
    }
    // Queued as a path, not as bytes, so that the size of the real file is what counts.
    picker.answers.append(huge);
    form.pickPhoto();
    // The refusal arrives as an uncaught error of the world, so here the error list is expected to
    // fill, unlike in the other form tests.
    ASSERT_TRUE(
        MasterDataWorld::waitUntil([&] { return !form.picking() && !world.uncaughtErrors.isEmpty(); }));
    EXPECT_EQ(form.photo()->fileName, QStringLiteral("prima.jpg"));
}

// A code the company already uses keeps the form open and says so; a photo
// that cannot be stored after the article was written says so and closes
// the form (the article stands; editing it again retries the photo).
TEST_F(ArticleViewsTest, ASaveThatFailsSaysWhatHappened)
{
    addArticle(QStringLiteral("E1"), QStringLiteral("Esca E1"), 5);
    const AppLocalizations &texts = world.localizer.catalogue();
    {
        // The inner scope ends this recorder together with its form, so the second half starts
        // with an empty list of messages.
        SnackBarRecorder snackBars;
        ArticleFormViewModel form(world.container, world.localizer, std::nullopt);
        QSignalSpy closed(&form, &ArticleFormViewModel::closeRequested);
        // With the blanks trimmed this is the code of the existing article. The message checked
        // below names it without them.
        form.setCode(QStringLiteral(" E1 "));
        form.setName(QStringLiteral("Doppione"));
        form.save();
        ASSERT_TRUE(MasterDataWorld::waitUntil([&] { return !snackBars.texts.isEmpty(); }));
        EXPECT_EQ(snackBars.texts, QStringList{texts.articleFormCodeInUse(QStringLiteral("E1"))});
        // The form has to be usable again after the refusal, so that the user can change the code
        // and save once more.
        EXPECT_FALSE(form.busy());
        // A close signal that must not come cannot be waited for, so a short pause gives a late
        // one the chance to show.
        QTest::qWait(50);
        EXPECT_TRUE(closed.isEmpty());
        EXPECT_EQ(article(QStringLiteral("E1")).name, QStringLiteral("Esca E1"));
    }

    // A folder where the photo's file would go: it cannot be written.
    const QString photoPath =
        QDir(applicationDocumentsDir())
            .filePath(QStringLiteral("art_E2_%1.jpg").arg(Clock::instance().now().toMSecsSinceEpoch()));
    // A folder with something in it can be neither opened as a file nor simply replaced by one.
    // The path contains the clock's milliseconds, so it matches the one used by the save only
    // while the clock still gives the same time.
    ASSERT_TRUE(QDir().mkpath(photoPath + QStringLiteral("/blocked")));
    picker.answers.append(PickedFile{world.dir.filePath(QStringLiteral("foto.jpg")), pngPhoto()});
    SnackBarRecorder snackBars;
    ArticleFormViewModel form(world.container, world.localizer, std::nullopt);
    form.pickPhoto();
    ASSERT_TRUE(MasterDataWorld::waitUntil([&] { return form.hasPhoto(); }));
    form.setCode(QStringLiteral("E2"));
    form.setName(QStringLiteral("Esca E2"));
    // The form asks to close although the photo failed, since the article is already written by
    // then.
    ASSERT_TRUE(saved(form));
    ASSERT_EQ(snackBars.texts.size(), 1);
    // The message ends with a reason that the test does not predict. Filling in an empty one and
    // trimming leaves the fixed beginning to compare with.
    EXPECT_TRUE(snackBars.texts.first().startsWith(texts.articleFormPhotoNotSaved(QString()).trimmed()))
        << snackBars.texts.first().toStdString();
    EXPECT_EQ(article(QStringLiteral("E2")).name, QStringLiteral("Esca E2"));
    // The failed write is reported by the form's message and must not turn up as an uncaught error
    // as well.
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST_F(ArticleViewsTest, TheWarehouseRecordsValidMovementsAndOrdersTheStockTable)
{
    const ArticleCatalogItem bait = addArticle(QStringLiteral("E1"), QStringLiteral("esca ratti"), 5);
    addArticle(QStringLiteral("E2"), QStringLiteral("Gel blatte"), 5);
    addArticle(QStringLiteral("E3"), QStringLiteral("Colla"), 5);
    addArticle(QStringLiteral("E4"), QStringLiteral("bromadiolone"), 5);
    addArticle(QStringLiteral("NS"), QStringLiteral("Senza stock"), 5);
    // All thresholds are 5, so E4 with 4.5 and E2 with 1 are critical, while E3 with exactly 5 is
    // not. The critical pair sorts as bromadiolone, gel blatte; the rest as colla, esca ratti,
    // senza stock. With capitals sorted first, Gel would come before bromadiolone and esca ratti
    // would be last.
    setStock(QStringLiteral("E1"), 10);
    setStock(QStringLiteral("E2"), 1);
    setStock(QStringLiteral("E3"), 5);
    setStock(QStringLiteral("E4"), 4.5);
    const WarehouseStockItemsTable stockTable;
    // Creating the article left a stock row, which is removed here to get an article without one.
    awaitTask(world.database()->deleteWhere(stockTable, stockTable.articleCode.equals(QStringLiteral("NS"))));

    WarehouseViewModel page(world.container, world.localizer);
    // The table and the stock items arrive separately, and the movements below need both.
    ASSERT_TRUE(MasterDataWorld::waitUntil([&] {
        return page.listState() == QLatin1String("list") && page.stockRows()->list().size() == 5 &&
               page.stockItems()->hasValue();
    }));
    QStringList order;
    QStringList quantities;
    // An exclamation mark stands for critical, so one comparison covers both the order and the
    // marking.
    for (const QVariant &row : page.stockRows()->list()) {
        order.append(row.toMap().value("code").toString() +
                     (row.toMap().value("critical").toBool() ? QStringLiteral("!") : QString()));
        quantities.append(row.toMap().value("quantityText").toString());
    }
    // Critical first (below the threshold, not at it), then by name in lower
    // case; no stock row is never critical.
    EXPECT_EQ(order, (QStringList{"E4!", "E2!", "E3", "E1", "NS"}));
    // Same rounding as in the table of quantities above, in Italian. The missing stock row shows
    // as a dash and not as 0, which would mean an empty shelf.
    EXPECT_EQ(quantities, (QStringList{"4,5 kg", "1 kg", "5 kg", "10 kg", "—"}));

    const AppLocalizations &texts = world.localizer.catalogue();
    // Direction 0 is a load and 1 a discharge. The quantity is typed without a sign; the sign of
    // the expected movement comes from the direction.
    struct Case {
        const char *name;
        QString code;
        int direction;
        QString quantity;
        QString reason;
        // The stock after the movement (none: no stock row), and the movement
        // written (none: nothing written).
        std::optional<double> stockAfter;
        std::optional<double> movement;
        QString storedReason;
    };
    const QString check = texts.warehouseCheckInput();
    // The cases run in this order on one database. E1 starts at 10, the load makes it 12.5 and the
    // discharge brings it back to 10, which the refused entries must leave as it is. Moving or
    // adding a case for E1 changes the expected stock of those after it.
    const QList<Case> cases{
        {"load of 2,5", "E1", 0, "2,5", " Fornitura ", 12.5, 2.5, "Carico: Fornitura"},
        {"discharge of 2.5", "E1", 1, "2.5", "Uso interno", 10.0, -2.5, "Scarico: Uso interno"},
        {"zero", "E1", 0, "0", "x", 10.0, {}, {}},
        {"negative", "E1", 0, "-1", "x", 10.0, {}, {}},
        {"letters", "E1", 0, "due", "x", 10.0, {}, {}},
        {"not a number", "E1", 0, "NaN", "x", 10.0, {}, {}},
        {"infinite", "E1", 1, "Infinity", "x", 10.0, {}, {}},
        {"a reason of blanks", "E1", 0, "1", "   ", 10.0, {}, {}},
        {"no stock row: the movement only", "NS", 0, "3", "Arrivo", {}, 3.0, "Carico: Arrivo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype movementsBefore = movements(c.code).size();
        // Emptied so that the list afterwards holds just the messages of this submit.
        world.snackBars.clear();
        // Every input is set anew, because a refused case leaves its selection and texts in the
        // form for the next one.
        page.selectArticle(c.code);
        ASSERT_TRUE(page.hasSelection());
        page.setDirection(c.direction);
        page.setQuantity(c.quantity);
        page.setReason(c.reason);
        page.submit();
        if (c.movement) {
            // A valid movement is written asynchronously, so the result may be read only when the
            // submit is over.
            ASSERT_TRUE(MasterDataWorld::waitUntil([&] { return !page.submitting(); }));
            EXPECT_EQ(world.snackBars, QStringList{texts.warehouseMovementRecorded(article(c.code).name)});
            EXPECT_FALSE(page.hasSelection());
            EXPECT_EQ(page.quantity(), QString());
            EXPECT_EQ(page.reason(), QString());
            EXPECT_EQ(page.direction(), 0);
            const QList<WarehouseMovement> written = movements(c.code);
            // Fatal on a wrong count, since the last entry is read next.
            ASSERT_EQ(written.size(), movementsBefore + 1);
            EXPECT_EQ(written.last().quantity, *c.movement);
            // The stored reason is the direction's word, a colon and the trimmed text: a load with
            // Fornitura becomes Carico: Fornitura.
            EXPECT_EQ(written.last().reason, c.storedReason);
        } else {
            // Checked without waiting: bad input is refused within the submit call itself, before
            // any write is started.
            EXPECT_EQ(world.snackBars, QStringList{check});
            EXPECT_TRUE(page.hasSelection()) << "the form keeps its input";
            EXPECT_FALSE(page.submitting());
            EXPECT_EQ(movements(c.code).size(), movementsBefore);
        }
        const std::optional<WarehouseStockItem> row = stock(c.code);
        // For NS the movement is recorded, yet no stock row may appear because of it.
        EXPECT_EQ(row.has_value(), c.stockAfter.has_value());
        if (row && c.stockAfter) {
            EXPECT_DOUBLE_EQ(row->quantityOnHand, *c.stockAfter);
        }
    }

    // The preview of a selected article, and an article code that no article
    // carries any more.
    page.selectArticle(QStringLiteral("E4"));
    // Each entry becomes label=value with a mark if critical. E4 has 4.5 in stock against a
    // threshold of 5, so only that entry is marked, and the registration number it was created
    // without shows as N/A.
    QStringList preview;
    for (const QVariant &item : page.previewItems()) {
        preview.append(item.toMap().value("label").toString() + QStringLiteral("=") +
                       item.toMap().value("value").toString() +
                       (item.toMap().value("critical").toBool() ? QStringLiteral("!") : QString()));
    }
    EXPECT_EQ(preview, (QStringList{texts.warehouseCode() + "=E4", texts.articleFormCategory() + "=Esche",
                                    QStringLiteral("PMC=N/A"), texts.articleFormStandardDose() + "=0,5 kg",
                                    texts.warehouseCurrentStock() + "=4,5 kg!"}));
    EXPECT_EQ(page.quantityLabel(), texts.warehouseQuantityWithUnit(QStringLiteral("kg")));
    // Selecting a code without an article is ignored: the earlier selection stays and is not
    // cleared.
    page.selectArticle(QStringLiteral("GONE"));
    EXPECT_EQ(page.selectedCode(), QStringLiteral("E4"));
    EXPECT_EQ(bait.code, QStringLiteral("E1"));
}
