// Renders the client's pages in German and Italian at a desktop and a phone
// size: the history with coming and past interventions and empty, the
// profile full and minimal, the tickets (list, empty, the new-ticket
// dialog, a ticket with a thread, read-only and closed); checks that their
// texts show whole in all nine languages on a small phone; and that a
// double press on a report button opens one preview. Pictures go to
// <build>/renders/.
#include "client_support_harness.h"

#include "../../office/presentation/office_screen_world.h"

#include "features/client/presentation/screens/client_interventions_view_model.h"
#include "features/client/presentation/screens/client_profile_view_model.h"

#include "support/fake_clock.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// The QML modules are linked statically, and these macros keep their plugins in the program;
// without them the imports in PageView's source could fail to resolve. They have to stand at
// global scope, outside the namespace below.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TicketsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ClientPlugin)

using namespace render_support;

namespace {

// Runs before main, like the other globals, so the theme is prepared before the first engine loads
// a page.
const auto *const themeEnvironment = addThemeEnvironment();

// Splits the rows of addHistory: the 15th and the 28th are still to come, the 12th, 10th and 5th
// are past. It takes effect only in tests that create a FakeClock with it.
const QDateTime kNow(QDate(2026, 3, 14), QTime(12, 0));
const QStringList kLanguages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};
// The sizes for the pictures. The check in nine languages uses a narrower phone of its own.
const QSize kSizes[] = {QSize(1280, 900), QSize(390, 844)};

// A window showing one page of the module with its view model.
struct PageView {
    // Owns the loaded window. `window` is a plain pointer into it and is invalid once the PageView
    // is gone.
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *window = nullptr;

    // Loads a small window around the page named by `type`. The view model is passed as a bare
    // pointer and has to outlive the view, which is why the tests declare it first. After a load
    // error `window` stays null, so callers check it before use.
    PageView(const QString &type, QObject *viewModel, QSize size)
    {
        // `%1` is replaced by the page's type name. The fixed object name "page" is what page()
        // looks for, whichever type is shown.
        const QString source = QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Client

ApplicationWindow {
    id: window
    required property var viewModel
    visible: true
    color: AppTheme.pageBackground
    %1 {
        objectName: "page"
        anchors.fill: parent
        viewModel: window.viewModel
    }
}
)")
                                   .arg(type);
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Has to come before loadData: `viewModel` is a required property, and the window isn't
        // created when it has no value. Width and height are set the same way, so the page is laid
        // out at the final size from the start.
        engine->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)},
                                      {QStringLiteral("width"), size.width()},
                                      {QStringLiteral("height"), size.height()}});
        engine->loadData(source.toUtf8());
        // loadData reports nothing itself; a source that fails to compile or to create its objects
        // shows up as an empty list of roots.
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
        // An EXPECT because the ASSERT macros return from the function, which GoogleTest doesn't
        // allow in a constructor. The test itself stops on the null window.
        EXPECT_TRUE(window);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
    }
    QQuickItem *page() { return item(window, QStringLiteral("page")); }
};

// The part of a file name that tells the passes apart, for example `de_390x844`.
QString nameOf(const QString &language, QSize size)
{
    return QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
}

// The texts under `root` (the window's when none) show whole; a ticket
// card's description is cut to one line by design.
void expectTextsWhole(QQuickWindow *window, const QString &what, QQuickItem *root = nullptr)
{
    // As an ASSERT inside a helper it leaves just this function; the test goes on and still saves
    // its picture.
    ASSERT_TRUE(waitUntilSettled(window));
    QStringList problems = textLayoutProblems(root ? root : window->contentItem());
    // A problem starts with the name of its item. The space at the end of the prefix keeps items
    // whose names merely begin with `ticketSnippet` in the list.
    problems.removeIf(
        [](const QString &problem) { return problem.startsWith(QStringLiteral("ticketSnippet ")); });
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

// The new-ticket dialog, opened; its own texts are checked apart from the
// page under it.
QQuickItem *openNewTicketDialog(PageView &view)
{
    // Calls the page's function directly, so the dialog opens without its button. That is how the
    // read-only page in the small-phone test can show it too.
    QMetaObject::invokeMethod(view.page(), "showNewTicketDialog");
    // A popup is a QObject and not an item, so it is looked up among the window's objects; a
    // search through the visual items would miss it.
    QObject *dialog = view.window->findChild<QObject *>(QStringLiteral("newTicketDialog"));
    EXPECT_TRUE(dialog);
    // `opened` turns true after the opening animation has ended, so texts measured from here on
    // are at rest. Null tells the caller that the dialog is missing or didn't open within five
    // seconds.
    if (!dialog || !QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 5000)) {
        return nullptr;
    }
    // The content item leaves out the dialog's title and buttons. Climbing to the enclosing popup
    // item brings them into the check, while the page underneath stays out. Without such a parent
    // the climb ends at the topmost item.
    QQuickItem *popupItem = dialog->property("contentItem").value<QQuickItem *>();
    while (popupItem && popupItem->parentItem() && !popupItem->inherits("QQuickPopupItem")) {
        popupItem = popupItem->parentItem();
    }
    return popupItem;
}

