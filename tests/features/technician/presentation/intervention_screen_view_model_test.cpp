// The intervention screen's view models against a seeded local database:
// an unknown id; the activity tiles in number order and the custom ones
// from 11 (a row of an archived type still shown); the client header and
// the call chip's address; the note fields' rule for rows that re-emit; the
// description of "altro" saved on every focus loss, a custom note only when
// changed; one completion per press run, with the notes stored first; the
// discharges list; the scroll lock while drawing; the QR sheet's rule.
#include "intervention_screen_world.h"

#include "core/i18n/app_dates.h"
#include "core/i18n/labels.h"
#include "features/technician/presentation/widgets/followed_note.h"
#include "shared/models/technician_activity_type_x.h"

#include "support/fake_qr_scanner.h"
#include "support/fake_url_launcher.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace intervention_screen_testing;

namespace {

// The cast is unchecked: the caller must name the type the list really holds,
// ActivityTileViewModel for activityTiles() and CustomActivityTileViewModel for customTiles(), and
// pass an index that exists.
template <typename Tile> Tile *tileAt(TileListModel *list, int index)
{
    return static_cast<Tile *>(list->tileAt(index));
}

// Turns the number, counted from 1, into a position counted from 0. This holds as long as the
// tiles stand in number order, which the second test checks.
ActivityTileViewModel *activityTile(InterventionScreenViewModel &screen, TechnicianActivityType type)
{
    return tileAt<ActivityTileViewModel>(screen.activityTiles(), TechnicianActivityTypeX::number(type) - 1);
}

TEST(InterventionScreenViewModelTest, AnUnknownIdShowsNotFound)
{
    // Nothing is seeded, so no id can match.
    InterventionScreenWorld world;
    InterventionScreenViewModel &screen = world.openScreen(424242);
    // The lookup is asynchronous, so the state is awaited rather than read right after opening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.bodyState() == QStringLiteral("notFound"); }, 5000));
    EXPECT_EQ(screen.messageText(), world.texts().interventionNotFound());
    // Without a row there is nothing to sign, so no pad exists; callers must expect null in this
    // state.
    EXPECT_EQ(screen.technicianPad(), nullptr);
    EXPECT_FALSE(screen.canComplete());
}

TEST(InterventionScreenViewModelTest, ActivitiesComeByNumberThenCustomActivitiesFromEleven)
{
    InterventionScreenWorld world;
    const qint64 id = world.addIntervention();
    // The number is the sort position. Types are added out of order, 2 before 1, so that insertion
    // order cannot pass for the right one.
    world.addCustomType(QStringLiteral("Controllo trappole UV"), 2);
    world.addCustomType(QStringLiteral("Sanificazione cappe"), 1);
    // Position 0 would put this type first; being archived, it is still expected last.
    const qint64 archived = world.addCustomType(QStringLiteral("Vecchio servizio"), 0, true);
    // The row carries its own name, different from the type's, so the check below can tell which
    // of the two the tile shows.
    awaitTask(world.database->insert(
        InterventionCustomActivitiesCompanion::insert(id, archived, QStringLiteral("Vecchio servizio (registrato)"))));

    InterventionScreenViewModel &screen = world.openScreen(id);
    ASSERT_TRUE(world.waitUntilShown());
    // Two listed types and the recorded archived one make three; waiting for the full count keeps
    // the index reads below in range.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.customTiles()->count() == 3; }, 5000));

    // Ten built-in tiles take the numbers 1 to 10, which is why the custom ones start at 11.
    ASSERT_EQ(screen.activityTiles()->count(), 10);
    // The order of the enumerators is the expected order: position 0 must carry number 1, and so
    // on.
    const QList<TechnicianActivityType> types = enumValues<TechnicianActivityType>();
    for (int i = 0; i < types.size(); ++i) {
        const ActivityTileViewModel *tile = tileAt<ActivityTileViewModel>(screen.activityTiles(), i);
        EXPECT_EQ(tile->number(), i + 1);
        EXPECT_EQ(tile->label(), activityTypeLabel(world.texts(), types.at(i)));
        EXPECT_EQ(tile->hasStations(), types.at(i) == TechnicianActivityType::derattizzazione ||
                                           types.at(i) == TechnicianActivityType::monitoraggio);
        EXPECT_EQ(tile->isOther(), types.at(i) == TechnicianActivityType::altro);
    }
    // Sorted by position 1, then 2, then the archived entry. None is completed, not even the one
    // that already has a row.
    const struct {
        int number;
        const char *name;
        bool completed;
    } expected[] = {{11, "Sanificazione cappe", false},
                    {12, "Controllo trappole UV", false},
                    {13, "Vecchio servizio (registrato)", false}};
    for (int i = 0; i < 3; ++i) {
        const auto *tile = tileAt<CustomActivityTileViewModel>(screen.customTiles(), i);
        EXPECT_EQ(tile->number(), expected[i].number);
        EXPECT_EQ(tile->name(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(tile->completed(), expected[i].completed);
    }

    // The first check of a listed type creates its row; its tile stays the same object.
    auto *first = tileAt<CustomActivityTileViewModel>(screen.customTiles(), 0);
    // The tile has no row yet, so checking it has to insert one.
    first->setCompleted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->completed(); }, 5000));
    // The same object must survive the list's update, since `first` is still read through after
    // the change.
    EXPECT_EQ(screen.customTiles()->tileAt(0), first);
    // The archived type's seeded row and the one just created; the type that was not checked still
    // has none.
    EXPECT_EQ(world.customRows(id).size(), 2);
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST(InterventionScreenViewModelTest, ClientHeaderAndCallChip)
{
    InterventionScreenWorld world;
    // The ? and # in the phone number would start a query and a fragment if the number were parsed
    // as part of an address. No contact name is given, which leads to the "-" below.
    const qint64 phoneOnly = world.addIntervention({.clientAddress = QStringLiteral("Via Roma 1, Milano"),
                                                    .clientContactPhone = QStringLiteral("+39 02 5551?x#y"),
                                                    .qrCodeRequired = true,
                                                    .officeNotes = QStringLiteral("Citofonare al magazzino")});
    // An intervention without any client details, for the empty case at the end.
    const qint64 bare = world.addIntervention();

    {
        InterventionScreenViewModel &screen = world.openScreen(phoneOnly);
        ASSERT_TRUE(world.waitUntilShown());
        EXPECT_EQ(screen.contactText(), world.texts().interventionContact(QStringLiteral("-")));
        EXPECT_EQ(screen.phone(), QStringLiteral("+39 02 5551?x#y"));
        EXPECT_TRUE(screen.qrCodeRequired());
        EXPECT_EQ(screen.clientAddress(), QStringLiteral("Via Roma 1, Milano"));
        EXPECT_EQ(screen.officeNotes(), QStringLiteral("Citofonare al magazzino"));

        // The fake is not handed to the screen; constructing it is enough for callContact() to
        // reach it. It goes away with this block, before the second screen is opened.
        FakeUrlLauncher launcher;
        screen.callContact();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.opened.isEmpty(); }, 5000));
        const QUrl opened = launcher.opened.first();
        EXPECT_EQ(opened.scheme(), QStringLiteral("tel"));
        // The whole number has to arrive in the path; a cut one would dial something else.
        EXPECT_EQ(opened.path(), QStringLiteral("+39 02 5551?x#y"));
        EXPECT_TRUE(opened.query().isEmpty());
        EXPECT_TRUE(opened.fragment().isEmpty());
        EXPECT_TRUE(world.snackBars.isEmpty());

        // The launcher now answers that the call could not be started, which must lead to a
        // message that names the number.
        launcher.answer = false;
        screen.callContact();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !world.snackBars.isEmpty(); }, 5000));
        // Comparing the whole list also proves that the earlier, successful call left no message.
        EXPECT_EQ(world.snackBars, QStringList{world.texts().interventionCallFailed(QStringLiteral("+39 02 5551?x#y"))});
    }

    InterventionScreenViewModel &screen = world.openScreen(bare);
    ASSERT_TRUE(world.waitUntilShown());
    // With neither name nor phone the contact line is empty; the "-" appears when there is a phone
    // without a name.
    EXPECT_TRUE(screen.contactText().isEmpty());
    EXPECT_TRUE(screen.phone().isEmpty());
    EXPECT_FALSE(screen.qrCodeRequired());
    EXPECT_TRUE(screen.officeNotes().isEmpty());
}

