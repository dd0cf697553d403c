// The permission wizard driven with the mouse and the keyboard over the
// fakes of the device's facilities, and the home's start-up check that
// offers it once per run.
#include "permissions_wizard_window.h"

#include "app/app_pages.h"
#include "core/providers/provider_container.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include "support/await_task.h"
#include "support/theme_environment.h"

#include <gtest/gtest.h>

namespace {

// Mouse clicks and key presses take the wizard through location, battery, autostart and done,
// while fakes decide how each permission request or device call ends. The tests then compare the
// step, the note, the requests made and the stored flag. The second fixture has no window: it
// starts the home's model over a session and looks at whether a wizard is offered and whether the
// tour may start. A process-wide flag records that the wizard was handled in this run, so each
// test begins with it reset.
const auto *const theme = render_support::addThemeEnvironment();

using Step = TechnicianPermissionsWizardViewModel::Step;

class PermissionsWizardQuickTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(view.show(QSize(400, 820))); }
    // Reads the catalogue at each call, so an expectation written after setLocale compares with
    // the new language.
    const AppLocalizations &texts() const { return view.localizer.catalogue(); }
    int step() const { return view.wizard->step(); }
    QString flagKey() const { return view.scope.key(QStringLiteral("permissions_onboarding_completed")); }

    PermissionsWizardView view;
};

TEST_F(PermissionsWizardQuickTest, LocationDeniedLeavesTheNoteAndStillAsksForNotifications)
{
    // The refusal still moves the wizard on, from location to battery, and its note stands on the
    // battery card.
    view.permissions.requestAnswers.insert(DevicePermission::locationWhenInUse,
                                           PermissionStatus::permanentlyDenied);
    view.click("wizardAction");

    EXPECT_EQ(step(), int(Step::battery));
    EXPECT_EQ(view.note(), texts().wizardLocationDeniedNote());
    EXPECT_TRUE(view.item("wizardNoteBox")->isVisible());
    // "Always" is not asked for without "in use".
    EXPECT_EQ(view.permissions.requests,
              (QList{DevicePermission::locationWhenInUse, DevicePermission::notification}));

    // The note follows the language and goes when the next card's skip starts.
    view.localizer.setLocale(QStringLiteral("de"));
    // Read from the QML item and not from the model, so the card's binding must have followed the
    // language change as well.
    EXPECT_EQ(view.item("wizardNote")->property("text").toString(), texts().wizardLocationDeniedNote());
    view.click("wizardSkip");
    EXPECT_TRUE(view.note().isEmpty());
}

TEST_F(PermissionsWizardQuickTest, GrantedLocationAsksForAlwaysAndLeavesNoNote)
{
    view.permissions.requestAnswers.insert(DevicePermission::locationWhenInUse, PermissionStatus::granted);
    // Notification is already held here, so it is not requested and the list below holds just the
    // two location requests.
    view.permissions.states.insert(DevicePermission::notification, PermissionStatus::granted);
    view.click("wizardAction");
    EXPECT_EQ(step(), int(Step::battery));
    EXPECT_TRUE(view.note().isEmpty());
    EXPECT_EQ(view.permissions.requests,
              (QList{DevicePermission::locationWhenInUse, DevicePermission::locationAlways}));
}

// The note on the last card depends on two device calls. The maker is learnt by the battery
// action, and instructions appear when the settings were not opened. With the same maker answered
// in each case, skipping battery gives the general text, running it gives the maker's own text,
// and a true answer to openAutostartSettings leaves no note.
TEST_F(PermissionsWizardQuickTest, AutostartNotOpenedShowsTheMakersInstructions)
{
    struct Case {
        const char *name;
        bool runBattery;
        QVariant manufacturer;
        // An empty QVariant is a reply without a value; it counts as not opened, as false does.
        QVariant opened;
        QString note;
    };
    const Case cases[] = {
        {"battery skipped, maker undetected", false, QStringLiteral("xiaomi"), false, {}},
        {"maker detected", true, QStringLiteral("xiaomi"), QVariant(), {}},
        {"settings opened", true, QStringLiteral("xiaomi"), true, {}},
    };
    // Matched to cases by index, so a new case needs an entry here and a higher loop bound.
    const QString expected[] = {texts().autostartOther(), texts().autostartXiaomi(), QString()};
    for (int i = 0; i < 3; ++i) {
        const Case &c = cases[i];
        PermissionsWizardView fresh;
        ASSERT_TRUE(fresh.show(QSize(400, 820)));
        fresh.channel.answer(QStringLiteral("getManufacturer"), c.manufacturer);
        fresh.channel.answer(QStringLiteral("openAutostartSettings"), c.opened);
        fresh.click("wizardSkip");
        if (c.runBattery) {
            fresh.click("wizardAction");
        } else {
            fresh.click("wizardSkip");
        }
        EXPECT_EQ(fresh.wizard->step(), int(Step::autostart)) << c.name;
        fresh.click("wizardAction");
        EXPECT_EQ(fresh.wizard->step(), int(Step::done)) << c.name;
        EXPECT_EQ(fresh.note(), expected[i]) << c.name;
        EXPECT_FALSE(fresh.item("wizardSkip")->isVisible()) << c.name;
        // Skipping asked nothing of the system.
        EXPECT_EQ(fresh.permissions.requests.contains(DevicePermission::batteryExemption), c.runBattery)
            << c.name;
    }
}

