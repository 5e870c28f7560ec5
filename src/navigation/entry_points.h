#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "cash_register_repository/models/receipt_position.h"
#include "customer_repository/models/customer.h"
#include "features/pos/blocs/split_payment_result.h"
#include "invoice_repository/models/invoice.h"
#include "invoice_repository/models/invoice_payment.h"
#include "invoice_repository/models/invoice_position.h"
#include "job_repository/models/job.h"
#include "job_repository/models/order_item.h"
#include "maintenance_repository/models/maintenance.h"
#include "shop_repository/models/tax.h"

class CustomerRepository;
class DeviceRepository;
class DialogService;
class ErrorRepository;
class JobRepository;
class KvaRepository;
class PartRepository;
class QWidget;

// The job editor: `job` edits that job, `jobNumber` loads it, neither takes in a new job (for
// `customer` when given). Repositories not given are built by the editor.
struct JobRouteRequest {
    std::optional<Job> job{};
    std::optional<QString> jobNumber{};
    bool quickMode = false;
    std::shared_ptr<JobRepository> jobs{};
    std::shared_ptr<KvaRepository> kvas{};
    std::shared_ptr<DeviceRepository> devices{};
    std::shared_ptr<ErrorRepository> errors{};
    std::shared_ptr<CustomerRepository> customers{};
    std::optional<Customer> customer{};       // the customer of a new job
    std::optional<Maintenance> maintenance{}; // the contract a new job is started from
};

// The invoice editor: `invoice` opens it; otherwise a new invoice prefilled with the customer, the
// jobs' numbers, the positions and the payments.
struct InvoiceRouteRequest {
    std::optional<Invoice> invoice{};
    std::optional<Customer> customer{};
    QList<Job> jobs{};
    QList<InvoicePosition> positions{};
    QList<InvoicePayment> payments{};
    std::shared_ptr<CustomerRepository> customers{};
    std::shared_ptr<JobRepository> jobRepository{};
    std::shared_ptr<PartRepository> parts{};
};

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

// The appointment dialog: the calendar of a branch for a job, a customer or neither.
struct CalendarDialogRequest {
    std::optional<int> branchNumber{};
    std::optional<Job> job{};
    std::optional<Customer> customer{};
};

// The small card of a customer: number, name, e-mail and a way to the customer editor.
struct CustomerDialogRequest {
    Customer customer{};
    std::shared_ptr<CustomerRepository> customers{};
    std::shared_ptr<JobRepository> jobs{};
    std::shared_ptr<DialogService> dialogs{}; // opens the mail link
};

// The tracking data of a device sent to the customer. `confirm` receives the tracking number and the
// delivery service when the user confirms (the job editor stores them and saves or notifies).
struct TrackingDialogRequest {
    QString trackingNumber{};
    QString deliveryService{};
    std::function<void(const QString &trackingNumber, const QString &deliveryService)> confirm{};
};

// The invoices of a saved job, to open one or to start another for the job's customer.
struct InvoiceSelectionRequest {
    QList<Invoice> invoices{};
    Job job{};
    std::optional<Customer> customer{};
    bool showImeiLabel = false;
    std::optional<Tax> tax{}; // the shop's first rate
    std::shared_ptr<CustomerRepository> customers{};
    std::shared_ptr<JobRepository> jobs{};
    std::shared_ptr<PartRepository> parts{};
};

// The row of billing states with which the job editor sets a saved job's state.
struct BillingStatusSelectorRequest {
    int value = 0;
    bool changed = false; // a pending state differs from the saved one
    std::function<void(int value)> onChange{};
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
    EntryPoints();

    std::function<QCoro::Task<void>(QWidget *from, JobRouteRequest request)> routeToJob;
    std::function<QCoro::Task<void>(QWidget *from, InvoiceRouteRequest request)> routeToInvoice;
    std::function<QCoro::Task<void>(QWidget *from, CustomerRouteRequest request)> routeToCustomer;
    std::function<QCoro::Task<void>(QWidget *from, CalendarDialogRequest request)> showCalendarDialog;
    // False in every case: the card has no confirming action.
    std::function<QCoro::Task<bool>(QWidget *from, CustomerDialogRequest request)> showCustomerDialog;
    // True after "Bestätigen".
    std::function<QCoro::Task<bool>(QWidget *from, TrackingDialogRequest request)> showTrackingDialog;
    // True for the parent customer, false for the job's own customer (also when closed).
    std::function<QCoro::Task<bool>(QWidget *from)> showInvoiceTargetDialog;
    std::function<QCoro::Task<bool>(QWidget *from, InvoiceSelectionRequest request)> showInvoiceSelectionDialog;
    // The saved job's complete new list of order items after "Speichern", none otherwise.
    std::function<QCoro::Task<std::optional<QList<OrderItem>>>(QWidget *from, Job savedJob)> showOrderItemsDialog;
    std::function<QWidget *(QWidget *parent, BillingStatusSelectorRequest request)> billingStatusSelector;
    // A till of its own as a dialog, selling `positions`: the paid receipt's result, none when closed.
    std::function<QCoro::Task<std::optional<PosDialogResult>>(QWidget *from, QList<ReceiptPosition> positions)>
        showPosDialog;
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