TEST(InterventionScreenViewModelTest, PhoneAddressesKeepTheWholeNumberInThePath)
{
    // "555?call=1#x" must keep its ? and # inside the path. "//host.example/x" is refused, because
    // QUrl does not accept a path beginning with two slashes when there is no host.
    const struct {
        const char *number;
        bool valid;
    } cases[] = {{"+39 333 1234567", true}, {"02/555 12", true}, {"555?call=1#x", true}, {"//host.example/x", false}};
    for (const auto &c : cases) {
        const QUrl url = InterventionScreenViewModel::phoneUrl(QString::fromUtf8(c.number));
        EXPECT_EQ(url.isValid(), c.valid) << c.number;
        // An invalid address has no parts worth comparing, so the rest is checked for the valid
        // ones.
        if (c.valid) {
            EXPECT_EQ(url.scheme(), QStringLiteral("tel")) << c.number;
            EXPECT_EQ(url.path(), QString::fromUtf8(c.number)) << c.number;
            EXPECT_TRUE(url.host().isEmpty() && !url.hasQuery() && !url.hasFragment()) << c.number;
        }
    }
}

TEST(InterventionScreenViewModelTest, ANoteFieldTakesTheStoredNoteOnlyWhenTheStoredNoteChanged)
{
    // `before` and `after` are the stored note in two successive emissions of the row, and `field`
    // is what the user sees. With "old" and "old" the typed text stays; with "old" and "remote"
    // the stored note wins; a note that goes from a text to none empties the field.
    const struct {
        const char *field;
        std::optional<const char *> before;
        std::optional<const char *> after;
        const char *expected;
    } cases[] = {
        {"typing", "old", "old", "typing"},       // another column changed
        {"typing", "old", "remote", "remote"},    // the note itself changed
        {"remote", "old", "remote", "remote"},    // already holds it
        {"typing", std::nullopt, std::nullopt, "typing"},
        {"", std::nullopt, "first", "first"},
        {"typing", "old", std::nullopt, ""},      // cleared elsewhere
    };
    for (const auto &c : cases) {
        // Keeps "no note" apart from a text while turning the literals into QString.
        const auto opt = [](std::optional<const char *> text) {
            return text ? std::optional(QString::fromUtf8(*text)) : std::nullopt;
        };
        EXPECT_EQ(followStoredNote(QString::fromUtf8(c.field), opt(c.before), opt(c.after)), QString::fromUtf8(c.expected))
            << c.field;
    }
}

