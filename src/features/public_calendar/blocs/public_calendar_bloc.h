#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>

#include "core/bloc/bloc_base.h"
#include "core/bloc/paged_list.h"
#include "features/public_calendar/blocs/public_calendar_events.h"
#include "features/public_calendar/blocs/public_calendar_state.h"

class CalendarRepository;

namespace public_calendar {

// The state holder of the public booking page: the free slots of one branch for one ISO week, and the
// booking of one of them. Customers reach it without signing in; every request goes without a token.
class PublicCalendarBloc : public Bloc<PublicCalendarState> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static inline const QString tooManyRequestsText =
        QStringLiteral("Zu viele Anfragen. Bitte versuchen Sie es später erneut.");
    static inline const QString conflictText = QStringLiteral("Dieser Termin ist nicht mehr verfügbar.");
    static inline const QString forbiddenText = QStringLiteral("Sie sind nicht autorisiert diesen Termin zu buchen.");

    // The first week is the one holding today's date of `clock` (the system clock when none).
    PublicCalendarBloc(int branch, std::optional<QString> job, std::shared_ptr<CalendarRepository> repository,
                       std::optional<QString> plz, int shopNumber, Clock clock = {}, QObject *parent = nullptr);

    void add(const ConsumeUiEvent &event);
    void add(const LoadAvailableTimesWeek &event);
    void add(const ChangeSelectedWeekday &event);
    void add(const ChangeSelectedWeek &event);
    void add(const BookTimeslot &event);

    int shopNumber() const { return m_shopNumber; }
    QDateTime now() const { return m_clock(); }
    QDate today() const { return now().toLocalTime().date(); }
    IsoWeek currentWeek() const { return IsoWeek::of(today()); }

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onBook(CalendarEvent event);
    // A step of the booking: the status, whether the booking still waits, and a failure's message.
    void emitBooking(PublicCalendarStatus status, bool booking, std::optional<QString> message = std::nullopt);

    std::shared_ptr<CalendarRepository> m_repository;
    int m_shopNumber;
    Clock m_clock;
    LatestRequest m_latestLoad;
};

} // namespace public_calendar
