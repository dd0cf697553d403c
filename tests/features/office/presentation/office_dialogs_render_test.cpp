// Renders the client dialogs in German and Italian at a desktop and a phone
// size: the form new and editing (password hidden, then shown), the
// stations dialog without an eligible article, with the completion panel
// open, and with stations of both activities (one QR registered); then
// checks that the texts show whole in all nine languages on a phone, and
// that the checks' snack bars show above the dialogs.
// Pictures go to <build>/renders/.
#include "office_dialogs_window.h"

#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// Initialised with the other namespace-scope objects, so the call is made before main starts the
// tests. Nothing here reads the pointer; it exists to make that call happen.
const auto *const themeEnvironment = addThemeEnvironment();

// Desktop first, then phone. With the two languages of inEachLanguageAndSize this makes four runs
// for a check.
const QSize kSizes[] = {QSize(1280, 900), QSize(390, 844)};

// QSize(390, 844) gives "390x844". The result becomes part of the picture names, so pictures of
// different sizes do not overwrite one another.
QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Under `root`.
void expectTextsWhole(QQuickWindow *window, const QString &what, QQuickItem *root)
{
    // Positions and sizes are measured below, so the window has to be at rest first. A failed
    // ASSERT in this helper returns from the helper alone: the calling test goes on with its next
    // step.
    ASSERT_TRUE(waitUntilSettled(window));
    // A missing root stops here with the name of the state, before its items would be read.
    ASSERT_TRUE(root) << what.toStdString();
    const QStringList problems = textLayoutProblems(root);
    // Each problem found goes on a line of its own under the name of the state, so one failure
    // lists them all.
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

// The dialog's title, its content and its buttons, each on its own: the
// content scrolls beneath the title and the buttons.
void expectDialogTextsWhole(QQuickWindow *window, const QString &what, const QString &dialog)
{
    // The parts are found by composed object names: "clientForm" leads to "clientFormTitle",
    // "clientFormContent" and "clientFormFooter". The part is also added to the message, as in
    // "new client Title". A dialog checked here has to name its three parts this way.
    for (const char *part : {"Title", "Content", "Footer"}) {
        expectTextsWhole(window, what + QLatin1Char(' ') + QLatin1String(part),
                         item(window, dialog + QLatin1String(part)));
    }
}

// A client for the editing form with its fields filled in. Only the name goes through the
// repository; the other values are set on the returned copy and are not written to the database.
// The copy keeps the id of the stored row, so the form treats it as an existing client, but
// reading that id again would not give the address or the contact set here.
Client storedClient(OfficeDialogsWorld &world)
{
    Client client = world.addClient(QStringLiteral("Ristorante Da Mario"));
    client.address = QStringLiteral("Via Roma 12");
    client.city = QStringLiteral("Milano");
    client.province = QStringLiteral("MI");
    client.latitude = 45.4642;
    client.longitude = 9.19;
    client.contactName = QStringLiteral("Mario Bianchi");
    client.contactPhone = QStringLiteral("+39 333 1234567");
    client.phone = QStringLiteral("+39 02 1234567");
    client.noticeHours = 48;
    client.qrCodeRequired = true;
    client.loginEmail = QStringLiteral("mario@example.com");
    client.notes = QStringLiteral("Ingresso dal cortile");
    client.language = QStringLiteral("it");
    return client;
}

// A client with three rodent-control and two monitoring stations, the first registered.
Client clientWithStations(OfficeDialogsWorld &world)
{
    // The two articles come first because the ranges below refer to them by code. Their activities
    // differ, which is what gives the client stations of two kinds.
    world.addArticle(QStringLiteral("RAT-01"), QStringLiteral("Esca ratticida in pasta"),
                     TechnicianActivityType::derattizzazione);
    world.addArticle(QStringLiteral("MON-07"), QStringLiteral("Trappola a colla per monitoraggio"),
                     TechnicianActivityType::monitoraggio);
    const Client client = world.addClient(QStringLiteral("Ristorante Da Mario"));
    const auto stations = world.container->read(clientContractStationRepositoryProvider);
    // Builds the station's label from its code: "M02" becomes "Stazione M02". The tests wait for
    // the item "station:Stazione M02", so a change to this text must be made there too.
    const auto label = [](const QString &code) { return QStringLiteral("Stazione ") + code; };
    // Numbers 1 to 3 with the prefix T: three stations for the bait article. The task is awaited,
    // so the rows exist before the next step.
    awaitTask(stations->generateRange(OfficeDialogsWorld::kCompany, client.id, QStringLiteral("RAT-01"),
                                      QStringLiteral("T"), 1, 3, label));
    // Numbers 1 to 2 with the prefix M. The last of them is M02, the station the tests look for.
    awaitTask(stations->generateRange(OfficeDialogsWorld::kCompany, client.id, QStringLiteral("MON-07"),
                                      QStringLiteral("M"), 1, 2, label));
    // stations() sorts by activity type and then by station code, so first() is the same station
    // on every run. The list must not be empty here, which is why the ranges are generated before.
    world.registerSticker(world.stations(client.id).first().id, QStringLiteral("QR-1"));
    return client;
}

// Runs the check once for each pair of language and size, with a new world and a new window each
// time, so no client, article or open dialog carries over. An ASSERT inside the check leaves that
// run alone and the next pair still follows; an ASSERT in this function ends all the remaining
// pairs.
template <typename Check> void inEachLanguageAndSize(Check check)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            // Declared before the view, so it is destroyed after it: the window and its dialogs
            // work with this world's container and localizer and must be gone first.
            OfficeDialogsWorld world;
            // The world's constructor sets Italian, so the language has to be chosen after it and
            // before a dialog is opened.
            world.localizer.setLocale(language);
            OfficeDialogsView view(size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            // The name joins language and size, for example "de_390x844". The check appends it to
            // its picture names.
            check(world, view, QStringLiteral("%1_%2").arg(language, sizeName(size)));
        }
    }
}

