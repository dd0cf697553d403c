// The articles screen's view model: the sections built from the category
// rows and the articles' category names, the card texts (critical stock,
// quantities), and the actions (a drop, a new category, the deletions) over
// a local database with the backend out of reach.
#include "features/office/presentation/screens/articles_view_model.h"

#include "articles_world.h"
#include "core/database/tenant_write_guard.h"
#include "core/i18n/labels.h"
#include "core/i18n/language_providers.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

namespace {

// Checks the screen in two ways: buildArticleSections and articleCardTexts are called directly on
// tables of cases, while the fixture's tests run a whole ArticlesViewModel over a MasterDataWorld.
// Those tests write categories and articles first, build the screen, wait for its opening
// sections, act, and wait again, because the lists catch up with the database through the event
// loop. The text made by shown() is what these waits compare. The world also collects the snack
// bars and the uncaught errors, which tell a completed action from a refused one.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// Sets just what the grouping reads or the comparison prints; the other fields keep their
// defaults. The names go through fromUtf8 because some cases carry umlauts.
ArticleCatalogItem article(qint64 id, const char *name, const char *category)
{
    return {.id = id, .name = QString::fromUtf8(name), .category = QString::fromUtf8(category)};
}

ArticleCategoryRow category(qint64 id, const char *name)
{
    return {.id = id, .name = QString::fromUtf8(name)};
}

// "<name>#<id or ->: <article ids>" per section, for a readable comparison.
QStringList describe(const QList<ArticleSection> &sections)
{
    QStringList lines;
    // Both loops keep the order they are given, so comparing the lines checks the order of
    // sections and articles as well as their content.
    for (const ArticleSection &section : sections) {
        QStringList ids;
        for (const ArticleCatalogItem &item : section.articles) {
            ids.append(QString::number(item.id));
        }
        // A dash stands for a section without a category row, made from a name found on the
        // articles alone. An empty section still ends in a colon and a blank, as in "Schiume#3: ",
        // and the expected texts must keep that blank.
        lines.append(section.name + QLatin1Char('#') +
                     (section.categoryId ? QString::number(*section.categoryId) : QStringLiteral("-")) +
                     QStringLiteral(": ") + ids.join(QLatin1Char(',')));
    }
    return lines;
}

// In the second case no article matches a row, so both rows come first and stay empty. Article 10
// then opens "Köder", 11 opens "UV-Lampen", 12 joins the existing "Köder" and 13 opens "Schäume".
// The result is 10,12 in one section, and "UV-Lampen" stands before "Schäume" because the order is
// that of arrival, not of the alphabet.
TEST(ArticleSectionsTest, RowsInTheirOrderThenNamesWithoutRowInTheOrderOfTheirFirstArticle)
{
    const struct {
        const char *name;
        QList<ArticleCategoryRow> categories;
        QList<ArticleCatalogItem> articles;
        QStringList expected;
    } cases[] = {
        {"rows with their articles and an empty row",
         {category(1, "Insetticidi"), category(2, "Lampade UV"), category(3, "Schiume")},
         {article(10, "Esca", "Insetticidi"), article(11, "Gel", "Insetticidi"),
          article(12, "Lampada", "Lampade UV")},
         {"Insetticidi#1: 10,11", "Lampade UV#2: 12", "Schiume#3: "}},
        {"every article names a category of no row (written in another language)",
         {category(1, "Insetticidi"), category(2, "Altro")},
         {article(10, "Ameisenköder", "Köder"), article(11, "Fliegenlampe", "UV-Lampen"),
          article(12, "Schabengel", "Köder"), article(13, "Wespenschaum", "Schäume")},
         {"Insetticidi#1: ", "Altro#2: ", "Köder#-: 10,12", "UV-Lampen#-: 11", "Schäume#-: 13"}},
        {"names compare exactly: another letter case is another section",
         {category(1, "Esche")},
         {article(10, "Blocco", "esche"), article(11, "Pasta", "Esche")},
         {"Esche#1: 11", "esche#-: 10"}},
        {"no rows and no articles", {}, {}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(describe(buildArticleSections(c.categories, c.articles)), c.expected) << c.name;
    }
}

// Critical means strictly below the threshold: 10 of 10 is not critical, 9.5 of 10 is. A missing
// stock row is not read as a quantity of zero, which would be critical under a threshold of 10; it
// shows a dash and raises no alarm.
TEST(ArticleCardTextsTest, CriticalStockQuantitiesAndTheRegistrationLine)
{
    // The Italian catalogue matches the decimal commas written in the expected texts, such as "2,5
    // kg".
    const std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations(QStringLiteral("it"));
    const struct {
        const char *name;
        double threshold;
        std::optional<double> stock;
        // Shown with at most one decimal, and a tie rounds away from zero: 0.25 becomes "0,3",
        // where rounding to even would give "0,2". Whole numbers lose the decimal, so 2 is "2".
        double dose;
        const char *ingredient;
        bool critical;
        const char *stockText;
        const char *doseText;
        const char *ingredientText;
    } cases[] = {
        {"stock equal to the threshold", 10, 10, 2, "Cipermetrina", false, "10 kg", "2 kg", "Cipermetrina"},
        {"one unit below the threshold", 10, 9, 2.5, "", true, "9 kg", "2,5 kg", "-"},
        {"half a unit below the threshold", 10, 9.5, 0.25, "", true, "9,5 kg", "0,3 kg", "-"},
        {"no stock row", 10, std::nullopt, 0.25, "", false, "—", "0,3 kg", "-"},
        {"no stock row and no threshold", 0, std::nullopt, 1, "", false, "—", "1 kg", "-"},
    };
    for (const auto &c : cases) {
        const ArticleCatalogItem item{.id = 7,
                                      .code = QStringLiteral("ESC-01"),
                                      .name = QStringLiteral("Esca"),
                                      .registrationNumber = QStringLiteral("19876"),
                                      .activeIngredient = QString::fromUtf8(c.ingredient),
                                      .standardDose = c.dose,
                                      .unit = QStringLiteral("kg"),
                                      .criticalStockThreshold = c.threshold};
        // An absent optional here plays the article whose stock row does not exist, which is a
        // different case from a row holding zero.
        const std::optional<WarehouseStockItem> stock =
            c.stock ? std::optional(WarehouseStockItem{.articleCode = item.code, .quantityOnHand = *c.stock})
                    : std::nullopt;
        const QVariantMap card =
            articleCardTexts(*texts, ProductAuthorizationScheme::italianPmc, item, stock);
        EXPECT_EQ(card.value("critical").toBool(), c.critical) << c.name;
        EXPECT_EQ(card.value("stock").toString(), texts->articlesStock(QString::fromUtf8(c.stockText)))
            << c.name;
        // The dose message takes number and unit as separate arguments, unlike the stock message,
        // so the number is cut from the expected text at the blank: "2,5 kg" gives "2,5".
        EXPECT_EQ(card.value("dose").toString(),
                  texts->articlesStandardDose(QString::fromUtf8(c.doseText).section(' ', 0, 0),
                                              QStringLiteral("kg")))
            << c.name;
        EXPECT_EQ(card.value("ingredient").toString(), QString::fromUtf8(c.ingredientText)) << c.name;
        EXPECT_EQ(card.value("registration").toString(),
                  productAuthorizationLabel(*texts, ProductAuthorizationScheme::italianPmc, true) +
                      QStringLiteral(": 19876"))
            << c.name;
    }
}

// GoogleTest builds a new fixture for each test, so the world and its recorded messages start
// afresh. The screens are locals of the test bodies and therefore die before the world whose
// container and localizer they were given.
class ArticlesViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the test body runs, so that the screen is built with the device's languages
        // already set.
        world.container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
    }
    // The read-only switch is static and outlives the world. Resetting it here covers a test that
    // an ASSERT ends while the switch is on, which would otherwise make the following tests'
    // writes fail.
    void TearDown() override { TenantWriteGuard::setReadOnly(false); }

