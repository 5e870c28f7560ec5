/*
 * Lets tests decide what the repositories answer and see what was asked of them. A test fills the
 * public fields, shares the object with a bloc and later reads the recorded lists. Most customer
 * operations await a named script step before they answer, and whether a call is recorded before
 * or after that step decides if a failed one is visible. Nothing is really stored: creating,
 * updating or deleting leaves the list of customers as the test set it. Messages published on a
 * topic reach whoever subscribed through the repository.
 */
#pragma once

// In-memory customer and job repositories for the customer holders and screens: they record every
// call, answer from scripted records and can fail or stall through their CallScript.

#include <stdexcept>

#include "core/topics/topic_stream.h"
#include "customer_repository/customer_repository.h"
#include "job_repository/job_repository.h"
#include "support/call_script.h"

class FakeCustomerFeatureRepository : public CustomerRepository {
public:
    // Steps are named after the operation, mostly followed by its argument, for example
    // "deleteCustomer 10001".
    CallScript script;
    // Handed out by address, so the repository has to outlive its subscribers.
    TopicStream topic;
    // The records a query pages through (filters are not applied; the request is in `queries`).
    QList<Customer> customers;
    QList<std::pair<QString, CustomerQueryOptions>> queries;
    // Each pair holds the stored customer first and the changed one second, which lets a test see
    // a changed number.
    QList<std::pair<Customer, Customer>> updates;
    QList<Customer> created;
    // While empty, asking for a contact fails as not found.
    std::optional<Customer> lexwareContact;
    bool lexwareConnected = true;
    QStringList openedContacts;
    int cancelled = 0;

    QCoro::Task<std::pair<qint64, QList<Customer>>> queryCustomers(QString searchText, QueryOptions options) override
    {
        // Recorded before the step, so a query that stalls or fails is counted too.
        queries.append({searchText, options});
        co_await script.step(QStringLiteral("queryCustomers ") + searchText);
        // The total covers all records while the list holds one page: with 30 customers and offset
        // 25 it returns 30 and the last 5.
        co_return std::pair<qint64, QList<Customer>>{customers.size(), customers.mid(options.offset, 25)};
    }
    QCoro::Task<Customer> createCustomer(Customer customer) override
    {
        // The step comes before recording, so a failed creation does not appear in the created
        // list.
        co_await script.step(QStringLiteral("createCustomer"));
        Customer stored = customer;
        // Gives a new customer a number as a backend would. The number is fixed, so two customers
        // created without one end up with the same.
        if (!stored.customerNumber)
            stored.customerNumber = QStringLiteral("20001");
        created.append(stored);
        co_return stored;
    }
    QCoro::Task<Customer> updateCustomer(Customer stored, Customer changed) override
    {
        // Unlike a creation, an update is recorded before the step and stays visible when it
        // fails.
        updates.append({stored, changed});
        co_await script.step(QStringLiteral("updateCustomer ") + stored.customerNumber.value_or(QString()));
        Customer saved = changed;
        // The version counts on from the stored customer, not the changed one: 3 becomes 4, and an
        // unset version becomes 1.
        saved.version = stored.version.value_or(0) + 1;
        co_return saved;
    }
    QCoro::Task<void> deleteCustomer(Customer customer) override
    {
        // Deleting shows up only as a script step; the customer stays in the list and would be
        // returned by the next query.
        co_await script.step(QStringLiteral("deleteCustomer ") + customer.customerNumber.value_or(QString()));
    }
    QCoro::Task<Customer> getCustomerByNumber(QString customerNumber) override
    {
        co_await script.step(QStringLiteral("getCustomerByNumber ") + customerNumber);
        throw std::runtime_error("not scripted");
    }
    QCoro::Task<Customer> getPublicB2bCustomer(int, QString, QString) override
    {
        co_await script.step(QStringLiteral("getPublicB2bCustomer"));
        throw std::runtime_error("not scripted");
    }
    QCoro::Task<void> sendB2bNotification(Customer customer) override
    {
        co_await script.step(QStringLiteral("sendB2bNotification ") + customer.customerNumber.value_or(QString()));
    }
    QCoro::Task<void> downloadCsv() override { co_await script.step(QStringLiteral("downloadCsv")); }
    QCoro::Task<Customer> getLexwareCustomer(QString contactId) override
    {
        // Checked before the step, so a missing connection fails without leaving a trace in the
        // script.
        if (!lexwareConnected)
            throw std::runtime_error("Verbindung zu Lexware Office nicht eingerichtet");
        co_await script.step(QStringLiteral("getLexwareCustomer ") + contactId);
        if (!lexwareContact)
            throw std::runtime_error("Kontakt nicht gefunden");
        // Copied: the coroutine's return may move from what it is given.
        Customer contact = *lexwareContact;
        co_return contact;
    }
    QCoro::Task<std::pair<qint64, QList<Customer>>> listAllLexofficeCustomers() override
    {
        co_await script.step(QStringLiteral("listAllLexofficeCustomers"));
        co_return std::pair<qint64, QList<Customer>>{0, {}};
    }
    QCoro::Task<void> openCustomerInLexware(QString contactId) override
    {
        openedContacts.append(contactId);
        co_await script.step(QStringLiteral("openCustomerInLexware ") + contactId);
    }
    // Reports no match, and does so without a script step.
    QCoro::Task<std::optional<Customer>> matchCustomer(Customer) override { co_return std::nullopt; }
    TopicStream *customer() override { return &topic; }
    QCoro::Task<void> cancelSubscription() override
    {
        // A QCoro task starts running when it is called, so the count goes up at once, without
        // waiting for the event loop.
        ++cancelled;
        co_return;
    }
};

