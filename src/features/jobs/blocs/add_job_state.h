#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/bloc/optional_change.h"
#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice.h"
#include "invoice_repository/models/invoice_payment.h"
#include "invoice_repository/models/invoice_position.h"
#include "job_repository/models/job.h"
#include "shop_repository/models/shop.h"
#include "signature_repository/models/job_to_sign.h"

class QObject;
class TextController;

namespace jobs {

class ExtraFieldControllers;

// What the job editor's screen is to do next.
enum class AddJobStatus {
    initial,
    loading,
    loaded,
    error,
    created,
    saved,
    copy,
    awaitingSignature,
    awaitingCard,
    awaitingTrackingDetails,
    gotTrackingDetails,
    gotCode,
    emailSuccess,
    downloadedImages,
    requestSave,
    showKvaDialog,
    showInvoiceDialog,
    loanerNotReturned,
    kvaSelectOptions,
    // `DeleteJob` after the backend confirmed: the screen closes the editor.
    deleted,
};

// "AddJobStatus.loaded".
QString addJobStatusText(AddJobStatus status);

// How a copy treats the device code: by default the copy drops it, so only the one state emitted for
// a code carries it; `keepCode` keeps it; a text sets it.
using CodeChange = OptionalChange<QString, NotGiven::clears>;
inline constexpr Kept keepCode = kept;

struct AddJobChanges;

// The job editor's state: the whole job being edited, field by field, because the screen edits the
// fields one by one and builds the job record only when saving.
//
// Fields marked "clearable" change through `OptionalChange` (not given keeps, `cleared` clears); the
// others keep their value when not given and cannot be cleared by a copy.
struct AddJobState {
    AddJobStatus status = AddJobStatus::initial;
    std::optional<Job> job;           // clearable; the saved job, none for a new job or a copy
    std::optional<Job> referencedJob; // clearable; the job a copy was made from
    std::optional<QString> jobNumber; // the job to load; never changed
    QList<JobHistory> jobHistory;     // as edited, newest first
    QList<JobChecklist> checklistItems;
    QList<IndividualPart> individualParts;
    QList<OrderItem> orderItems;
    std::optional<Customer> customer;         // clearable
    std::optional<Status> statusElement;      // clearable; the status chosen in the editor
    std::optional<StoragePlace> storagePlace; // clearable
    std::optional<Device> device;             // clearable; with its error prices
    std::optional<Condition> condition;       // clearable
    QList<Error> errors;
    std::optional<Loaner> loaner;             // clearable
    std::optional<Process> process;           // clearable
    std::optional<User> user;                 // clearable; the worker the job belongs to
    std::optional<Kva> kvaData;               // clearable; the estimate being drawn up
    std::optional<DeliveryNote> deliveryNote; // clearable
    std::optional<qint64> pin;                // clearable; the outside workshop's access PIN
    std::optional<Status> kvaStatus;          // the first status of role kvaAsked
    std::optional<Status> firstStatus;        // the status with the lowest index
    std::optional<QString> message;
    // The message is a complete sentence to show unchanged. Every copy resets it unless given.
    bool messageOverride = false;
    bool quickMode = false;
    bool showHistory = true;
    std::optional<JobToSign> jobToSign; // clearable; the open pad request
    std::optional<Job> jobToSignJob;    // clearable; the job saved once the pad answers
    std::optional<QString> code;        // the code typed on the pad; see CodeChange
    User currentUser;                   // never changed
    std::optional<QString> trackingNumber;
    std::optional<QString> deliveryService;
    // Set with awaitingTrackingDetails, so that the tracking data leads to a save.
    bool save = false;
    std::optional<QList<Invoice>> invoices;
    std::optional<QList<InvoicePosition>> positions;
    std::optional<Customer> invoiceCustomer;
    std::optional<QList<InvoicePayment>> payments;
    std::optional<Maintenance> maintenance;
    // Owned by the holder and shared by every copy; never replaced.
    TextController *serialNumberController = nullptr;
    std::optional<double> jobSum;           // clearable
    std::optional<ExternalKVA> externalKva; // clearable
    bool askForExternalKva = true;
    std::optional<KvaGroups> selectedRequiredPositions; // clearable
    std::optional<KvaGroups> selectedOptionalPositions; // clearable
    // Owned by the holder and shared by every copy; never replaced.
    ExtraFieldControllers *extraFieldControllers = nullptr;
    std::optional<QDateTime> downPaymentDate;
    std::optional<double> downPaymentSum;
    std::optional<Receipt> downPaymentReceipt;
    std::optional<int> billingStatus; // clearable; a billing state chosen and not yet saved
    // The open job changed on the backend while the form held unsaved changes: the screen asks before
    // it reloads (`LoadData` with `reload`). The next load of the job clears it.
    bool remoteChange = false;

    // The start state. From `job` it takes history, parts, order items, errors, the first delivery
    // note, the PIN, the price, the serial number and the down payment; the single records (customer,
    // status ...) are left to the first load. The controllers are created as children of `owner`.
    static AddJobState initial(const User &currentUser, std::optional<Customer> customer, std::optional<Job> job,
                               std::optional<QString> jobNumber, bool quickMode, const Shop &shop, QObject *owner);

    AddJobState copyWith(const AddJobChanges &changes) const;

    bool operator==(const AddJobState &) const = default;
};

struct AddJobChanges {
    std::optional<AddJobStatus> status{};
    OptionalChange<Job> job{};
    OptionalChange<Job> referencedJob{};
    std::optional<QList<JobHistory>> jobHistory{};
    std::optional<QList<JobChecklist>> checklistItems{};
    std::optional<QList<IndividualPart>> individualParts{};
    std::optional<QList<OrderItem>> orderItems{};
    OptionalChange<Customer> customer{};
    OptionalChange<Status> statusElement{};
    OptionalChange<StoragePlace> storagePlace{};
    OptionalChange<Device> device{};
    OptionalChange<Condition> condition{};
    std::optional<QList<Error>> errors{};
    OptionalChange<Loaner> loaner{};
    OptionalChange<Process> process{};
    OptionalChange<User> user{};
    OptionalChange<Kva> kvaData{};
    OptionalChange<DeliveryNote> deliveryNote{};
    OptionalChange<qint64> pin{};
    std::optional<Status> kvaStatus{};
    std::optional<Status> firstStatus{};
    std::optional<QString> message{};
    std::optional<bool> messageOverride{};
    std::optional<bool> quickMode{};
    std::optional<bool> showHistory{};
    OptionalChange<JobToSign> jobToSign{};
    OptionalChange<Job> jobToSignJob{};
    CodeChange code{};
    std::optional<QString> trackingNumber{};
    std::optional<QString> deliveryService{};
    std::optional<bool> save{};
    std::optional<QList<Invoice>> invoices{};
    std::optional<QList<InvoicePosition>> positions{};
    std::optional<Customer> invoiceCustomer{};
    std::optional<QList<InvoicePayment>> payments{};
    std::optional<Maintenance> maintenance{};
    OptionalChange<double> jobSum{};
    OptionalChange<ExternalKVA> externalKva{};
    std::optional<bool> askForExternalKva{};
    OptionalChange<KvaGroups> selectedRequiredPositions{};
    OptionalChange<KvaGroups> selectedOptionalPositions{};
    std::optional<QDateTime> downPaymentDate{};
    std::optional<double> downPaymentSum{};
    std::optional<Receipt> downPaymentReceipt{};
    OptionalChange<int> billingStatus{};
    std::optional<bool> remoteChange{};
};

} // namespace jobs
