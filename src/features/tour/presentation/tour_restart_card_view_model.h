// Backs TourRestartCard.qml, the settings card that replays the role's tour:
// its texts, its anchor and the replay, which deletes the saved progress and
// starts the tour from its first step (replacing a tour that runs).
#pragma once

#include "core/providers/provider_container.h"
#include "features/tour/domain/tour_route.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TourRestartCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page that shows the card")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString body READ body NOTIFY textsChanged)
    Q_PROPERTY(QString replayText READ replayText NOTIFY textsChanged)
    Q_PROPERTY(QString anchorId READ anchorId CONSTANT)

public:
    // The container, the localizer and the route must outlive the view model.
    TourRestartCardViewModel(ProviderContainer &container, Localizer &localizer, const TourRoute &route,
                             QObject *parent = nullptr);

    QString title() const;
    QString body() const;
    QString replayText() const;
    QString anchorId() const;
    // TourRestartCard.anchorFor: the card's anchor on the role's settings page.
    static TourAnchorId anchorFor(AppRole role) { return tourRestartAnchorFor(role); }

    Q_INVOKABLE void replay();

signals:
    void textsChanged();

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    const TourRoute &m_route;
};
