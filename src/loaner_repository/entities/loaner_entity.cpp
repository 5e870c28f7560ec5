#include "loaner_repository/entities/loaner_entity.h"

#include <algorithm>

#include "core/json/wire_lists.h"
#include "device_repository/entities/device_entity.h"

namespace {

QList<LoanerHistory> readHistory(const wire::Json &json)
{
    QList<LoanerHistory> history = wire::listOr<LoanerHistory>(json, "history", &LoanerHistory::fromJson);
    std::stable_sort(history.begin(), history.end(),
                     [](const LoanerHistory &a, const LoanerHistory &b) { return a.date > b.date; });
    return history;
}

} // namespace

LoanerEntity LoanerEntity::fromJson(const nlohmann::ordered_json &json)
{
    LoanerEntity entity;
    entity.loanerId = wire::requireString(json, "loaner_id");
    entity.name = wire::requireString(json, "name");
    entity.imei = wire::requireString(json, "imei");
    entity.device = Device::fromEntity(DeviceEntity::fromJson(wire::requireObject(json, "device")));
    entity.jobNumber = wire::optionalNestedString(json, "jobIds", "job_number");
    entity.history = readHistory(json);
    return entity;
}

nlohmann::ordered_json LoanerEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    wire::putUnlessEmpty(json, "loaner_id", loanerId);
    json["name"] = wire::toJson(name);
    json["imei"] = wire::toJson(imei);
    json["device"] = device.toEntity().toJson();
    wire::Json entries = wire::Json::array();
    for (const LoanerHistory &entry : history)
        entries.push_back(entry.toJson());
    json["history"] = std::move(entries);
    return json;
}
