/*
 * Records one campaign's route at a time: start and resume set up a position subscription, each
 * fix is appended through the repository, and pause, stop or a quiet end take the subscription
 * down. m_action admits one user request at a time, while m_startEpoch lets a stop cancel a start
 * that is still waiting. Requests are coroutines, so they check m_shutDown again after suspending.
 * Before pause or stop writes the new tracking state, it unsubscribes and then waits for pending
 * appends, so that late fixes are stored first.
 */
#include "features/campaigns/presentation/providers/adulticide_route_recorder.h"

#include "core/cloud/async_completion.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/location/device_permissions_helper.h"
#include "core/location/location_helper.h"
#include "core/location/position_stream.h"
#include "core/map/mapbox_tile_prefetcher.h"
#include "core/session/session_providers.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/scope_guard.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"

#include <QDebug>
#include <QTimer>

#include <cmath>
#include <limits>

AdulticideRouteRecorder::AdulticideRouteRecorder(ProviderContainer &container) : m_container(container) {}

// Drops only the message receiver, whose id the foreground service would otherwise keep. Doing so
// after shutDown() is harmless, because removeReceiver() clears the host pointer.
AdulticideRouteRecorder::~AdulticideRouteRecorder()
{
    removeReceiver();
}

void AdulticideRouteRecorder::setAction(Action action)
{
    if (m_action != action) {
        m_action = action;
        emit actionChanged();
    }
}

// Acts only while the given action is still the current one. When stop() overtakes a waiting
// start, m_action is already stopping; the start's guard then calls this with starting, finds no
// match and leaves the stop's hold in place.
void AdulticideRouteRecorder::_releaseAction(Action action)
{
    if (m_action == action) {
        if (action == Action::starting || action == Action::resuming) {
            m_startWriting = false;
        }
        setAction(Action::none);
    }
}

// Keeps the latest localizer for notifications built later, when no view context is at hand. The
// generic title fills in only while no campaign name is known.
void AdulticideRouteRecorder::remember(const ViewContext &context)
{
    if (context.localizer) {
        m_localizer = context.localizer;
        if (_campaignName.isEmpty()) {
            _campaignName = m_localizer->catalogue().campaignAdulticideTitle();
        }
    }
}

GpsNotificationTexts AdulticideRouteRecorder::_notificationTexts() const
{
    if (m_localizer) {
        return GpsNotificationTexts::from(m_localizer->catalogue());
    }
    static Localizer fallback;
    return GpsNotificationTexts::from(fallback.catalogue());
}

QCoro::Task<std::optional<AdulticideCampaign>> AdulticideRouteRecorder::readCampaign(qint64 id)
{
    const std::shared_ptr<AppDatabase> database = m_container.read(appDatabaseProvider);
    const AdulticideCampaignsTable t;
    co_return co_await database->select(t).where(t.id.equals(id)).getSingleOrNull();
}

