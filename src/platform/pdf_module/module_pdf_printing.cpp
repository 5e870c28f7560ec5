#include <algorithm>
#include <type_traits>

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>

#include "platform/pdf_module/pdf_loading.h"
#include "platform/printing/pdf_print_job.h"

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

// Qt opens its preview at the size of its toolbar: over the program's window a strip about a hundred
// pixels high, where a label is a white box of a few dozen pixels. It opens on most of the screen
// instead, and at least wide enough for the whole toolbar (narrower, its last actions, "Drucken" among
// them, hide behind an overflow button), and shows the whole page as large as that room allows.
void fitPrintPreview(QPrintPreviewDialog &dialog)
{
    QWidget *parent = dialog.parentWidget();
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QToolBar *toolbar = dialog.findChild<QToolBar *>();
    if (!screen || !toolbar)
        return;
    // A window manager's frame takes a few pixels more around it: a title bar above, a border elsewhere.
    const QMargins frame(8, 32, 8, 8);
    const QRect area = screen->availableGeometry();
    const QSize room = area.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QMargins around = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
    QSize size(room.width() * 7 / 10, room.height() * 85 / 100);
    size = size.expandedTo(dialog.sizeHint());
    size.setWidth(qMax(size.width(), toolbar->sizeHint().width() + around.left() + around.right()));
    size = size.boundedTo(room);
    dialog.resize(size);
    // Qt would centre it over its parent and push it back onto the screen without its frame, which then
    // stands over the screen's edge: it is placed here, frame and all, over the middle of the window.
    const QRect over = parent ? parent->window()->frameGeometry() : area;
    const QSize whole = size.grownBy(frame);
    const QPoint corner(
        std::clamp(over.center().x() - whole.width() / 2, area.left(), area.right() + 1 - whole.width()),
        std::clamp(over.center().y() - whole.height() / 2, area.top(), area.bottom() + 1 - whole.height()));
    dialog.move(corner);
    if (auto *pages = dialog.findChild<QPrintPreviewWidget *>())
        pages->fitInView();
}

bool showPrintPreview(QPrinter &printer, const std::function<void(QPrinter *)> &paint)
{
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("printPreviewDialog"));
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    fitPrintPreview(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Draws every page of `document` onto `printer`, from its first page on: each page is printed in its
// own size and orientation, without margins. Returns false when the printer cannot be painted on or
// did not take the pages.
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

} // namespace

extern "C" Q_DECL_EXPORT PdfPrintResult morvantisPrintPdf(const PdfPrintJob &job, const PdfPrintDialog *dialog)
{
    QBuffer buffer;
    buffer.setData(job.document);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    loadPdfDocument(pdf, buffer);
    if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() < 1)
        return {PdfPrintOutcome::unreadable, {}};

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(job.title);
    bringPdfPageLayout(printer, pdf.pagePointSize(0));
    const std::optional<QString> last = job.lastPrinter ? job.lastPrinter() : std::nullopt;
    if (last && QPrinterInfo::availablePrinterNames().contains(*last))
        printer.setPrinterName(*last);

    // The preview paints onto its own pages first; the last painting is the one onto the printer.
    bool painted = true;
    const std::function<void(QPrinter *)> paint = [&pdf, &painted](QPrinter *target) {
        painted = paintPdfPages(pdf, *target) && target->printerState() != QPrinter::Error;
    };
    const bool printed = dialog && *dialog ? (*dialog)(printer, paint) : showPrintPreview(printer, paint);
    if (!printed)
        return {PdfPrintOutcome::cancelled, {}};
    if (!painted)
        return {PdfPrintOutcome::notPainted, {}};
    const bool toPrinter = printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
    return {PdfPrintOutcome::printed, toPrinter ? printer.printerName() : QString()};
}
static_assert(std::is_same_v<decltype(morvantisPrintPdf), PrintPdf>);
