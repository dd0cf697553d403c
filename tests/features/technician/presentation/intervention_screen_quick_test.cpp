// The intervention screen driven in a Qt Quick window with mouse and keys,
// against a seeded database: ticking an activity shows its product field
// and discharge line and counts the discharge; choosing another product;
// opening the rodent stations (seeded once, in code order); unlocking a
// station with the desktop stand-in (an empty code keeps the sheet open, a
// wrong one shows stationQrMismatch, a QR picture made with libqrencode
// unlocks); choosing a consumption and confirming (the controls go inert,
// the product shows as text); an anomaly, a photo too large or unreadable
// said on the station's tile, and back to none (the photo button goes);
// drawing, confirming and clearing the technician's signature (Complete
// follows); Complete with typed notes stores them first
// and shows the banner; a quick tap of a done box keeps the note typed
// just before it.
#include "intervention_screen_window.h"

#include "support/fake_file_picker.h"
#include "support/qr_image.h"

#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace intervention_screen_testing;
using namespace render_support;

namespace {

// The items under `root` whose names start with the prefix, top to bottom.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &prefix)
{
    // Visibility in Qt Quick takes in the parents, so an item inside a hidden parent is left out
    // here. The tests count on that: tiles of a collapsed station list do not count, whether they
    // were destroyed or just hidden.
    QList<QQuickItem *> found;
    // A std::function rather than auto, because the lambda calls itself by name. It goes on into
    // the children of items that do not match, so matches are found at any depth.
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName().startsWith(prefix) && item->isVisible()) {
            found.append(item);
        }
        for (QQuickItem *child : item->childItems()) {
            walk(child);
        }
    };
    walk(root);
    // The order of childItems need not be the order on screen, so the top edges are compared in
    // scene coordinates. Items with the same top edge come out in no fixed order.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

// Types ASCII text into the window's focused field.
void typeText(QQuickWindow *window, const QString &text)
{
    // The keys go to whatever has the focus, so callers click the field first. A character outside
    // Latin-1 would be turned into 0 by toLatin1, hence the limit to ASCII.
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

// The visible choice of an open drop-down list whose text is `text`.
QQuickItem *choiceWithText(QQuickItem *root, const QString &text)
{
    // The text alone is not enough, since a label inside the delegate can carry the same text. The
    // class name is tested with contains because types defined in QML get a generated suffix after
    // their name.
    const QString type = QString::fromLatin1(root->metaObject()->className());
    if (root->isVisible() && root->property("text").toString() == text &&
        (type.contains(QStringLiteral("MenuItem")) || type.contains(QStringLiteral("ItemDelegate")))) {
        return root;
    }
    // Depth first: the first match wins, and a root that does not match still has its children
    // searched. Null means that no such choice is showing yet, which lets callers poll with this
    // function.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = choiceWithText(child, text)) {
            return found;
        }
    }
    return nullptr;
}

