// The guided tour in the program's window: an office's first sign-in starts
// the office tour over the home; Next walks the shown sections and the shell
// follows each, the settings page last, whose restart card the closing step
// spotlights;
// a tap inside the spotlight does nothing; Skip saves the tour as declined
// and the next sign-in of the run starts nothing; sign-out aborts a running
// tour. No frame hook is connected while no tour runs. Rendered in Italian
// and German at a desktop and a phone size (<build>/renders/).
#include "app_tour_window.h"

#include "core/router/logout.h"
#include "core/router/shell_navigation.h"
#include "core/session/session_providers.h"
#include "core/session/user_scope.h"
#include "core/tour/tour_auto_start.h"
#include "features/office/presentation/screens/office_sections.h"
#include "features/tour/content/tour_routes.h"
#include "features/tour/presentation/providers/tour_providers.h"
#include "features/tour/presentation/tour_overlay_view_model.h"
#include "platform/preferences.h"

#include "support/message_capture.h"

#include <QQuickItem>
#include <QQuickStyle>

using namespace render_support;

class AppTourTest : public ::testing::Test, public AppTourWindow {
public:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void start(const QString &language, QSize size)
    {
        ASSERT_NO_FATAL_FAILURE(prepare());
        localizer.setLocale(language);
        TourAutoStart::clearStartedThisRun();
        // A first sign-in: the user's progress is fresh (the store is the
        // process's, shared by the tests of this program).
        Preferences::instance().remove(
            UserScope::of(office()).key(QStringLiteral("onboarding_tour_progress")));
        ASSERT_NO_FATAL_FAILURE(show(size));
    }
    void TearDown() override { close(); }

    AppSession office() const
    {
        AppSession session;
        session.role = AppRole::office;
        session.companyCode = QStringLiteral("ACME");
        session.displayName = QStringLiteral("Ufficio");
        return session;
    }
    void signIn() { container.notifier(sessionProvider).setState(office()); }
    QString saved() const
    {
        return Preferences::instance()
            .getString(UserScope::of(office()).key(QStringLiteral("onboarding_tour_progress")))
            .value_or(QString());
    }
    int selectedSection() { return container.read(officeShellTabIndexProvider); }
};

