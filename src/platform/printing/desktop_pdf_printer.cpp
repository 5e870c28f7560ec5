#include "platform/printing/desktop_pdf_printer.h"

#include <algorithm>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/local_cache.h"
#include "core/logging/logger.h"

namespace {

// Pages are rendered as pictures; a printer's resolution beyond this only costs memory (an A4 page at
// 1200 dpi would be more than half a gigabyte).
constexpr double renderDpi = 300.0;

QPageLayout pdfPageLayout(const QSizeF &points)
{
    // A custom page size is given upright; the orientation turns it.
    const QSizeF upright(std::min(points.width(), points.height()), std::max(points.width(), points.height()));
    const QPageLayout::Orientation orientation =
        points.width() > points.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(upright, QPageSize::Point, QString(), QPageSize::ExactMatch), orientation,
                       QMarginsF());
}

bool bringPdfPageLayout(QPrinter &printer, const QSizeF &points)
{
    printer.setFullPage(true);
    return printer.setPageLayout(pdfPageLayout(points));
}

bool showPrintPreview(QPrinter &printer, const std::function<void(QPrinter *)> &paint)
{
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("printPreviewDialog"));
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool paintPdfPages(QPdfDocument &document, QPrinter &printer)
{
    const int pages = document.pageCount();
    if (pages < 1)
        return false;
    bringPdfPageLayout(printer, document.pagePointSize(0));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = 0; page < pages; ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (page > 0) {
            // A new layout applies from the next page on.
            bringPdfPageLayout(printer, points);
            printer.newPage();
        }
        const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
        const double dpi = std::min(renderDpi, double(printer.resolution()));
        const QSize pixels = (points * dpi / 72.0).toSize().expandedTo(QSize(1, 1));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter imagePainter(&image);
        imagePainter.drawImage(0, 0, document.render(page, pixels));
        imagePainter.end();
        painter.drawImage(target, image);
    }
    return painter.end();
}

DesktopPdfPrinter::DesktopPdfPrinter(Dialog dialog)
    : m_dialog(dialog ? std::move(dialog) : Dialog(&showPrintPreview))
{
}

void DesktopPdfPrinter::printPdf(const QByteArray &document, const QString &title)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() == QPdfDocument::Status::Loading) {
        QEventLoop loading;
        QObject::connect(&pdf, &QPdfDocument::statusChanged, &loading, [&loading, &pdf] {
            if (pdf.status() != QPdfDocument::Status::Loading)
                loading.quit();
        });
        loading.exec();
    }
    if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() < 1) {
        logger().error(QStringLiteral("Fehler beim Drucken: das Dokument ist kein lesbares PDF"), title);
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    bringPdfPageLayout(printer, pdf.pagePointSize(0));
    try {
        const std::optional<QString> last = readStoredText(lastPrinterKey);
        if (last && QPrinterInfo::availablePrinterNames().contains(*last))
            printer.setPrinterName(*last);
    } catch (const PreferenceError &error) {
        logger().warning(QStringLiteral("Der zuletzt verwendete Drucker konnte nicht gelesen werden"),
                         QString::fromUtf8(error.what()));
    }

    bool painted = true;
    const bool printed = m_dialog(printer, [&pdf, &painted](QPrinter *target) {
        if (!paintPdfPages(pdf, *target))
            painted = false;
    });
    if (!printed)
        return;
    if (!painted) {
        logger().error(QStringLiteral("Fehler beim Drucken: der Drucker nimmt das Dokument nicht an"), title);
        return;
    }
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty()) {
        try {
            writeStoredText(lastPrinterKey, printer.printerName());
        } catch (const PreferenceError &error) {
            logger().warning(QStringLiteral("Der verwendete Drucker konnte nicht gespeichert werden"),
                             QString::fromUtf8(error.what()));
        }
    }
}