// Each test gets its own seeded world and its own window over it. Tests find tiles through ids and
// models from the world, act with mouse and keys, then wait on either the items or the stored
// rows, because changes arrive asynchronously.
class InterventionScreenQuickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded, so
        // this comes before the view is created.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        world.addArticles();
        // The stations are added out of code order, so the test that reads R01, R02, R03 from the
        // screen proves sorting and not insertion order. R01 has no code, for the case where a
        // first scan enrols one; R02 and R03 have codes to compare with.
        clientId = world.addClientWithStations({{QStringLiteral("R03"), QStringLiteral("QR-R03")},
                                                {QStringLiteral("R01"), std::nullopt},
                                                {QStringLiteral("R02"), QStringLiteral("QR-R02")}});
        interventionId = world.addIntervention({.clientId = clientId,
                                                .clientContactName = QStringLiteral("Anna Bianchi"),
                                                .clientContactPhone = QStringLiteral("+39 02 5551234"),
                                                .qrCodeRequired = true});
        world.openScreen(interventionId);
        view.emplace(world, QSize(800, 1100));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // window without checking it again.
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        ASSERT_TRUE(world.waitUntilShown());
    }
    // The window is destroyed here, while the world with the view models it shows is still alive.
    void TearDown() override { view.reset(); }

    QQuickWindow *window() const { return view->window; }
    QQuickItem *root() const { return window()->contentItem(); }
    QQuickItem *activityTile(TechnicianActivityType type)
    {
        // The tile's object name ends in the activity's row id, so the row is looked up by type
        // first to learn the id.
        return item(window(), QStringLiteral("activity:%1").arg(world.activity(interventionId, type).id));
    }
    QQuickItem *in(QQuickItem *parent, const char *name) const
    {
        return findItem(parent, QString::fromLatin1(name));
    }
    void clickShown(QQuickItem *target)
    {
        // A failed assertion here leaves this helper and not the test that called it; the test
        // goes on to its next wait or check.
        ASSERT_TRUE(target);
        view->scrollTo(target, 200);
        click(window(), target);
    }
    bool sheetOpen() const
    {
        // A drawer is already visible while it slides in, with position running from 0 to 1. At
        // 0.6 its items are still moving and a click could miss them, so the sheet counts as open
        // from just below 1.
        QObject *sheet = drawer();
        return sheet && sheet->property("visible").toBool() && sheet->property("position").toReal() > 0.99;
    }
    // Visible stays true until the closing slide has ended, so halfway through a slide both
    // sheetOpen and sheetClosed are false. Unlike sheetOpen, this needs the drawer object to
    // exist.
    bool sheetClosed() const { return !drawer()->property("visible").toBool(); }
    // A popup is a QObject and not an item, so it is found through the object tree; a walk over
    // child items would not meet it.
    QObject *drawer() const { return window()->findChild<QObject *>(QStringLiteral("qrScanSheet")); }
    QQuickItem *sheetItem(const char *name) const
    {
        // The search starts one level above the content item, at the item that shows the whole
        // popup, so that a header or footer is covered too.
        auto *content = drawer()->property("contentItem").value<QQuickItem *>();
        return findItem(content ? content->parentItem() : nullptr, QString::fromLatin1(name));
    }
    // The station tiles, top to bottom.
    QList<QQuickItem *> stations() const { return itemsNamed(root(), QStringLiteral("station:")); }
    QQuickItem *stationLabelled(const QString &label) const
    {
        // Matches the label in the tile's view model, not the text drawn. The candidates come from
        // stations(), so a collapsed list gives null.
        for (QQuickItem *station : stations()) {
            auto *model = station->property("station").value<StationTileViewModel *>();
            if (model && model->label() == label) {
                return station;
            }
        }
        return nullptr;
    }
    void drawStroke(QQuickItem *surface, QPointF from, QPointF to)
    {
        // Points are given in the surface's own coordinates, while mouse events need window
        // coordinates in whole pixels.
        const auto at = [&](QPointF p) { return surface->mapToScene(p).toPoint(); };
        QTest::mousePress(window(), Qt::LeftButton, {}, at(from));
        // Moves in eighths of the way, so the surface receives a real drag and not just a press
        // and a release. From (30, 40) to (220, 120) the first move goes to (53.75, 50) before
        // rounding and the eighth ends exactly on the target, where the button is released.
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(window(), at(from + (to - from) * step / 8.0), 5);
        }
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at(to));
    }

    InterventionScreenWorld world;
    // Optional, because the view can be built only after SetUp has seeded the world. Declared
    // after the world, it would also be destroyed before it.
    std::optional<InterventionScreenView> view;
    qint64 clientId = 0;
    qint64 interventionId = 0;
};

