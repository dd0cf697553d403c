// The guided tour without a window: anchor ids, the four routes as tables,
// the controller as a table of operations with the progress it saves, the
// automatic start, and where the panel stands.
#include "core/i18n/label_enums.h"
#include "core/router/shell_navigation.h"
#include "core/session/session_providers.h"
#include "core/session/user_scope.h"
#include "core/tour/tour_anchor_id.h"
#include "core/tour/tour_anchor_registry.h"
#include "core/tour/tour_auto_start.h"
#include "core/tour/tour_navigator.h"
#include "features/client/domain/client_tabs.h"
#include "features/tour/content/tour_routes.h"
#include "features/tour/data/tour_progress_storage.h"
#include "features/tour/presentation/providers/tour_providers.h"
#include "features/tour/presentation/tour_panel_layout.h"
#include "l10n/localizer.h"

#include "support/app_sessions.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"

#include <QCoreApplication>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {

// The "[Tour]" lines printed while it lives.
class TourLines {
public:
    // Qt hands back the handler it replaces, and the destructor puts that one back. s_current is a
    // single static pointer, so only one TourLines may live at a time; a second would take over
    // the capture and clear it for both when it ends.
    TourLines() : m_previous(qInstallMessageHandler(&TourLines::handle)) { s_current = this; }
    ~TourLines()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Messages without the prefix are dropped here, not passed on to the previous handler, so
        // other log output stays silent while a TourLines lives. The null check covers the moments
        // when the handler is installed but no object is registered.
        if (s_current && message.startsWith(QStringLiteral("[Tour]"))) {
            s_current->lines << message;
        }
    }
    static inline TourLines *s_current = nullptr;
    QtMessageHandler m_previous;
};

// Builds the preference key under which one user's progress is kept. The tests both seed and read
// progress through it, so the base name must equal the one the storage uses, or saved() would find
// nothing.
QString progressKey(const AppSession &session)
{
    return UserScope::of(session).key(QStringLiteral("onboarding_tour_progress"));
}

} // namespace

TEST(TourAnchorIdTest, BuildsRoleDotKindDotName)
{
    struct Case {
        TourAnchorId id;
        QString value;
    };
    const QList<Case> cases{
        {TourAnchorId::navItem(AppRole::superAdmin, SuperAdminScreenId::segnalazioni),
         "superAdmin.nav.segnalazioni"},
        {TourAnchorId::element(AppRole::client, "settings_restart_tour"), "client.el.settings_restart_tour"},
        {TourAnchorId::navItem(AppRole::office, OfficeScreenId::calendario), "office.nav.calendario"},
        {TourAnchorId::navItem(AppRole::client, ClientTabId::anagrafica), "client.nav.anagrafica"},
        {TourAnchorId::navItem(AppRole::technician, TechnicianScreenId::oggi), "technician.nav.oggi"},
    };
    // The prefix is the role's enum name, and the middle part is "nav" for a screen or tab and
    // "el" for a free-form element name. These strings are matched against the ids written in QML,
    // so changing the format breaks the link between route and anchor.
    for (const Case &c : cases) {
        EXPECT_EQ(c.id.value(), c.value);
    }
    EXPECT_EQ(TourAnchorId::element(AppRole::client, "x").toString(), "TourAnchorId(client.el.x)");
    // Built apart from the same parts: equal, and one key.
    const TourAnchorId a = TourAnchorId::element(AppRole::office, "dashboard_cards");
    const TourAnchorId b = TourAnchorId::element(AppRole::office, "dashboard_cards");
    EXPECT_EQ(a, b);
    // Equal ids must also hash alike, because a hash lookup compares only ids that land in the
    // same bucket.
    EXPECT_EQ(qHash(a), qHash(b));
    TourAnchorRegistry registry;
    // A step and the item it points at build their ids separately, so the registry has to answer
    // both with the same key.
    EXPECT_EQ(registry.keyFor(a), registry.keyFor(b));
}

