// The intervention report: one A4 PDF in the client's language with the
// company's letterhead, the facts of the intervention, every activity with
// its stations and products, the technician's notes, both signatures and, on
// every page, a footer with the certification badges and the page number.
// Built from rows the caller gathered; reads no table.
#pragma once

#include "core/pdf/intervention_report_input.h"
#include "core/pdf/pdf_fonts.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class InterventionReportPdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Waits for the shared fonts, then lays out and paints the report on a
// worker; "generated on" is the Clock's date when the call is made. Fails
// with PdfFontsError when the fonts cannot be loaded, with
// InterventionReportPdfError when the document cannot be written. Images
// that are missing or cannot be decoded count as absent.
QCoro::Task<QByteArray> buildInterventionReportPdf(InterventionReportInput input);
