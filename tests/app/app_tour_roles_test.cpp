// The guided tours of the technician and the client in the program's window.
// A technician's first sign-in starts the technician's tour over the home and
// Next walks the sections, the home following each; the "today" step
// spotlights the first card of today's list, or the "today" entry of the bar
// when the day holds no intervention. The client's portal offers its tour
// only once its client row is there, and Next switches its tabs. A step also
// stands above a dialog that is open. Rendered in Italian and German at a
// desktop and a phone size (<build>/renders/).
#include "app_tour_window.h"

#include "core/database/app_database_provider.h"
#include "core/router/shell_navigation.h"
#include "core/session/session_providers.h"
#include "core/session/user_scope.h"
#include "core/tour/tour_anchor_registry.h"
#include "core/tour/tour_auto_start.h"
#include "features/client/presentation/screens/client_portal_tabs.h"
#include "features/technician/presentation/screens/technician_sections.h"
#include "features/tour/content/tour_routes.h"
#include "features/tour/presentation/providers/tour_providers.h"
#include "features/tour/presentation/tour_overlay_view_model.h"
#include "platform/preferences.h"

#include "support/message_capture.h"
#include "support/text_layout_check.h"

#include <QQuickItem>
#include <QQuickStyle>

using namespace render_support;

namespace {

const QString kCompany = QStringLiteral("ACME");
const QString kTechnician = QStringLiteral("Marco Neri");
constexpr qint64 kClientId = 7;

class AppTourRolesTest : public ::testing::Test, public AppTourWindow {
public:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void TearDown() override { close(); }

    // The window at `size` in `language`, the tour not offered yet in this
    // run and the users' progress fresh (the preference store is the
    // process's, shared by the tests of this program).
    void start(const QString &language, QSize size, bool withIntervention)
    {
        ASSERT_NO_FATAL_FAILURE(prepare());
        localizer.setLocale(language);
        TourAutoStart::clearStartedThisRun();
        for (const AppSession &session : {technician(), client()}) {
            Preferences::instance().remove(progressKey(session));
        }
        if (withIntervention) {
            Intervention intervention;
            intervention.id = 101;
            intervention.companyCode = kCompany;
            intervention.clientName = QStringLiteral("Rossi Srl");
            intervention.clientAddress = QStringLiteral("Via Roma 1, Milano");
            intervention.assignedTechnician = kTechnician;
            intervention.scheduledAt = QDateTime::currentDateTime();
            intervention.createdAt = QDateTime::currentDateTime();
            awaitTask(container.read(appDatabaseProvider)->insert(intervention));
        }
        ASSERT_NO_FATAL_FAILURE(show(size));
    }

    static AppSession technician()
    {
        AppSession session;
        session.role = AppRole::technician;
        session.companyCode = kCompany;
        session.displayName = kTechnician;
        session.technicianId = 1;
        session.technicianName = kTechnician;
        return session;
    }
    static AppSession client()
    {
        AppSession session;
        session.role = AppRole::client;
        session.companyCode = kCompany;
        session.displayName = QStringLiteral("Rossi Srl");
        session.clientId = kClientId;
        return session;
    }
    static QString progressKey(const AppSession &session)
    {
        return UserScope::of(session).key(QStringLiteral("onboarding_tour_progress"));
    }
    QString saved(const AppSession &session) const
    {
        return Preferences::instance().getString(progressKey(session)).value_or(QString());
    }
    void writeClientRow()
    {
        Client row;
        row.id = kClientId;
        row.companyCode = kCompany;
        row.name = QStringLiteral("Rossi Srl");
        awaitTask(container.read(appDatabaseProvider)->insert(row));
    }

    // Where the anchor stands in the window, as the overlay measures it.
    std::optional<QRectF> anchorRect(const TourAnchorId &id)
    {
        return container.read(tourAnchorRegistryProvider)->rectOf(id, window->contentItem());
    }
    // The spotlight comes to rest on the anchor, grown by the step's padding.
    bool spotlightRestsOn(const TourAnchorId &id, qreal padding)
    {
        return QTest::qWaitFor(
            [&] {
                const std::optional<QRectF> rect = anchorRect(id);
                return rect && overlay()->hasSpotlight() &&
                       overlay()->spotlight() == rect->adjusted(-padding, -padding, padding, padding);
            },
            3000);
    }
    // Presses Next until the tour ends (the sections this build does not
    // show are skipped), each shown step on its own section.
    template <typename SectionShown> void nextUntilTheEnd(const SectionShown &sectionShown)
    {
        for (int presses = 0; state().active && presses < 12; ++presses) {
            const int index = state().index;
            ASSERT_NO_FATAL_FAILURE(pressNext());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const TourStep *step = state().currentStep();
                    return !state().active || (state().index > index && step &&
                                               (!step->section.isValid() || sectionShown(step->section)));
                },
                3000))
                << stepId().toStdString();
        }
        EXPECT_FALSE(state().active);
    }
};

} // namespace

