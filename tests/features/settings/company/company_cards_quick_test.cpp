// The company settings cards driven through their QML in a window: typing
// and saving in each card, Enter in the activity dialog (twice quickly: one
// type), and the company code typed in the deletion dialog. A QML warning
// fails the test.
#include "company_cards_window.h"

#include "core/company_lists/company_list_providers.h"
#include "core/database/sync_id.h"
#include "l10n/generated/app_localizations.h"

#include "support/message_capture.h"
#include "support/render_support.h"
#include "support/theme_environment.h"

#include <QPointer>

using namespace render_support;

namespace {

// A namespace-scope variable has its initializer run during static initialization, so
// addThemeEnvironment() is called before gtest starts any test.
const auto *const themeEnvironment = addThemeEnvironment();

// Gtest builds a new fixture for each test, so each one starts with its own world and its own
// window. Members are destroyed in reverse order of declaration: the view goes before the world it
// was built on, and the capture goes last.
class CompanyCardsQuickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.emplace(world, QSize(1280, 800), QStringLiteral("gps"));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }
    void TearDown() override
    {
        // The window is destroyed before the warnings are read, so a QML warning raised while it
        // is torn down fails the test too.
        view.reset();
        EXPECT_TRUE(capture.qmlWarnings().isEmpty()) << capture.qmlWarnings().join('\n').toStdString();
    }
    QQuickWindow *window() const { return view->window; }
    void showCard(const QString &card)
    {
        // The root property picks the card to show. A failed ASSERT leaves only this helper: the
        // failure is recorded, but the test body goes on.
        window()->setProperty("card", card);
        ASSERT_TRUE(waitUntilSettled(window()));
    }
    // Types the text into the item with the focus, key by key.
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            // The character travels as the event's text and the key code stays unknown, so commas
            // and spaces need no key mapping. The window passes the event to whichever item has
            // the focus.
            QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, c, Qt::NoModifier);
        }
    }
    // Clicks into the input of that name and types the text over what it holds.
    void type(const QString &input, const QString &text)
    {
        click(window(), input);
        // Clearing is a step of its own, so an empty text leaves the input empty instead of
        // keeping the old content.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Delete);
        typeText(text);
    }
    QList<CustomActivityType> types()
    {
        // Reads the table without a filter, so archived types are returned as well; the activity
        // test relies on that after the removal.
        return awaitTask(world.database()->select(CustomActivityTypesTable()).get());
    }

    MessageCapture capture;
    CompanyCardsWorld world;
    std::optional<CompanyCardsView> view;
};

TEST_F(CompanyCardsQuickTest, TypingTheGeofenceAndSavingIt)
{
    showCard(QStringLiteral("gps"));
    click(window(), QStringLiteral("gpsEnabled"));
    ASSERT_TRUE(view->gps->enabled());
    // Only the latitude is filled before the first save, so the longitude is what is missing. The
    // decimal comma is accepted: "45,4642" is stored as 45.4642.
    type(QStringLiteral("gpsLatitudeInput"), QStringLiteral("45,4642"));
    // Saved with a coordinate missing: the message, nothing stored.
    click(window(), QStringLiteral("gpsSave"));
    // No message exists before this save, so the first one to arrive ends the wait. The later wait
    // must compare the last message, because the list is no longer empty by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.snackBars.isEmpty(); }));
    EXPECT_EQ(world.snackBars.last(), world.texts().attendanceGpsSetLocation());
    type(QStringLiteral("gpsLongitudeInput"), QStringLiteral("9,19"));
    type(QStringLiteral("gpsRadiusInput"), QStringLiteral("120,5"));
    click(window(), QStringLiteral("gpsSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.snackBars.last() == world.texts().attendanceGpsSaved(); }));
    // The row is read only after the saved message has shown, which marks the end of the save.
    const auto row = world.companyRow<CompanyAttendanceSettingsTable>();
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->gpsCheckEnabled);
    EXPECT_EQ(row->latitude, 45.4642);
    EXPECT_EQ(row->longitude, 9.19);
    EXPECT_EQ(row->radiusMeters, 120.5);
}

TEST_F(CompanyCardsQuickTest, TypingPremiumsAndSavingThem)
{
    showCard(QStringLiteral("payroll"));
    // One value in three forms: typed as "12,5", stored as 12.5, then shown as "12.50" once the
    // stored row fills the field.
    type(QStringLiteral("payrollOvertimeInput"), QStringLiteral("12,5"));
    type(QStringLiteral("payrollNightHolidayOvertimeInput"), QStringLiteral("60"));
    // A text that is no number does not stop the save: the row gets 0 for this premium, as checked
    // below.
    type(QStringLiteral("payrollHolidayInput"), QStringLiteral("tanto"));
    click(window(), QStringLiteral("payrollSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.snackBars.contains(world.texts().payrollSaved()); }));
    const auto row = world.companyRow<CompanyPayrollSettingsTable>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->overtimePercent, 12.5);
    EXPECT_EQ(row->nightHolidayOvertimePercent, 60);
    EXPECT_EQ(row->holidayPercent, 0);
    // The card had no row before: the first one, its own, fills it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return textOf(window(), QStringLiteral("payrollOvertimeInput")) == QStringLiteral("12.50"); }));
}

TEST_F(CompanyCardsQuickTest, EnterInTheActivityDialogSavesOnce)
{
    showCard(QStringLiteral("activities"));
    ASSERT_TRUE(shows(window(), QStringLiteral("customActivitiesEmpty")));
    click(window(), QStringLiteral("customActivityAdd"));
    // A QPointer turns null by itself if the dialog is destroyed, so it can still be handed to
    // popupGone() after the close.
    QPointer<QObject> dialog = waitForPopup(window(), QStringLiteral("customActivityDialog"));
    ASSERT_TRUE(dialog);
    // The name field has the focus: Enter on a blank name shows the error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->activeFocusItem() == findItem(window(), "customActivityNameInput"); }));
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(window(), QStringLiteral("customActivityError")); }));
    EXPECT_EQ(textOf(window(), QStringLiteral("customActivityError")),
              world.texts().settingsCustomActivitiesNameRequired());
    // No click comes first: the dialog stayed open after the error and the name field kept the
    // focus, so the keys land there.
    typeText(QStringLiteral("Zanzare"));
    // The two Enters follow each other with no wait between them, so the second can arrive while
    // the first save is still under way.
    QTest::keyClick(window(), Qt::Key_Return);
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(popupGone(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(window(), QStringLiteral("customActivityRow11")); }));
    // A second insert that must not happen cannot be waited for, so this leaves it time to land
    // before the rows are counted.
    QTest::qWait(100);
    ASSERT_EQ(types().size(), 1);
    EXPECT_EQ(types().first().name, QStringLiteral("Zanzare"));

    // Edit through the row's button, then remove after the confirmation.
    click(window(), QStringLiteral("customActivityEdit11"));
    dialog = waitForPopup(window(), QStringLiteral("customActivityDialog"));
    ASSERT_TRUE(dialog);
    // Typing replaces the selected name. This also needs the name field to have the focus when the
    // dialog opens for an edit.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("Zanzare tigre"));
    click(window(), QStringLiteral("customActivitySave"));
    ASSERT_TRUE(popupGone(dialog));
    // The table is polled because the closed dialog alone does not show that the new name has been
    // written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return types().first().name == QStringLiteral("Zanzare tigre"); }));
    click(window(), QStringLiteral("customActivityRemove11"));
    QPointer<QObject> confirm = waitForPopup(window(), QStringLiteral("customActivityRemoveDialog"));
    ASSERT_TRUE(confirm);
    click(window(), QStringLiteral("confirmationConfirm"));
    ASSERT_TRUE(popupGone(confirm));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(window(), QStringLiteral("customActivitiesEmpty")); }));
    // Removing archives: the card is empty again, yet the row is still in the table.
    EXPECT_TRUE(types().first().archived);
}

