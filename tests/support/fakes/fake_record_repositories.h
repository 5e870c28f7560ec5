/*
 * A call takes the same path through any of these fakes: a text naming it goes to the fake's own
 * script, the script is awaited, and only then is a list read or an argument handed back. A
 * failure in the script therefore leaves before anything has changed, and a stalled call answers
 * with what the list holds when it resumes. Arguments do not shape the records returned: a search
 * gives the whole list, a lookup the first record or an empty answer. Apart from createCustomer no
 * call changes a list. The topic streams stand outside this path and are handed out without a note
 * in the script.
 */
#pragma once

// In-memory customer, condition, error, loaner and part repositories: each records its calls (see
// CallScript), can fail or stall them, and answers with the records the test put in. Editors hand
// these on to the editors they open; their own handlers rarely call them.

#include "condition_repository/condition_repository.h"
#include "customer_repository/customer_repository.h"
#include "error_repository/error_repository.h"
#include "loaner_repository/loaner_repository.h"
#include "part_repository/part_repository.h"
#include "support/call_script.h"

// Each task still uses the fake after its wait, so the fake has to outlive a call that the script
// stalls. The parameters are taken by value and live in the coroutine itself, so the caller's own
// objects may go earlier.
class FakeCustomerRepository : public CustomerRepository {
public:
    // One script per fake: all five classes record the same text for cancelSubscription, so only
    // the script it landed in tells which repository was asked.
    CallScript script;
    // Read by the search, the Lexoffice listing and the three single lookups, so these cannot be
    // given different answers at the same time.
    QList<Customer> customers;

    QCoro::Task<std::pair<qint64, QList<Customer>>> queryCustomers(QString searchText, QueryOptions) override
    {
        // A QCoro task starts running when it is called, so the step is reached even before the
        // caller awaits the result. A search for "Meyer" is passed on as "queryCustomers Meyer";
        // an empty search leaves the trailing space, which a comparison in a test has to include.
        co_await script.step(QStringLiteral("queryCustomers ") + searchText);
        // The options are ignored and nothing is paged: with 30 customers the answer is the total
        // 30 and all 30 records. The pair takes a copy, so the member stays filled for the next
        // call.
        co_return std::pair<qint64, QList<Customer>>{customers.size(), customers};
    }
    QCoro::Task<Customer> createCustomer(Customer customer) override
    {
        co_await script.step(QStringLiteral("createCustomer"));
        // Comes after the step, so a create that the script fails adds nothing. The record is kept
        // exactly as passed in; no number is assigned here.
        customers << customer;
        co_return customer;
    }
    // Echoes the edited record and leaves the list alone, so a later query still gives the old
    // one. A test that needs the edit to show up there has to change the list itself.
    QCoro::Task<Customer> updateCustomer(Customer, Customer changed) override
    {
        co_await script.step(QStringLiteral("updateCustomer"));
        co_return changed;
    }
    // The record stays in the list; a test sees the deletion only in the script.
    QCoro::Task<void> deleteCustomer(Customer) override { co_await script.step(QStringLiteral("deleteCustomer")); }
    QCoro::Task<Customer> getCustomerByNumber(QString customerNumber) override
    {
        co_await script.step(QStringLiteral("getCustomerByNumber ") + customerNumber);
        // The number is recorded but not looked up: with customers 17 and 42 in the list, asking
        // for 42 gives 17. On an empty list value(0) gives a default Customer where at(0) would
        // assert.
        co_return customers.value(0);
    }
    QCoro::Task<Customer> getPublicB2bCustomer(int, QString, QString) override
    {
        co_await script.step(QStringLiteral("getPublicB2bCustomer"));
        co_return customers.value(0);
    }
    QCoro::Task<void> sendB2bNotification(Customer) override
    {
        co_await script.step(QStringLiteral("sendB2bNotification"));
    }
    QCoro::Task<void> downloadCsv() override { co_await script.step(QStringLiteral("downloadCsv")); }
    QCoro::Task<Customer> getLexwareCustomer(QString contactId) override
    {
        co_await script.step(QStringLiteral("getLexwareCustomer ") + contactId);
        co_return customers.value(0);
    }
    QCoro::Task<std::pair<qint64, QList<Customer>>> listAllLexofficeCustomers() override
    {
        co_await script.step(QStringLiteral("listAllLexofficeCustomers"));
        co_return std::pair<qint64, QList<Customer>>{customers.size(), customers};
    }
    // The contact id is not part of the recorded text here, unlike in getLexwareCustomer, so a
    // test can check that the call happened but not for whom.
    QCoro::Task<void> openCustomerInLexware(QString) override
    {
        co_await script.step(QStringLiteral("openCustomerInLexware"));
    }
    // Reports no match even when the list holds an equal customer, so code under test takes its
    // "no such customer yet" path.
    QCoro::Task<std::optional<Customer>> matchCustomer(Customer) override
    {
        co_await script.step(QStringLiteral("matchCustomer"));
        co_return std::nullopt;
    }
    // The same stream on each call, still owned by the fake: a caller must not delete it or use it
    // after the fake is gone. A test publishes through this pointer too, as the member is private.
    TopicStream *customer() override { return &m_stream; }
    // Only notes the call. The stream is left as it is, so messages published afterwards still go
    // out on it.
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }

