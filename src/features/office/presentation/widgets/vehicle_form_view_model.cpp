// The vehicle form: fields, technician choice, deadlines, save and delete.
#include "features/office/presentation/widgets/vehicle_form_view_model.h"

#include "core/session/session_providers.h"
#include "core/utils/optional_text.h"
#include "features/office/presentation/providers/office_repository_providers.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QSet>

namespace {

// The deadline pickers open no earlier than this day...
const QDate kFirstDeadlineDay(2000, 1, 1);
// ... and end 3,650 days from now.
constexpr qint64 kDeadlineWindowAheadSecs = 3650LL * 86400;

} // namespace

// The comparison is exact, so names differing only in case count as two. With "Rossi" chosen and
// the names "Bianchi", "Rossi", "Bianchi", the result is "Rossi", "Bianchi". A chosen name that no
// technician bears any more is still offered, so opening an old vehicle does not lose it.
QStringList vehicleTechnicianChoices(const std::optional<QString> &chosen, const QStringList &technicianNames)
{
    QStringList choices;
    QSet<QString> seen;
    const auto offer = [&](const QString &name) {
        if (!seen.contains(name)) {
            seen.insert(name);
            choices.append(name);
        }
    };
    if (chosen) {
        offer(*chosen);
    }
    for (const QString &name : technicianNames) {
        offer(name);
    }
    return choices;
}

// The end of the picker window is worked out once, here, because its property is declared
// constant. The window counts days rather than calendar years: a form opened on 1 January 2025
// ends on 30 December 2034, since two leap days fall in between.
VehicleFormViewModel::VehicleFormViewModel(ProviderContainer &container, Localizer &localizer,
                                           std::optional<CompanyVehicle> existing, QList<Technician> technicians,
                                           QObject *parent)
    : MasterDataForm(parent), m_container(container), m_localizer(localizer), m_existing(std::move(existing)),
      m_pickerLastDate(Clock::instance().now().addSecs(kDeadlineWindowAheadSecs).date().toString(Qt::ISODate))
{
    // Only the names are kept, so technicians changed while the form is open do not show up in it.
    // Repeated names stay in this list and are dropped when the choices are built.
    for (const Technician &technician : technicians) {
        m_technicianNames.append(technician.fullName);
    }
    if (m_existing) {
        m_plate = m_existing->plate;
        m_make = m_existing->make;
        m_model = m_existing->model;
        // A missing note is edited as empty text; save() turns empty text back into null, so an
        // untouched form does not change it.
        m_notes = m_existing->notes.value_or(QString());
        m_technician = m_existing->assignedTechnicianName;
        // The order must match the Deadline enumerators and the labels in deadlines(): save()
        // reads these slots by enumerator, while the form addresses them by position.
        m_deadlines = {m_existing->insuranceExpiresAt, m_existing->inspectionExpiresAt, m_existing->roadTaxExpiresAt,
                       m_existing->maintenanceExpiresAt};
    }
    // The title, the none entry and the deadline labels and dates are built from the catalogue
    // when read, so a language switch only has to announce them. The typed fields do not depend on
    // the language and get no signal. With this object as context, the connection ends when the
    // view model is destroyed.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit technicianChanged();
        emit deadlinesChanged();
    });
}

QString VehicleFormViewModel::titleText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return editing() ? texts.vehicleEdit() : texts.vehicleNew();
}

// The text is kept as typed; trimming and upper-casing wait for save(), so the field is not
// rewritten under the user's cursor. An unchanged text emits nothing, which stops a two-way
// binding from echoing.
void VehicleFormViewModel::setPlate(const QString &text)
{
    if (text != m_plate) {
        m_plate = text;
        emit fieldsChanged();
    }
}

void VehicleFormViewModel::setMake(const QString &text)
{
    if (text != m_make) {
        m_make = text;
        emit fieldsChanged();
    }
}

void VehicleFormViewModel::setModel(const QString &text)
{
    if (text != m_model) {
        m_model = text;
        emit fieldsChanged();
    }
}

void VehicleFormViewModel::setNotes(const QString &text)
{
    if (text != m_notes) {
        m_notes = text;
        emit fieldsChanged();
    }
}

QStringList VehicleFormViewModel::technicianEntries() const
{
    return QStringList{m_localizer.catalogue().commonNone()} + vehicleTechnicianChoices(m_technician, m_technicianNames);
}

int VehicleFormViewModel::technicianIndex() const
{
    // The chosen name is always offered first after none.
    return m_technician ? 1 : 0;
}