// Follows one discharge from nothing to its first product and then to another, checking the tile's
// line and the stored article.
TEST_F(InterventionScreenQuickTest, ActivityProductAndDischarges)
{
    QQuickItem *tile = activityTile(TechnicianActivityType::adulticida);
    QQuickItem *product = in(tile, "activityProduct");
    ASSERT_TRUE(product);
    EXPECT_FALSE(product->isVisible());
    const QString none = world.texts().interventionWarehouseDischarges(0);
    EXPECT_EQ(item(window(), QStringLiteral("dischargesTitle"))->property("text").toString(), none);

    // One click leads to three changes on screen: the product field, the discharge line and the
    // count in the title. Each has its own wait, since they need not arrive together.
    clickShown(in(tile, "activityDone"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return product->isVisible(); }, 5000));
    QQuickItem *line = in(tile, "dischargeLine");
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }, 5000));
    EXPECT_EQ(line->property("text").toString(),
              world.texts().activityDischarged(QStringLiteral("2"), QStringLiteral("g"), QStringLiteral("Prodotto ART-ADU-01")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return item(window(), QStringLiteral("dischargesTitle"))->property("text").toString() ==
                   world.texts().interventionWarehouseDischarges(1);
        },
        5000));

    // Another product: the field's options, then the discharge moves to it.
    QQuickItem *input = findItem(product, QStringLiteral("productSearchInput"));
    // The field must hold the current product's name before it is edited, or a late fill could
    // replace the typed search. A missing input makes the condition false and fails the wait
    // instead of crashing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return input && input->property("text").toString() == QStringLiteral("Prodotto ART-ADU-01"); }, 5000));
    clickShown(input);
    // Selecting everything makes the first key replace the old name. Without it the search would
    // be for the old name and "pasta" run together.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    typeText(window(), QStringLiteral("pasta"));
    QQuickItem *option = nullptr;
    // The lambda stores the item it finds, so option is set when the wait succeeds. The typed
    // "pasta" is part of the product's name, "Esca in pasta", not of its code, ESC-02. The search
    // covers the whole window rather than the tile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (option = findItem(window(), QStringLiteral("productOption:ESC-02"))); }, 5000));
    click(window(), option);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return world.activity(interventionId, TechnicianActivityType::adulticida).selectedArticleCode == QStringLiteral("ESC-02"); },
        5000));
    // The stored choice is checked first, then what the tile makes of it: the line goes from 2 g
    // of the first product to 3 g of the second, so both quantity and name must be refreshed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return line->property("text").toString() ==
                   world.texts().activityDischarged(QStringLiteral("3"), QStringLiteral("g"), QStringLiteral("Esca in pasta"));
        },
        5000));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

// Typing over a stored note, then tapping the done box at once (a press of
// 0 ms): the press takes the focus from the field, which saves the typed
// text; the release's toggle must leave that text stored.
TEST_F(InterventionScreenQuickTest, DoneBoxTapKeepsTheTypedNote)
{
    // Sends press and release itself to fix both delays at 0. The point is worked out once, after
    // scrolling, so the release lands where the press did even if the tile changes its layout when
    // the field loses focus.
    const auto tap = [&](QQuickItem *target) {
        ASSERT_TRUE(target);
        view->scrollTo(target, 200);
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, {}, at, 0);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at, 0);
    };
    // Leaves the field focused with text that has not been saved, which is the state the following
    // tap needs.
    const auto retype = [&](QQuickItem *field, const QString &text) {
        clickShown(field);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        typeText(window(), text);
    };

    // "altro": a stored description, typed over, then the box ticked.
    const qint64 otherId = world.activity(interventionId, TechnicianActivityType::altro).id;
    // Only the note is set. It is written straight to the database behind the open screen, so the
    // wait below also shows that the tile picks up outside changes.
    InterventionActivitiesCompanion stored;
    stored.note = std::optional(QStringLiteral("Vecchia descrizione"));
    const InterventionActivitiesTable activities;
    awaitTask(world.database->update(stored, activities.id.equals(otherId)));
    QQuickItem *other = activityTile(TechnicianActivityType::altro);
    QQuickItem *description = in(other, "activityDescription");
    ASSERT_TRUE(QTest::qWaitFor([&] { return description->property("text").toString() == QStringLiteral("Vecchia descrizione"); }, 5000));
    retype(description, QStringLiteral("Rimossi nidi"));
    tap(in(other, "activityDone"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.activity(interventionId, TechnicianActivityType::altro).completed; }, 5000));
    // Both writes have landed once the note settles; the old note would stay.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return world.activity(interventionId, TechnicianActivityType::altro).note == QStringLiteral("Rimossi nidi"); },
        5000))
        << world.activity(interventionId, TechnicianActivityType::altro).note.value_or(QString()).toStdString();
    EXPECT_EQ(description->property("text").toString(), QStringLiteral("Rimossi nidi"));

    // A done custom activity: its note typed over, then the box unticked.
    world.addCustomType(QStringLiteral("Sanificazione cappe"), 1);
    // The custom type is added while the screen is open, so its row has to appear without
    // reopening.
    QQuickItem *customDone = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (customDone = findItem(window(), QStringLiteral("customActivityDone"))); }, 5000));
    // This first tap ticks the box, because the note field is shown once the activity is done. The
    // later tap on the same box unticks it, which covers the toggle in the other direction.
    tap(customDone);
    QQuickItem *note = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (note = findItem(window(), QStringLiteral("customActivityNote"))) && note->isVisible(); }, 5000));
    retype(note, QStringLiteral("Filtri vecchi"));
    // Return saves this first note, so there is an old stored value that a badly ordered toggle
    // could bring back.
    QTest::keyClick(window(), Qt::Key_Return);
    // value(0) gives a default row while the list is empty, so polling may begin before any row
    // exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.customRows(interventionId).value(0).note == QStringLiteral("Filtri vecchi"); }, 5000));
    retype(note, QStringLiteral("Filtri sostituiti"));
    tap(customDone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.customRows(interventionId).value(0).completed; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return world.customRows(interventionId).value(0).note == QStringLiteral("Filtri sostituiti"); }, 5000))
        << world.customRows(interventionId).value(0).note.value_or(QString()).toStdString();
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

