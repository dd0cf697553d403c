// The read-only state of the signed-in company: an office or technician
// session whose company row in company_licenses has a deletion scheduled.
// Computing it also sets the tenant write guard's read-only flag, which
// nothing else writes; the root view watches it from its first build on, so
// the flag is set before any screen can write.
//
// Not the company lifecycle itself (scheduling or cancelling a deletion):
// this only follows the registry row on the device.
#pragma once

#include "core/database/app_database.h"
#include "core/providers/providers.h"

#include <QDateTime>

#include <optional>

// The registry row of the signed-in company, followed through every write to
// company_licenses; none without a session or while the device has no row.
extern const StreamProvider<std::optional<CompanyLicense>> signedInCompanyRowProvider;

// True for an office or technician session whose company row has a deletion
// scheduled; false without a session, for the operator and for a client.
extern const Provider<bool> tenantReadOnlyProvider;

// The scheduled deletion of the signed-in company, whatever the role; none
// without a session, while the row has not arrived, or when none is
// scheduled.
extern const Provider<std::optional<QDateTime>> tenantDeletionScheduledProvider;

// The scheduled deletion date while the company is read-only, else none (the
// deletion banner shows it).
extern const Provider<std::optional<QDateTime>> tenantDeletionDateProvider;
