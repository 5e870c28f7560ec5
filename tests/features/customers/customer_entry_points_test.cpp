// Creating a customer for another page through the editor's entry point: only a customer created by
// that editor comes back, and the hand-over entry is empty afterwards.

#include <QTest>

#include "core/local_cache.h"
#include "features/customers/fake_customer_repositories.h"
#include "navigation/entry_points.h"
#include "support/await.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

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

    // What a customer field's typed text puts into the new customer's form.
    void aTypedTextPrefillsTheFieldItNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("prefilled"); // first name, last name, e-mail, telephone
        QTest::newRow("first and last name")
            << u"Greta Lindqvist"_s << QStringList{u"Greta"_s, u"Lindqvist"_s, u""_s, u""_s};
        QTest::newRow("two first names") << u" Anna  Maria Berg "_s
                                         << QStringList{u"Anna Maria"_s, u"Berg"_s, u""_s, u""_s};
        QTest::newRow("last name, first name") << u"Berg, Anna"_s << QStringList{u"Anna"_s, u"Berg"_s, u""_s, u""_s};
        QTest::newRow("one word is the last name")
            << u"Lindqvist"_s << QStringList{u""_s, u"Lindqvist"_s, u""_s, u""_s};
        QTest::newRow("an e-mail address")
            << u"greta@example.de"_s << QStringList{u""_s, u""_s, u"greta@example.de"_s, u""_s};
        QTest::newRow("a telephone number")
            << u"+49 30 1234-56"_s << QStringList{u""_s, u""_s, u""_s, u"+49 30 1234-56"_s};
    }
    void aTypedTextPrefillsTheFieldItNames()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, prefilled);
        const std::optional<Customer> customer = navigation::customerFromTypedText(typed);
        QVERIFY(customer);
        QCOMPARE((QStringList{customer->firstName, customer->lastName, customer->email, customer->telephone}),
                 prefilled);
        QCOMPARE(navigation::customerFromTypedText(QStringLiteral("  ")), std::nullopt);
    }
};

MORVANTIS_TEST(CustomerEntryPointsTest)
#include "customer_entry_points_test.moc"
