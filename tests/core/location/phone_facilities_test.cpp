// The phone facilities over their fakes: the GPS foreground service, the
// device permissions helper with its maker table and onboarding flag, and
// the position stream with its 5-metre filter through the desktop's NMEA
// replay.
#include "core/location/device_permissions_helper.h"
#include "core/location/gps_foreground_service.h"
#include "core/location/position_stream.h"

#include "l10n/localizer.h"
#include "platform/desktop_location_service.h"
#include "support/await_task.h"
#include "support/fake_device_channel.h"
#include "support/fake_foreground_service.h"
#include "support/fake_permission_service.h"
#include "support/fake_preferences.h"
#include "support/scoped_env.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// GpsForegroundService is used through static calls that never receive the facility, yet the fake
// records them. The facility member therefore has to live as long as the test that makes those
// calls.
class GpsForegroundServiceTest : public ::testing::Test {
protected:
    GpsForegroundServiceTest()
    {
        // The service remembers across starts that it has been set up. Without this reset, only
        // the first test in the process to start it would see an init recorded.
        GpsForegroundService::resetInitializationForTests();
        localizer.setLocale(QStringLiteral("it"));
    }
    // Reads the catalogue at the time of the call, so a call after setLocale gives the texts of
    // the new language.
    GpsNotificationTexts texts() const { return GpsNotificationTexts::from(localizer.catalogue()); }

    Localizer localizer;
    FakeForegroundService facility;
};

TEST_F(GpsForegroundServiceTest, TwoStartsStartOnceAndSetTheStatusForNoPoints)
{
    // Both calls must succeed, but the second finds the service running and must not record
    // another start.
    awaitTask(GpsForegroundService::start(QStringLiteral("Parco Nord"), texts()));
    awaitTask(GpsForegroundService::start(QStringLiteral("Parco Nord"), texts()));

    ASSERT_EQ(facility.starts.size(), 1);
    const ForegroundServiceStart &start = facility.starts.first();
    EXPECT_EQ(start.serviceId, 3001);
    EXPECT_EQ(start.serviceType, QStringLiteral("location"));
    EXPECT_EQ(start.title, localizer.catalogue().gpsNotificationTitle());
    // The start request carries the name of the place alone. The count of points is added by a
    // later update, which is why facility.text below differs from this text.
    EXPECT_EQ(start.text, QStringLiteral("Parco Nord"));
    ASSERT_EQ(start.buttons.size(), 1);
    EXPECT_EQ(start.buttons.first().id, QStringLiteral("stop_tracking"));
    EXPECT_EQ(start.buttons.first().label, localizer.catalogue().gpsNotificationStop());
    EXPECT_EQ(facility.text,
              QStringLiteral("Parco Nord \u2022 ") + localizer.catalogue().gpsPointsRecorded(0));

    // Set up once: a quiet channel, the task's switches.
    EXPECT_EQ(facility.portsOpened, 1);
    // The setup is checked after two starts, so a single entry also shows that the second start
    // did not repeat it.
    ASSERT_EQ(facility.inits.size(), 1);
    const ForegroundNotificationSettings &channel = facility.inits.first();
    EXPECT_EQ(channel.channelId, QStringLiteral("vantoro_gps_tracking"));
    EXPECT_EQ(channel.channelImportance, 2);
    EXPECT_EQ(channel.priority, -1);
    EXPECT_FALSE(channel.playSound || channel.enableVibration || channel.showWhen || channel.showBadge);
    EXPECT_TRUE(channel.onlyAlertOnce);
    ASSERT_TRUE(facility.taskSettings);
    EXPECT_EQ(facility.taskSettings->repeatIntervalMs, 15000);
    EXPECT_FALSE(facility.taskSettings->autoRunOnBoot || facility.taskSettings->allowWifiLock);
    EXPECT_TRUE(facility.taskSettings->allowWakeLock && facility.taskSettings->allowAutoRestart);
}

