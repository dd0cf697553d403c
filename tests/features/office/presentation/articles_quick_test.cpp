// The articles screen in a real window under a virtual X server with the
// Material style: rendered at three widths in German and Italian, with a
// critical card, an empty section, a section without row and a frame during
// a drag (pictures in <build>/renders/ for a person to look at), checked for
// whole texts in all nine languages, and driven with the mouse: cards
// dragged between sections, categories created and deleted, an article
// deleted, the form opened by a tap and the warehouse by its button.
#include "articles_window.h"

#include "core/i18n/language_providers.h"
#include "l10n/generated/app_localizations.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QPointer>

using namespace render_support;

namespace {

// Runs at program start, before the tests create their windows.
const auto *const themeEnvironment = addThemeEnvironment();

// Every world gets this fixed time, so what the screen shows doesn't depend on the day of the run.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// The fixture keeps no state: each test builds its own world and hands it to the helpers. The
// world is declared before the view, so the view, which works on it, is destroyed first.
class ArticlesQuickTest : public ::testing::Test {
protected:
    // Three categories (one left empty), a critical article, one at its
    // threshold, one without a stock row, and one whose category has no row.
    void addCatalogue(MasterDataWorld &world)
    {
        // Italian is the starting language; a test that wants another one sets the locale
        // afterwards, before it calls show().
        world.container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
        addCategories(world, {QStringLiteral("Esche rodenticide"), QStringLiteral("Insetticidi"),
                              QStringLiteral("Lampade UV")});
        // Stock 4.5 against a threshold of 20 makes this the critical article. The next one has 20
        // of 20 and sits exactly at its threshold, and the third passes nullopt and so has no
        // stock row.
        addArticle(world, {"ESC-01", "Esca rodenticida in pasta alla bromadiolone",
                           QStringLiteral("Esche rodenticide"), 4.5, 20, 0.25, "Bromadiolone 0,005%"});
        addArticle(world, {"ESC-02", "Blocchetti paraffinati", QStringLiteral("Esche rodenticide"), 20, 20, 2});
        addArticle(world, {"GEL-01", "Gel insetticida per blatte", QStringLiteral("Insetticidi"), std::nullopt, 10,
                           2.5, "Imidacloprid 2,15%"});
        // "Köder" is not among the categories added above, so its section exists only through this
        // article. The screen therefore starts with four sections for three category rows.
        addArticle(world, {"KOD-01", "Köderstation für Ratten", QStringLiteral("Köder"), 12, 5, 1});
    }
    // The lookup result is dereferenced unchecked, so the code must belong to an article that
    // exists at that moment. Take the id before a deletion, not after it.
    qint64 idOf(MasterDataWorld &world, const char *code)
    {
        return articleByCode(world, QString::fromLatin1(code))->id;
    }
    // Needs addCatalogue() first, because the wait looks for the card of KOD-01. The function
    // returns a value, so it can only use EXPECT, which doesn't stop the test; callers must assert
    // the window themselves before they use it.
    std::unique_ptr<ArticlesView> show(MasterDataWorld &world, QSize size)
    {
        auto view = std::make_unique<ArticlesView>(world, size);
        EXPECT_TRUE(view->window);
        if (view->window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window));
            EXPECT_TRUE(QTest::qWaitFor([&] { return view->card(idOf(world, "KOD-01")) != nullptr; }, 10000));
            // The last card is there; a click waits until the grid has
            // been laid out around it.
            EXPECT_TRUE(waitUntilSettled(view->window));
        }
        return view;
    }
    void expectTextsWhole(ArticlesView &view, const std::string &what)
    {
        // A fatal failure here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(waitUntilSettled(view.window));
        QStringList problems;
        for (const char *part : {"articlesBar", "articlesList"}) {
            // Problems of the bar and the list are gathered before the check, so one failure
            // reports them all.
            problems += textLayoutProblems(item(view.window, QString::fromLatin1(part)));
        }
        EXPECT_TRUE(problems.isEmpty()) << what << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
    }
    // Waits for "opened" and not just for visibility, because a popup becomes visible when its
    // opening animation starts and opened when it has ended. The result is null only if no object
    // of that name was found; a popup that stays unopened is returned, with the failure already
    // recorded.
    QObject *waitForPopup(ArticlesView &view, const char *name)
    {
        QObject *popup = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                popup = view.window->findChild<QObject *>(QString::fromLatin1(name));
                return popup && popup->property("opened").toBool();
            },
            5000))
            << name;
        return popup;
    }
};

