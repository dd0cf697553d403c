// The article categories against the backend stand-in: the seeding of the
// default names, create and delete with what each sends, and two devices of
// one company that both seed before their first pull.
#include "core/cloud/cloud_sync_fixture.h"
#include "features/office/data/repositories/article_category_repository_impl.h"
#include "features/office/data/repositories/article_repository_impl.h"
#include "features/office/domain/entities/default_article_category_names.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include <functional>

using namespace cloud_sync_testing;

namespace {

// The paths without a query, as the request log is compared with them. Calls that filter append
// their own "?company_code=...".
const std::string kCategoriesPath = "/rest/v1/article_categories";
const std::string kArticlesPath = "/rest/v1/article_catalog_items";

// The order of the list matters: the tests expect the seeded rows, sorted by id, to follow it.
QStringList defaultNamesIn(const char *language)
{
    return defaultArticleCategoryNames(*lookupAppLocalizations(QString::fromLatin1(language)));
}

class ArticleCategorySyncTest : public CloudSyncFixture {
protected:
    // The log is cleared last, after the sign-in, so that requests made while preparing are not
    // counted by a test.
    void prepare() override
    {
        CloudSyncFixture::prepare();
        categories = std::make_shared<ArticleCategoryRepositoryImpl>(database, service);
        signInOffice();
        forgetRequests();
    }

    // The seeding wrote rows too: count only what follows.
    void forgetRequests() { api().send("DELETE", "/__control/requests", {}, {}, false); }

    // The company's categories here, by id.
    static QList<ArticleCategoryRow> categoriesOf(AppDatabase &db, const QString &company = kCompany)
    {
        // Sorted by id, so rows created one after the other on one device come back in that order;
        // the expected names in the cases rely on it. The database is a parameter because the
        // second test reads two of them.
        const ArticleCategoriesTable t;
        auto query = db.select(t);
        query.where(t.companyCode.equals(company)).orderBy({t.id.asc()});
        return awaitTask(query.get());
    }
    // Keeps the order of the rows, so a comparison covers their sequence as well as their names.
    static QStringList namesOf(const QList<ArticleCategoryRow> &rows)
    {
        QStringList names;
        for (const ArticleCategoryRow &row : rows) {
            names.append(row.name);
        }
        return names;
    }
    // Looks at the category pushes alone, in the queue of the database given, so each device of
    // the second test can be asked separately.
    QList<PendingPush> queuedCategoryPushes(AppDatabase &db)
    {
        const PendingPushesTable t;
        return awaitTask(db.select(t).where(t.targetTableName.equals(QStringLiteral("article_categories"))).get());
    }
    // The requests of a method to a path, in the order the stand-in saw them.
    QStringList requestsTo(const std::string &method)
    {
        // One entry per request, repeats included: three deleted articles give the same path three
        // times, which is how the delete case counts them.
        QStringList paths;
        for (const QJsonValue &entry : api().requestLog()) {
            const QJsonObject request = entry.toObject();
            if (request.value("method").toString().toStdString() == method) {
                paths.append(request.value("path").toString());
            }
        }
        return paths;
    }
    // Waits until the upserts into the categories reached the stand-in and the
    // push queue is empty; false after the time-out.
    bool waitForCategoryUpserts(int count)
    {
        // The count is a lower bound, so callers compare the exact number afterwards. With a count
        // of 0 the first condition holds at once and the wait is for the two queues to drain,
        // which gives an unwanted push the time to show up in the log.
        return waitUntil([&] {
            return loggedRequests("POST", kCategoriesPath) >= count && queuedPushes().isEmpty() &&
                   queuedDeletions().isEmpty();
        });
    }
    // Writes straight into the local database and not through a repository. The code also serves
    // as the name, and a stock row with the same company and code goes with the article, so that
    // the delete case can show that stock survives. Returns the article's id, not that of the
    // stock row.
    qint64 addArticle(const QString &company, const QString &code, const QString &category)
    {
        ArticleCatalogItemsCompanion::InsertOptions options;
        options.companyCode = company;
        options.category = category;
        const qint64 id = awaitTask(database->insert(ArticleCatalogItemsCompanion::insert(code, code, options)));
        WarehouseStockItemsCompanion::InsertOptions stock;
        stock.companyCode = company;
        awaitTask(database->insert(WarehouseStockItemsCompanion::insert(code, code, QStringLiteral("pz"), stock)));
        return id;
    }