TEST(InterventionScreenViewModelTest, TypedTextSurvivesAnotherDevicesWritesUnlessTheNoteChanged)
{
    InterventionScreenWorld world;
    const qint64 id = world.addIntervention({.technicianNotes = QStringLiteral("stored notes")});
    InterventionScreenViewModel &screen = world.openScreen(id);
    ASSERT_TRUE(world.waitUntilShown());
    EXPECT_EQ(screen.notesText(), QStringLiteral("stored notes"));
    ActivityTileViewModel *other = activityTile(screen, TechnicianActivityType::altro);
    const qint64 otherId = other->activity().id;

    // Both texts are typed without a focus loss, so they exist in the fields while the database
    // still holds other values.
    screen.setNotesText(QStringLiteral("typed notes"));
    other->setDescriptionText(QStringLiteral("typed description"));

    // Another device: new notes, and another column of the activity row.
    const InterventionsTable interventions;
    // Writes past the view models, straight to the database, as a sync from elsewhere would.
    awaitTask(world.database->update(InterventionsCompanion{.technicianNotes = QStringLiteral("remote notes")},
                                     interventions.id.equals(id)));
    const InterventionActivitiesTable activities;
    awaitTask(world.database->update(
        InterventionActivitiesCompanion{.selectedArticleCode = QStringLiteral("ESC-02")}, activities.id.equals(otherId)));
    // These two waits make the checks below meaningful: the fields are looked at after the new
    // rows have reached the view models, not before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->activity().selectedArticleCode == QStringLiteral("ESC-02"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.row() && screen.row()->technicianNotes == QStringLiteral("remote notes"); }, 5000));
    // The screen's notes stay as typed although the row now says "remote notes". They do not
    // follow the stored value, unlike the activity description further down.
    EXPECT_EQ(screen.notesText(), QStringLiteral("typed notes"));
    // Here the row changed in another column, so the typed description stays.
    EXPECT_EQ(other->descriptionText(), QStringLiteral("typed description"));

    // The stored description itself changes: the field takes it.
    awaitTask(world.database->update(InterventionActivitiesCompanion{.note = QStringLiteral("remote description")},
                                     activities.id.equals(otherId)));
    // The description gives way as soon as its own stored value changes, even though the user had
    // typed something else.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->descriptionText() == QStringLiteral("remote description"); }, 5000));
    EXPECT_EQ(screen.notesText(), QStringLiteral("typed notes"));
}

