#pragma once

#include <optional>

#include <QDateTime>

#include "scheduled_work_repository/models/time_tracking_records.h"
#include "user_repository/models/user.h"

// Events of ScheduledWorkBloc; in a namespace of their own, as other holders have a ConsumeUiEvent too.
namespace ScheduledWorkEvent {

struct ConsumeUiEvent {};
struct LoadScheduledWorkWorkers {};
struct ToggleEditMode {};
struct ToggleDayView {};
struct ToggleScheduledWorkDisplay {};
struct SelectDay {
    QDateTime currentDate;
};
struct ReloadScheduledWork {};
struct LoadScheduledWork {
    User user;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
};
struct EditScheduledWork {
    std::optional<ScheduledWork> scheduledWork;
    std::optional<QDateTime> date;
};
struct SaveScheduledWork {
    ScheduledWork scheduledWork;
    User user;
};
struct DeleteScheduledWork {
    ScheduledWork scheduledWork;
    User user;
};
struct EditVacation {
    std::optional<Vacation> vacation;
};
struct SaveVacation {
    Vacation vacation;
    User user;
};
struct DeleteVacation {
    Vacation vacation;
    User user;
};

} // namespace ScheduledWorkEvent
