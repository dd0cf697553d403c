// The article form and the warehouse page in a real window under a virtual X
// server with the Material style: rendered at a desktop and a phone size in
// German and Italian (pictures in <build>/renders/ for a person to look at),
// checked for whole and separate texts on a phone in all nine languages, and
// the warehouse driven as a user does: an article chosen in the search field,
// discharge, a movement recorded, the snack bar and the reset form.
#include "master_data_world.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/interventions/intervention_providers.h"
#include "features/office/presentation/screens/warehouse_view_model.h"
#include "features/office/presentation/widgets/office_dialogs.h"
#include "support/fake_file_picker.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QLinearGradient>

#include <algorithm>
#include <QPainter>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// A statically linked QML module is registered only when its plugin class is referenced, so these
// lines keep the linker from dropping the modules that the window text below imports.
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

using namespace render_support;

namespace {

// Initialised at namespace scope, so the call is made before main starts any test; the pointer
// itself isn't read again here.
const auto *const themeEnvironment = addThemeEnvironment();

const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));
const QSize kDesktop(1280, 800);
const QSize kPhone(390, 844);

// The harness window. The object names are the handles the tests look items up by, so renaming one
// makes a lookup fail. The host item, which parents the dialogs, and the snack bar host are
// declared after the screen and so lie above it. The two required properties have to be given when
// the window is created.
const char *const kWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ApplicationWindow {
    id: window
    required property WarehouseViewModel warehouse
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    WarehouseScreen {
        objectName: "warehouseScreen"
        anchors.fill: parent
        viewModel: window.warehouse
    }
    Item {
        objectName: "host"
        anchors.fill: parent
    }
    SnackBarHost {
        objectName: "snackHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// Types the text into the item that has the focus, key by key.
void typeText(QQuickWindow *window, const char *text)
{
    // The keys go to the window, which passes them on to whichever item has the focus, so a caller
    // clicks the field first. Each char is sent as one key, so the text has to be plain ASCII.
    for (const char *c = text; *c; ++c) {
        QTest::keyClick(window, *c);
    }
}

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A photo worth looking at in the tile: a diagonal gradient with a disc.
QString writePhoto(const QString &path)
{
    // The disc is centred at 160,120 with radius 60, so it covers x 100 to 220 and y 60 to 180 of
    // the 320 by 240 picture and a crop or a stretch shows at once.
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor(0x2F, 0x6F, 0xED));
    gradient.setColorAt(1, QColor(0x2F, 0xBF, 0x71));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(0xFF, 0x6B, 0x35));
    painter.drawEllipse(QPoint(160, 120), 60, 60);
    // The painter has to let go of the image before it is saved.
    painter.end();
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Each test owns its world and passes it in, while the fixture owns the page and the engine that
// show it. The usual order is addRows, show, pages, then TearDown while the world is still alive.
class ArticleWarehouseWindowTest : public ::testing::Test {
protected:
    void show(MasterDataWorld &world, const QString &language, QSize size)
    {
        // The language is set before the view model and the window exist, so both are built in it.
        // An earlier engine goes before the page is replaced, because its window still shows that
        // page.
        world.localizer.setLocale(language);
        engine.reset();
        page = std::make_unique<WarehouseViewModel>(world.container, world.localizer);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Handed over before loading, since required properties must be set while the root object
        // is created. Width and height go the same way, so the window opens at the size under test
        // and isn't resized afterwards.
        engine->setInitialProperties({
            {QStringLiteral("warehouse"), QVariant::fromValue(page.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kWindow);
        ASSERT_FALSE(engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Four is the number of articles addRows writes, so addRows has to run before show; with
        // another count this wait runs out after ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->stockRows()->list().size() == 4; }, 10000));
    }
    void TearDown() override
    {
        // The window is destroyed before the view model it is bound to. Calling this twice does no
        // harm, as resetting an empty pointer does nothing: the tests call it themselves and the
        // framework calls it again at the end.
        engine.reset();
        page.reset();
    }

    // Articles of every kind the table shows: two critical, one at its
    // threshold, one without a stock row; and the six default categories.
    void addRows(MasterDataWorld &world)
    {
        // Kept in a local so the provider stays listened to during the wait and the read of the
        // first category below.
        auto categories = world.container.listen(articleCategoriesProvider, [](const auto &) {});
        ASSERT_TRUE(MasterDataWorld::waitUntil([&] {
            const auto value = world.container.read(articleCategoriesProvider);
            return value.hasValue() && value.value().size() == 6;
        }));
        const auto articles = world.container.read(articleRepositoryProvider);
        const QString insecticides = world.container.read(articleCategoriesProvider).value().first().name;
        struct Row {
            const char *code;
            const char *name;
            const char *ingredient;
            double threshold;
            std::optional<double> stock;
        };
        // A stock below the threshold is critical: 4.5 under 20 and 2 under 10. COL-03 sits at 5
        // of 5, which is not below. The movement test counts on GEL-02 starting at 2.
        const Row rows[] = {
            {"ESC-01", "Esca rodenticida in pasta alla bromadiolone", "Bromadiolone 0,005%", 20, 4.5},
            {"GEL-02", "Gel insetticida per blatte", "", 10, 2},
            {"COL-03", "Colla per roditori", "", 5, 5},
            {"LAM-04", "Lampada UV cattura insetti", "", 1, std::nullopt},
        };
        for (const Row &row : rows) {
            awaitTask(articles->create({.companyCode = MasterDataWorld::kCompany,
                                        .code = QString::fromUtf8(row.code),
                                        .name = QString::fromUtf8(row.name),
                                        .category = insecticides,
                                        .unit = QStringLiteral("kg"),
                                        .standardDose = 0.25,
                                        .criticalStockThreshold = row.threshold,
                                        .registrationNumber = QStringLiteral("PMC 19876"),
                                        .activeIngredient = QString::fromUtf8(row.ingredient)}));
            const WarehouseStockItemsTable t;
            // Both branches work on the stock row that creating the article leaves behind: one
            // sets its quantity, the other deletes it. An update changes existing rows only, so
            // the article has to be created first.
            if (row.stock) {
                WarehouseStockItemsCompanion values;
                values.quantityOnHand = *row.stock;
                awaitTask(world.database()->update(values, t.articleCode.equals(QString::fromUtf8(row.code))));
            } else {
                awaitTask(world.database()->deleteWhere(t, t.articleCode.equals(QString::fromUtf8(row.code))));
            }
        }
    }
    ArticleCatalogItem article(MasterDataWorld &world, const QString &code)
    {
        const ArticleCatalogItemsTable t;
        return awaitTask(world.database()->select(t).where(t.code.equals(code)).getSingle());
    }
    // The form over the window, opened and shown; its dialog.
    QObject *openForm(MasterDataWorld &world, std::optional<ArticleCatalogItem> existing)
    {
        // Started without waiting for its end, because the test has to work with the form while it
        // is open.
        UncaughtErrors::runDetached(showArticleFormDialog(item(window, QStringLiteral("host")), world.container,
                                                          world.localizer, std::move(existing)));
        QObject *dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Looked up afresh in each round, as the dialog may not exist yet. A popup reports
                // opened only once its enter transition is over, so nothing is measured or clicked
                // halfway. If the wait runs out the result may be null, which callers check.
                dialog = window->findChild<QObject *>(QStringLiteral("articleFormDialog"));
                return dialog && dialog->property("opened").toBool();
            },
            5000));
        return dialog;
    }
    void closePopup(QObject *popup)
    {
        // The guarded pointer turns null when the popup is destroyed, so this waits for its
        // destruction and not just for its closing. Otherwise the next openForm could find the old
        // dialog under the same object name.
        const QPointer<QObject> watched(popup);
        QMetaObject::invokeMethod(popup, "close");
        EXPECT_TRUE(QTest::qWaitFor([watched] { return !watched; }, 5000));
    }
    void expectTextsWhole(const QString &what, QObject *popup = nullptr)
    {
        // Positions are compared only after movement has stopped; in mid-transition texts could
        // overlap that don't in the end.
        ASSERT_TRUE(waitUntilSettled(window));
        QStringList problems;
        if (popup) {
            // The fields scroll beneath the title and the buttons, each part
            // is checked on its own.
            for (const char *part : {"header", "contentItem", "footer"}) {
                problems += textLayoutProblems(popup->property(part).value<QQuickItem *>());
            }
        } else {
            // The page scrolls beneath its bar: each is checked on its own.
            for (const char *part : {"warehouseBar", "warehouseList"}) {
                problems += textLayoutProblems(item(window, QString::fromLatin1(part)));
            }
        }
        EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
    // The warehouse with an article chosen from the table, the new form and
    // the edit of that article with a picked photo; rendered when a prefix
    // is given, checked always.
    void pages(MasterDataWorld &world, const QString &prefix, bool render)
    {
        // The picture is saved before the check, so a failed layout check still leaves one to look
        // at.
        const auto shot = [&](const QString &name, QObject *popup = nullptr) {
            if (render) {
                saveRender(window, prefix + name);
            }
            expectTextsWhole(prefix + name, popup);
        };
        page->selectArticle(QStringLiteral("ESC-01"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item(window, QStringLiteral("articlePreview"))->isVisible(); }, 5000));
        shot(QStringLiteral("warehouse"));
        // The stock table at the end of the page.
        QQuickItem *list = item(window, QStringLiteral("warehouseList"));
        // Content height less view height is the lowest scroll position: 1500 in a view of 700
        // gives 800. Content of 600 would give -100, which the maximum turns into 0, as a contentY
        // set directly is not held within bounds.
        list->setProperty("contentY", std::max(0.0, list->property("contentHeight").toReal() - list->height()));
        shot(QStringLiteral("warehouse-stock"));
        // Back to the top, so the forms open over the same view of the page each time.
        list->setProperty("contentY", 0);

        QObject *form = openForm(world, std::nullopt);
        ASSERT_TRUE(form);
        shot(QStringLiteral("article-form-new"), form);
        closePopup(form);

        // The answer has to be queued before the tile is clicked, since the fake picker replies
        // from this list. Here it is a path to a real file.
        picker.answers.append(writePhoto(world.dir.filePath(QStringLiteral("esca_ratti_confezione.png"))));
        form = openForm(world, article(world, QStringLiteral("ESC-01")));
        ASSERT_TRUE(form);
        click(window, findItem(window, QStringLiteral("articlePhotoTile")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The image item may be missing until a photo is there, so null counts as not yet.
                QQuickItem *image = findItem(window, QStringLiteral("articlePhotoImage"));
                return image && image->isVisible();
            },
            5000));
        shot(QStringLiteral("article-form-edit-photo"), form);
        closePopup(form);
    }

    FakeFilePicker picker;
    // Declared before the engine: members are destroyed in reverse order, so even without TearDown
    // the window would go before its view model.
    std::unique_ptr<WarehouseViewModel> page;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Owned by the engine and valid only until the engine is reset.
    QQuickWindow *window = nullptr;
};

} // namespace

