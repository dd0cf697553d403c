// The process-wide document printer, painting a PDF's pages on a printer,
// and the desktop printer over the toolkit's print dialog.
#include "platform/document_printer.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <memory>

namespace {

DocumentPrinter *g_printer = nullptr;

// The most dots per inch a page is rendered at for a printer: enough for
// text and badges, small enough to keep a page's image in memory.
constexpr int kMaxPrintDpi = 300;

} // namespace

DocumentPrinter &DocumentPrinter::instance()
{
    if (g_printer) {
        return *g_printer;
    }
    static DesktopDocumentPrinter desktop;
    return desktop;
}

void DocumentPrinter::setInstance(DocumentPrinter *printer)
{
    g_printer = printer;
}

void DocumentPrinter::printPages(const QByteArray &pdf, QPrinter &printer)
{
    QByteArray data = pdf;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
        throw DocumentPrintError("the document cannot be read");
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw DocumentPrintError("the printer cannot be painted on");
    }
    const int dpi = std::min(printer.resolution(), kMaxPrintDpi);
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            throw DocumentPrintError("the printer refused a new page");
        }
        // Page sizes are in points (1/72 inch).
        const QSizeF points = document.pagePointSize(page);
        const QSize pixels((points * dpi / 72.0).toSize());
        const QImage image = document.render(page, pixels);
        const QRect area = painter.viewport();
        QSize target = pixels.scaled(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(area.x() + (area.width() - target.width()) / 2, area.y()), target), image);
    }
    painter.end();
}

QCoro::Task<bool> DesktopDocumentPrinter::printPdf(QByteArray pdf, QString documentName)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        throw DocumentPrintError("printing needs the widgets application");
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    printer->setPageSize(QPageSize(QPageSize::A4));
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (result != QDialog::Accepted) {
        co_return false;
    }
    printPages(pdf, *printer);
    co_return true;
}
