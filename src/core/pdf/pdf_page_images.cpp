// Drawing a PDF's pages for the screen.
#include "core/pdf/pdf_page_images.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>

// Turns PDF bytes into one opaque image per page and answers the page views' reads of that list. A
// single unreadable page fails the whole result, so a returned list has no missing pages and its
// indexes match page numbers from zero.
std::optional<QList<QImage>> renderPdfPages(const QByteArray &pdf, int width)
{
    QByteArray data = pdf;
    // The buffer reads from this copy without owning it, and the document reads from the buffer,
    // so both are declared before the document and outlive it.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
        return std::nullopt;
    }
    QList<QImage> pages;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (points.width() <= 0 || points.height() <= 0) {
            return std::nullopt;
        }
        // The height follows the page's own shape: 595.28 x 841.89 points at width 1000 gives
        // 1414.
        const QSize size(width, qRound(width * points.height() / points.width()));
        const QImage drawn = document.render(page, size);
        if (drawn.isNull()) {
            return std::nullopt;
        }
        // The page's own background is transparent: lay it on paper white.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(0, 0, drawn);
        painter.end();
        pages.append(image);
    }
    return pages;
}

QImage pdfPageImage(const QList<QImage> &pages, int index)
{
    return index >= 0 && index < pages.size() ? pages.at(index) : QImage();
}

qreal pdfPageAspect(const QList<QImage> &pages, int index)
{
    const QImage image = pdfPageImage(pages, index);
    return image.isNull() || image.width() == 0 ? 297.0 / 210.0 : qreal(image.height()) / image.width();
}