// Days of the same month as kNow, so comparing day numbers with 14 tells past from coming.
QDateTime on(int day, int hour = 9)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// Gives the row as the database returns it, not the object that was inserted. The result is
// dereferenced unchecked, so the id has to be in the table.
Client storedClient(OfficeScreenWorld &world, qint64 id)
{
    const ClientsTable t;
    return *awaitTask(world.database()->select(t).where(t.id.equals(id)).getSingleOrNull());
}

// Two coming interventions and three past ones in every state; the id of
// the approved one.
qint64 addHistory(OfficeScreenWorld &world, qint64 clientId)
{
    using A = ReportApprovalStatus;
    // Fills in what the five rows share, so the calls below show just what makes them differ.
    const auto add = [&](Intervention row) {
        row.clientId = clientId;
        row.clientName = QStringLiteral("Ristorante Da Mario S.r.l.");
        row.createdAt = on(1);
        return world.addIntervention(row);
    };
    add({.assignedTechnician = QStringLiteral("Luca Ferrari"), .scheduledAt = on(28, 8)});
    // No technician yet, so the coming part also shows a row without a name.
    add({.scheduledAt = on(15, 14)});
    add({.assignedTechnician = QStringLiteral("Marco Bianchi"),
         .scheduledAt = on(12),
         .approvalStatus = A::pendingApproval,
         .completedAt = on(12, 11)});
    // Past but never completed: the state between a planned visit and a finished one.
    add({.assignedTechnician = QStringLiteral("Luca Ferrari"), .scheduledAt = on(10)});
    // The one approved row, and so the one whose tile offers the report. Its id is what the
    // double-press test needs.
    return add({.assignedTechnician = QStringLiteral("Luca Ferrari"),
                .scheduledAt = on(5),
                .approvalStatus = A::approved,
                .completedAt = on(5, 11)});
}

qint64 addFullClient(OfficeScreenWorld &world)
{
    const Client client{.id = SyncId::next(),
                        .companyCode = OfficeScreenWorld::kCompany,
                        .name = QStringLiteral("Ristorante Da Mario S.r.l."),
                        .address = QStringLiteral("Via Garibaldi 12, 20121 Milano"),
                        .phone = QStringLiteral("02 8765 4321"),
                        .contactName = QStringLiteral("Mario Esposito"),
                        .createdAt = on(1)};
    awaitTask(world.database()->insert(client));
    return client.id;
}

