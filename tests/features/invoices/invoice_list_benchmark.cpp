// The invoices page over 10,000 invoices: paging through them redraws one page of 25 at a time, and
// no redraw holds the UI thread longer than a frame (16 ms).

#include <QTest>

#include "components/page_stack.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/screens/invoices_screen.h"
#include "invoice_test_fakes.h"
#include "support/list_paging_benchmark.h"
#include "support/test_main.h"

using namespace invoices;

// Fills an in-memory repository with 10,000 invoices, shows the real page over it in a 1400x900
// window and hands two callbacks to reportListPaging: one asks the bloc for an offset, the other
// tells when that page has arrived. The repository is filled before the bloc is built, and the
// page is shown before paging starts.
class InvoiceListBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagingThroughTenThousandInvoicesStaysWithinAFrame()
    {
        auto invoices = std::make_shared<InvoiceTestInvoiceRepository>();
        invoices->invoices.reserve(10000);
        const QStringList statuses{Invoice::openStatus, Invoice::paidStatus, Invoice::draftStatus,
                                   Invoice::stornoStatus};
        // Row 9, for example, becomes RE-10009 over 109 with 2 claimed; 9 % 4 is 1, so it is paid,
        // and 9 % 3 is 0, so it is b2b.
        for (int i = 0; i < 10000; ++i) {
            Invoice invoice = invoiceTestInvoice(QStringLiteral("RE-%1").arg(10000 + i), 100 + i % 50, i % 7,
                                                 statuses.at(i % statuses.size()));
            invoice.b2b = i % 3 == 0;
            invoices->invoices.append(invoice);
        }
        InvoiceBloc bloc(std::make_shared<FakeCustomerRepository>(), invoices, nullptr, nullptr);
        PageStack window;
        window.resize(1400, 900);
        auto *page = new InvoicesScreen(bloc, {});
        window.setRoot(page);
        window.show();
        reportListPaging(
            QStringLiteral("InvoiceListBenchmark"), [&](int offset) { bloc.add(LoadInvoice{.offset = offset}); },
            [&](int offset) {
                // The offset must match as well, since the page before it is also loaded with 25
                // rows.
                return bloc.state().offset == offset && bloc.state().status == InvoiceStatus::loaded &&
                       page->recordCount() == 25;
            });
    }
};

MORVANTIS_TEST(InvoiceListBenchmark)
#include "invoice_list_benchmark.moc"