TEST_F(PermissionsWizardQuickTest, TheBackKeyIsIgnored)
{
    // Four passes for four cards: both keys are tried on each, and passes 0 to 2 then skip to the
    // next. At k = 3 the last card is showing, where the skip button is hidden.
    for (int k = 0; k < 4; ++k) {
        const int before = step();
        QTest::keyClick(view.window, Qt::Key_Back);
        QTest::keyClick(view.window, Qt::Key_Escape);
        EXPECT_EQ(step(), before);
        EXPECT_EQ(view.finished, 0);
        if (k < 3) {
            view.click("wizardSkip");
        }
    }
    EXPECT_EQ(step(), int(Step::done));
}

TEST_F(PermissionsWizardQuickTest, BothButtonsAreDisabledWithTheSpinnerWhileBusy)
{
    view.permissions.hangRequests = true;
    // Bypasses view.click, which would wait for the busy state to end and fail after five seconds.
    render_support::click(view.window, view.item("wizardAction"));
    ASSERT_TRUE(view.wizard->busy());
    EXPECT_FALSE(view.item("wizardAction")->isEnabled());
    EXPECT_FALSE(view.item("wizardSkip")->isEnabled());
    EXPECT_TRUE(view.item("wizardBusy")->isVisible());
    EXPECT_FALSE(view.item("wizardActionLabel")->isVisible());
    // Clicks while busy do nothing.
    render_support::click(view.window, view.item("wizardSkip"));
    EXPECT_EQ(step(), int(Step::location));

    view.permissions.release();
    // Runs the event loop so that the resumed action can finish before the step is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.wizard->busy(); }, 5000));
    EXPECT_EQ(step(), int(Step::battery));
    EXPECT_TRUE(view.item("wizardAction")->isEnabled());
    EXPECT_FALSE(view.item("wizardBusy")->isVisible());
}

TEST_F(PermissionsWizardQuickTest, AFailingCallEndsItsStepAsARefusal)
{
    // Each card's action fails in turn and the wizard still advances. A failed location request
    // leaves the same note as a denial, and a failed settings call shows instructions as an
    // unopened page does. No maker is set on the channel, and the general text is expected.
    view.permissions.failing = {DevicePermission::locationWhenInUse, DevicePermission::batteryExemption};
    view.channel.fail(QStringLiteral("openAutostartSettings"), FakeDeviceChannel::Outcome::otherError);
    view.click("wizardAction");
    EXPECT_EQ(step(), int(Step::battery));
    EXPECT_EQ(view.note(), texts().wizardLocationDeniedNote());
    view.click("wizardAction");
    EXPECT_EQ(step(), int(Step::autostart));
    view.click("wizardAction");
    EXPECT_EQ(step(), int(Step::done));
    EXPECT_EQ(view.note(), texts().autostartOther());
    EXPECT_FALSE(view.wizard->busy());
}

TEST_F(PermissionsWizardQuickTest, DoneStoresThePerUserFlagAndCloses)
{
    // Skipping to the last card stores nothing; the flag appears with that card's own action.
    for (int k = 0; k < 3; ++k) {
        view.click("wizardSkip");
    }
    EXPECT_FALSE(view.preferences.values.contains(flagKey()));
    view.click("wizardAction");
    EXPECT_EQ(view.finished, 1);
    EXPECT_TRUE(view.wizard->closed());
    EXPECT_EQ(view.preferences.values.value(flagKey()), QVariant(true));
    EXPECT_TRUE(TechnicianHomeViewModel::permissionsWizardHandled());
    // Nothing was granted, yet the wizard is not offered again to this user.
    EXPECT_TRUE(awaitTask(DevicePermissionsHelper::shouldSkipOnboarding(view.scope)));
}

