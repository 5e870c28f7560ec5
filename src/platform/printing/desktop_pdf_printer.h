#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "core/utils/pdf_printer.h"
#include "platform/printing/pdf_print_job.h"

// Prints PDF documents (labels) through Qt Print Support, in the PDF module: a preview of the pages
// with the print dialog behind its print button. Each page is printed in its own size and orientation,
// without margins. The printer chosen last is remembered in the workstation's preferences and
// preselected next time.
class DesktopPdfPrinter : public PdfPrinter {
public:
    // Shows the pages (`paint` draws them onto a printer) and prints them to the printer the user
    // picks; true when they were printed. Tests replace the dialogs.
    using Dialog = PdfPrintDialog;

    // Without a dialog the preview window opens above the active window. Loads nothing yet: the
    // module is loaded by the first print.
    explicit DesktopPdfPrinter(Dialog dialog = {});

    // Throws ModuleUnavailable when the PDF module cannot be loaded, and PrintError for bytes that are
    // no readable PDF or pages the printer did not take; the callers show the text as they show any
    // failure to print.
    void printPdf(const QByteArray &document, const QString &title) override;

    // The preference that names the printer used last.
    static inline const QString lastPrinterKey = QStringLiteral("lastPrinter");

private:
    Dialog m_dialog;
};