private:
    TopicStream m_stream;
};

class FakeConditionRepository : public ConditionRepository {
public:
    CallScript script;
    QList<Condition> conditions;

    TopicStream *condition() override { return &m_stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
    QCoro::Task<std::pair<qint64, QList<Condition>>> queryConditions(QString search, int) override
    {
        co_await script.step(QStringLiteral("queryConditions ") + search);
        co_return std::pair<qint64, QList<Condition>>{conditions.size(), conditions};
    }
    // Echoes the new record without adding it to the list, unlike createCustomer: a query after a
    // create still gives just what the test put in.
    QCoro::Task<Condition> createCondition(Condition condition) override
    {
        co_await script.step(QStringLiteral("createCondition"));
        co_return condition;
    }
    QCoro::Task<Condition> updateCondition(Condition, Condition edited) override
    {
        co_await script.step(QStringLiteral("updateCondition"));
        co_return edited;
    }
    QCoro::Task<void> deleteCondition(Condition) override { co_await script.step(QStringLiteral("deleteCondition")); }
    QCoro::Task<void> downloadCsv() override { co_await script.step(QStringLiteral("downloadCsv")); }

private:
    TopicStream m_stream;
};

class FakeErrorRepository : public ErrorRepository {
public:
    CallScript script;
    QList<Error> errors;

    TopicStream *error() override { return &m_stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
    QCoro::Task<std::pair<qint64, QList<Error>>> queryErrors(QString search, ErrorQuery) override
    {
        co_await script.step(QStringLiteral("queryErrors ") + search);
        co_return std::pair<qint64, QList<Error>>{errors.size(), errors};
    }
    QCoro::Task<Error> getErrorById(QString key) override
    {
        co_await script.step(QStringLiteral("getErrorById ") + key);
        // The first error whatever the key, or a default Error when the list is empty.
        co_return errors.value(0);
    }
    QCoro::Task<Error> createError(Error error) override
    {
        co_await script.step(QStringLiteral("createError"));
        co_return error;
    }
    QCoro::Task<Error> updateError(Error, Error edited) override
    {
        co_await script.step(QStringLiteral("updateError"));
        co_return edited;
    }
    QCoro::Task<void> deleteError(Error) override { co_await script.step(QStringLiteral("deleteError")); }
    QCoro::Task<void> downloadCsv() override { co_await script.step(QStringLiteral("downloadCsv")); }
    // Draws on the same list as queryErrors, without a total; the number passed in is neither used
    // nor recorded.
    QCoro::Task<QList<Error>> getPublicErrors(int) override
    {
        co_await script.step(QStringLiteral("getPublicErrors"));
        co_return errors;
    }

private:
    TopicStream m_stream;
};

class FakeLoanerRepository : public LoanerRepository {
public:
    CallScript script;
    QList<Loaner> loaners;