TEST(InterventionScreenViewModelTest, TheOtherDescriptionIsSavedOnEveryFocusLossACustomNoteOnlyWhenChanged)
{
    InterventionScreenWorld world;
    const qint64 id = world.addIntervention();
    const qint64 typeId = world.addCustomType(QStringLiteral("Sanificazione cappe"), 1);
    InterventionScreenViewModel &screen = world.openScreen(id);
    ASSERT_TRUE(world.waitUntilShown());
    // The custom tile is read by index below, so it has to exist first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.customTiles()->count() == 1; }, 5000));
    ActivityTileViewModel *other = activityTile(screen, TechnicianActivityType::altro);
    // The id is what ties a queued push to this activity's row.
    const qint64 otherId = other->activity().id;

    other->setDescriptionText(QStringLiteral("Rimossi nidi"));
    // A typed text is not expected in the database until the field loses focus.
    other->descriptionFocusLost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.activity(id, TechnicianActivityType::altro).note == QStringLiteral("Rimossi nidi"); }, 5000));
    // Unchanged, and saved again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.pushQueued(QStringLiteral("intervention_activities"), otherId); }, 5000));
    // Cleared once the first push is known to be queued; otherwise a late one could pass for the
    // push of the second save.
    world.clearPushes();
    other->descriptionFocusLost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.pushQueued(QStringLiteral("intervention_activities"), otherId); }, 5000));
    // Submitting saves the submitted text, also without a change of state.
    other->submitDescription(QStringLiteral("Rimossi nidi, sigillate fessure"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.activity(id, TechnicianActivityType::altro).note == QStringLiteral("Rimossi nidi, sigillate fessure"); }, 5000));
    // Saving a description must not tick the activity as done.
    EXPECT_FALSE(world.activity(id, TechnicianActivityType::altro).completed);

    auto *custom = tileAt<CustomActivityTileViewModel>(screen.customTiles(), 0);
    // Completing the activity first creates its row, which the dereference below needs.
    custom->setCompleted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return custom->completed(); }, 5000));
    const qint64 rowId = custom->entry().row->id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.pushQueued(QStringLiteral("intervention_custom_activities"), rowId); }, 5000));
    // The push caused by completing is out of the way, so one found later can come from nothing
    // but the note.
    world.clearPushes();
    custom->noteFocusLost();
    // A push that must not happen cannot be waited for, so the test gives it a fixed time to show
    // up.
    QTest::qWait(300);
    EXPECT_FALSE(world.pushQueued(QStringLiteral("intervention_custom_activities"), rowId));

    custom->setNoteText(QStringLiteral("Filtri sostituiti"));
    custom->noteFocusLost();
    // value(0) gives a default row for an empty list, so the predicate can run at any time without
    // an index error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.customRows(id).value(0).note == QStringLiteral("Filtri sostituiti"); }, 5000));
    // Saving the note must leave the other columns of the row alone: still completed, still the
    // same type.
    EXPECT_TRUE(world.customRows(id).value(0).completed);
    EXPECT_EQ(world.customRows(id).value(0).customActivityId, typeId);
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST(InterventionScreenViewModelTest, CompleteStoresTheNotesFirstAndRunsOncePerPress)
{
    InterventionScreenWorld world;
    const qint64 id = world.addIntervention();
    InterventionScreenViewModel &screen = world.openScreen(id);
    ASSERT_TRUE(world.waitUntilShown());
    // Without a signature the intervention cannot be completed, while notes can already be
    // written.
    EXPECT_FALSE(screen.canComplete());
    EXPECT_TRUE(screen.signatureMissing());
    EXPECT_TRUE(screen.notesEnabled());

    const InterventionsTable t;
    // A path is enough here: the view model compares and passes on text, and no picture is created
    // for it.
    awaitTask(world.database->update(InterventionsCompanion{.technicianSignaturePath = QStringLiteral("/tmp/sig.png")},
                                     t.id.equals(id)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.canComplete(); }, 5000));
    EXPECT_EQ(screen.technicianPad()->savedSignature(), QStringLiteral("/tmp/sig.png"));

    // No focus loss follows, so the notes reach the database through complete() or not at all.
    screen.setNotesText(QStringLiteral("Nessuna criticità"));
    screen.complete();
    // The button must be shut as soon as the run starts, without waiting for the database.
    EXPECT_FALSE(screen.canComplete());
    // A second press during the run. If it started another completion, a second message would
    // appear below.
    screen.complete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.completed(); }, 5000));
    // Gives such a second run time to leave its message before the list is compared.
    QTest::qWait(200);
    EXPECT_EQ(world.snackBars, QStringList{world.texts().interventionCompletedSnack()});
    const Intervention row = world.intervention(id);
    // The typed notes are in the same row that is now completed, so they were not lost when the
    // field was closed.
    EXPECT_EQ(row.technicianNotes, QStringLiteral("Nessuna criticità"));
    EXPECT_EQ(row.status, InterventionStatus::completed);
    EXPECT_EQ(row.approvalStatus, ReportApprovalStatus::pendingApproval);
    // After completion the notes are closed and the button stays off, although the signature is
    // still there.
    EXPECT_FALSE(screen.notesEnabled());
    EXPECT_FALSE(screen.canComplete());
    // The moment is turned into local time before it is formatted with Italian dates, so the
    // expected text matches in any time zone.
    EXPECT_EQ(screen.completedText(),
              world.texts().interventionCompletedOn(AppDates(QStringLiteral("it")).dateTime(row.completedAt->toLocalTime())));

    // A cleared signature disables completion again (for an open intervention).
    const qint64 open = world.addIntervention({.technicianSignaturePath = QStringLiteral("/tmp/sig.png")});
    InterventionScreenViewModel &second = world.openScreen(open);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.canComplete(); }, 5000));
    awaitTask(world.database->update(InterventionsCompanion{.technicianSignaturePath = QString()}, t.id.equals(open)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.canComplete(); }, 5000));
    EXPECT_TRUE(second.signatureMissing());
}