TEST(OfficeDialogsRenderTest, ClientFormNewAndEditing)
{
    inEachLanguageAndSize([](OfficeDialogsWorld &world, OfficeDialogsView &view, const QString &name) {
        // Without a client the dialog opens as the form for a new one.
        view.showClientForm(world);
        expectDialogTextsWhole(view.window, QStringLiteral("new client"), QStringLiteral("clientForm"));
        const QImage picture = saveRender(view.window, QStringLiteral("office_client_form_new_") + name);
        QQuickItem *content = item(view.window, QStringLiteral("clientFormScroller"));
        // The limit holds at both sizes. The desktop window, 1280 wide, is where it matters: the
        // phone window is itself only 390 wide.
        EXPECT_LE(content->width(), 460);
        // The dialog's white over the dimmed page.
        const QPointF middle = content->mapToScene(QPointF(content->width() / 2, 2));
        // The sample lies at half the content's width, 2 units below its top edge. Lightness runs
        // from 0 to 255, so above 240 means nearly white; a form drawn beneath the dimmer would be
        // darker. The scene position is used directly as a pixel position, which needs a picture
        // with one pixel per unit.
        EXPECT_GT(picture.pixelColor(middle.toPoint()).lightness(), 240);
        click(view.window, item(view.window, QStringLiteral("clientFormCancel")));
        // The view has one closed flag for all its dialogs. Opening the second before the first
        // has finished would let the first one's end set the flag that the second has just
        // cleared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return *view.closed; }, 5000));

        view.showClientForm(world, storedClient(world));
        QQuickItem *password = item(view.window, QStringLiteral("passwordField"));
        // Set as a property rather than typed, so the text does not depend on focus or on the
        // field being in sight.
        password->setProperty("text", QStringLiteral("nuova-password"));
        // The password at the bottom of the scrolling content.
        QQuickItem *scroller = item(view.window, QStringLiteral("clientFormScroller"));
        // The last scroll position is the content's height less the visible height: 900 of content
        // in a view of 600 gives 300. Content of 500 would give -100, which qMax turns into 0, so
        // a form that fits stays at its top.
        scroller->setProperty("contentY",
                              qMax(0.0, scroller->property("contentHeight").toReal() - scroller->height()));
        expectDialogTextsWhole(view.window, QStringLiteral("edit, hidden"), QStringLiteral("clientForm"));
        saveRender(view.window, QStringLiteral("office_client_form_edit_hidden_") + name);
        // The button at the end of the field switches the password from hidden to shown. The texts
        // are checked again afterwards because the readable password is laid out differently from
        // the masked one.
        click(view.window, item(view.window, QStringLiteral("passwordFieldTrailing")));
        expectDialogTextsWhole(view.window, QStringLiteral("edit, shown"), QStringLiteral("clientForm"));
        saveRender(view.window, QStringLiteral("office_client_form_edit_shown_") + name);
        // 0 is TextInput.Normal, the mode that displays the characters as they are.
        EXPECT_EQ(password->property("echoMode").toInt(), 0);
        // The dialogs run as detached tasks, so an exception in one does not reach this test by
        // itself. The world's handler collects it, and this line turns it into a failure.
        EXPECT_TRUE(world.uncaughtErrors.isEmpty());
    });
}

