/*
 * Translates loaners between JSON and the wire entity. The field table covers the plain fields and
 * the device, while fromJson and toJson add the history by hand, and the holding job's number is
 * read but left out on writing.
 */
#include "loaner_repository/entities/loaner_entity.h"

#include <algorithm>

#include "core/json/wire_fields.h"
#include "device_repository/entities/device_entity.h"

namespace {

QList<LoanerHistory> readHistory(const wire::Json &json)
{
    QList<LoanerHistory> history = wire::listOr<LoanerHistory>(json, "history", &LoanerHistory::fromJson);
    // The sort is stable, so entries with equal dates keep their wire order; the strict ">" is
    // needed for a valid ordering.
    std::stable_sort(history.begin(), history.end(),
                     [](const LoanerHistory &a, const LoanerHistory &b) { return a.date > b.date; });
    return history;
}

// The history is read and written apart: it comes back sorted, newest first.
constexpr auto loanerFields =
    std::make_tuple(wire::field("loaner_id", &LoanerFields::loanerId, wire::Written::whenSet),
                    wire::field("name", &LoanerFields::name), wire::field("imei", &LoanerFields::imei),
                    wire::field<wire::Nested<Device, DeviceEntity>>("device", &LoanerFields::device));

} // namespace

LoanerEntity LoanerEntity::fromJson(const nlohmann::ordered_json &json)
{
    auto entity = wire::readRecord<LoanerEntity>(json, loanerFields);
    // The number sits inside the nested "jobIds" object, which is why it has no entry in the field
    // table.
    entity.jobNumber = wire::optionalNestedString(json, "jobIds", "job_number");
    entity.history = readHistory(json);
    return entity;
}

nlohmann::ordered_json LoanerEntity::toJson() const
{
    wire::Json json = wire::writeRecord(*this, loanerFields);
    wire::Json entries = wire::Json::array();
    for (const LoanerHistory &entry : history)
        entries.push_back(entry.toJson());
    // An empty history is written as an empty array, not left out.
    json["history"] = std::move(entries);
    return json;
}
