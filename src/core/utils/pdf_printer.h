#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QString>

// A document that was not printed although the user asked for it: no readable PDF, or a printer that
// did not take the job. The text is German and meant for the worker, who otherwise would wait at the
// printer for a label that never comes.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    static PrintError unreadableDocument();
    static PrintError refusedByPrinter();
};

// Hands a PDF document to the system's print dialog. State holders get it injected so that printing
// stays out of the layers below the widgets; tests record the documents.
class PdfPrinter {
public:
    virtual ~PdfPrinter() = default;

    // `document` holds the bytes of a PDF; `title` names the print job. Returns once the pages went to
    // the printer or the user closed the dialog without printing; throws PrintError when the document
    // cannot be printed.
    virtual void printPdf(const QByteArray &document, const QString &title) = 0;
};

// Prints the PDF saved at `path` (a downloaded label) through `printer`. Throws FileError when the
// file cannot be read or holds no PDF, and whatever the printer throws.
void printSavedPdf(PdfPrinter &printer, const QString &path, const QString &title);
