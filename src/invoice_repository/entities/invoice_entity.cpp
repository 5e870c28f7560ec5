/*
 * Converts invoices between the backend's JSON and InvoiceEntity, and holds the model's copying
 * and comparison. Reading is strict for the date, the sums, "b2b" and the status, and lenient for
 * optional fields. The two directions are not mirror images: a customer may be read as a whole
 * record but is written as a number, and some absent values are written as defaults. A new field
 * therefore needs a line in both fromJson and toJson.
 */
#include "invoice_repository/entities/invoice_entity.h"

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_optional_dates.h"
#include "customer_repository/entities/customer_entity.h"
#include "invoice_repository/entities/invoice_position_entity.h"

using wire::Json;

namespace {

// Dates that are optional are read leniently: whatever is not a date is none.
std::optional<QDateTime> lenientDate(const Json &json, const char *key)
{
    const auto it = json.find(key);
    // A missing key, null or a number all give none here, whereas "date" is read by
    // requireDateTimeAsSent and fails the invoice.
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    const QDateTime time = wire::parseDateTimeAsSent(wire::toQString(it->get_ref<const std::string &>()));
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

// The customer an invoice names by "customer_number" alone: read as a customer record holding just that
// number.
std::optional<Customer> customerByNumber(const Json &json)
{
    // Numbers arrive as numbers or texts; both mean the same number.
    const QString number = wire::textFormOr(json, "customer_number");
    // Without a number there is no customer at all, rather than one with every field empty.
    if (number.isEmpty())
        return std::nullopt;
    // Going through CustomerEntity lets the customer's own reader fill the remaining fields. It
    // has to keep accepting a record that holds nothing but the number.
    Json customer = Json::object();
    customer["customer_number"] = wire::toStd(number);
    return Customer::fromEntity(CustomerEntity::fromJson(customer));
}

} // namespace

Invoice Invoice::copyWith(std::optional<QString> newInvoiceNumber, std::optional<QString> newStatus) const
{
    Invoice copy = *this;
    // None means "keep", so this cannot be used to clear a field by leaving it out; an empty text
    // has to be passed for that.
    replaceIfGiven(copy.invoiceNumber, std::move(newInvoiceNumber));
    replaceIfGiven(copy.status, std::move(newStatus));
    return copy;
}

bool Invoice::equals(const std::optional<Invoice> &other) const
{
    if (!other)
        return false;
    // Two invoices without a customer agree on that point, one with and one without do not.
    // Customers are compared by their own ==, not by number alone.
    return invoiceNumber == other->invoiceNumber && sumGross == other->sumGross && customer == other->customer &&
           lexwareInvoiceId == other->lexwareInvoiceId && status == other->status;
}

InvoiceEntity InvoiceEntity::fromJson(const Json &json)
{
    // Checked before any key is looked up, so the error names the real problem: a list gives
    // "expected an invoice object, got array".
    if (!json.is_object())
        throw wire::ReadError(std::string("expected an invoice object, got ") + json.type_name());
    InvoiceEntity entity;
    entity.invoiceNumber = wire::textFormOr(json, "invoice_number");
    entity.date = wire::requireDateTimeAsSent(json, "date");
    entity.deliveryDate = lenientDate(json, "delivery_date");
    entity.customer = wire::optionalObject<Customer>(json, "customer", &readThroughEntity<Customer, CustomerEntity>);
    // An invoice as written names its customer only by number; reading it back keeps that customer.
    if (!entity.customer)
        entity.customer = customerByNumber(json);
    entity.vatId = wire::optionalString(json, "vat_id");
    entity.positions = wire::objectListOr<InvoicePosition>(json, "positions",
                                                           &readThroughEntity<InvoicePosition, InvoicePositionEntity>);
    entity.sumGross = wire::requireDouble(json, "sum_gross");
    entity.sumNet = wire::requireDouble(json, "sum_net");
    entity.header = wire::optionalString(json, "header");
    entity.footer = wire::optionalString(json, "footer");
    entity.b2b = wire::requireBool(json, "b2b");
    entity.lexwareInvoiceId = wire::optionalString(json, "lexware_invoice_id");
    // The backend's older name for a settled invoice.
    const QString status = wire::requireString(json, "status");
    // The older name is gone after reading: an invoice received as "paidoff" compares equal to
    // paidStatus and is written back as "paid".
    entity.status = status == QStringLiteral("paidoff") ? Invoice::paidStatus : status;
    entity.claimed = wire::optionalDouble(json, "claimed");
    entity.payments = wire::objectListOr<InvoicePayment>(json, "payments", &InvoicePayment::fromJson);
    entity.discount = wire::doubleOr(json, "discount", 0);
    entity.absolute = wire::boolOr(json, "absolute", false);
    entity.stornoDate = lenientDate(json, "storno_date");
    // Each entry is an object, of which only the number is kept: {"job_number": 512} becomes
    // "512". An entry without a number fails the whole invoice instead of silently losing a billed
    // job.
    entity.jobs = wire::objectListOr<QString>(json, "jobs", [](const Json &job) {
        const auto number = job.find("job_number");
        if (number == job.end() || number->is_null())
            throw wire::ReadError("key \"jobs\": an entry without \"job_number\"");
        return wire::textForm(*number);
    });
    return entity;
}

Json InvoiceEntity::toJson() const
{
    // The JSON type keeps keys in the order they are assigned, so moving a line below changes the
    // order on the wire.
    Json json = Json::object();
    json["invoice_number"] = wire::toStd(invoiceNumber);
    json["date"] = wire::toStd(wire::formatDateTimeAsHeld(date));
    json["delivery_date"] = wire::dateTimeAsHeldOrNull(deliveryDate);
    // Just the number leaves the program. If the backend echoes this form, customerByNumber
    // rebuilds a customer from it and createInvoice puts the full record back.
    json["customer_number"] = customer ? wire::toJson(customer->customerNumber) : Json(nullptr);
    // A tax number that was emptied goes out as null, the same as none; header and footer get no
    // such check here.
    json["vat_id"] = vatId && !vatId->isEmpty() ? Json(wire::toStd(*vatId)) : Json(nullptr);
    json["positions"] = wire::listToJson(positions, &writeThroughEntity<InvoicePosition>);
    json["sum_gross"] = sumGross;
    json["sum_net"] = sumNet;
    json["header"] = wire::toJson(header);
    json["footer"] = wire::toJson(footer);
    json["b2b"] = b2b;
    json["lexware_invoice_id"] = wire::toJson(lexwareInvoiceId);
    json["status"] = wire::toStd(status);
    // None is written as 0, so after a round trip an unknown paid amount can no longer be told
    // from nothing paid. "absolute" below likewise turns none into false.
    json["claimed"] = claimed.value_or(0);
    json["payments"] = wire::listToJson(payments, [](const InvoicePayment &payment) { return payment.toJson(); });
    json["discount"] = discount ? Json(*discount) : Json(nullptr);
    json["absolute"] = absolute.value_or(false);
    json["storno_date"] = wire::dateTimeAsHeldOrNull(stornoDate);
    // Wraps each number in an object again, the shape fromJson expects; the number is written as
    // text even if it arrived as a JSON number.
    json["jobs"] = wire::listToJson(jobs, [](const QString &number) {
        Json job = Json::object();
        job["job_number"] = wire::toStd(number);
        return job;
    });
    return json;
}
