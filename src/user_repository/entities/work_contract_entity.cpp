#include "user_repository/entities/work_contract_entity.h"

#include "core/json/wire.h"

WorkContractEntity WorkContractEntity::fromJson(const nlohmann::ordered_json &json)
{
    WorkContractEntity entity;
    entity.workContractId = wire::stringOr(json, "work_contract_id");
    entity.userEmail = wire::requireString(json, "user_email");
    entity.startDate = wire::requireDateTime(json, "start_date");
    entity.endDate = wire::optionalDateTime(json, "end_date");
    entity.hoursPerWeek = wire::requireInt32(json, "hours_per_week");
    entity.paymentPerHour = wire::requireDouble(json, "payment_per_hour");
    entity.allowOvertime = wire::boolOr(json, "allow_overtime", true);
    entity.vacationDaysPerYear = wire::int32Or(json, "vacation_days_per_year", 0);
    entity.notes = wire::optionalString(json, "notes");
    if (const std::optional<int> minutes = wire::optionalInt32(json, "max_pause_minutes_per_day"))
        entity.maxPausePerDayMinutes = *minutes;
    return entity;
}

nlohmann::ordered_json WorkContractEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    wire::putUnlessEmpty(json, "work_contract_id", workContractId);
    json["user_email"] = wire::toJson(userEmail);
    json["start_date"] = wire::toJson(wire::formatDateTime(startDate));
    json["end_date"] = endDate ? wire::toJson(wire::formatDateTime(*endDate)) : wire::Json(nullptr);
    json["hours_per_week"] = hoursPerWeek;
    json["payment_per_hour"] = paymentPerHour;
    json["allow_overtime"] = allowOvertime;
    json["vacation_days_per_year"] = vacationDaysPerYear;
    json["notes"] = wire::toJson(notes);
    json["max_pause_minutes_per_day"] =
        maxPausePerDayMinutes ? wire::Json(*maxPausePerDayMinutes) : wire::Json(nullptr);
    return json;
}

QString WorkContractEntity::toString() const
{
    const QString indent = QStringLiteral("      ");
    QString text = QStringLiteral("WorkContractEntity: {\n");
    const auto line = [&](const QString &name, const QString &value) {
        text += indent + name + QStringLiteral(": ") + value + QStringLiteral(",\n");
    };
    line(QStringLiteral("workContractId"), workContractId);
    line(QStringLiteral("userEmail"), userEmail);
    line(QStringLiteral("startDate"), startDate.toString(Qt::ISODateWithMs));
    line(QStringLiteral("endDate"), endDate ? endDate->toString(Qt::ISODateWithMs) : QStringLiteral("N/A"));
    line(QStringLiteral("hoursPerWeek"), QString::number(hoursPerWeek));
    line(QStringLiteral("paymentPerHour"), QString::number(paymentPerHour));
    line(QStringLiteral("allowOvertime"), allowOvertime ? QStringLiteral("true") : QStringLiteral("false"));
    line(QStringLiteral("vacationDaysPerYear"), QString::number(vacationDaysPerYear));
    line(QStringLiteral("maxPausePerDayMinutes"),
         maxPausePerDayMinutes ? QString::number(*maxPausePerDayMinutes) : QStringLiteral("N/A"));
    text += QStringLiteral("    }");
    return text;
}
