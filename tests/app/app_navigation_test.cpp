// The program's window (src/Main.qml) with a technician signed in: the
// intervention, adulticide and larvicide pages above the home go back to it
// by their bar's back arrow, Escape, Alt+Left, the Back key and the mouse's
// back button, through the router; a note being typed is saved on the way
// back; an open dialog keeps its own Escape; the home itself has no way back.
// In the office, the pages a section stacks over its first (a ticket, the
// warehouse, a campaign's review) go back to it the same ways. The QML of
// the pages reports nothing on the way.
#include "app_window.h"

#include "core/database/app_database_provider.h"
#include "core/database/sync_id.h"
#include "core/router/router_controller.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/screens/office_sections.h"

#include "support/message_capture.h"
#include "support/text_layout_check.h"

#include <QQuickItem>
#include <QQuickStyle>

#include <functional>

using namespace render_support;

namespace {

// Both sessions and every row written below carry this company code, and the three jobs are
// assigned to the very name the technician signs in with.
const QString kCompany = QStringLiteral("ACME");
const QString kTechnician = QStringLiteral("Marco Neri");

// Public: the ways back below are written as functions of the fixture.
class AppNavigationTest : public ::testing::Test, public AppWindow {
public:
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded, so it
    // is set once for the suite, ahead of every SetUp.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // The order counts: the rows are in the database before the window shows, and the session is
    // set last, so each test starts on the technician's home with its data already there.
    void SetUp() override
    {
        // A fatal assertion leaves just the function it stands in. The wrapper makes SetUp stop
        // too, instead of going on with a half-prepared window.
        ASSERT_NO_FATAL_FAILURE(prepare());
        writeRows();
        ASSERT_NO_FATAL_FAILURE(show());
        AppSession session;
        session.role = AppRole::technician;
        session.companyCode = kCompany;
        session.displayName = kTechnician;
        session.technicianId = 1;
        session.technicianName = kTechnician;
        container.notifier(sessionProvider).setState(session);
        ASSERT_TRUE(waitForPage(QStringLiteral("/technician")));
    }

    void TearDown() override { close(); }

    // Each insert is waited for before the next begins, so all five rows are stored on return. The
    // client goes in before the ticket that carries its id.
    void writeRows()
    {
        const auto database = container.read(appDatabaseProvider);
        Intervention intervention;
        intervention.id = interventionId;
        intervention.companyCode = kCompany;
        intervention.clientName = QStringLiteral("Rossi Srl");
        intervention.clientAddress = QStringLiteral("Via Roma 1, Milano");
        intervention.assignedTechnician = kTechnician;
        intervention.scheduledAt = QDateTime::currentDateTime();
        intervention.createdAt = QDateTime::currentDateTime();
        awaitTask(database->insert(intervention));
        AdulticideCampaign adulticide;
        adulticide.id = adulticideId;
        adulticide.companyCode = kCompany;
        adulticide.name = QStringLiteral("Zanzare Parco Nord");
        adulticide.assignedTechnician = kTechnician;
        adulticide.createdAt = QDateTime::currentDateTime();
        awaitTask(database->insert(adulticide));
        LarvicideCampaign larvicide;
        larvicide.id = larvicideId;
        larvicide.companyCode = kCompany;
        larvicide.name = QStringLiteral("Tombini Centro");
        larvicide.assignedTechnician = kTechnician;
        larvicide.createdAt = QDateTime::currentDateTime();
        awaitTask(database->insert(larvicide));
        Client client;
        client.id = clientId;
        client.companyCode = kCompany;
        client.name = QStringLiteral("Rossi Srl");
        awaitTask(database->insert(client));
        Ticket ticket;
        ticket.id = ticketId;
        ticket.companyCode = kCompany;
        ticket.clientId = clientId;
        ticket.title = QStringLiteral("Trappola rotta");
        ticket.description = QStringLiteral("La trappola del magazzino è rotta");
        ticket.createdAt = QDateTime::currentDateTime();
        awaitTask(database->insert(ticket));
    }