TEST(ClientPagesRenderTest, HistoryAndProfileInGermanAndItalian)
{
    // Set before the worlds and view models are made, so the split into coming and past rows is
    // the same on any day the test runs.
    FakeClock clock(kNow);
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            const QString name = nameOf(language, size);
            SCOPED_TRACE(name.toStdString());
            OfficeScreenWorld world(language);
            const qint64 clientId = addFullClient(world);
            const Client client = storedClient(world, clientId);
            const qint64 emptyClient = world.addClient(QStringLiteral("Bar Sport"));
            addHistory(world, clientId);
            {
                // Declared before the view in its own block: the window is destroyed first, then
                // the model it is bound to, and the next picture starts with a new window.
                ClientInterventionsViewModel history(*world.container, world.localizer, client,
                                                     QStringLiteral("Disinfestazioni Rossi"));
                PageView view(QStringLiteral("ClientInterventionsScreen"), &history, size);
                ASSERT_TRUE(view.window);
                waitUntilShown(view.window, QStringLiteral("historyList"));
                // The list can be visible before its rows have been read. Three past rows mean
                // that the database has answered.
                ASSERT_TRUE(QTest::qWaitFor([&] { return history.pastRows()->list().size() == 3; }, 5000));
                expectTextsWhole(view.window, QStringLiteral("history"));
                saveRender(view.window, QStringLiteral("client_history_") + name);
            }
            {
                ClientInterventionsViewModel history(*world.container, world.localizer,
                                                     storedClient(world, emptyClient), QString());
                PageView view(QStringLiteral("ClientInterventionsScreen"), &history, size);
                ASSERT_TRUE(view.window);
                waitUntilShown(view.window, QStringLiteral("historyEmpty"));
                expectTextsWhole(view.window, QStringLiteral("empty history"));
                saveRender(view.window, QStringLiteral("client_history_empty_") + name);
            }
            // Same page, two amounts of data: the full client shows the rows with long values, the
            // minimal one how the card closes up without them.
            for (const auto &[suffix, row] :
                 {std::pair(QStringLiteral("full"), client),
                  std::pair(QStringLiteral("minimal"), storedClient(world, emptyClient))}) {
                ClientProfileViewModel profile(*world.container, world.localizer, row,
                                               QStringLiteral("Disinfestazioni Rossi"));
                PageView view(QStringLiteral("ClientProfileScreen"), &profile, size);
                ASSERT_TRUE(view.window);
                waitUntilShown(view.window, QStringLiteral("profileCard"));
                expectTextsWhole(view.window, QStringLiteral("profile"));
                saveRender(view.window, QStringLiteral("client_profile_") + suffix + QLatin1Char('_') + name);
            }
        }
    }
}

// The clock isn't fixed here, so whether a row counts as coming or past depends on the day of the
// run. The test therefore finds tiles by id and looks through both lists together.
TEST(ClientPagesRenderTest, ADoublePressOnTheReportButtonOpensOnePreview)
{
    OfficeScreenWorld world;
    const qint64 clientId = addFullClient(world);
    const qint64 approved = addHistory(world, clientId);
    ClientInterventionsViewModel history(*world.container, world.localizer, storedClient(world, clientId),
                                         QStringLiteral("Disinfestazioni Rossi"));
    PageView view(QStringLiteral("ClientInterventionsScreen"), &history, QSize(1280, 900));
    ASSERT_TRUE(view.window);
    QQuickItem *tile = waitUntilShown(view.window, QStringLiteral("tile:") + QString::number(approved));
    ASSERT_TRUE(tile);
    // Searched inside the tile, because the tiles of the other interventions have a button with
    // the same name.
    QQuickItem *button = findItem(tile, QStringLiteral("reportButton"));
    ASSERT_TRUE(button && button->isVisible());
    // The second click follows at once, without waiting for the first to open anything, as in a
    // hurried double press.
    click(view.window, button);
    click(view.window, button);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QObject *preview = view.window->findChild<QObject *>(QStringLiteral("reportPreviewScreen"));
            return preview && preview->property("opened").toBool();
        },
        5000));
    // A second preview could come up later than the first. The pause gives it time to appear
    // before the count.
    QTest::qWait(300);
    EXPECT_EQ(view.window->findChildren<QObject *>(QStringLiteral("reportPreviewScreen")).size(), 1);
    // Only an approved intervention has the button.
    for (const QVariant &row : history.comingRows()->list() + history.pastRows()->list()) {
        const qint64 id = row.toMap().value("id").toLongLong();
        QQuickItem *other = findItem(view.window, QStringLiteral("tile:") + QString::number(id));
        ASSERT_TRUE(other);
        // The button exists in the other tiles as well and is merely hidden there, so visibility
        // is compared and not presence.
        EXPECT_EQ(findItem(other, QStringLiteral("reportButton"))->isVisible(), id == approved) << id;
    }
}