TEST_F(CompanyCardsQuickTest, TheCompanyCodeTypedInTheDeletionDialog)
{
    // The window is already open from SetUp, so the wait for the request button also shows that an
    // inserted license reaches a living view.
    awaitTask(world.database()->insert(CompanyLicensesCompanion::insert(
        CompanyCardsWorld::kCompany, QStringLiteral("Acme"), QDateTime(QDate(2025, 1, 1), QTime(8, 0)))));
    showCard(QStringLiteral("deletion"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(window(), QStringLiteral("deletionRequest")); }));
    click(window(), QStringLiteral("deletionRequest"));
    QPointer<QObject> dialog = waitForPopup(window(), QStringLiteral("confirmDeletionDialog"));
    ASSERT_TRUE(dialog);
    // Used only while this first dialog is open; after the second opening the button is looked up
    // by name again.
    QQuickItem *confirm = findItem(window(), QStringLiteral("deletionConfirmButton"));
    ASSERT_TRUE(confirm);
    // What is typed; whether the confirm button is enabled then.
    const struct {
        const char *typed;
        bool enabled;
    } cases[] = {{"acm", false}, {"  acme  ", true}, {"acmex", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Surrounding spaces are ignored, while a shorter or longer code is refused. Each case
        // replaces the one before, so the last leaves the field empty after "acmex".
        type(QStringLiteral("deletionCodeFieldInput"), QString::fromUtf8(c.typed));
        EXPECT_EQ(confirm->isEnabled(), c.enabled);
    }
    // Cancel: nothing asked of the backend.
    click(window(), QStringLiteral("deletionConfirmCancel"));
    ASSERT_TRUE(popupGone(dialog));
    // Gives a request sent by mistake the time to show up as a busy state or a message.
    QTest::qWait(100);
    EXPECT_FALSE(view->deletion->busy());
    EXPECT_TRUE(world.snackBars.isEmpty());

    // Confirmed: the backend, out of reach here, answers with the failure.
    click(window(), QStringLiteral("deletionRequest"));
    dialog = waitForPopup(window(), QStringLiteral("confirmDeletionDialog"));
    ASSERT_TRUE(dialog);
    type(QStringLiteral("deletionCodeFieldInput"), QStringLiteral("acme"));
    click(window(), QStringLiteral("deletionConfirmButton"));
    ASSERT_TRUE(popupGone(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.snackBars.contains(world.texts().deletionFailed()); }));
    // After the failure the card still offers the request, so no deletion counts as scheduled.
    EXPECT_TRUE(shows(window(), QStringLiteral("deletionRequest")));
}

} // namespace