TEST_F(AppTourTest, AnOfficesFirstSignInWalksTheShownSections)
{
    MessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("it"), QSize(1280, 800)));
    // Nothing runs, nothing is hooked.
    EXPECT_FALSE(overlay()->frameHookConnected());
    signIn();
    ASSERT_TRUE(waitForStep(QStringLiteral("office.benvenuto")));
    EXPECT_TRUE(overlay()->frameHookConnected());
    EXPECT_TRUE(waitUntilShown(window, QStringLiteral("tourPanel")));
    EXPECT_FALSE(overlay()->hasSpotlight());
    EXPECT_EQ(textOf(window, QStringLiteral("tourPanelTitle")),
              localizer.catalogue().tourOfficeBenvenutoTitle());

    ASSERT_NO_FATAL_FAILURE(pressNext());
    ASSERT_TRUE(waitForStep(QStringLiteral("office.dashboard")));
    ASSERT_NO_FATAL_FAILURE(pressNext());
    ASSERT_TRUE(waitForStep(QStringLiteral("office.dashboard.riquadri")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay()->hasSpotlight(); }, 3000));
    // A tap inside the spotlight reaches nothing under it.
    QTest::qWait(500);
    const QRectF hole = overlay()->spotlight();
    QTest::mouseClick(window, Qt::LeftButton, {}, hole.center().toPoint());
    QTest::qWait(200);
    EXPECT_EQ(stepId(), QStringLiteral("office.dashboard.riquadri"));
    EXPECT_EQ(selectedSection(), 0);

    // Each shown section: the shell follows the step.
    const QList<OfficeScreenEntry> &entries = officeScreenEntries();
    for (int i = 1; i < entries.size(); ++i) {
        const int index = state().index + 1;
        ASSERT_NO_FATAL_FAILURE(pressNext());
        ASSERT_TRUE(QTest::qWaitFor([&] { return selectedSection() == i; }, 3000)) << i;
        ASSERT_TRUE(QTest::qWaitFor([&] { return state().index == index; }, 3000));
        EXPECT_EQ(state().currentStep()->section, QVariant::fromValue(entries[i].id));
    }
    // The closing step stays on the settings page and spotlights its
    // restart card; Next on it ends the tour as completed.
    ASSERT_NO_FATAL_FAILURE(pressNext());
    ASSERT_TRUE(waitForStep(QStringLiteral("office.visita_guidata")));
    EXPECT_EQ(selectedSection(), officeScreenIndexOf(OfficeScreenId::impostazioni).value_or(-1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay()->hasSpotlight(); }, 3000));
    QQuickItem *restart = render_support::waitUntilShown(window, QStringLiteral("settingsCard_tourRestart"));
    ASSERT_TRUE(restart);
    // The page scrolls the card into view (an animation), and the spotlight
    // follows it frame by frame: both are read again until they meet.
    const auto cardRect = [&] {
        return restart->mapRectToScene(QRectF(0, 0, restart->width(), restart->height())).toRect();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay()->spotlight().toRect().intersects(cardRect()); }, 3000))
        << overlay()->spotlight().x() << "," << overlay()->spotlight().y();
    ASSERT_NO_FATAL_FAILURE(pressNext());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().active; }, 3000));
    EXPECT_EQ(saved(), QStringLiteral(R"({"lastStepId":null,"completed":true,"dismissed":false})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay()->frameHookConnected(); }, 1000));
    EXPECT_FALSE(item(window, QStringLiteral("tourLayer"))->isVisible());
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join('\n').toStdString();
}

TEST_F(AppTourTest, SkipIsRememberedAndSignOutAborts)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("it"), QSize(1280, 800)));
    signIn();
    ASSERT_TRUE(waitForStep(QStringLiteral("office.benvenuto")));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(pressNext());
    }
    ASSERT_TRUE(waitForStep(QStringLiteral("office.calendario")));
    click(window, QStringLiteral("tourSkip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().active; }, 3000));
    EXPECT_EQ(saved(),
              QStringLiteral(R"({"lastStepId":"office.calendario","completed":false,"dismissed":true})"));

    // Signed out and in again in the same run: the declined tour stays away.
    performLogout(container);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !container.read(sessionProvider); }, 3000));
    bootstrap->app()->router()->go(QStringLiteral("/"));
    QTest::qWait(300);
    signIn();
    QTest::qWait(800);
    EXPECT_FALSE(state().active);

    // A tour that runs is aborted at sign-out.
    awaitTask(TourAutoStart::restart(container, officeTour()));
    ASSERT_TRUE(waitForStep(QStringLiteral("office.benvenuto")));
    container.notifier(sessionProvider).setState(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().active; }, 3000));
    EXPECT_FALSE(overlay()->frameHookConnected());
}

namespace {
// The welcome, the dashboard's cards spotlighted and the clients' step
// (on the phone the clients sit in "more": no entry on screen, no
// spotlight), rendered.
void renderTour(AppTourTest &t, const QString &language, QSize size)
{
    MessageCapture messages;
    const QString name = QStringLiteral("tour_%1_%2").arg(language).arg(size.width());
    ASSERT_NO_FATAL_FAILURE(t.start(language, size));
    t.signIn();
    ASSERT_TRUE(t.waitForStep(QStringLiteral("office.benvenuto")));
    saveRender(t.window, name + QStringLiteral("_welcome"));
    ASSERT_NO_FATAL_FAILURE(t.pressNext());
    ASSERT_TRUE(t.waitForStep(QStringLiteral("office.dashboard")));
    ASSERT_NO_FATAL_FAILURE(t.pressNext());
    ASSERT_TRUE(t.waitForStep(QStringLiteral("office.dashboard.riquadri")));
    saveRender(t.window, name + QStringLiteral("_dashboard_cards"));
    for (int i = 0; i < 6; ++i) {
        ASSERT_NO_FATAL_FAILURE(t.pressNext());
        QTest::qWait(100);
    }
    ASSERT_TRUE(t.waitForStep(QStringLiteral("office.clienti")));
    QTest::qWait(500);
    EXPECT_EQ(t.overlay()->hasSpotlight(), size.width() > 900);
    saveRender(t.window, name + QStringLiteral("_clients"));
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join('\n').toStdString();
}
} // namespace

TEST_F(AppTourTest, RendersItalianDesktop)
{
    renderTour(*this, QStringLiteral("it"), QSize(1280, 800));
}

TEST_F(AppTourTest, RendersGermanDesktop)
{
    renderTour(*this, QStringLiteral("de"), QSize(1280, 800));
}

TEST_F(AppTourTest, RendersItalianPhone)
{
    renderTour(*this, QStringLiteral("it"), QSize(390, 844));
}

TEST_F(AppTourTest, RendersGermanPhone)
{
    renderTour(*this, QStringLiteral("de"), QSize(390, 844));
}
