// Back the two lists of the technician's home: today's interventions
// (TechnicianTodayScreen.qml, todayInterventionsProvider) and the reports
// completed today (TechnicianReportsScreen.qml, completedTodayProvider).
// Both show the provider's rows in its order as cards, each with a square
// marker (icon on a pale tint), the client name, a second line and a pill;
// a tap opens the intervention on "/technician/<id>" above the home.
//
// The cards are built anew when the list or the language changes. While the
// list loads the state is "loading"; a failure shows commonErrorWithDetail
// ("error"); an empty list shows the screen's empty text ("empty");
// otherwise "list".
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "core/providers/providers.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The location of the intervention screen of an intervention.
QString interventionLocation(qint64 interventionId);

// A failed list as the technician's screens show it: commonErrorWithDetail
// with describeError's text.
ProviderProperty::ErrorText errorWithDetailText(Localizer &localizer);

class TechnicianInterventionListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the technician's home")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon CONSTANT)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString state READ state NOTIFY cardsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY cardsChanged)
    // One row per intervention, keyed by id: id, icon, tint, accent, title,
    // subtitle, pill, anchor: the marker's icon in `accent` on a pale
    // `tint`, the pill's text in `accent` on a pale `tint`; `anchor` is the
    // tour anchor id of the card, or empty.
    Q_PROPERTY(KeyedListModel *cards READ cards CONSTANT)

public:
    using TextKey = QString (AppLocalizations::*)() const;

    QString title() const;
    QString emptyText() const;
    QString emptyIcon() const { return m_emptyIcon; }
    QString state() const;
    QString errorText() const;
    KeyedListModel *cards() const { return m_cards; }

    // A card was tapped: asks for the intervention's screen.
    Q_INVOKABLE void openIntervention(qint64 interventionId);

signals:
    void textsChanged();
    void cardsChanged();
    // The page navigates to `location` (pushed above the home).
    void navigationRequested(const QString &location);

protected:
    // The card of the row at `index` of the list.
    using CardOf = std::function<QVariantMap(const TechnicianInterventionListViewModel &, const Intervention &,
                                             qsizetype index)>;

    TechnicianInterventionListViewModel(ProviderContainer &container, Localizer &localizer,
                                        const StreamProvider<QList<Intervention>> &rows, TextKey title,
                                        TextKey emptyText, QString emptyIcon, CardOf cardOf, QObject *parent);

public:
    const AppLocalizations &texts() const { return m_localizer.catalogue(); }
    // Local times in the UI's language, refined by the device's region.
    QString time(const QDateTime &dateTime) const;

private:
    void rebuildCards();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    TextKey m_title;
    TextKey m_emptyText;
    QString m_emptyIcon;
    CardOf m_cardOf;
    ProviderProperty *m_rows;
    KeyedListModel *m_cards =
        new KeyedListModel({QStringLiteral("id"), QStringLiteral("icon"), QStringLiteral("tint"),
                            QStringLiteral("accent"), QStringLiteral("title"), QStringLiteral("subtitle"),
                            QStringLiteral("pill"), QStringLiteral("anchor")},
                           QStringLiteral("id"), this);
};

// Today's list: a completed intervention in green with techStatusCompleted,
// any other orange with techStatusInProgress; the address or
// techAddressMissing; the first card alone carries the tour anchor
// "technician.el.today_first_card".
class TechnicianTodayViewModel : public TechnicianInterventionListViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the technician's home")

public:
    TechnicianTodayViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
};

// The reports completed today: the colour and label of each report's
// approval state; the completion time (techCompletedAt).
class TechnicianReportsViewModel : public TechnicianInterventionListViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the technician's home")

public:
    TechnicianReportsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
};
