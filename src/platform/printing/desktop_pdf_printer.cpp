/*
 * Hands a PDF to the module's print function and turns the outcome into a log entry, an exception
 * or a remembered printer. The module asks for the last printer through a callback, so preferences
 * are read and written on this side only.
 */
#include "platform/printing/desktop_pdf_printer.h"

#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/modules/module_loader.h"
#include "platform/pdf_reader.h"

namespace {

// The job's callback must not throw, so an unreadable preference becomes a warning and printing
// goes on with no printer preselected.
std::optional<QString> lastUsedPrinter()
{
    try {
        return readStoredText(DesktopPdfPrinter::lastPrinterKey);
    } catch (const PreferenceError &error) {
        logger().warning(QStringLiteral("Der zuletzt verwendete Drucker konnte nicht gelesen werden"),
                         QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

DesktopPdfPrinter::DesktopPdfPrinter(Dialog dialog)
    : m_dialog(std::move(dialog))
{
}

void DesktopPdfPrinter::printPdf(const QByteArray &document, const QString &title)
{
    PrintPdf *print = moduleFunction<PrintPdf>(pdfModuleName, printPdfSymbol);
    // An empty std::function tests false, and the null pointer passed then selects the module's
    // own preview.
    const PdfPrintResult result =
        print(PdfPrintJob{.document = document, .title = title, .lastPrinter = &lastUsedPrinter},
              m_dialog ? &m_dialog : nullptr);
    switch (result.outcome) {
    case PdfPrintOutcome::unreadable:
        logger().error(QStringLiteral("Fehler beim Drucken: das Dokument ist kein lesbares PDF"), title);
        throw PrintError::unreadableDocument();
    case PdfPrintOutcome::cancelled:
        return;
    case PdfPrintOutcome::notPainted:
        logger().error(QStringLiteral("Fehler beim Drucken: der Drucker nimmt das Dokument nicht an"), title);
        throw PrintError::refusedByPrinter();
    case PdfPrintOutcome::printed:
        break;
    }
    // After printing to a file the name is empty; returning here keeps the printer remembered
    // earlier.
    if (result.printer.isEmpty())
        return;
    // The pages are already printed, so a failed save is only logged: an exception would report a
    // successful print as failed.
    try {
        writeStoredText(lastPrinterKey, result.printer);
    } catch (const PreferenceError &error) {
        logger().warning(QStringLiteral("Der verwendete Drucker konnte nicht gespeichert werden"),
                         QString::fromUtf8(error.what()));
    }
}
