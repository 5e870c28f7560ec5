#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include "cash_register_repository/models/receipt.h"
#include "condition_repository/models/condition.h"
#include "core/utils/data_backed.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "job_repository/models/calendar_event.h"
#include "job_repository/models/delivery_note.h"
#include "job_repository/models/external_kva.h"
#include "job_repository/models/extra_field_value.h"
#include "job_repository/models/job_checklist.h"
#include "job_repository/models/job_history.h"
#include "job_repository/models/order_item.h"
#include "kva_repository/models/kva.h"
#include "loaner_repository/models/loaner.h"
#include "maintenance_repository/models/maintenance.h"
#include "part_repository/models/individual_part.h"
#include "process_repository/models/process.h"
#include "status_repository/models/status.h"
#include "storage_place_repository/models/storage_place.h"
#include "user_repository/models/user.h"

class JobEntity;

// The 45 fields that the model and its wire entity share, in the record's order (which is also the
// order of comparison). Nested records are models in both forms.
struct JobData {
    // Assigned by the backend; empty for a job that was never saved.
    QString jobNumber;
    std::optional<Customer> customer;
    std::optional<Status> status;
    std::optional<StoragePlace> storage;
    std::optional<QString> notes;
    std::optional<Process> process;
    // The worker the job is assigned to.
    std::optional<User> user;
    std::optional<Device> device;
    std::optional<QString> color;
    QString serialNumber;
    // Accessories handed in with the device.
    std::optional<QString> additions;
    std::optional<Condition> condition;
    std::optional<QString> conditionNotes;
    // The device's lock code.
    std::optional<QString> code;
    QList<Error> errors;
    std::optional<QString> errorNotes;
    QList<Kva> kvas;
    // Newest first.
    QList<JobHistory> history;
    // The amount in euros up to which the repair is released.
    std::optional<double> kvaFrom;
    // None when the backend sent none; written as an empty list.
    std::optional<QList<JobChecklist>> jobChecklist;
    // The loaner lent with the job.
    std::optional<Loaner> loaner;
    // File names of the customer's signatures at intake and hand-back; empty when none.
    QString signatureCreated;
    QString signatureFinished;
    std::optional<qint64> branchNumber;
    // Serial-numbered parts used for the repair; none when the backend sent none.
    std::optional<QList<IndividualPart>> individualParts;
    // Code of the pick-up card handed to the customer.
    std::optional<QString> returnCard;
    // With it an outside workshop opens the job's public page.
    std::optional<qint64> externalAccessPin;
    QList<ExternalKVA> externalKvas;
    QList<DeliveryNote> deliveryNotes;
    std::optional<QString> reference;
    // The maintenance contract the job belongs to.
    std::optional<Maintenance> maintenance;
    std::optional<QString> trackingNumber;
    std::optional<QString> deliveryService;
    std::optional<double> jobSum;
    QList<ExtraFieldValue> jobExtraFields;
    QList<OrderItem> orderItems;
    // Managed by the backend: read, never sent (also createdAt to closedAt).
    QList<CalendarEvent> calendarEvents;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> statusUpdatedAt;
    // None while the job is open.
    std::optional<QDateTime> closedAt;
    std::optional<QDateTime> downPaymentDate;
    std::optional<double> downPaymentSum;
    // Read whole, sent back only as its receipt number.
    std::optional<Receipt> downPaymentReceipt;
    // 0 not billed ("Offen"), 1 invoiced, invoice open ("Berechnet"), 2 settled ("Abgerechnet").
    int billingStatus = 0;

    bool operator==(const JobData &) const = default;
};

// A repair job: the central record of the program.
class Job : public EntityBacked<Job, JobData, JobEntity> {
public:
    using EntityBacked::EntityBacked;

    struct Changes {
        std::optional<Customer> customer;
        std::optional<QList<JobHistory>> history;
        std::optional<QList<Kva>> kvas;
        std::optional<QString> returnCard;
        std::optional<QString> signatureCreated;
        std::optional<QString> signatureFinished;
        std::optional<Status> status;
    };
    // Given values replace their fields; nothing can be cleared through it. The copy leaves the
    // backend's times (createdAt, updatedAt, statusUpdatedAt, closedAt) none.
    Job copyWith(const Changes &changes) const;

    bool operator==(const Job &) const = default;
};

Q_DECLARE_METATYPE(Job)