namespace {

// One row of a route table: id, section name ("" for none), anchor,
// fallback ("" for none), padding, radius and the key name.
struct Row {
    QString id;
    QString section;
    QString anchor;
    QString fallback;
    qreal padding;
    qreal radius;
    QString keyName;
};

// A step's section is a QVariant that may hold one of four unrelated enums. The stored meta type
// decides which toName overload applies, so a screen of one role is never read as a number
// belonging to another.
QString sectionName(const QVariant &section)
{
    // An invalid variant means the step belongs to no section, as with the welcome steps, and
    // matches the empty string in a row.
    if (!section.isValid()) {
        return QString();
    }
    if (section.metaType() == QMetaType::fromType<OfficeScreenId>()) {
        return toName(section.value<OfficeScreenId>());
    }
    if (section.metaType() == QMetaType::fromType<TechnicianScreenId>()) {
        return toName(section.value<TechnicianScreenId>());
    }
    if (section.metaType() == QMetaType::fromType<ClientTabId>()) {
        return toName(section.value<ClientTabId>());
    }
    if (section.metaType() == QMetaType::fromType<SuperAdminScreenId>()) {
        return toName(section.value<SuperAdminScreenId>());
    }
    // No row uses "?", so a section of an unexpected type fails the comparison instead of passing
    // as "no section".
    return QStringLiteral("?");
}

// The locales in which each step must have a title and a body. A language added to the app has to
// be added here to be covered.
const QStringList kLanguages{"it", "en", "de", "fr", "es", "pt", "nl", "pl", "ro"};

// Compares a route with its table position by position, so the order of the steps is tested as
// well as their content. roleKey is the role's spelling inside the text names: "Office" with the
// key name "Dashboard" gives tourOfficeDashboardTitle and tourOfficeDashboardBody.
void expectRoute(const TourRoute &route, AppRole role, const QString &roleKey, const QList<Row> &rows)
{
    EXPECT_EQ(route.role(), role);
    // Guards the indexing below. A fatal failure returns from this helper only; the calling test
    // goes on after it.
    ASSERT_EQ(route.steps().size(), rows.size());
    Localizer english;
    english.setLocale("en");
    for (int i = 0; i < rows.size(); ++i) {
        const TourStep &step = route.steps()[i];
        const Row &row = rows[i];
        // Adds the step id to each failure in this pass, since the line number alone would not
        // tell which row is wrong.
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_EQ(step.id, row.id);
        EXPECT_EQ(sectionName(step.section), row.section);
        // A missing anchor and an empty table cell both become the empty string, so a step that
        // gains or loses its anchor is caught too.
        EXPECT_EQ(step.anchor ? step.anchor->value() : QString(), row.anchor);
        EXPECT_EQ(step.fallbackAnchor ? step.fallbackAnchor->value() : QString(), row.fallback);
        EXPECT_EQ(step.padding, row.padding);
        EXPECT_EQ(step.radius, row.radius);
        // The texts are those of tour<Role><Name>Title/Body, in every language.
        const QString title = QStringLiteral("tour%1%2Title").arg(roleKey, row.keyName);
        const QString body = QStringLiteral("tour%1%2Body").arg(roleKey, row.keyName);
        const LocalizedTexts *texts = english.tr();
        // The text is looked up by property name at run time, so a misspelt name yields an empty
        // string rather than a compile error. Two empty strings cannot slip through as equal,
        // because the language loop below includes "en" and demands a text that is not blank.
        EXPECT_EQ(step.title(english.catalogue()), texts->property(title.toUtf8()).toString())
            << title.toStdString();
        EXPECT_EQ(step.body(english.catalogue()), texts->property(body.toUtf8()).toString())
            << body.toStdString();
        for (const QString &language : kLanguages) {
            Localizer localizer;
            localizer.setLocale(language);
            // Trimmed first, so a translation made only of spaces counts as missing.
            EXPECT_FALSE(step.title(localizer.catalogue()).trimmed().isEmpty()) << language.toStdString();
            EXPECT_FALSE(step.body(localizer.catalogue()).trimmed().isEmpty()) << language.toStdString();
        }
    }
}

} // namespace

