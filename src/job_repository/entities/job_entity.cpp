#include "job_repository/entities/job_entity.h"

#include <algorithm>
#include <cmath>

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "cash_register_repository/entities/receipt_entity.h"
#include "condition_repository/entities/condition_entity.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_optional_dates.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/entities/device_entity.h"
#include "error_repository/entities/error_entity.h"
#include "job_repository/entities/calendar_event_entity.h"
#include "job_repository/entities/order_item_entity.h"
#include "kva_repository/entities/kva_entity.h"
#include "loaner_repository/entities/loaner_entity.h"
#include "maintenance_repository/entities/maintenance_entity.h"
#include "part_repository/entities/individual_part_entity.h"
#include "process_repository/entities/process_entity.h"
#include "status_repository/entities/status_entity.h"
#include "storage_place_repository/entities/storage_place_entity.h"
#include "user_repository/entities/user_entity.h"

using wire::Json;

namespace {

Json numberOrNull(const std::optional<double> &number)
{
    return number ? Json(*number) : Json(nullptr);
}

Json integerOrNull(const std::optional<qint64> &number)
{
    return number ? Json(*number) : Json(nullptr);
}

// Null for none or a name of only white space.
Json signatureFileName(const QString &fileName)
{
    return fileName.trimmed().isEmpty() ? Json(nullptr) : Json(wire::toStd(fileName));
}

// Any number, truncated toward zero.
int truncatedInt(const Json &json, std::string_view key)
{
    const auto it = json.find(std::string(key));
    if (it == json.end() || it->is_null())
        return 0;
    const double number = wire::asDouble(*it, "key \"" + std::string(key) + "\"");
    if (!std::isfinite(number) || std::abs(number) > 1e9)
        throw wire::ReadError("key \"" + std::string(key) + "\": out of range");
    return int(std::trunc(number));
}

} // namespace

Job Job::copyWith(const Changes &changes) const
{
    Job copy = *this;
    replaceIfGiven(copy.customer, changes.customer);
    replaceIfGiven(copy.history, changes.history);
    replaceIfGiven(copy.kvas, changes.kvas);
    replaceIfGiven(copy.returnCard, changes.returnCard);
    replaceIfGiven(copy.signatureCreated, changes.signatureCreated);
    replaceIfGiven(copy.signatureFinished, changes.signatureFinished);
    replaceIfGiven(copy.status, changes.status);
    copy.createdAt.reset();
    copy.updatedAt.reset();
    copy.statusUpdatedAt.reset();
    copy.closedAt.reset();
    return copy;
}

JobEntity JobEntity::fromJson(const Json &json)
{
    if (!json.is_object())
        throw wire::ReadError(std::string("job: expected an object, got ") + json.type_name());
    JobEntity job;
    job.jobNumber = wire::stringOr(json, "job_number");
    job.customer = wire::optionalObject<Customer>(json, "customer", &readThroughEntity<Customer, CustomerEntity>);
    job.status = wire::optionalObject<Status>(json, "status", &readThroughEntity<Status, StatusEntity>);
    job.storage =
        wire::optionalObject<StoragePlace>(json, "storage", &readThroughEntity<StoragePlace, StoragePlaceEntity>);
    job.notes = wire::optionalString(json, "notes");
    job.process = wire::optionalObject<Process>(json, "process", &readThroughEntity<Process, ProcessEntity>);
    job.user = wire::optionalObject<User>(json, "user", &readThroughEntity<User, UserEntity>);
    job.device = wire::optionalObject<Device>(json, "device", &readThroughEntity<Device, DeviceEntity>);
    job.color = wire::optionalString(json, "color");
    job.serialNumber = wire::stringOr(json, "serial_number");
    job.additions = wire::optionalString(json, "additions");
    job.condition = wire::optionalObject<Condition>(json, "condition", &readThroughEntity<Condition, ConditionEntity>);
    job.conditionNotes = wire::optionalString(json, "condition_notes");
    job.code = wire::optionalString(json, "code");
    job.errors = wire::objectListOr<Error>(json, "errors", &readThroughEntity<Error, ErrorEntity>);
    job.errorNotes = wire::optionalString(json, "error_notes");
    job.loaner = wire::optionalObject<Loaner>(json, "loaner", &readThroughEntity<Loaner, LoanerEntity>);
    job.history = wire::objectListOr<JobHistory>(json, "history", &JobHistory::fromJson);
    std::stable_sort(job.history.begin(), job.history.end(),
                     [](const JobHistory &a, const JobHistory &b) { return a.date > b.date; });
    job.kvaFrom = wire::optionalDouble(json, "kva_from");
    job.jobChecklist = wire::optionalObjectList<JobChecklist>(json, "job_checklist", &JobChecklist::fromJson);
    job.signatureCreated = wire::stringOr(json, "signature_created");
    job.signatureFinished = wire::stringOr(json, "signature_closed");
    job.branchNumber = wire::optionalInt(json, "branch_number");
    job.individualParts = wire::optionalObjectList<IndividualPart>(
        json, "individual_parts", &readThroughEntity<IndividualPart, IndividualPartEntity>);
    job.returnCard = wire::optionalString(json, "return_card");
    job.externalAccessPin = wire::optionalInt(json, "external_access_pin");
    job.externalKvas = wire::objectListOr<ExternalKVA>(json, "external_kvas", &ExternalKVA::fromJson);
    job.deliveryNotes = wire::objectListOr<DeliveryNote>(json, "delivery_notes", &DeliveryNote::fromJson);
    job.reference = wire::optionalString(json, "reference");
    job.maintenance =
        wire::optionalObject<Maintenance>(json, "maintenance", &readThroughEntity<Maintenance, MaintenanceEntity>);
    job.trackingNumber = wire::optionalString(json, "tracking_number");
    job.deliveryService = wire::optionalString(json, "delivery_service");
    job.jobSum = wire::optionalDouble(json, "job_sum");
    job.jobExtraFields = wire::objectListOr<ExtraFieldValue>(json, "job_extra_fields", &ExtraFieldValue::fromJson);
    job.orderItems = wire::objectListOr<OrderItem>(json, "order_items", [](const Json &item) {
        return OrderItem::fromEntity(OrderItemEntity::fromJson(item, true));
    });
    job.calendarEvents = wire::objectListOr<CalendarEvent>(json, "calendar_events",
                                                           &readThroughEntity<CalendarEvent, CalendarEventEntity>);
    job.kvas = wire::objectListOr<Kva>(json, "kvas", &readThroughEntity<Kva, KvaEntity>);
    job.createdAt = wire::optionalDateTimeAsSent(json, "created_at");
    job.updatedAt = wire::optionalDateTimeAsSent(json, "updated_at");
    job.statusUpdatedAt = wire::optionalDateTimeAsSent(json, "status_updated_at");
    job.closedAt = wire::optionalDateTimeAsSent(json, "closed_at");
    job.downPaymentDate = wire::optionalDateTimeAsSent(json, "down_payment_date");
    job.downPaymentSum = wire::optionalDouble(json, "down_payment_sum");
    job.downPaymentReceipt =
        wire::optionalObject<Receipt>(json, "down_payment_receipt", &readThroughEntity<Receipt, ReceiptEntity>);
    job.billingStatus = truncatedInt(json, "billing_status");
    return job;
}