    std::shared_ptr<ArticleCategoryRepositoryImpl> categories;
};

} // namespace

// A table of cases run against one signed-in device. Each case sets up its rows, acts, and is then
// compared on three counts: the local names in order, the number of category upserts, and the
// deletions sent to the cloud.
TEST_F(ArticleCategorySyncTest, SeedingCreateAndDeleteLocallyAndInTheCloud)
{
    const QStringList italian = defaultNamesIn("it");
    const QStringList german = defaultNamesIn("de");
    // The cases wait for six rows and tell the seeding language by the names, so both conditions
    // must hold or they would prove nothing.
    ASSERT_EQ(italian.size(), 6);
    ASSERT_NE(italian, german);

    // `before` is the set-up, whose requests are dropped; `act` is the step that is measured.
    // `names` are the categories expected locally afterwards, in id order, including those from
    // the set-up. `before` and `check` may be empty and are then skipped.
    struct Case {
        const char *name;
        std::function<void()> before;
        std::function<void()> act;
        QStringList names;
        int upserts;
        // The cloud deletions, sorted.
        QStringList deletions;
        std::function<void()> check;
    };
    // Watching a company that has no categories starts the seeding. The stream is held in a
    // variable until the six rows are there, then dropped on return.
    const auto watchAndWait = [&](const QStringList &defaults) {
        auto stream = categories->watchAll(kCompany, defaults);
        ASSERT_TRUE(waitUntil([&] { return categoriesOf(*database).size() == 6; }));
    };
    // Filled by a case's set-up and read by its later steps. The lambdas capture them by
    // reference, because the list of cases is built before the first one runs and the ids do not
    // exist yet.
    qint64 categoryId = 0;
    qint64 otherCompanyArticle = 0;
    qint64 movedArticle = 0;
    const QList<Case> cases{
        {"the six defaults in the language given, in their order, each pushed once", {},
         [&] { watchAndWait(german); }, german, 6, {}, {}},
        {"nothing is seeded while the company has a category",
         [&] { awaitTask(categories->create(kCompany, QStringLiteral("Esche"))); },
         [&] {
             // Nothing is expected to happen, so there is no condition to wait for: the stream is
             // kept open for a fixed time in which a wrong seeding would show.
             auto stream = categories->watchAll(kCompany, italian);
             QTest::qWait(300);
         },
         {QStringLiteral("Esche")}, 0, {}, {}},
        {"the names stay in the language of the seeding", [&] { watchAndWait(italian); },
         [&] {
             // The rows are already there in Italian. Watching with the German names must neither
             // rename them nor add six more, hence the 0 upserts.
             auto stream = categories->watchAll(kCompany, german);
             QTest::qWait(300);
         },
         italian, 0, {}, {}},
        {"create trims the name", {}, [&] { awaitTask(categories->create(kCompany, QStringLiteral("  Trappole "))); },
         {QStringLiteral("Trappole")}, 1, {}, {}},
        {"a second create of the same name adds nothing",
         [&] { awaitTask(categories->create(kCompany, QStringLiteral("Trappole"))); },
         [&] { awaitTask(categories->create(kCompany, QStringLiteral(" Trappole"))); }, {QStringLiteral("Trappole")}, 0,
         {}, {}},
        {"another letter case is another category",
         [&] { awaitTask(categories->create(kCompany, QStringLiteral("Trappole"))); },
         [&] { awaitTask(categories->create(kCompany, QStringLiteral("trappole"))); },
         {QStringLiteral("Trappole"), QStringLiteral("trappole")}, 1, {}, {}},
        {"a name of blanks adds nothing", {}, [&] { awaitTask(categories->create(kCompany, QStringLiteral("   "))); },
         {}, 0, {}, {}},
        {"delete takes the company's articles of the category along, the articles first",
         [&] {
             // Esche is created first and so has the lower id, which is why first() below picks
             // the category to delete.
             awaitTask(categories->create(kCompany, QStringLiteral("Esche")));
             awaitTask(categories->create(kCompany, QStringLiteral("Lampade")));
             categoryId = categoriesOf(*database).first().id;
             for (const char *code : {"E1", "E2", "E3"}) {
                 addArticle(kCompany, QString::fromLatin1(code), QStringLiteral("Esche"));
             }
             // L1 has another category and X1 another company with the same category name. Both
             // must survive, which shows that the deletion filters by category and by company.
             addArticle(kCompany, QStringLiteral("L1"), QStringLiteral("Lampade"));
             otherCompanyArticle = addArticle(QStringLiteral("ALTRA"), QStringLiteral("X1"), QStringLiteral("Esche"));
         },
         [&] { awaitTask(categories->remove(categoryId)); }, {QStringLiteral("Lampade")}, 0,
         {QString::fromStdString(kArticlesPath), QString::fromStdString(kArticlesPath),
          QString::fromStdString(kArticlesPath), QString::fromStdString(kCategoriesPath)},
         [&] {
             // Articles of DEMO are skipped, since the clean-up before each case leaves them in
             // place. Of the five articles added, E1 to E3 must be gone.
             const ArticleCatalogItemsTable articles;
             QStringList left;
             for (const ArticleCatalogItem &article : awaitTask(database->select(articles).get())) {
                 if (article.companyCode != QLatin1String("DEMO")) {
                     left.append(article.code);
                 }
             }
             // The query asks for no order, so the codes are sorted before they are compared.
             left.sort();
             EXPECT_EQ(left, (QStringList{QStringLiteral("L1"), QStringLiteral("X1")}));
             const WarehouseStockItemsTable stock;
             // The articles E1 to E3 are deleted but their three stock rows are not.
             EXPECT_EQ(awaitTask(database->select(stock)
                                     .where(stock.companyCode.equals(kCompany) &&
                                            stock.articleCode.isIn(QList<QString>{QStringLiteral("E1"),
                                                                                  QStringLiteral("E2"),
                                                                                  QStringLiteral("E3")}))
                                     .get())
                           .size(),
                       3)
                 << "stock rows stay";
             EXPECT_NE(otherCompanyArticle, 0);
         }},
        {"delete of an unknown id does nothing",
         [&] { awaitTask(categories->create(kCompany, QStringLiteral("Esche"))); },
         [&] { awaitTask(categories->remove(4242)); }, {QStringLiteral("Esche")}, 0, {}, {}},
        {"an article moves to a category that has no row",
         [&] {
             // The article holds its category as a name and not as a row id, so it can be moved to
             // a name that no category row carries.
             awaitTask(categories->create(kCompany, QStringLiteral("Esche")));
             movedArticle = addArticle(kCompany, QStringLiteral("E1"), QStringLiteral("Esche"));
         },
         [&] {
             auto articles = std::make_shared<ArticleRepositoryImpl>(database, service, nullptr);
             awaitTask(articles->updateCategory(movedArticle, QStringLiteral("Senza riga")));
             // The common wait in the loop looks at category upserts, of which there are none
             // here, so the push of the article is awaited in the step itself.
             ASSERT_TRUE(waitUntil([&] { return loggedRequests("POST", kArticlesPath) >= 1; }));
         },
         {QStringLiteral("Esche")}, 0, {},
         [&] {
             // The new name is stored on the article as given. The expected names above, still
             // Esche alone, show that no category row was created for it.
             const ArticleCatalogItemsTable articles;
             EXPECT_EQ(awaitTask(database->select(articles).where(articles.id.equals(movedArticle)).getSingle())
                           .category,
                       QStringLiteral("Senza riga"));
         }},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a company without categories or articles,
        // here and in the cloud.
        const ArticleCategoriesTable categoryTable;
        const ArticleCatalogItemsTable articleTable;
        const WarehouseStockItemsTable stockTable;
        // These deletions go straight to the local database and not through the repositories, so
        // the cloud is emptied separately below. Locally the rows of all companies but DEMO go,
        // including those of ALTRA.
        awaitTask(database->deleteWhere(categoryTable, categoryTable.companyCode.notEquals(QStringLiteral("DEMO"))));
        awaitTask(database->deleteWhere(articleTable, articleTable.companyCode.notEquals(QStringLiteral("DEMO"))));
        awaitTask(database->deleteWhere(stockTable, stockTable.companyCode.notEquals(QStringLiteral("DEMO"))));
        operatorApi().del(kCategoriesPath + "?company_code=eq.ACME");
        operatorApi().del(kArticlesPath + "?company_code=eq.ACME");
        if (c.before) {
            c.before();
            // The pushes of the set-up have reached the cloud.
            const qsizetype local = categoriesOf(*database).size();
            // Compares the row counts of both sides and waits for the queue to empty. In the
            // delete case, for example, two categories must be in the cloud. A push still on its
            // way would otherwise be counted as one made by the step under test.
            ASSERT_TRUE(waitUntil([&] {
                return operatorApi().get(kCategoriesPath + "?company_code=eq.ACME").array().size() == local &&
                       queuedPushes().isEmpty();
            }));
        }
        // Placed after the clean-up and the set-up: the clean-up's own deletions use the same
        // table paths as those counted further down.
        forgetRequests();

        c.act();
        ASSERT_TRUE(waitForCategoryUpserts(c.upserts));
        // Joined into one string, the names are compared in number, order and spelling at once,
        // and a failure prints both lists in full.
        EXPECT_EQ(namesOf(categoriesOf(*database)).join(QLatin1Char('|')).toStdString(),
                  c.names.join(QLatin1Char('|')).toStdString());
        // The wait above accepts more upserts than expected; this line does not.
        EXPECT_EQ(loggedRequests("POST", kCategoriesPath), c.upserts);
        // When something was pushed, the cloud must hold the same full list as the device, not
        // just the new row. In the letter-case case one name is upserted, yet both are expected
        // here.
        if (c.upserts > 0) {
            const auto cloud = operatorApi().get(kCategoriesPath + "?company_code=eq.ACME&order=id.asc");
            QStringList cloudNames;
            for (const QJsonValue &row : cloud.array()) {
                cloudNames.append(row.toObject().value("name").toString());
            }
            EXPECT_EQ(cloudNames.join(QLatin1Char('|')).toStdString(), c.names.join(QLatin1Char('|')).toStdString());
        }
        // Restricted to table paths, so that the DELETE with which forgetRequests clears the log
        // is not taken for a deletion of data.
        const auto cloudDeletions = [&] {
            QStringList paths;
            for (const QString &path : requestsTo("DELETE")) {
                if (path.startsWith(QLatin1String("/rest/v1/"))) {
                    paths.append(path);
                }
            }
            return paths;
        };
        EXPECT_TRUE(waitUntil([&] { return cloudDeletions().size() >= c.deletions.size(); }));
        // Started in the order of the table (the articles first), the
        // deletions run side by side: they may reach the cloud in any order.
        QStringList sent = cloudDeletions();
        // The expected lists are written in sorted order, in which "article_catalog_items" comes
        // before "article_categories".
        sent.sort();
        EXPECT_EQ(sent.join(QLatin1Char(' ')).toStdString(), c.deletions.join(QLatin1Char(' ')).toStdString());
        if (c.check) {
            c.check();
        }
    }
}

