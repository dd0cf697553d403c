// Renders the intervention screen in German and Italian at a desktop and a
// phone size: a new intervention; one that requires QR scanning with office
// notes and a contact with a phone only; the rodent-control tile expanded
// with an open, a locked and a confirmed station; the discharges expanded;
// a completed intervention with its banner. Then the texts of the QR, the
// stations and the completed scenes are checked whole in all nine
// languages on a phone, and the QR sheet is rendered open. Pictures go to
// <build>/renders/.
#include "intervention_screen_window.h"

#include "shared/models/technician_activity_type_x.h"

#include "support/theme_environment.h"

#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace intervention_screen_testing;
using namespace render_support;

namespace {

// A namespace-scope initialiser runs before main, so the environment is registered before the
// first test starts. Moved into a test body, it would come too late for the tests ahead of it.
const auto *const themeEnvironment = addThemeEnvironment();

// The desktop is wider than the 720 limit the first test puts on the body, so there the body must
// be narrower than the page; the phone lies well below that limit.
const QSize kDesktop(1280, 900);
const QSize kPhone(390, 844);

// A scene decides what prepare() seeds, which steps it runs and which extra checks the first test
// makes. A new value needs a branch in both sceneName() and prepare().
enum class Scene { fresh, qrContact, stations, discharges, completed };

// The result becomes part of picture names and failure messages, so two scenes must not share a
// name, or one picture would overwrite the other.
QString sceneName(Scene scene)
{
    switch (scene) {
    case Scene::fresh:
        return QStringLiteral("new");
    case Scene::qrContact:
        return QStringLiteral("qr_contact");
    case Scene::stations:
        return QStringLiteral("stations");
    case Scene::discharges:
        return QStringLiteral("discharges");
    case Scene::completed:
        return QStringLiteral("completed");
    }
    // Reached just for a value outside the enumerators; the switch has no default, which lets the
    // compiler warn about a scene without a name.
    return {};
}

// For kPhone this gives 390x844. With the size in the name, the desktop and phone pictures of a
// scene stay apart.
QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Waits for a task and drops its value. The template parameter is deduced as the task's result
// type, whatever the called method returns; the task is moved because QCoro tasks cannot be
// copied.
template <typename Repository> void run(QCoro::Task<Repository> task)
{
    awaitTask(std::move(task));
}

// A signature picture for the completed scene.
QString signatureFile(const QTemporaryDir &dir)
{
    QImage image(600, 200, QImage::Format_ARGB32);
    // A QImage built from a size holds uninitialised pixels, so without this fill the background
    // would be random.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 30, 60), 5, Qt::SolidLine, Qt::RoundCap));
    // The stroke runs from (40, 140) to (560, 60). All control points lie between y 20 and 180,
    // and a Bézier curve stays within the hull of its points, so nothing is cut off by the 600x200
    // image.
    QPainterPath stroke(QPointF(40, 140));
    stroke.cubicTo(120, 20, 180, 180, 260, 90);
    stroke.cubicTo(320, 30, 420, 170, 560, 60);
    painter.drawPath(stroke);
    // The painter lets go of the image here, so that the save below sees finished pixels.
    painter.end();
    // The file lives as long as `dir`, so the caller must keep that directory while the screen may
    // still read the picture.
    const QString path = dir.filePath(QStringLiteral("signature.png"));
    image.save(path);
    return path;
}

// Seeds the scene's intervention, opens its screen and returns the name of
// the item to scroll to (empty: the top).
QString prepare(InterventionScreenWorld &world, Scene scene, const QTemporaryDir &dir)
{
    // Articles come before any activity is switched on, because the discharges scene later waits
    // for the lines those activities produce.
    world.addArticles();
    world.addCustomType(QStringLiteral("Sanificazione cappe cucina"), 1);
    // The starting row has a contact with name and phone; the branches below change it for their
    // scene, and fields not named here keep their defaults.
    Intervention row{.clientAddress = QStringLiteral("Via Giuseppe Verdi 12, 20121 Milano MI"),
                     .clientContactName = QStringLiteral("Anna Bianchi"),
                     .clientContactPhone = QStringLiteral("+39 02 5551234")};
    if (scene == Scene::qrContact || scene == Scene::stations) {
        row.qrCodeRequired = true;
    }
    if (scene == Scene::qrContact) {
        // Dropping the name but keeping the phone makes the contact line fall back to "-" while
        // the call chip stays, which the first test checks.
        row.clientContactName.reset();
        row.officeNotes = QStringLiteral("Citofonare al magazzino sul retro; esche nel locale caldaie.");
    }
    if (scene == Scene::stations) {
        // The pairs are a station's code and its QR code; the unlock calls further down must use
        // the same QR texts. Setting clientId here is also what allows the dereferences in the
        // loop below.
        row.clientId = world.addClientWithStations({{QStringLiteral("R01"), QStringLiteral("QR-R01")},
                                                    {QStringLiteral("R02"), QStringLiteral("QR-R02")},
                                                    {QStringLiteral("R03"), QStringLiteral("QR-R03")}});
        // The site documents card: the client's documents for technicians.
        for (const auto &[title, visible] :
             {std::pair{QStringLiteral("Planimetria magazzino e locale caldaie"), true},
              std::pair{QStringLiteral("Contratto di servizio"), false}}) {
            // Both documents share file name and path and differ in title and visibility, so the
            // seed covers a document shown to technicians next to one that is held back.
            awaitTask(world.database->insert(ClientDocumentsCompanion::insert(
                kCompany, *row.clientId, title, QStringLiteral("documento.pdf"),
                kCompany + QStringLiteral("/client-documents/") + QString::number(*row.clientId) +
                    "/1_documento.pdf.gz",
                QStringLiteral("pdf"), {.visibleToTechnician = visible})));
        }
    }
    if (scene == Scene::completed) {
        // The finished state is written straight into the row instead of pressing the complete
        // button, so this scene does not depend on the completion run.
        row.technicianNotes = QStringLiteral("Esche sostituite in tutte le postazioni.");
        row.technicianSignaturePath = signatureFile(dir);
        // A fixed moment instead of the current time keeps the rendered date the same from run to
        // run.
        row.completedAt = QDateTime(QDate(2026, 3, 14), QTime(16, 45));
        row.status = InterventionStatus::completed;
        row.approvalStatus = ReportApprovalStatus::pendingApproval;
    }
    // The row is stored here, so changes to `row` below this point would not reach the database.
    const qint64 id = world.addIntervention(row);
    InterventionScreenViewModel &screen = world.openScreen(id);
    // The ASSERT macros return void and cannot be used in a function that returns a QString; a
    // failed wait is therefore reported and the steps go on.
    EXPECT_TRUE(world.waitUntilShown());
    const auto repository = world.container->read(interventionRepositoryProvider);
    // Activity numbers start at 1 and list positions at 0, so number 1 is tile 0. The cast is
    // unchecked and relies on this list holding activity tiles.
    const auto tile = [&](TechnicianActivityType type) {
        return static_cast<ActivityTileViewModel *>(
            screen.activityTiles()->tileAt(TechnicianActivityTypeX::number(type) - 1));
    };
    switch (scene) {
    case Scene::fresh:
    case Scene::qrContact:
        return {};
    case Scene::stations: {
        run(repository->toggleActivity(id, TechnicianActivityType::derattizzazione, true, std::nullopt));
        ActivityTileViewModel *rodent = tile(TechnicianActivityType::derattizzazione);
        rodent->toggleExpanded();
        // Station tiles arrive asynchronously, and the lambda below reads positions 0 to 2, so all
        // three must be there first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rodent->stationTiles()->count() == 3; }, 5000));
        const auto station = [&](int i) {
            return static_cast<StationTileViewModel *>(rodent->stationTiles()->tileAt(i))->station().id;
        };
        // Station 0 is unlocked and filled in but not confirmed, which makes it the open one.
        // Station 1 is not touched and stays locked. The writes are awaited one by one, so they
        // reach the database in this order.
        awaitTask(repository->unlockStationWithQr(station(0), QStringLiteral("QR-R01")));
        run(repository->setStationConsumption(station(0), BaitConsumption::p25));
        run(repository->setStationAnomaly(station(0), StationAnomaly::missing, std::nullopt));
        // Station 2 goes the whole way: unlocked, consumption set, verified, then confirmed.
        awaitTask(repository->unlockStationWithQr(station(2), QStringLiteral("QR-R03")));
        run(repository->setStationConsumption(station(2), BaitConsumption::p75));
        run(repository->setStationVerified(station(2), true));
        run(repository->confirmStation(station(2)));
        // The writes are done, but the tile follows the database with a delay; without this wait
        // the picture could show the station before its confirmation.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return static_cast<StationTileViewModel *>(rodent->stationTiles()->tileAt(2))->confirmed();
            },
            5000));
        // With activity id 7 this names the item "activity:7", which show() scrolls to.
        return QStringLiteral("activity:%1").arg(rodent->activity().id);
    }
    case Scene::discharges: {
        run(repository->toggleActivity(id, TechnicianActivityType::adulticida, true, std::nullopt));
        run(repository->toggleActivity(id, TechnicianActivityType::disinfezione, true, std::nullopt));
        // Two activities were switched on and one line is expected from each; expanding after the
        // wait means the card opens with its lines in place.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.dischargeLines().size() == 2; }, 5000));
        screen.toggleDischarges();
        // A typed description keeps the field's label above it.
        tile(TechnicianActivityType::altro)->setDescriptionText(QStringLiteral("Controllo sottotetto"));
        return QStringLiteral("activity:%1").arg(tile(TechnicianActivityType::altro)->activity().id);
    }
    // The row was seeded as completed above, so nothing is left to do but name the item to scroll
    // to.
    case Scene::completed:
        return QStringLiteral("technicianNotes");
    }
    return {};
}

