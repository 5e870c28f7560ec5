// Printing a PDF through the print dialog: what reaches the printer has the document's pages in their
// own sizes and orientations, and a cancelled dialog prints nothing.

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "core/local_cache.h"
#include "core/modules/module_loader.h"
#include "platform/pdf_reader.h"
#include "platform/printing/desktop_pdf_printer.h"
#include "support/test_main.h"

namespace {

// A 62 x 29 mm landscape label followed by an upright A6 page, each with a black bar.
QByteArray labelAndSheetPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(29, 62), QPageSize::Millimeter), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    painter.fillRect(QRectF(0, 0, 80, 20), Qt::black);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF()));
    writer.newPage();
    painter.fillRect(QRectF(0, 0, 80, 20), Qt::black);
    painter.end();
    return bytes;
}

bool sameSize(const QSizeF &a, const QSizeF &b)
{
    return std::abs(a.width() - b.width()) < 1.0 && std::abs(a.height() - b.height()) < 1.0;
}

} // namespace

class DesktopPdfPrinterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        setPreferenceStorePath(m_dir.filePath(QStringLiteral("preferences.ini")));
    }
    void cleanup() { setPreferenceStorePath(QString()); }

    // The program makes its printer at start; Qt Print Support waits for the first print.
    void onlyPrintingLoadsThePdfModule()
    {
        if (isModuleLoaded(pdfModuleName))
            QSKIP("an earlier test of this process loaded the PDF module");
        DesktopPdfPrinter printer;
        QVERIFY(!isModuleLoaded(pdfModuleName));
        QVERIFY_THROWS_EXCEPTION(PrintError, printer.printPdf(QByteArray("kein PDF"), QStringLiteral("Etikett")));
        QVERIFY(isModuleLoaded(pdfModuleName));
    }

    void thePrinterGetsEveryPageInItsOwnSize()
    {
        const QByteArray label = labelAndSheetPdf();
        QBuffer source;
        source.setData(label);
        source.open(QIODevice::ReadOnly);
        QPdfDocument expected;
        expected.load(&source);
        QCOMPARE(expected.pageCount(), 2);
        QVERIFY(expected.pagePointSize(0).width() > expected.pagePointSize(0).height());

        const QString output = m_dir.filePath(QStringLiteral("gedruckt.pdf"));
        QString docName;
        DesktopPdfPrinter printer([&](QPrinter &target, const std::function<void(QPrinter *)> &paint) {
            docName = target.docName();
            // The dialog shows the label's first page as the paper, landscape.
            if (target.pageLayout().orientation() != QPageLayout::Landscape)
                return false;
            target.setOutputFormat(QPrinter::PdfFormat);
            target.setOutputFileName(output);
            paint(&target);
            return true;
        });
        printer.printPdf(label, QStringLiteral("Etikett A-1001"));
        QCOMPARE(docName, QStringLiteral("Etikett A-1001"));

        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QPdfDocument printed;
        printed.load(&file);
        QCOMPARE(printed.status(), QPdfDocument::Status::Ready);
        QCOMPARE(printed.pageCount(), 2);
        for (int page = 0; page < 2; ++page)
            QVERIFY2(sameSize(printed.pagePointSize(page), expected.pagePointSize(page)),
                     qPrintable(QStringLiteral("page %1").arg(page)));
        // The bar came through: the label is not printed blank.
        const QImage first = printed.render(0, printed.pagePointSize(0).toSize());
        QVERIFY(qGray(first.pixel(5, 5)) < 100);
        QVERIFY(qGray(first.pixel(first.width() - 5, first.height() - 5)) > 200);
        // Printing to a file names no printer to remember.
        QVERIFY(!readStoredText(DesktopPdfPrinter::lastPrinterKey));
    }

    void aCancelledDialogPrintsNothingAndUnreadableBytesOpenNoDialog()
    {
        int dialogs = 0;
        const QString output = m_dir.filePath(QStringLiteral("abgebrochen.pdf"));
        DesktopPdfPrinter printer([&](QPrinter &target, const std::function<void(QPrinter *)> &) {
            ++dialogs;
            target.setOutputFormat(QPrinter::PdfFormat);
            target.setOutputFileName(output);
            return false;
        });
        // Closing the dialog is the user's choice: nothing to report.
        printer.printPdf(labelAndSheetPdf(), QStringLiteral("Etikett"));
        QCOMPARE(dialogs, 1);
        QVERIFY(!QFile::exists(output));
        try {
            printer.printPdf(QByteArray("kein PDF"), QStringLiteral("Etikett"));
            QFAIL("unreadable bytes were taken for printed");
        } catch (const PrintError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString::fromUtf8(PrintError::unreadableDocument().what()));
        }
        QCOMPARE(dialogs, 1);
    }

    // A printer that cannot take the pages (here a file in a folder that does not exist) is reported,
    // not taken for printed.
    void aPrinterThatTakesNoPagesIsReported()
    {
        DesktopPdfPrinter printer([&](QPrinter &target, const std::function<void(QPrinter *)> &paint) {
            target.setOutputFormat(QPrinter::PdfFormat);
            target.setOutputFileName(m_dir.filePath(QStringLiteral("fehlt/etikett.pdf")));
            paint(&target);
            return true;
        });
        try {
            printer.printPdf(labelAndSheetPdf(), QStringLiteral("Etikett"));
            QFAIL("a refused print was taken for printed");
        } catch (const PrintError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString::fromUtf8(PrintError::refusedByPrinter().what()));
        }
        QVERIFY(!readStoredText(DesktopPdfPrinter::lastPrinterKey));
    }

private:
    QTemporaryDir m_dir;
};

MORVANTIS_TEST(DesktopPdfPrinterTest)
#include "desktop_pdf_printer_test.moc"