// Only the job history is answered; the other operations are not used by the customer pages.
class FakeCustomerJobRepository : public JobRepository {
public:
    CallScript script;
    TopicStream topic;
    // Set apart from the list of jobs, so a test can announce more jobs than one answer holds.
    qint64 total = 0;
    QList<Job> jobs;
    QList<JobQueryOptions> queries;

    TopicStream *job() override { return &topic; }
    QCoro::Task<void> cancelSubscription() override { co_return; }
    QCoro::Task<std::pair<qint64, QList<Job>>> queryJobs(QString, QueryOptions options) override
    {
        // Keeps the options but drops the search text. Every offset gets the same jobs, so a test
        // for further pages has to change the list between queries.
        queries.append(options);
        co_await script.step(QStringLiteral("queryJobs ") + QString::number(options.offset));
        co_return std::pair<qint64, QList<Job>>{total, jobs};
    }
    // Like the other unused operations this is a plain function, not a coroutine, so the exception
    // leaves at the call itself and not when the task is awaited.
    QCoro::Task<Job> getJobByNumber(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<std::optional<Job>> getJobByReturnCard(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<Job> createJob(Job) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> createPublicJob(int, Job) override { throw std::logic_error("unused"); }
    QCoro::Task<Job> updateJob(Job, Job, bool) override { throw std::logic_error("unused"); }
    QCoro::Task<void> deleteJob(Job) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> getJobPdf(QString, bool) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> getJobHistoryPdf(QString, bool) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> getJobLabelPdf(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> getCombinedLabelPdf(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> getDeliveryNotePdf(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<void> sendNotification(Job, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<void> sendJobHistoryNotification(Job, JobHistory) override { throw std::logic_error("unused"); }
    QCoro::Task<void> sendCodeRequestNotification(Job) override { throw std::logic_error("unused"); }
    QCoro::Task<std::pair<qint64, QList<OrderItem>>> queryOrderItems() override { throw std::logic_error("unused"); }
    QCoro::Task<OrderItem> editOrderItem(OrderItem) override { throw std::logic_error("unused"); }
    QCoro::Task<void> deleteOrderItem(OrderItem) override { throw std::logic_error("unused"); }
    QCoro::Task<std::pair<qint64, QList<DeliveryTarget>>> queryDeliveryTargets(QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<void> deleteDeliveryTarget(QString) override { throw std::logic_error("unused"); }
};

// Builds a complete private customer with a fixed name and address. Mobile and telephone numbers,
// business code, Lexware contact, parents and version are left untouched, so a test sets just what
// it depends on.
inline Customer customerFixture(const QString &number, const QString &lastName, const QString &firm = {})
{
    Customer customer;
    customer.customerNumber = number;
    customer.salutation = QStringLiteral("Frau");
    customer.firstName = QStringLiteral("Anna");
    customer.lastName = lastName;
    customer.firm = firm;
    customer.street = QStringLiteral("Torstraße 1");
    customer.plz = QStringLiteral("10119");
    customer.city = QStringLiteral("Berlin");
    // The same address for each fixture; tests that tell customers apart by email have to set
    // their own.
    customer.email = QStringLiteral("anna@example.de");
    customer.category = Customer::customerCategory;
    return customer;
}