// The sample tickets: one of each status, and a thread of both senders on
// the one in progress, whose id it returns.
qint64 addSampleTickets(ClientSupportHarness &harness)
{
    // Adds one ticket per status: closed, in progress and open. Tests wait for a count of 3 in the
    // list and of 2 in the thread, so adding a ticket or a message here means changing those
    // numbers too.
    TicketsWorld &world = harness.world();
    harness.addTicket(QStringLiteral("Trappola danneggiata nel magazzino"), QStringLiteral("closed"), 10);
    const qint64 answered = harness.addTicket(
        QStringLiteral("Topi in cantina"), QStringLiteral("inProgress"), 20,
        QStringLiteral("Tracce di roditori vicino alla caldaia e alle scaffalature della cantina."));
    harness.addTicket(QStringLiteral("Richiesta di un intervento straordinario"), QStringLiteral("open"), 30);
    // The first message repeats the ticket's description, so the long text is checked in a thread
    // bubble as well, followed by an answer from the office.
    world.addMessage(
        answered, TicketMessageSender::client,
        QStringLiteral("Tracce di roditori vicino alla caldaia e alle scaffalature della cantina."), 1);
    world.addMessage(answered, TicketMessageSender::office,
                     QStringLiteral("Grazie, passiamo domani mattina alle 9 con un tecnico."), 2);
    return answered;
}

// Opens the ticket through the page's own function and returns when the detail page is in place.
// The id travels as a double, the number type of QML's script, which holds whole numbers exactly
// up to 2^53.
void openTicket(PageView &view, qint64 id)
{
    QMetaObject::invokeMethod(view.page(), "openTicket", Q_ARG(QVariant, QVariant(double(id))));
    QObject *stack = view.page()->property("stack").value<QObject *>();
    // While the stack is busy both pages are on the move. Waiting for it first keeps the two from
    // being measured or pictured side by side.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack->property("busy").toBool(); }, 5000));
    QQuickItem *page = item(view.window, QStringLiteral("clientTicketDetailScreen"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->property("shown").toBool(); }, 5000));
}

// Four windows over one harness per pass, in an order that matters: the empty page before the
// samples are added, the list of three before a fourth ticket joins it.
TEST(ClientPagesRenderTest, TicketsInGermanAndItalian)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            const QString name = nameOf(language, size);
            SCOPED_TRACE(name.toStdString());
            ClientSupportHarness harness;
            // Sets the language and has to come before the first view model is made.
            harness.reset(language);
            {
                PageView view(QStringLiteral("ClientSupportScreen"), harness.newViewModel(false), size);
                ASSERT_TRUE(view.window);
                waitUntilShown(view.window, QStringLiteral("ticketsEmpty"));
                expectTextsWhole(view.window, QStringLiteral("no tickets"));
                saveRender(view.window, QStringLiteral("client_tickets_empty_") + name);
                // Opened over the still empty page, which is pictured first because the dialog
                // would cover it.
                QQuickItem *dialog = openNewTicketDialog(view);
                ASSERT_TRUE(dialog);
                // Restricted to the dialog: the page's texts underneath are covered on purpose and
                // would count as overlaps.
                expectTextsWhole(view.window, QStringLiteral("new-ticket dialog"), dialog);
                saveRender(view.window, QStringLiteral("client_ticket_dialog_") + name);
            }
            // Added after the first window is gone, so the empty state can't change while it is
            // being checked.
            const qint64 answered = addSampleTickets(harness);
            {
                PageView view(QStringLiteral("ClientSupportScreen"), harness.newViewModel(false), size);
                ASSERT_TRUE(view.window);
                QQuickItem *list = waitUntilShown(view.window, QStringLiteral("ticketsList"));
                // Waits for the number of rows and not just for the list, which may be visible
                // before they are loaded.
                ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 3; }, 5000));
                expectTextsWhole(view.window, QStringLiteral("tickets"));
                saveRender(view.window, QStringLiteral("client_tickets_") + name);
                openTicket(view, answered);
                QQuickItem *thread = item(view.window, QStringLiteral("messageListView"));
                // Both messages have to be in the thread before it is checked, otherwise the
                // picture could show half of it.
                ASSERT_TRUE(QTest::qWaitFor([&] { return thread->property("count").toInt() == 2; }, 5000));
                expectTextsWhole(view.window, QStringLiteral("ticket"));
                saveRender(view.window, QStringLiteral("client_ticket_thread_") + name);
            }
            {
                // `true` makes the page read-only. The ticket opened here is the one in progress
                // from above, so the lock strip comes from the page's mode and not from the
                // ticket.
                PageView view(QStringLiteral("ClientSupportScreen"), harness.newViewModel(true), size);
                ASSERT_TRUE(view.window);
                waitUntilShown(view.window, QStringLiteral("ticketsList"));
                saveRender(view.window, QStringLiteral("client_tickets_read_only_") + name);
                openTicket(view, answered);
                waitUntilShown(view.window, QStringLiteral("lockStrip"));
                expectTextsWhole(view.window, QStringLiteral("read-only ticket"));
                saveRender(view.window, QStringLiteral("client_ticket_read_only_") + name);
            }
            {
                // The opposite case: the page may write, but the ticket is closed, and the strip
                // has to appear for that reason. A ticket of its own is added because
                // addSampleTickets doesn't return the id of its closed one.
                const qint64 closed =
                    harness.addTicket(QStringLiteral("Zanzare nel cortile"), QStringLiteral("closed"), 40);
                PageView view(QStringLiteral("ClientSupportScreen"), harness.newViewModel(false), size);
                ASSERT_TRUE(view.window);
                waitUntilShown(view.window, QStringLiteral("ticketsList"));
                openTicket(view, closed);
                waitUntilShown(view.window, QStringLiteral("lockStrip"));
                expectTextsWhole(view.window, QStringLiteral("closed ticket"));
                saveRender(view.window, QStringLiteral("client_ticket_closed_") + name);
            }
        }
    }
}

