// The builder of the intervention report document that the office's
// intervention repository uses: the report PDF. Tests override it with
// builders of their own.
#pragma once

#include "core/pdf/intervention_report_input.h"
#include "core/pdf/intervention_report_pdf.h"
#include "core/providers/provider.h"

inline const Provider<InterventionReportBuilder>
    interventionReportBuilderProvider([](Ref) { return InterventionReportBuilder(&buildInterventionReportPdf); },
                                      {.name = "interventionReportBuilderProvider"});
