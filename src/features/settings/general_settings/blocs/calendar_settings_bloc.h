#pragma once

#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "branch_repository/models/branch.h"
#include "core/bloc/bloc_base.h"
#include "core/bloc/state_with_status.h"
#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

class BranchRepository;
class ShopRepository;

namespace settings {

enum class CalendarSettingsStatus { initial, loading, loaded, saved, error };

// One bookable period as the page edits it: the stored period (none for a new row) and the texts of
// its five fields.
struct PublicCalendarTimeSlotWrapper {
    std::optional<PublicCalendarTimeSlot> stored{};
    QString branch{};
    QString weekday{};
    QString startTime{}; // "HH:MM"
    QString endTime{};
    QString durationMinutes{};

    bool operator==(const PublicCalendarTimeSlotWrapper &) const = default;
};

// The page's fields; its shop is the opening one, after a save the backend's.
struct CalendarSettingsFields {
    QList<Branch> branches{};
    QList<PublicCalendarTimeSlotWrapper> availableTimeslots{};
    bool enablePublicCalendar = false;
    // Whether branches and periods were loaded: only then may a save replace the stored periods.
    bool loaded = false;

    bool operator==(const CalendarSettingsFields &) const = default;
};
using CalendarSettingsState = ShopSnapshotState<CalendarSettingsStatus, CalendarSettingsFields>;

namespace CalendarSettingsEvent {
struct InitializeCalendarSettings {};
struct ChangeExternalCalendar {
    bool enabled = false;
};
struct SaveChanges {};
struct AddTimeslot {};
struct RemoveTimeslot {
    int index = 0;
};
// The texts of one row as its fields show them.
struct ChangeTimeslot {
    int index = 0;
    PublicCalendarTimeSlotWrapper row;
};
} // namespace CalendarSettingsEvent

// "Montag" to "Sonntag".
const QStringList &calendarWeekdayNames();
// Minutes after midnight of a typed "HH:MM" from 00:00 to 23:59; none otherwise.
std::optional<int> parseCalendarTime(const QString &text);
// The row for a stored period and its branch.
PublicCalendarTimeSlotWrapper calendarRowFor(const PublicCalendarTimeSlot &slot, const Branch &branch);
// The period a row stands for; throws std::runtime_error when its branch, weekday, times or length
// cannot be read.
PublicCalendarTimeSlot calendarSlotFor(const PublicCalendarTimeSlotWrapper &row, const QList<Branch> &branches);
// The public booking link of a branch.
QString calendarPublicLink(int shopNumber, int branchNumber);

class CalendarSettingsBloc : public Bloc<CalendarSettingsState> {
    Q_OBJECT

public:
    CalendarSettingsBloc(std::shared_ptr<BranchRepository> branches, std::shared_ptr<ShopRepository> shops, Shop shop,
                         QObject *parent = nullptr);

    void add(const CalendarSettingsEvent::InitializeCalendarSettings &event);
    void add(const CalendarSettingsEvent::ChangeExternalCalendar &event);
    // Ignored while a load or save runs, and before a successful load.
    void add(const CalendarSettingsEvent::SaveChanges &event);
    void add(const CalendarSettingsEvent::AddTimeslot &event);
    void add(const CalendarSettingsEvent::RemoveTimeslot &event);
    void add(const CalendarSettingsEvent::ChangeTimeslot &event);

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onSave();
    void fail(const std::exception &error);
    // One of the page's fields as the user changed it.
    template <typename Value> void change(Value CalendarSettingsFields::*field, Value value)
    {
        CalendarSettingsState next = stateWithStatus(state(), CalendarSettingsStatus::loaded);
        next.*field = std::move(value);
        emitState(std::move(next));
    }

    std::shared_ptr<BranchRepository> m_branches;
    std::shared_ptr<ShopRepository> m_shops;
    bool m_busy = false;
};

} // namespace settings
