#include "scheduled_work_repository/entities/time_tracking_entities.h"

#include <cmath>

#include "api_repository/entity_reader.h"
#include "core/json/wire_fields.h"
#include "user_repository/entities/user_entity.h"

using wire::Json;

namespace {

using wire::field;
using wire::WhenAbsent;
using wire::Written;

std::optional<User> timeTrackingUser(const Json &json)
{
    return wire::optionalObject<User>(json, "user", &readThroughEntity<User, UserEntity>);
}

// A JSON number truncated to an integer; anything else (absent, null, text) none.
std::optional<int> timeTrackingTruncatedNumber(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        return std::nullopt;
    const double value = std::trunc(it->get<double>());
    if (value < double(std::numeric_limits<int>::min()) || value > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value);
}

template <typename Enum> Enum timeTrackingIndexOr(const Json &json, const char *key, int count, Enum fallback)
{
    const std::optional<qint64> index = wire::optionalInt(json, key);
    if (!index || *index < 0 || *index >= count)
        return fallback;
    return Enum(*index);
}

Json timeTrackingTime(const QDateTime &time)
{
    return wire::toStd(wire::formatDateTime(time));
}

Json timeTrackingPauseBody(const Pause &pause)
{
    return Json{{"start_time", timeTrackingTime(pause.startTime)}, {"end_time", wire::toJson(pause.endTime)}};
}

const char *verificationName(std::optional<VerificationMethod> method)
{
    if (!method)
        return "N/A";
    switch (*method) {
    case VerificationMethod::tag:
        return "tag";
    case VerificationMethod::gps:
        return "gps";
    case VerificationMethod::manual:
        return "manual";
    case VerificationMethod::terminal:
        return "terminal";
    }
    return "N/A";
}

constexpr auto scheduledWorkFields = std::make_tuple(
    field("scheduled_work_id", &ScheduledWorkData::scheduledWorkId, WhenAbsent::keepDefault, Written::whenSet),
    field("user_email", &ScheduledWorkData::userEmail), field("start_time", &ScheduledWorkData::startTime),
    field("end_time", &ScheduledWorkData::endTime),
    field("remote", &ScheduledWorkData::remote, WhenAbsent::keepDefault),
    field<wire::Nested<User, UserEntity>>("user", &ScheduledWorkData::user, Written::never));

constexpr auto timeTrackingSettingsFields = std::make_tuple(
    field("auto_approve_manual_entries", &TimeTrackingSettingsData::autoApproveManualEntries, WhenAbsent::keepDefault),
    field("auto_approve_gps_entries", &TimeTrackingSettingsData::autoApproveGpsEntries, WhenAbsent::keepDefault),
    field("auto_approve_tag_entries", &TimeTrackingSettingsData::autoApproveTagEntries, WhenAbsent::keepDefault),
    field("auto_approve_terminal_entries", &TimeTrackingSettingsData::autoApproveTerminalEntries,
          WhenAbsent::keepDefault),
    field("app_stamping_enabled", &TimeTrackingSettingsData::appStampingEnabled, WhenAbsent::keepDefault),
    field("pauses_enabled", &TimeTrackingSettingsData::pausesEnabled, WhenAbsent::keepDefault),
    field("max_pause_minutes_per_day", &TimeTrackingSettingsData::maxPauseMinutesPerDay),
    field("deduct_legal_breaks", &TimeTrackingSettingsData::deductLegalBreaks, WhenAbsent::keepDefault),
    field("gps_enabled", &TimeTrackingSettingsData::gpsEnabled, WhenAbsent::keepDefault),
    field<wire::TruncatedInt>("gps_radius_meters", &TimeTrackingSettingsData::gpsRadiusMeters, WhenAbsent::keepDefault),
    field("has_terminal_exit_pin", &TimeTrackingSettingsData::hasTerminalExitPin, WhenAbsent::keepDefault,
          Written::never));

} // namespace

std::optional<VerificationMethod> verificationMethodFromCode(const Json &value)
{
    std::optional<qint64> code;
    if (value.is_number()) {
        const double number = std::trunc(value.get<double>());
        if (number >= 0 && number <= 3)
            code = qint64(number);
    } else {
        const QString text = value.is_string() ? wire::toQString(value.get<std::string>())
                             : value.is_null() ? QString()
                                               : wire::toQString(value.dump());
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        if (ok)
            code = parsed;
    }
    if (!code || *code < 0 || *code > 3)
        return std::nullopt;
    return VerificationMethod(*code);
}

PauseEntity PauseEntity::fromJson(const Json &json)
{
    Pause pause;
    pause.pauseId = wire::stringOr(json, "pause_id");
    pause.startTime = wire::requireDateTime(json, "start_time");
    pause.endTime = wire::optionalDateTime(json, "end_time");
    return PauseEntity(pause);
}

Json PauseEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "pause_id", pauseId);
    json["start_time"] = timeTrackingTime(startTime);
    json["end_time"] = wire::toJson(endTime);
    return json;
}

