// The company vehicles screen: list, cards with deadline chips, the form.
#include "features/office/presentation/screens/vehicles_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/widgets/deadline_chip_state.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "l10n/generated/app_localizations.h"

#include <QPointer>
#include <QQmlEngine>

namespace {

// In milliseconds, so one minute: a chip can lag behind its deadline by about that long.
constexpr qint64 kChipRefreshMs = 60'000;

} // namespace

VehiclesViewModel::VehiclesViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    const ProviderProperty::ErrorText errorText = localizedErrorText(localizer);
    m_vehicles = new ProviderProperty(
        container, vehiclesProvider, this,
        [](const QList<CompanyVehicle> &rows) { return QVariant::fromValue(rows); }, errorText);
    // Converts to an empty QVariant because the rows are not read from this property; openForm()
    // asks the provider itself. Its changes are not connected either, since the cards take the
    // technician's name from the vehicle row.
    m_technicians = new ProviderProperty(container, techniciansProvider, this,
                                         [](const QList<Technician> &) { return QVariant(); });
    connect(m_vehicles, &ProviderProperty::changed, this, &VehiclesViewModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    // The callback holds `this`, so the timer must not outlive the view model; m_clockTimer owns
    // it.
    m_clockTimer = Clock::instance().createTimer([this] { refresh(); });
    m_clockTimer->start(kChipRefreshMs, true);
    refresh();
}

// Members are destroyed before QObject deletes the children, so the timer goes before the
// properties and the card model that its callback uses.
VehiclesViewModel::~VehiclesViewModel() = default;

QString VehiclesViewModel::makeAndModel(const QString &make, const QString &model)
{
    // With one part empty, joining them plainly gives just the other, without a stray blank:
    // "Make" and "" give "Make".
    if (make.isEmpty() || model.isEmpty()) {
        return make + model;
    }
    return make + QLatin1Char(' ') + model;
}

QList<CompanyVehicle> VehiclesViewModel::rows() const
{
    return m_vehicles->value().value<QList<CompanyVehicle>>();
}

QString VehiclesViewModel::listState() const
{
    return m_state;
}

void VehiclesViewModel::refresh()
{
    QString state;
    // The error comes before the value, so a failed list shows no cards even if older rows are
    // still held.
    if (m_vehicles->hasError()) {
        state = QStringLiteral("error");
    } else if (!m_vehicles->hasValue()) {
        state = QStringLiteral("loading");
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    // Read once per run, so that the chips of all cards are judged against the same moment.
    const QDateTime now = Clock::instance().now();
    // The deadline is dereferenced for any state but notSet, so deadlineChipState() has to return
    // notSet for an empty one. The lambda captures by reference and must stay within this run.
    const auto chip = [&](const QString &label, const std::optional<QDateTime> &deadline) {
        const DeadlineChipState chipState = deadlineChipState(deadline, now);
        const QString value = chipState == DeadlineChipState::notSet ? texts.vehiclesNotSet()
                                                                     : dates.date(deadline->toLocalTime());
        return QVariantMap{{QStringLiteral("text"), label + QStringLiteral(": ") + value},
                           {QStringLiteral("state"), deadlineChipStateName(chipState)}};
    };
    QList<QVariantMap> cards;
    const QList<CompanyVehicle> vehicles = state.isEmpty() ? rows() : QList<CompanyVehicle>();
    for (const CompanyVehicle &vehicle : vehicles) {
        const QString makeModel = makeAndModel(vehicle.make, vehicle.model);
        // A vehicle without make and model gets a text of its own, while a missing technician or
        // note stays an empty string.
        cards.append(QVariantMap{
            {QStringLiteral("id"), vehicle.id},
            {QStringLiteral("plate"), vehicle.plate},
            {QStringLiteral("makeModelText"), makeModel.isEmpty() ? texts.vehiclesNoMakeModel() : makeModel},
            {QStringLiteral("technicianName"), vehicle.assignedTechnicianName.value_or(QString())},
            {QStringLiteral("notes"), vehicle.notes.value_or(QString())},
            {QStringLiteral("chips"),
             QVariantList{chip(texts.vehicleInsurance(), vehicle.insuranceExpiresAt),
                          chip(texts.vehicleInspection(), vehicle.inspectionExpiresAt),
                          chip(texts.vehicleTax(), vehicle.roadTaxExpiresAt),
                          chip(texts.vehiclesServiceShort(), vehicle.maintenanceExpiresAt)}},
        });
    }
    // There is one card per vehicle, so no cards at this point means no vehicles.
    if (state.isEmpty()) {
        state = cards.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }
    // The timer's runs pass here too: as long as no chip changes its state, the rows are equal and
    // nothing is announced. The call stands before the || so that it is not skipped when the state
    // differs.
    const bool cardsChanged = m_cards->setRows(cards);
    if (state != m_state || cardsChanged) {
        m_state = state;
        emit listChanged();
    }
}

VehicleFormViewModel *VehiclesViewModel::openForm(qint64 id)
{
    const AsyncValue<QList<Technician>> technicians = m_container.read(techniciansProvider);
    // Only a failure with no rows at all stops the form. If a reload fails after an earlier
    // success, the older technicians are used; while the first load is still running, the form
    // opens with an empty list of them.
    if (technicians.hasError() && !technicians.hasValue()) {
        UncaughtErrors::report(technicians.error());
        return nullptr;
    }
    std::optional<CompanyVehicle> existing;
    for (const CompanyVehicle &vehicle : rows()) {
        // Id 0 is the sign for a new vehicle and so never matches a row.
        if (id != 0 && vehicle.id == id) {
            existing = vehicle;
        }
    }
    auto *form = new VehicleFormViewModel(m_container, m_localizer, std::move(existing),
                                          technicians.valueOrNull().value_or(QList<Technician>()), this);
    // The form's parent is this view model; the QML engine must not collect it when the script
    // drops its reference.
    QQmlEngine::setObjectOwnership(form, QQmlEngine::CppOwnership);
    return form;
}