// Takes two stations through their whole course: R02 by its stored code up to a confirmed
// consumption, R01 by enrolment up to an anomaly with a photo. The steps build on each other, as
// in the count of snack bars, so their order matters.
TEST_F(InterventionScreenQuickTest, StationsUnlockConfirmAndAnomaly)
{
    QTemporaryDir pictures;
    // The file's suffix selects the image format. The check is an EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    const auto picture = [&](const QString &name, const QImage &image) {
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QString codePicture = picture(QStringLiteral("r02.png"), qrCodeImage(QStringLiteral("QR-R02")));
    // No station in the fixture has this code, so the picture reads well and fails only at the
    // comparison.
    const QString wrongPicture = picture(QStringLiteral("r99.png"), qrCodeImage(QStringLiteral("QR-R99")));
    const QString newPicture = picture(QStringLiteral("r01.png"), qrCodeImage(QStringLiteral("NEW-R01")));
    QImage white(160, 160, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString blankPicture = picture(QStringLiteral("blank.png"), white);
    FakeFilePicker picker;

    QQuickItem *rodent = activityTile(TechnicianActivityType::derattizzazione);
    clickShown(in(rodent, "stationsArrow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stations().size() == 3; }, 5000));
    QStringList labels;
    for (QQuickItem *station : stations()) {
        labels.append(station->property("station").value<StationTileViewModel *>()->label());
        EXPECT_TRUE(in(station, "stationUnlockButton")->isVisible());
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Esca R01"), QStringLiteral("Esca R02"), QStringLiteral("Esca R03")}));
    // Collapsing and opening again seeds nothing more.
    clickShown(in(rodent, "stationsArrow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stations().isEmpty(); }, 5000));
    clickShown(in(rodent, "stationsArrow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stations().size() == 3; }, 5000));

    // R02: there is nothing to type the code into (this machine has no
    // camera, which the sheet says); a picture without a code keeps the
    // sheet open with qrScanNoCode, a wrong code closes it with the mismatch.
    QQuickItem *r02 = stationLabelled(QStringLiteral("Esca R02"));
    clickShown(in(r02, "stationUnlockButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }, 5000));
    EXPECT_EQ(sheetItem("qrExpected")->property("text").toString(), world.texts().qrExpectedStation(QStringLiteral("R02")));
    // Without the development setting the typed-code items are not created at all, so the lookups
    // give null rather than hidden items.
    EXPECT_EQ(sheetItem("qrCodeField"), nullptr);
    EXPECT_EQ(sheetItem("qrConfirmCode"), nullptr);
    EXPECT_EQ(sheetItem("qrCameraPreview")->property("item").value<QObject *>(), nullptr);
    EXPECT_TRUE(sheetItem("qrNoCamera")->isVisible());
    EXPECT_EQ(sheetItem("qrNoCamera")->property("text").toString(), world.texts().qrScanNoCamera());
    QQuickItem *noCode = sheetItem("qrUnreadable");
    EXPECT_FALSE(noCode->isVisible());
    // The picker's answers are set before the click, because the click is what asks for a file.
    picker.answers = {blankPicture};
    click(window(), sheetItem("qrChooseImage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return noCode->isVisible(); }, 5000));
    EXPECT_EQ(noCode->property("text").toString(), world.texts().qrScanNoCode());
    EXPECT_TRUE(sheetOpen());
    picker.answers = {wrongPicture};
    // The button must be enabled again before the second pick, since a click on a disabled item
    // would do nothing and the wait after it would time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetItem("qrChooseImage")->isEnabled(); }, 5000));
    click(window(), sheetItem("qrChooseImage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetClosed() && !world.snackBars.isEmpty(); }, 5000));
    EXPECT_EQ(world.snackBars, QStringList{world.texts().stationQrMismatch()});
    EXPECT_TRUE(in(r02, "stationUnlockButton")->isVisible());

    // The picture of the right code unlocks it.
    picker.answers = {codePicture};
    // The wrong code closed the sheet, so it has to be opened anew for the next try.
    clickShown(in(r02, "stationUnlockButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }, 5000));
    click(window(), sheetItem("qrChooseImage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetClosed(); }, 5000));
    // The lookup is repeated and tested for null inside the wait, because the verified part of the
    // tile may not exist until the station is unlocked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return in(r02, "stationVerified") && in(r02, "stationVerified")->isVisible(); }, 5000));
    EXPECT_TRUE(in(r02, "stationQrIcon")->isVisible());
    // Still the one message from the mismatch: a successful unlock adds none.
    EXPECT_EQ(world.snackBars.size(), 1);

    // A consumption, then Confirm: the controls go inert, the product shows as text.
    QQuickItem *confirm = in(r02, "stationConfirmButton");
    EXPECT_FALSE(confirm->isEnabled());
    clickShown(in(r02, "consumption:50%"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isEnabled(); }, 5000));
    clickShown(confirm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return in(r02, "stationConfirmedText")->isVisible(); }, 5000));
    EXPECT_FALSE(in(r02, "stationVerified")->isEnabled());
    EXPECT_FALSE(in(r02, "stationAnomalyChoice")->isEnabled());
    EXPECT_FALSE(in(r02, "stationProductField")->isVisible());
    EXPECT_EQ(in(r02, "stationProductText")->property("text").toString(), QStringLiteral("Prodotto ART-RAT-01"));
    auto *r02Model = r02->property("station").value<StationTileViewModel *>();
    // Clicking another consumption after confirming must change nothing. There is no event to wait
    // for when nothing happens, so 300 ms give an unwanted change time to show; the index must
    // still be 2, the one for 50%.
    clickShown(in(r02, "consumption:75%"));
    QTest::qWait(300);
    EXPECT_EQ(r02Model->consumptionIndex(), 2);

    // R01 has no stored code: the scanned code enrols it. Then an anomaly and back to none.
    QQuickItem *r01 = stationLabelled(QStringLiteral("Esca R01"));
    picker.answers = {newPicture};
    clickShown(in(r01, "stationUnlockButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }, 5000));
    click(window(), sheetItem("qrChooseImage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return in(r01, "stationAnomalyChoice") && in(r01, "stationAnomalyChoice")->isVisible(); }, 5000));
    QQuickItem *photo = in(r01, "stationPhotoButton");
    EXPECT_FALSE(photo->isVisible());
    // The drop-down's entries lie in the window's overlay and not in the tile, so the search
    // starts at the root. The list must come to rest before the click, or the entry could move
    // away from under it.
    const auto chooseAnomaly = [&](const QString &label) {
        clickShown(in(r01, "stationAnomalyChoice"));
        QQuickItem *choice = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (choice = choiceWithText(root(), label)) != nullptr; }, 5000));
        EXPECT_TRUE(waitUntilSettled(window()));
        click(window(), choice);
    };
    chooseAnomaly(world.texts().stationAnomalyMissing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return photo->isVisible(); }, 5000));
    EXPECT_EQ(in(photo, "stationPhotoText")->property("text").toString(), world.texts().stationAttachPhoto());

    // A photo above the limit, then one that cannot be read: each said on
    // the tile, nothing attached; a readable picture then clears the message.
    QFile large(pictures.filePath(QStringLiteral("grande.jpg")));
    // Resizing gives the file 33 * 1024 * 1024 = 34,603,008 bytes without writing a picture into
    // it. The message expected is the one about size, so the size has to be judged before the
    // contents.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(33 * 1024 * 1024));
    large.close();
    // One answer for each of the three presses below, in this order: too large, failing to read,
    // readable. The last reuses the QR picture simply as a valid image.
    picker.answers = {large.fileName(), FakeFilePicker::Fail{QStringLiteral("unreadable")}, codePicture};
    QQuickItem *photoError = in(r01, "stationPhotoError");
    // A click on the button, once the last pick has ended.
    const auto pressPhoto = [&] {
        // Remembers how many picks were asked for, so the last wait proves that this very click
        // reached the button and opened a new one.
        const qsizetype asked = picker.requests.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return photo->isEnabled(); }, 5000));
        view->scrollTo(photo, 200);
        // The anomaly list's closing drop-down lies over the button until its
        // exit transition ends.
        QObject *anomalyPopup = in(r01, "stationAnomalyChoice")->property("popup").value<QObject *>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !anomalyPopup->property("visible").toBool(); }, 5000));
        EXPECT_TRUE(waitUntilSettled(window()));
        click(window(), photo);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker.requests.size() > asked; }, 5000));
    };
    // The messages stand in the order of the queued answers. The text is compared as well as the
    // visibility, because on the second round the first message may still be showing.
    for (const QString &expected : {world.texts().stationPhotoTooLarge(), world.texts().stationPhotoUnreadable()}) {
        pressPhoto();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return photoError->isVisible() && photoError->property("text").toString() == expected; }, 5000))
            << expected.toStdString();
    }
    EXPECT_FALSE(r01->property("station").value<StationTileViewModel *>()->hasPhoto());
    pressPhoto();
    // The text can change before the work behind it is finished, so the wait also asks for the
    // tile to be idle before the anomaly is changed again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return in(photo, "stationPhotoText")->property("text").toString() == world.texts().stationPhotoAttached() &&
                   !r01->property("station").value<StationTileViewModel *>()->busy();
        },
        5000));
    EXPECT_FALSE(photoError->isVisible());
    chooseAnomaly(world.texts().stationAnomalyNone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !photo->isVisible(); }, 5000));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

