// The real program against the test backend with the demo shop: documents a worker prints or exports,
// on a desktop that cannot open them and on a workstation without a Downloads folder, and what stays of
// them on disk.

#include <chrono>
#include <filesystem>

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include "app_test_support.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "core/utils/file_helpers.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/screens/invoices_screen.h"
#include "support/fakes/recording_file_opener.h"
#include "support/shown_whole.h"
#include "support/test_main.h"

using namespace home;
using namespace invoices;

using namespace Qt::StringLiterals;

class DocumentsEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    std::shared_ptr<RecordingFileOpener> m_desktop;

    // Clicks the side bar's button for `page`; the page once its list is there, or null.
    static QWidget *openList(HomeScreen *home, HomeStatus page)
    {
        SideBarButton *button = sideBarButton(home, page);
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QTableView *table = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            table = home->currentPage() ? home->currentPage()->findChild<QTableView *>(u"recordsTable"_s) : nullptr;
            return table && table->model()->rowCount() > 0;
        });
        return shown ? home->currentPage() : nullptr;
    }

    // Clicks the list's "Nummer" cell that shows `number`, as a worker opens a record; false when no row
    // shows it.
    static bool clickRecord(QWidget *list, const QString &number)
    {
        auto *table = list->findChild<QTableView *>(u"recordsTable"_s);
        const QAbstractItemModel *model = table->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == u"Nummer"_s)
                column = c;
        }
        for (int row = 0; column >= 0 && row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, column);
            if (model->data(cell).toString() != number)
                continue;
            table->scrollTo(cell);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
            return true;
        }
        return false;
    }

    // An invoice of the demo that can be printed: stored, not a draft, not cancelled.
    QString printableInvoice()
    {
        for (const Json &invoice : harness().backend().records(u"invoices"_s)) {
            if (invoice.value("status", std::string()) == "open")
                return QString::fromStdString(invoice.value("invoice_number", std::string()));
        }
        return {};
    }

    // A document another run opened and left behind, written `age` ago.
    static QString leaveOpenedDocument(const QString &name, std::chrono::hours age)
    {
        const QString folder = QDir(openedDocumentsFolder()).filePath(name);
        if (!QDir().mkpath(folder))
            return {};
        QFile document(QDir(folder).filePath(u"Rechnung.pdf"_s));
        if (!document.open(QIODevice::WriteOnly))
            return {};
        document.write(TestBackend::minimalPdf(name));
        document.close();
        ageEntry(document.fileName(), age);
        ageEntry(folder, age);
        return folder;
    }

    static void ageEntry(const QString &path, std::chrono::hours age)
    {
        std::filesystem::last_write_time(path.toStdString(), std::filesystem::file_time_type::clock::now() - age);
    }

    static bool isInside(const QString &path, const QString &folder)
    {
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath())
            .startsWith(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/');
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        m_desktop = std::make_shared<RecordingFileOpener>();
        harness().files = m_desktop;
    }
    void cleanup()
    {
        tearDownDemo();
        m_desktop.reset();
    }

    // A desktop without an application for PDF documents: the worker is told that the printed document
    // did not open and where it lies, and it stays there, also after the program ended. The notice stays
    // until the worker closes it, and copies the path or opens the folder on request.
    void aDocumentTheDesktopCannotOpenIsKeptAndItsPlaceShown_data()
    {
        QTest::addColumn<HomeStatus>("page");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("printButton");
        QTest::addColumn<QString>("documentRoute");
        QTest::newRow("Auftrag drucken") << HomeStatus::jobs << u"120002"_s << u"printJobButton"_s
                                         << u"/jobs/job-pdf/120002"_s;
        QTest::newRow("Rechnung drucken")
            << HomeStatus::invoices << QString() << u"printInvoiceButton"_s << u"/invoices/invoice-pdf/"_s;
    }
    void aDocumentTheDesktopCannotOpenIsKeptAndItsPlaceShown()
    {
        QFETCH(HomeStatus, page);
        QFETCH(QString, record);
        QFETCH(QString, printButton);
        QFETCH(QString, documentRoute);
        if (record.isEmpty()) {
            record = printableInvoice();
            QVERIFY(!record.isEmpty());
            documentRoute += record;
        }
        m_desktop->refuseOpening = true;
        HomeScreen *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);
        QWidget *list = openList(home, page);
        QVERIFY(list);
        QVERIFY(clickRecord(list, record));
        PageStack *stack = PageStack::of(list);
        QWidget *print = nullptr;
        QTRY_VERIFY((print = stack->top()->findChild<QWidget *>(printButton)) && print->isVisible() &&
                    print->isEnabled());

        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_COMPARE(m_desktop->opened.size(), 1);
        const QString asked = m_desktop->opened.first();
        const QString prefix = u"Fehler: Die Datei konnte nicht geöffnet werden. Sie ist gespeichert unter "_s;
        QString shown;
        QTRY_VERIFY2(!(shown = notices().filter(prefix).value(0)).isEmpty(), qPrintable(notices().join(u'|')));
        const QString kept = QDir::fromNativeSeparators(shown.mid(prefix.size()));
        wholeprogram::screenshot(harness().view().window(),
                                 u"document_not_opened_"_s + QString::fromUtf8(QTest::currentDataTag()));

        QCOMPARE(harness().backend().requestCount("GET", documentRoute), 1);
        QVERIFY(contentOf(kept).startsWith("%PDF"));
        QCOMPARE(QFileInfo(kept).fileName(), QFileInfo(asked).fileName());
        QVERIFY2(isInside(asked, openedDocumentsFolder()), qPrintable(asked));
        QVERIFY2(isInside(kept, harness().env().temporaryFolder()), qPrintable(kept));
        QVERIFY2(!isInside(kept, openedDocumentsFolder()), qPrintable(kept));
        QVERIFY(!QFileInfo::exists(asked));

        FlushBar *bar = nullptr;
        for (FlushBar *shownBar : harness().view().window()->findChildren<FlushBar *>()) {
            if (shownBar->message().startsWith(prefix.mid(u"Fehler: "_s.size())))
                bar = shownBar;
        }
        QVERIFY(bar);
        const QPointer<FlushBar> notice(bar);
        QVERIFY(!bar->findChild<QTimer *>(u"dismissTimer"_s)->isActive());
        QVERIFY(bar->findChild<QLabel *>(u"messageLabel"_s)->textInteractionFlags() & Qt::TextSelectableByMouse);
        // A button of the notice, clicked where it shows whole.
        const auto press = [&](const QString &name) {
            auto *button = bar->findChild<QWidget *>(name);
            if (!button || !shownWhole(button))
                return false;
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        };
        QGuiApplication::clipboard()->clear();
        QVERIFY(press(u"copyPathButton"_s));
        QCOMPARE(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(kept));
        QVERIFY(press(u"openFolderButton"_s));
        QCOMPARE(m_desktop->opened.size(), 2);
        QCOMPARE(QFileInfo(m_desktop->opened.last()).absoluteFilePath(), QFileInfo(kept).absolutePath());
        QVERIFY(notice && notice->isVisible());
        QVERIFY(press(u"closeNoticeButton"_s));
        QTRY_VERIFY(!notice);

        // Nothing the program removes when it ends or sweeps at its next start takes it.
        harness().end();
        ageEntry(kept, std::chrono::hours(48));
        ageEntry(QFileInfo(kept).absolutePath(), std::chrono::hours(48));
        harness().start(QSize(1400, 900));
        QVERIFY(QFileInfo::exists(kept));
        QVERIFY(contentOf(kept).startsWith("%PDF"));
    }

    // On a workstation without a Downloads folder an export is saved for the worker in the program's
    // own folder. The sweep of documents the program opened, at every start and every hour, passes it
    // by, however old; a document another run opened and left is removed after a day.
    void aSavedExportOutlivesTheSweepOfOpenedDocuments()
    {
        setDownloadsFolderOverride(QString());
        const QString leftOpen = leaveOpenedDocument(u"gestern"_s, std::chrono::hours(25));
        const QString younger = leaveOpenedDocument(u"heute"_s, std::chrono::hours(23));
        QVERIFY(!leftOpen.isEmpty() && !younger.isEmpty());

        HomeScreen *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);
        QVERIFY(!QFileInfo::exists(leftOpen));
        QVERIFY(QFileInfo::exists(younger));

        auto *list = qobject_cast<InvoicesScreen *>(openList(home, HomeStatus::invoices));
        QVERIFY(list);
        QTest::mouseClick(list->findChild<QWidget *>(u"printRangeButton"_s), Qt::LeftButton);
        QDialog *range = nullptr;
        QTRY_VERIFY((range = wholeprogram::openDialogWith(u"csvExportButton"_s)));
        QTest::mouseClick(range->findChild<QWidget *>(u"csvExportButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness().backend().requestCount("GET", u"/exports/csv/invoice"_s), 1);
        QTRY_COMPARE(list->bloc().state().status, InvoiceStatus::loaded);

        QStringList saved;
        QDirIterator files(harness().env().temporaryFolder(), {u"*.csv"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            saved << files.next();
        QCOMPARE(saved.size(), 1);
        const QString csv = saved.first();
        QVERIFY2(!isInside(csv, openedDocumentsFolder()), qPrintable(csv));
        const QByteArray content = contentOf(csv);
        QVERIFY(!content.isEmpty());
        QVERIFY(m_desktop->opened.isEmpty());

        // Two days later the program starts again: the export is still there, unchanged.
        harness().end();
        ageEntry(csv, std::chrono::hours(48));
        ageEntry(QFileInfo(csv).absolutePath(), std::chrono::hours(48));
        harness().start(QSize(1400, 900));
        QVERIFY(QFileInfo::exists(csv));
        QCOMPARE(contentOf(csv), content);
        QVERIFY(QFileInfo::exists(younger));
    }
};

MORVANTIS_TEST(DocumentsEndToEndTest)
#include "documents_end_to_end_test.moc"