// Everything up to m_startWriting only asks for position and permissions, and can be abandoned
// without a trace in the campaign's row. After that the steps write, and only shutDown() cuts them
// short.
QCoro::Task<void> AdulticideRouteRecorder::start(qint64 id, ViewContext context, PositionReport report)
{
    if (m_shutDown || m_action != Action::none) {
        co_return;
    }
    const auto self = shared_from_this();
    // Held for the whole request, however it ends.
    setAction(Action::starting);
    const ScopeGuard releaseAction([self] { self->_releaseAction(Action::starting); });
    // stop() and endQuietly() increase the counter. If it was 4 here and is 5 after a wait, this
    // request has been cancelled and must return before it writes.
    const quint64 epoch = m_startEpoch;
    remember(context);
    const std::shared_ptr<AdulticideRepository> repository = m_container.read(adulticideRepositoryProvider);
    const std::shared_ptr<LocationService> location = m_container.read(locationServiceProvider);
    const auto tell = [&report](PositionWait state, const QString &reason = QString()) {
        if (report) {
            report(state, reason);
        }
    };

    tell(PositionWait::waiting);
    const PositionOutcome outcome = co_await requestCurrentPosition(context, location);
    // The waiting state was already reported, so a cancelled request has to report none; otherwise
    // the caller would go on showing a wait that is over.
    if (m_shutDown || epoch != m_startEpoch) {
        tell(PositionWait::none);
        co_return;
    }
    if (!outcome.position) {
        tell(PositionWait::unavailable, outcome.reason);
        co_return;
    }
    tell(PositionWait::none);
    const std::optional<DevicePosition> position = outcome.position;
    // Detached, so that loading map tiles neither delays the recording nor stops it by failing.
    UncaughtErrors::runDetached(MapboxTilePrefetcher::prefetchIfNeeded(
        GeoPoint{position->latitude, position->longitude}, QStringLiteral("adulticide-%1").arg(id)));
    co_await DevicePermissionsHelper::ensureNotificationPermission();
    if (m_shutDown || epoch != m_startEpoch) {
        co_return;
    }
    // From here on stop() no longer cancels this request but returns without effect, since the row
    // may be half way through its changes.
    m_startWriting = true;

    // One recording per process: the one running now is paused first.
    if (m_recording) {
        // The id is passed by value, which matters because pauseRecording() clears m_recording
        // through _unsubscribe() and still needs the id afterwards.
        co_await pauseRecording(m_container.read(adulticideRepositoryProvider), *m_recording);
        if (m_shutDown) {
            co_return;
        }
    }
    // Read after the pause, so that when the running campaign itself is started again, its last
    // pending fixes are already in the stored path and get counted.
    const std::optional<AdulticideCampaign> campaign = co_await readCampaign(id);
    if (m_shutDown || !campaign || campaign->trackingStatus == CampaignTrackingStatus::completed) {
        co_return;
    }
    _campaignName = campaign->name;
    const int stored = static_cast<int>(decodeGeoPath(campaign->technicianPathJson.value_or(QString())).size());

    // The position found above becomes the first fix of this run. A missing speed is passed as
    // NaN, which the repository stores as unmeasured.
    co_await repository->startTracking(id);
    co_await repository->appendPoint(id, position->latitude, position->longitude,
                                     position->speed.value_or(std::numeric_limits<double>::quiet_NaN()));
    if (m_shutDown) {
        co_return;
    }
    // The stored path was counted before the append: 12 stored points give 13 here, and a new
    // campaign begins at 1.
    _pointCount = stored + 1;
    emit pointCountChanged();
    ensureReceiver();
    co_await GpsForegroundService::start(_campaignName, _notificationTexts());
    if (m_shutDown) {
        co_return;
    }
    _subscribeToPositionStream(id);
}

// Takes up a recording whose row still says tracking. It neither calls startTracking() nor adds a
// point, so the count is exactly the number of stored points.
QCoro::Task<void> AdulticideRouteRecorder::resumeIfNeeded(qint64 id, ViewContext context)
{
    if (m_shutDown || !isIdle()) {
        co_return;
    }
    const auto self = shared_from_this();
    // Held for the whole request, however it ends.
    setAction(Action::resuming);
    const ScopeGuard releaseAction([self] { self->_releaseAction(Action::resuming); });
    const quint64 epoch = m_startEpoch;
    remember(context);

    const bool allowed = co_await DevicePermissionsHelper::ensureFineLocation();
    if (m_shutDown || epoch != m_startEpoch || !allowed) {
        co_return;
    }
    m_startWriting = true;
    const std::optional<AdulticideCampaign> campaign = co_await readCampaign(id);
    // The row may have been paused, completed or deleted while the permission was being asked for,
    // so its state is judged only now.
    if (m_shutDown || !campaign || campaign->trackingStatus != CampaignTrackingStatus::tracking || m_recording) {
        co_return;
    }
    _campaignName = campaign->name;
    _pointCount = static_cast<int>(decodeGeoPath(campaign->technicianPathJson.value_or(QString())).size());
    emit pointCountChanged();
    ensureReceiver();
    co_await GpsForegroundService::start(_campaignName, _notificationTexts());
    if (m_shutDown) {
        co_return;
    }
    _subscribeToPositionStream(id);
}

QCoro::Task<void> AdulticideRouteRecorder::pause(qint64 id)
{
    if (m_shutDown || m_action != Action::none) {
        co_return;
    }
    const auto self = shared_from_this();
    // Held for the whole request, however it ends.
    setAction(Action::pausing);
    const ScopeGuard releaseAction([self] { self->_releaseAction(Action::pausing); });
    co_await pauseRecording(m_container.read(adulticideRepositoryProvider), id);
}

// Leaves m_action to its callers: pause() holds pausing, while start() comes here holding
// starting. It must therefore not be turned into a call to pause(), which would return at once
// during a start.
QCoro::Task<void> AdulticideRouteRecorder::pauseRecording(std::shared_ptr<AdulticideRepository> repository,
                                                          qint64 id)
{
    const auto self = shared_from_this();
    // The service belongs to the recording running now: a pause of another
    // campaign leaves it alone.
    const bool ownsService = m_recording == id;
    if (ownsService) {
        _unsubscribe();
    }
    co_await appendsSettled();
    if (ownsService) {
        co_await GpsForegroundService::stop();
    }
    if (m_shutDown) {
        co_return;
    }
    co_await repository->pauseTracking(id);
}

