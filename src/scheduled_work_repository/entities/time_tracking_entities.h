#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "scheduled_work_repository/models/time_tracking_records.h"
#include "scheduled_work_repository/models/time_tracking_settings.h"

// A wire code (a JSON number, truncated, or a numeric text) 0..3 gives its method; anything else none.
std::optional<VerificationMethod> verificationMethodFromCode(const nlohmann::ordered_json &value);

// The wire forms. Every fromJson throws wire::ReadError on a missing required key, a wrong JSON type,
// an unreadable date, a "pauses" that is no list of objects, a "user" that is no object, or a
// "vacation_type" outside 0..3.
class PauseEntity : public DataBacked<Pause> {
public:
    using DataBacked::DataBacked;
    static PauseEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

class TrackedTimeEntity : public DataBacked<TrackedTimeData> {
public:
    using DataBacked::DataBacked;
    static TrackedTimeEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // Body of a new time: every pause, "end_time" null while running.
    nlohmann::ordered_json toCreateJson() const;
    // Body of a change: no "end_time" while running; "pauses" only when every pause has ended, so
    // that a running pause keeps the stored pauses untouched.
    nlohmann::ordered_json toUpdateJson() const;
    QString toString() const;
};

class VacationEntity : public DataBacked<VacationData> {
public:
    using DataBacked::DataBacked;
    static VacationEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;
};

class ScheduledWorkEntity : public DataBacked<ScheduledWorkData> {
public:
    using DataBacked::DataBacked;
    static ScheduledWorkEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

class TimeTrackingSettingsEntity : public DataBacked<TimeTrackingSettingsData> {
public:
    using DataBacked::DataBacked;

    // Booleans must be JSON booleans or null, the pause limit an integer or null, the radius a number
    // or null (truncated).
    static TimeTrackingSettingsEntity fromJson(const nlohmann::ordered_json &json);
    // Ten keys; "has_terminal_exit_pin" is never written.
    nlohmann::ordered_json toJson() const;
};
