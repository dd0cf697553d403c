// Backs TechnicianAdulticideTrackerScreen.qml for one adulticide campaign:
// the body (loading, error, not found, the campaign), the header (name,
// client, length, tracking status), the map's inputs (the planned route,
// parsed once per distinct KML text, and the recorded path) and the button
// bar's state. The buttons ask the process-wide AdulticideRouteRecorder; the
// recording is the recorder's, so leaving the screen keeps it running. While
// a Start or Resume waits for its position, and after it found none, the
// screen says so and what to do (a position source may be slow, or missing
// altogether on a desktop).
//
// The recorded path grows by one fix at a time: a new path text that extends
// the one shown is decoded only in its new tail, so a fix costs the new point
// and not a decode of the whole path.
#pragma once

#include "core/location/view_context.h"
#include "core/map/kml_route_follower.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/campaigns/presentation/providers/adulticide_route_recorder.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

struct AdulticideCampaign;

class TechnicianAdulticideTrackerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the page of /technician/adulticide/<id>")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(qint64 campaignId READ campaignId CONSTANT)
    Q_PROPERTY(QObject *localizer READ localizer CONSTANT)
    Q_PROPERTY(ProviderProperty *campaign READ campaign CONSTANT)
    // "loading", "error", "notFound" or "ready".
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY campaignChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY campaignChanged)
    Q_PROPERTY(QString name READ name NOTIFY campaignChanged)
    // The client, or campaignNoClientLinked.
    Q_PROPERTY(QString clientText READ clientText NOTIFY campaignChanged)
    // "<km with two decimals> km".
    Q_PROPERTY(QString lengthText READ lengthText NOTIFY campaignChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY campaignChanged)
    // "stopped", "tracking", "paused" or "completed".
    Q_PROPERTY(QString uiState READ uiState NOTIFY campaignChanged)
    Q_PROPERTY(MapRoute kmlPoints READ kmlPoints NOTIFY pointsChanged)
    Q_PROPERTY(QVariantList technicianPoints READ technicianPoints NOTIFY pointsChanged)
    // The recorder runs one of this screen's actions.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The position this screen's last Start or Resume asked for: "none"
    // (nothing to say), "waiting" or "unavailable"; with its text and what
    // to do about it.
    Q_PROPERTY(QString positionState READ positionState NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString positionHint READ positionHint NOTIFY positionChanged)

public:
    TechnicianAdulticideTrackerViewModel(ProviderContainer &container, Localizer &localizer, qint64 id,
                                         QObject *parent = nullptr);
    ~TechnicianAdulticideTrackerViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    qint64 campaignId() const { return m_id; }
    QObject *localizer() const { return &m_localizer; }
    ProviderProperty *campaign() const { return m_campaign; }
    QString bodyState() const;
    QString messageText() const;
    QString name() const;
    QString clientText() const;
    QString lengthText() const;
    QString statusText() const;
    QString uiState() const;
    // Decoded off the UI thread: empty until the route's decode ends.
    MapRoute kmlPoints() const { return m_route->route(); }
    QVariantList technicianPoints() const { return m_technicianPoints; }
    bool busy() const;
    QString positionState() const;
    QString positionText() const;
    QString positionHint() const;

    // "<kilometres, two decimals> km" of a length in metres.
    static QString formatLength(double meters);

    // The buttons: Start and Resume, Pause, Stop and save.
    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();

signals:
    void languageChanged();
    void campaignChanged();
    void pointsChanged();
    void busyChanged();
    void positionChanged();
    // Stop and save completed: the page goes to "/technician".
    void goHomeRequested();

private:
    std::optional<AdulticideCampaign> row() const;
    ViewContext viewContext();
    void setPosition(AdulticideRouteRecorder::PositionWait wait, const QString &reason);
    void onCampaign();
    void updatePath(const std::optional<QString> &pathText);
    void _resumeTrackingIfNeeded(const AdulticideCampaign &campaign);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_id;
    std::shared_ptr<AdulticideRouteRecorder> m_recorder;
    ProviderProperty *m_campaign;
    bool _resumeAttempted = false;
    KmlRouteFollower *m_route;
    QString m_pathText;
    QVariantList m_technicianPoints;
    AdulticideRouteRecorder::PositionWait m_positionWait = AdulticideRouteRecorder::PositionWait::none;
    QString m_positionReason;
};
