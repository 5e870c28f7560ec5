// Creating a customer for another page through the editor's entry point: only a customer created by
// that editor comes back, and the hand-over entry is empty afterwards.

#include <QTest>

#include "core/local_cache.h"
#include "features/customers/fake_customer_repositories.h"
#include "navigation/entry_points.h"
#include "support/await.h"
#include "support/test_main.h"

class CustomerEntryPointsTest : public QObject {
    Q_OBJECT

private:
    std::function<QCoro::Task<void>(QWidget *, CustomerRouteRequest)> m_original;

private Q_SLOTS:
    void init()
    {
        m_original = entryPoints().routeToCustomer;
        cache().clear();
    }
    void cleanup() { entryPoints().routeToCustomer = m_original; }

    void theCreatedCustomerComesBackOnce()
    {
        const Customer created = customerFixture(QStringLiteral("20001"), QStringLiteral("Neu"));
        auto closeOnSave = std::make_shared<bool>(false);
        entryPoints().routeToCustomer = [created, closeOnSave](QWidget *,
                                                               CustomerRouteRequest request) -> QCoro::Task<void> {
            *closeOnSave = request.closeOnSave;
            cache().insert(QStringLiteral("createdCustomer"), QVariant::fromValue(created));
            co_return;
        };
        CustomerRouteRequest request{.closeOnSave = true};
        const std::optional<Customer> result = await(navigation::createCustomerThroughEditor(nullptr, request));
        QCOMPARE(result, created);
        QVERIFY(*closeOnSave);
        QVERIFY(!cache().contains(QStringLiteral("createdCustomer")));
    }

    void backingOutNeverTakesACustomerCreatedEarlier()
    {
        cache().insert(QStringLiteral("createdCustomer"),
                       QVariant::fromValue(customerFixture(QStringLiteral("10001"), QStringLiteral("Alt"))));
        entryPoints().routeToCustomer = [](QWidget *, CustomerRouteRequest) -> QCoro::Task<void> {
            co_return;
        };
        CustomerRouteRequest request{.closeOnSave = true};
        QCOMPARE(await(navigation::createCustomerThroughEditor(nullptr, request)), std::nullopt);
        QVERIFY(!cache().contains(QStringLiteral("createdCustomer")));
    }
};

MORVANTIS_TEST(CustomerEntryPointsTest)
#include "customer_entry_points_test.moc"