TEST(TourRoutesTest, ClientRoute)
{
    // Screen steps point at the navigation entry of their own section, so only the last part of
    // the anchor varies. The closing step points at the restart card instead, and names the
    // settings entry as its fallback.
    const QString nav = "client.nav.";
    expectRoute(clientTour(), AppRole::client, "Client",
                {
                    {"client.benvenuto", "", "", "", 6, 14, "Benvenuto"},
                    {"client.anagrafica", "anagrafica", nav + "anagrafica", "", 16, 12, "Anagrafica"},
                    {"client.storico", "storico", nav + "storico", "", 16, 12, "Storico"},
                    {"client.supporto", "supporto", nav + "supporto", "", 16, 12, "Supporto"},
                    {"client.campagne", "campagne", nav + "campagne", "", 16, 12, "Campagne"},
                    {"client.documentale", "documentale", nav + "documentale", "", 16, 12, "Documentale"},
                    {"client.sicurezza", "sicurezza", nav + "sicurezza", "", 16, 12, "Sicurezza"},
                    {"client.compliance", "compliance", nav + "compliance", "", 16, 12, "Compliance"},
                    {"client.impostazioni", "impostazioni", nav + "impostazioni", "", 16, 12, "Impostazioni"},
                    {"client.visita_guidata", "impostazioni", "client.el.settings_restart_tour",
                     nav + "impostazioni", 10, 18, "VisitaGuidata"},
                });
}

TEST(TourRoutesTest, OfficeRoute)
{
    // Step id and section name are separate things: "office.rapporti" opens rapportiIntervento and
    // "office.mezzi" opens mezziAziendali. The id is what goes into saved progress, so renaming
    // one makes a stored position unknown, and such a tour resumes at the first step.
    const QString nav = "office.nav.";
    expectRoute(
        officeTour(), AppRole::office, "Office",
        {
            {"office.benvenuto", "", "", "", 6, 14, "Benvenuto"},
            {"office.dashboard", "dashboard", nav + "dashboard", "", 6, 14, "Dashboard"},
            {"office.dashboard.riquadri", "dashboard", "office.el.dashboard_cards", nav + "dashboard", 10, 18,
             "DashboardRiquadri"},
            {"office.calendario", "calendario", nav + "calendario", "", 6, 14, "Calendario"},
            {"office.approvazioni", "approvazioni", nav + "approvazioni", "", 6, 14, "Approvazioni"},
            {"office.rapporti", "rapportiIntervento", nav + "rapportiIntervento", "", 6, 14, "Rapporti"},
            {"office.articoli", "articoli", nav + "articoli", "", 6, 14, "Articoli"},
            {"office.tecnici", "tecnici", nav + "tecnici", "", 6, 14, "Tecnici"},
            {"office.clienti", "clienti", nav + "clienti", "", 6, 14, "Clienti"},
            {"office.ticket", "ticket", nav + "ticket", "", 6, 14, "Ticket"},
            {"office.presenze", "presenze", nav + "presenze", "", 6, 14, "Presenze"},
            {"office.campagne", "campagne", nav + "campagne", "", 6, 14, "Campagne"},
            {"office.schede_sicurezza", "schedeSicurezza", nav + "schedeSicurezza", "", 6, 14,
             "SchedeSicurezza"},
            {"office.mezzi", "mezziAziendali", nav + "mezziAziendali", "", 6, 14, "Mezzi"},
            {"office.compliance", "compliance", nav + "compliance", "", 6, 14, "Compliance"},
            {"office.impostazioni", "impostazioni", nav + "impostazioni", "", 6, 14, "Impostazioni"},
            {"office.visita_guidata", "impostazioni", "office.el.settings_restart_tour", nav + "impostazioni",
             10, 18, "VisitaGuidata"},
        });
    // Positions count from zero: benvenuto is 0, dashboard 1 and the dashboard cards 2.
    EXPECT_EQ(officeTour().indexOfStep("office.dashboard.riquadri"), 2);
    // An unknown id gives no index rather than 0, so a caller can tell "not found" from "the first
    // step".
    EXPECT_EQ(officeTour().indexOfStep("office.nowhere"), std::nullopt);
}

TEST(TourRoutesTest, OperatorRoute)
{
    // Three spellings of the role meet here: "superAdmin" in anchor ids, "superadmin" in step ids
    // and "Superadmin" in text names. They are compared exactly, so one cannot stand in for
    // another.
    const QString nav = "superAdmin.nav.";
    expectRoute(
        superAdminTour(), AppRole::superAdmin, "Superadmin",
        {
            {"superadmin.benvenuto", "", "", "", 6, 14, "Benvenuto"},
            {"superadmin.licenze", "licenzeDitte", nav + "licenzeDitte", "", 6, 14, "Licenze"},
            {"superadmin.segnalazioni", "segnalazioni", nav + "segnalazioni", "", 6, 14, "Segnalazioni"},
            {"superadmin.compliance", "sicurezzaCompliance", nav + "sicurezzaCompliance", "", 6, 14,
             "Compliance"},
            {"superadmin.impostazioni", "impostazioni", nav + "impostazioni", "", 6, 14, "Impostazioni"},
            {"superadmin.visita_guidata", "impostazioni", "superAdmin.el.settings_restart_tour",
             nav + "impostazioni", 10, 18, "VisitaGuidata"},
        });
}

