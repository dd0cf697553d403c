// One table per enumeration, from value to catalogue key, and the reading of
// stored warehouse reasons.
#include "core/i18n/labels.h"

#include "l10n/generated/app_localizations.h"
#include "shared/models/custom_activity_reason.h"
#include "shared/models/technician_activity_type_x.h"

#include <array>
#include <cstddef>

namespace {

// A catalogue key without arguments.
using TextKey = QString (AppLocalizations::*)() const;

// Gives enumeration values their localised labels through constant tables that pair each value
// with a member function of the catalogue. A static_assert after each table proves at compile time
// that its rows match the enumeration, which lets the lookup index by value without searching. The
// public functions mostly just choose a table; the language depends on the catalogue the caller
// passes. The exception is the last function, which reads stored warehouse reasons as text,
// recognises their prefixes and rebuilds them with translated words.
template <typename E> struct LabelEntry {
    E value;
    TextKey key;
};

// The size is part of the type, so the check below can compare it with the number of names.
template <typename E, std::size_t N> using LabelTable = std::array<LabelEntry<E>, N>;

// A table lists every value of its enumeration once, in declaration order, so
// a value's label is the entry at its index.
template <typename E, std::size_t N> constexpr bool coversEveryValueInOrder(const LabelTable<E, N> &table)
{
    // The names in EnumTraits stand for the enumeration's size, so an enumerator added there
    // without a row here stops the build.
    if (N != EnumTraits<E>::names.size()) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        // Catches swapped, repeated and skipped rows, for which indexing would return another
        // value's label.
        if (static_cast<std::size_t>(table[i].value) != i) {
            return false;
        }
    }
    return true;
}

// Uses the value as the index and calls the member function found there on the given catalogue:
// TicketStatus::closed is 2, so row 2 of its table gives ticketStatusClosed. There is no range
// check at run time, so the value must be a declared enumerator.
template <typename E, std::size_t N>
QString labelOf(const AppLocalizations &texts, const LabelTable<E, N> &table, E value)
{
    return (texts.*(table[static_cast<std::size_t>(value)].key))();
}

using A = AppLocalizations;

// These labels also appear inside warehouse reasons, so a changed key here changes those texts
// too.
constexpr LabelTable<TechnicianActivityType, 10> kActivityTypes{{
    {TechnicianActivityType::derattizzazione, &A::activityDerattizzazione},
    {TechnicianActivityType::adulticida, &A::activityAdulticida},
    {TechnicianActivityType::striscianti, &A::activityStriscianti},
    {TechnicianActivityType::antilarvale, &A::activityAntilarvale},
    {TechnicianActivityType::disinfezione, &A::activityDisinfezione},
    {TechnicianActivityType::monitoraggio, &A::activityMonitoraggio},
    {TechnicianActivityType::monitoraggioStriscianti, &A::activityMonitoraggioStriscianti},
    {TechnicianActivityType::monitoraggioVolanti, &A::activityMonitoraggioVolanti},
    {TechnicianActivityType::allontanamentoVolatili, &A::activityAllontanamentoVolatili},
    {TechnicianActivityType::altro, &A::activityAltro},
}};
// The check covers values only. A wrong key in the right row still compiles, so compare the keys
// by eye when editing a table.
static_assert(coversEveryValueInOrder(kActivityTypes));

constexpr LabelTable<ReportApprovalStatus, 3> kApprovalStatuses{{
    {ReportApprovalStatus::notSubmitted, &A::approvalNotSubmitted},
    {ReportApprovalStatus::pendingApproval, &A::approvalPending},
    {ReportApprovalStatus::approved, &A::approvalApproved},
}};
static_assert(coversEveryValueInOrder(kApprovalStatuses));

constexpr LabelTable<CampaignTrackingStatus, 4> kTrackingStatuses{{
    {CampaignTrackingStatus::notStarted, &A::trackingNotStarted},
    {CampaignTrackingStatus::tracking, &A::trackingInProgress},
    {CampaignTrackingStatus::paused, &A::trackingPaused},
    {CampaignTrackingStatus::completed, &A::trackingCompleted},
}};
static_assert(coversEveryValueInOrder(kTrackingStatuses));

// The value none has a label of its own, so a station without an anomaly gets a catalogue text
// too, not an empty one.
constexpr LabelTable<StationAnomaly, 3> kStationAnomalies{{
    {StationAnomaly::none, &A::stationAnomalyNone},
    {StationAnomaly::missing, &A::stationAnomalyMissing},
    {StationAnomaly::damaged, &A::stationAnomalyDamaged},
}};
static_assert(coversEveryValueInOrder(kStationAnomalies));

constexpr LabelTable<TicketStatus, 3> kTicketStatuses{{
    {TicketStatus::open, &A::ticketStatusOpen},
    {TicketStatus::inProgress, &A::ticketStatusInProgress},
    {TicketStatus::closed, &A::ticketStatusClosed},
}};
static_assert(coversEveryValueInOrder(kTicketStatuses));

