#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "customer_repository/models/customer.h"

class TopicStream;

struct CustomerQueryOptions {
    qint64 offset = 0;
    // "/customers" alone, every other option ignored: the first accounting sync fetches all.
    bool noQuery = false;
    std::optional<bool> onlyB2b;
    std::optional<bool> showSupplier;
};

// Customers and suppliers of the shop. Failures are thrown: the ApiError classes for backend answers,
// RecordParseError ("Failed to parse customer data: ...") for answers that cannot be read.
class CustomerRepository {
public:
    virtual ~CustomerRepository() = default;

    using QueryOptions = CustomerQueryOptions;

    // (total count, one page of 25)
    virtual QCoro::Task<std::pair<qint64, QList<Customer>>> queryCustomers(QString searchText,
                                                                           QueryOptions options = {}) = 0;
    virtual QCoro::Task<Customer> createCustomer(Customer customer) = 0;
    // Sent to the stored customer's number; the body is the changed customer.
    virtual QCoro::Task<Customer> updateCustomer(Customer stored, Customer changed) = 0;
    virtual QCoro::Task<void> deleteCustomer(Customer customer) = 0;
    virtual QCoro::Task<Customer> getCustomerByNumber(QString customerNumber) = 0;
    // The business sign-in of the public self check-in.
    virtual QCoro::Task<Customer> getPublicB2bCustomer(int shopNumber, QString email, QString b2bCode) = 0;
    virtual QCoro::Task<void> sendB2bNotification(Customer customer) = 0;
    virtual QCoro::Task<void> downloadCsv() = 0;
    virtual QCoro::Task<Customer> getLexwareCustomer(QString contactId) = 0;
    virtual QCoro::Task<std::pair<qint64, QList<Customer>>> listAllLexofficeCustomers() = 0;
    // Never fails towards the caller: a failure is logged and nothing is opened.
    virtual QCoro::Task<void> openCustomerInLexware(QString contactId) = 0;
    // The self check-in's look-up of an existing customer: there is none to match against, so the
    // kiosk always goes on with the entered data.
    virtual QCoro::Task<std::optional<Customer>> matchCustomer(Customer entered) = 0;

    // Messages of the topic "customers"; `data` holds a Customer. Connects on first call.
    virtual TopicStream *customer() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;
};