TEST_F(GpsForegroundServiceTest, UpdateAndStopWhileStoppedDoNothing)
{
    // Nothing has been started in this test, so both calls have to notice that themselves and
    // leave the facility alone.
    awaitTask(GpsForegroundService::updateStatus(QStringLiteral("Parco Nord"), 4, texts()));
    awaitTask(GpsForegroundService::stop());
    EXPECT_TRUE(facility.updates.isEmpty());
    EXPECT_EQ(facility.stops, 0);

    // A refused start is not raised either.
    facility.refuseStart = true;
    // awaitTask would pass on an exception from the task, so reaching the next line shows that the
    // refusal was swallowed. A caller learns of it only from the running state.
    awaitTask(GpsForegroundService::start(QStringLiteral("Parco Nord"), texts()));
    EXPECT_FALSE(facility.running);
}

TEST_F(GpsForegroundServiceTest, StatusCountsPointsInEachLanguagesPlurals)
{
    struct Case {
        const char *language;
        int count;
        QString status;
    };
    // The counts sit where the plural rules change. Polish uses one form for numbers ending in 2
    // to 4, except 12 to 14, so 22 goes with 3 and not with 5. Romanian puts "de" before the noun
    // from 20 on, but goes by the last two digits: 101 ends in 01 and takes the same form as 2.
    const Case cases[] = {
        {"it", 1, QStringLiteral("Argine \u2022 1 punto rilevato")},
        {"it", 2, QStringLiteral("Argine \u2022 2 punti rilevati")},
        {"pl", 1, QStringLiteral("Argine \u2022 Zarejestrowano 1 punkt")},
        {"pl", 3, QStringLiteral("Argine \u2022 Zarejestrowano 3 punkty")},
        {"pl", 5, QStringLiteral("Argine \u2022 Zarejestrowano 5 punktów")},
        {"pl", 22, QStringLiteral("Argine \u2022 Zarejestrowano 22 punkty")},
        {"ro", 1, QStringLiteral("Argine \u2022 1 punct înregistrat")},
        {"ro", 2, QStringLiteral("Argine \u2022 2 puncte înregistrate")},
        {"ro", 20, QStringLiteral("Argine \u2022 20 de puncte înregistrate")},
        {"ro", 101, QStringLiteral("Argine \u2022 101 puncte înregistrate")},
    };
    // The service has to be running, because an update while it is stopped does nothing. This one
    // start serves all the rows.
    awaitTask(GpsForegroundService::start(QStringLiteral("Argine"), texts()));
    for (const Case &c : cases) {
        // The language changes while the notification is showing, so the update has to replace the
        // title as well as the status.
        localizer.setLocale(QString::fromLatin1(c.language));
        awaitTask(GpsForegroundService::updateStatus(QStringLiteral("Argine"), c.count, texts()));
        EXPECT_EQ(facility.text, c.status) << c.language << " " << c.count;
        EXPECT_EQ(facility.title, localizer.catalogue().gpsNotificationTitle()) << c.language;
    }
}

TEST_F(GpsForegroundServiceTest, TheChannelKeepsItsFirstNameAfterALanguageSwitch)
{
    // Taken before the switch, since the catalogue gives German names afterwards.
    const QString italianName = localizer.catalogue().gpsChannelName();
    awaitTask(GpsForegroundService::start(QStringLiteral("Argine"), texts()));
    awaitTask(GpsForegroundService::stop());
    localizer.setLocale(QStringLiteral("de"));
    // This start passes German texts, but the channel was already set up by the first start, so of
    // these texts the channel name has no effect.
    awaitTask(GpsForegroundService::start(QStringLiteral("Argine"), texts()));

    ASSERT_EQ(facility.inits.size(), 1);
    EXPECT_EQ(facility.inits.first().channelName, italianName);
    // The button follows the language of each start.
    ASSERT_EQ(facility.starts.size(), 2);
    // The catalogue is German by now, so this fails if the button keeps the label of the first
    // start.
    EXPECT_EQ(facility.starts.last().buttons.first().label, localizer.catalogue().gpsNotificationStop());
}