    // Signs the office in, on its home.
    bool signInOffice()
    {
        // Replaces the technician's session that SetUp set. The result is false when the office's
        // home is not on top and still within waitForPage's five seconds.
        AppSession session;
        session.role = AppRole::office;
        session.companyCode = kCompany;
        session.displayName = QStringLiteral("Ufficio");
        container.notifier(sessionProvider).setState(session);
        return waitForPage(QStringLiteral("/office"));
    }

    RouterController *router() const { return bootstrap->app()->router(); }
    // The outer stack, one entry for each routed page. An office section has a stack of its own
    // inside the /office page, which the section test reads separately.
    QQuickItem *stack() const { return item(window, QStringLiteral("routedPages")); }
    QQuickItem *currentPage() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    QString currentPath() const
    {
        // With no current item the path is empty, which equals none of the paths waited for, so a
        // wait goes on polling instead of reading through a null page.
        QQuickItem *page = currentPage();
        return page ? page->property("page").toMap().value(QStringLiteral("path")).toString() : QString();
    }
    // The page of that path is on top and stands still.
    bool waitForPage(const QString &path) const
    {
        // A stack names its new current item while the transition still runs, so the path alone
        // would let a test click on a page in motion. Both conditions must hold in the same poll.
        return QTest::qWaitFor(
            [&] { return currentPath() == path && !stack()->property("busy").toBool(); }, 5000);
    }
    // Searches beneath the top page, so an item of the same name on a page lower in the stack is
    // not picked up. Gives null when nothing matches.
    QQuickItem *inPage(const QString &name) const { return findItem(currentPage(), name); }
    bool open(const QString &path)
    {
        // Waits for the page and then for the router to report a way back, since that is the state
        // each way back starts from.
        router()->push(path);
        return waitForPage(path) && QTest::qWaitFor([&] { return router()->canGoBack(); });
    }

