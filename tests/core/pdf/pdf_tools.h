// Reading a PDF back with the poppler command-line tools (poppler-utils): its
// text in reading order, pages, fonts and images.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/pdf/intervention_report_input.h"

// Builds the report, waiting on the event loop.
QByteArray buildReport(InterventionReportInput input);

namespace pdftools {

// The tool's standard output for the document (written to a temporary file
// and passed after `arguments`); a failed run fails the calling test.
QString run(const QString &tool, const QStringList &arguments, const QByteArray &pdf,
            const QStringList &trailing = {});

// The text of each page, in reading order (pdftotext).
QStringList pageTexts(const QByteArray &pdf);
// All pages' text joined.
QString text(const QByteArray &pdf);
// All text in the order it is drawn (pdftotext -raw).
QString drawnText(const QByteArray &pdf);

// pdfinfo's "Page size" and "Pages" lines.
QString pageSize(const QByteArray &pdf);
int pageCount(const QByteArray &pdf);

struct Font {
    QString name; // with its subset tag, "ABCDEF+NotoSans-Regular"
    bool embedded = false;
    bool subset = false;
};
QList<Font> fonts(const QByteArray &pdf);

struct Image {
    int page = 0;
    int width = 0;
    int height = 0;
};
// Every image drawn, page by page (pdfimages -list).
QList<Image> images(const QByteArray &pdf);

// Whether the cross-reference table has entries and each points at its
// object ("<n> 0 obj"), as a reader that does not repair files needs.
bool crossReferencesHold(const QByteArray &pdf);

// Keeps the document in the build tree ("report_pdf_pages/<name>.pdf") to be
// looked at; the path without ".pdf".
QString keep(const QByteArray &pdf, const QString &name);

// Renders one page to a PNG of the given resolution; returns its path.
QString renderPage(const QByteArray &pdf, int page, int dpi, const QString &outputBase);

} // namespace pdftools
