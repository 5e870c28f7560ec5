#include "features/public_calendar/blocs/public_calendar_bloc.h"

#include <algorithm>

#include "api_repository/api_error.h"
#include "calendar_repository/calendar_repository.h"
#include "core/bloc/state_with_status.h"

namespace public_calendar {

QList<PublicCalendarTimeSlot> PublicCalendarState::slotsOf(int weekday) const
{
    for (const PublicCalendarDay &day : timeslots) {
        if (day.weekday == weekday)
            return day.slots;
    }
    return {};
}

QList<PublicCalendarDay> groupPublicCalendarSlots(QList<PublicCalendarTimeSlot> slots)
{
    std::stable_sort(slots.begin(), slots.end(), [](const PublicCalendarTimeSlot &a, const PublicCalendarTimeSlot &b) {
        return a.startTime < b.startTime;
    });
    QList<PublicCalendarDay> days;
    for (const PublicCalendarTimeSlot &slot : slots) {
        auto found = std::find_if(days.begin(), days.end(),
                                  [&](const PublicCalendarDay &day) { return day.weekday == slot.weekday; });
        if (found == days.end())
            days.append(PublicCalendarDay{slot.weekday, {slot}});
        else
            found->slots.append(slot);
    }
    return days;
}

PublicCalendarBloc::PublicCalendarBloc(int branch, std::optional<QString> job,
                                       std::shared_ptr<CalendarRepository> repository, std::optional<QString> plz,
                                       int shopNumber, Clock clock, QObject *parent)
    : Bloc<PublicCalendarState>(QStringLiteral("PublicCalendarBloc"), PublicCalendarState{}, parent)
    , m_repository(std::move(repository))
    , m_shopNumber(shopNumber)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    PublicCalendarState initial;
    initial.branch = branch;
    initial.job = std::move(job);
    initial.plz = std::move(plz);
    initial.selectedWeek = currentWeek();
    emitState(std::move(initial));
}

void PublicCalendarBloc::add(const ConsumeUiEvent &)
{
    emitState(state());
}

void PublicCalendarBloc::add(const LoadAvailableTimesWeek &)
{
    run(onLoad(), QStringLiteral("LoadAvailableTimesWeek"));
}

void PublicCalendarBloc::add(const ChangeSelectedWeekday &event)
{
    PublicCalendarState next = state();
    next.selectedWeekday = event.weekday;
    emitState(std::move(next));
}

void PublicCalendarBloc::add(const ChangeSelectedWeek &event)
{
    PublicCalendarState next = state();
    next.selectedWeek = next.selectedWeek.stepped(event.step);
    emitState(std::move(next));
    add(LoadAvailableTimesWeek{});
}

void PublicCalendarBloc::add(const BookTimeslot &event)
{
    run(onBook(event.event), QStringLiteral("BookTimeslot"));
}

QCoro::Task<void> PublicCalendarBloc::onLoad()
{
    // A booked page shows only its confirmation; nothing may turn it back into the calendar.
    if (state().status == PublicCalendarStatus::saved)
        co_return;
    emitState(stateWithStatus(state(), PublicCalendarStatus::loading));
    const quint64 ticket = m_latestLoad.start();
    const IsoWeek week = state().selectedWeek;
    const int branch = state().branch;
    try {
        const QList<PublicCalendarTimeSlot> slots =
            co_await guard(m_repository->getAvailableTimeslots(week.week, m_shopNumber, branch));
        // Quick steps through the weeks: only the answer for the week asked last may be shown.
        if (!m_latestLoad.isLatest(ticket) || state().status == PublicCalendarStatus::saved)
            co_return;
        QList<PublicCalendarDay> days = groupPublicCalendarSlots(slots);
        const int weekday = days.isEmpty() ? 0 : days.first().weekday;
        PublicCalendarState loaded = stateWithStatus(state(), PublicCalendarStatus::loaded);
        loaded.selectedWeekday = weekday;
        loaded.timeslots = std::move(days);
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        if (!m_latestLoad.isLatest(ticket) || state().status == PublicCalendarStatus::saved)
            co_return;
        QString text = logError(QStringLiteral("Fehler beim Laden der Termine "), error);
        if (dynamic_cast<const TooManyRequestsError *>(&error))
            text = tooManyRequestsText;
        // The previous week's slots stay on screen.
        emitState(stateWithStatus(state(), PublicCalendarStatus::error, text));
    }
}

void PublicCalendarBloc::emitBooking(PublicCalendarStatus status, bool booking, std::optional<QString> message)
{
    PublicCalendarState next = stateWithStatus(state(), status, std::move(message));
    next.booking = booking;
    emitState(std::move(next));
}

QCoro::Task<void> PublicCalendarBloc::onBook(CalendarEvent event)
{
    // One booking at a time: a second press while the first waits would book twice.
    if (state().booking || state().status == PublicCalendarStatus::saved)
        co_return;
    emitBooking(PublicCalendarStatus::loading, true);
    const std::optional<QString> job = state().job;
    const std::optional<QString> plz = state().plz;
    try {
        co_await guard(m_repository->createPublicCalendarEvent(m_shopNumber, event, job, plz));
        emitBooking(PublicCalendarStatus::saved, false);
    } catch (const std::exception &error) {
        QString text = logError(QStringLiteral("Fehler beim Buchen des Termins "), error);
        if (dynamic_cast<const ConflictError *>(&error))
            text = conflictText;
        else if (dynamic_cast<const ForbiddenError *>(&error))
            text = forbiddenText;
        emitBooking(PublicCalendarStatus::error, false, text);
    }
}

} // namespace public_calendar