// Takes one world through three states in turn: the notice, the list and the open completion
// panel. The larvicide article and the first client stay in the database while the second dialog
// is shown.
TEST(OfficeDialogsRenderTest, StationsDialogStates)
{
    inEachLanguageAndSize([](OfficeDialogsWorld &world, OfficeDialogsView &view, const QString &name) {
        // Only an article of another activity: the amber notice.
        world.addArticle(QStringLiteral("LAR"), QStringLiteral("Larvicida"),
                         TechnicianActivityType::antilarvale);
        view.showStations(world, world.addClient(QStringLiteral("Bar Centrale")));
        // The notice is waited for, so the texts are not measured and the picture is not taken
        // before it is visible.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return item(view.window, QStringLiteral("noEligibleArticles"))->isVisible(); }, 5000));
        expectDialogTextsWhole(view.window, QStringLiteral("no eligible article"),
                               QStringLiteral("stations"));
        saveRender(view.window, QStringLiteral("office_stations_no_article_") + name);
        click(view.window, item(view.window, QStringLiteral("stationsClose")));
        // Both station dialogs use the same closed flag, so the first has to end before the second
        // is opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return *view.closed; }, 5000));

        view.showStations(world, clientWithStations(world));
        // M02 belongs to the second range. Waiting for its row keeps the picture from showing the
        // list before it is filled.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return findItem(view.window, QStringLiteral("station:Stazione M02")); }, 5000));
        expectDialogTextsWhole(view.window, QStringLiteral("stations of both activities"),
                               QStringLiteral("stations"));
        saveRender(view.window, QStringLiteral("office_stations_list_") + name);

        // A click into the field opens the completion panel without typing, so the options are not
        // narrowed by any text.
        click(view.window, item(view.window, QStringLiteral("articleField")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return findItem(view.window, QStringLiteral("articleOption:MON-07")); }, 5000));
        QQuickItem *options = item(view.window, QStringLiteral("articleOptions"));
        // The check starts at the panel itself. The dialog's own texts, which the panel may cover,
        // were already checked in the step before.
        expectTextsWhole(view.window, QStringLiteral("completion panel"), options);
        saveRender(view.window, QStringLiteral("office_stations_completion_") + name);
        EXPECT_TRUE(world.uncaughtErrors.isEmpty());
    });
}

