#pragma once

#include <functional>
#include <optional>

#include <QDateTime>

#include "scheduled_work_repository/models/time_tracking_records.h"
#include "user_repository/models/user.h"

namespace scheduled_work {

// Events of ScheduledWorkBloc; in a namespace of their own, as other holders have a ConsumeUiEvent too.
namespace ScheduledWorkEvent {

// Completed once by the holder when a save or delete has ended: none on success, else the text to
// show. With a reply the editor stays open until the backend confirmed and shows a failure itself.
using WriteReply = std::function<void(std::optional<QString>)>;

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
    WriteReply reply{};
};
struct DeleteScheduledWork {
    ScheduledWork scheduledWork;
    User user;
    WriteReply reply{};
};
struct EditVacation {
    std::optional<Vacation> vacation;
};
struct SaveVacation {
    Vacation vacation;
    User user;
    WriteReply reply{};
};
struct DeleteVacation {
    Vacation vacation;
    User user;
    WriteReply reply{};
};

} // namespace ScheduledWorkEvent

} // namespace scheduled_work