    // GoogleTest builds a new fixture for each test, so these ids are fresh each time and exist
    // before SetUp writes the rows. They are public because the functions in the tests read them
    // through the fixture.
    const qint64 interventionId = SyncId::next();
    const qint64 adulticideId = SyncId::next();
    const qint64 larvicideId = SyncId::next();
    const qint64 clientId = SyncId::next();
    const qint64 ticketId = SyncId::next();
};

// Three pages by five ways make fifteen rounds in one window. Each round ends by waiting for the
// home, which is where the next one pushes its page from.
TEST_F(AppNavigationTest, EveryPageAboveTheHomeGoesBackEveryWay)
{
    // Made before the first page opens, so that it covers every round; the warnings are looked at
    // once, at the end.
    MessageCapture messages;
    const QStringList pages = {QStringLiteral("/technician/%1").arg(interventionId),
                               QStringLiteral("/technician/adulticide/%1").arg(adulticideId),
                               QStringLiteral("/technician/larvicide/%1").arg(larvicideId)};
    struct Way {
        const char *name;
        // The fixture comes in as an argument, so the functions capture nothing. They return void
        // because a fatal assertion, as in the arrow's, compiles only in a void function.
        std::function<void(AppNavigationTest &)> goBack;
    };
    const QList<Way> ways = {
        {"the bar's back arrow",
         [](AppNavigationTest &t) {
             // Looked up at the moment of the press, because every round opens the page anew.
             QQuickItem *arrow = t.inPage(QStringLiteral("appBarBack"));
             ASSERT_TRUE(arrow && arrow->isVisible());
             click(t.window, arrow);
         }},
        {"Escape", [](AppNavigationTest &t) { QTest::keyClick(t.window, Qt::Key_Escape); }},
        {"Alt+Left", [](AppNavigationTest &t) { QTest::keyClick(t.window, Qt::Key_Left, Qt::AltModifier); }},
        {"the Back key", [](AppNavigationTest &t) { QTest::keyClick(t.window, Qt::Key_Back); }},
        {"the mouse's back button",
         [](AppNavigationTest &t) {
             QTest::mouseClick(t.window, Qt::BackButton, {}, QPoint(t.window->width() / 2, t.window->height() / 2));
         }},
    };
    for (const QString &page : pages) {
        for (const Way &way : ways) {
            // Puts the page and the way into any failure message, as in
            // "/technician/adulticide/42, Escape"; without it the fifteen rounds would look alike.
            SCOPED_TRACE((page + QStringLiteral(", ") + QString::fromLatin1(way.name)).toStdString());
            ASSERT_TRUE(open(page));
            ASSERT_TRUE(waitUntilSettled(window));
            ASSERT_NO_FATAL_FAILURE(way.goBack(*this));
            ASSERT_TRUE(waitForPage(QStringLiteral("/technician")));
            // The path alone could not tell a return from a second home pushed on top. A depth of
            // 1 shows the page was really taken off.
            EXPECT_EQ(stack()->property("depth").toInt(), 1);
            EXPECT_FALSE(router()->canGoBack());
        }
    }
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppNavigationTest, PagesStackedInAnOfficeSectionGoBackToItEveryWay)
{
    MessageCapture messages;
    ASSERT_TRUE(signInOffice());
    // One section to try: its index comes from the id, stackName is the stack that must grow to
    // depth 2, pageName the item that proves the right page opened, and open calls the section's
    // own function.
    struct Section {
        OfficeScreenId id;
        const char *stackName;
        const char *pageName;
        std::function<void(QQuickItem *section, const AppNavigationTest &)> open;
    };
    const QList<Section> sections = {
        {OfficeScreenId::ticket, "ticketsStack", "officeTicketDetailScreen",
         [](QQuickItem *section, const AppNavigationTest &t) {
             // A QML function with untyped parameters takes them as QVariant, so the id is
             // wrapped; an argument of type qint64 would not match its signature.
             QMetaObject::invokeMethod(section, "openTicket", Q_ARG(QVariant, QVariant(t.ticketId)));
         }},
        {OfficeScreenId::articoli, "articlesStack", "warehouseScreen",
         [](QQuickItem *section, const AppNavigationTest &) { QMetaObject::invokeMethod(section, "openWarehouse"); }},
        {OfficeScreenId::campagne, "campaignsStack", "adulticideReview",
         [](QQuickItem *section, const AppNavigationTest &t) {
             QMetaObject::invokeMethod(section, "openCampaign", Q_ARG(QVariant, true),
                                       Q_ARG(QVariant, QVariant(t.adulticideId)));
         }},
    };
    // These names are compared in the chain of ifs below, whose last branch presses the mouse
    // button. A way added here needs a branch of its own, or it would be tried as a mouse press.
    const QStringList ways = {QStringLiteral("Escape"), QStringLiteral("Alt+Left"), QStringLiteral("Back key"),
                              QStringLiteral("mouse back button")};
    // Found once and kept for all twelve rounds, as the routed page stays /office throughout.
    QObject *shell = findItem(currentPage(), QStringLiteral("officeShell"));
    ASSERT_TRUE(shell);
    for (const Section &section : sections) {
        const std::optional<int> index = officeScreenIndexOf(section.id);
        ASSERT_TRUE(index.has_value());
        for (const QString &way : ways) {
            SCOPED_TRACE((QString::fromLatin1(section.pageName) + QStringLiteral(", ") + way).toStdString());
            // Drives the shell by index instead of clicking an entry. It is repeated for every
            // way, so each round starts by choosing its section.
            ASSERT_TRUE(QMetaObject::invokeMethod(shell, "selected", Q_ARG(int, *index)));
            QQuickItem *inner = nullptr;
            // The stack is looked up again at each poll, since it may not be there yet just after
            // the choice. Once the wait succeeds, inner is not null and stands still.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                inner = inPage(QString::fromLatin1(section.stackName));
                return inner && inner->isVisible() && !inner->property("busy").toBool();
            }));
            // The functions to open a page belong to the section, which is the parent of its
            // stack.
            ASSERT_NO_FATAL_FAILURE(section.open(inner->parentItem(), *this));
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return inner->property("depth").toInt() == 2 && !inner->property("busy").toBool() &&
                       inPage(QString::fromLatin1(section.pageName));
            }));
            ASSERT_TRUE(waitUntilSettled(window));
            if (way == QStringLiteral("Escape")) {
                QTest::keyClick(window, Qt::Key_Escape);
            } else if (way == QStringLiteral("Alt+Left")) {
                QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
            } else if (way == QStringLiteral("Back key")) {
                QTest::keyClick(window, Qt::Key_Back);
            } else {
                QTest::mouseClick(window, Qt::BackButton, {}, QPoint(window->width() / 2, window->height() / 2));
            }
            // The inner stack must drop to its first page while the routed path stays /office: one
            // press takes one step, not two.
            EXPECT_TRUE(QTest::qWaitFor([&] { return inner->property("depth").toInt() == 1; }));
            EXPECT_EQ(currentPath(), QStringLiteral("/office"));
            // On the section's first page the ways back do nothing more.
            QTest::keyClick(window, Qt::Key_Escape);
            // An unwanted step back would take a moment to show, so the checks wait; made at once,
            // they could pass before anything had moved.
            QTest::qWait(100);
            EXPECT_EQ(currentPath(), QStringLiteral("/office"));
            EXPECT_EQ(inner->property("depth").toInt(), 1);
        }
    }
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppNavigationTest, TheHomeHasNoWayBackAndOtherButtonsAndKeysStayOnThePage)
{
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    // All three ways are tried before a single check, so a failure here does not tell which of
    // them moved the page.
    QTest::mouseClick(window, Qt::BackButton, {}, QPoint(window->width() / 2, window->height() / 2));
    QTest::qWait(300);
    EXPECT_EQ(currentPath(), QStringLiteral("/technician"));
    EXPECT_FALSE(router()->canGoBack());

    // On a page above the home, a plain Left, Ctrl+Left or the mouse's
    // forward button is no way back.
    const QString page = QStringLiteral("/technician/adulticide/%1").arg(adulticideId);
    ASSERT_TRUE(open(page));
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
    QTest::mouseClick(window, Qt::ForwardButton, {}, QPoint(window->width() / 2, window->height() / 2));
    QTest::qWait(300);
    EXPECT_EQ(currentPath(), page);
}

