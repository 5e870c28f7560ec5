/*
 * Maps time tracking records to and from the backend's JSON. Each record has a table of fields
 * that says how a key is read, what happens when it is absent and whether it is written; fromJson
 * and toJson only run that table. The small structs at the top are the reading rules the tables
 * plug in, most of them tolerant of odd values. Tracked times also have two hand-built bodies for
 * creating and updating, because their table leaves the pauses out of what is written.
 */
#include "scheduled_work_repository/entities/time_tracking_entities.h"

#include <cmath>

#include "core/json/wire_fields.h"
#include "user_repository/entities/user_entity.h"

using wire::Json;

namespace {

using wire::field;
using wire::WhenAbsent;
using wire::Written;

// A JSON number truncated to an integer; anything else (absent, null, text) none.
std::optional<int> timeTrackingTruncatedNumber(const Json &json, const char *key)
{
    // Reads through double, so 3.9 gives 3 and -3.9 gives -3.
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        return std::nullopt;
    const double value = std::trunc(it->get<double>());
    // The range is checked before the cast, since converting a double that does not fit into an
    // int is undefined behaviour.
    if (value < double(std::numeric_limits<int>::min()) || value > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value);
}

Json timeTrackingTime(const QDateTime &time)
{
    return wire::toStd(wire::formatDateTime(time));
}

// Unlike pauseFields this leaves out the pause's id and sends only its times. The end_time key is
// there even for a pause that is still open.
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
    // Reached only by a value outside the four named ones. With no default in the switch, a
    // compiler can warn when a method is added and not handled.
    return "N/A";
}

// An optional time whose invalid value is none, as wire::toJson writes it.
struct TimeOrNull : wire::detail::FieldKind<QDateTime> {
    // An invalid time counts as not set, so it is treated like a missing end.
    static bool holds(const QDateTime &time) { return time.isValid(); }
};

// A state index the backend may send out of range; such an index, like none, keeps the default.
template <typename Enum, int count> struct LenientIndex {
    static Enum require(const Json &json, const char *key) { return Enum(wire::requireInt(json, key)); }
    static std::optional<Enum> optional(const Json &json, const char *key)
    {
        const std::optional<qint64> index = wire::optionalInt(json, key);
        // The count is exclusive: with 4 the indexes 0 to 3 are read, while -1 and 4 give none.
        if (!index || *index < 0 || *index >= count)
            return std::nullopt;
        return Enum(*index);
    }
    static Json write(Enum value) { return int(value); }
};

// A verification code that does not read counts as done by hand.
struct VerificationCode {
    // Can dereference without a check because optional below falls back to manual and so is never
    // empty.
    static VerificationMethod require(const Json &json, const char *key) { return *optional(json, key); }
    static std::optional<VerificationMethod> optional(const Json &json, const char *key)
    {
        const auto it = json.find(key);
        // A missing key is passed on as null, which holds no code and therefore also ends as
        // manual.
        return verificationMethodFromCode(it == json.end() ? Json(nullptr) : *it).value_or(VerificationMethod::manual);
    }
    static Json write(VerificationMethod method) { return int(method); }
};

// An end's code counts only when one was sent.
struct EndVerificationCode : VerificationCode {
    // Hides the base version. Without this check a time with no end method would be read as ended
    // by hand.
    static std::optional<VerificationMethod> optional(const Json &json, const char *key)
    {
        if (!wire::detail::findMember(json, key))
            return std::nullopt;
        return VerificationCode::optional(json, key);
    }
};

// A branch number: any JSON number, truncated; anything else, or one outside the int range, none.
struct LenientBranchNumber {
    // Where a number is required, one that cannot be read becomes 0 instead of failing the record.
    static int require(const Json &json, const char *key) { return optional(json, key).value_or(0); }
    static std::optional<int> optional(const Json &json, const char *key)
    {
        return timeTrackingTruncatedNumber(json, key);
    }
    static Json write(int number) { return number; }
};

// Stricter than LenientIndex: a type outside 0 to 3 is an error, not a reason to keep the default,
// so a record with type 4 fails to read. Leaving the key out is still allowed, as vacationFields
// keeps the default then.
struct VacationTypeIndex : wire::NoneWhenAbsent<VacationTypeIndex, VacationType> {
    static VacationType require(const Json &json, const char *key)
    {
        const qint64 type = wire::requireInt(json, key);
        // Checked before the cast so that no VacationType without a name comes into being. A new
        // type needs this limit raised as well.
        if (type < 0 || type > 3)
            throw wire::ReadError("key \"vacation_type\": " + std::to_string(type) + " is out of range");
        return VacationType(type);
    }
    static Json write(VacationType type) { return int(type); }
};