TEST(TourRoutesTest, TechnicianRoute)
{
    // The first section step points at a card of the day's list, with the navigation entry as
    // fallback for when that card has no place on screen. After the welcome, the steps here share
    // padding 10 and radius 18, unlike the navigation steps of the other routes.
    const QString nav = "technician.nav.";
    expectRoute(
        technicianTour(), AppRole::technician, "Technician",
        {
            {"technician.benvenuto", "", "", "", 6, 14, "Benvenuto"},
            {"technician.oggi", "oggi", "technician.el.today_first_card", nav + "oggi", 10, 18, "Oggi"},
            {"technician.calendario", "calendario", nav + "calendario", "", 10, 18, "Calendario"},
            {"technician.rapporti", "rapporti", nav + "rapporti", "", 10, 18, "Rapporti"},
            {"technician.campagne", "campagne", nav + "campagne", "", 10, 18, "Campagne"},
            {"technician.sicurezza", "sicurezza", nav + "sicurezza", "", 10, 18, "Sicurezza"},
            {"technician.compliance", "compliance", nav + "compliance", "", 10, 18, "Compliance"},
            {"technician.presenze", "presenze", nav + "presenze", "", 10, 18, "Presenze"},
            {"technician.impostazioni", "impostazioni", nav + "impostazioni", "", 10, 18, "Impostazioni"},
            {"technician.visita_guidata", "impostazioni", "technician.el.settings_restart_tour",
             nav + "impostazioni", 10, 18, "VisitaGuidata"},
        });
}

namespace {

// A container with an office session, the fake store and clock, and an
// office switcher that records what it was asked and refuses the settings
// (not shown yet).
struct TourWorld {
    // Members are destroyed in reverse order, so the store and the clock declared here outlive the
    // container and whatever its providers still hold.
    FakePreferences preferences;
    FakeClock clock;
    ProviderContainer container;
    // The user whose progress saved() reads. It is set even when the world starts signed out, so a
    // test can sign this user in later.
    AppSession session = sessionOf(AppRole::office, "ACME", "Ufficio");
    // Sections passed to the switcher, in call order and including the refused ones.
    QList<QVariant> asked;

    // signedIn = false leaves the session provider untouched, and withSwitcher = false leaves the
    // navigator unregistered, which is the state before the shell has come up.
    TourWorld(bool signedIn = true, bool withSwitcher = true)
    {
        // Preferences is reached through a global pointer, so the fake goes in before the
        // providers are first used.
        Preferences::setInstance(&preferences);
        // The started flag is static and outlives each world. Left set by an earlier test, it
        // would stop the automatic start in this one.
        TourAutoStart::clearStartedThisRun();
        if (signedIn) {
            container.notifier(sessionProvider).setState(session);
        }
        if (withSwitcher) {
            // The lambda keeps this pointer to record into asked, so a TourWorld must stay where
            // it was built and not be copied or moved.
            container.notifier(tourNavigatorProvider)
                .setState(tourNavigatorOf([this](const QVariant &section) {
                    asked << section;
                    return section != QVariant::fromValue(OfficeScreenId::impostazioni);
                }));
        }
    }
    // Runs before the members are destroyed, so the global pointer is cleared while the fake store
    // still exists.
    ~TourWorld() { Preferences::setInstance(nullptr); }
    TourController &controller() { return container.notifier(tourControllerProvider); }
    TourState state() { return container.read(tourControllerProvider); }
    // Reads the raw stored text of the first user, whoever is signed in at the time. Comparing raw
    // JSON also pins the key order and the lack of spaces.
    QString saved() const
    {
        return preferences.getString(progressKey(session)).value_or(QStringLiteral("<none>"));
    }
    // Turns the current step into a string that can be compared in both states. The angle brackets
    // keep "<idle>" apart from real step ids.
    QString stepId()
    {
        const TourStep *step = state().currentStep();
        return step ? step->id : QStringLiteral("<idle>");
    }
};

} // namespace

