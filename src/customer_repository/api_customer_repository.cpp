#include "customer_repository/api_customer_repository.h"

#include <stdexcept>

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/logging/logger.h"
#include "customer_repository/entities/customer_entity.h"
#include "customer_repository/lexware_page.h"

namespace {

QString pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

constexpr auto readCustomer = &readThroughEntity<Customer, CustomerEntity>;

QString customerPath(const Customer &customer)
{
    return QStringLiteral("/customers/") + pathSegment(customer.customerNumber.value_or(QString()));
}

} // namespace

ApiCustomerRepository::ApiCustomerRepository(std::shared_ptr<ExpressApiRepository> api,
                                             std::optional<QString> lexwareAppHost, UrlOpener openUrl)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/customers"), QStringLiteral("customers"),
                                           QStringLiteral("customer"), dataText, readCustomer})
    , m_lexwareAppHost(std::move(lexwareAppHost))
    , m_openUrl(std::move(openUrl))
{
}

QString ApiCustomerRepository::queryPath(const QString &searchText, const QueryOptions &options)
{
    if (options.noQuery)
        return QStringLiteral("/customers");
    QString path = recordSearchPath(QStringLiteral("/customers"), options.offset, searchText);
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
    return queryRecords(queryPath(searchText, options));
}

QCoro::Task<Customer> ApiCustomerRepository::createCustomer(Customer customer)
{
    return createRecord(std::move(customer));
}

QCoro::Task<Customer> ApiCustomerRepository::updateCustomer(Customer stored, Customer changed)
{
    return updateRecord(customerPath(stored), std::move(changed));
}

QCoro::Task<void> ApiCustomerRepository::deleteCustomer(Customer customer)
{
    return deleteRecord(customerPath(customer));
}

QCoro::Task<Customer> ApiCustomerRepository::getCustomerByNumber(QString customerNumber)
{
    return fetchRecord(QStringLiteral("/customers/") + pathSegment(customerNumber));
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
    co_return co_await fetchRecord(QStringLiteral("/customers/lexware-office/") + pathSegment(contactId));
}

QCoro::Task<std::pair<qint64, QList<Customer>>> ApiCustomerRepository::listAllLexofficeCustomers()
{
    return queryRecords(QStringLiteral("/customers/lexware-office"));
}

QCoro::Task<void> ApiCustomerRepository::openCustomerInLexware(QString contactId)
{
    try {
        openLexwarePage(m_lexwareAppHost, QStringLiteral("/contacts/") + pathSegment(contactId), m_openUrl);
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
    return recordStream();
}