TEST_F(GpsForegroundServiceTest, EachStopPressSendsOneMessageAndATapOpensTheHome)
{
    QStringList received;
    // The number returned identifies this receiver and is needed to remove it at the end.
    const int receiver =
        facility.addMessageReceiver([&](const QString &message) { received.append(message); });
    awaitTask(GpsForegroundService::start(QStringLiteral("Argine"), texts()));

    // Neither the periodic tick nor a button with another id may reach the receivers as a request
    // to stop.
    facility.repeat();
    facility.pressButton(QStringLiteral("other_button"));
    EXPECT_TRUE(received.isEmpty());
    facility.pressButton(QStringLiteral("stop_tracking"));
    EXPECT_EQ(received, QStringList{QStringLiteral("stop_tracking")});
    // Presses are not merged: a second press before anything has reacted sends a second message,
    // so a receiver has to cope with repeated stops.
    facility.pressButton(QStringLiteral("stop_tracking"));
    EXPECT_EQ(received.size(), 2);

    facility.tapNotification();
    EXPECT_EQ(facility.launchedRoutes, QStringList{QStringLiteral("/technician")});
    // The receiver refers to the local list, while the facility belongs to the fixture and
    // outlives this function, so it is removed before the list goes.
    facility.removeMessageReceiver(receiver);
}

TEST(DesktopForegroundServiceTest, KeepsItsStateAndRefusesASecondStart)
{
    DesktopForegroundService desktop;
    ForegroundServiceStart request;
    request.text = QStringLiteral("Argine");
    // A start before init is answered with false and does not throw.
    EXPECT_FALSE(awaitTask(desktop.start(request))); // not initialised
    desktop.init({}, {});
    EXPECT_TRUE(awaitTask(desktop.start(request)));
    EXPECT_TRUE(awaitTask(desktop.isRunning()));
    // The facility itself refuses a second start. GpsForegroundService tolerates one, so the check
    // for a running service belongs to that layer.
    EXPECT_FALSE(awaitTask(desktop.start(request)));
    awaitTask(desktop.stop());
    EXPECT_FALSE(awaitTask(desktop.isRunning()));
}

TEST(DevicePermissionsHelperTest, DetectsTheMakerByItsExactName)
{
    using Outcome = FakeDeviceChannel::Outcome;
    // The answer counts only for Outcome::answer; the other outcomes make the channel fail and
    // leave it unset.
    struct Case {
        const char *name;
        Outcome outcome;
        QVariant answer;
        AggressiveOem oem;
    };
    // The name is compared as it comes, without trimming or changing case, so "Xiaomi" and " vivo"
    // are both other. Two brands share another maker's entry: realme counts as oppo and honor as
    // huawei. A missing answer or a failing channel also gives other instead of an error.
    const Case cases[] = {
        {"xiaomi", Outcome::answer, QStringLiteral("xiaomi"), AggressiveOem::xiaomi},
        {"Xiaomi", Outcome::answer, QStringLiteral("Xiaomi"), AggressiveOem::other},
        {"realme", Outcome::answer, QStringLiteral("realme"), AggressiveOem::oppo},
        {"honor", Outcome::answer, QStringLiteral("honor"), AggressiveOem::huawei},
        {"oneplus", Outcome::answer, QStringLiteral("oneplus"), AggressiveOem::oneplus},
        {"padded", Outcome::answer, QStringLiteral(" vivo"), AggressiveOem::other},
        {"no text", Outcome::answer, QVariant(), AggressiveOem::other},
        {"not implemented", Outcome::notImplemented, {}, AggressiveOem::other},
        {"platform error", Outcome::platformError, {}, AggressiveOem::other},
    };
    for (const Case &c : cases) {
        // Made anew for each row, so that calls holds just the one query checked below.
        FakeDeviceChannel channel;
        if (c.outcome == Outcome::answer) {
            channel.answer(QStringLiteral("getManufacturer"), c.answer);
        } else {
            channel.fail(QStringLiteral("getManufacturer"), c.outcome);
        }
        EXPECT_EQ(awaitTask(DevicePermissionsHelper::detectOem()), c.oem) << c.name;
        EXPECT_EQ(channel.calls, QStringList{QStringLiteral("getManufacturer")}) << c.name;
    }
    // The text carries the name of the type in front of the value, so it is not the same string as
    // the maker's name.
    EXPECT_EQ(aggressiveOemText(AggressiveOem::oneplus), QStringLiteral("AggressiveOem.oneplus"));
}

