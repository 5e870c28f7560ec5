/*
 * Reads, writes and prints a work contract. One table of JSON keys and struct members drives both
 * reading and writing, so a field added there is covered in both directions. The log text names
 * its fields by hand and has to be extended separately.
 */
#include "user_repository/entities/work_contract_entity.h"

#include "core/json/wire_fields.h"

namespace {

// The id may be absent when read and is written only when set, so a new contract goes out without
// one. Overtime and vacation days keep the struct's defaults when absent. Mind the differing names
// in the last entry: max_pause_minutes_per_day fills maxPausePerDayMinutes.
constexpr auto workContractFields = std::make_tuple(
    wire::field("work_contract_id", &WorkContractFields::workContractId, wire::WhenAbsent::keepDefault,
                wire::Written::whenSet),
    wire::field("user_email", &WorkContractFields::userEmail),
    wire::field("start_date", &WorkContractFields::startDate), wire::field("end_date", &WorkContractFields::endDate),
    wire::field("hours_per_week", &WorkContractFields::hoursPerWeek),
    wire::field("payment_per_hour", &WorkContractFields::paymentPerHour),
    wire::field("allow_overtime", &WorkContractFields::allowOvertime, wire::WhenAbsent::keepDefault),
    wire::field("vacation_days_per_year", &WorkContractFields::vacationDaysPerYear, wire::WhenAbsent::keepDefault),
    wire::field("notes", &WorkContractFields::notes),
    wire::field("max_pause_minutes_per_day", &WorkContractFields::maxPausePerDayMinutes));

} // namespace

WorkContractEntity WorkContractEntity::fromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<WorkContractEntity>(json, workContractFields);
}

nlohmann::ordered_json WorkContractEntity::toJson() const
{
    return wire::writeRecord(*this, workContractFields);
}

QString WorkContractEntity::toString() const
{
    const QString indent = QStringLiteral("      ");
    QString text = QStringLiteral("WorkContractEntity: {\n");
    // Appends one indented line to text, so the order of the calls below is the printed order.
    const auto line = [&](const QString &name, const QString &value) {
        text += indent + name + QStringLiteral(": ") + value + QStringLiteral(",\n");
    };
    line(QStringLiteral("workContractId"), workContractId);
    line(QStringLiteral("userEmail"), userEmail);
    line(QStringLiteral("startDate"), startDate.toString(Qt::ISODateWithMs));
    // A contract without an end date prints N/A, as does a missing pause limit below.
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