TEST_F(ArticlesQuickTest, RenderedAtThreeWidthsInGermanAndItalianWithAFrameDuringADrag)
{
    for (const char *language : {"de", "it"}) {
        for (const QSize size : {QSize(1280, 800), QSize(800, 900), QSize(500, 900)}) {
            // Each of the six combinations gets a new world, since the drag at the widest size
            // moves ESC-02 to another category.
            MasterDataWorld world(kNow);
            addCatalogue(world);
            // Set before the screen is built and after addCatalogue(), whose Italian default it
            // replaces.
            world.localizer.setLocale(QString::fromLatin1(language));
            auto view = show(world, size);
            ASSERT_TRUE(view->window);
            const QString prefix = QStringLiteral("office-articles-screen-%1-%2").arg(language).arg(size.width());
            saveRender(view->window, prefix);
            expectTextsWhole(*view, prefix.toStdString());
            // Category names are data and not translated texts, so the same section names work in
            // the German pass too.
            if (size.width() == 1280) {
                // The empty section as the target: highlighted under the copy.
                QQuickItem *target = view->section(QStringLiteral("Lampade UV"));
                view->dragOver(view->card(idOf(world, "ESC-02")), target);
                // The highlight must be there before the picture is taken, or the frame would miss
                // the state it is meant to show.
                EXPECT_TRUE(QTest::qWaitFor([&] { return target->property("highlighted").toBool(); }, 2000));
                saveRender(view->window, prefix + QStringLiteral("-drag"));
                view->release(target);
                // Waits for the drop to take effect, so the error check below also covers the move
                // and the view isn't torn down in the middle of it.
                ASSERT_TRUE(QTest::qWaitFor([&] { return view->sectionOf(idOf(world, "ESC-02")) == "Lampade UV"; },
                                            5000));
            }
            EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
            view.reset();
        }
    }
}

