#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "core/utils/pdf_printer.h"

class QPrinter;
class QPdfDocument;
class QWidget;

// Draws every page of `document` onto `printer`, from its first page on: each page is printed in its
// own size and orientation, without margins. Returns false (and writes nothing) when the printer
// cannot be painted on.
bool paintPdfPages(QPdfDocument &document, QPrinter &printer);

// Prints PDF documents (labels) through Qt Print Support: a preview of the pages with the print
// dialog behind its print button. The printer chosen last is remembered in the workstation's
// preferences and preselected next time.
class DesktopPdfPrinter : public PdfPrinter {
public:
    // Shows the pages (`paint` draws them onto a printer) and prints them to the printer the user
    // picks; true when they were printed. Tests replace the dialogs.
    using Dialog = std::function<bool(QPrinter &printer, const std::function<void(QPrinter *)> &paint)>;

    // Without a dialog the preview window opens above the active window.
    explicit DesktopPdfPrinter(Dialog dialog = {});

    void printPdf(const QByteArray &document, const QString &title) override;

    // The preference that names the printer used last.
    static inline const QString lastPrinterKey = QStringLiteral("lastPrinter");

private:
    Dialog m_dialog;
};