TEST(DevicePermissionsHelperTest, AutostartSettingsWithoutANativeSideAreNotOpened)
{
    const QString method = QStringLiteral("openAutostartSettings");
    {
        // The fake channel stands in for the native side only within this block; the calls after
        // it reach the desktop's own.
        FakeDeviceChannel channel;
        // No answer has been prepared for the method yet, which must count as "not opened".
        EXPECT_FALSE(awaitTask(DevicePermissionsHelper::openAutostartSettings()));
        channel.fail(method, FakeDeviceChannel::Outcome::platformError);
        EXPECT_FALSE(awaitTask(DevicePermissionsHelper::openAutostartSettings()));
        // An answer without a value is not taken for success; only a true one is.
        channel.answer(method, QVariant());
        EXPECT_FALSE(awaitTask(DevicePermissionsHelper::openAutostartSettings()));
        channel.answer(method, true);
        EXPECT_TRUE(awaitTask(DevicePermissionsHelper::openAutostartSettings()));
        // Platform errors become false, but an error of another kind is passed on, so callers
        // cannot rely on this method never throwing.
        channel.fail(method, FakeDeviceChannel::Outcome::otherError);
        EXPECT_THROW(awaitTask(DevicePermissionsHelper::openAutostartSettings()), std::logic_error);
    }
    // The desktop has no native side.
    EXPECT_FALSE(awaitTask(DevicePermissionsHelper::openAutostartSettings()));
    EXPECT_EQ(awaitTask(DevicePermissionsHelper::detectOem()), AggressiveOem::other);
}

TEST(DevicePermissionsHelperTest, ManualInstructionsNameEachMakersText)
{
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    const AppLocalizations &it = localizer.catalogue();
    // The expected texts come from the same catalogue that is passed in, so the check is about
    // which text is chosen, not about its wording.
    EXPECT_EQ(DevicePermissionsHelper::manualAutostartInstructions(it, AggressiveOem::xiaomi),
              it.autostartXiaomi());
    EXPECT_EQ(DevicePermissionsHelper::manualAutostartInstructions(it, AggressiveOem::huawei),
              it.autostartHuawei());
    EXPECT_EQ(DevicePermissionsHelper::manualAutostartInstructions(it, AggressiveOem::other),
              it.autostartOther());
}

// Sessions made here differ in the id alone, so any difference between two scopes comes from the
// technician and not from the role or company.
AppSession technician(qint64 id)
{
    AppSession session;
    session.role = AppRole::technician;
    session.companyCode = QStringLiteral("ACME");
    session.technicianId = id;
    return session;
}