TEST_F(ArticlesQuickTest, TextsShowWholeAtThePhoneWidthInEveryLanguage)
{
    for (const char *language : {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"}) {
        // Names the language in the failure messages of this pass, which would otherwise look the
        // same for all nine.
        SCOPED_TRACE(language);
        MasterDataWorld world(kNow);
        addCatalogue(world);
        world.localizer.setLocale(QString::fromLatin1(language));
        auto view = show(world, QSize(390, 844));
        ASSERT_TRUE(view->window);
        // The QByteArray makes this a comparison of contents; two plain char pointers would be
        // compared by address.
        if (QByteArray(language) == "de" || QByteArray(language) == "it") {
            saveRender(view->window, QStringLiteral("office-articles-screen-%1-390").arg(language));
        }
        expectTextsWhole(*view, language);
    }
}

TEST_F(ArticlesQuickTest, CardsAreDraggedOntoOtherSectionsAndOwnSectionsRefuseThem)
{
    MasterDataWorld world(kNow);
    addCatalogue(world);
    auto view = show(world, QSize(1280, 1150));
    ASSERT_TRUE(view->window);
    const AppLocalizations &texts = world.localizer.catalogue();
    QQuickItem *copy = item(view->window, QStringLiteral("articleDragCopy"));
    const qint64 gel = idOf(world, "GEL-01");

    // Onto its own section: no highlight, nothing written, nothing shown.
    QQuickItem *own = view->section(QStringLiteral("Insetticidi"));
    view->dragOver(view->card(gel), own);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_FALSE(own->property("highlighted").toBool());
    view->release(own);
    // A refused drop gives no event to wait for. The fixed pause leaves a wrong write or message
    // time to appear before the checks that expect none.
    QTest::qWait(300);
    EXPECT_FALSE(copy->isVisible());
    EXPECT_TRUE(world.snackBars.isEmpty());
    EXPECT_EQ(articleByCode(world, QStringLiteral("GEL-01"))->category, QStringLiteral("Insetticidi"));
    EXPECT_EQ(view->sectionOf(gel), QStringLiteral("Insetticidi"));

    // Onto another one: highlighted while hovered, then moved and announced.
    QQuickItem *lamps = view->section(QStringLiteral("Lampade UV"));
    // The card is looked up again for every drag instead of being kept, since a move puts the
    // article into another section.
    view->dragOver(view->card(gel), lamps);
    // Highlight and fading belong to the drag in progress, so both are checked before the release.
    EXPECT_TRUE(lamps->property("highlighted").toBool());
    EXPECT_LT(view->card(gel)->opacity(), 1.0) << "the card left behind is faded";
    view->release(lamps);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sectionOf(gel) == QLatin1String("Lampade UV"); }, 5000));
    EXPECT_FALSE(lamps->property("highlighted").toBool());
    // Comparing the whole list proves two things: this move was announced once, and the earlier
    // drop on its own section added nothing.
    EXPECT_EQ(world.snackBars,
              QStringList{texts.articlesMovedTo(QStringLiteral("Gel insetticida per blatte"),
                                                QStringLiteral("Lampade UV"))});
    EXPECT_EQ(articleByCode(world, QStringLiteral("GEL-01"))->category, QStringLiteral("Lampade UV"));

    // Onto the section without row: the article takes that name.
    view->dragOver(view->card(gel), view->section(QStringLiteral("Köder")));
    view->release(view->section(QStringLiteral("Köder")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sectionOf(gel) == QStringLiteral("Köder"); }, 5000));
    EXPECT_EQ(articleByCode(world, QStringLiteral("GEL-01"))->category, QStringLiteral("Köder"));

    // The last article of the nameless section leaves it: the section goes.
    const qint64 kod = idOf(world, "KOD-01");
    // "Köder" now holds KOD-01 and GEL-01. The first drag leaves it with one article, the second
    // with none, and with no category row behind it the section must vanish.
    view->dragOver(view->card(kod), view->section(QStringLiteral("Insetticidi")));
    view->release(view->section(QStringLiteral("Insetticidi")));
    view->dragOver(view->card(gel), view->section(QStringLiteral("Insetticidi")));
    view->release(view->section(QStringLiteral("Insetticidi")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->section(QStringLiteral("Köder")) == nullptr; }, 5000));
    EXPECT_EQ(view->sectionOf(kod), QStringLiteral("Insetticidi"));
    EXPECT_EQ(view->sectionOf(gel), QStringLiteral("Insetticidi"));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST_F(ArticlesQuickTest, APullDuringADragLeavesTheDragWorking)
{
    MasterDataWorld world(kNow);
    addCatalogue(world);
    auto view = show(world, QSize(1280, 1150));
    ASSERT_TRUE(view->window);
    const qint64 dragged = idOf(world, "ESC-02");
    // This pointer is kept on purpose: further down it is compared with a new lookup to show that
    // the card was not built again.
    QQuickItem *card = view->card(dragged);
    QQuickItem *lamps = view->section(QStringLiteral("Lampade UV"));
    // The card stays held from here until the release near the end, and all the writes in between
    // happen during the drag.
    view->dragOver(card, view->section(QStringLiteral("Insetticidi")));

    // Rows change under the drag, as a pull writes them: a new article in
    // the dragged card's section, another's stock and name.
    addArticle(world, {"ESC-00", "Aaa esca nuova", QStringLiteral("Esche rodenticide")});
    ArticlesViewModel &screen = *view->screen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->card(idOf(world, "ESC-00")) != nullptr; }, 5000));
    ArticleCatalogItemsCompanion renamed;
    renamed.name = QStringLiteral("Gel per blatte (nuovo nome)");
    const ArticleCatalogItemsTable t;
    // The update goes straight to the database, past the screen, so the screen learns of it only
    // as a change of rows.
    awaitTask(world.database()->update(renamed, t.code.equals(QStringLiteral("GEL-01"))));
    // Gives the new name time to reach the screen, so that the comparison below is made after the
    // change and not before it.
    QTest::qWait(200);
    EXPECT_EQ(view->card(dragged), card) << "the dragged card keeps its delegate";
    EXPECT_TRUE(item(view->window, QStringLiteral("articleDragCopy"))->isVisible());

    // The same drag goes on to another section without a new press. The highlight shows that it
    // still follows the pointer after the rows have changed.
    view->moveTo(lamps, ArticlesView::middleOf(view->section(QStringLiteral("Insetticidi"))));
    EXPECT_TRUE(lamps->property("highlighted").toBool());
    view->release(lamps);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sectionOf(dragged) == QLatin1String("Lampade UV"); }, 5000));
    EXPECT_EQ(articleByCode(world, QStringLiteral("ESC-02"))->category, QStringLiteral("Lampade UV"));
    // Three categories with a row plus "Köder". The new article joined an existing section, and
    // the one ESC-02 left still has articles, so the count stays at four.
    EXPECT_EQ(screen.sections()->count(), 4);
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST_F(ArticlesQuickTest, CategoriesAreCreatedAndDeletedThroughTheirDialogs)
{
    MasterDataWorld world(kNow);
    addCatalogue(world);
    // The third article of this category, next to ESC-01 and ESC-02, which gives the confirmation
    // below its count of 3.
    addArticle(world, {"ESC-03", "Trappola a colla", QStringLiteral("Esche rodenticide")});
    auto view = show(world, QSize(1280, 1150));
    ASSERT_TRUE(view->window);
    QQuickWindow *window = view->window;

    // Blanks and an existing name change nothing; Enter submits a new one.
    for (const char *typed : {"   ", "Insetticidi", "  Trappole  "}) {
        click(window, item(window, QStringLiteral("articlesNewCategoryButton")));
        QObject *dialog = waitForPopup(*view, "newCategoryDialog");
        ASSERT_TRUE(dialog);
        // Sends one key per char, which works because the typed names are plain ASCII.
        for (const char *c = typed; *c; ++c) {
            QTest::keyClick(window, *c);
        }
        if (typed[0] == ' ' && typed[1] == ' ') {
            saveRender(window, QStringLiteral("office-articles-new-category-it"));
        }
        QTest::keyClick(window, Qt::Key_Return);
        const QPointer<QObject> watched(dialog);
        // The dialog closes for the refused inputs as well, and it must be gone before the next
        // round clicks the button again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watched->property("visible").toBool(); }, 5000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->section(QStringLiteral("Trappole")) != nullptr; }, 5000));
    // Three rows from the catalogue plus "Trappole": the blank and the repeated name added none.
    // "Köder" has a section but no row, so it isn't counted.
    EXPECT_EQ(categoryRows(world).size(), 4);

    // The section of three articles: its confirmation says 3; yes deletes
    // the category with its articles.
    QQuickItem *baits = view->section(QStringLiteral("Esche rodenticide"));
    // Searched inside the section, because other sections have a delete icon of the same name.
    click(window, findItem(baits, QStringLiteral("articleSectionDelete")));
    QObject *confirmation = waitForPopup(*view, "deleteCategoryDialog");
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->property("message").toString(),
              world.localizer.catalogue().articlesDeleteCategoryWithItems(3));
    saveRender(window, QStringLiteral("office-articles-delete-category-it"));
    EXPECT_EQ(confirmation->property("title").toString(),
              world.localizer.catalogue().articlesDeleteCategoryTitle(QStringLiteral("Esche rodenticide")));
    click(window, item(window, QStringLiteral("confirmationConfirm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->section(QStringLiteral("Esche rodenticide")) == nullptr; }, 5000));
    EXPECT_FALSE(articleByCode(world, QStringLiteral("ESC-01")));
    EXPECT_FALSE(articleByCode(world, QStringLiteral("ESC-03")));
    // Four rows less the deleted one: "Insetticidi", "Lampade UV" and "Trappole" remain.
    EXPECT_EQ(categoryRows(world).size(), 3);
    // The section without row has no delete icon.
    EXPECT_FALSE(findItem(view->section(QStringLiteral("Köder")), QStringLiteral("articleSectionDelete"))->isVisible());
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST_F(ArticlesQuickTest, AnArticleIsDeletedOpenedByATapAndTheWarehouseByItsButton)
{
    MasterDataWorld world(kNow);
    addCatalogue(world);
    auto view = show(world, QSize(1280, 1150));
    ASSERT_TRUE(view->window);
    QQuickWindow *window = view->window;

    // The id is taken while the article exists; after the deletion idOf() would have nothing to
    // dereference.
    const qint64 gel = idOf(world, "GEL-01");
    click(window, findItem(view->card(gel), QStringLiteral("articleDelete")));
    QObject *confirmation = waitForPopup(*view, "deleteArticleDialog");
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->property("message").toString(),
              world.localizer.catalogue().articlesDeleteArticleBody(QStringLiteral("Gel insetticida per blatte"),
                                                                    QStringLiteral("GEL-01")));
    click(window, item(window, QStringLiteral("confirmationConfirm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->card(gel) == nullptr; }, 5000));
    // The card can disappear while the dialog is still closing, and an open dialog could take the
    // clicks that follow. Both waits are needed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !confirmation->property("visible").toBool(); }, 5000));
    EXPECT_FALSE(articleByCode(world, QStringLiteral("GEL-01")));
    // GEL-01 was the only article of this section. The category has its own row, so the section
    // stays and shows its empty state.
    EXPECT_TRUE(findItem(view->section(QStringLiteral("Insetticidi")), QStringLiteral("articleSectionEmpty"))
                    ->isVisible());

    // A tap opens the form of that article.
    ASSERT_TRUE(waitUntilSettled(window));
    click(window, view->card(idOf(world, "ESC-02")));
    QObject *form = waitForPopup(*view, "articleFormDialog");
    ASSERT_TRUE(form);
    // The form is known here only as a QObject, so its close method is called by name. The pause
    // after it gives the form time to disappear before the next click.
    QMetaObject::invokeMethod(form, "close");
    QTest::qWait(300);

    // The warehouse is pushed over the section; its back returns.
    QQuickItem *stack = item(window, QStringLiteral("articlesStack"));
    click(window, item(window, QStringLiteral("articlesWarehouseButton")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The page may not exist until the stack has pushed it, so a null result just means
            // another try. Waiting for "busy" to end keeps the click on the back button out of the
            // running transition.
            QQuickItem *page = findItem(window, QStringLiteral("warehouseScreen"));
            return page && page->isVisible() && !stack->property("busy").toBool();
        },
        5000));
    click(window, item(window, QStringLiteral("backButton")));
    // A depth of 1 means that only the first page is left on the stack, so the warehouse has
    // really been removed and not just covered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->property("depth").toInt() == 1; }, 5000));
    EXPECT_TRUE(item(window, QStringLiteral("articlesList"))->isVisible());
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

} // namespace