TEST_F(AppTourRolesTest, ATechniciansFirstSignInWalksTheSections)
{
    MessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("it"), QSize(1280, 800), true));
    container.notifier(sessionProvider).setState(technician());
    ASSERT_TRUE(waitForStep(QStringLiteral("technician.benvenuto")));
    EXPECT_TRUE(waitUntilShown(window, QStringLiteral("tourPanel")));
    EXPECT_EQ(textOf(window, QStringLiteral("tourPanelTitle")),
              localizer.catalogue().tourTechnicianBenvenutoTitle());

    // From another section, "today" comes back and its first card is lit.
    container.notifier(technicianShellTabIndexProvider).setState(2);
    ASSERT_NO_FATAL_FAILURE(pressNext());
    ASSERT_TRUE(waitForStep(QStringLiteral("technician.oggi")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return container.read(technicianShellTabIndexProvider) == 0; }, 3000));
    EXPECT_TRUE(spotlightRestsOn(tourTechnicianTodayFirstCardAnchor(), 10));

    nextUntilTheEnd([&](const QVariant &section) {
        const std::optional<int> shown = technicianScreenIndexOf(section.value<TechnicianScreenId>());
        return shown && container.read(technicianShellTabIndexProvider) == *shown;
    });
    EXPECT_EQ(saved(technician()),
              QStringLiteral(R"({"lastStepId":null,"completed":true,"dismissed":false})"));
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join('\n').toStdString();
}

TEST_F(AppTourRolesTest, TheClientsPortalOffersItsTourOnceItsRowIsThere)
{
    MessageCapture messages;
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("it"), QSize(1280, 800), false));
    container.notifier(sessionProvider).setState(client());
    ASSERT_TRUE(waitUntilShown(window, QStringLiteral("clientPortalMessage")));
    // The portal shows without its client: nothing is offered yet.
    QTest::qWait(800);
    EXPECT_FALSE(state().active);
    EXPECT_TRUE(saved(client()).isEmpty());

    // The row arrives (a sync pull): the tabs show and the tour starts.
    writeClientRow();
    ASSERT_TRUE(waitForStep(QStringLiteral("client.benvenuto")));
    container.notifier(clientTabRequestProvider).setState(ClientTabId::storico);
    ASSERT_NO_FATAL_FAILURE(pressNext());
    ASSERT_TRUE(waitForStep(QStringLiteral("client.anagrafica")));
    QQuickItem *tabBar = item(window, QStringLiteral("clientTabBar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabBar->property("currentIndex").toInt() == 0; }, 3000));
    EXPECT_TRUE(spotlightRestsOn(TourAnchorId::navItem(AppRole::client, "anagrafica"), 16));

    nextUntilTheEnd([&](const QVariant &section) {
        const std::optional<int> shown = shownClientTabIndexOf(section.value<ClientTabId>());
        return shown && tabBar->property("currentIndex").toInt() == *shown;
    });
    EXPECT_EQ(saved(client()), QStringLiteral(R"({"lastStepId":null,"completed":true,"dismissed":false})"));
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join('\n').toStdString();
}

// The renders: the technician's "today" step with an intervention (its card
// lit) and without (the bar's "today" entry lit instead), and the client's
// support step over the new-ticket dialog left open.
enum class Render { today, todayFallback, aboveDialog };
struct RenderCase {
    Render render;
    const char *language;
    QSize size;
};

class AppTourRolesRender : public AppTourRolesTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(AppTourRolesRender, Renders)
{
    MessageCapture messages;
    const RenderCase &c = GetParam();
    const QString language = QString::fromLatin1(c.language);
    const QString kind = c.render == Render::today           ? QStringLiteral("technician_today")
                         : c.render == Render::todayFallback ? QStringLiteral("technician_today_fallback")
                                                             : QStringLiteral("client_above_dialog");
    const QString name = QStringLiteral("tour_%1_%2_%3").arg(kind, language).arg(c.size.width());
    ASSERT_NO_FATAL_FAILURE(start(language, c.size, c.render == Render::today));
    if (c.render == Render::aboveDialog) {
        writeClientRow();
        // The tour was offered in this run already: the portal starts nothing.
        TourAutoStart::markStarted();
        container.notifier(sessionProvider).setState(client());
        ASSERT_TRUE(waitUntilShown(window, QStringLiteral("clientTabBar")));
        container.notifier(clientTabRequestProvider).setState(ClientTabId::supporto);
        click(window, QStringLiteral("newTicketButton"));
        ASSERT_TRUE(waitUntilShown(window, QStringLiteral("ticketSubjectField")));
        QTest::qWait(400);
        awaitTask(container.notifier(tourControllerProvider)
                      .start(clientTour(), QStringLiteral("client.supporto")));
        ASSERT_TRUE(waitForStep(QStringLiteral("client.supporto")));
        EXPECT_TRUE(spotlightRestsOn(TourAnchorId::navItem(AppRole::client, "supporto"), 16));
    } else {
        container.notifier(sessionProvider).setState(technician());
        ASSERT_TRUE(waitForStep(QStringLiteral("technician.benvenuto")));
        ASSERT_NO_FATAL_FAILURE(pressNext());
        ASSERT_TRUE(waitForStep(QStringLiteral("technician.oggi")));
        const TourAnchorId lit = c.render == Render::today
                                     ? tourTechnicianTodayFirstCardAnchor()
                                     : TourAnchorId::navItem(AppRole::technician, QStringLiteral("oggi"));
        EXPECT_TRUE(spotlightRestsOn(lit, 10));
    }
    QTest::qWait(300);
    // The panel's texts (the screen beneath is dimmed; its own tests look
    // at it).
    const QStringList problems = textLayoutProblems(item(window, QStringLiteral("tourPanel")));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    saveRender(window, name);
    if (c.render == Render::aboveDialog) {
        // The panel above the dialog takes the tap; the dialog stays open.
        click(window, QStringLiteral("tourSkip"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state().active; }, 3000));
        EXPECT_TRUE(item(window, QStringLiteral("ticketSubjectField"))->isVisible());
    }
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join('\n').toStdString();
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    for (const Render render : {Render::today, Render::todayFallback, Render::aboveDialog}) {
        for (const char *language : {"it", "de"}) {
            for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
                cases.push_back({render, language, size});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, AppTourRolesRender, ::testing::ValuesIn(renderCases()));
