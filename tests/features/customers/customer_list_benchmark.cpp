// The customers page over 10,000 customers: paging through them redraws one page of 25 at a time,
// and no redraw holds the UI thread longer than a frame (16 ms); a search with matches ("Koch 1") is
// shown, painted and done (the event loop idle) within a frame too, the first time as well as after.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QTest>

#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "features/customers/blocs/customer_bloc.h"
#include "features/customers/fake_customer_repositories.h"
#include "features/customers/screens/customers_screen.h"
#include "support/frame_budget.h"
#include "support/list_paging_benchmark.h"
#include "support/test_main.h"

using namespace customers;

namespace {

// The customers whose fields hold every word of the search, a page of them at a time, as the backend
// answers a search.
class SearchingCustomerRepository : public FakeCustomerFeatureRepository {
public:
    QCoro::Task<std::pair<qint64, QList<Customer>>> queryCustomers(QString searchText, QueryOptions options) override
    {
        queries.append({searchText, options});
        const QStringList words = searchText.split(u' ', Qt::SkipEmptyParts);
        QList<Customer> found;
        for (const Customer &customer : customers) {
            const QString text = customer.customerNumber.value_or(QString()) + u' ' + customer.firstName + u' ' +
                                 customer.lastName + u' ' + customer.street + u' ' + customer.city;
            if (std::all_of(words.cbegin(), words.cend(),
                            [&](const QString &word) { return text.contains(word, Qt::CaseInsensitive); }))
                found.append(customer);
        }
        co_await script.step(QStringLiteral("queryCustomers ") + searchText);
        co_return std::pair<qint64, QList<Customer>>{found.size(), found.mid(options.offset, 25)};
    }
};

// 10,000 customers; one in forty is called Koch, in streets numbered 1 to 180.
std::shared_ptr<SearchingCustomerRepository> tenThousandCustomers()
{
    auto customers = std::make_shared<SearchingCustomerRepository>();
    customers->customers.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        Customer customer = customerFixture(QString::number(100000 + i),
                                            i % 40 == 7 ? QStringLiteral("Koch") : QStringLiteral("Kunde %1").arg(i));
        customer.mobile = QStringLiteral("0170 %1").arg(i);
        customer.street = QStringLiteral("Hauptstraße %1").arg(1 + i % 180);
        if (i % 3 == 0)
            customer.b2bCode = QStringLiteral("12345678");
        customers->customers.append(customer);
    }
    return customers;
}

// Runs the event loop until nothing is ready to run, without sleeping (a sleep would count as a stall).
bool customerListIdle()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < 5000; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return true;
    }
    return false;
}

} // namespace

class CustomerListBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagingThroughTenThousandCustomersStaysWithinAFrame()
    {
        auto customers = std::make_shared<FakeCustomerFeatureRepository>();
        customers->customers = tenThousandCustomers()->customers;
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

    // "Koch 1" typed into the search of the list at 1024x768, from the whole list each time: from the
    // last key until the matches are shown and painted and the event loop is idle, the first search
    // and the best of four more.
    void searchingWithMatchesInTenThousandCustomers()
    {
        auto customers = tenThousandCustomers();
        CustomerBloc bloc(customers, std::make_shared<FakeCustomerJobRepository>());
        PageStack window;
        window.resize(1024, 768);
        auto *page = new CustomersScreen(bloc, {});
        window.setRoot(page);
        window.show();
        bloc.add(LoadCustomer{.offset = 0});
        QTRY_COMPARE(page->recordCount(), 25);
        auto *field = page->findChild<CustomTextField *>(QStringLiteral("searchField"));
        QVERIFY(field);
        const QString search = QStringLiteral("Koch 1");
        const auto found = [&] {
            return bloc.state().query == search && bloc.state().status == CustomerStatus::loaded &&
                   page->recordCount() > 0;
        };
        EventLoopLatencyProbe probe;
        double firstMs = 0, firstCpuMs = 0, firstWholeMs = 0;
        double laterMs = -1, laterCpuMs = 0, laterWholeMs = 0;
        for (int pass = 0; pass < 5; ++pass) {
            field->inputWidget()->setFocus();
            QTest::keyClicks(field->inputWidget(), search.chopped(1));
            QTRY_VERIFY(customerListIdle() && bloc.state().status == CustomerStatus::loaded);
            probe.reset();
            QElapsedTimer whole;
            whole.start();
            QTest::keyClick(field->inputWidget(), search.back().toLatin1());
            while (!found() && whole.elapsed() < 10000)
                QCoreApplication::processEvents();
            QVERIFY2(found(), "the matches are shown");
            // Painted: the window's pending paints and every turn they set off.
            QVERIFY2(customerListIdle(), "the event loop comes to rest");
            const double wholeMs = double(whole.nsecsElapsed()) / 1e6;
            QCOMPARE(page->recordCount(), 25);
            if (pass == 0) {
                firstMs = probe.longestMs();
                firstCpuMs = probe.longestCpuMs();
                firstWholeMs = wholeMs;
            } else if (laterMs < 0 || probe.longestCpuMs() < laterCpuMs) {
                laterMs = probe.longestMs();
                laterCpuMs = probe.longestCpuMs();
                laterWholeMs = wholeMs;
            }
            field->setText(QString());
            bloc.add(LoadCustomer{.offset = 0, .query = QString()});
            QTRY_VERIFY(bloc.state().query.value_or(QString()).isEmpty() && page->recordCount() == 25);
        }
        reportFigure(QStringLiteral("CustomerListBenchmark, \"Koch 1\" gesucht, erste Suche, längster Halt"), firstMs,
                     frameBudgetMs, firstCpuMs);
        reportFigure(QStringLiteral("CustomerListBenchmark, \"Koch 1\" gesucht, erste Suche bis zur Ruhe"),
                     firstWholeMs, frameBudgetMs);
        reportFigure(QStringLiteral("CustomerListBenchmark, \"Koch 1\" gesucht, später, längster Halt"), laterMs,
                     frameBudgetMs, laterCpuMs);
        reportFigure(QStringLiteral("CustomerListBenchmark, \"Koch 1\" gesucht, später bis zur Ruhe"), laterWholeMs,
                     frameBudgetMs);
    }
};

MORVANTIS_TEST(CustomerListBenchmark)
#include "customer_list_benchmark.moc"