TEST(TourControllerTest, OperationsAndTheProgressTheySave)
{
    struct Case {
        const char *name;
        std::function<void(TourWorld &)> run;
        QString stepShown; // "<idle>" when no tour runs afterwards
        QString saved;     // the stored JSON, "<none>" when nothing was stored
    };
    const auto start = [](TourWorld &w, std::optional<QString> resume = std::nullopt) {
        // Waits for the whole start, including the section switch and the save, so the checks
        // afterwards see a settled state.
        awaitTask(w.controller().start(officeTour(), resume));
    };
    const auto nextTimes = [](TourWorld &w, int n) {
        // Each next is awaited before the following one, so the steps are taken one after another
        // and never overlap.
        for (int i = 0; i < n; ++i) {
            awaitTask(w.controller().next());
        }
    };
    // Each case leaves both a visible step and a stored JSON, since the two can differ: skip and
    // abort both end idle, but only skip stores dismissed as true. Completion clears lastStepId to
    // null, so nothing is left to resume.
    const QList<Case> cases{
        {"start saves the first step", [&](TourWorld &w) { start(w); }, "office.benvenuto",
         R"({"lastStepId":"office.benvenuto","completed":false,"dismissed":false})"},
        {"resume at a saved step", [&](TourWorld &w) { start(w, "office.clienti"); }, "office.clienti",
         R"({"lastStepId":"office.clienti","completed":false,"dismissed":false})"},
        {"an unknown saved step starts at the first",
         [&](TourWorld &w) { start(w, "office.magazzino_vecchio"); }, "office.benvenuto",
         R"({"lastStepId":"office.benvenuto","completed":false,"dismissed":false})"},
        {"next and previous",
         [&](TourWorld &w) {
             start(w);
             // From index 0, three steps forward reach the calendar at 3, and one back lands on
             // the dashboard cards at 2. Going back saves the position as well.
             nextTimes(w, 3);
             awaitTask(w.controller().previous());
         },
         "office.dashboard.riquadri",
         R"({"lastStepId":"office.dashboard.riquadri","completed":false,"dismissed":false})"},
        {"previous on the first step changes nothing",
         [&](TourWorld &w) {
             start(w);
             awaitTask(w.controller().previous());
         },
         "office.benvenuto", R"({"lastStepId":"office.benvenuto","completed":false,"dismissed":false})"},
        {"next, previous and abort while idle change nothing",
         [&](TourWorld &w) {
             awaitTask(w.controller().next());
             awaitTask(w.controller().previous());
             w.controller().abort();
         },
         "<idle>", "<none>"},
        {"skip at the calendar",
         [&](TourWorld &w) {
             start(w, "office.calendario");
             awaitTask(w.controller().skip());
         },
         "<idle>", R"({"lastStepId":"office.calendario","completed":false,"dismissed":true})"},
        {"abort keeps the step shown last",
         [&](TourWorld &w) {
             start(w, "office.ticket");
             // abort is an ordinary call, not a task to await. It leaves the stored progress as it
             // was, so the tour can resume at this step later.
             w.controller().abort();
         },
         "<idle>", R"({"lastStepId":"office.ticket","completed":false,"dismissed":false})"},
        // The settings are refused: their step is skipped, and the refused
        // last step completes the tour.
        {"a refused section is skipped",
         [&](TourWorld &w) {
             // Compliance is step 14 of 0 to 16. The next step, 15, is in the settings and
             // refused; 16 lies in the settings too and is refused as well, so a single next runs
             // off the end and completes the tour.
             start(w, "office.compliance");
             nextTimes(w, 1);
         },
         "<idle>", R"({"lastStepId":null,"completed":true,"dismissed":false})"},
        {"next on the last step completes",
         [&](TourWorld &w) {
             // The default switcher refuses the settings, where the last step lives, so this case
             // replaces it with one that accepts every section. Otherwise the tour would complete
             // during start and not through next.
             w.container.notifier(tourNavigatorProvider).setState(tourNavigatorOf([](const QVariant &) {
                 return true;
             }));
             start(w, "office.visita_guidata");
             nextTimes(w, 1);
         },
         "<idle>", R"({"lastStepId":null,"completed":true,"dismissed":false})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case gives an empty store and a clear flag, so the cases do not depend
        // on their order.
        TourWorld world;
        c.run(world);
        EXPECT_EQ(world.stepId(), c.stepShown);
        EXPECT_EQ(world.saved(), c.saved);
    }
}

TEST(TourControllerTest, TheSwitcherIsAskedForEachStepsSection)
{
    TourWorld world;
    awaitTask(world.controller().start(officeTour()));
    // A step without a section is shown without calling the switcher at all.
    EXPECT_TRUE(world.asked.isEmpty()); // the welcome has no section
    awaitTask(world.controller().next());
    awaitTask(world.controller().next());
    awaitTask(world.controller().next());
    // The three steps after the welcome are dashboard, dashboard cards and calendar. The switcher
    // is asked for the dashboard twice: the controller does not skip the call when the section
    // stays the same.
    EXPECT_EQ(world.asked, (QList<QVariant>{QVariant::fromValue(OfficeScreenId::dashboard),
                                            QVariant::fromValue(OfficeScreenId::dashboard),
                                            QVariant::fromValue(OfficeScreenId::calendario)}));
}

TEST(TourControllerTest, WithoutASwitcherForTwoSecondsTheStepShowsOverTheCurrentSection)
{
    // Signed in, so progress can be saved, but with no switcher registered.
    TourWorld world(true, false);
    TourLines lines;
    awaitTask(world.controller().start(officeTour()));
    // The task runs up to its first suspension and is kept here unfinished, so the test can move
    // the fake clock while it waits.
    auto waiting = world.controller().next();
    world.clock.advanceMs(1900);
    // Gives the waiting task a chance to run at 1.9 seconds. Without it, the check below would
    // hold merely because nothing had been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(world.saved(), R"({"lastStepId":"office.benvenuto","completed":false,"dismissed":false})");
    // Brings the total to 2100 ms, past the two-second limit, so the wait gives up and the step is
    // shown anyway.
    world.clock.advanceMs(200);
    awaitTask(std::move(waiting));
    EXPECT_EQ(world.stepId(), "office.dashboard");
    EXPECT_EQ(world.saved(), R"({"lastStepId":"office.dashboard","completed":false,"dismissed":false})");
    EXPECT_TRUE(lines.lines.contains(QStringLiteral(
        "[Tour] navigatore non registrato: \"office.dashboard\" mostrato senza cambio sezione.")))
        << lines.lines.join('\n').toStdString();
}

TEST(TourControllerTest, AStepApplicationThatFindsTheTourChangedStopsWithoutSavingOrAdvancing)
{
    // The shell answers late: the user skips while the section switch waits.
    // The skip stands; the late answer neither saves its step nor advances.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "the late answer is yes" : "the late answer is no");
        TourWorld world;
        bool pending = false;
        bool release = false;
        world.container.notifier(tourNavigatorProvider).setState([&](QVariant) -> QCoro::Task<bool> {
            // The coroutine is a lambda without captures that takes pointers as parameters.
            // Parameters are copied into the coroutine frame, while captures stay in the lambda
            // object, which is a temporary here and is gone once the call returns.
            return [](bool *pendingFlag, bool *releaseFlag, bool value) -> QCoro::Task<bool> {
                *pendingFlag = true;
                // Polls with a real one-millisecond timer, so the event loop stays free to run the
                // skip while this answer is held back.
                while (!*releaseFlag) {
                    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                }
                co_return value;
            }(&pending, &release, answer);
        });
        QCoro::Task<> starting = world.controller().start(officeTour(), "office.calendario");
        // start has already reached the switcher when it returns its task, which proves that the
        // skip below falls inside the open switch.
        EXPECT_TRUE(pending);
        awaitTask(world.controller().skip());
        // The skip records the step being applied, although that step has not been saved as shown
        // yet.
        EXPECT_EQ(world.saved(), R"({"lastStepId":"office.calendario","completed":false,"dismissed":true})");
        release = true;
        // Waits until the late answer has been handled. Without this the checks below could pass
        // before the interrupted start had its chance to do harm.
        awaitTask(std::move(starting));
        EXPECT_EQ(world.stepId(), "<idle>");
        EXPECT_EQ(world.saved(), R"({"lastStepId":"office.calendario","completed":false,"dismissed":true})");
    }
}

