/*
 * Describes the job record in one table of fields that both reading and writing walk through, so
 * key names, their order and their rules stand in a single place. The small structs ahead of the
 * table give single fields a form of their own. Two members, the customer and the down payment
 * receipt, have two rows each, one for the object and one for its number. Writing skips the rows
 * marked as never written, and toJson adds the billing status by hand when asked to. Reading
 * finishes by sorting the history, and copyWith makes the changed copies that a save sends.
 */
#include "job_repository/entities/job_entity.h"

#include <algorithm>
#include <cmath>

#include "cash_register_repository/entities/receipt_entity.h"
#include "condition_repository/entities/condition_entity.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_fields.h"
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
#include "shop_repository/entities/extra_field_value_json.h"
#include "status_repository/entities/status_entity.h"
#include "storage_place_repository/entities/storage_place_entity.h"
#include "user_repository/entities/user_entity.h"

using wire::Json;

namespace {

// Any number, truncated toward zero; absent or null is 0.
struct BillingStatus {
    // The strict form falls back to 0 as well, so a missing status does not make the job
    // unreadable. A value of the wrong type or out of range still throws.
    static int require(const Json &json, const char *key) { return optional(json, key).value_or(0); }
    static std::optional<int> optional(const Json &json, const char *key)
    {
        const Json *value = wire::detail::findMember(json, key);
        if (!value)
            return std::nullopt;
        const double number = wire::asDouble(*value, "key \"" + std::string(key) + "\"");
        // Has to come before the cast, since converting a double that does not fit into an int is
        // undefined behaviour. The limit of 1e9 lies within a 32-bit int; 1e9 itself still passes,
        // and infinity or NaN is refused.
        if (!std::isfinite(number) || std::abs(number) > 1e9)
            throw wire::ReadError("key \"" + std::string(key) + "\": out of range");
        // Truncation drops the fraction on both sides of zero: 2.9 becomes 2 and -2.9 becomes -2.
        return int(std::trunc(number));
    }
    static Json write(int status) { return status; }
};

// A list the backend may leave out, written as an empty list then.
template <typename Item> struct ListOrEmpty : wire::ListOf<Item> {
    // Writes [] where the record has no list. The checklist and the individual parts use it.
    static Json none() { return Json::array(); }
};

// The customer's number, sent beside the customer.
struct CustomerNumber : wire::Nested<Customer, CustomerEntity> {
    // Shares JobData::customer with the "customer" row. Its own row is marked as not read, so the
    // bare number in the answer cannot overwrite the full customer.
    static Json write(const Customer &customer) { return wire::toJson(customer.customerNumber); }
};

// The down payment's receipt goes back by its number only.
struct ReceiptNumber : wire::Nested<Receipt, ReceiptEntity> {
    // The receipt is split between two rows: "down_payment_receipt" is read but not written, while
    // this number is written but not read. Changing one row without the other would either lose
    // the receipt on reading or send it whole.
    static Json write(const Receipt &receipt) { return wire::toStd(receipt.receiptNumber); }
};

// Order items inside a job do not carry the job again.
struct JobOrderItem {
    // `true` marks the item as nested, so a "job" key inside it is ignored. Without that, reading
    // a job could descend into its items, their job and that job's items again. Writing needs no
    // such flag, because an order item does not write its job.
    static OrderItem read(const Json &item) { return OrderItem::fromEntity(OrderItemEntity::fromJson(item, true)); }
    static Json write(const OrderItem &item) { return item.toEntity().toJson(); }
};

template <typename Model, typename Entity = void> using Object = wire::Nested<Model, Entity>;
template <typename Model, typename Entity = void> using Objects = wire::NestedList<Model, Entity>;
using wire::field;
using wire::TimeAsSent;
using wire::WhenAbsent;
using wire::Written;

// In the order the backend sends and takes them; its own keys are read, never written.
constexpr auto jobFields = std::make_tuple(
    field("job_number", &JobData::jobNumber, WhenAbsent::keepDefault, Written::whenSet),
    field<CustomerNumber>("customer_number", &JobData::customer, WhenAbsent::notRead),
    field<Object<Customer, CustomerEntity>>("customer", &JobData::customer),
    field<Object<Status, StatusEntity>>("status", &JobData::status),
    field<Object<StoragePlace, StoragePlaceEntity>>("storage", &JobData::storage), field("notes", &JobData::notes),
    field<Object<Process, ProcessEntity>>("process", &JobData::process),
    field<Object<User, UserEntity>>("user", &JobData::user),
    field<Object<Device, DeviceEntity>>("device", &JobData::device), field("color", &JobData::color),
    field("serial_number", &JobData::serialNumber, WhenAbsent::keepDefault), field("additions", &JobData::additions),
    field<Object<Condition, ConditionEntity>>("condition", &JobData::condition),
    field("condition_notes", &JobData::conditionNotes), field("code", &JobData::code),
    field<Objects<Error, ErrorEntity>>("errors", &JobData::errors, WhenAbsent::keepDefault),
    field("error_notes", &JobData::errorNotes), field<Object<Loaner, LoanerEntity>>("loaner", &JobData::loaner),
    field<Objects<JobHistory>>("history", &JobData::history, WhenAbsent::keepDefault),
    field("kva_from", &JobData::kvaFrom),
    field<ListOrEmpty<Object<JobChecklist>>>("job_checklist", &JobData::jobChecklist),
    field<wire::BlankAsNull>("signature_created", &JobData::signatureCreated, WhenAbsent::keepDefault),
    field<wire::BlankAsNull>("signature_closed", &JobData::signatureFinished, WhenAbsent::keepDefault),
    field("branch_number", &JobData::branchNumber),
    field<ListOrEmpty<Object<IndividualPart, IndividualPartEntity>>>("individual_parts", &JobData::individualParts),
    field("return_card", &JobData::returnCard), field("external_access_pin", &JobData::externalAccessPin),
    field<Objects<ExternalKVA>>("external_kvas", &JobData::externalKvas, WhenAbsent::keepDefault),
    field<Objects<DeliveryNote>>("delivery_notes", &JobData::deliveryNotes, WhenAbsent::keepDefault),
    field("reference", &JobData::reference),
    field<Object<Maintenance, MaintenanceEntity>>("maintenance", &JobData::maintenance),
    field("tracking_number", &JobData::trackingNumber), field("delivery_service", &JobData::deliveryService),
    field("job_sum", &JobData::jobSum),
    field<OwnExtraFieldValues<ExtraFieldValue, &isJobExtraField>>("job_extra_fields", &JobData::jobExtraFields,
                                                                  WhenAbsent::keepDefault),
    field<wire::ListOf<JobOrderItem>>("order_items", &JobData::orderItems, WhenAbsent::keepDefault),
    field<Objects<CalendarEvent, CalendarEventEntity>>("calendar_events", &JobData::calendarEvents,
                                                       WhenAbsent::keepDefault, Written::never),
    field<Objects<Kva, KvaEntity>>("kvas", &JobData::kvas, WhenAbsent::keepDefault),
    field<TimeAsSent>("created_at", &JobData::createdAt, Written::never),
    field<TimeAsSent>("updated_at", &JobData::updatedAt, Written::never),
    field<TimeAsSent>("status_updated_at", &JobData::statusUpdatedAt, Written::never),
    field<TimeAsSent>("closed_at", &JobData::closedAt, Written::never),
    field<TimeAsSent>("down_payment_date", &JobData::downPaymentDate),
    field("down_payment_sum", &JobData::downPaymentSum),
    field<Object<Receipt, ReceiptEntity>>("down_payment_receipt", &JobData::downPaymentReceipt, Written::never),
    field<ReceiptNumber>("down_payment_receipt_number", &JobData::downPaymentReceipt, WhenAbsent::notRead),
    field<BillingStatus>("billing_status", &JobData::billingStatus, WhenAbsent::keepDefault, Written::never));

} // namespace

