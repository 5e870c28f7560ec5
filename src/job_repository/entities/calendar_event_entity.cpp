/*
 * Reads a calendar entry from the backend's JSON and writes it back. Reading also takes in the
 * creation time, the customer and the job, which writing leaves out. A category unknown to the
 * program is kept as raw JSON text on reading, so that saving an entry hands back the value that
 * came in. The nested job is read through JobEntity, which in turn reads calendar entries through
 * this class.
 */
#include "job_repository/entities/calendar_event_entity.h"

#include "api_repository/entity_reader.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_optional_dates.h"
#include "customer_repository/entities/customer_entity.h"
#include "job_repository/entities/job_entity.h"

using wire::Json;

CalendarEventEntity CalendarEventEntity::fromJson(const Json &json)
{
    // Checked before any key is looked up, so an array or a plain string is reported as such and
    // not as a missing key.
    if (!json.is_object())
        throw wire::ReadError(std::string("calendar event: expected an object, got ") + json.type_name());
    CalendarEventEntity entity;
    entity.calendarEventId = wire::textFormOr(json, "calendar_event_id");
    entity.title = wire::textFormOr(json, "title");
    entity.description = wire::optionalString(json, "description");
    entity.email = wire::optionalString(json, "email");
    const auto category = json.find("category");
    // Absent and null both leave the category unset, which toJson writes as null.
    if (category != json.end() && !category->is_null()) {
        const QString text = wire::textFormOr(json, "category");
        entity.category = calendarEventCategoryFromWireText(text);
        // `other` also stands for texts the program does not know. Those are kept as their JSON
        // dump: "FOO" keeps its quotes, and a number 7 stays 7. A true "OTHER" needs no such copy.
        if (*entity.category == CalendarEventCategory::other && text != u"OTHER")
            entity.unknownCategory = wire::toQString(category->dump());
    }
    entity.confirmed = wire::boolOr(json, "confirmed", false);
    entity.startTime = wire::requireDateTime(json, "start_time");
    entity.endTime = wire::requireDateTime(json, "end_time");
    entity.branchNumber = wire::optionalInt(json, "branch_number");
    entity.customerNumber = wire::optionalString(json, "customer_number");
    entity.firstName = wire::optionalString(json, "first_name");
    entity.lastName = wire::optionalString(json, "last_name");
    entity.street = wire::optionalString(json, "street");
    entity.zip = wire::optionalString(json, "zip");
    entity.city = wire::optionalString(json, "city");
    entity.telephone = wire::optionalString(json, "telephone");
    entity.jobNumber = wire::optionalString(json, "job_number");
    entity.createdAt = wire::optionalDateTimeAsSent(json, "created_at");
    entity.customer = wire::optionalObject<Customer>(json, "customer", &readThroughEntity<Customer, CustomerEntity>);
    // Held through a pointer because the header knows Job by a forward declaration only, and a job
    // contains calendar entries itself.
    if (const auto job = wire::optionalObject<Job>(json, "job", &readThroughEntity<Job, JobEntity>))
        entity.job = std::make_shared<const Job>(*job);
    return entity;
}

Json CalendarEventEntity::toJson() const
{
    Json json = Json::object();
    // An id that is empty or made of blanks counts as none. The key is then left out and not sent
    // as null.
    if (!calendarEventId.trimmed().isEmpty())
        json["calendar_event_id"] = wire::toStd(calendarEventId);
    json["title"] = wire::toStd(title);
    json["description"] = wire::toJson(description);
    json["email"] = wire::toJson(email);
    if (category == CalendarEventCategory::other && !unknownCategory.isEmpty()) {
        // Parsing with exceptions off turns the kept text back into its first form: 7 goes out as
        // a number, "FOO" in quotes as a string. Text that is no valid JSON is sent as a string
        // instead of failing the save.
        Json sent = Json::parse(wire::toStd(unknownCategory), nullptr, false);
        json["category"] = sent.is_discarded() ? Json(wire::toStd(unknownCategory)) : std::move(sent);
    } else {
        json["category"] = category ? Json(wire::toStd(calendarEventCategoryWireText(*category))) : Json(nullptr);
    }
    json["confirmed"] = confirmed;
    json["start_time"] = wire::toStd(wire::formatLocalDateTime(startTime));
    json["end_time"] = wire::toStd(wire::formatLocalDateTime(endTime));
    json["branch_number"] = branchNumber ? Json(*branchNumber) : Json(nullptr);
    json["customer_number"] = wire::toJson(customerNumber);
    json["first_name"] = wire::toJson(firstName);
    json["last_name"] = wire::toJson(lastName);
    json["street"] = wire::toJson(street);
    json["zip"] = wire::toJson(zip);
    json["city"] = wire::toJson(city);
    json["telephone"] = wire::toJson(telephone);
    json["job_number"] = wire::toJson(jobNumber);
    return json;
}