Json JobEntity::toJson(bool includeBillingStatus) const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "job_number", jobNumber);
    json["customer_number"] =
        customer && customer->customerNumber ? Json(wire::toStd(*customer->customerNumber)) : Json(nullptr);
    json["customer"] = writeThroughEntityOrNull(customer);
    json["status"] = writeThroughEntityOrNull(status);
    json["storage"] = writeThroughEntityOrNull(storage);
    json["notes"] = wire::toJson(notes);
    json["process"] = writeThroughEntityOrNull(process);
    json["user"] = writeThroughEntityOrNull(user);
    json["device"] = writeThroughEntityOrNull(device);
    json["color"] = wire::toJson(color);
    json["serial_number"] = wire::toStd(serialNumber);
    json["additions"] = wire::toJson(additions);
    json["condition"] = writeThroughEntityOrNull(condition);
    json["condition_notes"] = wire::toJson(conditionNotes);
    json["code"] = wire::toJson(code);
    json["errors"] = wire::listToJson(errors, &writeThroughEntity<Error>);
    json["error_notes"] = wire::toJson(errorNotes);
    json["loaner"] = writeThroughEntityOrNull(loaner);
    json["history"] = wire::listToJson(history, [](const JobHistory &entry) { return entry.toJson(); });
    json["kva_from"] = numberOrNull(kvaFrom);
    json["job_checklist"] = wire::listToJson(jobChecklist.value_or(QList<JobChecklist>{}),
                                             [](const JobChecklist &item) { return item.toJson(); });
    json["signature_created"] = signatureFileName(signatureCreated);
    json["signature_closed"] = signatureFileName(signatureFinished);
    json["branch_number"] = integerOrNull(branchNumber);
    json["individual_parts"] =
        wire::listToJson(individualParts.value_or(QList<IndividualPart>{}), &writeThroughEntity<IndividualPart>);
    json["return_card"] = wire::toJson(returnCard);
    json["external_access_pin"] = integerOrNull(externalAccessPin);
    json["external_kvas"] = wire::listToJson(externalKvas, [](const ExternalKVA &kva) { return kva.toJson(); });
    json["delivery_notes"] = wire::listToJson(deliveryNotes, [](const DeliveryNote &note) { return note.toJson(); });
    json["reference"] = wire::toJson(reference);
    json["maintenance"] = writeThroughEntityOrNull(maintenance);
    json["tracking_number"] = wire::toJson(trackingNumber);
    json["delivery_service"] = wire::toJson(deliveryService);
    json["job_sum"] = numberOrNull(jobSum);
    // A value of another record's field (a purchase's, sent along by an older save) would make the
    // backend refuse the whole job.
    Json extraFields = Json::array();
    for (const ExtraFieldValue &value : jobExtraFields) {
        if (value.extraField.domain.isEmpty() || isJobExtraField(value.extraField))
            extraFields.push_back(value.toJson());
    }
    json["job_extra_fields"] = std::move(extraFields);
    json["order_items"] = wire::listToJson(orderItems, &writeThroughEntity<OrderItem>);
    json["kvas"] = wire::listToJson(kvas, &writeThroughEntity<Kva>);
    json["down_payment_date"] = wire::dateTimeAsHeldOrNull(downPaymentDate);
    json["down_payment_sum"] = numberOrNull(downPaymentSum);
    json["down_payment_receipt_number"] =
        downPaymentReceipt ? Json(wire::toStd(downPaymentReceipt->receiptNumber)) : Json(nullptr);
    if (includeBillingStatus)
        json["billing_status"] = billingStatus;
    return json;
}
