// A card dragged with the mouse onto another section against the backend
// stand-in: the office of ACME signed in, the screen in a real window, and
// the article's cloud row read back as the operator.
#include "articles_window.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/cloud_sync_sign_in.h"
#include "devbackend/devbackend_fixture.h"
#include "support/theme_environment.h"

#include <QJsonArray>

namespace {

// As the initialiser of a namespace-scope variable, this call runs while the program starts, ahead
// of the test body.
const auto *const themeEnvironment = render_support::addThemeEnvironment();

class ArticlesDevBackendQuickTest : public devbackend_testing::DevBackendTest {
protected:
    void prepare() override
    {
        // The company comes first because the sign-in below uses its office account.
        seedCompany("ACME", 1000);
        // The address and the key are read from the running backend, so the world can only be
        // built here and is held in an optional until then.
        world.emplace(QDateTime::currentDateTime(), QUrl(QString::fromStdString(api().env().url)),
                      QString::fromStdString(api().env().publishableKey));
        ASSERT_EQ(awaitTask(cloud_sync_testing::signInService(
                      world->container.read(cloudSyncServiceProvider), MasterDataWorld::kCompany,
                      QString::fromStdString(devbackend_testing::officeEmail("ACME")),
                      QStringLiteral("office-pass-ACME"))),
                  CloudSessionState::active);
    }
    void TearDown() override
    {
        // The view was built on the world, so it has to go first.
        view.reset();
        world.reset();
    }

    // Gives an empty object when no row matches, so a caller that polls reads an empty category
    // and tries again. A status other than 200 fails the test even if a later request succeeds.
    QJsonObject cloudRow(qint64 id)
    {
        const auto result = operatorApi().get("/rest/v1/article_catalog_items?id=eq." + std::to_string(id));
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    // Every pass sends a new request, for up to 15 seconds, because the upload runs apart from the
    // local write.
    bool cloudCategoryIs(qint64 id, const QString &category)
    {
        return QTest::qWaitFor([&] { return cloudRow(id).value("category").toString() == category; }, 15000);
    }

    std::optional<MasterDataWorld> world;
    std::unique_ptr<ArticlesView> view;
};

} // namespace

TEST_F(ArticlesDevBackendQuickTest, ADroppedCardMovesTheArticleInTheCloud)
{
    addCategories(*world, {QStringLiteral("Esche"), QStringLiteral("Gel")});
    addArticle(*world, {"ESC-01", "Esca in pasta", QStringLiteral("Esche")});
    const qint64 id = articleByCode(*world, QStringLiteral("ESC-01"))->id;
    // The row must reach the cloud under its first category before the drag. Otherwise "Gel" could
    // arrive with the first upload and prove nothing about the move.
    ASSERT_TRUE(cloudCategoryIs(id, QStringLiteral("Esche")));

    view = std::make_unique<ArticlesView>(*world, QSize(1280, 800));
    ASSERT_TRUE(view->window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->card(id) != nullptr; }, 10000));
    QQuickItem *target = view->section(QStringLiteral("Gel"));
    view->dragOver(view->card(id), target);
    // Read between hovering and release, while the card is still held over the target.
    EXPECT_TRUE(target->property("highlighted").toBool());
    view->release(target);

    EXPECT_TRUE(cloudCategoryIs(id, QStringLiteral("Gel")));
    EXPECT_EQ(view->sectionOf(id), QStringLiteral("Gel"));
    EXPECT_EQ(world->snackBars,
              QStringList{world->localizer.catalogue().articlesMovedTo(QStringLiteral("Esca in pasta"),
                                                                       QStringLiteral("Gel"))});
}
