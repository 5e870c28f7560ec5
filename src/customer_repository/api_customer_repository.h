#pragma once

#include <functional>
#include <memory>

#include <QUrl>

#include "api_repository/api_record_repository.h"
#include "customer_repository/customer_repository.h"

// Opens an address in the system's browser; false when it could not be opened.
using UrlOpener = std::function<bool(const QUrl &url)>;

class ApiCustomerRepository : public ApiRecordRepository<CustomerRepository, Customer> {
public:
    // `lexwareAppHost`: the web-app host of the shop's Lexware Office connection (host name without
    // scheme), none when the shop has not connected it or the page builds the repository without it.
    explicit ApiCustomerRepository(std::shared_ptr<ExpressApiRepository> api,
                                   std::optional<QString> lexwareAppHost = std::nullopt, UrlOpener openUrl = {});

    static inline const QString dataText = QStringLiteral("Failed to parse customer data: ");
    static inline const QString noLexwareConnectionText =
        QStringLiteral("Verbindung zu Lexware Office nicht eingerichtet");

    // The exact path of a list query; see queryCustomers.
    static QString queryPath(const QString &searchText, const QueryOptions &options);

    QCoro::Task<std::pair<qint64, QList<Customer>>> queryCustomers(QString searchText,
                                                                   QueryOptions options = {}) override;
    QCoro::Task<Customer> createCustomer(Customer customer) override;
    QCoro::Task<Customer> updateCustomer(Customer stored, Customer changed) override;
    QCoro::Task<void> deleteCustomer(Customer customer) override;
    QCoro::Task<Customer> getCustomerByNumber(QString customerNumber) override;
    QCoro::Task<Customer> getPublicB2bCustomer(int shopNumber, QString email, QString b2bCode) override;
    QCoro::Task<void> sendB2bNotification(Customer customer) override;
    QCoro::Task<void> downloadCsv() override;
    QCoro::Task<Customer> getLexwareCustomer(QString contactId) override;
    QCoro::Task<std::pair<qint64, QList<Customer>>> listAllLexofficeCustomers() override;
    QCoro::Task<void> openCustomerInLexware(QString contactId) override;
    QCoro::Task<std::optional<Customer>> matchCustomer(Customer entered) override;

    TopicStream *customer() override;

private:
    std::optional<QString> m_lexwareAppHost;
    UrlOpener m_openUrl;
};
