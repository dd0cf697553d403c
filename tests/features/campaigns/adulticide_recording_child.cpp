// The child process of the kill test: a technician's device that records the
// adulticide campaign given as its argument from a fed position source, as
// the tracker does: a campaign not started is started at fix 0, one stored
// as tracking is resumed by the recorder's automatic resume; then fix n (n =
// the recorder's point count) is fed every few milliseconds until the
// process is killed. It prints "recording <count>" once recording and
// "appended <count>" after each append completed, flushed at once, so the
// parent knows which fixes were stored when it killed the process.
//
// Reads its database from XDG_DATA_HOME under the application name
// "vantoro_kill_child"; the backend is an address where nothing answers.
#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/location/location_helper.h"
#include "core/session/session_providers.h"
#include "features/campaigns/presentation/providers/adulticide_route_recorder.h"
#include "kill_test_fixes.h"

#include "support/fake_credential_store.h"
#include "support/fake_foreground_service.h"
#include "support/fake_location_service.h"
#include "support/fake_permission_service.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char *what, int count)
{
    std::printf("%s %d\n", what, count);
    std::fflush(stdout);
}

QCoro::Task<void> record(ProviderContainer *container, FakeLocationService *location, qint64 id, QObject *screen,
                         Localizer *localizer)
{
    const std::shared_ptr<AdulticideRouteRecorder> recorder = container->read(adulticideRouteRecorderProvider);
    const std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
    const AdulticideCampaignsTable t;
    const AdulticideCampaign row = co_await database->select(t).where(t.id.equals(id)).getSingle();
    const ViewContext context{screen, localizer, [](const QString &text) {
                                  std::fprintf(stderr, "snack bar: %s\n", qPrintable(text));
                              }};
    QObject::connect(recorder.get(), &AdulticideRouteRecorder::pointCountChanged, screen,
                     [recorder] { say("appended", recorder->pointCount()); });
    if (row.trackingStatus == CampaignTrackingStatus::notStarted) {
        location->position = kill_test::fix(0);
        co_await recorder->start(id, context);
    } else {
        co_await recorder->resumeIfNeeded(id, context);
    }
    if (!recorder->isRecording(id)) {
        std::fprintf(stderr, "not recording\n");
        QCoreApplication::exit(2);
        co_return;
    }
    say("recording", recorder->pointCount());
    auto *feeder = new QTimer(screen);
    QObject::connect(feeder, &QTimer::timeout, screen, [recorder, location] {
        if (location->lastStream) {
            emit location->lastStream->positionUpdated(kill_test::fix(recorder->pointCount()));
        }
    });
    feeder->start(3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantoro_kill_child"));
    if (argc < 2) {
        return 64;
    }
    const qint64 id = QString::fromLocal8Bit(argv[1]).toLongLong();

    FakeForegroundService service;
    FakePermissionService permissions;
    for (DevicePermission permission : {DevicePermission::notification, DevicePermission::locationWhenInUse}) {
        permissions.states.insert(permission, PermissionStatus::granted);
        permissions.requestAnswers.insert(permission, PermissionStatus::granted);
    }
    auto location = std::make_shared<FakeLocationService>();
    FakeCredentialStore store;
    Localizer localizer;
    QObject screen;
    ProviderContainer container;
    UncaughtErrors::setHandler([](std::exception_ptr error, const QString &) {
        std::fprintf(stderr, "uncaught: %s\n", qPrintable(UncaughtErrors::describe(error)));
        QCoreApplication::exit(3);
        return true;
    });
    QTimer::singleShot(0, &app, [&] {
        UncaughtErrors::runDetached([](ProviderContainer *c, FakeCredentialStore *s, std::shared_ptr<FakeLocationService> l,
                                       qint64 campaign, QObject *view, Localizer *texts) -> QCoro::Task<void> {
            co_await initializeBackendClient(*c, QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("key"), *s);
            c->notifier(locationServiceProvider).setState(l);
            AppSession session;
            session.role = AppRole::technician;
            session.companyCode = kill_test::kCompany;
            session.displayName = QStringLiteral("Luca Verdi");
            session.technicianId = 7;
            session.technicianName = QStringLiteral("Luca Verdi");
            c->notifier(sessionProvider).setState(session);
            co_await record(c, l.get(), campaign, view, texts);
        }(&container, &store, location, id, &screen, &localizer));
    });
    return app.exec();
}
