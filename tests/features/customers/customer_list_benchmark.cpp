// The customers page over 10,000 customers: paging through them redraws one page of 25 at a time,
// and no redraw holds the UI thread longer than a frame (16 ms).

#include <QTest>

#include "components/page_stack.h"
#include "features/customers/blocs/customer_bloc.h"
#include "features/customers/fake_customer_repositories.h"
#include "features/customers/screens/customers_screen.h"
#include "support/frame_budget.h"
#include "support/list_paging_benchmark.h"
#include "support/test_main.h"

using namespace customers;

class CustomerListBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagingThroughTenThousandCustomersStaysWithinAFrame()
    {
        auto customers = std::make_shared<FakeCustomerFeatureRepository>();
        customers->customers.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            Customer customer = customerFixture(QString::number(100000 + i), QStringLiteral("Kunde %1").arg(i));
            customer.mobile = QStringLiteral("0170 %1").arg(i);
            if (i % 3 == 0)
                customer.b2bCode = QStringLiteral("12345678");
            customers->customers.append(customer);
        }
        CustomerBloc bloc(customers, std::make_shared<FakeCustomerJobRepository>());
        PageStack window;
        window.resize(1400, 900);
        auto *page = new CustomersScreen(bloc, {});
        window.setRoot(page);
        window.show();
        reportListPaging(
            QStringLiteral("CustomerListBenchmark"), [&](int offset) { bloc.add(LoadCustomer{.offset = offset}); },
            [&](int offset) {
                return bloc.state().offset == offset && bloc.state().status == CustomerStatus::loaded &&
                       page->recordCount() == 25;
            });
    }
};

MORVANTIS_TEST(CustomerListBenchmark)
#include "customer_list_benchmark.moc"