// The client's label is a key shared with other texts; rewording it in the catalogue changes it
// wherever that key is used.
constexpr LabelTable<TicketMessageSender, 2> kTicketSenders{{
    {TicketMessageSender::office, &A::ticketSenderOffice},
    {TicketMessageSender::client, &A::pdfClient},
}};
static_assert(coversEveryValueInOrder(kTicketSenders));

// The same two keys replace the stored prefixes in warehouseReasonLabel, so both places use the
// same words for a direction.
constexpr LabelTable<WarehouseMovementDirection, 2> kMovementDirections{{
    {WarehouseMovementDirection::load, &A::movementLoad},
    {WarehouseMovementDirection::discharge, &A::movementDischarge},
}};
static_assert(coversEveryValueInOrder(kMovementDirections));

constexpr LabelTable<ProductAuthorizationScheme, 4> kProductAuthorizations{{
    {ProductAuthorizationScheme::italianPmc, &A::productAuthItalianPmc},
    {ProductAuthorizationScheme::euBiocide, &A::productAuthEuBiocide},
    {ProductAuthorizationScheme::usEpa, &A::productAuthUsEpa},
    {ProductAuthorizationScheme::generic, &A::productAuthGeneric},
}};
static_assert(coversEveryValueInOrder(kProductAuthorizations));

// "PMC" and "EPA" read the same in every language; the catalogue fixes them so.
constexpr LabelTable<ProductAuthorizationScheme, 4> kProductAuthorizationsShort{{
    {ProductAuthorizationScheme::italianPmc, &A::productAuthItalianPmcShort},
    {ProductAuthorizationScheme::euBiocide, &A::productAuthEuBiocideShort},
    {ProductAuthorizationScheme::usEpa, &A::productAuthUsEpaShort},
    {ProductAuthorizationScheme::generic, &A::productAuthGenericShort},
}};
// Long and short forms each have their own check, since productAuthorizationLabel may index either
// table with the same value.
static_assert(coversEveryValueInOrder(kProductAuthorizationsShort));

// Name, address and phone borrow general keys instead of importField_ ones, so their wording is
// not private to the import.
constexpr LabelTable<ClientImportField, 12> kImportFields{{
    {ClientImportField::name, &A::signupCompanyName},
    {ClientImportField::address, &A::pdfAddress},
    {ClientImportField::city, &A::importField_city},
    {ClientImportField::province, &A::importField_province},
    {ClientImportField::coordinates, &A::importField_coordinates},
    {ClientImportField::latitude, &A::importField_latitude},
    {ClientImportField::longitude, &A::importField_longitude},
    {ClientImportField::phone, &A::commonPhone},
    {ClientImportField::contactName, &A::importField_contactName},
    {ClientImportField::contactPhone, &A::importField_contactPhone},
    {ClientImportField::notes, &A::importField_notes},
    {ClientImportField::ignore, &A::importField_ignore},
}};
static_assert(coversEveryValueInOrder(kImportFields));

// Module labels are separate from the section labels below. Tickets and compliance share a key
// with the office sections, while vehicles and attendance use different keys there and may read
// differently.
constexpr LabelTable<CompanyModule, 7> kCompanyModules{{
    {CompanyModule::campagne, &A::moduleCampaigns},
    {CompanyModule::ticket, &A::moduleTickets},
    {CompanyModule::presenze, &A::moduleAttendance},
    {CompanyModule::mezziAziendali, &A::moduleVehicles},
    {CompanyModule::schedeSicurezza, &A::moduleSafetySheets},
    {CompanyModule::compliance, &A::moduleCompliance},
    {CompanyModule::articoli, &A::moduleArticles},
}};
static_assert(coversEveryValueInOrder(kCompanyModules));

// The order follows OfficeScreenId, as the lookup needs; it cannot be rearranged here alone to
// change how sections are listed.
constexpr LabelTable<OfficeScreenId, 14> kOfficeSections{{
    {OfficeScreenId::dashboard, &A::sectionDashboard},
    {OfficeScreenId::calendario, &A::sectionCalendar},
    {OfficeScreenId::approvazioni, &A::sectionApprovals},
    {OfficeScreenId::rapportiIntervento, &A::sectionInterventionReports},
    {OfficeScreenId::articoli, &A::sectionArticles},
    {OfficeScreenId::tecnici, &A::sectionTechnicians},
    {OfficeScreenId::clienti, &A::sectionClients},
    {OfficeScreenId::ticket, &A::moduleTickets},
    {OfficeScreenId::presenze, &A::sectionAttendanceManagement},
    {OfficeScreenId::campagne, &A::tourClientCampagneTitle},
    {OfficeScreenId::schedeSicurezza, &A::sectionSafetyDataSheets},
    {OfficeScreenId::mezziAziendali, &A::sectionVehicles},
    {OfficeScreenId::compliance, &A::moduleCompliance},
    {OfficeScreenId::impostazioni, &A::tourClientImpostazioniTitle},
}};
static_assert(coversEveryValueInOrder(kOfficeSections));