// The counterpart of the check that the typed-code field is absent: with the environment variable
// set, the sheet offers the field and a typed code unlocks the station.
TEST_F(InterventionScreenQuickTest, TheDevelopmentSettingAddsALabelledTypedCodeField)
{
    // Set before the sheet is opened and removed once it is open, so the setting does not reach
    // later tests in the same process. The field is looked up after the removal and must still be
    // there.
    qputenv("VANTORO_DEV_TYPED_QR", "1");
    QQuickItem *rodent = activityTile(TechnicianActivityType::derattizzazione);
    clickShown(in(rodent, "stationsArrow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stations().size() == 3; }, 5000));
    QQuickItem *r03 = stationLabelled(QStringLiteral("Esca R03"));
    clickShown(in(r03, "stationUnlockButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }, 5000));
    qunsetenv("VANTORO_DEV_TYPED_QR");
    QQuickItem *field = sheetItem("qrCodeField");
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_EQ(sheetItem("qrCodeLabel")->property("text").toString(), world.texts().qrTypedCode());
    // Guards the label's wording: the field must not be labelled with the text used for a
    // warehouse code.
    EXPECT_NE(world.texts().qrTypedCode(), world.texts().warehouseCode());
    click(window(), field);
    typeText(window(), QStringLiteral("QR-R03"));
    click(window(), sheetItem("qrConfirmCode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return in(r03, "stationVerified") && in(r03, "stationVerified")->isVisible(); }, 5000));
    EXPECT_TRUE(world.snackBars.isEmpty());
}

// Complete depends on the stored signature: it is enabled by signing, disabled by clearing and
// enabled again by a second signing, before the visit is completed with notes still being typed.
TEST_F(InterventionScreenQuickTest, SignatureAndCompletion)
{
    QQuickItem *complete = item(window(), QStringLiteral("completeButton"));
    QQuickItem *pad = item(window(), QStringLiteral("technicianSignature"));
    ASSERT_TRUE(complete && pad);
    EXPECT_FALSE(complete->isEnabled());
    EXPECT_TRUE(item(window(), QStringLiteral("signatureRequiredHint"))->isVisible());

    const auto sign = [&] {
        view->scrollTo(pad, 100);
        QQuickItem *surface = findItem(pad, QStringLiteral("signatureSurface"));
        QObject *list = view->list();
        // Starts false, so a stroke that sends no strokesChanged at all fails the check too.
        bool lockedWhileDrawing = false;
        // The list is locked only during the stroke, so its state has to be sampled from inside
        // it, on each change of the strokes. After the release there would be nothing left to see.
        const QMetaObject::Connection watching =
            QObject::connect(world.screen->technicianPad(), &SignaturePadModel::strokesChanged, list,
                             [&] { lockedWhileDrawing = !list->property("interactive").toBool(); });
        // The stroke runs 80 units downwards, enough for an unlocked list to take it as a scroll.
        // An unchanged contentY shows that the pad kept the drag.
        const qreal contentY = list->property("contentY").toReal();
        drawStroke(surface, QPointF(30, 40), QPointF(220, 120));
        EXPECT_TRUE(lockedWhileDrawing);
        EXPECT_TRUE(list->property("interactive").toBool());
        EXPECT_EQ(list->property("contentY").toReal(), contentY);
        // The lambda refers to locals of this call. Left connected, it would write to a dead
        // variable when the strokes change later, for example on clearing.
        QObject::disconnect(watching);
        click(window(), findItem(pad, QStringLiteral("signatureConfirmButton")));
    };
    sign();
    ASSERT_TRUE(QTest::qWaitFor([&] { return complete->isEnabled(); }, 10000));
    EXPECT_FALSE(world.intervention(interventionId).technicianSignaturePath.value_or(QString()).isEmpty());

    click(window(), findItem(pad, QStringLiteral("signatureClearButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !complete->isEnabled(); }, 5000));
    EXPECT_EQ(world.intervention(interventionId).technicianSignaturePath, QString());

    sign();
    ASSERT_TRUE(QTest::qWaitFor([&] { return complete->isEnabled(); }, 10000));

    // The notes are typed but not committed with Return, so when Complete is clicked the text
    // exists only in the field.
    QQuickItem *notes = view->show(QStringLiteral("technicianNotes"));
    click(window(), notes);
    typeText(window(), QStringLiteral("Esche sostituite"));
    // Complete straight from the field: the typed notes are stored first.
    view->scrollTo(complete, 300);
    click(window(), complete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(window(), QStringLiteral("completedBanner"))->isVisible(); }, 5000));
    // A completed visit is closed to editing: the button goes and the notes are disabled, while
    // the stored row already holds the typed text.
    EXPECT_FALSE(complete->isVisible());
    EXPECT_EQ(world.intervention(interventionId).technicianNotes, QStringLiteral("Esche sostituite"));
    EXPECT_FALSE(notes->isEnabled());
    // Looks for the message among all that were shown, since earlier steps may have added others.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.snackBars.contains(world.texts().interventionCompletedSnack()); }, 5000));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

} // namespace
