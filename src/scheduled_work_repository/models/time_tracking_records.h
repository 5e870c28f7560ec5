#pragma once

#include <chrono>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include "core/utils/data_backed.h"
#include "user_repository/models/user.h"

class PauseEntity;
class TrackedTimeEntity;
class VacationEntity;
class ScheduledWorkEntity;

enum class TrackedTimeStatus { ongoing, pending, verified, rejected };
enum class VacationStatus { requested, approved, rejected };
enum class VacationType { vacation, overtime, sickLeave, other };
enum class VerificationMethod { tag, gps, manual, terminal };

// The break of a tracked time; no end while it still runs.
struct Pause {
    QString pauseId; // empty until stored
    QDateTime startTime;
    std::optional<QDateTime> endTime;

    static Pause fromEntity(const PauseEntity &entity);
    PauseEntity toEntity() const;

    bool operator==(const Pause &) const = default;
};

struct TrackedTimeData {
    QString trackedTimeId; // empty until stored
    QString userEmail;
    QDateTime startTime;
    std::optional<QDateTime> endTime; // none while the time still runs
    VerificationMethod verificationMethodStart = VerificationMethod::manual;
    std::optional<VerificationMethod> verificationMethodEnd;
    TrackedTimeStatus status = TrackedTimeStatus::pending;
    std::optional<QString> answeredByUser;
    std::optional<QDateTime> answeredAt;
    std::optional<User> user;
    QList<Pause> pauses;
    int pauseMinutes = 0;
    int deductedBreakMinutes = 0; // legal break the backend deducted
    std::optional<int> workedMinutes;
    std::optional<int> maxPauseMinutes;
    bool pauseExceeded = false;
    std::optional<int> startBranchNumber;
    std::optional<int> endBranchNumber;

    bool operator==(const TrackedTimeData &) const = default;
};

// A worked time with its pauses, as recorded by stamping or by hand.
class TrackedTime : public EntityBacked<TrackedTime, TrackedTimeData, TrackedTimeEntity> {
public:
    using EntityBacked::EntityBacked;

    // The real time between start and end (instants, so a night with a clock change counts its true length).
    std::optional<std::chrono::milliseconds> duration() const;
    // The backend's worked minutes when it sent them, else the duration less pauses and deducted break.
    std::optional<std::chrono::milliseconds> workedDuration() const;

    // An end time cannot be removed this way.
    TrackedTime copyWith(std::optional<QDateTime> startTime = std::nullopt,
                         std::optional<QDateTime> endTime = std::nullopt,
                         std::optional<QList<Pause>> pauses = std::nullopt) const;

    bool operator==(const TrackedTime &) const = default;
};

struct VacationData {
    QString vacationId; // empty until stored
    QString userEmail;
    QDateTime startTime;
    // An all-day absence ends at the midnight after its last day.
    QDateTime endTime;
    VacationType vacationType = VacationType::vacation;
    std::optional<QString> description;
    VacationStatus status = VacationStatus::approved;
    std::optional<QString> answeredByUser;
    std::optional<QDateTime> answeredAt;
    std::optional<User> user;

    bool operator==(const VacationData &) const = default;
};

// An absence of a worker: vacation, overtime reduction, sick leave or another.
class Vacation : public EntityBacked<Vacation, VacationData, VacationEntity> {
public:
    using EntityBacked::EntityBacked;

    // Start and end both at 00:00 local (seconds not looked at).
    bool isAllDay() const;
    // The last local day the absence covers. For an all-day absence the calendar day before its end,
    // stepped in calendar days so that a night with a clock change does not shift it.
    QDate lastDay() const;
    // Monday-to-Friday dates from the start's day through lastDay; holidays are not subtracted.
    int weekdayCount() const;

    bool operator==(const Vacation &) const = default;
};

struct ScheduledWorkData {
    QString scheduledWorkId; // empty until stored
    QString userEmail;
    QDateTime startTime;
    QDateTime endTime;
    bool remote = false;
    std::optional<User> user;

    bool operator==(const ScheduledWorkData &) const = default;
};

// A planned shift.
class ScheduledWork : public EntityBacked<ScheduledWork, ScheduledWorkData, ScheduledWorkEntity> {
public:
    using EntityBacked::EntityBacked;

    bool operator==(const ScheduledWork &) const = default;
};

Q_DECLARE_METATYPE(TrackedTime)
Q_DECLARE_METATYPE(Vacation)
Q_DECLARE_METATYPE(ScheduledWork)