TEST_F(PermissionsWizardQuickTest, AResultAfterThePageWentAwayChangesNothing)
{
    view.permissions.hangRequests = true;
    // Started on the model directly, since view.click would wait for the answer being held back.
    view.wizard->runAction();
    ASSERT_TRUE(view.wizard->busy());
    // Window first, then its model, as in the view's teardown. From here item(), note() and
    // click() must not be called, because they use what is destroyed here.
    view.engine.reset();
    view.wizard.reset();
    view.permissions.release();
    QTest::qWait(50);
    EXPECT_FALSE(view.preferences.values.contains(flagKey()));
}

// The home's start-up over a container with or without a signed-in
// technician.
class HomeStartUpTest : public ::testing::Test {
protected:
    // The flag is static and outlives a test, so it is cleared before each test and again
    // afterwards.
    HomeStartUpTest() { TechnicianHomeViewModel::resetPermissionsWizardHandledForTests(); }
    ~HomeStartUpTest() override { TechnicianHomeViewModel::resetPermissionsWizardHandledForTests(); }

    // Lives on the heap because the signal handler keeps its address, which stays the same when
    // the unique_ptr is handed on.
    struct Home {
        std::unique_ptr<TechnicianHomeViewModel> model;
        int tours = 0;
    };
    std::unique_ptr<Home> startHome()
    {
        auto home = std::make_unique<Home>();
        home->model =
            std::make_unique<TechnicianHomeViewModel>(container, localizer, technicianSectionMounts());
        QObject::connect(home->model.get(), &TechnicianHomeViewModel::tourMayStart,
                         [raw = home.get()] { ++raw->tours; });
        home->model->startUp();
        QTest::qWait(10);
        return home;
    }

    Localizer localizer;
    ProviderContainer container;
    // Nothing passes these fakes to the home's model: they take effect by existing, so they must
    // be alive while a home runs.
    FakePreferences preferences;
    FakePermissionService permissions;
};

TEST_F(HomeStartUpTest, OffersTheWizardOncePerRunWhenTheCheckSaysNo)
{
    container.notifier(sessionProvider).setState(std::optional(wizardTechnician()));
    std::unique_ptr<Home> home = startHome();
    auto *wizard = qobject_cast<TechnicianPermissionsWizardViewModel *>(home->model->permissionsWizard());
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(TechnicianHomeViewModel::permissionsWizardHandled());
    EXPECT_EQ(home->tours, 0); // the tour waits for the wizard

    // Three skips reach the last card, whose action closes the wizard; the home then drops it and
    // lets the tour start.
    for (int k = 0; k < 3; ++k) {
        wizard->skip();
    }
    wizard->runAction();
    QTest::qWait(10);
    EXPECT_EQ(home->model->permissionsWizard(), nullptr);
    EXPECT_EQ(home->tours, 1);

    // A second home in the same run offers nothing.
    preferences.values.clear();
    // With the stored preferences wiped, the per-run flag is what holds the wizard back. The count
    // is 1 because each Home counts from zero.
    std::unique_ptr<Home> again = startHome();
    EXPECT_EQ(again->model->permissionsWizard(), nullptr);
    EXPECT_EQ(again->tours, 1);
}

TEST_F(HomeStartUpTest, NoScopeOrAPassingOrFailingCheckOffersNothing)
{
    struct Case {
        const char *name;
        bool signedIn;
        bool granted;
        bool failing;
    };
    const Case cases[] = {
        {"nobody signed in", false, false, false},
        {"every permission held", true, true, false},
        {"the check fails", true, false, true},
    };
    for (const Case &c : cases) {
        // A start-up sets the flag, and a set flag is enough to suppress the wizard. Without this
        // reset the later cases would pass whatever their check said.
        TechnicianHomeViewModel::resetPermissionsWizardHandledForTests();
        container.notifier(sessionProvider)
            .setState(c.signedIn ? std::optional(wizardTechnician()) : std::optional<AppSession>());
        permissions.failing.clear();
        if (c.failing) {
            permissions.failing = {DevicePermission::locationWhenInUse};
        }
        // The failing case keeps its permissions denied, so held permissions cannot explain why no
        // wizard is offered.
        const PermissionStatus status = c.granted ? PermissionStatus::granted : PermissionStatus::denied;
        permissions.states.insert(DevicePermission::locationWhenInUse, status);
        permissions.states.insert(DevicePermission::batteryExemption, status);

        std::unique_ptr<Home> home = startHome();
        EXPECT_EQ(home->model->permissionsWizard(), nullptr) << c.name;
        EXPECT_TRUE(TechnicianHomeViewModel::permissionsWizardHandled()) << c.name;
        EXPECT_EQ(home->tours, 1) << c.name;
    }
}

} // namespace
