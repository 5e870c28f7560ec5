// Printing a PDF through the print dialog: what reaches the printer has the document's pages in their
// own sizes and orientations, a cancelled dialog prints nothing, and the dialogs printing opens stay on
// a small screen.

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

#include "components/theme.h"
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

// Where a dialog stands, as "x,y w×h".
QString placeOf(const QWidget *dialog)
{
    const QRect frame = dialog->frameGeometry();
    return QStringLiteral("%1,%2 %3×%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

// The dialog that runs the innermost event loop now, when it is a `T`.
template <typename T> T *modalDialog()
{
    auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// What a worker meets who prints a document from the preview, opens the printer's properties and
// then the file dialog of "In Datei drucken": each of Qt's dialogs is looked at in its own event loop
// and closed, the last one without printing.
struct PrintDialogsWalk {
    QString properties;  // where the printer's properties stood, empty when they did not open
    QString fileDialog;  // where the file dialog stood, empty when it did not open
    QStringList misfits; // what of the dialogs stood beyond the screen or was cut
    int step = 0;

    void check(const QWidget *dialog, const QString &name)
    {
        const QRect screen = dialog->screen()->availableGeometry();
        if (!screen.contains(dialog->frameGeometry()))
            misfits << name + QStringLiteral(" at ") + placeOf(dialog);
        for (const QDialogButtonBox *buttons : dialog->findChildren<QDialogButtonBox *>()) {
            const QRect place(buttons->mapToGlobal(QPoint(0, 0)), buttons->size());
            if (buttons->isVisible() && !screen.contains(place))
                misfits << name + QStringLiteral(": buttons beyond the screen");
        }
    }

    // One look at whatever dialog is up; the next step is taken once its dialog is there.
    void advance()
    {
        if (step == 0) {
            if (QWidget *preview = QApplication::activeModalWidget();
                preview && preview->inherits("QPrintPreviewDialog") && preview->isVisible()) {
                for (QAction *action : preview->findChildren<QAction *>()) {
                    if (action->text().remove(u'&') == QStringLiteral("Drucken")) {
                        step = 1;
                        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                        return;
                    }
                }
            }
        } else if (step == 1) {
            if (auto *print = modalDialog<QPrintDialog>()) {
                auto *button = print->findChild<QPushButton *>(QStringLiteral("properties"));
                step = 2;
                if (!button || !button->isEnabled()) {
                    misfits << QStringLiteral("no printer properties to open");
                    step = 3;
                    return;
                }
                QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
            }
        } else if (step == 2) {
            QWidget *shown = QApplication::activeModalWidget();
            if (shown && shown->isVisible() && !qobject_cast<QPrintDialog *>(shown) && shown->inherits("QDialog")) {
                properties = placeOf(shown);
                check(shown, QStringLiteral("printer properties"));
                step = 3;
                QMetaObject::invokeMethod(shown, "reject", Qt::QueuedConnection);
            }
        } else if (step == 3) {
            if (auto *print = modalDialog<QPrintDialog>()) {
                auto *browse = print->findChild<QToolButton *>(QStringLiteral("fileBrowser"));
                step = 4;
                if (!browse || !browse->isEnabled()) {
                    misfits << QStringLiteral("no file to print into");
                    step = 5;
                    return;
                }
                QMetaObject::invokeMethod(browse, &QToolButton::click, Qt::QueuedConnection);
            }
        } else if (step == 4) {
            if (auto *files = modalDialog<QFileDialog>()) {
                fileDialog = placeOf(files);
                check(files, QStringLiteral("file dialog"));
                if (auto *view = files->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                    QHeaderView *header = view->header();
                    for (int column = 0; column < header->count(); ++column) {
                        if (!header->isSectionHidden(column) &&
                            header->sectionSize(column) < header->sectionSizeHint(column))
                            misfits << QStringLiteral("file dialog: column %1 is %2 wide for %3")
                                           .arg(column)
                                           .arg(header->sectionSize(column))
                                           .arg(header->sectionSizeHint(column));
                    }
                }
                step = 5;
                QMetaObject::invokeMethod(files, "reject", Qt::QueuedConnection);
            }
        } else if (step == 5) {
            if (auto *print = modalDialog<QPrintDialog>()) {
                step = 6;
                QMetaObject::invokeMethod(print, "reject", Qt::QueuedConnection);
            }
        } else if (step == 6) {
            if (QWidget *preview = QApplication::activeModalWidget();
                preview && preview->inherits("QPrintPreviewDialog") && preview->isVisible()) {
                step = 7;
                QMetaObject::invokeMethod(preview, "reject", Qt::QueuedConnection);
            }
        }
    }
};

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

    // On a screen of 800 × 600 under the program's look, in German, the printer's properties and the
    // file dialog of "In Datei drucken", which Qt's print dialog opens itself, open whole within the
    // screen, the file dialog with its columns whole.
    void theDialogsPrintingOpensStayOnASmallScreen()
    {
        QVERIFY2(QGuiApplication::primaryScreen()->size() == QSize(800, 600),
                 "made for a screen of 800x600 (MORVANTIS_TEST_SCREEN=800x600, as ctest runs it)");
        QTranslator german;
        if (german.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&german);
        Theme::instance().reset();
        Theme::instance().applyTo(qApp);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);

        PrintDialogsWalk walk;
        QTimer look;
        connect(&look, &QTimer::timeout, &look, [&walk] { walk.advance(); });
        look.start(10);
        DesktopPdfPrinter printer;
        printer.printPdf(labelAndSheetPdf(), QStringLiteral("Etikett"));
        look.stop();
        qApp->setStyleSheet(QString());
        QCoreApplication::removeTranslator(&german);

        QCOMPARE(walk.step, 7);
        QVERIFY2(walk.misfits.isEmpty(), qPrintable(walk.misfits.join(QStringLiteral("; "))));
        QVERIFY(!walk.properties.isEmpty());
        QVERIFY(!walk.fileDialog.isEmpty());
        qInfo("printer properties at %s, file dialog at %s", qPrintable(walk.properties), qPrintable(walk.fileDialog));
    }

private:
    QTemporaryDir m_dir;
};

MORVANTIS_TEST(DesktopPdfPrinterTest)
#include "desktop_pdf_printer_test.moc"