// The first visible item of that name under `root`.
QQuickItem *visibleItem(QQuickItem *root, const QString &name)
{
    // A QQuickItem counts as invisible when an ancestor is hidden, so nothing below a hidden item
    // can match and the whole branch is skipped.
    if (!root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    // Depth first in child order: with several matches, the one met first in the tree wins, not
    // the one nearest the top of the window.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = visibleItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The app bar, and apart from it the scrolling list (whose content passes
// under the bar's edge, cut by the list's clip), or the items given.
void expectTextsWhole(QQuickWindow *window, const QString &what, QList<QQuickItem *> parts = {})
{
    // Texts are measured after the layout has come to rest. A failed ASSERT leaves this helper
    // alone; the calling check carries on.
    ASSERT_TRUE(waitUntilSettled(window));
    if (parts.isEmpty()) {
        parts = {item(window, QStringLiteral("interventionAppBar")),
                 item(window, QStringLiteral("interventionList"))};
    }
    for (QQuickItem *part : parts) {
        const QStringList problems = textLayoutProblems(part);
        EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// Shows the scene; `check` gets the view once it stands where the scene looks.
template <typename Check> void show(const QString &language, Scene scene, QSize size, Check check)
{
    // The order matters: locals are destroyed in reverse, so the view goes before the world it
    // shows, and the directory with the signature picture goes last.
    QTemporaryDir dir;
    InterventionScreenWorld world(language);
    const QString target = prepare(world, scene, dir);
    InterventionScreenView view(world, size);
    // A failure here returns from show() without running `check`, and the caller's loop continues
    // with the next combination.
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    EXPECT_TRUE(waitUntilSettled(view.window));
    if (!target.isEmpty()) {
        view.scrollTo(item(view.window, target), 12);
    }
    check(world, view);
}

// Two languages, five scenes and two sizes make 20 runs, each with a fresh world, so no scene sees
// the rows of another.
TEST(InterventionScreenRenderTest, ScenesInGermanAndItalian)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const Scene scene :
             {Scene::fresh, Scene::qrContact, Scene::stations, Scene::discharges, Scene::completed}) {
            for (const QSize size : {kDesktop, kPhone}) {
                show(
                    language, scene, size, [&](InterventionScreenWorld &world, InterventionScreenView &view) {
                        // For example intervention_qr_contact_de_390x844.
                        const QString name = QStringLiteral("intervention_%1_%2_%3")
                                                 .arg(sceneName(scene), language, sizeName(size));
                        expectTextsWhole(view.window, name);
                        const QImage picture = saveRender(view.window, name);
                        // The app bar's dark gradient.
                        EXPECT_LT(picture.pixelColor(4, 4).lightness(), 80);
                        QQuickItem *body = item(view.window, QStringLiteral("interventionBody"));
                        EXPECT_LE(body->width(), 720);
                        // The header's dark band spans the page, wider than the body.
                        QQuickItem *band = item(view.window, QStringLiteral("clientHeaderBand"));
                        // Scene coordinates are needed because the band's own x is relative to its
                        // parent and would say nothing about the window's edge.
                        const QRectF bandRect =
                            band->mapRectToScene(QRectF(0, 0, band->width(), band->height()));
                        EXPECT_EQ(bandRect.left(), 0);
                        EXPECT_EQ(bandRect.width(), view.window->width());
                        if (scene == Scene::qrContact) {
                            EXPECT_TRUE(item(view.window, QStringLiteral("qrRequiredChip"))->isVisible());
                            EXPECT_TRUE(item(view.window, QStringLiteral("callChip"))->isVisible());
                            EXPECT_EQ(
                                item(view.window, QStringLiteral("contactText"))->property("text").toString(),
                                world.texts().interventionContact(QStringLiteral("-")));
                        }
                        // Only the client with a document for technicians has the card.
                        EXPECT_EQ(item(view.window, QStringLiteral("onsiteDocumentsCard"))->isVisible(),
                                  scene == Scene::stations);
                        // The scene stands at the rodent-control tile, so the header and the cards
                        // near it need a second look; the suffix keeps the first picture from
                        // being overwritten.
                        if (scene == Scene::stations) {
                            view.scrollTo(item(view.window, QStringLiteral("clientHeader")), 0);
                            expectTextsWhole(view.window, name + QStringLiteral("_top"));
                            saveRender(view.window, name + QStringLiteral("_top"));
                        }
                        if (scene == Scene::discharges) {
                            // visibleItem() passes over hidden items of this name, so a result
                            // that is not null already proves that the label is shown.
                            QQuickItem *label =
                                visibleItem(view.window->contentItem(), QStringLiteral("activityDescriptionLabel"));
                            ASSERT_TRUE(label);
                            EXPECT_EQ(label->property("text").toString(),
                                      world.texts().activityDescribeOther());
                        }
                        if (scene == Scene::completed) {
                            EXPECT_TRUE(item(view.window, QStringLiteral("completedBanner"))->isVisible());
                            EXPECT_FALSE(item(view.window, QStringLiteral("completeButton"))->isVisible());
                        }
                        // Read last, so errors raised while scrolling and rendering count as well.
                        EXPECT_TRUE(world.uncaughtErrors.isEmpty())
                            << world.uncaughtErrors.join('\n').toStdString();
                    });
            }
        }
    }
}

TEST(InterventionScreenRenderTest, QrSheetOpen)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : {kDesktop, kPhone}) {
            show(language, Scene::stations, size,
                 [&](InterventionScreenWorld &world, InterventionScreenView &view) {
                     // Declared outside the predicate, because the wait fills it and the clicks
                     // below use it.
                     QQuickItem *locked = nullptr;
                     ASSERT_TRUE(QTest::qWaitFor(
                         [&] {
                             // The single = is intended: it stores the item and its truth ends the
                             // wait. The button belongs to R02, the station prepare() leaves
                             // locked.
                             return (locked = visibleItem(view.window->contentItem(),
                                                          QStringLiteral("stationUnlockButton")));
                         },
                         5000));
                     // The button has to be inside the window before a click at its position can
                     // reach it.
                     view.scrollTo(locked, 200);
                     click(view.window, locked);
                     QObject *sheet = view.window->findChild<QObject *>(QStringLiteral("qrScanSheet"));
                     // The position runs from 0 to 1 while the sheet slides in; before the end of
                     // that movement the texts would be measured and pictured in transit.
                     ASSERT_TRUE(
                         QTest::qWaitFor([&] { return sheet->property("position").toReal() > 0.99; }, 5000));
                     // One click must have opened exactly one sheet, which also makes first()
                     // below valid.
                     ASSERT_EQ(world.sheets.size(), 1);
                     // A picture without a code: the sheet says so and stays open.
                     emit world.sheets.first()->scanner()->unreadable();
                     const QString name =
                         QStringLiteral("intervention_qr_sheet_%1_%2").arg(language, sizeName(size));
                     // The default parts of expectTextsWhole() lie behind the sheet, so the
                     // sheet's own content is passed instead.
                     auto *content = sheet->property("contentItem").value<QQuickItem *>();
                     expectTextsWhole(view.window, name, {content});
                     saveRender(view.window, name);
                 });
        }
    }
}

// Nine languages and three scenes make 27 runs. They check texts and save no pictures.
TEST(InterventionScreenRenderTest, TextsShowWholeInEveryLanguageOnAPhone)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
                                    QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        for (const Scene scene : {Scene::qrContact, Scene::stations, Scene::completed}) {
            // Narrower than kPhone by 30, which leaves long translations less room than in the
            // rendered pictures.
            show(language, scene, QSize(360, 800),
                 [&](InterventionScreenWorld &, InterventionScreenView &view) {
                     // The label reads like "pl stations", so a failure tells the language and the
                     // scene.
                     expectTextsWhole(view.window, language + QLatin1Char(' ') + sceneName(scene));
                 });
        }
    }
}

} // namespace