QCoro::Task<void> AdulticideRouteRecorder::stop(qint64 id)
{
    if (m_shutDown) {
        co_return;
    }
    // A start or resume that has not begun writing may be overtaken. With any other action in
    // progress the stop request is ignored.
    const bool startWaiting =
        (m_action == Action::starting || m_action == Action::resuming) && !m_startWriting;
    if (m_action != Action::none && !startWaiting) {
        co_return;
    }
    if (startWaiting) {
        // The start has written nothing yet: it is dropped.
        ++m_startEpoch;
    }
    const auto self = shared_from_this();
    // Held for the whole request, however it ends.
    setAction(Action::stopping);
    const ScopeGuard releaseAction([self] { self->_releaseAction(Action::stopping); });
    const std::shared_ptr<AdulticideRepository> repository = m_container.read(adulticideRepositoryProvider);
    // Taken before _unsubscribe(), which clears m_recording; compared later, the service would
    // never be stopped.
    const bool ownsService = m_recording == id;
    if (ownsService) {
        _unsubscribe();
    }
    co_await appendsSettled();
    if (ownsService) {
        co_await GpsForegroundService::stop();
    }
    if (m_shutDown) {
        co_return;
    }
    co_await repository->stopAndSave(id);
    if (m_shutDown) {
        co_return;
    }
    // Reached only when stopAndSave() has returned without an exception, so listeners can rely on
    // the route being stored.
    emit routeSaved(id);
}

// Any previous subscription and its watches end first. Fixes count only once m_recording holds the
// id, because onFix() compares against it.
void AdulticideRouteRecorder::_subscribeToPositionStream(qint64 id)
{
    _unsubscribe();
    const std::shared_ptr<LocationService> location = m_container.read(locationServiceProvider);
    m_subscription = std::make_unique<FilteredPositionStream>(*location);
    connect(m_subscription.get(), &FilteredPositionStream::positionUpdated, this,
            [this, id](const DevicePosition &fix) { onFix(id, fix); });
    connect(m_subscription.get(), &FilteredPositionStream::failed, this, [](const QString &error) {
        UncaughtErrors::report(std::make_exception_ptr(LocationServiceError(error.toStdString())));
    });
    m_recording = id;

    // The recording ends with the session or with the row.
    const std::optional<AppSession> session = m_container.read(sessionProvider);
    m_sessionCompany = session ? std::optional<QString>(session->companyCode) : std::nullopt;
    m_sessionWatch = m_container.listen(sessionProvider, [this](const std::optional<AppSession> &next) {
        // Signing out or changing company ends the recording. Other changes to the session, with
        // the same company code, let it run on.
        if (!next || next->companyCode != m_sessionCompany) {
            // Not inside the provider's notification: the watch ends there.
            QTimer::singleShot(0, this, [this] { endQuietly(QStringLiteral("session ended")); });
        }
    });
    m_rowWatch = m_container.listen(adulticideCampaignProvider(id),
                                    [this](const AsyncValue<std::optional<AdulticideCampaign>> &next) {
                                        // Two levels are checked: the provider must have delivered
                                        // a value, and that value must be an empty optional. A
                                        // loading or error state says nothing about the row and
                                        // does not end the recording.
                                        if (next.hasValue() && !next.valueOrNull()->has_value()) {
                                            QTimer::singleShot(0, this, [this] {
                                                endQuietly(QStringLiteral("campaign removed"));
                                            });
                                        }
                                    });
    emit recordingChanged();
}

// m_recording is cleared before the signal, so listeners already see the new state. With no
// recording the signal is not sent.
void AdulticideRouteRecorder::_unsubscribe()
{
    m_subscription.reset();
    m_sessionWatch.cancel();
    m_rowWatch.cancel();
    if (m_recording) {
        m_recording.reset();
        emit recordingChanged();
    }
}

void AdulticideRouteRecorder::onFix(qint64 id, const DevicePosition &fix)
{
    if (m_shutDown || m_recording != id) {
        return;
    }
    // One completion serves a whole run of overlapping appends. If three fixes arrive before the
    // first is stored, the counter goes 1, 2, 3 and only the first creates the completion; it
    // finishes when the counter is back at 0.
    if (m_pendingAppends++ == 0) {
        m_appendsDone = std::make_shared<AsyncCompletion>();
    }
    // Not awaited: the repository applies appends in call order, so the next fix can be handed
    // over while this one is being written. The shared reference keeps the recorder alive until
    // the append ends.
    UncaughtErrors::runDetached(appendFix(shared_from_this(), m_container.read(adulticideRepositoryProvider), id,
                                          fix.latitude, fix.longitude,
                                          fix.speed.value_or(std::numeric_limits<double>::quiet_NaN())));
}