TEST(InterventionScreenViewModelTest, DischargesListTheMovementsNewestFirst)
{
    InterventionScreenWorld world;
    // The articles must be known before the activity is completed, since the expected line carries
    // one of their codes.
    world.addArticles();
    const qint64 id = world.addIntervention();
    InterventionScreenViewModel &screen = world.openScreen(id);
    ASSERT_TRUE(world.waitUntilShown());
    // The title counts the lines, so it has a text for zero too.
    EXPECT_EQ(screen.dischargesTitle(), world.texts().interventionWarehouseDischarges(0));
    EXPECT_TRUE(screen.dischargeLines().isEmpty());
    // The list starts closed and can be opened while it is empty.
    EXPECT_FALSE(screen.dischargesExpanded());
    screen.toggleDischarges();
    EXPECT_TRUE(screen.dischargesExpanded());

    ActivityTileViewModel *adulticide = activityTile(screen, TechnicianActivityType::adulticida);
    // Checking the activity is what books the discharge; the screen then learns of it from the
    // database.
    adulticide->setCompleted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.dischargeLines().size() == 1; }, 5000));
    EXPECT_EQ(screen.dischargesTitle(), world.texts().interventionWarehouseDischarges(1));
    // The line is a bullet, the localised reason with the activity's label, the amount and the
    // article code. The sign before the 2 is a real minus, not a hyphen, and the comparison is
    // exact.
    EXPECT_EQ(screen.dischargeLines().first(),
              QStringLiteral("• %1 → −2 (ART-ADU-01)")
                  .arg(world.texts().warehouseReasonActivity(
                      activityTypeLabel(world.texts(), TechnicianActivityType::adulticida))));
    // The product is loaded apart from the discharge line, so the line being there does not mean
    // its text is ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return adulticide->product()->known(); }, 5000));
    EXPECT_EQ(adulticide->product()->dischargeText(),
              world.texts().activityDischarged(QStringLiteral("2"), QStringLiteral("g"), QStringLiteral("Prodotto ART-ADU-01")));
}

