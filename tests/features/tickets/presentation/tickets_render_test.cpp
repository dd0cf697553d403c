// Renders the office's tickets section in German and Italian at a desktop
// and a phone size: the list with tickets of all three statuses and one of
// a deleted client, the page of a ticket with a thread of both senders, the
// empty list and a ticket that is not found; then checks that the list's
// and the page's texts show whole in all nine languages on a small phone.
// Pictures go to <build>/renders/.
#include "tickets_harness.h"

#include "l10n/generated/app_localizations.h"
#include "shared/tickets/ticket_message_input_model.h"

#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Loads small QML windows from strings, fills them with view models of a TicketsHarness device,
// waits for the data to arrive, checks the text layout and, in two of the three tests, saves
// pictures. The language is set and the sample data added before the window is created, and the
// harness or models must outlive the QML engine that shows them. Loading and page changes finish
// only while the event loop runs, so each check is preceded by a wait on a property of the item
// concerned. The plugin imports link the QML modules in statically; without them the import
// statements in the strings could not be resolved.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TicketsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TicketThreadPlugin)

using namespace render_support;

namespace {

// Nothing reads this pointer; initialising it makes addThemeEnvironment run before main and so
// before the first test starts.
const auto *const themeEnvironment = addThemeEnvironment();

// The view model is a required property, so the window is only created if it is among the engine's
// initial properties.
const char *const kWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Tickets

ApplicationWindow {
    id: window
    required property OfficeTicketsViewModel viewModel
    visible: true
    color: AppTheme.pageBackground

    OfficeTicketsSection {
        objectName: "section"
        anchors.fill: parent
        viewModel: window.viewModel
    }
}
)";

// The section of a harness's device in a window of the given size.
struct SectionView {
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    // Belongs to the engine and must not be deleted here. It stays null when the QML fails to
    // load, so tests check it before using the view.
    QQuickWindow *window = nullptr;

    SectionView(TicketsHarness &harness, QSize size)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Initial properties only affect objects created afterwards, so they have to be set before
        // loadData.
        engine->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(harness.newViewModel())},
                                      {QStringLiteral("width"), size.width()},
                                      {QStringLiteral("height"), size.height()}});
        engine->loadData(kWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    // Destroys the window together with the engine. Tests declare the harness before the view, so
    // the view model it holds is still alive at this point.
    ~SectionView() { engine.reset(); }

    QQuickItem *section() { return item(window, QStringLiteral("section")); }
    // Calls the section's QML function by name; its argument travels as a QVariant holding a
    // double, the number type of JavaScript. It then waits up to five seconds for the stack to
    // stop being busy, so that later checks do not meet a page in mid-transition.
    void openTicket(qint64 id)
    {
        QMetaObject::invokeMethod(section(), "openTicket", Q_ARG(QVariant, QVariant(double(id))));
        QObject *stack = section()->property("stack").value<QObject *>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !stack->property("busy").toBool(); }, 5000));
    }
};

// Carries the id of the ticket with the thread, the one that tests open after the list has been
// checked.
struct Sample {
    qint64 answered = 0;
};

// Tickets of all three statuses, one of a client the office deleted, and a
// thread of both senders on the one in progress.
Sample addSampleTickets(TicketsHarness &harness)
{
    TicketsWorld &world = harness.world();
    const qint64 rossi = world.addClient(QStringLiteral("Ristorante Da Mario S.r.l."));
    const qint64 bianchi = world.addClient(QStringLiteral("Hotel Bellavista"));
    world.addTicket(bianchi, QStringLiteral("Trappola danneggiata nel magazzino"), TicketStatus::closed, 50);
    // No client with this id is ever added, so the ticket refers to a client that the device does
    // not have.
    world.addTicket(987654, QStringLiteral("Zanzare nel cortile"), TicketStatus::open, 40);
    const qint64 answered = world.addTicket(
        rossi, QStringLiteral("Topi in cantina"), TicketStatus::inProgress, 30,
        QStringLiteral("Tracce di roditori vicino alla caldaia e alle scaffalature della cantina."));
    world.addTicket(rossi, QStringLiteral("Richiesta di un intervento straordinario"), TicketStatus::open, 20);
    world.addMessage(answered, TicketMessageSender::client,
                     QStringLiteral("Tracce di roditori vicino alla caldaia e alle scaffalature della cantina."), 1);
    world.addMessage(answered, TicketMessageSender::office,
                     QStringLiteral("Grazie, passiamo domani mattina alle 9 con un tecnico."), 2);
    world.addMessage(answered, TicketMessageSender::client, QStringLiteral("Perfetto, grazie!"), 3);
    return {answered};
}

