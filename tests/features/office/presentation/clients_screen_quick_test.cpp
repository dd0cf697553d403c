// The clients screen and the WhatsApp composer driven through their QML in a
// window under a virtual X server, with a recording URL launcher: typing and
// clearing the search, the QR switch, every entry of a card's menu, the
// deletion through its confirmation, the composer opened from the event
// dialog after a time change and from an intervention whose client is gone,
// a refused link; a pulled change of one row that keeps the scroll position
// and every card; and the screens rendered in German and Italian at a desktop
// and a phone size for a person to look at (<build>/renders/).
#include "features/office/presentation/screens/clients_view_model.h"
#include "features/office/presentation/widgets/event_detail_dialog_model.h"
#include "features/office/presentation/widgets/whatsapp_composer.h"

#include "build_settings.h"
#include "core/i18n/app_dates.h"
#include "l10n/generated/app_localizations.h"
#include "office_dialogs_world.h"
#include "shared/widgets/scaffold_messenger.h"
#include "support/fake_url_launcher.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically, so each plugin has to be referenced from the
// executable. Without these references the imports in the window source below may not resolve.
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

namespace {

using namespace render_support;

// The window's two required properties and its size are left out here and come from the initial
// properties in show(). The snack bar host is declared after the screen, so it is stacked above
// it. The objectName values are what the tests search for.
const char *const kClientsWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ApplicationWindow {
    id: window
    required property ClientsViewModel clients
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    ClientsScreen {
        objectName: "clientsScreen"
        anchors.fill: parent
        viewModel: window.clients
    }
    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// Sends one key click per character to whichever item has the focus, so the caller clicks the
// field first. Characters outside Latin-1 turn into a null character in toLatin1(), so the text
// must stay within that set.
void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

// The behaviour tests use the first size. The render test goes through both and names a width
// above 600 "desktop", so 1280 gives "desktop" and 390 gives "phone".
const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};

// Holds one window over one test database. A test calls show() first, then adds clients through
// the repository or the database and waits for the screen to follow. Input goes through the
// window, while results are read from the QML items, the view model or the stored rows.
class ClientsScreenQuickTest : public ::testing::Test {
protected:
    // Builds a fresh view model and window, and can run again within a test once TearDown() has
    // released the previous pair. It returns void because the ASSERT macros leave the function
    // with a plain return.
    void show(const QString &language, QSize size)
    {
        // Set before the view model and the window exist, so that their first texts are already in
        // the requested language.
        world.localizer.setLocale(language);
        // The app-wide key and the window's snack bar host share this messenger, so a message
        // raised through the key can be read back with snackBarText().
        appScaffoldMessengerKey().attach(&messenger);
        screen = std::make_unique<ClientsViewModel>(*world.container, world.localizer);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Required properties must have their values when the root object is created; setting them
        // after loading would be too late. QML gets plain pointers here, and the fixture keeps
        // ownership of both objects.
        engine->setInitialProperties({{QStringLiteral("clients"), QVariant::fromValue(screen.get())},
                                      {QStringLiteral("messenger"), QVariant::fromValue(&messenger)},
                                      {QStringLiteral("width"), size.width()},
                                      {QStringLiteral("height"), size.height()}});
        engine->loadData(kClientsWindow);
        // A QML error or an unset required property leaves no root object, so loading failures
        // show up here.
        ASSERT_FALSE(engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // The engine goes first because its items are bound to the view model, and the view model goes
    // before the world whose container it was given. The render test also calls this between
    // rounds, so it has to tolerate a second call with both pointers already null.
    void TearDown() override
    {
        engine.reset();
        screen.reset();
        appScaffoldMessengerKey().attach(nullptr);
    }
    QQuickItem *host() { return item(window, QStringLiteral("clientsScreen")); }
    // The item is looked up again at each poll, since a dialog may create it only during the wait.
    // Gives false after five seconds. Opacity is checked on the item itself, not on its parents.
    bool waitFor(const QString &name)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *found = findItem(window, name);
                return found && found->isVisible() && found->opacity() > 0.99;
            },
            5000);
    }
    // A missing item and a hidden one both count as gone, so it does not matter whether a closed
    // dialog is destroyed or kept.
    bool waitGone(const QString &name)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *found = findItem(window, name);
                return !found || !found->isVisible();
            },
            5000);
    }
    // Blocks until the client is stored and returns its id. The screen hears of the new row later,
    // through the event loop, so callers wait for the card count before they look for a card.
    qint64 add(const QString &name, ClientRepository::CreateRequest request = {})
    {
        return awaitTask(world.container->read(clientRepositoryProvider)
                             ->create(OfficeDialogsWorld::kCompany, name, std::nullopt, std::move(request)));
    }
    // Three clients for different card layouts: the first has nearly every field filled, the
    // others leave gaps.
    void addVariedClients()
    {
        add(QStringLiteral("Bar Sport"), {.address = QStringLiteral("Via Roma 1"),
                                          .city = QStringLiteral("Milano"),
                                          .province = QStringLiteral("MI"),
                                          .phone = QStringLiteral("+39 02 1234567"),
                                          .contactName = QStringLiteral("Anna Bianchi"),
                                          .contactPhone = QStringLiteral("333 1234567"),
                                          .latitude = 45.4642,
                                          .longitude = 9.19,
                                          .noticeHours = 48,
                                          .qrCodeRequired = true});
        // Has a contact phone but no phone of its own; the composer is expected to report a
        // missing number for it.
        add(QStringLiteral("Hotel Duomo"),
            {.province = QStringLiteral("TO"), .contactPhone = QStringLiteral("011 55")});
        // The long name and address put the text layout check under strain at the phone width.
        add(QStringLiteral("Ristorante Da Mario con un nome molto lungo per la scheda"),
            {.address = QStringLiteral("Corso Vittorio Emanuele II 120"), .city = QStringLiteral("Roma")});
    }
    // Searches the cards the current query lets through, not the whole table, and returns the
    // first match. 0 means that no card has this name.
    qint64 idOf(const QString &name)
    {
        for (const QVariant &card : screen->cards()->list()) {
            if (card.toMap().value(QStringLiteral("name")).toString() == name) {
                return card.toMap().value(QStringLiteral("id")).toLongLong();
            }
        }
        return 0;
    }
    // Null when the list has not created a card for this client, as happens for rows far outside
    // the view.
    QQuickItem *card(qint64 id)
    {
        return findItem(window, QStringLiteral("clientCard:") + QString::number(id));
    }
    void openMenu(qint64 id)
    {
        // The cards are laid out anew after each change of the list.
        ASSERT_TRUE(waitUntilSettled(window));
        QTest::qWait(100);
        // The button is searched for inside the card, because the cards all use the same object
        // name for it.
        click(window, findItem(card(id), QStringLiteral("clientMenuButton")));
        ASSERT_TRUE(waitFor(QStringLiteral("clientMenu:edit")));
    }
    // The action is the suffix of the entry's object name: "delete" clicks "clientMenu:delete".
    // The name carries no client id, so the previous menu or dialog must be gone before this is
    // called.
    void choose(qint64 id, const QString &action)
    {
        openMenu(id);
        click(window, item(window, QStringLiteral("clientMenu:") + action));
    }
    // Empty both when no snack bar is showing and when the host is not found, so callers wait for
    // a text that is not empty.
    QString snackBarText()
    {
        QQuickItem *snackBars = findItem(window, QStringLiteral("snackBarHost"));
        return snackBars ? snackBars->property("currentText").toString() : QString();
    }
    // Measures after the layout has settled, since texts in motion could be reported as cut. A
    // given root limits the check to that part of the window.
    void expectTextsWhole(const QString &what, QQuickItem *root = nullptr)
    {
        ASSERT_TRUE(waitUntilSettled(window));
        const QStringList problems = textLayoutProblems(root ? root : window->contentItem());
        EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
    // Waits for the composer to disappear, so that the next click reaches the screen and not the
    // closing sheet.
    void closeSheet()
    {
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitGone(QStringLiteral("whatsappOpenButton")));
    }

    // Declared first and so destroyed last, after the view model and the engine that work on its
    // container.
    OfficeDialogsWorld world;
    ScaffoldMessenger messenger;
    // Keeps the requested links in opened; setting answer to false makes it refuse them.
    FakeUrlLauncher launcher;
    std::unique_ptr<ClientsViewModel> screen;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Owned by the engine, so it is valid only from show() until TearDown().
    QQuickWindow *window = nullptr;
};