TEST(TourAutoStartTest, StartsOncePerRunForTheUsersOwnProgress)
{
    TourLines lines;
    TourWorld world(false);
    // Before a session: nothing, and the flag stays clear.
    awaitTask(TourAutoStart::maybeStart(world.container, officeTour()));
    // An attempt without a session must not use up the one start per run, or the tour would not
    // come once the user has signed in.
    EXPECT_FALSE(TourAutoStart::startedThisRun());
    EXPECT_TRUE(lines.lines.contains("[Tour] avvio rimandato: sessione non ancora disponibile."));
    world.container.notifier(sessionProvider).setState(world.session);
    awaitTask(TourAutoStart::maybeStart(world.container, officeTour()));
    EXPECT_TRUE(TourAutoStart::startedThisRun());
    EXPECT_EQ(world.stepId(), "office.benvenuto");
    awaitTask(world.controller().skip());
    // Once per run.
    awaitTask(TourAutoStart::maybeStart(world.container, officeTour()));
    EXPECT_EQ(world.stepId(), "<idle>");

    // Sign-out through logout clears the flag; a second user of the same run
    // gets their own attempt, for their own progress.
    TourAutoStart::clearStartedThisRun();
    // Another firm and name give another scope, and so a progress key of its own.
    const AppSession other = sessionOf(AppRole::office, "BETA", "Seconda");
    // Stored before this user signs in, so the automatic start finds a half-finished tour and
    // resumes it instead of beginning at the welcome.
    world.preferences.setString(progressKey(other),
                                R"({"lastStepId":"office.presenze","completed":false,"dismissed":false})");
    world.container.notifier(sessionProvider).setState(other);
    awaitTask(TourAutoStart::maybeStart(world.container, officeTour()));
    EXPECT_EQ(world.stepId(), "office.presenze");
    world.controller().abort();

    // The first user again: dismissed, so not needed.
    TourAutoStart::clearStartedThisRun();
    world.container.notifier(sessionProvider).setState(world.session);
    // Drops the lines of the earlier attempts, so the exact comparison below covers this attempt
    // alone.
    lines.lines.clear();
    awaitTask(TourAutoStart::maybeStart(world.container, officeTour()));
    EXPECT_EQ(world.stepId(), "<idle>");
    EXPECT_EQ(lines.lines,
              QStringList{"[Tour] avvio automatico non necessario (completata: false, rifiutata: true)."});
}