TEST(InterventionScreenViewModelTest, DrawingOnAPadLocksTheScrolling)
{
    InterventionScreenWorld world;
    const qint64 id = world.addIntervention();
    InterventionScreenViewModel &screen = world.openScreen(id);
    ASSERT_TRUE(world.waitUntilShown());
    // With a row shown the pad exists, in contrast to the unknown id above.
    ASSERT_NE(screen.clientPad(), nullptr);
    // The lock is set by the start of a stroke, holds while the stroke grows and is released by
    // its end. If it stayed off, a finger drawing on the pad would also move the page; if it
    // stayed on, the page could no longer be scrolled.
    screen.clientPad()->beginStroke(QPointF(10, 10));
    EXPECT_TRUE(screen.scrollLocked());
    screen.clientPad()->extendStroke(QPointF(20, 30));
    EXPECT_TRUE(screen.scrollLocked());
    screen.clientPad()->endStroke();
    EXPECT_FALSE(screen.scrollLocked());
}

TEST(InterventionScreenViewModelTest, TheQrSheetTakesTheFirstNonEmptyCodeOnce)
{
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    // Must exist before the sheet is built, because the sheet gets its scanner during construction
    // and `last` then points to it.
    FakeQrScannerFactory scanners;
    QrScanSheetViewModel sheet(localizer, QStringLiteral("R01"));
    ASSERT_TRUE(scanners.last);
    EXPECT_EQ(sheet.expectedText(), localizer.catalogue().qrExpectedStation(QStringLiteral("R01")));
    QSignalSpy closing(&sheet, &QrScanSheetViewModel::closeRequested);
    // The outer optional tells whether the task has finished, the inner one whether it brought a
    // code. "Finished without a code" and "still waiting" would otherwise look the same.
    std::optional<std::optional<QString>> result;
    // The lambda captures nothing and takes its data as parameters on purpose: the lambda object
    // dies at the end of this statement, while parameters are kept in the coroutine's frame until
    // it ends.
    auto waiting = [](QrScanSheetViewModel *s, std::optional<std::optional<QString>> *out) -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> task = s->result();
        *out = co_await std::move(task);
    }(&sheet, &result);

    // No barcode at all, a barcode without a text, and an empty first barcode followed by a
    // readable one. The last shows that the first barcode alone decides; the sheet does not look
    // for a later usable one.
    const QList<BarcodeCapture> ignored = {
        BarcodeCapture{},
        BarcodeCapture{{ScannedBarcode{std::nullopt}}},
        BarcodeCapture{{ScannedBarcode{QString()}, ScannedBarcode{QStringLiteral("second")}}},
    };
    for (const BarcodeCapture &capture : ignored) {
        scanners.last->report(capture);
        EXPECT_FALSE(sheet.handled());
        EXPECT_FALSE(result.has_value());
    }
    // The code comes with spaces and a second barcode beside it: the spaces must be kept and the
    // second ignored.
    scanners.last->report(BarcodeCapture{{ScannedBarcode{QStringLiteral(" QR-R01 ")}, ScannedBarcode{QStringLiteral("x")}}});
    // After a code has been taken, further captures change nothing.
    scanners.last->report(BarcodeCapture{{ScannedBarcode{QStringLiteral("later")}}});
    // The closing sheet reports back after the code was taken and must not replace the result with
    // "none".
    sheet.sheetClosed();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QStringLiteral(" QR-R01 "));
    // One request to close, in spite of the second capture.
    EXPECT_EQ(closing.size(), 1);

    // Closed without a code: none.
    QrScanSheetViewModel cancelled(localizer, QStringLiteral("R02"));
    std::optional<std::optional<QString>> none;
    auto waitingNone = [](QrScanSheetViewModel *s, std::optional<std::optional<QString>> *out) -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> task = s->result();
        *out = co_await std::move(task);
    }(&cancelled, &none);
    // Closing first finishes the waiting task; without it a caller would wait forever on a sheet
    // the user dismissed.
    cancelled.sheetClosed();
    ASSERT_TRUE(none.has_value());
    // The task has finished, but there is no code in it.
    EXPECT_FALSE(none->has_value());
}

