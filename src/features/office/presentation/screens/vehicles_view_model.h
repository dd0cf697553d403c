// Backs the company vehicles screen (VehiclesScreen): the vehicles from
// vehiclesProvider, the state of the list (loading, error, empty, cards), the
// cards' texts with their four deadline chips, and the form dialog's view
// model.
//
// The chips' states follow the clock: the cards are worked out again every
// minute and announced when a chip changed.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/office/presentation/widgets/vehicle_form_view_model.h"
#include "l10n/localizer.h"
#include "platform/clock.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class VehiclesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY textsChanged)
    // The company's vehicles (opaque rows); error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *vehicles READ vehicles CONSTANT)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // One row per vehicle, keyed by id: id, plate, makeModelText, technicianName and notes
    // ("" when not there), chips (four {text, state}; state as
    // deadlineChipStateName).
    Q_PROPERTY(KeyedListModel *cards READ cards CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    VehiclesViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~VehiclesViewModel() override;

    // The make and the model joined by a blank, leaving out an empty one;
    // empty when both are.
    static QString makeAndModel(const QString &make, const QString &model);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString localeName() const { return m_localizer.localeName(); }
    ProviderProperty *vehicles() const { return m_vehicles; }
    QString listState() const;
    KeyedListModel *cards() const { return m_cards; }

    // The form for the vehicle with that id, or for a new one (id 0 or a
    // vehicle no longer listed), over the technicians known now. When the
    // technicians failed to load (and none were loaded before), the error
    // goes to the uncaught-error hook and no form opens (null).
    Q_INVOKABLE VehicleFormViewModel *openForm(qint64 id);

signals:
    void textsChanged();
    void listChanged();

private:
    QList<CompanyVehicle> rows() const;
    // Works the cards out again; announces the list when anything changed.
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_vehicles;
    // Keeps the technicians loaded for the form's drop-down.
    ProviderProperty *m_technicians;
    KeyedListModel *m_cards = new KeyedListModel(
        {QStringLiteral("id"), QStringLiteral("plate"), QStringLiteral("makeModelText"),
         QStringLiteral("technicianName"), QStringLiteral("notes"), QStringLiteral("chips")},
        QStringLiteral("id"), this);
    QString m_state;
    std::unique_ptr<ClockTimer> m_clockTimer;
};
