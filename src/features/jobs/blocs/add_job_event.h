#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/bloc/empty_event.h"
#include "core/bloc/optional_change.h"
#include "customer_repository/models/customer.h"
#include "job_repository/models/job.h"
#include "shop_repository/models/shop.h"
#include "shop_repository/models/tax.h"
#include "signature_repository/models/job_to_sign.h"

// The events of the job editor's holder. Where an event carries the shop and the worker's last name
// (`user`), the holder only passes them on to the events it sends; it reads the shop's settings from
// the shop it was built with.

namespace jobs {

struct LoadedJob : EmptyEvent<LoadedJob> {};

// Adds the error, or removes it when an error of the same name (blanks around it ignored) is listed.
struct AddErrorToList {
    Error error;
    bool operator==(const AddErrorToList &) const = default;
};

// Sets the values given. Those of the first group can be cleared with `cleared`; parts, order items
// and the down payment can only be replaced.
struct ChangeData {
    OptionalChange<Customer> customer{};
    OptionalChange<Status> status{};
    OptionalChange<StoragePlace> storagePlace{};
    OptionalChange<Device> device{};
    OptionalChange<Condition> condition{};
    OptionalChange<Loaner> loaner{};
    OptionalChange<Process> process{};
    OptionalChange<User> user{};
    OptionalChange<Kva> kvaData{};
    OptionalChange<DeliveryNote> deliveryNote{};
    OptionalChange<qint64> pin{};
    std::optional<QList<IndividualPart>> individualParts{};
    std::optional<QList<OrderItem>> orderItems{};
    OptionalChange<double> jobSum{};
    std::optional<QDateTime> downPaymentDate{};
    std::optional<double> downPaymentSum{};
    std::optional<Receipt> downPaymentReceipt{};
    bool operator==(const ChangeData &) const = default;
};

// Loads the job (or prepares a new one). `reload` fills the form again; `saved` reports a save.
struct LoadData {
    std::optional<Maintenance> maintenance{};
    bool reload = false;
    bool saved = false;
    bool operator==(const LoadData &) const = default;
};

struct NotifyCustomer {
    Shop shop{};
    QString user{};
    bool operator==(const NotifyCustomer &) const = default;
};

struct GotTrackingData {
    QString trackingNumber;
    QString deliveryService;
    bool save = false;
    bool operator==(const GotTrackingData &) const = default;
};

struct ToggleHistory : EmptyEvent<ToggleHistory> {};

struct AddHistory {
    JobHistory entry;
    bool operator==(const AddHistory &) const = default;
};

struct EditHistory {
    JobHistory entry;
    int index = 0;
    bool operator==(const EditHistory &) const = default;
};

struct RemoveHistory {
    int index = 0;
    bool operator==(const RemoveHistory &) const = default;
};

struct DownloadImages {
    JobHistory entry;
    bool operator==(const DownloadImages &) const = default;
};

struct EditChecklist {
    QList<JobChecklist> items;
    bool operator==(const EditChecklist &) const = default;
};

struct CopyJob : EmptyEvent<CopyJob> {};

struct RequestReturnCard : EmptyEvent<RequestReturnCard> {};

struct EditJob {
    Job job;
    Shop shop{};
    QString user{};
    bool skipSignature = false;
    bool overrideLoaner = false;
    bool operator==(const EditJob &) const = default;
};

struct ChangeToKVAStatus : EmptyEvent<ChangeToKVAStatus> {};

struct RequestSave : EmptyEvent<RequestSave> {};

struct RequestCode {
    Shop shop{};
    QString user{};
    bool operator==(const RequestCode &) const = default;
};

struct SendCodeRequest : EmptyEvent<SendCodeRequest> {};

struct SendJobHistoryNotification {
    JobHistory entry;
    bool operator==(const SendJobHistoryNotification &) const = default;
};

struct RequestSignature {
    Job job;
    std::optional<Customer> customer{};
    SignatureType type = SignatureType::jobCreated;
    Shop shop{};
    QString user{};
    bool overrideLoaner = false;
    bool operator==(const RequestSignature &) const = default;
};

struct ProcessSignature {
    JobToSign jobToSign;
    SignatureType type = SignatureType::jobCreated;
    std::optional<Customer> customer{};
    Shop shop{};
    QString user{};
    bool overrideLoaner = false;
    // A signature drawn on this workstation; none when the pad stored it.
    std::optional<QByteArray> image{};
    bool operator==(const ProcessSignature &) const = default;
};

struct UpdateScannedReturnCard {
    QString card;
    bool operator==(const UpdateScannedReturnCard &) const = default;
};

struct SkipRequestSignature {
    std::optional<Customer> customer{};
    std::optional<QString> returnCard{};
    Shop shop{};
    QString user{};
    bool skipped = true; // set by the screen, not read
    bool operator==(const SkipRequestSignature &) const = default;
};

struct CodeGiven {
    QString code;
    bool operator==(const CodeGiven &) const = default;
};

struct CancelSignature : EmptyEvent<CancelSignature> {};

struct CancelCode : EmptyEvent<CancelCode> {};

struct LoadKvaInfos {
    bool open = false;
    bool operator==(const LoadKvaInfos &) const = default;
};

struct LoadInvoices {
    bool showImei = false;
    QString serialLabel{}; // not read
    Tax tax{};
    Customer invoiceCustomer{};
    bool operator==(const LoadInvoices &) const = default;
};

struct GenerateJobPdf {
    bool background = false;
    bool operator==(const GenerateJobPdf &) const = default;
};

struct GenerateHistoryPdf {
    bool background = false;
    bool operator==(const GenerateHistoryPdf &) const = default;
};

struct GenerateJobLabels {
    bool combined = false;
    bool operator==(const GenerateJobLabels &) const = default;
};

struct GenerateKvaPdf {
    Kva kva;
    bool background = false;
    bool operator==(const GenerateKvaPdf &) const = default;
};

struct GenerateDeliveryNotePdf : EmptyEvent<GenerateDeliveryNotePdf> {};

// The shop's answer to the outside workshop's estimate the editor offers (`externalKva`): it is
// written into the job's outside estimates and the saved job is saved with it.
struct RespondToThirdPartyKva {
    bool accepted = false;
    Shop shop{};
    bool operator==(const RespondToThirdPartyKva &) const = default;
};

struct ToggleKvaOptionSelection {
    int group = 0;
    int option = 0;
    bool required = false;
    bool operator==(const ToggleKvaOptionSelection &) const = default;
};

struct ResetKvaOptionSelection : EmptyEvent<ResetKvaOptionSelection> {};

struct AddJob {
    Job job;
    std::optional<Customer> customer{};
    Shop shop{};
    QString user{};
    bool operator==(const AddJob &) const = default;
};

struct SetBillingStatus {
    int billingStatus = 0;
    bool operator==(const SetBillingStatus &) const = default;
};

struct DeleteJob {
    Job job;
    bool operator==(const DeleteJob &) const = default;
};

} // namespace jobs
