// The localised label of each enumeration value, of the shell sections and of
// a stored warehouse-movement reason. Each label function reads one table
// from value to catalogue key (labels.cpp); the texts belong to the catalogue.
#pragma once

#include "core/database/tables/enums.h"
#include "core/i18n/label_enums.h"

#include <QString>

class AppLocalizations;

QString activityTypeLabel(const AppLocalizations &texts, TechnicianActivityType type);
QString approvalStatusLabel(const AppLocalizations &texts, ReportApprovalStatus status);
QString trackingStatusLabel(const AppLocalizations &texts, CampaignTrackingStatus status);
QString stationAnomalyLabel(const AppLocalizations &texts, StationAnomaly anomaly);
QString ticketStatusLabel(const AppLocalizations &texts, TicketStatus status);
QString ticketSenderLabel(const AppLocalizations &texts, TicketMessageSender sender);
QString movementDirectionLabel(const AppLocalizations &texts, WarehouseMovementDirection direction);
// With shortForm, the abbreviation shown beside a product's number ("PMC",
// "EPA" in every language).
QString productAuthorizationLabel(const AppLocalizations &texts, ProductAuthorizationScheme scheme,
                                  bool shortForm = false);
QString importFieldLabel(const AppLocalizations &texts, ClientImportField field);
QString companyModuleLabel(const AppLocalizations &texts, CompanyModule module);
QString officeSectionLabel(const AppLocalizations &texts, OfficeScreenId section);
QString technicianSectionLabel(const AppLocalizations &texts, TechnicianScreenId section);

// The label of a reason stored on a warehouse movement, in Italian by the
// field work and the warehouse screens ("Carico: <note>", "<activity>:
// <station>", "Attività personalizzata: <name>", ...); a reason in no known
// form is returned unchanged. The reason texts of interventions are built by
// the field work (features/technician/domain/entities).
QString warehouseReasonLabel(const AppLocalizations &texts, const QString &reason);
