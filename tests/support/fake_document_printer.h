// A DocumentPrinter for tests: "prints" each document to a PDF file printer
// (the next prepared file path; a cancel when none is left), through the
// same page painting as the desktop printer, records the document names,
// and installs itself as the process-wide printer for its lifetime.
#pragma once

#include "platform/document_printer.h"

#include <QList>
#include <QPrinter>
#include <QStringList>

class FakeDocumentPrinter final : public DocumentPrinter {
public:
    FakeDocumentPrinter() { DocumentPrinter::setInstance(this); }
    ~FakeDocumentPrinter() override { DocumentPrinter::setInstance(nullptr); }

    // Where the next documents are printed; an empty path cancels.
    QStringList outputFiles;
    QStringList documentNames;

    QCoro::Task<bool> printPdf(QByteArray pdf, QString documentName) override
    {
        documentNames.append(documentName);
        const QString output = outputFiles.isEmpty() ? QString() : outputFiles.takeFirst();
        if (output.isEmpty()) {
            co_return false;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setDocName(documentName);
        printer.setPageSize(QPageSize(QPageSize::A4));
        DocumentPrinter::printPages(pdf, printer);
        co_return true;
    }
};