// The steps build on each other: the search ends cleared so that all three cards are back, and the
// deletion comes last because the steps before it need the hotel.
TEST_F(ClientsScreenQuickTest, SearchSwitchMenuAndDeletion)
{
    show(QStringLiteral("it"), kSizes[0]);
    addVariedClients();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cards()->list().size() == 3; }, 5000));

    // Typing and clearing the search.
    EXPECT_FALSE(findItem(window, QStringLiteral("clientSearchClear"))->isVisible());
    // The click gives the field the focus that typeText() relies on.
    click(window, item(window, QStringLiteral("clientSearch")));
    typeText(window, QStringLiteral(" duo"));
    // The query keeps the leading space as typed and is current at once, while the list narrows a
    // little later. Of the three names only "Hotel Duomo" contains "duo".
    EXPECT_EQ(screen->query(), QStringLiteral(" duo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cards()->list().size() == 1; }, 2000));
    ASSERT_TRUE(waitFor(QStringLiteral("clientSearchClear")));
    // Appended to what is there, so the query becomes " duozz" and nothing matches.
    typeText(window, QStringLiteral("zz"));
    ASSERT_TRUE(waitFor(QStringLiteral("clientsNoMatch")));
    click(window, item(window, QStringLiteral("clientSearchClear")));
    EXPECT_EQ(screen->query(), QString());
    ASSERT_TRUE(waitFor(QStringLiteral("clientsList")));
    // The list lays its cards out again once it shows.
    ASSERT_TRUE(waitUntilSettled(window));

    // The QR switch writes the other value.
    const qint64 hotel = idOf(QStringLiteral("Hotel Duomo"));
    // The hotel was created without the QR requirement, so one click should store true. The wait
    // reads the stored row, not the switch.
    click(window, findItem(card(hotel), QStringLiteral("clientQrSwitch")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.client(hotel)->qrCodeRequired; }, 5000));
    // The list shows the stored value before the next click: its new value
    // lays the cards out again, which would move the menu button away from
    // under a click.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QVariant &entry : screen->cards()->list()) {
                const QVariantMap card = entry.toMap();
                if (card.value(QStringLiteral("id")).toLongLong() == hotel) {
                    return card.value(QStringLiteral("qrRequired")).toBool();
                }
            }
            return false;
        },
        5000));

    // Every entry of the menu opens its dialog.
    choose(hotel, QStringLiteral("contractStations"));
    ASSERT_TRUE(waitFor(QStringLiteral("stationsClose")));
    click(window, item(window, QStringLiteral("stationsClose")));
    // An open dialog would catch the click on the next menu button, so each one has to be gone
    // first.
    ASSERT_TRUE(waitGone(QStringLiteral("stationsClose")));
    choose(hotel, QStringLiteral("personalDocuments"));
    ASSERT_TRUE(waitFor(QStringLiteral("clientDocumentsClose")));
    click(window, item(window, QStringLiteral("clientDocumentsClose")));
    ASSERT_TRUE(waitGone(QStringLiteral("clientDocumentsClose")));
    choose(hotel, QStringLiteral("edit"));
    ASSERT_TRUE(waitFor(QStringLiteral("clientFormSave")));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("clientFormSave")));
    choose(hotel, QStringLiteral("whatsapp"));
    ASSERT_TRUE(waitFor(QStringLiteral("whatsappNoPhone")));
    // With no number to write to, the button must be disabled, and no link may have reached the
    // launcher.
    EXPECT_FALSE(item(window, QStringLiteral("whatsappOpenButton"))->isEnabled());
    closeSheet();
    EXPECT_TRUE(launcher.opened.isEmpty());

    // Deletion: a dismissed confirmation deletes nothing, a confirmed one
    // deletes the client.
    choose(hotel, QStringLiteral("delete"));
    ASSERT_TRUE(waitFor(QStringLiteral("confirmationMessage")));
    EXPECT_EQ(item(window, QStringLiteral("confirmationMessage"))->property("text").toString(),
              world.localizer.catalogue().clientsDeleteBody(QStringLiteral("Hotel Duomo")));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("confirmationMessage")));
    // Something that must not happen cannot be waited for, so a mistaken deletion gets this time
    // to reach the database before the row is checked.
    QTest::qWait(200);
    EXPECT_TRUE(world.client(hotel).has_value());
    choose(hotel, QStringLiteral("delete"));
    ASSERT_TRUE(waitFor(QStringLiteral("confirmationMessage")));
    click(window, item(window, QStringLiteral("confirmationConfirm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.client(hotel).has_value(); }, 5000));
    // The row disappears from the database first, and the card follows once the list has been read
    // again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cards()->list().size() == 2; }, 5000));
    // Errors in detached coroutines do not reach the test as exceptions; they are collected in the
    // world and checked here.
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

// The reminder must use the time set in the dialog, not the one the intervention was loaded with.
// The intervention exists only in memory; only its client is stored.
TEST_F(ClientsScreenQuickTest, TheComposerFromTheEventDialogCarriesTheWorkingTime)
{
    show(QStringLiteral("it"), kSizes[0]);
    const qint64 bar = add(QStringLiteral("Bar Sport"), {.phone = QStringLiteral("+39 (02) 123-45.67")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cards()->list().size() == 1; }, 5000));
    Intervention intervention;
    intervention.id = 77;
    intervention.companyCode = OfficeDialogsWorld::kCompany;
    intervention.clientId = bar;
    intervention.clientName = QStringLiteral("Bar Sport");
    const QDateTime stored(QDate(2026, 3, 5), QTime(9, 0));
    intervention.scheduledAt = stored;
    EventDetailDialogModel dialog(*world.container, world.localizer, intervention, {}, stored);
    const QDateTime moved(QDate(2026, 3, 6), QTime(15, 45));
    // Moves the appointment from 9:00 on 5 March to 15:45 on 6 March without saving, so the two
    // times are easy to tell apart in the message.
    dialog.setScheduledAt(moved);
    dialog.sendWhatsAppReminder(host());
    ASSERT_TRUE(waitFor(QStringLiteral("whatsappOpenButton")));
    QQuickItem *field = item(window, QStringLiteral("whatsappMessageField"));
    const AppDates dates = AppDates::forDocument(QStringLiteral("it"), std::nullopt);
    EXPECT_TRUE(field->property("text").toString().contains(dates.time(moved)))
        << field->property("text").toString().toStdString();
    EXPECT_EQ(dialog.reminderIntervention().scheduledAt, moved);

    // Edited before sending: the text as typed goes into the link.
    click(window, field);
    // The click puts the cursor wherever it lands in the text; Ctrl+End moves it to the end, so
    // the typed words are appended.
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    // The ampersand must be percent-encoded in the link; left as it is, it would end the text
    // parameter and drop "grazie".
    typeText(window, QStringLiteral(" & grazie"));
    const QString typed = field->property("text").toString();
    click(window, item(window, QStringLiteral("whatsappOpenButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.opened.size() == 1; }, 5000));
    EXPECT_EQ(
        launcher.opened[0].toString(QUrl::FullyEncoded),
        whatsapp::chatLink(BuildSettings::whatsAppChatHost(), QStringLiteral("+39 (02) 123-45.67"), typed));
    // Checks the number against a literal, independently of chatLink(): "+39 (02) 123-45.67"
    // reduced to its digits is 39021234567.
    EXPECT_TRUE(
        launcher.opened[0].toString(QUrl::FullyEncoded).contains(QStringLiteral("/39021234567?text=")));
    EXPECT_TRUE(findItem(window, QStringLiteral("whatsappOpenButton"))->isVisible())
        << "the sheet stays open";

    // A refused link: the snack bar names it and the sheet stays open with
    // the text unchanged.
    launcher.answer = false;
    click(window, item(window, QStringLiteral("whatsappOpenButton")));
    // A refused link is recorded too, so the count goes from one to two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.opened.size() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBarText().isEmpty(); }, 5000));
    EXPECT_EQ(snackBarText(), world.localizer.catalogue().whatsappOpenFailed(
                                  launcher.opened[1].toString(QUrl::FullyEncoded)));
    EXPECT_TRUE(findItem(window, QStringLiteral("whatsappOpenButton"))->isVisible());
    EXPECT_EQ(field->property("text").toString(), typed);
    closeSheet();
}

TEST_F(ClientsScreenQuickTest, AReminderForAClientDeletedSinceSchedulingSaysSo)
{
    show(QStringLiteral("it"), kSizes[0]);
    const qint64 gone = add(QStringLiteral("Bar Sport"), {.phone = QStringLiteral("02 1")});
    // Adding and then removing the client gives the intervention an id that was once real but no
    // longer has a row.
    awaitTask(world.container->read(clientRepositoryProvider)->remove(gone));
    ASSERT_TRUE(waitFor(QStringLiteral("clientsEmpty")));
    Intervention intervention;
    intervention.clientId = gone;
    intervention.scheduledAt = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
    // Runs on its own while the test waits for the snack bar. If it fails instead, the collected
    // error is printed with the failed wait.
    UncaughtErrors::runDetached(
        sendInterventionWhatsAppReminder(host(), *world.container, world.localizer, intervention));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBarText().isEmpty(); }, 5000))
        << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(snackBarText(), world.localizer.catalogue().whatsappClientNotOnRecord());
    QTest::qWait(300);
    // The composer may never have been created, so a null item is as good a result as a hidden
    // one.
    QQuickItem *sheetButton = findItem(window, QStringLiteral("whatsappOpenButton"));
    EXPECT_FALSE(sheetButton && sheetButton->isVisible());
}

// Runs four rounds, two languages at two sizes, all on the same database. File names are put
// together from the round, as in "office-clients-de-phone-menu".
TEST_F(ClientsScreenQuickTest, RendersInGermanAndItalian)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            const QString prefix =
                QStringLiteral("office-clients-") + language + QLatin1Char('-') +
                (size.width() > 600 ? QStringLiteral("desktop") : QStringLiteral("phone")) + QLatin1Char('-');
            show(language, size);
            ASSERT_TRUE(waitFor(QStringLiteral("clientsEmpty")));
            saveRender(window, prefix + QStringLiteral("empty"));
            expectTextsWhole(prefix + QStringLiteral("empty"));
            addVariedClients();
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cards()->list().size() == 3; }, 5000));
            saveRender(window, prefix + QStringLiteral("list"));
            expectTextsWhole(prefix + QStringLiteral("list"));
            screen->setQuery(QStringLiteral(" Napoli "));
            ASSERT_TRUE(waitFor(QStringLiteral("clientsNoMatch")));
            saveRender(window, prefix + QStringLiteral("no-match"));
            screen->setQuery(QString());
            ASSERT_TRUE(waitFor(QStringLiteral("clientsList")));
            const qint64 bar = idOf(QStringLiteral("Bar Sport"));
            openMenu(bar);
            saveRender(window, prefix + QStringLiteral("menu"));
            // The menu is as wide as its longest entry.
            QQuickItem *menuItem = item(window, QStringLiteral("clientMenu:edit"))->parentItem();
            // Climbs from the entry to the item that holds the popup's contents. That class is
            // private to Qt Quick Controls, so it is recognised by name. Without such a parent the
            // loop ends at null and the assertion fails.
            while (menuItem && !menuItem->inherits("QQuickPopupItem")) {
                menuItem = menuItem->parentItem();
            }
            ASSERT_TRUE(menuItem);
            expectTextsWhole(prefix + QStringLiteral("menu"), menuItem);
            QTest::keyClick(window, Qt::Key_Escape);
            ASSERT_TRUE(waitGone(QStringLiteral("clientMenu:edit")));
            choose(bar, QStringLiteral("whatsapp"));
            ASSERT_TRUE(waitFor(QStringLiteral("whatsappOpenButton")));
            saveRender(window, prefix + QStringLiteral("composer"));
            closeSheet();
            choose(idOf(QStringLiteral("Hotel Duomo")), QStringLiteral("whatsapp"));
            ASSERT_TRUE(waitFor(QStringLiteral("whatsappNoPhone")));
            saveRender(window, prefix + QStringLiteral("composer-no-phone"));
            closeSheet();
            // Releases this round's window and view model so that show() can build the next pair.
            // The world stays, along with its clients.
            TearDown();
            // The next round starts from an empty register again.
            for (const QString &name :
                 {QStringLiteral("Bar Sport"), QStringLiteral("Hotel Duomo"),
                  QStringLiteral("Ristorante Da Mario con un nome molto lungo per la scheda")}) {
                // The view model is gone by now, so idOf() cannot be used and the row is looked up
                // by name in the database.
                const ClientsTable t;
                const std::optional<Client> row =
                    awaitTask(world.database()->select(t).where(t.name.equals(name)).getSingleOrNull());
                if (row) {
                    awaitTask(world.container->read(clientRepositoryProvider)->remove(row->id));
                }
            }
        }
    }
}

