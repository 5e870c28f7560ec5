#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>

#include "core/bloc/bloc_base.h"
#include "core/bloc/paged_list.h"
#include "features/calendar/blocs/calendar_events.h"
#include "features/calendar/blocs/calendar_state.h"

class CalendarRepository;

namespace calendar {

// The state holder of a branch's week calendar: loads the entries of one range, cuts them into day
// pieces for the week view, keeps the whole entries for editing, and turns the view's gestures into
// one-shot requests for the appointment and blocker dialogs, which send their saves back here.
class CalendarBloc : public Bloc<CalendarState> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The job and customer are never read here; they ride along into every appointment request.
    CalendarBloc(int branchNumber, std::shared_ptr<CalendarRepository> repository, std::optional<Job> job = {},
                 std::optional<Customer> customer = {}, Clock clock = {}, QObject *parent = nullptr);

    void add(const ConsumeUiEvent &event);
    void add(const SetShiftStartDate &event);
    void add(const LoadCalendarEvents &event);
    void add(const EditCalendarEvent &event);
    void add(const SaveCalendarEvent &event);
    void add(const DeleteCalendarEvent &event);

    const std::optional<Job> &job() const { return m_job; }
    const std::optional<Customer> &customer() const { return m_customer; }

private:
    QCoro::Task<void> onLoad(LoadCalendarEvents event);
    QCoro::Task<void> onSave(CalendarEvent event);
    QCoro::Task<void> onDelete(CalendarEvent event);

    std::shared_ptr<CalendarRepository> m_repository;
    std::optional<Job> m_job;
    std::optional<Customer> m_customer;
    LatestRequest m_latestLoad;
};

} // namespace calendar