// Each of the four rounds builds its own world, so no article or open form carries over. A round
// saves four pictures, sixteen in all, named like office-articles-de-1280x800-warehouse.
TEST_F(ArticleWarehouseWindowTest, RenderedInGermanAndItalianAtTwoSizes)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : {kDesktop, kPhone}) {
            MasterDataWorld world(kNow);
            addRows(world);
            show(world, language, size);
            pages(world, QStringLiteral("office-articles-") + language + QLatin1Char('-') + sizeName(size) +
                             QLatin1Char('-'),
                  true);
            EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
            // The world is local to this round, so the window must be gone before the closing
            // brace destroys it.
            TearDown();
        }
    }
}

// Runs the same pages as the rendering test but saves no pictures; the trace names the language of
// a failure.
TEST_F(ArticleWarehouseWindowTest, TextsShowWholeOnAPhoneInEveryLanguage)
{
    for (const char *language : {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"}) {
        SCOPED_TRACE(language);
        MasterDataWorld world(kNow);
        addRows(world);
        show(world, QString::fromLatin1(language), kPhone);
        pages(world, QString::fromLatin1(language) + QLatin1Char('-'), false);
        TearDown();
    }
}

TEST_F(ArticleWarehouseWindowTest, AMovementChosenInTheSearchFieldIsRecordedAndTheFormStartsAgain)
{
    MasterDataWorld world(kNow);
    addRows(world);
    show(world, QStringLiteral("it"), kDesktop);
    // The stock table's rows are already there after show; this waits for the stock items
    // themselves, which are a separate value of the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->stockItems()->hasValue(); }, 5000));

    QQuickItem *search = item(window, QStringLiteral("productSearchInput"));
    click(window, search);
    // The word occurs only in the name of GEL-02 and in no code, so the option must be found by
    // name.
    typeText(window, "blatte");
    QQuickItem *option = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The option can exist before it is laid out; without a height there would be nothing
            // to click.
            option = findItem(window, QStringLiteral("productOption:GEL-02"));
            return option && option->isVisible() && option->height() > 0;
        },
        5000));
    click(window, option);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->selectedCode() == QLatin1String("GEL-02"); }, 5000));
    EXPECT_TRUE(item(window, QStringLiteral("articlePreview"))->isVisible());

    click(window, item(window, QStringLiteral("directionDischarge")));
    EXPECT_EQ(page->direction(), 1);
    // The named item is a wrapper; its field property holds the inner input, which takes the click
    // and carries the text read further down.
    QQuickItem *quantity = item(window, QStringLiteral("warehouseQuantityField"))->property("field").value<QQuickItem *>();
    QQuickItem *reason = item(window, QStringLiteral("warehouseReasonField"))->property("field").value<QQuickItem *>();
    click(window, quantity);
    typeText(window, "1,5");
    click(window, reason);
    typeText(window, "Prova in ufficio");
    click(window, item(window, QStringLiteral("warehouseSubmit")));

    const QString recorded =
        world.localizer.catalogue().warehouseMovementRecorded(QStringLiteral("Gel insetticida per blatte"));
    // The message is awaited first, then the cleared selection, as the recording runs on after the
    // click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.snackBars.contains(recorded); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->hasSelection(); }, 5000));
    EXPECT_FALSE(item(window, QStringLiteral("articlePreview"))->isVisible());
    // The texts are read from the items and not from the view model, so the reset must have
    // reached the screen, also where the user has typed.
    EXPECT_EQ(search->property("text").toString(), QString());
    EXPECT_EQ(quantity->property("text").toString(), QString());
    EXPECT_EQ(reason->property("text").toString(), QString());
    EXPECT_EQ(page->direction(), 0);
    const WarehouseStockItemsTable t;
    // GEL-02 started at 2 and the typed 1,5 was taken out, which leaves 0.5. Read as 15, or booked
    // as a load, it would give another number.
    EXPECT_DOUBLE_EQ(
        awaitTask(world.database()->select(t).where(t.articleCode.equals(QStringLiteral("GEL-02"))).getSingle())
            .quantityOnHand,
        0.5);
    // The window goes before the world it shows.
    TearDown();
}
