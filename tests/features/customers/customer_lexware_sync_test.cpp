// The Lexware Office comparison against the test backend: the contact is fetched by its id as one
// path segment, and without a connection nothing is asked.

#include <QTest>

#include "customer_repository/api_customer_repository.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "job_repository/api_job_repository.h"
#include "support/api_test_environment.h"
#include "support/test_main.h"

using namespace customers;

class CustomerLexwareSyncTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;

    std::unique_ptr<AddCustomerBloc> makeBloc(std::optional<QString> host)
    {
        auto customers = std::make_shared<ApiCustomerRepository>(m_env->api(), host);
        auto jobs =
            std::make_shared<ApiJobRepository>(m_env->api(), std::make_shared<ApiCustomerRepository>(m_env->api()));
        Customer customer;
        customer.customerNumber = QStringLiteral("10013");
        customer.lastName = QStringLiteral("Demir");
        return std::make_unique<AddCustomerBloc>(customers, jobs, customer);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_env->backend().seed(QStringLiteral("lexware-office-contacts"), {{"lexware_contact_id", "1db63d7c 33e7"},
                                                                          {"customer_number", "10013"},
                                                                          {"first_name", "Elif"},
                                                                          {"last_name", "Demir"}});
    }
    void cleanup() { m_env.reset(); }

    void theContactIsFetchedByItsId()
    {
        auto bloc = makeBloc(QStringLiteral("app.lexware.example"));
        bloc->add(add_customer::GetLexofficeCustomer{QStringLiteral("1db63d7c 33e7")});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::loaded);
        QCOMPARE(bloc->state().lexofficeCustomer->firstName, QStringLiteral("Elif"));
        const QList<BackendRequest> requests = m_env->backend().requests();
        QVERIFY(std::any_of(requests.cbegin(), requests.cend(), [](const BackendRequest &request) {
            // One decoded segment: the id went out encoded as a single path segment.
            return request.segments == QStringList{QStringLiteral("customers"), QStringLiteral("lexware-office"),
                                                   QStringLiteral("1db63d7c 33e7")};
        }));
    }

    void withoutAConnectionNothingIsAsked()
    {
        auto bloc = makeBloc(std::nullopt);
        m_env->backend().clearRequests();
        bloc->add(add_customer::GetLexofficeCustomer{QStringLiteral("1db63d7c 33e7")});
        QTRY_COMPARE(bloc->state().status, AddCustomerStatus::error);
        QCOMPARE(bloc->state().message, QStringLiteral("Fehler beim Laden des Lexware Office Kontakts (Verbindung zu "
                                                       "Lexware Office nicht eingerichtet)"));
        QCOMPARE(m_env->backend().requests().size(), 0);
    }
};

MORVANTIS_GUILESS_TEST(CustomerLexwareSyncTest)
#include "customer_lexware_sync_test.moc"
