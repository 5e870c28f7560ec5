#pragma once

// The printing part of the PDF module's boundary (see platform/pdf_reader.h): the module shows the
// print dialog and paints the pages; the program keeps the preferences and the log.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

class QPrinter;

// What the module is asked to print.
struct PdfPrintJob {
    QByteArray document;
    QString title;
    // Asked once the document is found readable: the printer to preselect, if the user chose one
    // before. It must not throw.
    std::function<std::optional<QString>()> lastPrinter;
};

enum class PdfPrintOutcome {
    // The bytes are no readable PDF; no dialog was shown.
    unreadable,
    // The user closed the dialog without printing.
    cancelled,
    // The printer could not be painted on.
    notPainted,
    printed,
};

struct PdfPrintResult {
    PdfPrintOutcome outcome = PdfPrintOutcome::unreadable;
    // The printer the pages went to; empty when they went to a file or were not printed.
    QString printer;
};

// Shows the pages (`paint` draws them onto a printer) and prints them to the printer the user picks;
// true when they were printed. It must not throw.
using PdfPrintDialog = std::function<bool(QPrinter &printer, const std::function<void(QPrinter *)> &paint)>;

// Prints `job` through `dialog`, or through the print preview above the active window when `dialog`
// is null. Every page is printed in its own size and orientation, without margins.
using PrintPdf = PdfPrintResult(const PdfPrintJob &job, const PdfPrintDialog *dialog);
inline constexpr char printPdfSymbol[] = "morvantisPrintPdf";