// Remembers the card objects in view, changes one row behind the screen's back and expects the
// same objects at the same scroll position. A list reset would show the right data too, but would
// rebuild the cards.
TEST_F(ClientsScreenQuickTest, APulledChangeOfOneRowKeepsTheScrollPositionAndEveryCardShown)
{
    show(QStringLiteral("it"), kSizes[0]);
    // Enough clients to scroll well past a screen, written in one go.
    awaitTask(world.database()->batch([](Batch &batch) {
        // The numbers are padded to two digits, "Cliente 00" to "Cliente 59", so sorting by name
        // gives the same order as counting. No phone here ends in "02 999", the value written
        // later.
        for (int i = 0; i < 60; ++i) {
            batch.insert(ClientsCompanion::insert(
                QStringLiteral("Cliente %1").arg(i, 2, 10, QLatin1Char('0')),
                {.companyCode = OfficeDialogsWorld::kCompany, .phone = QStringLiteral("02 %1").arg(i)}));
        }
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cards()->count() == 60; }, 5000));
    ASSERT_TRUE(waitUntilSettled(window));
    QQuickItem *list = item(window, QStringLiteral("clientsList"));
    // Half of the scroll range. Being greater than the list's height, it leaves more than a full
    // view of cards both above and below.
    const qreal middle = (list->property("contentHeight").toReal() - list->height()) / 2;
    ASSERT_GT(middle, list->height());
    list->setProperty("contentY", middle);
    ASSERT_TRUE(waitUntilSettled(window));

    // The list makes the cards in and near its view only: those in the view
    // must stay.
    QHash<qint64, QPointer<QQuickItem>> cards;
    // The view in the coordinates of the list's content, the same ones the cards' positions are
    // compared in.
    const QRectF view(0, list->property("contentY").toReal(), list->width(), list->height());
    for (const QVariantMap &row : screen->cards()->rows()) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        QQuickItem *shown = card(id);
        // Cards created just outside the view are left out, since the list may drop those at any
        // time.
        if (shown && view.intersects(QRectF(shown->x(), shown->y(), shown->width(), shown->height()))) {
            cards.insert(id, shown);
        }
    }
    ASSERT_GE(cards.size(), 3);
    // Fewer than all 60 shows that the view filter had an effect.
    ASSERT_LT(cards.size(), 60);
    // The card in the middle, changed as a sync pull writes a row.
    const qint64 changed = screen->cards()->rows().at(30).value(QStringLiteral("id")).toLongLong();
    ASSERT_TRUE(cards.value(changed)) << "the middle card is not on screen";
    // Written as plain SQL past the repository, so the screen has to pick up the change from the
    // database.
    awaitTask(world.database()->customStatement(QStringLiteral("UPDATE clients SET phone = ? WHERE id = ?"),
                                                {QStringLiteral("02 999"), changed}));
    // Looks the card up at each call, so the wait also ends if the card was replaced; the
    // replacement is then caught by the checks below.
    const auto footer = [&] {
        QQuickItem *label = findItem(card(changed), QStringLiteral("clientFooter"));
        return label ? label->property("text").toString() : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return footer().endsWith(QStringLiteral("02 999")); }, 5000))
        << footer().toStdString();
    ASSERT_TRUE(waitUntilSettled(window));

    // Compared exactly: even a small shift would mean that the list had moved.
    EXPECT_EQ(list->property("contentY").toReal(), middle);
    for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
        // The QPointer turns null when its card is destroyed. The second check catches a card that
        // survived but no longer stands for the same client.
        EXPECT_FALSE(it.value().isNull()) << "card " << it.key() << " was made anew";
        EXPECT_EQ(card(it.key()), it.value().data()) << it.key();
    }
}

} // namespace