Job Job::copyWith(const Changes &changes) const
{
    // Starts from a full copy, so fields that Changes does not mention, such as the job number,
    // the notes or the billing status, carry over unchanged.
    Job copy = *this;
    replaceIfGiven(copy.customer, changes.customer);
    replaceIfGiven(copy.history, changes.history);
    replaceIfGiven(copy.kvas, changes.kvas);
    replaceIfGiven(copy.returnCard, changes.returnCard);
    replaceIfGiven(copy.signatureCreated, changes.signatureCreated);
    replaceIfGiven(copy.signatureFinished, changes.signatureFinished);
    replaceIfGiven(copy.status, changes.status);
    // The four backend timestamps are cleared even when `changes` is empty. They describe the
    // stored job and not this copy, so code that needs them has to keep the original or use the
    // job the backend returns.
    copy.createdAt.reset();
    copy.updatedAt.reset();
    copy.statusUpdatedAt.reset();
    copy.closedAt.reset();
    return copy;
}

JobEntity JobEntity::fromJson(const Json &json)
{
    // One unreadable value in the job or in a nested record throws here, before the sorting, so no
    // half-read job gets out.
    JobEntity job = wire::readRecord<JobEntity>(json, jobFields, "job");
    // Newest entry first, whatever order the backend sent. The stable sort keeps entries of the
    // same date in the order received: dates 3, 5a, 5b become 5a, 5b, 3.
    std::stable_sort(job.history.begin(), job.history.end(),
                     [](const JobHistory &a, const JobHistory &b) { return a.date > b.date; });
    return job;
}

Json JobEntity::toJson(bool includeBillingStatus) const
{
    Json json = wire::writeRecord(*this, jobFields);
    // The table marks "billing_status" as never written, so this is the one place that sends it.
    // Without the flag the key is missing from the body altogether, which differs from sending 0.
    if (includeBillingStatus)
        json["billing_status"] = billingStatus;
    return json;
}
