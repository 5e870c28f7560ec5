#include "customer_repository/api_customer_repository.h"

#include <stdexcept>

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/logging/logger.h"
#include "customer_repository/entities/customer_entity.h"

namespace {

QString pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

Customer readCustomer(const nlohmann::ordered_json &json)
{
    return Customer::fromEntity(CustomerEntity::fromJson(json));
}

} // namespace

ApiCustomerRepository::ApiCustomerRepository(std::shared_ptr<ExpressApiRepository> api,
                                             std::optional<QString> lexwareAppHost, UrlOpener openUrl)
    : m_api(std::move(api))
    , m_lexwareAppHost(std::move(lexwareAppHost))
    , m_openUrl(std::move(openUrl))
    , m_subscription(WebSocketTopicSubscription::forRecords<Customer>(m_api, QStringLiteral("customers"),
                                                                      QStringLiteral("customer"), &readCustomer))
{
}

ApiCustomerRepository::~ApiCustomerRepository() = default;

QString ApiCustomerRepository::queryPath(const QString &searchText, const QueryOptions &options)
{
    if (options.noQuery)
        return QStringLiteral("/customers");
    QString path = QStringLiteral("/customers?take=25&skip=") + QString::number(options.offset) +
                   QStringLiteral("&all=") + encodeQueryValue(searchText);
    if (options.onlyB2b.value_or(false))
        path += QStringLiteral("&b2b=notnull");
    if (options.showSupplier.value_or(false))
        path += QStringLiteral("&category=supplier");
    else
        path += QStringLiteral("&category_inverted=supplier");
    return path;
}

QCoro::Task<std::pair<qint64, QList<Customer>>> ApiCustomerRepository::queryCustomers(QString searchText,
                                                                                      QueryOptions options)
{
    const ListResponse response = co_await m_api->authenticatedApiRequestList(queryPath(searchText, options));
    co_return parseRecordList<Customer>(response, dataText, &readCustomer);
}

QCoro::Task<Customer> ApiCustomerRepository::createCustomer(Customer customer)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/customers"),
                                                                    withBody(customer.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readCustomer(json); });
}

QCoro::Task<Customer> ApiCustomerRepository::updateCustomer(Customer stored, Customer changed)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/customers/") + pathSegment(stored.customerNumber.value_or(QString())),
        withBody(changed.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readCustomer(json); });
}

QCoro::Task<void> ApiCustomerRepository::deleteCustomer(Customer customer)
{
    co_await m_api->authenticatedApiRequestSingle(
        RequestType::delete_, QStringLiteral("/customers/") + pathSegment(customer.customerNumber.value_or(QString())));
}

QCoro::Task<Customer> ApiCustomerRepository::getCustomerByNumber(QString customerNumber)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::get, QStringLiteral("/customers/") +
                                                                                          pathSegment(customerNumber));
    co_return parseRecord(dataText, [&] { return readCustomer(json); });
}

QCoro::Task<Customer> ApiCustomerRepository::getPublicB2bCustomer(int shopNumber, QString email, QString b2bCode)
{
    nlohmann::ordered_json body = {{"email", email.toStdString()}, {"b2b_code", b2bCode.toStdString()}};
    const auto json = co_await m_api->optionallyAuthenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/customers/public/") + QString::number(shopNumber),
        withBody(std::move(body)));
    co_return parseRecord(dataText, [&] { return readCustomer(json); });
}

QCoro::Task<void> ApiCustomerRepository::sendB2bNotification(Customer customer)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::post,
                                                  QStringLiteral("/customers/b2b-welcome/") +
                                                      pathSegment(customer.customerNumber.value_or(QString())));
}

QCoro::Task<void> ApiCustomerRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("customer"));
}

QCoro::Task<Customer> ApiCustomerRepository::getLexwareCustomer(QString contactId)
{
    if (!m_lexwareAppHost)
        throw std::runtime_error(noLexwareConnectionText.toStdString());
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::get, QStringLiteral("/customers/lexware-office/") + pathSegment(contactId));
    co_return parseRecord(dataText, [&] { return readCustomer(json); });
}

QCoro::Task<std::pair<qint64, QList<Customer>>> ApiCustomerRepository::listAllLexofficeCustomers()
{
    const ListResponse response =
        co_await m_api->authenticatedApiRequestList(QStringLiteral("/customers/lexware-office"));
    co_return parseRecordList<Customer>(response, dataText, &readCustomer);
}

QCoro::Task<void> ApiCustomerRepository::openCustomerInLexware(QString contactId)
{
    try {
        if (!m_lexwareAppHost)
            throw std::runtime_error(noLexwareConnectionText.toStdString());
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(*m_lexwareAppHost, QUrl::StrictMode);
        url.setPath(QStringLiteral("/contacts/") + pathSegment(contactId), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            throw std::runtime_error("invalid address of the Lexware Office connection");
        if (!m_openUrl || !m_openUrl(url))
            throw std::runtime_error("the address could not be opened");
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("error opening the customer in lexoffice ") + QString::fromUtf8(error.what()),
                       QString::fromUtf8(error.what()));
    }
    co_return;
}

QCoro::Task<std::optional<Customer>> ApiCustomerRepository::matchCustomer(Customer)
{
    co_return std::nullopt;
}

TopicStream *ApiCustomerRepository::customer()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiCustomerRepository::cancelSubscription()
{
    co_await m_subscription->cancel();
}
