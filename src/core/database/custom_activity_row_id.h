// Row id of the intervention_custom_activities row of one custom activity type
// within one intervention. Every device derives the same id for the same pair,
// so rows created independently on two devices meet under one cloud row.
#pragma once

#include <QtGlobal>

qint64 customActivityRowId(qint64 interventionId, qint64 customActivityTypeId);