using UserKind = wire::Nested<User, UserEntity>;

// The id is written only when set, so a new pause goes out without one. A missing end reads as a
// pause still running.
constexpr auto pauseFields =
    std::make_tuple(field("pause_id", &Pause::pauseId, WhenAbsent::keepDefault, Written::whenSet),
                    field("start_time", &Pause::startTime), field<TimeOrNull>("end_time", &Pause::endTime));

// Only the id, the worker and the times are written; the rest is the backend's.
constexpr auto trackedTimeFields = std::make_tuple(
    field("tracked_time_id", &TrackedTimeData::trackedTimeId, WhenAbsent::keepDefault, Written::whenSet),
    field("user_email", &TrackedTimeData::userEmail), field("start_time", &TrackedTimeData::startTime),
    field<TimeOrNull>("end_time", &TrackedTimeData::endTime),
    field<VerificationCode>("verification_method_start", &TrackedTimeData::verificationMethodStart,
                            WhenAbsent::keepDefault, Written::never),
    field<EndVerificationCode>("verification_method_end", &TrackedTimeData::verificationMethodEnd, Written::never),
    field<LenientIndex<TrackedTimeStatus, 4>>("status", &TrackedTimeData::status, WhenAbsent::keepDefault,
                                              Written::never),
    field("answered_by_user", &TrackedTimeData::answeredByUser, Written::never),
    field("answered_at", &TrackedTimeData::answeredAt, Written::never),
    field<UserKind>("user", &TrackedTimeData::user, Written::never),
    field<wire::NestedList<Pause, PauseEntity>>("pauses", &TrackedTimeData::pauses, WhenAbsent::keepDefault,
                                                Written::never),
    field("pause_minutes", &TrackedTimeData::pauseMinutes, WhenAbsent::keepDefault, Written::never),
    field("deducted_break_minutes", &TrackedTimeData::deductedBreakMinutes, WhenAbsent::keepDefault, Written::never),
    field("worked_minutes", &TrackedTimeData::workedMinutes, Written::never),
    field("max_pause_minutes", &TrackedTimeData::maxPauseMinutes, Written::never),
    field("pause_exceeded", &TrackedTimeData::pauseExceeded, WhenAbsent::keepDefault, Written::never),
    field<LenientBranchNumber>("start_branch_number", &TrackedTimeData::startBranchNumber, Written::never),
    field<LenientBranchNumber>("end_branch_number", &TrackedTimeData::endBranchNumber, Written::never));

// The answer to a request is the backend's: read, never written.
constexpr auto vacationFields = std::make_tuple(
    field("vacation_id", &VacationData::vacationId, WhenAbsent::keepDefault, Written::whenSet),
    field("user_email", &VacationData::userEmail), field("start_time", &VacationData::startTime),
    field("end_time", &VacationData::endTime),
    field<VacationTypeIndex>("vacation_type", &VacationData::vacationType, WhenAbsent::keepDefault),
    field("description", &VacationData::description),
    field<LenientIndex<VacationStatus, 3>>("status", &VacationData::status, WhenAbsent::keepDefault, Written::never),
    field("answered_by_user", &VacationData::answeredByUser, Written::never),
    field("answered_at", &VacationData::answeredAt, Written::never),
    field<UserKind>("user", &VacationData::user, Written::never));

// The nested user is only read; on the way out the worker is named by user_email alone. A missing
// remote flag keeps the model's default.
constexpr auto scheduledWorkFields = std::make_tuple(
    field("scheduled_work_id", &ScheduledWorkData::scheduledWorkId, WhenAbsent::keepDefault, Written::whenSet),
    field("user_email", &ScheduledWorkData::userEmail), field("start_time", &ScheduledWorkData::startTime),
    field("end_time", &ScheduledWorkData::endTime),
    field("remote", &ScheduledWorkData::remote, WhenAbsent::keepDefault),
    field<UserKind>("user", &ScheduledWorkData::user, Written::never));

// Nearly every switch keeps the model's default when its key is absent, so an answer without some
// of them still reads. The has_terminal_exit_pin flag is only reported by the backend, and saving
// the settings does not send it.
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