// The checks of Save and Generate answer with a snack bar while their
// dialog stays open: it must be readable above the dialog and its dimmer,
// at the office's smallest desktop window and on a phone.
TEST(OfficeDialogsRenderTest, ValidationMessagesShowAboveTheDialogs)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        // This test has its own sizes and therefore its own loops. The ASSERTs stand directly in
        // the test body, so a failed one ends the whole test, including the languages and sizes
        // still to come.
        for (const QSize size : {QSize(1100, 720), QSize(390, 844)}) {
            OfficeDialogsWorld world;
            world.localizer.setLocale(language);
            OfficeDialogsView view(size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            const QString name = QStringLiteral("%1_%2").arg(language, sizeName(size));
            // The expected messages come from the same catalogue that the dialogs use, in the
            // language just set, so no text is repeated here.
            const AppLocalizations &texts = world.localizer.catalogue();

            view.showClientForm(world);
            // Save on an untouched form: the credentials are missing, so the dialog answers with a
            // message and stays open.
            click(view.window, item(view.window, QStringLiteral("clientFormSave")));
            // The picture is saved before the check, so it is there to look at when the check
            // fails.
            saveRender(view.window, QStringLiteral("office_client_form_credentials_required_") + name);
            expectSnackBarOnTop(view.window, texts.clientFormCredentialsRequired());
            // No call hides this message; it has to leave by itself within the 5 seconds. Cancel
            // is clicked after that.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(view.window, QStringLiteral("snackBarLayer")); }, 5000));
            click(view.window, item(view.window, QStringLiteral("clientFormCancel")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return *view.closed; }, 5000));

            // The article exists but is not chosen yet. The first click on Generate therefore
            // stops at the missing choice and not at the range.
            world.addArticle(QStringLiteral("RAT-01"), QStringLiteral("Esca ratticida"),
                             TechnicianActivityType::derattizzazione);
            const Client client = world.addClient(QStringLiteral("Bar Centrale"));
            view.showStations(world, client);
            click(view.window, item(view.window, QStringLiteral("generateButton")));
            saveRender(view.window, QStringLiteral("office_stations_choose_article_") + name);
            expectSnackBarOnTop(view.window, texts.stationsChooseArticleFirst());
            // Hidden by hand instead of waited out, so that the next message cannot be mistaken
            // for this one.
            view.messenger.hideCurrentSnackBar();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(view.window, QStringLiteral("snackBarLayer")); }, 5000));

            click(view.window, item(view.window, QStringLiteral("articleField")));
            QQuickItem *option = nullptr;
            // The assignment inside the condition is intended: the wait ends at the first poll
            // that finds the option, and the pointer found is the one clicked below.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return (option = findItem(view.window, QStringLiteral("articleOption:RAT-01"))); }, 5000));
            // Finding the option proves that it exists, not that the panel has come to rest. The
            // pause lets it settle so that the click lands on the option.
            QTest::qWait(300);
            click(view.window, option);
            // Time for the panel to close before the click on the next field.
            QTest::qWait(400);
            click(view.window, item(view.window, QStringLiteral("lastNumberField")));
            // Selects what the field holds so that the next key replaces it. Without this the 0
            // would be added to the number already there, and 10 could become 100, a valid end.
            QTest::keyClick(view.window, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(view.window, Qt::Key_0);
            // With an article chosen and 0 as the last number, Generate gets past the first check
            // and stops at the range.
            click(view.window, item(view.window, QStringLiteral("generateButton")));
            saveRender(view.window, QStringLiteral("office_stations_check_range_") + name);
            expectSnackBarOnTop(view.window, texts.stationsCheckRange());
            // Read from the database and not from the list in the dialog: neither of the two
            // refused clicks may have stored a station.
            EXPECT_TRUE(world.stations(client.id).isEmpty());
            EXPECT_TRUE(world.uncaughtErrors.isEmpty());
        }
    }
}

// Goes through both dialogs in nine languages at 360 by 800, narrower than the phone size of the
// pictures. It saves no pictures; the text checks alone decide.
TEST(OfficeDialogsRenderTest, TextsShowWholeInEveryLanguageOnAPhone)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
                                    QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        // A new world for each language, so that both dialogs open with a single language from the
        // start and with the same data.
        OfficeDialogsWorld world;
        world.localizer.setLocale(language);
        OfficeDialogsView view(QSize(360, 800));
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        // The filled form is used because it has values as well as labels to fit into the narrow
        // width.
        view.showClientForm(world, storedClient(world));
        // The language begins the message, as in "pl form Footer", so a failure tells which
        // translation is too long and in which part.
        expectDialogTextsWhole(view.window, language + QStringLiteral(" form"), QStringLiteral("clientForm"));
        click(view.window, item(view.window, QStringLiteral("clientFormCancel")));
        // The flag is shared by both dialogs, so the form must have finished before showStations
        // clears it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return *view.closed; }, 5000));
        view.showStations(world, clientWithStations(world));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return findItem(view.window, QStringLiteral("station:Stazione M02")); }, 5000));
        expectDialogTextsWhole(view.window, language + QStringLiteral(" stations"),
                               QStringLiteral("stations"));
    }
}

} // namespace
