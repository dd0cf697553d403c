// Printing a PDF document the program made: the system's print dialog, then
// every page of the document on the chosen printer. Tests replace the
// process-wide printer with a fake (tests/support/fake_document_printer.h).
#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

class QPrinter;

// The document could not be read or printed.
class DocumentPrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;

    // Asks where to print (the print job is named `documentName`) and prints
    // every page; false when the user cancels. Fails with DocumentPrintError.
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString documentName) = 0;

    // The process-wide printer: the desktop one unless a test replaced it.
    static DocumentPrinter &instance();
    // Replaces the process-wide printer (nullptr restores the desktop one).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(DocumentPrinter *printer);

    // Paints each page of the PDF on its own page of the printer, scaled to
    // fit the printable area with its proportions kept, at no more than
    // 300 dots per inch. Fails with DocumentPrintError when the PDF cannot
    // be read or the printer cannot be painted on. For the UI thread (the
    // printer is the caller's).
    static void printPages(const QByteArray &pdf, QPrinter &printer);
};

// The desktop printer: the system's print dialog of the toolkit (the
// program runs as a widgets application for it).
class DesktopDocumentPrinter final : public DocumentPrinter {
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString documentName) override;
};
