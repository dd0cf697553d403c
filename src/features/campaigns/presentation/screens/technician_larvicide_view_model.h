// Backs TechnicianLarvicideScreen.qml for one larvicide campaign: the body
// (loading, error, not found, or the campaign with its points), the two
// counters, the numbered markers in recording order, whether the campaign is
// closed (then both record buttons and the close action are disabled), the
// recording of a point at the current position and the close.
//
// Every press of a record button records on its own: nothing blocks the
// buttons while a position is read, so two quick presses give two points.
#pragma once

#include "core/location/view_context.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

struct LarvicideCampaign;
struct LarvicidePoint;

class TechnicianLarvicideViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the page of /technician/larvicide/<id>")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(qint64 campaignId READ campaignId CONSTANT)
    Q_PROPERTY(QObject *localizer READ localizer CONSTANT)
    Q_PROPERTY(ProviderProperty *campaign READ campaign CONSTANT)
    Q_PROPERTY(ProviderProperty *points READ points CONSTANT)
    // "loading", "error", "notFound" or "ready".
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(int treatedCount READ treatedCount NOTIFY changed)
    Q_PROPERTY(int notTreatedCount READ notTreatedCount NOTIFY changed)
    // {latitude, longitude, treated} per point, oldest first.
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)

public:
    TechnicianLarvicideViewModel(ProviderContainer &container, Localizer &localizer, qint64 campaignId,
                                 QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    qint64 campaignId() const { return m_id; }
    QObject *localizer() const { return &m_localizer; }
    ProviderProperty *campaign() const { return m_campaign; }
    ProviderProperty *points() const { return m_points; }
    QString bodyState() const;
    QString messageText() const;
    QString name() const;
    int treatedCount() const;
    int notTreatedCount() const;
    QVariantList markers() const;
    bool closed() const;

    // A record button: the current position (explained when there is none),
    // the place's tiles fetched ahead ("larvicide-<id>"), the point.
    Q_INVOKABLE void recordPoint(bool treated);
    // The dialog's confirmation: closed, then campaignClosedSnack and back.
    Q_INVOKABLE void closeCampaign();

    QCoro::Task<void> _recordPoint(bool treated);
    QCoro::Task<void> _closeCampaign();

signals:
    void languageChanged();
    void changed();
    // The close completed while the screen is shown: the page goes back.
    void goBackRequested();

private:
    std::optional<LarvicideCampaign> row() const;
    QList<LarvicidePoint> pointRows() const;
    ViewContext viewContext();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_id;
    ProviderProperty *m_campaign;
    ProviderProperty *m_points;
};