// Both devices start empty and seed the same six names under ids of their own, so the cloud is
// offered each name twice. After syncing, both devices and the cloud must agree on one row per
// name with one common id.
TEST_F(ArticleCategorySyncTest, TwoDevicesThatSeedBeforeTheirFirstPullEndWithTheSameCategories)
{
    // The second device of the company, with a database of its own.
    QTemporaryDir otherDir;
    // A credential store of its own keeps the second device's session apart from the first one's.
    // The folder is declared before the database in it, so it is removed after this function's
    // reference to the database is gone.
    FakeCredentialStore otherStore;
    auto otherDatabase = std::make_shared<AppDatabase>(otherDir.filePath(QStringLiteral("vantoro.sqlite")));
    auto otherClient = std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                                       QString::fromStdString(api().env().publishableKey), otherStore);
    otherClient->setRequestTimeout(std::chrono::seconds(5));
    auto otherService = CloudSyncService::create(otherClient, otherDatabase);
    // Signs in to the same company as the first device. Without an active session the second
    // device would have no part in the conflict, so the test stops here if this fails.
    ASSERT_EQ(awaitTask(signInService(otherService, kCompany,
                                      QString::fromStdString(devbackend_testing::officeEmail("ACME")),
                                      QStringLiteral("office-pass-ACME"))),
              CloudSessionState::active);
    // A table pulled after the categories shows that their pull did not stop
    // the sync.
    seed("article_catalog_items", QJsonArray{QJsonObject{{"id", 777001},
                                                         {"company_code", "ACME"},
                                                         {"code", "CLOUD1"},
                                                         {"name", "Dal cloud"},
                                                         {"category", "Altro"}}});

    const QStringList italian = defaultNamesIn("it");
    auto here = std::make_shared<ArticleCategoryRepositoryImpl>(database, service);
    auto there = std::make_shared<ArticleCategoryRepositoryImpl>(otherDatabase, otherService);
    // Both streams are opened before the first wait, so that each device finds its table empty and
    // seeds without knowing of the other. The variables keep them open until the end of the test.
    auto hereStream = here->watchAll(kCompany, italian);
    auto thereStream = there->watchAll(kCompany, italian);
    // Each device has its own six rows at this point. Together they owe the cloud twelve upserts,
    // the number waited for next.
    ASSERT_TRUE(waitUntil([&] {
        return categoriesOf(*database).size() == 6 && categoriesOf(*otherDatabase).size() == 6;
    }));
    // Each device has tried its pushes: the cloud took one device's names.
    ASSERT_TRUE(waitUntil([&] { return loggedRequests("POST", kCategoriesPath) >= 12; }));

    // Two rounds, because the devices sync one after the other: in the second round the first
    // device can still pick up what the second one's sync changed.
    for (int round = 0; round < 2; ++round) {
        awaitTask(service->fullInitialSync(database, kCompany));
        awaitTask(otherService->fullInitialSync(otherDatabase, kCompany));
    }

    const QList<ArticleCategoryRow> mine = categoriesOf(*database);
    const QList<ArticleCategoryRow> theirs = categoriesOf(*otherDatabase);
    // Each name went to the cloud under the id of the device whose push came
    // first, so the order by id may mix the two devices' seedings.
    QStringList expected = italian;
    // Both lists are sorted, so this compares the names without regard to their ids. A duplicate
    // left by the other device would make the list longer and fail.
    expected.sort();
    QStringList myNames = namesOf(mine);
    myNames.sort();
    EXPECT_EQ(myNames.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
    // Not sorted here: the two devices must show the names in the same id order.
    EXPECT_EQ(namesOf(theirs).join(QLatin1Char('|')).toStdString(), namesOf(mine).join(QLatin1Char('|')).toStdString());
    QList<qint64> myIds;
    QList<qint64> theirIds;
    // Stops at the shorter list so that at() stays in range; a difference in length has already
    // failed in the comparison of names above.
    for (qsizetype i = 0; i < mine.size() && i < theirs.size(); ++i) {
        myIds.append(mine.at(i).id);
        theirIds.append(theirs.at(i).id);
    }
    // Equal names are not enough: a row that kept its local id on one device would be a different
    // row to the other and to the cloud.
    EXPECT_EQ(myIds, theirIds);
    // A push the cloud did not take must not stay queued once the device has adopted the other's
    // row.
    EXPECT_TRUE(queuedCategoryPushes(*database).isEmpty());
    EXPECT_TRUE(queuedCategoryPushes(*otherDatabase).isEmpty());
    const auto cloud = operatorApi().get(kCategoriesPath + "?company_code=eq.ACME&order=id.asc");
    QList<qint64> cloudIds;
    for (const QJsonValue &row : cloud.array()) {
        cloudIds.append(row.toObject().value("id").toInteger());
    }
    // The cloud is read in id order like the local rows, so this also shows that it holds no
    // category beyond the shared ones.
    EXPECT_EQ(cloudIds, myIds);
    // This article was put into the cloud alone, so finding it in both databases proves that each
    // device's pull went on past the categories.
    for (AppDatabase *db : {database.get(), otherDatabase.get()}) {
        const ArticleCatalogItemsTable articles;
        EXPECT_TRUE(awaitTask(db->select(articles).where(articles.id.equals(777001)).getSingleOrNull()).has_value());
    }
}