// The index refers to the entries as shown before this choice, so the list is rebuilt from the old
// choice first. With none, A, B, C shown and nothing chosen, index 2 picks B; the entries then
// become none, B, A, C and the index becomes 1. Index 0 and anything out of range, such as -1,
// clear the choice.
void VehicleFormViewModel::chooseTechnician(int index)
{
    const QStringList choices = vehicleTechnicianChoices(m_technician, m_technicianNames);
    std::optional<QString> chosen;
    if (index >= 1 && index <= choices.size()) {
        chosen = choices.at(index - 1);
    }
    if (chosen != m_technician) {
        m_technician = chosen;
        emit technicianChanged();
    }
}

QVariantList VehicleFormViewModel::deadlines() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    // Same order as the Deadline enumerators; the loop below pairs label and value by position
    // alone.
    const QString labels[] = {texts.vehicleInsurance(), texts.vehicleInspection(), texts.vehicleTax(),
                              texts.vehicleService()};
    // Read afresh on each call, unlike the end of the window; it serves as the opening day for
    // deadlines that are not set.
    const QString today = Clock::instance().now().date().toString(Qt::ISODate);
    QVariantList fields;
    for (int i = 0; i < 4; ++i) {
        const std::optional<QDateTime> &value = m_deadlines.at(static_cast<size_t>(i));
        fields.append(QVariantMap{
            {QStringLiteral("label"), labels[i]},
            {QStringLiteral("text"), value ? dates.date(value->toLocalTime()) : texts.commonNotSet()},
            {QStringLiteral("set"), value.has_value()},
            // A stored day outside the window opens as it is: the picker
            // widens its window to take it in.
            {QStringLiteral("initialDate"), value ? isoDayOf(value) : today},
        });
    }
    return fields;
}

QString VehicleFormViewModel::pickerFirstDate() const
{
    return kFirstDeadlineDay.toString(Qt::ISODate);
}

// A position outside 0 to 3, or a text that localMidnightOf turns into no day, leaves the stored
// deadline as it was; removing one goes through clearDeadline(). The picker window is not checked
// here.
void VehicleFormViewModel::setDeadline(int which, const QString &isoDate)
{
    const std::optional<QDateTime> day = localMidnightOf(isoDate);
    if (which < 0 || which >= 4 || !day) {
        return;
    }
    m_deadlines.at(static_cast<size_t>(which)) = day;
    emit deadlinesChanged();
}

void VehicleFormViewModel::clearDeadline(int which)
{
    if (which < 0 || which >= 4) {
        return;
    }
    m_deadlines.at(static_cast<size_t>(which)).reset();
    emit deadlinesChanged();
}

// The write is built from trimmed copies, so the fields still show what was typed if the form
// stays open. The plate is checked before the repository is touched.
void VehicleFormViewModel::save()
{
    if (busy()) {
        return;
    }
    const QString plate = m_plate.trimmed();
    if (plate.isEmpty()) {
        showAppSnackBar(m_localizer.catalogue().vehiclePlateRequired());
        return;
    }
    const QString notes = m_notes.trimmed();
    // A plate typed as " ab123cd " is written as "AB123CD".
    VehicleRepository::VehicleValues values{
        // Unicode's own upper-casing, the same in every locale.
        .plate = plate.toUpper(),
        .make = m_make.trimmed(),
        .model = m_model.trimmed(),
        .assignedTechnicianName = m_technician,
        .insuranceExpiresAt = m_deadlines[insurance],
        .inspectionExpiresAt = m_deadlines[inspection],
        .roadTaxExpiresAt = m_deadlines[roadTax],
        .maintenanceExpiresAt = m_deadlines[maintenance],
        .notes = noneIfEmpty(notes),
    };
    const std::shared_ptr<VehicleRepository> repository = m_container.read(vehicleRepositoryProvider);
    // An update finds its row by the stored id; only a new vehicle needs a company, and it takes
    // the one current at the moment of saving.
    if (m_existing) {
        startWrite(repository, repository->update(m_existing->id, std::move(values)));
    } else {
        startWrite(repository, repository->create(m_container.read(currentCompanyCodeProvider), std::move(values)));
    }
}

void VehicleFormViewModel::requestDelete()
{
    if (!m_existing || busy()) {
        return;
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    // The question names the plate as stored, not the text now in the field, so an unsaved edit
    // cannot make it name another vehicle. Nothing is deleted until confirmDelete() is called.
    emit deleteConfirmationRequested(texts.vehicleDeleteTitle(), texts.vehicleDeleteBody(m_existing->plate));
}

// The conditions of requestDelete() are tested again, because a write may have begun while the
// question was open.
void VehicleFormViewModel::confirmDelete()
{
    if (!m_existing || busy()) {
        return;
    }
    const std::shared_ptr<VehicleRepository> repository = m_container.read(vehicleRepositoryProvider);
    startWrite(repository, repository->remove(m_existing->id));
}
