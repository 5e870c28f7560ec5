// The invoices page and its range dialog built for real on in-memory repositories: the state badge
// and open amount of a row, the customer cell, the editor opened from a row, and the range refused or
// sent with its end day included.

#include <QLabel>
#include <QTableView>
#include <QTest>

#include "components/custom_data_table.h"
#include "components/hover_price_box.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/dialogs/print_multiple_invoices.h"
#include "features/invoices/screens/invoices_screen.h"
#include "invoice_screen_fixture.h"
#include "navigation/entry_points.h"
#include "support/test_main.h"

using namespace invoices;

// Builds the real page on the fixture's in-memory repositories and checks what a user sees and
// sets off. A test opens the page through openList, reads its cells or finds widgets by object
// name, clicks them and then looks at what was recorded. Editor and customer dialog are replaced
// by hooks in the global entry points that note the request and finish at once, while the range
// dialog is the real one with dates from a fake picker. Cell widgets and dialogs may appear later
// than the call that causes them, so they are looked up with QTRY macros.
class InvoiceListScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<InvoiceScreenFixture> m_fixture;
    // Filled by the hooks set in init, in the order of the requests, so last() is the newest one.
    QList<InvoiceRouteRequest> m_routes;
    QList<CustomerDialogRequest> m_customerDialogs;

    // Puts the invoices into the repository, shows the page in the fixture's stack and returns
    // once the first load is done. A test that counts queries therefore has to take its starting
    // count after this call.
    InvoicesScreen *openList(QList<Invoice> invoices)
    {
        m_fixture->invoices->invoices = std::move(invoices);
        auto *bloc = new InvoiceBloc(m_fixture->customers, m_fixture->invoices, nullptr, m_fixture->files);
        auto *page = new InvoicesScreen(*bloc, m_fixture->services());
        // The page holds the bloc by reference. As a child of the page it is deleted by the base
        // class destructor, after the page's own destructor body has run.
        bloc->setParent(page);
        m_fixture->stack->setRoot(page);
        bloc->add(LoadInvoice{});
        // QTRY_COMPARE leaves its function with a bare return on failure, which does not compile
        // in a function that returns a pointer; the lambda gives it a void one.
        [&] {
            QTRY_COMPARE(bloc->state().status, InvoiceStatus::loaded);
        }();
        return page;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<InvoiceScreenFixture>();
        m_routes.clear();
        m_customerDialogs.clear();
        // The entry points are global, so they go back to their defaults before the two hooks are
        // set, and again in cleanup because the hooks capture this test object.
        entryPoints() = EntryPoints();
        entryPoints().routeToInvoice = [this](QWidget *, InvoiceRouteRequest request) -> QCoro::Task<void> {
            m_routes << request;
            // Finishing at once stands for an editor that has been closed, which is what the page
            // waits for before it reloads.
            co_return;
        };
        entryPoints().showCustomerDialog = [this](QWidget *, CustomerDialogRequest request) -> QCoro::Task<bool> {
            m_customerDialogs << request;
            co_return false;
        };
    }
    void cleanup()
    {
        m_fixture.reset();
        entryPoints() = EntryPoints();
    }

    // The amount is 119 in each row, so 19 paid leaves 100 open. Paid and storno rows show 0
    // although nothing is claimed, so the status decides there and not the subtraction. A draft
    // has the same tip as an open invoice.
    void aRowShowsItsStateAndWhatIsStillOpen_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("claimed");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<double>("open");
        QTest::newRow("open, 19 paid") << Invoice::openStatus << 19.0 << QStringLiteral("Offen") << 100.0;
        QTest::newRow("open, nothing paid") << Invoice::openStatus << 0.0 << QStringLiteral("Offen") << 119.0;
        QTest::newRow("draft") << Invoice::draftStatus << 0.0 << QStringLiteral("Offen") << 119.0;
        QTest::newRow("paid") << Invoice::paidStatus << 0.0 << QStringLiteral("Bezahlt") << 0.0;
        QTest::newRow("storno") << Invoice::stornoStatus << 0.0 << QStringLiteral("Storniert") << 0.0;
    }

    void aRowShowsItsStateAndWhatIsStillOpen()
    {
        QFETCH(QString, status);
        QFETCH(double, claimed);
        QFETCH(QString, tip);
        QFETCH(double, open);
        InvoicesScreen *page = openList({invoiceTestInvoice(QStringLiteral("RE-1"), 119, claimed, status)});
        // The columns used in these tests are 0 for the state badge, 1 for the date, 3 for the
        // customer and 6 for the open amount.
        const QList<TableCell> cells = page->cells(0);
        QCOMPARE(cells.at(0).toolTip, tip);
        QCOMPARE(cells.at(1).text, QStringLiteral("05.03.2025"));
        QCOMPARE(cells.at(6).text, formatAmount(open));
        HoverPriceBox *openBox = nullptr;
        // The assignment is part of the polled condition, so the search is repeated until the box
        // exists, and the pointer is set for the checks below.
        QTRY_VERIFY((openBox = page->findChild<HoverPriceBox *>(QStringLiteral("invoiceOpenBox"))));
        QCOMPARE(openBox->amount(), open);
        // The box is active just when something is open: for 100 and 119, but not for the 0 of a
        // paid or storno invoice.
        QCOMPARE(openBox->isActive(), open != 0);
        if (open != 0)
            QCOMPARE(openBox->boxColor(), themeColors().error);
    }

    // A large amount is whole in its box and its box whole in its cell, in a window of 1024x768: the
    // column is as wide as the page's widest amount needs in the font it is shown in.
    void aLargeOpenAmountShowsWhole_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("2368,10 €") << 2368.10;
        QTest::newRow("1234567,89 €") << 1234567.89;
    }
    void aLargeOpenAmountShowsWhole()
    {
        QFETCH(double, amount);
        // The size is set before the page is opened, so the columns are laid out for the narrow
        // window.
        m_fixture->stack->resize(1024, 768);
        // The small second amount puts a wide and a narrow value in the same column, so the width
        // has to follow the widest one.
        InvoicesScreen *page = openList({invoiceTestInvoice(QStringLiteral("RE-5"), amount, 0, Invoice::openStatus),
                                         invoiceTestInvoice(QStringLiteral("RE-6"), 19, 0, Invoice::openStatus)});
        HoverPriceBox *openBox = nullptr;
        QTRY_VERIFY((openBox = page->findChild<HoverPriceBox *>(QStringLiteral("invoiceOpenBox"))) &&
                    openBox->isVisible());
        const auto *table = page->findChild<QTableView *>(QStringLiteral("recordsTable"));
        QVERIFY(table);
        // Both rows have an open amount, so this also makes sure that the box found is the one
        // with the large amount and not the one with 19.
        QTRY_COMPARE(openBox->amount(), amount);
        // The size hint is the width the box asks for to show its content; a narrower box would
        // cut the amount off.
        QVERIFY2(openBox->width() >= openBox->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(openBox->width()).arg(openBox->sizeHint().width())));
        // visualRect is in the coordinates of the table's viewport, so comparing it with the box's
        // geometry relies on the viewport being the box's parent.
        const QRect cell = table->visualRect(table->model()->index(0, 6));
        QVERIFY2(cell.contains(openBox->geometry()), qPrintable(QStringLiteral("box %1..%2, cell %3..%4")
                                                                    .arg(openBox->geometry().left())
                                                                    .arg(openBox->geometry().right())
                                                                    .arg(cell.left())
                                                                    .arg(cell.right())));
    }

    void aRowWithoutCustomerSaysSoAndACustomerOpensItsDialog()
    {
        Invoice without = invoiceTestInvoice(QStringLiteral("RE-2"), 10, 0, Invoice::openStatus);
        without.customer = std::nullopt;
        m_fixture->customers->customers = {invoiceTestCustomer(QStringLiteral("10014"))};
        InvoicesScreen *page =
            openList({without, invoiceTestInvoice(QStringLiteral("RE-3"), 10, 0, Invoice::openStatus)});
        // The first row has a plain text and no widget, so the customer button found below belongs
        // to RE-3.
        QCOMPARE(page->cells(0).at(3).text, QStringLiteral("Kein Kunde"));
        QVERIFY(!page->cells(0).at(3).widget);
        QAbstractButton *customer = nullptr;
        QTRY_VERIFY((customer = page->findChild<QAbstractButton *>(QStringLiteral("invoiceCustomerCellButton"))));
        customer->click();
        QTRY_COMPARE(m_customerDialogs.size(), 1);
        QCOMPARE(m_customerDialogs.first().customer.customerNumber, QStringLiteral("10014"));
    }

    void aRowOpensTheEditorAndTheListReloadsAfterwards()
    {
        InvoicesScreen *page = openList({invoiceTestInvoice(QStringLiteral("RE-4"), 10, 0, Invoice::openStatus)});
        // Taken after openList, so the first load is already counted and the reload shows up as
        // exactly one more.
        const int loads = static_cast<int>(m_fixture->invoices->queriedOffsets.size());
        page->addElement(0);
        QTRY_COMPARE(m_routes.size(), 1);
        QCOMPARE(m_routes.first().invoice->invoiceNumber, QStringLiteral("RE-4"));
        // The editor gets the very repository the list reads from, compared here by pointer.
        QCOMPARE(m_routes.first().invoices, m_fixture->invoices);
        QTRY_COMPARE(m_fixture->invoices->queriedOffsets.size(), loads + 1);
        // No row index means a new invoice: the request then has no invoice, no positions and no
        // customer.
        page->addElement(std::nullopt);
        QTRY_COMPARE(m_routes.size(), 2);
        QVERIFY(!m_routes.last().invoice);
        QVERIFY(m_routes.last().positions.isEmpty() && !m_routes.last().customer);
    }

    void theRangeIsSentWithItsEndDayAndRefusedBackwards()
    {
        InvoicesScreen *page = openList({});
        // A fixed time makes the default range predictable: from the first of that month,
        // 01.03.2025, to the day itself, 13.03.2025.
        const QDateTime now(QDate(2025, 3, 13), QTime(15, 20));
        // Starts the dialog's coroutine without waiting for it, so the test can go on and use the
        // dialog while it is open.
        QCoro::connect(showPrintMultipleInvoicesDialog(page, page->bloc(), m_fixture->services(), now), page, [] {});
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = InvoiceScreenFixture::openDialog(QStringLiteral("printMultipleInvoicesDialog"))));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("rangeStartLabel"))->text(), QStringLiteral("01.03.2025"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("rangeEndLabel"))->text(), QStringLiteral("13.03.2025"));
        // The picker's answer has to be queued before the click that asks for it. 20 March lies
        // after the end, 13 March, so the range runs backwards.
        m_fixture->pickers->dates << QDate(2025, 3, 20);
        dialog->findChild<QAbstractButton *>(QStringLiteral("rangeStartButton"))->click();
        QTRY_COMPARE(dialog->findChild<QLabel *>(QStringLiteral("rangeStartLabel"))->text(),
                     QStringLiteral("20.03.2025"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("printRangeButton"))->click();
        // A refused range shows its message and leaves the dialog open, so the start can be
        // corrected in the same dialog.
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("rangeRefusedLabel"))->isVisible());
        QVERIFY(dialog->isVisible());

        m_fixture->pickers->dates << QDate(2025, 3, 2);
        dialog->findChild<QAbstractButton *>(QStringLiteral("rangeStartButton"))->click();
        QTRY_COMPARE(dialog->findChild<QLabel *>(QStringLiteral("rangeStartLabel"))->text(),
                     QStringLiteral("02.03.2025"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("letterheadSwitch"))->click();
        dialog->findChild<QAbstractButton *>(QStringLiteral("csvExportButton"))->click();
        // An accepted range closes the dialog; the request may follow a little later, so it is
        // awaited separately.
        QTRY_VERIFY(!InvoiceScreenFixture::openDialog(QStringLiteral("printMultipleInvoicesDialog")));
        QTRY_VERIFY(!m_fixture->invoices->script.calls.isEmpty() &&
                    m_fixture->invoices->script.calls.last().startsWith(QStringLiteral("downloadCsv")));
        // The end is sent as 23:59:59 although the dialog was opened at 15:20, so invoices from
        // later on 13 March are included. The start is midnight of the day picked.
        QCOMPARE(m_fixture->invoices->script.calls.last(),
                 QStringLiteral("downloadCsv 2025-03-02T00:00:00 2025-03-13T23:59:59"));
    }
};

MORVANTIS_TEST(InvoiceListScreenTest)
#include "invoice_list_screen_test.moc"