    // The sections as the screen shows them: "<name>: <card names>".
    QStringList shown(ArticlesViewModel &screen)
    {
        QStringList lines;
        TileListModel *sections = screen.sections();
        for (int i = 0; i < sections->count(); ++i) {
            // The casts are unchecked: they rely on sections() holding ArticleSectionTile and
            // cards() holding ArticleCardTile.
            auto *section = static_cast<ArticleSectionTile *>(sections->tileAt(i));
            QStringList names;
            for (int j = 0; j < section->cards()->count(); ++j) {
                names.append(static_cast<ArticleCardTile *>(section->cards()->tileAt(j))
                                 ->card()
                                 .value("name")
                                 .toString());
            }
            lines.append(section->name() + QStringLiteral(": ") + names.join(QLatin1Char(',')));
        }
        return lines;
    }
    // Returns the outcome so that callers can stop with ASSERT_TRUE, since later steps index into
    // the sections. When the wait runs out, the message prints what the screen shows instead.
    bool showsAfterAWhile(ArticlesViewModel &screen, const QStringList &expected)
    {
        const bool shows = MasterDataWorld::waitUntil([&] { return shown(screen) == expected; });
        EXPECT_TRUE(shows) << shown(screen).join(" | ").toStdString();
        return shows;
    }
    // Dereferences the result without a check, so the article must exist in the database; after a
    // deletion the tests ask articleByCode directly.
    qint64 idOf(const char *code) { return articleByCode(world, QString::fromLatin1(code))->id; }

