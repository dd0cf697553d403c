// The providers of the client side: one stream family per watch (over the
// read-only repository of core/client_interventions/), the client row by id
// and whether a company is suspended. Family arguments are compared by
// value: one member per id or code. Nothing here disposes itself: once read,
// a provider (and each family member) lives as long as the container.
#pragma once

#include "core/client_interventions/client_intervention_providers.h"
#include "core/company_lists/company_list_providers.h"
#include "core/database/app_database_provider.h"
#include "core/providers/providers.h"
#include "core/tenant/company_license_by_code_provider.h"

#include <memory>
#include <optional>

// The client's interventions, latest first.
inline const StreamProviderFamily<QList<Intervention>, qint64> clientInterventionsProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(clientInterventionRepositoryProvider)->watchForClient(clientId);
    },
    {.name = "clientInterventionsProvider"});

// The intervention's activities by id.
inline const StreamProviderFamily<QList<InterventionActivity>, qint64> clientInterventionActivitiesProvider(
    [](Ref ref, const qint64 &interventionId) {
        return ref.watch(clientInterventionRepositoryProvider)->watchActivities(interventionId);
    },
    {.name = "clientInterventionActivitiesProvider"});

// True only while the company's registry row has a deletion scheduled; false
// while the row loads, without a row, and without a date (a failure keeps
// the last row read).
inline const ProviderFamily<bool, QString> isTenantSuspendedProvider(
    [](Ref ref, const QString &companyCode) {
        const AsyncValue<std::optional<CompanyLicense>> row = ref.watch(companyLicenseByCodeProvider(companyCode));
        return row.hasValue() && row.value() && row.value()->deletionScheduledFor.has_value();
    },
    {.name = "isTenantSuspendedProvider"});
