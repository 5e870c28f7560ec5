#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "features/calendar/dialogs/calendar_services.h"
#include "navigation/session_holders.h"

class QStackedLayout;

namespace calendar {

class CalendarBloc;
class CalendarEventWidget;
struct CalendarState;

// Carries out the holder's one-shot requests (the appointment and blocker dialogs) and shows its
// errors, for every new state of `bloc`, while `context` exists. `closeOnAppointment` is the job
// calendar's rule: when an appointment dialog for a job has been left, `closeOnAppointment` runs.
void calendarListener(QWidget *context, CalendarBloc &bloc, CalendarServices services,
                      std::function<void()> closeOnAppointment = {});

// The home screen's calendar page ("Kalender"): the header with reload, blocker and appointment buttons
// above the week view, or a progress indicator until the first load has ended.
class CalendarView : public QWidget {
    Q_OBJECT

public:
    // `store` and `home` may be none (the job calendar dialog has neither a menu nor a handed-over date).
    CalendarView(CalendarBloc &bloc, CalendarServices services, store::StoreBloc *store, home::HomeBloc *home,
                 std::function<void()> closeOnAppointment = {}, QWidget *parent = nullptr);

    CalendarEventWidget *weekView() const { return m_week; }

private:
    void render();

    CalendarBloc &m_bloc;
    CalendarServices m_services;
    QPointer<home::HomeBloc> m_home;
    QStackedLayout *m_body = nullptr;
    CalendarEventWidget *m_week = nullptr;
};

} // namespace calendar