// Accepts a code as a number or as text: 2, 2.7 and "2" all give method 2, while "gps", null, true
// and 4 give none. The caller decides what none means; VerificationCode makes it manual.
std::optional<VerificationMethod> verificationMethodFromCode(const Json &value)
{
    std::optional<qint64> code;
    if (value.is_number()) {
        const double number = std::trunc(value.get<double>());
        // Only a number already known to be in range is converted, as a huge double would not fit
        // into the integer.
        if (number >= 0 && number <= 3)
            code = qint64(number);
    } else {
        // Null becomes an empty text and other JSON values their printed form. Neither parses as a
        // number, so they end without a code instead of failing.
        const QString text = value.is_string() ? wire::toQString(value.get<std::string>())
                             : value.is_null() ? QString()
                                               : wire::toQString(value.dump());
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        if (ok)
            code = parsed;
    }
    // Text such as "7" or "-1" parses well, so the range has to be checked here too. The cast
    // below relies on it.
    if (!code || *code < 0 || *code > 3)
        return std::nullopt;
    return VerificationMethod(*code);
}

PauseEntity PauseEntity::fromJson(const Json &json)
{
    return wire::readRecord<PauseEntity>(json, pauseFields);
}

Json PauseEntity::toJson() const
{
    return wire::writeRecord(*this, pauseFields);
}

// Tolerant where the field table says so: an unknown status keeps the default, and an unreadable
// start method becomes manual.
TrackedTimeEntity TrackedTimeEntity::fromJson(const Json &json)
{
    return wire::readRecord<TrackedTimeEntity>(json, trackedTimeFields, "tracked time");
}

// Holds no pauses, status or minutes, as the table marks them as read only. Requests that must
// carry pauses use the two bodies below.
Json TrackedTimeEntity::toJson() const
{
    return wire::writeRecord(*this, trackedTimeFields);
}

// Names the worker and sends the pauses along, both of which the update body treats differently.
// No id is included.
Json TrackedTimeEntity::toCreateJson() const
{
    Json json = Json::object();
    json["user_email"] = wire::toStd(userEmail);
    json["start_time"] = timeTrackingTime(startTime);
    // The key is written whether or not there is an end.
    json["end_time"] = wire::toJson(endTime);
    json["pauses"] = wire::listToJson(pauses, &timeTrackingPauseBody);
    return json;
}

// Leaves out what must not be changed by accident: the worker is never sent, and a missing end or
// an open pause drops its key altogether.
Json TrackedTimeEntity::toUpdateJson() const
{
    Json json = Json::object();
    json["start_time"] = timeTrackingTime(startTime);
    // For a time still running the key is absent, not null, so the body makes no statement about
    // the end.
    if (endTime)
        json["end_time"] = timeTrackingTime(*endTime);
    // One open pause keeps the whole list out, including the pauses that have ended. An empty list
    // counts as all ended, so "pauses" is then sent as an empty array.
    const bool allEnded =
        std::all_of(pauses.begin(), pauses.end(), [](const Pause &pause) { return bool(pause.endTime); });
    if (allEnded)
        json["pauses"] = wire::listToJson(pauses, &timeTrackingPauseBody);
    return json;
}

// The first four values fill %1 to %4 in a single call that takes only strings; the chained calls
// then fill %5 to %8 in order. A missing end or missing worked minutes print as N/A.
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
    return wire::readRecord<VacationEntity>(json, vacationFields, "vacation");
}

// The status and the details of the answer are left out, so sending an edited absence cannot
// approve or reject it.
Json VacationEntity::toJson() const
{
    return wire::writeRecord(*this, vacationFields);
}

QString VacationEntity::toString() const
{
    return QStringLiteral("VacationEntity(id: %1, email: %2, start: %3, end: %4, type: %5, status: %6)")
        .arg(vacationId, userEmail, wire::formatDateTime(startTime), wire::formatDateTime(endTime))
        .arg(int(vacationType))
        .arg(int(status));
}

// The name passed along belongs to the record as a whole, as with tracked times and vacations;
// pauses and settings are read without one.
ScheduledWorkEntity ScheduledWorkEntity::fromJson(const Json &json)
{
    return wire::readRecord<ScheduledWorkEntity>(json, scheduledWorkFields, "scheduled work");
}

// A shift not yet stored has no id, and its key is then missing from the result.
Json ScheduledWorkEntity::toJson() const
{
    return wire::writeRecord(*this, scheduledWorkFields);
}

// The GPS radius may arrive as a fraction and is cut to a whole number.
TimeTrackingSettingsEntity TimeTrackingSettingsEntity::fromJson(const Json &json)
{
    return wire::readRecord<TimeTrackingSettingsEntity>(json, timeTrackingSettingsFields);
}

// Sends the settings as a whole, not just the ones that changed, so the object should start from
// the values last read.
Json TimeTrackingSettingsEntity::toJson() const
{
    return wire::writeRecord(*this, timeTrackingSettingsFields);
}
