#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "core/topics/topic_stream.h"
#include "customer_repository/api_customer_repository.h"
#include "customer_repository/entities/customer_entity.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

Q_DECLARE_METATYPE(CustomerQueryOptions)

namespace {

Json customerJson(const char *number, const char *firstName)
{
    return Json{{"customer_number", number}, {"first_name", firstName}, {"last_name", "Berg"}, {"category", "kunde"}};
}

QString errorText(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class CustomerRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_opened.clear();
        m_repository = std::make_unique<ApiCustomerRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queriesAskForTheExactPath_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<CustomerQueryOptions>("options");
        QTest::addColumn<QString>("query");
        CustomerQueryOptions page3;
        page3.offset = 50;
        QTest::newRow("empty search, offset 50") << "" << page3 << "take=25&skip=50&all=&category_inverted=supplier";
        CustomerQueryOptions both;
        both.onlyB2b = true;
        both.showSupplier = true;
        QTest::newRow("business suppliers") << "x" << both << "take=25&skip=0&all=x&b2b=notnull&category=supplier";
        CustomerQueryOptions notB2b;
        notB2b.onlyB2b = false;
        QTest::newRow("b2b false") << "" << notB2b << "take=25&skip=0&all=&category_inverted=supplier";
    }
    void queriesAskForTheExactPath()
    {
        QFETCH(QString, search);
        QFETCH(CustomerQueryOptions, options);
        QFETCH(QString, query);
        await(m_repository->queryCustomers(search, options));
        const QList<BackendRequest> sent = m_env->backend().requests("GET", QStringLiteral("/customers"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.query(QUrl::FullyEncoded), query);
    }

    void noQuerySendsTheBarePath()
    {
        CustomerQueryOptions options;
        options.noQuery = true;
        options.offset = 75;
        options.showSupplier = true;
        await(m_repository->queryCustomers(QStringLiteral("egal"), options));
        const QList<BackendRequest> sent = m_env->backend().requests("GET", QStringLiteral("/customers"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().query.isEmpty());
    }

    void aSearchTextArrivesAsOneValue()
    {
        const QString search = QStringLiteral("Müller & Söhne #1 +%");
        await(m_repository->queryCustomers(search));
        const BackendRequest sent = m_env->backend().requests("GET", QStringLiteral("/customers")).first();
        QCOMPARE(sent.queryValue(QStringLiteral("all")), search);
        QCOMPARE(sent.query.queryItems().size(), 4);
    }

    void aListReadsCountAndCustomersInOrder()
    {
        m_env->backend().seed(QStringLiteral("customers"), customerJson("2", "Bea"));
        m_env->backend().seed(QStringLiteral("customers"), customerJson("1", "Anna"));
        const auto [count, customers] = await(m_repository->queryCustomers(QString()));
        QCOMPARE(count, 2);
        QCOMPARE(customers.size(), 2);
        QCOMPARE(customers.at(0).firstName, QStringLiteral("Bea"));
        QCOMPARE(customers.at(1).category, QStringLiteral("Kunde"));
    }

    void oneUnreadableCustomerFailsTheList()
    {
        m_env->backend().respond(
            "GET", QStringLiteral("/customers"),
            BackendResponse::json(
                {{"entities", Json::array({customerJson("1", "Anna"), {{"first_name", 7}}})}, {"count", 2}}));
        const QString text = errorText(awaitFailure(m_repository->queryCustomers(QString())));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse customer data: ")), qPrintable(text));
    }

    void createAndUpdateSendTheCustomersWireForm()
    {
        Customer customer = Customer::fromEntity(CustomerEntity::fromJson(customerJson("", "Anna")));
        customer.customerNumber.reset();
        customer.title = QStringLiteral("Dr.");
        const Customer created = await(m_repository->createCustomer(customer));
        QVERIFY(created.customerNumber && !created.customerNumber->isEmpty());
        const Json body = m_env->backend().requests("POST", QStringLiteral("/customers")).first().json();
        COMPARE_JSON(body["titel"], "Dr.");
        QVERIFY(body["customer_number"].is_null());

        Customer changed = created;
        changed.customerNumber = QStringLiteral("neu/1");
        changed.email = QStringLiteral("anna@example.de");
        m_env->backend().route("PUT", QStringLiteral("/customers/:number"),
                               [](const BackendRequest &request) { return BackendResponse::json(request.json()); });
        const Customer updated = await(m_repository->updateCustomer(created, changed));
        QCOMPARE(updated.email, QStringLiteral("anna@example.de"));
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.segments, (QStringList{QStringLiteral("customers"), *created.customerNumber}));
        COMPARE_JSON(put.json()["customer_number"], "neu/1");
    }

    void numbersGoIntoThePathAsOneSegment()
    {
        Customer customer;
        customer.customerNumber = QStringLiteral("K/7 ä");
        awaitFailure(m_repository->deleteCustomer(customer));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.method, QByteArray("DELETE"));
        QCOMPARE(sent.segments, (QStringList{QStringLiteral("customers"), QStringLiteral("K/7 ä")}));
    }

