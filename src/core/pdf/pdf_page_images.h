// A PDF shown on the screen as one image per page: the pages drawn on paper
// white at a given width (on a worker, since it parses the document), and the
// reads of a page's image and shape that the page views bind to.
//
// Not here: writing PDFs (pdf_layout.h) and printing them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

// The pages of a PDF as images `width` pixels wide; none when the bytes are
// no readable PDF or a page cannot be drawn. Slow: call it off the UI thread.
std::optional<QList<QImage>> renderPdfPages(const QByteArray &pdf, int width);

// The page's image; null outside the list.
QImage pdfPageImage(const QList<QImage> &pages, int index);
// The page's height over its width; an A4 sheet's outside the list.
qreal pdfPageAspect(const QList<QImage> &pages, int index);