    MasterDataWorld world{kNow};
};

// "Köder" is given to an article but never created as a category, so its section exists only as
// long as that article names it.
TEST_F(ArticlesViewModelTest, ADropMovesTheArticleAndAnnouncesItOnceWrittenAndTheNamelessSectionGoes)
{
    addCategories(world, {QStringLiteral("Esche"), QStringLiteral("Gel")});
    addArticle(world, {"ESC-01", "Esca", QStringLiteral("Esche")});
    addArticle(world, {"KOD-01", "Köder", QStringLiteral("Köder")});
    ArticlesViewModel screen(world.container, world.localizer);
    // The opening sections must be there before the drops are tried: an article that is not listed
    // is refused, so asking too early would give false for the wrong reason.
    ASSERT_TRUE(showsAfterAWhile(screen, {"Esche: Esca", "Gel: ", "Köder: Köder"}));

    // Its own section refuses it: nothing is written, nothing announced.
    EXPECT_FALSE(screen.acceptsDrop(idOf("ESC-01"), QStringLiteral("Esche")));
    EXPECT_TRUE(screen.acceptsDrop(idOf("ESC-01"), QStringLiteral("Gel")));
    EXPECT_FALSE(screen.acceptsDrop(123456, QStringLiteral("Gel"))) << "an article no longer listed";
    // Calls the drop although acceptsDrop has just said no, to show that dropArticle keeps the
    // rule by itself.
    screen.dropArticle(idOf("ESC-01"), QStringLiteral("Esche"));
    // Nothing is expected to happen, so there is no condition to wait for; the fixed pause runs
    // the event loop long enough for an unwanted message to appear.
    QTest::qWait(200);
    EXPECT_TRUE(world.snackBars.isEmpty());

    // The last article of a section without row leaves it: the section goes.
    screen.dropArticle(idOf("KOD-01"), QStringLiteral("Gel"));
    ASSERT_TRUE(showsAfterAWhile(screen, {"Esche: Esca", "Gel: Köder"}));
    EXPECT_EQ(articleByCode(world, QStringLiteral("KOD-01"))->category, QStringLiteral("Gel"));
    // Comparing the whole list proves there is exactly one message, and none left from the refused
    // drop above.
    EXPECT_EQ(world.snackBars, QStringList{world.localizer.catalogue().articlesMovedTo(
                                   QStringLiteral("Köder"), QStringLiteral("Gel"))});
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
}

TEST_F(ArticlesViewModelTest, ARefusedMoveIsNotAnnouncedAndReachesTheErrorHook)
{
    addCategories(world, {QStringLiteral("Esche"), QStringLiteral("Gel")});
    addArticle(world, {"ESC-01", "Esca", QStringLiteral("Esche")});
    ArticlesViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(showsAfterAWhile(screen, {"Esche: Esca", "Gel: "}));

    // Switched on after the set-up has written its rows, so that the drop is the write it stops.
    TenantWriteGuard::setReadOnly(true);
    screen.dropArticle(idOf("ESC-01"), QStringLiteral("Gel"));
    // The error marks the end of the attempt. Only after it does an empty list of snack bars mean
    // that the move was not announced.
    ASSERT_TRUE(MasterDataWorld::waitUntil([&] { return !world.uncaughtErrors.isEmpty(); }));
    TenantWriteGuard::setReadOnly(false);
    EXPECT_TRUE(world.snackBars.isEmpty());
    EXPECT_EQ(articleByCode(world, QStringLiteral("ESC-01"))->category, QStringLiteral("Esche"));
    // The article stays in its old section on the screen as well as in the database.
    EXPECT_EQ(shown(screen), QStringList({"Esche: Esca", "Gel: "}));
}

TEST_F(ArticlesViewModelTest, ANewCategoryNeedsANameThatIsNotBlankAndNotTaken)
{
    addCategories(world, {QStringLiteral("Esche")});
    ArticlesViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(showsAfterAWhile(screen, {"Esche: "}));

    // Empty, blank, taken, and taken once trimmed. None of these gives a signal to wait for, so
    // the later "Trappole" serves as the marker and the row count then shows that nothing else was
    // written.
    for (const char *ignored : {"", "   ", "Esche", "  Esche "}) {
        screen.createCategory(QString::fromUtf8(ignored));
    }
    screen.createCategory(QStringLiteral("  Trappole "));
    ASSERT_TRUE(showsAfterAWhile(screen, {"Esche: ", "Trappole: "}));
    EXPECT_EQ(categoryRows(world).size(), 2);
    EXPECT_TRUE(world.snackBars.isEmpty());
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
}

