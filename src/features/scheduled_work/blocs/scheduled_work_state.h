#pragma once

#include <map>
#include <memory>
#include <optional>
#include <variant>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "scheduled_work_repository/models/public_holiday.h"
#include "scheduled_work_repository/models/time_tracking_records.h"
#include "scheduled_work_repository/models/tracked_time_summary.h"
#include "user_repository/models/user.h"

namespace scheduled_work {

enum class ScheduledWorkStatus { loading, loaded, error };
enum class ScheduledWorkDisplay { shifts, trackedTimes };

using ScheduledWorkPayload = std::variant<ScheduledWork, Vacation, TrackedTime, PublicHoliday>;

// One entry of the week or day calendar. No start and end time: a full-day entry.
struct ScheduledWorkCalendarEntry {
    QDate date;
    QString title;
    std::optional<QString> description;
    ScheduledWorkPayload payload;
    std::optional<quint32> color{}; // 0xAARRGGBB
    std::optional<QDateTime> startTime{};
    std::optional<QDateTime> endTime{};
    std::optional<QDate> endDate{};
};

// The live collection the calendar observes: created once with the holder, cleared and refilled by it.
class ScheduledWorkCalendarEntries : public QObject {
    Q_OBJECT

public:
    const QList<ScheduledWorkCalendarEntry> &entries() const { return m_entries; }
    void replace(QList<ScheduledWorkCalendarEntry> entries);

Q_SIGNALS:
    void changed();

private:
    QList<ScheduledWorkCalendarEntry> m_entries;
};

struct ShowEditScheduledWorkDialog {
    std::optional<ScheduledWork> scheduledWork;
    std::optional<QDateTime> date;
};
struct ShowEditVacationDialog {
    std::optional<Vacation> vacation;
};
// One-shot requests compare by identity, so asking twice opens twice.
using ScheduledWorkUiEvent = std::variant<ShowEditScheduledWorkDialog, ShowEditVacationDialog>;
using ScheduledWorkUiEventPtr = std::shared_ptr<const ScheduledWorkUiEvent>;

struct ScheduledWorkState {
    ScheduledWorkStatus status = ScheduledWorkStatus::loading;
    std::shared_ptr<ScheduledWorkCalendarEntries> calendarEntries;
    ScheduledWorkUiEventPtr uiEvent;
    QList<ScheduledWork> scheduledWork;
    std::map<QString, ScheduledWork> scheduledWorkHead;
    QList<Vacation> vacations;
    std::map<QString, Vacation> vacationHead;
    QList<User> workers;
    QDateTime start;
    QDateTime end;
    QList<TrackedTime> trackedTimes;
    std::optional<std::map<QString, TrackedTimeOverviewEntry>> overview;
    std::map<int, QString> branchNames;
    bool deductLegalBreaks = false;
    bool editMode = false;
    bool dayView = false;
    QDate selectedDay;
    ScheduledWorkDisplay display = ScheduledWorkDisplay::shifts;
    std::optional<QString> message;

    bool operator==(const ScheduledWorkState &) const = default;

    struct Changes {
        std::optional<ScheduledWorkStatus> status{};
        ScheduledWorkUiEventPtr uiEvent{}; // always taken: any other copy drops a pending request
        std::optional<QList<ScheduledWork>> scheduledWork{};
        std::optional<std::map<QString, ScheduledWork>> scheduledWorkHead{};
        std::optional<QList<Vacation>> vacations{};
        std::optional<std::map<QString, Vacation>> vacationHead{};
        std::optional<QList<User>> workers{};
        std::optional<QDateTime> start{};
        std::optional<QDateTime> end{};
        std::optional<QList<TrackedTime>> trackedTimes{};
        std::optional<std::map<QString, TrackedTimeOverviewEntry>> overview{};
        std::optional<std::map<int, QString>> branchNames{};
        std::optional<bool> deductLegalBreaks{};
        std::optional<bool> editMode{};
        std::optional<bool> dayView{};
        std::optional<QDate> selectedDay{};
        std::optional<ScheduledWorkDisplay> display{};
        std::optional<QString> message{};
        bool clearOverview = false;
    };
    ScheduledWorkState copyWith(Changes changes) const;
    ScheduledWorkState consumeUiEvent() const { return copyWith({}); }
};

// Monday 00:00 local of the week holding `time`, and the last millisecond of that week, both built
// from calendar days, so a week with a clock change still runs Monday 00:00 to Sunday 23:59:59.999.
QDateTime weekStartOf(const QDateTime &time);
QDateTime weekEndOf(const QDateTime &time);
// Where a tracked time is drawn: at least 30 minutes, never past 23:59 of its start day.
std::pair<QDateTime, QDateTime> trackedTimeTileRange(const TrackedTime &time, const QDateTime &now);

QString vacationTypeLabel(VacationType type);
quint32 vacationTypeColor(VacationType type);
quint32 trackedTimeStatusColor(TrackedTimeStatus status);
inline constexpr quint32 scheduledWorkGrey = 0xFF9E9E9E;
// First name, a blank and the last name.
QString scheduledWorkWorkerName(const User &user);

} // namespace scheduled_work