    void theBusinessSignInGoesOutWithoutAToken()
    {
        Json customer = customerJson("9", "Firma");
        customer["email"] = "einkauf@firma.de";
        customer["b2b_code"] = "X7";
        m_env->backend().seed(QStringLiteral("customers"), customer);
        m_env->storeTokens(QString(), QString());
        ApiCustomerRepository repository(m_env->api());
        const Customer found =
            await(repository.getPublicB2bCustomer(7, QStringLiteral("einkauf@firma.de"), QStringLiteral("X7")));
        QCOMPARE(found.customerNumber, QStringLiteral("9"));
        const BackendRequest sent = m_env->backend().requests("POST", QStringLiteral("/customers/public/7")).first();
        COMPARE_JSON(sent.json(), (Json{{"email", "einkauf@firma.de"}, {"b2b_code", "X7"}}));
    }

    void theWelcomeMailIsAPostWithoutBody()
    {
        m_env->backend().seed(QStringLiteral("customers"), customerJson("9", "Firma"));
        Customer customer;
        customer.customerNumber = QStringLiteral("9");
        await(m_repository->sendB2bNotification(customer));
        const BackendRequest sent =
            m_env->backend().requests("POST", QStringLiteral("/customers/b2b-welcome/9")).first();
        QCOMPARE(sent.body, QByteArray("null"));
        QVERIFY(!sent.hasHeader("content-type"));
    }

    void lexwareWithoutConnectionSendsNothing()
    {
        m_env->backend().clearRequests();
        const QString text = errorText(awaitFailure(m_repository->getLexwareCustomer(QStringLiteral("c-1"))));
        QCOMPARE(text, QStringLiteral("Verbindung zu Lexware Office nicht eingerichtet"));

        await(m_repository->openCustomerInLexware(QStringLiteral("c-1")));
        QVERIFY(m_env->logText().contains(QStringLiteral("error opening the customer in lexoffice ")));
        QCOMPARE(m_env->backend().requests().size(), 0);
    }

    void lexwareLookUpsWithAConnection()
    {
        ApiCustomerRepository repository(m_env->api(), QStringLiteral("app.lexware.example"), [this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
        m_env->backend().respond("GET", QStringLiteral("/customers/lexware-office/c-1"),
                                 BackendResponse::json(customerJson("", "Lex")));
        QCOMPARE(await(repository.getLexwareCustomer(QStringLiteral("c-1"))).firstName, QStringLiteral("Lex"));
        await(repository.openCustomerInLexware(QStringLiteral("c-1")));
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://app.lexware.example/contacts/c-1"))}));
    }

    void matchingSendsNothingAndFindsNone()
    {
        m_env->backend().clearRequests();
        QCOMPARE(await(m_repository->matchCustomer(Customer())), std::nullopt);
        QCOMPARE(m_env->backend().requests().size(), 0);
    }

    void topicMessagesCarryCustomers()
    {
        TopicStream *stream = m_repository->customer();
        QSignalSpy spy(stream, &TopicStream::message);
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("customers")));
        m_env->backend().publish(QStringLiteral("customers"), QStringLiteral("update"), customerJson("3", "Cem"));
        QVERIFY(spy.wait());
        const TopicMessage message = spy.first().first().value<TopicMessage>();
        QCOMPARE(message.record<Customer>().firstName, QStringLiteral("Cem"));
        await(m_repository->cancelSubscription());
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiCustomerRepository> m_repository;
    QList<QUrl> m_opened;
};

MORVANTIS_GUILESS_TEST(CustomerRepositoryTest)
#include "customer_repository_test.moc"