TEST_F(AppNavigationTest, ANoteBeingTypedIsSavedOnTheWayBack)
{
    ASSERT_TRUE(open(QStringLiteral("/technician/%1").arg(interventionId)));
    QQuickItem *notes = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        notes = inPage(QStringLiteral("technicianNotes"));
        return notes && notes->isVisible();
    }));
    ASSERT_TRUE(waitUntilSettled(window));
    click(window, notes);
    // Key events sent to the window go to the item with active focus; without it the letters would
    // not reach the field.
    ASSERT_TRUE(notes->hasActiveFocus());
    // Fifteen key clicks, the two spaces included; the loop stops at the array's size, before its
    // closing zero.
    for (const char key : QByteArrayLiteral("cane in cortile")) {
        QTest::keyClick(window, key);
    }
    // Follows the last letter without a pause, so the text has to be kept by leaving the page at
    // that very moment.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitForPage(QStringLiteral("/technician")));
    const auto database = container.read(appDatabaseProvider);
    const InterventionsTable t;
    // The home can show before the write has ended, so the row is read again until it holds the
    // whole text. No row counts as not yet.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto row = awaitTask(database->select(t).where(t.id.equals(interventionId)).getSingleOrNull());
        return row && row->technicianNotes == QStringLiteral("cane in cortile");
    }));
}

TEST_F(AppNavigationTest, AnOpenDialogKeepsItsEscape)
{
    const QString page = QStringLiteral("/technician/larvicide/%1").arg(larvicideId);
    ASSERT_TRUE(open(page));
    QQuickItem *close = nullptr;
    // A disabled button would ignore the click, so the wait is for the action to be enabled, not
    // just present.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        close = inPage(QStringLiteral("closeCampaignAction"));
        return close && close->isEnabled();
    }));
    ASSERT_TRUE(waitUntilSettled(window));
    click(window, close);
    QObject *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // A popup is not an item in the page's tree, so it is searched for among the window's
        // objects. Its opened property turns true once the opening transition has ended.
        dialog = window->findChild<QObject *>(QStringLiteral("closeCampaignDialog"));
        return dialog && dialog->property("opened").toBool();
    }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    // Gives the same Escape time to reach the page as well, which would show as a changed path in
    // the next check.
    QTest::qWait(200);
    EXPECT_EQ(currentPath(), page);
    // The next Escape is the page's again.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitForPage(QStringLiteral("/technician")));
}

} // namespace