TEST(DevicePermissionsHelperTest, ShouldSkipOnboardingPerUser)
{
    const UserScope anna = UserScope::of(technician(7));
    const UserScope bruno = UserScope::of(technician(8));
    // If the two scopes were equal, the check on the second technician below would prove nothing.
    ASSERT_NE(anna, bruno);
    // The bare key is the old flag shared by all users; the flag of one user is stored under the
    // key that the scope derives from it.
    const QString legacy = QStringLiteral("permissions_onboarding_completed");
    struct Case {
        const char *name;
        bool legacyFlag;
        bool annaFlag;
        PermissionStatus location;
        PermissionStatus battery;
        bool skip;
        // The state of the flag after the call, whereas annaFlag is the state before it.
        bool annaStored;
    };
    // A user's own flag is enough even with both permissions denied. Without it, location and
    // battery exemption must both be granted, and then the flag is written as a side effect, so
    // the second row goes from false to true. The old shared flag neither skips the onboarding nor
    // is carried over to the user.
    const Case cases[] = {
        {"own flag", false, true, PermissionStatus::denied, PermissionStatus::denied, true, true},
        {"all granted, marked now", false, false, PermissionStatus::granted, PermissionStatus::granted, true,
         true},
        {"battery optimised", false, false, PermissionStatus::granted, PermissionStatus::denied, false,
         false},
        {"location denied", false, false, PermissionStatus::denied, PermissionStatus::granted, false, false},
        {"legacy flag counts not", true, false, PermissionStatus::denied, PermissionStatus::denied, false,
         false},
    };
    for (const Case &c : cases) {
        FakePreferences preferences;
        FakePermissionService permissions;
        if (c.legacyFlag) {
            preferences.values.insert(legacy, true);
        }
        if (c.annaFlag) {
            preferences.values.insert(anna.key(legacy), true);
        }
        // Permission states belong to the device and are the same for both technicians; only the
        // flags are kept per user.
        permissions.states.insert(DevicePermission::locationWhenInUse, c.location);
        permissions.states.insert(DevicePermission::batteryExemption, c.battery);

        // This call comes first because the checks after it look at what it leaves in the
        // preferences.
        EXPECT_EQ(awaitTask(DevicePermissionsHelper::shouldSkipOnboarding(anna)), c.skip) << c.name;
        EXPECT_EQ(preferences.values.value(anna.key(legacy)).toBool(), c.annaStored) << c.name;
        // Holds for the row that stored the old flag too, so the call has to delete it and not
        // merely ignore it.
        EXPECT_FALSE(preferences.values.contains(legacy)) << c.name;
        EXPECT_TRUE(permissions.requests.isEmpty()) << c.name; // read without asking
        // The other technician has a flag of his own.
        if (c.annaStored && c.location != PermissionStatus::granted) {
            // Runs for the "own flag" row only. Where everything is granted, the second technician
            // would rightly skip as well, because of the device's permissions and not because of a
            // shared flag.
            EXPECT_FALSE(awaitTask(DevicePermissionsHelper::shouldSkipOnboarding(bruno))) << c.name;
        }
    }
}

TEST(DevicePermissionsHelperTest, PermissionRequests)
{
    FakePermissionService permissions;
    // A limited grant is not enough for the fine location, so the first call below gives false
    // although the user did not refuse.
    permissions.requestAnswers.insert(DevicePermission::locationWhenInUse, PermissionStatus::limited);
    permissions.requestAnswers.insert(DevicePermission::locationAlways, PermissionStatus::granted);
    EXPECT_FALSE(awaitTask(DevicePermissionsHelper::ensureFineLocation()));
    EXPECT_TRUE(awaitTask(DevicePermissionsHelper::ensureBackgroundLocationAlways()));
    awaitTask(DevicePermissionsHelper::ensureNotificationPermission());
    // Once the permission is held, the second call must not ask again, which is why the list below
    // names the notification only once.
    permissions.states.insert(DevicePermission::notification, PermissionStatus::granted);
    awaitTask(DevicePermissionsHelper::ensureNotificationPermission());
    EXPECT_EQ(permissions.requests,
              (QList{DevicePermission::locationWhenInUse, DevicePermission::locationAlways,
                     DevicePermission::notification}));

    // The desktop holds every permission without a prompt.
    PermissionService::setInstance(nullptr);
    // With no instance set, the query is answered by the desktop's service, not by the states of
    // the fake.
    EXPECT_TRUE(awaitTask(DevicePermissionsHelper::hasAllCorePermissionsGranted()));
    PermissionService::setInstance(&permissions);
}

// An RMC sentence of a fix (north and east, hemisphere letters), with its
// checksum; speed in knots, none for an empty field.
QByteArray rmc(const QTime &time, double latitude, double longitude, std::optional<double> knots)
{
    // Writes degrees and minutes run together, as NMEA does: 45.5 with two digits gives
    // 4530.000000 and 9.0 with three gives 00900.000000. Six decimals of a minute are about 2 mm
    // on the ground, so the rounding does not disturb the checks. Only values from zero up are
    // handled, as the hemisphere letters are fixed.
    const auto degreesMinutes = [](double value, int degreeDigits) {
        const int degrees = int(value);
        const double minutes = (value - degrees) * 60;
        return QStringLiteral("%1%2")
            .arg(degrees, degreeDigits, 10, QLatin1Char('0'))
            .arg(minutes, 9, 'f', 6, QLatin1Char('0'));
    };
    const QString body =
        QStringLiteral("GPRMC,%1,A,%2,N,%3,E,%4,0.0,180326,,")
            .arg(time.toString(QStringLiteral("HHmmss.zzz")), degreesMinutes(latitude, 2),
                 degreesMinutes(longitude, 3), knots ? QString::number(*knots, 'f', 1) : QString());
    // The checksum is the XOR of all characters between the dollar sign and the asterisk, both
    // left out, so it is taken before they are added.
    quint8 checksum = 0;
    for (const char byte : body.toLatin1()) {
        checksum ^= quint8(byte);
    }
    // The checksum always takes two hexadecimal digits, so a value such as 5 is padded to 05.
    return "$" + body.toLatin1() + "*" + QByteArray::number(checksum, 16).toUpper().rightJustified(2, '0') +
           "\r\n";
}