QCoro::Task<void> AdulticideRouteRecorder::appendFix(std::shared_ptr<AdulticideRouteRecorder> self,
                                                     std::shared_ptr<AdulticideRepository> repository, qint64 id,
                                                     double latitude, double longitude, double speed)
{
    std::exception_ptr failure;
    try {
        co_await repository->appendPoint(id, latitude, longitude, speed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self->m_shutDown) {
        if (!failure) {
            ++self->_pointCount;
            emit self->pointCountChanged();
            // Fixes that land after a pause or stop has unsubscribed still raise the count, but
            // must not touch the notification of a service that is being stopped.
            if (self->m_recording == id) {
                UncaughtErrors::runDetached(GpsForegroundService::updateStatus(
                    self->_campaignName, self->_pointCount, self->_notificationTexts()));
            }
        } else if (self->m_recording == id) {
            // The row went or cannot be written: one end, not an error per fix.
            self->endQuietly(UncaughtErrors::describe(failure));
        }
    }
    // Counted down on failure and after shutDown() too, or a coroutine waiting in appendsSettled()
    // would never resume.
    if (--self->m_pendingAppends == 0) {
        const std::shared_ptr<AsyncCompletion> done = self->m_appendsDone;
        done->finish();
    }
}

QCoro::Task<void> AdulticideRouteRecorder::appendsSettled()
{
    if (m_pendingAppends == 0) {
        co_return;
    }
    // The local reference keeps this completion alive while waiting, even if a later fix puts a
    // new one into m_appendsDone.
    const std::shared_ptr<AsyncCompletion> done = m_appendsDone;
    co_await done->wait();
}

// Ends the recording without writing to the repository, so the row's tracking state stays as it
// was. The log line comes before _unsubscribe() because it reads m_recording. A second call finds
// no recording and returns, so several failing appends end it once.
void AdulticideRouteRecorder::endQuietly(const QString &reason)
{
    if (!m_recording) {
        return;
    }
    qInfo().noquote() << QStringLiteral("[AdulticideRouteRecorder] registrazione terminata per la campagna %1: %2")
                             .arg(*m_recording)
                             .arg(reason);
    ++m_startEpoch;
    _unsubscribe();
    UncaughtErrors::runDetached(GpsForegroundService::stop());
}

// Handles the stop request from the foreground service. It carries no campaign id, so it applies
// to whichever recording is running and is ignored when there is none.
void AdulticideRouteRecorder::onStopTrackingMessage(const QString &message)
{
    if (message == GpsForegroundService::stopTrackingId && m_recording) {
        UncaughtErrors::runDetached(stop(*m_recording));
    }
}

// Registers once per host, so repeated starts do not deliver a message twice. The callback holds a
// weak reference: a strong one would let the service keep the recorder alive, and its destructor
// would never remove the receiver.
void AdulticideRouteRecorder::ensureReceiver()
{
    ForegroundService &host = ForegroundService::instance();
    if (m_receiverHost == &host) {
        return;
    }
    removeReceiver();
    m_receiverHost = &host;
    m_receiverId = host.addMessageReceiver([weak = std::weak_ptr<AdulticideRouteRecorder>(shared_from_this())](
                                               const QString &message) {
        if (const auto self = weak.lock()) {
            self->onStopTrackingMessage(message);
        }
    });
}

void AdulticideRouteRecorder::removeReceiver()
{
    // The host may have been replaced meanwhile (tests): only the one that
    // still serves gets the removal.
    if (m_receiverHost && m_receiverHost == &ForegroundService::instance()) {
        m_receiverHost->removeMessageReceiver(m_receiverId);
    }
    m_receiverHost = nullptr;
}

// The flag is set before anything is taken down, so coroutines that resume later see it and stop.
// Unlike _unsubscribe(), this sends no recordingChanged, and it leaves the campaign's row
// untouched. Further calls do nothing.
void AdulticideRouteRecorder::shutDown()
{
    if (m_shutDown) {
        return;
    }
    // Remembered before m_recording is reset, since it decides whether there is a service to stop.
    const bool wasRecording = m_recording.has_value();
    m_shutDown = true;
    m_subscription.reset();
    m_sessionWatch.cancel();
    m_rowWatch.cancel();
    m_recording.reset();
    removeReceiver();
    if (wasRecording) {
        UncaughtErrors::runDetached(GpsForegroundService::stop());
    }
}
