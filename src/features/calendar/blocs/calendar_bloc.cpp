#include "features/calendar/blocs/calendar_bloc.h"

#include <QTextStream>

#include "calendar_repository/calendar_repository.h"
#include "core/bloc/replace_if_given.h"
#include "core/utils/date_helper.h"

namespace calendar {

CalendarState CalendarState::copyWith(Changes changes) const
{
    CalendarState next = *this;
    replaceIfGiven(next.status, std::move(changes.status));
    replaceIfGiven(next.calendarEvents, std::move(changes.calendarEvents));
    replaceIfGiven(next.calendarEventsHead, std::move(changes.calendarEventsHead));
    next.uiEvent = std::move(changes.uiEvent);
    replaceIfGiven(next.start, std::move(changes.start));
    replaceIfGiven(next.end, std::move(changes.end));
    replaceIfGiven(next.totalDocumentCountDateRange, std::move(changes.totalDocumentCountDateRange));
    replaceIfGiven(next.query, std::move(changes.query));
    replaceIfGiven(next.message, std::move(changes.message));
    replaceIfGiven(next.shiftSelectStartDate, std::move(changes.shiftSelectStartDate));
    return next;
}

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
    emitState(state().copyWith({.shiftSelectStartDate = KeepOrSetDate(event.date)}));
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
    emitState(state().copyWith({.uiEvent = request}));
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
    emitState(state().copyWith({.start = start, .end = end, .query = query}));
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
        emitState(state().copyWith({.status = CalendarStatus::loaded,
                                    .calendarEvents = pieces,
                                    .calendarEventsHead = std::move(head),
                                    .totalDocumentCountDateRange = count}));
    } catch (const std::exception &error) {
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        const QString text = logError(QStringLiteral("Fehler beim Laden der Kalender Events "), error);
        emitState(state().copyWith({.status = CalendarStatus::error, .message = text}));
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
        emitState(state().copyWith({.status = CalendarStatus::error, .message = QString::fromUtf8(error.what())}));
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
        emitState(state().copyWith({.status = CalendarStatus::error, .message = QString::fromUtf8(error.what())}));
        co_return;
    }
    add(LoadCalendarEvents{});
}

} // namespace calendar