TEST_F(ArticlesViewModelTest, DeletionsTakeTheCategoryWithItsArticlesAndTheArticleAlone)
{
    addCategories(world, {QStringLiteral("Esche"), QStringLiteral("Gel")});
    for (const ArticleRow &article : {ArticleRow{"ESC-01", "Esca 1", QStringLiteral("Esche")},
                                      ArticleRow{"ESC-02", "Esca 2", QStringLiteral("Esche")},
                                      ArticleRow{"ESC-03", "Esca 3", QStringLiteral("Esche")},
                                      ArticleRow{"GEL-01", "Gel 1", QStringLiteral("Gel")}}) {
        addArticle(world, article);
    }
    ArticlesViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(showsAfterAWhile(screen, {"Esche: Esca 1,Esca 2,Esca 3", "Gel: Gel 1"}));
    const AppLocalizations &texts = world.localizer.catalogue();
    // The argument is the number of articles in the category: zero selects the text for an empty
    // one.
    EXPECT_EQ(screen.deleteCategoryMessage(3), texts.articlesDeleteCategoryWithItems(3));
    EXPECT_EQ(screen.deleteCategoryMessage(0), texts.articlesDeleteCategoryEmpty());
    EXPECT_EQ(screen.deleteArticleMessage(idOf("GEL-01")),
              texts.articlesDeleteArticleBody(QStringLiteral("Gel 1"), QStringLiteral("GEL-01")));

    // The wait above has fixed the order, so tile 0 is "Esche". Its id is read before the
    // deletion, and the tile is not touched afterwards because its section goes.
    auto *esche = static_cast<ArticleSectionTile *>(screen.sections()->tileAt(0));
    screen.deleteCategory(esche->categoryId());
    ASSERT_TRUE(showsAfterAWhile(screen, {"Gel: Gel 1"}));
    screen.deleteArticle(idOf("GEL-01"));
    ASSERT_TRUE(showsAfterAWhile(screen, {"Gel: "}));
    // Deleting the last article leaves "Gel" on the screen, since that category has a row of its
    // own; only the article's row is gone.
    EXPECT_FALSE(articleByCode(world, QStringLiteral("GEL-01")));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
}

TEST_F(ArticlesViewModelTest, AValueArrivingKeepsTheTilesOfTheSectionsAndCardsThatStay)
{
    addCategories(world, {QStringLiteral("Esche"), QStringLiteral("Gel")});
    addArticle(world, {"ESC-01", "Esca", QStringLiteral("Esche")});
    addArticle(world, {"GEL-01", "Gel blatte", QStringLiteral("Gel")});
    ArticlesViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(showsAfterAWhile(screen, {"Esche: Esca", "Gel: Gel blatte"}));
    auto *esche = static_cast<ArticleSectionTile *>(screen.sections()->tileAt(0));
    QObject *escaCard = esche->cards()->tileAt(0);
    int resets = 0;
    // A reset would make the views rebuild their delegates, so both models are watched: the list
    // of sections and the cards of the section that grows.
    QObject::connect(esche->cards(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(screen.sections(), &QAbstractItemModel::modelReset, [&] { ++resets; });

    // A stock of 2 lies under the default threshold of 10, so this card must turn critical once
    // its quantity arrives.
    addArticle(world, {"ESC-00", "Altra esca", QStringLiteral("Esche"), 2});
    ASSERT_TRUE(showsAfterAWhile(screen, {"Esche: Altra esca,Esca", "Gel: Gel blatte"}));
    EXPECT_EQ(screen.sections()->tileAt(0), esche);
    // The new card takes place 0 and pushes the old one to 1; the same pointer there shows that
    // the tile was moved along and not built again.
    EXPECT_EQ(esche->cards()->tileAt(1), escaCard);
    // The stock row arrives after the article, into the same card.
    EXPECT_TRUE(MasterDataWorld::waitUntil([&] {
        return static_cast<ArticleCardTile *>(esche->cards()->tileAt(0))->card().value("critical").toBool();
    }));
    // Checked last, so that the count covers the stock update as well as the new card.
    EXPECT_EQ(resets, 0);
}

} // namespace
