// Back the office's review pages of a campaign (OfficeAdulticideDetailScreen,
// OfficeLarvicideDetailScreen), which follow the campaign's row: the state
// (loading, error, not found, shown), the name, the client and technician
// line, the approval status, the change-request note, and the decision
// (approve, or request changes with the default note of the kind in the
// office user's language for a blank one), offered only while the campaign
// is pending approval. The adulticide page adds the planned route, the
// recorded path, the distance, the average speed and the tracking status;
// the larvicide page the points with the treated and not-treated counts.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/map/kml_route_follower.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class CampaignReviewViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // For the maps' own texts.
    Q_PROPERTY(Localizer *localizer READ localizer CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    // "loading", "error", "notFound" or "shown".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    // Whether the decision buttons show.
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    // commonChangesRequested of the note; empty without a note.
    Q_PROPERTY(QString noteText READ noteText NOTIFY changed)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY changed)

public:
    struct Common {
        QString name;
        std::optional<QString> clientName;
        std::optional<QString> technician;
        ReportApprovalStatus status = ReportApprovalStatus::notSubmitted;
        std::optional<QString> note;
    };

    CampaignReviewViewModel(ProviderContainer &container, Localizer &localizer, qint64 campaignId,
                            QObject *parent);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    Localizer *localizer() const { return &m_localizer; }
    virtual QString titleText() const = 0;
    QString state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QString name() const { return m_common ? m_common->name : QString(); }
    QString subtitle() const;
    QString statusLabel() const;
    QColor statusColor() const;
    bool pending() const;
    QString noteText() const;
    bool hasNote() const { return m_common && m_common->note.has_value(); }
    qint64 campaignId() const { return m_campaignId; }

    // Approves without asking, started without waiting.
    Q_INVOKABLE void approve();
    // The confirmed change request: the trimmed text, or the default note of
    // the kind when that is blank.
    Q_INVOKABLE void requestChanges(const QString &typed);
    // The note requestChanges stores for a blank text.
    virtual QString defaultNote() const = 0;

signals:
    void changed();

protected:
    // The campaign row's fields, or none while it is missing; state and
    // error come from the watched property.
    void publish(const ProviderProperty *campaign, std::optional<Common> common);
    virtual QCoro::Task<> writeApprove(qint64 id) = 0;
    virtual QCoro::Task<> writeRequestChanges(qint64 id, QString note) = 0;

    ProviderContainer &m_container;
    Localizer &m_localizer;

private:
    qint64 m_campaignId;
    QString m_state = QStringLiteral("loading");
    QString m_errorText;
    std::optional<Common> m_common;
};

class OfficeAdulticideDetailViewModel : public CampaignReviewViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the campaigns screen")

    // Decoded off the UI thread; it changes only when the route does.
    Q_PROPERTY(MapRoute kmlPoints READ kmlPoints NOTIFY kmlPointsChanged)
    Q_PROPERTY(QVariantList technicianPath READ technicianPath NOTIFY changed)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    Q_PROPERTY(QString trackingStatusText READ trackingStatusText NOTIFY changed)

public:
    OfficeAdulticideDetailViewModel(ProviderContainer &container, Localizer &localizer, qint64 campaignId,
                                    QObject *parent = nullptr);

    QString titleText() const override;
    QString defaultNote() const override;
    MapRoute kmlPoints() const { return m_route->route(); }
    // No route decode under way.
    bool routeSettled() const { return m_route->settled(); }

    QVariantList technicianPath() const { return m_path; }
    QString distanceText() const;
    QString speedText() const;
    QString trackingStatusText() const;

signals:
    void kmlPointsChanged();

protected:
    QCoro::Task<> writeApprove(qint64 id) override;
    QCoro::Task<> writeRequestChanges(qint64 id, QString note) override;

private:
    void refresh();

    ProviderProperty *m_campaign;
    std::optional<AdulticideCampaign> m_row;
    KmlRouteFollower *m_route;
    // Decoded once per row change, not per language change.
    QVariantList m_path;
};

class OfficeLarvicideDetailViewModel : public CampaignReviewViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the campaigns screen")

    Q_PROPERTY(int treatedCount READ treatedCount NOTIFY changed)
    Q_PROPERTY(int notTreatedCount READ notTreatedCount NOTIFY changed)
    // {latitude, longitude, treated} per point, oldest first.
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)

public:
    OfficeLarvicideDetailViewModel(ProviderContainer &container, Localizer &localizer, qint64 campaignId,
                                   QObject *parent = nullptr);

    QString titleText() const override;
    QString defaultNote() const override;
    int treatedCount() const { return m_treated; }
    int notTreatedCount() const { return static_cast<int>(m_points.size()) - m_treated; }
    QVariantList markers() const;

protected:
    QCoro::Task<> writeApprove(qint64 id) override;
    QCoro::Task<> writeRequestChanges(qint64 id, QString note) override;

private:
    void refresh();

    ProviderProperty *m_campaign;
    ProviderProperty *m_pointRows;
    QList<LarvicidePoint> m_points;
    int m_treated = 0;
};