// Text positions are only meaningful once the window has stopped changing, hence the wait. A
// failed assertion leaves just this helper, and the calling test goes on.
void expectTextsWhole(QQuickWindow *window, const QString &what)
{
    ASSERT_TRUE(waitUntilSettled(window));
    const QStringList problems = textLayoutProblems(window->contentItem());
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
}

// The rows arrive after the window is shown, so the count is polled for up to five seconds rather
// than read once.
void waitForList(QQuickWindow *window, int count)
{
    QQuickItem *list = item(window, QStringLiteral("ticketsList"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == count; }, 5000));
}

const QSize kSizes[] = {QSize(1280, 900), QSize(390, 844)};

// Builds a name such as "de_390x844", used both in the picture's file name and in the trace of a
// failure.
QString nameOf(const QString &language, QSize size)
{
    return QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
}

TEST(OfficeTicketsRenderTest, ListPageEmptyAndNotFoundInGermanAndItalian)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            const QString name = nameOf(language, size);
            SCOPED_TRACE(name.toStdString());
            {
                // The harness starts with a device in its default language, and reset replaces it.
                // Doing so before adding data matters, because a reset discards the rows and view
                // models made so far. The block ends both view and harness before the next device
                // is set up.
                TicketsHarness harness;
                harness.reset(language);
                const Sample sample = addSampleTickets(harness);
                SectionView view(harness, size);
                ASSERT_TRUE(view.window);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
                waitForList(view.window, 4);
                expectTextsWhole(view.window, QStringLiteral("list"));
                const QImage list = saveRender(view.window, QStringLiteral("office_tickets_list_") + name);
                // The first card is an open one: its chip is orange.
                QQuickItem *chip = findItem(item(view.window, QStringLiteral("ticketsList")),
                                            QStringLiteral("ticketStatusChip"));
                ASSERT_TRUE(chip);
                // Compares through rgb(), which leaves the chip's transparency out of the
                // comparison.
                EXPECT_EQ(chip->property("color").value<QColor>().rgb(), QColor(0xFF, 0x6B, 0x35).rgb());

                view.openTicket(sample.answered);
                QQuickItem *page = item(view.window, QStringLiteral("officeTicketDetailScreen"));
                // The page must report itself as shown before the thread is looked up; the thread
                // then has its own wait, since its three messages load separately.
                ASSERT_TRUE(QTest::qWaitFor([&] { return page->property("shown").toBool(); }, 5000));
                QQuickItem *thread = item(view.window, QStringLiteral("messageListView"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return thread->property("count").toInt() == 3; }, 5000));
                expectTextsWhole(view.window, QStringLiteral("ticket page"));
                saveRender(view.window, QStringLiteral("office_ticket_page_") + name);
                for (QQuickItem *bubble : {findItem(thread, QStringLiteral("bubble"))}) {
                    // The limit matters mainly in the 1280 wide window, where a bubble could
                    // otherwise stretch across the page.
                    EXPECT_LE(bubble->width(), 460);
                    EXPECT_EQ(bubble->property("radius").toReal(), 14);
                }
            }
            {
                TicketsHarness harness;
                harness.reset(language);
                SectionView view(harness, size);
                ASSERT_TRUE(view.window);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
                QQuickItem *empty = item(view.window, QStringLiteral("ticketsEmpty"));
                // The notice exists before it is visible, so the test waits for its visibility and
                // not just for the item.
                ASSERT_TRUE(QTest::qWaitFor([&] { return empty->isVisible(); }, 5000));
                expectTextsWhole(view.window, QStringLiteral("empty list"));
                saveRender(view.window, QStringLiteral("office_tickets_empty_") + name);

                // This device has no tickets at all, so the id cannot be found and the page has to
                // show its notice instead of a thread.
                view.openTicket(424242);
                QQuickItem *notFound = item(view.window, QStringLiteral("ticketNotFound"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return notFound->isVisible(); }, 5000));
                expectTextsWhole(view.window, QStringLiteral("not found"));
                saveRender(view.window, QStringLiteral("office_ticket_not_found_") + name);
            }
        }
    }
}