TEST(TourAutoStartTest, CompletedOrUnreadableProgress)
{
    struct Case {
        QString stored;
        QString stepShown;
        // The start of the first expected log line; empty when the case checks no line.
        QString line;
    };
    // Missing flags count as false, so the progress holding only "office.ticket" resumes there. A
    // value of the wrong type, such as the number 3 for the step or the string "yes" for
    // completed, discards the whole progress, and the tour begins at the first step.
    const QList<Case> cases{
        {R"({"lastStepId":null,"completed":true,"dismissed":false})", "<idle>",
         "[Tour] avvio automatico non necessario (completata: true, rifiutata: false)."},
        {R"({"lastStepId":"office.ticket"})", "office.ticket", ""},
        {"not json", "office.benvenuto", "[Tour] progresso illeggibile, ignorato: "},
        {R"({"lastStepId":3,"completed":false})", "office.benvenuto",
         "[Tour] progresso illeggibile, ignorato: "},
        {R"({"lastStepId":null,"completed":"yes"})", "office.benvenuto",
         "[Tour] progresso illeggibile, ignorato: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        TourLines lines;
        TourWorld world;
        // Written after the world is built, because its constructor installs the store, and before
        // maybeStart reads it.
        world.preferences.setString(progressKey(world.session), c.stored);
        awaitTask(TourAutoStart::maybeStart(world.container, officeTour()));
        EXPECT_EQ(world.stepId(), c.stepShown);
        if (!c.line.isEmpty()) {
            ASSERT_FALSE(lines.lines.isEmpty());
            // Only the beginning is compared, since the text after the colon depends on the reason
            // the progress could not be read.
            EXPECT_TRUE(lines.lines.first().startsWith(c.line)) << lines.lines.first().toStdString();
        }
    }
}

TEST(TourAutoStartTest, RestartReplacesARunningTourWithAFreshOne)
{
    TourWorld world;
    awaitTask(world.controller().start(officeTour(), "office.clienti"));
    // Unlike the automatic start, a restart ignores the saved position: the tour was at
    // "office.clienti" and goes back to the welcome, which replaces the stored step.
    awaitTask(TourAutoStart::restart(world.container, officeTour()));
    EXPECT_EQ(world.stepId(), "office.benvenuto");
    EXPECT_EQ(world.saved(), R"({"lastStepId":"office.benvenuto","completed":false,"dismissed":false})");
    // Without a session it does nothing.
    world.controller().abort();
    // The tour was aborted just before, so an idle state after the next restart shows that it
    // started nothing.
    world.container.notifier(sessionProvider).setState(std::nullopt);
    awaitTask(TourAutoStart::restart(world.container, officeTour()));
    EXPECT_EQ(world.stepId(), "<idle>");
}

TEST(TourProgressStorageTest, WritesTheKeysInOrderWithoutSpaces)
{
    // A progress without a step writes an explicit null instead of leaving the key out.
    EXPECT_EQ(TourProgressStorage::encode(TourProgress{}),
              R"({"lastStepId":null,"completed":false,"dismissed":false})");
    // A quote inside an id is escaped, so the result stays valid JSON.
    EXPECT_EQ(TourProgressStorage::encode(TourProgress{QStringLiteral("a\"b"), false, true}),
              R"({"lastStepId":"a\"b","completed":false,"dismissed":true})");
}

