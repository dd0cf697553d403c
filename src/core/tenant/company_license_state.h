// Readings of a company's registry row that several parts of the program
// share, so each rule lives once.
#pragma once

#include "core/database/tables/database_tables.h"

struct CompanyLicenseState {
    // A deletion of the company is scheduled: its office and technician
    // devices only read until the date.
    static bool isReadOnly(const CompanyLicense &row) { return row.deletionScheduledFor.has_value(); }
};
