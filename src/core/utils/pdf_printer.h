#pragma once

#include <QByteArray>
#include <QString>

// Hands a PDF document to the system's print dialog. State holders get it injected so that printing
// stays out of the layers below the widgets; tests record the documents.
class PdfPrinter {
public:
    virtual ~PdfPrinter() = default;

    // `document` holds the bytes of a PDF; `title` names the print job.
    virtual void printPdf(const QByteArray &document, const QString &title) = 0;
};
