#include <algorithm>
#include <type_traits>

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeView>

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

// A window manager's frame takes a few pixels more around a dialog: a title bar above, a border elsewhere.
const QMargins printWindowFrame(8, 32, 8, 8);

QScreen *printScreenOf(const QWidget &dialog)
{
    const QWidget *parent = dialog.parentWidget();
    return parent ? parent->screen() : QGuiApplication::primaryScreen();
}

// What of the screen a dialog may take, frame excluded.
QSize printRoom(const QScreen &screen)
{
    return screen.availableGeometry().size() - QSize(printWindowFrame.left() + printWindowFrame.right(),
                                                     printWindowFrame.top() + printWindowFrame.bottom());
}

// Resizes `dialog` to `size`, within the screen's room, and places it, frame and all, over the middle of
// its parent's window and inside the screen. Qt would centre it over its parent and push it back onto the
// screen without its frame, which then stands over the screen's edge.
void placeOnScreen(QWidget &dialog, QSize size, const QScreen &screen)
{
    const QRect area = screen.availableGeometry();
    size = size.boundedTo(printRoom(screen));
    dialog.resize(size);
    const QWidget *parent = dialog.parentWidget();
    const QRect over = parent ? parent->window()->frameGeometry() : area;
    const QSize whole = size.grownBy(printWindowFrame);
    const QPoint corner(
        std::clamp(over.center().x() - whole.width() / 2, area.left(), area.right() + 1 - whole.width()),
        std::clamp(over.center().y() - whole.height() / 2, area.top(), area.bottom() + 1 - whole.height()));
    dialog.move(corner);
}

// Qt opens its preview at the size of its toolbar: over the program's window a strip about a hundred
// pixels high, where a label is a white box of a few dozen pixels. It opens on most of the screen
// instead, and at least wide enough for the whole toolbar (narrower, its last actions, "Drucken" among
// them, hide behind an overflow button), and shows the whole page as large as that room allows.
void fitPrintPreview(QPrintPreviewDialog &dialog)
{
    QScreen *screen = printScreenOf(dialog);
    const QToolBar *toolbar = dialog.findChild<QToolBar *>();
    if (!screen || !toolbar)
        return;
    const QSize room = printRoom(*screen);
    const QMargins around = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
    QSize size(room.width() * 7 / 10, room.height() * 85 / 100);
    size = size.expandedTo(dialog.sizeHint());
    size.setWidth(qMax(size.width(), toolbar->sizeHint().width() + around.left() + around.right()));
    placeOnScreen(dialog, size, *screen);
    if (auto *pages = dialog.findChild<QPrintPreviewWidget *>())
        pages->fitInView();
}

// Whether `dialog` is one that printing opened from the preview or the print dialog: the print dialog,
// its printer's properties, the file dialog of "In Datei drucken", the page setup.
bool opensFromPrinting(const QWidget &dialog)
{
    for (const QWidget *parent = dialog.parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QPrintDialog *>(parent) || qobject_cast<const QPrintPreviewDialog *>(parent))
            return true;
    }
    return false;
}

// Lets the tallest part of `dialog` other than its buttons scroll, so that the dialog needs less than
// `room`: its buttons then stay on screen. Once per dialog; a dialog that fits stays as Qt built it.
void scrollWhatDoesNotFit(QDialog &dialog, const QSize &room)
{
    auto *layout = qobject_cast<QBoxLayout *>(dialog.layout());
    if (!layout || dialog.findChild<QScrollArea *>(QStringLiteral("printDialogScroll"), Qt::FindDirectChildrenOnly) ||
        room.boundedTo(dialog.minimumSizeHint()) == dialog.minimumSizeHint())
        return;
    QWidget *tallest = nullptr;
    for (int index = 0; index < layout->count(); ++index) {
        QWidget *part = layout->itemAt(index)->widget();
        if (part && !qobject_cast<QDialogButtonBox *>(part) &&
            (!tallest || part->minimumSizeHint().height() > tallest->minimumSizeHint().height()))
            tallest = part;
    }
    if (!tallest)
        return;
    const int index = layout->indexOf(tallest);
    auto *scroll = new QScrollArea(&dialog);
    scroll->setObjectName(QStringLiteral("printDialogScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    layout->insertWidget(index, scroll, 1);
    scroll->setWidget(tallest); // takes it out of the dialog's layout
    scroll->setMinimumWidth(qMin(tallest->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width(),
                                 room.width() - 2 * layout->contentsMargins().left()));
    layout->activate();
}

// Qt's own dialogs that printing opens come at the size Qt gives them, whatever the screen: its file
// dialog at 640 × 480 with its columns cut and over the print dialog's buttons, the printer's properties
// taller than a screen of 600 with its buttons below it. While a document is printed, each opens
// within the screen: the file dialog on most of it with its type and date columns whole, another dialog
// as Qt sized it, or with its tallest part scrolling where it would not fit.
class PrintDialogsOnScreen : public QObject {
public:
    PrintDialogsOnScreen() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show comes before the window is mapped: the size and place given here are the ones it opens at.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow() || !opensFromPrinting(*dialog))
            return false;
        QScreen *screen = printScreenOf(*dialog);
        if (!screen)
            return false;
        QSize size = dialog->size();
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            if (auto *view = files->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                for (int column = 1; column < view->header()->count(); ++column)
                    view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
            }
            const QSize room = printRoom(*screen);
            size = QSize(room.width() * 7 / 10, room.height() * 7 / 10).expandedTo(dialog->sizeHint());
        } else {
            scrollWhatDoesNotFit(*dialog, printRoom(*screen));
        }
        placeOnScreen(*dialog, size, *screen);
        return false;
    }
};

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

    const PrintDialogsOnScreen onScreen;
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
