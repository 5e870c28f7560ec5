#include "features/calendar/blocs/calendar_bloc.h"

#include <QTextStream>

#include "calendar_repository/calendar_repository.h"
#include "core/bloc/state_with_status.h"
#include "core/utils/date_helper.h"
#include "core/utils/shown_error.h"

namespace calendar {

CalendarState CalendarState::initial(int branchNumber, const QDateTime &now)
{
    CalendarState state;
    state.branchNumber = branchNumber;
    state.start = DateHelper::startOfCurrentWeek(now);
    state.end = DateHelper::endOfCurrentWeek(now);
    return state;
}

QList<CalendarEvent> calendarDayPieces(const CalendarEvent &event)
{
    const QDateTime start = event.startTime.toLocalTime();
    const QDateTime end = event.endTime.toLocalTime();
    if (start.date() == end.date())
        return {event};
    QList<CalendarEvent> pieces;
    QDateTime pieceStart = start;
    QDate day = start.date();
    // A piece ends one second before midnight, never at 24:00, as the backend's day view expects.
    const QTime lastSecond(23, 59, 59);
    while (pieceStart < end) {
        const QDateTime dayEnd(day, lastSecond);
        pieces.append(event.copyWith(std::nullopt, pieceStart, dayEnd < end ? dayEnd : end));
        day = day.addDays(1);
        pieceStart = QDateTime(day, QTime(0, 0));
    }
    return pieces;
}

CalendarBloc::CalendarBloc(int branchNumber, std::shared_ptr<CalendarRepository> repository, std::optional<Job> job,
                           std::optional<Customer> customer, Clock clock, QObject *parent)
    : Bloc<CalendarState>(QStringLiteral("CalendarBloc"),
                          CalendarState::initial(branchNumber, clock ? clock() : QDateTime::currentDateTime()), parent)
    , m_repository(std::move(repository))
    , m_job(std::move(job))
    , m_customer(std::move(customer))
{
}

void CalendarBloc::add(const ConsumeUiEvent &)
{
    emitState(state().consumeUiEvent());
}

void CalendarBloc::add(const SetShiftStartDate &event)
{
    CalendarState next = state().consumeUiEvent();
    next.shiftSelectStartDate = event.date;
    emitState(std::move(next));
}

void CalendarBloc::add(const LoadCalendarEvents &event)
{
    run(onLoad(event), QStringLiteral("LoadCalendarEvents"));
}

void CalendarBloc::add(const EditCalendarEvent &event)
{
    std::optional<CalendarEvent> whole = event.event;
    if (event.event) {
        // A tap on any day piece edits the whole, uncut entry.
        const auto found = state().calendarEventsHead.find(event.event->calendarEventId);
        if (found != state().calendarEventsHead.end())
            whole = found->second;
    }
    const bool blocker = event.isBlocker || (event.event && event.event->category == CalendarEventCategory::blocker);
    CalendarUiEventPtr request;
    if (blocker)
        request = std::make_shared<const CalendarUiEvent>(ShowEditBlockerDialog{whole, event.start, event.end});
    else
        request = std::make_shared<const CalendarUiEvent>(
            ShowEditCalendarEventDialog{whole, event.start, event.end, m_job, m_customer});
    CalendarState next = state();
    next.uiEvent = std::move(request);
    emitState(std::move(next));
}

void CalendarBloc::add(const SaveCalendarEvent &event)
{
    run(onSave(event.event), QStringLiteral("SaveCalendarEvent"));
}

void CalendarBloc::add(const DeleteCalendarEvent &event)
{
    run(onDelete(event.event), QStringLiteral("DeleteCalendarEvent"));
}

QCoro::Task<void> CalendarBloc::onLoad(LoadCalendarEvents event)
{
    const QString query = state().query.value_or(QString());
    const QDateTime start = event.start.value_or(state().start);
    const QDateTime end = event.end.value_or(state().end);
    // No loading status on a reload: the view keeps showing the week while the request runs.
    CalendarState range = state().consumeUiEvent();
    range.start = start;
    range.end = end;
    range.query = query;
    emitState(std::move(range));
    const quint64 ticket = m_latestLoad.start();
    try {
        const auto [count, events] =
            co_await guard(m_repository->queryCalendarEvents(query, state().branchNumber, start, end));
        // A week turned again meanwhile: this older range's answer must not replace the newer one.
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        std::map<QString, CalendarEvent> head;
        QList<CalendarEvent> pieces;
        for (const CalendarEvent &calendarEvent : events) {
            head.insert_or_assign(calendarEvent.calendarEventId, calendarEvent);
            pieces.append(calendarDayPieces(calendarEvent));
        }
        CalendarEventStore &store = *state().eventStore;
        store.clear();
        for (const CalendarEvent &piece : pieces)
            store.add({piece.startTime, piece.title, piece.description.value_or(QString()), piece.startTime,
                       piece.endTime, piece});
        CalendarState loaded = stateWithStatus(state().consumeUiEvent(), CalendarStatus::loaded);
        loaded.calendarEvents = std::move(pieces);
        loaded.calendarEventsHead = std::move(head);
        loaded.totalDocumentCountDateRange = count;
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        const QString text = logError(QStringLiteral("Fehler beim Laden der Kalender Events "), error);
        emitState(stateWithStatus(state().consumeUiEvent(), CalendarStatus::error, text));
    }
}

QCoro::Task<void> CalendarBloc::onSave(CalendarEvent event)
{
    try {
        if (event.calendarEventId.isEmpty())
            co_await guard(m_repository->createCalendarEvent(event));
        else
            co_await guard(m_repository->updateCalendarEvent(event, event));
    } catch (const std::exception &error) {
        QTextStream(stdout) << "CalendarBloc: saving failed: " << error.what() << Qt::endl;
        emitState(stateWithStatus(state().consumeUiEvent(), CalendarStatus::error, shownErrorText(error)));
        co_return;
    }
    add(LoadCalendarEvents{});
}

QCoro::Task<void> CalendarBloc::onDelete(CalendarEvent event)
{
    try {
        co_await guard(m_repository->deleteCalendarEvent(event));
    } catch (const std::exception &error) {
        QTextStream(stdout) << "CalendarBloc: deleting failed: " << error.what() << Qt::endl;
        emitState(stateWithStatus(state().consumeUiEvent(), CalendarStatus::error, shownErrorText(error)));
        co_return;
    }
    add(LoadCalendarEvents{});
}

} // namespace calendar
