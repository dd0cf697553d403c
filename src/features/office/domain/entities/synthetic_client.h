// The client of an intervention whose client row is not on this device (its
// client was deleted, or it never had one): a Client made from the copy of
// the client that the intervention took when it was scheduled. It is never
// stored; the archive and the report document use it in place of the row.
#pragma once

#include "core/database/tables/database_tables.h"

// id -1; the intervention's company, client name, street address, contact
// and QR flag; a notice of 24 hours; created when the intervention was.
// Everything else is empty: no city, province, coordinates, phone, login,
// notes or language.
Client _syntheticClientFromIntervention(const Intervention &intervention);