// Saves no pictures and covers the seven languages the other tests leave out besides German and
// Italian. At 360 pixels the window is narrower than any size in kSizes, so a long translation is
// cut here first.
TEST(ClientPagesRenderTest, TextsShowWholeInEveryLanguageOnASmallPhone)
{
    FakeClock clock(kNow);
    const QSize phone(360, 800);
    for (const QString &language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        {
            OfficeScreenWorld world(language);
            const qint64 clientId = addFullClient(world);
            addHistory(world, clientId);
            ClientInterventionsViewModel history(*world.container, world.localizer,
                                                 storedClient(world, clientId),
                                                 QStringLiteral("Disinfestazioni Rossi"));
            PageView historyView(QStringLiteral("ClientInterventionsScreen"), &history, phone);
            ASSERT_TRUE(historyView.window);
            waitUntilShown(historyView.window, QStringLiteral("historyList"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return history.pastRows()->list().size() == 3; }, 5000));
            // The whole list, so that every tile is checked.
            QQuickItem *list = item(historyView.window, QStringLiteral("historyList"));
            // A list view builds only the tiles near its visible part, so the window is made as
            // tall as the content and the check reaches them all. The cast drops the fraction and
            // the 2 makes up for it: a height of 1234.6 gives 1236.
            resize(historyView.window,
                   QSize(phone.width(), int(list->property("contentHeight").toReal()) + 2));
            expectTextsWhole(historyView.window, QStringLiteral("history"));

            // Belongs to the same world as the history. The block around both closes their windows
            // before the tickets start with a harness of their own.
            ClientProfileViewModel profile(*world.container, world.localizer, storedClient(world, clientId),
                                           QStringLiteral("Disinfestazioni Rossi"));
            PageView profileView(QStringLiteral("ClientProfileScreen"), &profile, phone);
            ASSERT_TRUE(profileView.window);
            waitUntilShown(profileView.window, QStringLiteral("profileCard"));
            expectTextsWhole(profileView.window, QStringLiteral("profile"));
        }
        ClientSupportHarness harness;
        harness.reset(language);
        const qint64 answered = addSampleTickets(harness);
        // Read-only, so that a single window covers the list, the dialog and a ticket with its
        // lock strip, and the strip's text is checked in each language.
        PageView view(QStringLiteral("ClientSupportScreen"), harness.newViewModel(true), phone);
        ASSERT_TRUE(view.window);
        QQuickItem *list = waitUntilShown(view.window, QStringLiteral("ticketsList"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 3; }, 5000));
        expectTextsWhole(view.window, QStringLiteral("tickets"));
        QQuickItem *dialogItem = openNewTicketDialog(view);
        ASSERT_TRUE(dialogItem);
        expectTextsWhole(view.window, QStringLiteral("new-ticket dialog"), dialogItem);
        // The helper returns the popup's visual item, but `close` and `visible` are needed from
        // the dialog object itself, so it is looked up again.
        QObject *dialog = view.window->findChild<QObject *>(QStringLiteral("newTicketDialog"));
        QMetaObject::invokeMethod(dialog, "close");
        // `visible` stays true until the closing animation is over. Going on earlier would leave
        // the dialog above the ticket that is opened next.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 5000));
        openTicket(view, answered);
        waitUntilShown(view.window, QStringLiteral("lockStrip"));
        expectTextsWhole(view.window, QStringLiteral("read-only ticket"));
    }
}

} // namespace
