#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "customer_repository/models/customer.h"

class CustomerRepository;
class JobRepository;
class QWidget;

// What the customer editor is opened with. Repositories that are not given are built by the editor
// on the shared client; no customer opens the editor for a new one.
struct CustomerRouteRequest {
    std::shared_ptr<CustomerRepository> customerRepository{};
    std::shared_ptr<JobRepository> jobRepository{};
    std::optional<Customer> customer{};
    // Fields a new customer starts with (the calendar's appointment).
    std::optional<Customer> prefillCustomer{};
    // The editor closes after a save instead of staying on the saved customer.
    bool closeOnSave = false;
};

// Pages and dialogs that one feature opens for another (a job from the customer editor, the till from
// an invoice, a customer from the job editor ...). Features never link each other's screens: a caller
// goes through the hook in `EntryPoints`, and the feature that owns the page installs its
// implementation when the program starts (src/app). Until a feature is built, and in tests that do not
// install it, a hook opens a placeholder with the page's German title.
//
// A hook is a `std::function` field of `EntryPoints` taking the widget it is opened from first (for
// its window's page stack or as the dialog's parent), then the page's own arguments; its default
// (in entry_points.cpp) opens the placeholder. Keep each hook's arguments to what its page needs.
struct EntryPoints {
    // The customer editor ("Kunde"); completes when its page was closed.
    std::function<QCoro::Task<void>(QWidget *from, CustomerRouteRequest request)> routeToCustomer;
    // The job editor ("Auftrag"): a new job for `customer`, or the stored job `jobNumber`.
    std::function<QCoro::Task<void>(QWidget *from, std::optional<Customer> customer, std::optional<QString> jobNumber)>
        routeToJob;
    // The appointment dialog ("Termin erstellen") of a branch, for `customer`.
    std::function<QCoro::Task<void>(QWidget *from, std::optional<int> branchNumber, std::optional<Customer> customer)>
        showCalendarDialog;
};

// The program's one set of entry points.
EntryPoints &entryPoints();

namespace navigation {

// Pushes a placeholder page titled `title` above the pages of `from`'s window.
void pushPlaceholder(QWidget *from, const QString &title);

// Pushes a placeholder page and completes when it was left.
QCoro::Task<void> pushPlaceholderAndWait(QWidget *from, QString title);

// Opens the customer editor to create a customer for the caller and yields the customer created
// there, or none when the user backed out. The "createdCustomer" entry is emptied before and after, so
// a customer created earlier elsewhere is never taken for this one.
QCoro::Task<std::optional<Customer>> createCustomerThroughEditor(QWidget *from, CustomerRouteRequest request);

// A modal placeholder dialog titled `title` with a "Schließen" button; completes when it was closed.
QCoro::Task<void> showPlaceholderDialog(QWidget *from, QString title);

} // namespace navigation