TEST(PositionStreamTest, TheDesktopReplaysAnNmeaFileThroughTheFiveMetreFilter)
{
    // 1e-5 degrees of latitude are 1.112 m.
    const double base = 45.0;
    // One metre expressed in degrees of latitude, about 8.99e-6, so that the offsets below can be
    // written in metres.
    const double metre = 1e-5 / 1.11195;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("route.nmea"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QTime start(8, 0, 0);
    // The replay may swallow its first sentence; a repeated fix is filtered
    // out either way.
    file.write(rmc(start.addMSecs(-200), base, 9.0, 2.0));
    file.write(rmc(start, base, 9.0, 2.0));
    file.write(rmc(start.addMSecs(200), base + 3 * metre, 9.0, 2.0));   // held back
    // This fix is 5.2 m from the last one delivered but only 2.2 m from the one held back. It gets
    // through only if the filter measures from the last delivered fix; measured from the last
    // received one it would be dropped. The next position lies 5.8 m further on and passes too.
    file.write(rmc(start.addMSecs(400), base + 5.2 * metre, 9.0, 2.0)); // delivered
    file.write(rmc(start.addMSecs(600), base + 11 * metre, 9.0, std::nullopt));
    // The replay hands a fix on when the next time stamp begins.
    file.write(rmc(start.addMSecs(800), base + 11 * metre, 9.0, std::nullopt));
    // Closing writes out what is still buffered, since the service opens the file by its path.
    file.close();

    // The service learns of the file through the environment, so the variables are set before it
    // is created.
    ScopedEnv env;
    env.set("VANTORO_NMEA_FILE", path.toUtf8());
    env.set("VANTORO_DEVICE_POSITION", "");
    DesktopLocationService desktop;
    EXPECT_TRUE(awaitTask(desktop.isLocationServiceEnabled()));
    EXPECT_EQ(awaitTask(desktop.checkPermission()), LocationPermission::always);

    // The stream uses the service by reference and is declared after it, so it is destroyed first.
    FilteredPositionStream stream(desktop);
    QList<DevicePosition> fixes;
    QObject::connect(&stream, &FilteredPositionStream::positionUpdated,
                     [&](const DevicePosition &fix) { fixes.append(fix); });
    // The wait ends as soon as three fixes have come; the five seconds are only an upper limit for
    // a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixes.size() >= 3; }, 5000));
    // Leaves time for a fix that should have been filtered out, which would make the count below
    // four.
    QTest::qWait(300);

    ASSERT_EQ(fixes.size(), 3);
    // A tolerance of 1e-7 degrees is about 1 cm, so the fix held back at 3 m could not pass for
    // any of these three.
    EXPECT_NEAR(fixes[0].latitude, base, 1e-7);
    EXPECT_NEAR(fixes[1].latitude, base + 5.2 * metre, 1e-7);
    EXPECT_NEAR(fixes[2].latitude, base + 11 * metre, 1e-7);
    ASSERT_TRUE(fixes[0].speed.has_value());
    // A knot is 1852 m per hour, so the 2.0 knots in the sentence become about 1.029 metres per
    // second.
    EXPECT_NEAR(*fixes[0].speed, 2.0 * 1852 / 3600, 1e-3);
    // An empty speed field has to stay unknown and must not be read as standing still at 0.
    EXPECT_FALSE(fixes[2].speed.has_value());
}

} // namespace
