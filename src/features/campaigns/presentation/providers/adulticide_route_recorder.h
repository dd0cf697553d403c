// The recording of an adulticide route, one per process: the position
// subscription, the appends of the fixes, the number of recorded points, the
// campaign's name, the foreground service with its notification and the
// receiver of the notification's "stop_tracking". The tracker screen asks it
// to start, pause, resume and stop; it is not the screen's, so leaving the
// screen keeps recording and the notification's Stop works with no tracker
// open.
//
// Rules it keeps:
// - At most one action (start, automatic resume, pause, stop) runs at a time;
//   a request while one runs is ignored, except a Stop while a start or
//   resume still waits for its position or permission: that start is
//   dropped before it writes anything and the Stop goes on.
// - At most one position subscription, for one campaign: a start of another
//   campaign first pauses the one that records; the automatic resume runs
//   only while the recorder is idle.
// - Pause and Stop wait for the appends already started before they write
//   and push, so the pushed row carries the last fix. The point count is
//   raised only after an append completed, so it equals the stored points.
// - The recording ends quietly (status kept, service stopped) when the
//   session ends or changes company, or when the campaign's row disappears.
//
// Runs on the UI thread. Every coroutine holds the recorder alive by
// shared_from_this and checks `m_shutDown` after each suspension, since the
// container that owns it may be disposed meanwhile.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/location/gps_foreground_service.h"
#include "core/location/view_context.h"
#include "core/providers/providers.h"
#include "core/utils/stream.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AdulticideRepository;
class AsyncCompletion;
class FilteredPositionStream;
class LocationService;
struct DevicePosition;

class AdulticideRouteRecorder : public QObject, public std::enable_shared_from_this<AdulticideRouteRecorder> {
    Q_OBJECT

public:
    enum class Action { none, starting, resuming, pausing, stopping };
    // How the position a Start asks for is coming along: asked and not
    // there yet, or there is none (with the reason the user was told).
    enum class PositionWait { none, waiting, unavailable };
    using PositionReport = std::function<void(PositionWait state, const QString &reason)>;

    explicit AdulticideRouteRecorder(ProviderContainer &container);
    ~AdulticideRouteRecorder() override;

    // The campaign whose fixes are recorded now.
    std::optional<qint64> recordingCampaign() const { return m_recording; }
    bool isRecording(qint64 id) const { return m_recording == id; }
    Action action() const { return m_action; }
    bool isIdle() const { return m_action == Action::none && !m_recording; }
    // Points of the recorded campaign's path as far as the recorder knows.
    int pointCount() const { return _pointCount; }
    QString campaignName() const { return _campaignName; }

    // Start and Resume: the current position (explained on the screen of
    // `context` when there is none), tracking, the fix as the first point
    // after this start, the service, the subscription. `report` hears how
    // the position comes along: waiting once it is asked for, then none or
    // unavailable; a request ignored because another action runs says
    // nothing.
    QCoro::Task<void> start(qint64 id, ViewContext context, PositionReport report = {});
    // Unsubscribes, waits for the started appends, stops the service, paused.
    QCoro::Task<void> pause(qint64 id);
    // As pause, then completed and submitted; routeSaved(id) once saved.
    QCoro::Task<void> stop(qint64 id);
    // A campaign stored as tracking whose fixes nobody records: the location
    // permission, the service, the subscription; no start, no first point.
    QCoro::Task<void> resumeIfNeeded(qint64 id, ViewContext context);

    // Ends everything at once (the container goes): no further writes.
    void shutDown();

    // The notification's texts in the language of the last screen that
    // started a recording (the catalogue's default language before).
    GpsNotificationTexts _notificationTexts() const;

signals:
    void recordingChanged();
    void actionChanged();
    void pointCountChanged();
    // Stop and save completed (also from the notification).
    void routeSaved(qint64 id);

private:
    void _subscribeToPositionStream(qint64 id);
    void _unsubscribe();
    void onFix(qint64 id, const DevicePosition &fix);
    static QCoro::Task<void> appendFix(std::shared_ptr<AdulticideRouteRecorder> self,
                                       std::shared_ptr<AdulticideRepository> repository, qint64 id,
                                       double latitude, double longitude, double speed);
    // Resolves once no append is running.
    QCoro::Task<void> appendsSettled();
    QCoro::Task<void> pauseRecording(std::shared_ptr<AdulticideRepository> repository, qint64 id);
    QCoro::Task<std::optional<AdulticideCampaign>> readCampaign(qint64 id);
    // Ends the recording with the status kept (session gone, row gone).
    void endQuietly(const QString &reason);
    void onStopTrackingMessage(const QString &message);
    void ensureReceiver();
    void removeReceiver();
    void setAction(Action action);
    // The end of a request that held `action`: gives it back, unless a Stop
    // took the recorder over meanwhile.
    void _releaseAction(Action action);
    void remember(const ViewContext &context);

    ProviderContainer &m_container;
    Action m_action = Action::none;
    // Raised by a Stop that drops a start or resume still waiting.
    quint64 m_startEpoch = 0;
    // The start or resume that runs has begun writing: a Stop no longer drops it.
    bool m_startWriting = false;
    std::optional<qint64> m_recording;
    std::unique_ptr<FilteredPositionStream> m_subscription;
    Subscription m_rowWatch;
    Subscription m_sessionWatch;
    std::optional<QString> m_sessionCompany;
    int m_pendingAppends = 0;
    std::shared_ptr<AsyncCompletion> m_appendsDone;
    int _pointCount = 0;
    QString _campaignName;
    QPointer<Localizer> m_localizer;
    ForegroundService *m_receiverHost = nullptr;
    int m_receiverId = 0;
    bool m_shutDown = false;
};

inline const Provider<std::shared_ptr<AdulticideRouteRecorder>> adulticideRouteRecorderProvider(
    [](Ref ref) {
        auto recorder = std::make_shared<AdulticideRouteRecorder>(ref.container());
        ref.onDispose([weak = std::weak_ptr<AdulticideRouteRecorder>(recorder)] {
            if (const auto alive = weak.lock()) {
                alive->shutDown();
            }
        });
        return recorder;
    },
    {.name = "adulticideRouteRecorderProvider"});