TrackedTimeEntity TrackedTimeEntity::fromJson(const Json &json)
{
    if (!json.is_object())
        throw wire::ReadError(std::string("tracked time: expected an object, got ") + json.type_name());
    TrackedTimeData data;
    data.trackedTimeId = wire::stringOr(json, "tracked_time_id");
    data.userEmail = wire::requireString(json, "user_email");
    data.startTime = wire::requireDateTime(json, "start_time");
    data.endTime = wire::optionalDateTime(json, "end_time");
    const auto start = json.find("verification_method_start");
    data.verificationMethodStart =
        verificationMethodFromCode(start == json.end() ? Json(nullptr) : *start).value_or(VerificationMethod::manual);
    const auto end = json.find("verification_method_end");
    if (end != json.end() && !end->is_null())
        data.verificationMethodEnd = verificationMethodFromCode(*end).value_or(VerificationMethod::manual);
    data.status = timeTrackingIndexOr(json, "status", 4, TrackedTimeStatus::pending);
    data.answeredByUser = wire::optionalString(json, "answered_by_user");
    data.answeredAt = wire::optionalDateTime(json, "answered_at");
    data.user = timeTrackingUser(json);
    data.pauses =
        wire::objectListOr<Pause>(json, "pauses", [](const Json &item) { return Pause(PauseEntity::fromJson(item)); });
    data.pauseMinutes = wire::int32Or(json, "pause_minutes", 0);
    data.deductedBreakMinutes = wire::int32Or(json, "deducted_break_minutes", 0);
    data.workedMinutes = wire::optionalInt32(json, "worked_minutes");
    data.maxPauseMinutes = wire::optionalInt32(json, "max_pause_minutes");
    data.pauseExceeded = wire::boolOr(json, "pause_exceeded", false);
    data.startBranchNumber = timeTrackingTruncatedNumber(json, "start_branch_number");
    data.endBranchNumber = timeTrackingTruncatedNumber(json, "end_branch_number");
    return TrackedTimeEntity(std::move(data));
}

Json TrackedTimeEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "tracked_time_id", trackedTimeId);
    json["user_email"] = wire::toStd(userEmail);
    json["start_time"] = timeTrackingTime(startTime);
    json["end_time"] = wire::toJson(endTime);
    return json;
}

Json TrackedTimeEntity::toCreateJson() const
{
    Json json = Json::object();
    json["user_email"] = wire::toStd(userEmail);
    json["start_time"] = timeTrackingTime(startTime);
    json["end_time"] = wire::toJson(endTime);
    json["pauses"] = wire::listToJson(pauses, &timeTrackingPauseBody);
    return json;
}

Json TrackedTimeEntity::toUpdateJson() const
{
    Json json = Json::object();
    json["start_time"] = timeTrackingTime(startTime);
    if (endTime)
        json["end_time"] = timeTrackingTime(*endTime);
    const bool allEnded =
        std::all_of(pauses.begin(), pauses.end(), [](const Pause &pause) { return bool(pause.endTime); });
    if (allEnded)
        json["pauses"] = wire::listToJson(pauses, &timeTrackingPauseBody);
    return json;
}

QString TrackedTimeEntity::toString() const
{
    return QStringLiteral("TrackedTimeEntity(id: %1, email: %2, start: %3, end: %4, status: %5, pause: %6, worked: %7, "
                          "verification: %8)")
        .arg(trackedTimeId, userEmail, wire::formatDateTime(startTime),
             endTime ? wire::formatDateTime(*endTime) : QStringLiteral("N/A"))
        .arg(int(status))
        .arg(pauseMinutes)
        .arg(workedMinutes ? QString::number(*workedMinutes) : QStringLiteral("N/A"))
        .arg(QString::fromLatin1(verificationName(verificationMethodStart)));
}

VacationEntity VacationEntity::fromJson(const Json &json)
{
    if (!json.is_object())
        throw wire::ReadError(std::string("vacation: expected an object, got ") + json.type_name());
    VacationData data;
    data.vacationId = wire::stringOr(json, "vacation_id");
    data.userEmail = wire::requireString(json, "user_email");
    data.startTime = wire::requireDateTime(json, "start_time");
    data.endTime = wire::requireDateTime(json, "end_time");
    if (const std::optional<qint64> type = wire::optionalInt(json, "vacation_type")) {
        if (*type < 0 || *type > 3)
            throw wire::ReadError("key \"vacation_type\": " + std::to_string(*type) + " is out of range");
        data.vacationType = VacationType(*type);
    }
    data.description = wire::optionalString(json, "description");
    data.status = timeTrackingIndexOr(json, "status", 3, VacationStatus::approved);
    data.answeredByUser = wire::optionalString(json, "answered_by_user");
    data.answeredAt = wire::optionalDateTime(json, "answered_at");
    data.user = timeTrackingUser(json);
    return VacationEntity(std::move(data));
}

Json VacationEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "vacation_id", vacationId);
    json["user_email"] = wire::toStd(userEmail);
    json["start_time"] = timeTrackingTime(startTime);
    json["end_time"] = timeTrackingTime(endTime);
    json["vacation_type"] = int(vacationType);
    json["description"] = wire::toJson(description);
    return json;
}

QString VacationEntity::toString() const
{
    return QStringLiteral("VacationEntity(id: %1, email: %2, start: %3, end: %4, type: %5, status: %6)")
        .arg(vacationId, userEmail, wire::formatDateTime(startTime), wire::formatDateTime(endTime))
        .arg(int(vacationType))
        .arg(int(status));
}

ScheduledWorkEntity ScheduledWorkEntity::fromJson(const Json &json)
{
    if (!json.is_object())
        throw wire::ReadError(std::string("scheduled work: expected an object, got ") + json.type_name());
    return wire::readRecord<ScheduledWorkEntity>(json, scheduledWorkFields);
}

Json ScheduledWorkEntity::toJson() const
{
    return wire::writeRecord(*this, scheduledWorkFields);
}

TimeTrackingSettingsEntity TimeTrackingSettingsEntity::fromJson(const Json &json)
{
    return wire::readRecord<TimeTrackingSettingsEntity>(json, timeTrackingSettingsFields);
}

Json TimeTrackingSettingsEntity::toJson() const
{
    return wire::writeRecord(*this, timeTrackingSettingsFields);
}