TEST(InterventionScreenViewModelTest, ATypedCodeCountsOnlyUnderTheDevelopmentSetting)
{
    Localizer localizer;
    FakeQrScannerFactory scanners;
    // The sheet's result once it has one (the task lives to the test's end).
    const auto waitFor = [](QrScanSheetViewModel *sheet, std::optional<std::optional<QString>> *out) -> QCoro::Task<> {
        // As in the test above, the data comes in as parameters, so the coroutine does not depend
        // on the lambda object.
        QCoro::Task<std::optional<QString>> task = sheet->result();
        *out = co_await std::move(task);
    };

    // Without the setting a typed code is refused: the sheet stays open.
    qunsetenv("VANTORO_DEV_TYPED_QR");
    // Built while the variable is unset; the sheet takes the setting over at construction.
    QrScanSheetViewModel field(localizer, QStringLiteral("R01"));
    EXPECT_FALSE(field.typedEntryEnabled());
    std::optional<std::optional<QString>> fieldResult;
    auto waitingField = waitFor(&field, &fieldResult);
    // Even the text of a real code is refused here, so what counts is where it came from, not what
    // it says.
    field.submitCode(QStringLiteral("QR-R01"));
    EXPECT_FALSE(field.handled());
    EXPECT_FALSE(fieldResult.has_value());
    // A decoded code still unlocks.
    scanners.last->report(BarcodeCapture{{ScannedBarcode{QStringLiteral("QR-R01")}}});
    // No sheetClosed() was called, so the result is there as soon as the code is detected, before
    // the sheet has closed.
    ASSERT_TRUE(fieldResult.has_value());
    EXPECT_EQ(*fieldResult, QStringLiteral("QR-R01"));

    // With it, the typed text is taken as a detection: an empty one is
    // ignored, the next is returned exactly as typed.
    qputenv("VANTORO_DEV_TYPED_QR", "1");
    QrScanSheetViewModel developer(localizer, QStringLiteral("R02"));
    // Removing the variable straight after construction keeps it from leaking into other tests.
    // The check below still finds typed entry enabled, so the setting is read once, when the sheet
    // is built.
    qunsetenv("VANTORO_DEV_TYPED_QR");
    EXPECT_TRUE(developer.typedEntryEnabled());
    std::optional<std::optional<QString>> developerResult;
    auto waitingDeveloper = waitFor(&developer, &developerResult);
    developer.submitCode(QString());
    EXPECT_FALSE(developerResult.has_value());
    // Spaces are kept, as with a scanned code, so both ways hand the caller the same kind of text.
    developer.submitCode(QStringLiteral(" R02 "));
    ASSERT_TRUE(developerResult.has_value());
    EXPECT_EQ(*developerResult, QStringLiteral(" R02 "));
}

} // namespace
