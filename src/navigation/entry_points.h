#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "cash_register_repository/models/receipt_position.h"
#include "cash_register_repository/models/split_payment_result.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "invoice_repository/models/invoice.h"
#include "invoice_repository/models/invoice_payment.h"
#include "invoice_repository/models/invoice_position.h"
#include "job_repository/models/job.h"
#include "job_repository/models/order_item.h"
#include "maintenance_repository/models/maintenance.h"
#include "shop_repository/models/tax.h"

namespace jobs {
class AddJobBloc;
}
class CustomTextField;
class CustomerRepository;
class DeviceRepository;
class DialogService;
class ErrorRepository;
class InvoiceRepository;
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

// The invoice editor: `invoice` (only its number is used, the invoice is fetched again) or `invoiceId`
// opens a stored invoice; otherwise a new invoice, prefilled with the customer, the jobs' numbers, the
// positions, the payments and the text when any of them is given, else empty for writing by hand.
// Repositories not given are built by the editor.
struct InvoiceRouteRequest {
    std::optional<Invoice> invoice{};
    std::optional<Customer> customer{};
    QList<Job> jobs{};
    QList<InvoicePosition> positions{};
    QList<InvoicePayment> payments{};
    std::shared_ptr<CustomerRepository> customers{};
    std::shared_ptr<JobRepository> jobRepository{};
    std::shared_ptr<PartRepository> parts{};
    // A stored invoice known only by its number (a used part's invoice): the editor loads it.
    std::optional<QString> invoiceId{};
    std::optional<QString> invoiceText{}; // the "Freitext" of a new invoice
    // A new invoice's business flag; absent: business exactly when `customer` has a B2B code.
    std::optional<bool> b2b{};
    std::shared_ptr<InvoiceRepository> invoices{};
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

// The device editor: `device` edits that device, none creates one. Repositories not given are built by
// the editor on the shared client. With `closeOnSave` the editor closes after a save.
struct DeviceRouteRequest {
    std::shared_ptr<DeviceRepository> devices{};
    std::shared_ptr<ErrorRepository> errors{};
    std::optional<Device> device{};
    bool closeOnSave = false;
};

// The error editor, as the device editor.
struct ErrorRouteRequest {
    std::shared_ptr<ErrorRepository> errors{};
    std::optional<Error> error{};
    bool closeOnSave = false;
};

// The details of a supplier's delivery note with every piece it brought. Repositories not given are
// built on the shared client.
struct DeliveryNoteRouteRequest {
    std::optional<QString> deliveryNoteNumber{};
    std::shared_ptr<DeviceRepository> devices{};
    std::shared_ptr<PartRepository> parts{};
    QList<Tax> taxes{};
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

// A dialog of the job tools that works on the open job editor: it reads the editor's state and hands
// its result to the editor's state holder itself.
struct JobEditorDialogRequest {
    jobs::AddJobBloc *editor = nullptr;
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
// The maintenance editor: the contract when there is one, otherwise a new contract for the customer,
// device and serial number given.
struct MaintenanceEditorRequest {
    std::optional<Maintenance> maintenance{};
    std::optional<Customer> customer{};
    std::optional<Device> device{};
    std::optional<QString> imei{};
};

struct EntryPoints {
    EntryPoints();

    std::function<QCoro::Task<void>(QWidget *from, JobRouteRequest request)> routeToJob;
    std::function<QCoro::Task<void>(QWidget *from, InvoiceRouteRequest request)> routeToInvoice;
    std::function<QCoro::Task<void>(QWidget *from, CustomerRouteRequest request)> routeToCustomer;
    std::function<QCoro::Task<void>(QWidget *from, DeviceRouteRequest request)> routeToDevice;
    std::function<QCoro::Task<void>(QWidget *from, DeliveryNoteRouteRequest request)> routeToDeliveryNote;
    std::function<QCoro::Task<void>(QWidget *from, ErrorRouteRequest request)> routeToError;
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
    // The till as a dialog, selling exactly `positions` (nothing collected earlier joins them, so the
    // amount paid is the amount handed over). Completes with the cash and card shares and the receipt
    // after a payment, none when it was closed without one.
    std::function<QCoro::Task<std::optional<pos::PosDialogResult>>(QWidget *from, QList<ReceiptPosition> positions)>
        showPosDialog;
    // "Verwendete Teile": true after "Bestätigen" booked the used pieces into the editor.
    std::function<QCoro::Task<bool>(QWidget *from, JobEditorDialogRequest request)> showPartDialog;
    // "Preis der Reparatur": sets or removes the price set by hand; completes when closed.
    std::function<QCoro::Task<void>(QWidget *from, JobEditorDialogRequest request)> showJobSumDialog;
    // Whether the job's loaner came back: true for "Zurückgegeben".
    std::function<QCoro::Task<bool>(QWidget *from, JobEditorDialogRequest request)> showLoanerNotReturnedDialog;
    // "Leihgerät": true after a loaner was chosen or released.
    std::function<QCoro::Task<bool>(QWidget *from, JobEditorDialogRequest request)> showLoanerDialog;
    // "Lieferschein erstellen": true after a note was drawn up or deleted.
    std::function<QCoro::Task<bool>(QWidget *from, JobEditorDialogRequest request)> showThirdPartyDialog;
    // Completes when the maintenance editor was left.
    std::function<QCoro::Task<void>(QWidget *from, MaintenanceEditorRequest request)> routeToMaintenance;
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

// What a customer field's text says of the customer it did not find, for the new customer's form: an
// e-mail address, a telephone number, or a name ("Erika Mustermann", "Mustermann, Erika"; one word is
// the last name). None for an empty text.
std::optional<Customer> customerFromTypedText(const QString &typed);
// The same for the text typed into `field`; none while the field shows a chosen customer.
std::optional<Customer> customerTypedInto(const CustomTextField *field);

// The same for a device and an error ("createdDevice", "createdError").
QCoro::Task<std::optional<Device>> createDeviceThroughEditor(QWidget *from, DeviceRouteRequest request);
QCoro::Task<std::optional<Error>> createErrorThroughEditor(QWidget *from, ErrorRouteRequest request);

// A modal placeholder dialog titled `title` with a "Schließen" button; completes when it was closed.
QCoro::Task<void> showPlaceholderDialog(QWidget *from, QString title);

} // namespace navigation