    TopicStream *loaner() override { return &m_stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
    QCoro::Task<std::pair<qint64, QList<Loaner>>> queryLoaners(QString search, int, bool showOnlyFree) override
    {
        // The flag is recorded as 1 or 0, so a search for "abc" among free loaners reads
        // "queryLoaners abc 1". It does not filter: the answer includes loaners that are lent out
        // if the test put them in.
        co_await script.step(QStringLiteral("queryLoaners %1 %2").arg(search).arg(showOnlyFree));
        co_return std::pair<qint64, QList<Loaner>>{loaners.size(), loaners};
    }
    QCoro::Task<Loaner> createLoaner(Loaner loaner) override
    {
        co_await script.step(QStringLiteral("createLoaner"));
        co_return loaner;
    }
    QCoro::Task<Loaner> updateLoaner(Loaner, Loaner edited) override
    {
        co_await script.step(QStringLiteral("updateLoaner"));
        co_return edited;
    }
    QCoro::Task<void> deleteLoaner(Loaner) override { co_await script.step(QStringLiteral("deleteLoaner")); }

private:
    TopicStream m_stream;
};

class FakePartRepository : public PartRepository {
public:
    CallScript script;
    // Not called parts, because the stream method below already has that name and a class cannot
    // have both.
    QList<Part> storedParts;
    // Separate from storedParts with no link between the two: a test that needs an individual part
    // to belong to a stored one has to make the records agree itself.
    QList<IndividualPart> individualParts;

    TopicStream *parts() override { return &m_stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
    QCoro::Task<std::pair<qint64, QList<Part>>> queryParts(QString search, PartQuery) override
    {
        co_await script.step(QStringLiteral("queryParts ") + search);
        co_return std::pair<qint64, QList<Part>>{storedParts.size(), storedParts};
    }
    QCoro::Task<Part> updatePart(Part, Part changed) override
    {
        co_await script.step(QStringLiteral("updatePart"));
        co_return changed;
    }
    QCoro::Task<void> deletePart(Part) override { co_await script.step(QStringLiteral("deletePart")); }
    QCoro::Task<void> downloadInventoryCsv() override { co_await script.step(QStringLiteral("downloadInventoryCsv")); }
    QCoro::Task<IndividualPart> resolveShort(QString shortId) override
    {
        co_await script.step(QStringLiteral("resolveShort ") + shortId);
        co_return individualParts.value(0);
    }
    // An empty result for any code, even one that a stored part carries. To drive the path of a
    // failed lookup, let the script fail the call instead.
    QCoro::Task<ResolvedPart> resolvePartNumber(QString code) override
    {
        co_await script.step(QStringLiteral("resolvePartNumber ") + code);
        co_return ResolvedPart{};
    }
    QCoro::Task<std::pair<qint64, QList<IndividualPart>>>
    listIndividualParts(std::optional<QString>, std::optional<bool>, IndividualPartQuery) override
    {
        co_await script.step(QStringLiteral("listIndividualParts"));
        co_return std::pair<qint64, QList<IndividualPart>>{individualParts.size(), individualParts};
    }
    // The part passed in is not compared with anything; the first individual part is the answer,
    // or a default one if there is none.
    QCoro::Task<IndividualPart> getIndividualPartByPart(Part) override
    {
        co_await script.step(QStringLiteral("getIndividualPartByPart"));
        co_return individualParts.value(0);
    }
    QCoro::Task<IndividualPart> getIndividualPartByShort(QString shortId) override
    {
        co_await script.step(QStringLiteral("getIndividualPartByShort ") + shortId);
        co_return individualParts.value(0);
    }
    // Finds no valid part whatever the list holds. Only the short id is recorded, not the first
    // argument.
    QCoro::Task<std::optional<IndividualPart>> validateIndividualPartId(QString, QString shortId) override
    {
        co_await script.step(QStringLiteral("validateIndividualPartId ") + shortId);
        co_return std::nullopt;
    }
    QCoro::Task<void> deleteIndividualPart(IndividualPart) override
    {
        co_await script.step(QStringLiteral("deleteIndividualPart"));
    }
    // Gives a null string in place of a document, so code that goes on to print or decode the
    // label gets empty input.
    QCoro::Task<QString> getLabelPdf(std::optional<QStringList>, std::optional<QString>) override
    {
        co_await script.step(QStringLiteral("getLabelPdf"));
        co_return QString();
    }
    // None of the lists passed in are recorded or checked against each other, and no delivery note
    // comes back.
    QCoro::Task<std::optional<PartDeliveryNote>> createDelivery(QList<Part>, QList<int>, QList<double>,
                                                                std::optional<PartDeliveryNote>,
                                                                std::optional<QByteArray>) override
    {
        co_await script.step(QStringLiteral("createDelivery"));
        co_return std::nullopt;
    }

private:
    TopicStream m_stream;
};