// Uses 360 pixels, narrower than the 390 of the rendered phone size, so that long translations are
// put under more pressure. It checks layout only and saves no pictures.
TEST(OfficeTicketsRenderTest, TextsShowWholeInEveryLanguageOnASmallPhone)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
                                    QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        SCOPED_TRACE(language.toStdString());
        TicketsHarness harness;
        harness.reset(language);
        const Sample sample = addSampleTickets(harness);
        SectionView view(harness, QSize(360, 800));
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        waitForList(view.window, 4);
        expectTextsWhole(view.window, QStringLiteral("list"));
        view.openTicket(sample.answered);
        QQuickItem *thread = item(view.window, QStringLiteral("messageListView"));
        // Measuring before all three messages are present would leave some bubbles unchecked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return thread->property("count").toInt() == 3; }, 5000));
        expectTextsWhole(view.window, QStringLiteral("ticket page"));
    }
}

// Shows two disabled composers in one window, one without and one with a hint, and expects the
// input field to give way to the lock strip. The models are built directly, without the harness's
// view model.
TEST(OfficeTicketsRenderTest, TheLockStripOfADisabledComposer)
{
    const char *const window = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.TicketThread

ApplicationWindow {
    id: window
    required property TicketMessageInputModel locked
    required property TicketMessageInputModel lockedWithHint
    visible: true
    color: "white"
    Column {
        width: parent.width
        spacing: 24
        TicketMessageInput { objectName: "locked"; width: parent.width; model: window.locked }
        TicketMessageInput { objectName: "lockedWithHint"; width: parent.width; model: window.lockedWithHint }
    }
}
)";
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            const QString name = nameOf(language, size);
            SCOPED_TRACE(name.toStdString());
            TicketsHarness harness;
            harness.reset(language);
            TicketsWorld &world = harness.world();
            // The models live on the stack and are declared before the engine, so they are
            // destroyed after it and the QML never holds a dangling pointer. The false argument is
            // what disables the composer.
            TicketMessageInputModel locked(*world.container, world.localizer, 1, TicketMessageSender::client, false);
            TicketMessageInputModel lockedWithHint(*world.container, world.localizer, 1, TicketMessageSender::client,
                                                   false, world.localizer.catalogue().ticketReadOnlyHint());
            QQmlApplicationEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            engine.setInitialProperties({{QStringLiteral("locked"), QVariant::fromValue(&locked)},
                                         {QStringLiteral("lockedWithHint"), QVariant::fromValue(&lockedWithHint)},
                                         {QStringLiteral("width"), size.width()},
                                         {QStringLiteral("height"), 260}});
            engine.loadData(window);
            ASSERT_FALSE(engine.rootObjects().isEmpty());
            auto *shown = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
            // The field is still part of the composer when it is locked, so the test checks that
            // it is hidden and not that it is absent.
            EXPECT_FALSE(item(shown, QStringLiteral("messageField"))->isVisible());
            EXPECT_TRUE(item(shown, QStringLiteral("lockStrip"))->isVisible());
            expectTextsWhole(shown, QStringLiteral("lock strips"));
            saveRender(shown, QStringLiteral("ticket_input_locked_") + name);
        }
    }
}

} // namespace