// Calendar, campaigns, compliance and settings use the same keys as the office table; attendance
// has a different one, so the two shells can name it differently.
constexpr LabelTable<TechnicianScreenId, 8> kTechnicianSections{{
    {TechnicianScreenId::oggi, &A::sectionToday},
    {TechnicianScreenId::calendario, &A::sectionCalendar},
    {TechnicianScreenId::rapporti, &A::sectionReports},
    {TechnicianScreenId::campagne, &A::tourClientCampagneTitle},
    {TechnicianScreenId::sicurezza, &A::sectionSafety},
    {TechnicianScreenId::compliance, &A::moduleCompliance},
    {TechnicianScreenId::presenze, &A::attendanceTitle},
    {TechnicianScreenId::impostazioni, &A::tourClientImpostazioniTitle},
}};
static_assert(coversEveryValueInOrder(kTechnicianSections));

} // namespace

QString activityTypeLabel(const AppLocalizations &texts, TechnicianActivityType type)
{
    return labelOf(texts, kActivityTypes, type);
}

QString approvalStatusLabel(const AppLocalizations &texts, ReportApprovalStatus status)
{
    return labelOf(texts, kApprovalStatuses, status);
}

QString trackingStatusLabel(const AppLocalizations &texts, CampaignTrackingStatus status)
{
    return labelOf(texts, kTrackingStatuses, status);
}

QString stationAnomalyLabel(const AppLocalizations &texts, StationAnomaly anomaly)
{
    return labelOf(texts, kStationAnomalies, anomaly);
}

QString ticketStatusLabel(const AppLocalizations &texts, TicketStatus status)
{
    return labelOf(texts, kTicketStatuses, status);
}

QString ticketSenderLabel(const AppLocalizations &texts, TicketMessageSender sender)
{
    return labelOf(texts, kTicketSenders, sender);
}

QString movementDirectionLabel(const AppLocalizations &texts, WarehouseMovementDirection direction)
{
    return labelOf(texts, kMovementDirections, direction);
}

QString productAuthorizationLabel(const AppLocalizations &texts, ProductAuthorizationScheme scheme,
                                  bool shortForm)
{
    // Both tables have the same type, so the conditional yields a reference to one of them without
    // a copy. A table of another size would not compile here.
    return labelOf(texts, shortForm ? kProductAuthorizationsShort : kProductAuthorizations, scheme);
}

QString importFieldLabel(const AppLocalizations &texts, ClientImportField field)
{
    return labelOf(texts, kImportFields, field);
}

QString companyModuleLabel(const AppLocalizations &texts, CompanyModule module)
{
    return labelOf(texts, kCompanyModules, module);
}

QString officeSectionLabel(const AppLocalizations &texts, OfficeScreenId section)
{
    return labelOf(texts, kOfficeSections, section);
}

QString technicianSectionLabel(const AppLocalizations &texts, TechnicianScreenId section)
{
    return labelOf(texts, kTechnicianSections, section);
}

// Translates a stored reason by trying known forms in a fixed order: custom activity, manual load
// or discharge, then for each activity type its exact reason and its station prefix. The first
// match wins. Only the recognised part is replaced; the free text after a prefix is kept as it was
// stored.
QString warehouseReasonLabel(const AppLocalizations &texts, const QString &reason)
{
    const QString customActivity = CustomActivityReason::prefix();
    if (reason.startsWith(customActivity)) {
        // What follows the prefix is the user's own activity name, so it goes into the sentence
        // untranslated.
        return texts.warehouseReasonActivity(reason.mid(customActivity.size()));
    }
    // These literals are matched against stored data and must stay as they are in every language;
    // only the output is translated. "Carico: 20 kg" becomes the movementLoad text, ": " and "20
    // kg".
    const std::pair<QString, TextKey> manual[] = {
        {QStringLiteral("Carico: "), &A::movementLoad},
        {QStringLiteral("Scarico: "), &A::movementDischarge},
    };
    for (const auto &[prefix, key] : manual) {
        if (reason.startsWith(prefix)) {
            return (texts.*key)() + QStringLiteral(": ") + reason.mid(prefix.size());
        }
    }
    for (TechnicianActivityType type : enumValues<TechnicianActivityType>()) {
        // Compares the whole text, because this form carries nothing after the activity; the
        // station form below has a remainder and is matched by prefix.
        if (reason == TechnicianActivityTypeX::activityReason(type)) {
            return texts.warehouseReasonActivity(activityTypeLabel(texts, type));
        }
        const QString prefix = TechnicianActivityTypeX::stationReasonPrefix(type);
        if (reason.startsWith(prefix)) {
            return activityTypeLabel(texts, type) + QStringLiteral(": ") + reason.mid(prefix.size());
        }
    }
    // A reason in no known form, an empty one included, is shown exactly as stored.
    return reason;
}