TEST(TourPanelLayoutTest, WhereThePanelStands)
{
    using Mode = TourPanelPlacement::Mode;
    struct Case {
        const char *name;
        QSizeF window;
        std::optional<QRectF> spotlight;
        Mode mode;
        // A row fills in 0 for an edge its mode does not use, and the loop skips that edge. left,
        // width and maxHeight are checked in each mode.
        qreal left, top, bottom, width, maxHeight;
    };
    // Worked numbers: a spotlight from 500 to 600 has its centre at 550, and 550 − 200 gives left
    // 350; its lower edge 140 plus a gap of 16 gives top 156. Centres at 20 and 1260 would give
    // −180 and 1060, hence the clamps. Compact keeps 12 on each side: 560 − 24 = 536. Docked is
    // centred: (1280 − 400) / 2 = 440. Without a spotlight the margins are 24: 390 − 48 = 342 and
    // 844 − 48 = 796.
    const QList<Case> cases{
        // Room below (660) beats above (100): below, top 156, centred on the
        // spotlight and clamped to [16, 864].
        {"below, centred", {1280, 800}, QRectF(500, 100, 100, 40), Mode::below, 350, 156, 0, 400, 440},
        {"below, clamped left", {1280, 800}, QRectF(0, 100, 40, 40), Mode::below, 16, 156, 0, 400, 440},
        {"below, clamped right", {1280, 800}, QRectF(1240, 100, 40, 40), Mode::below, 864, 156, 0, 400, 440},
        {"above", {1280, 800}, QRectF(500, 600, 100, 40), Mode::above, 350, 0, 216, 400, 440},
        {"compact", {560, 800}, QRectF(100, 100, 100, 40), Mode::below, 12, 156, 0, 536, 440},
        {"taller than the window: docked",
         {1280, 800},
         QRectF(0, -10, 300, 820),
         Mode::docked,
         440,
         0,
         16,
         400,
         440},
        {"no spotlight: centred", {1280, 800}, std::nullopt, Mode::centred, 430, 0, 0, 420, 752},
        {"no spotlight, phone", {390, 844}, std::nullopt, Mode::centred, 24, 0, 0, 342, 796},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TourPanelPlacement p = placeTourPanel(c.window.width(), c.window.height(), c.spotlight);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_DOUBLE_EQ(p.left, c.left);
        if (c.mode == Mode::below) {
            EXPECT_DOUBLE_EQ(p.top, c.top);
        }
        if (c.mode == Mode::above || c.mode == Mode::docked) {
            // bottom is a distance from the window's lower edge, not a y coordinate. For a
            // spotlight whose top is at 600 in a window 800 high it is 800 − 600 + 16 = 216.
            EXPECT_DOUBLE_EQ(p.bottom, c.bottom);
        }
        EXPECT_DOUBLE_EQ(p.width, c.width);
        EXPECT_DOUBLE_EQ(p.maxHeight, c.maxHeight);
    }
    // Footers: 400 → 354 (label above, no back); 536 → 490 (one row).
    EXPECT_DOUBLE_EQ(tourPanelFooterWidth(400), 354);
    // The footer is 46 narrower than the panel, and narrowness is judged for a given panel width.
    // These two pairs show only that the limit lies somewhere between a panel of 400 and one of
    // 536.
    EXPECT_TRUE(tourPanelFooterIsNarrow(400));
    EXPECT_DOUBLE_EQ(tourPanelFooterWidth(536), 490);
    EXPECT_FALSE(tourPanelFooterIsNarrow(536));
}
