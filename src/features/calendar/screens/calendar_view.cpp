/*
 * Frames the week view with a heading and buttons and opens the editors the holder asks for. The
 * buttons only send events; a dialog appears when a later state carries a request, which
 * calendarListener consumes and calendarReact carries out. The same state change also runs render,
 * which swaps the busy indicator for the week view once and from then on passes each state to it.
 */
#include "features/calendar/screens/calendar_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/centred_busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/calendar/blocs/calendar_bloc.h"
#include "features/calendar/dialogs/edit_blocker_dialog.h"
#include "features/calendar/dialogs/edit_event_dialog.h"
#include "features/calendar/screens/calendar_event_widget.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_menu_action.h"

using namespace home;
using namespace store;

namespace calendar {

namespace {

QCoro::Task<void> calendarReact(QPointer<QWidget> context, QPointer<CalendarBloc> bloc, CalendarServices services,
                                CalendarState state, std::function<void()> closeOnAppointment)
{
    // The parameters are taken by value because this coroutine outlives the signal that started
    // it. A state with both a request and an error shows the editor first and the error after it.
    if (const CalendarUiEventPtr request = state.uiEvent) {
        if (const auto *appointment = std::get_if<ShowEditCalendarEventDialog>(request.get())) {
            const bool forJob = appointment->job.has_value();
            auto *editor = new EditEventDialog(*bloc, services, *appointment);
            co_await CalendarEditorDialog::showOver(context, editor, QStringLiteral("appointmentDialog"));
            // The view may have been destroyed while the editor was open, so the context is tested
            // again. Only an appointment made for a job closes what lies around it; a blocker does
            // not.
            if (forJob && context && closeOnAppointment)
                closeOnAppointment();
        } else if (const auto *blocker = std::get_if<ShowEditBlockerDialog>(request.get())) {
            auto *editor = new EditBlockerDialog(*bloc, services, *blocker);
            co_await CalendarEditorDialog::showOver(context, editor, QStringLiteral("blockerDialog"));
        }
    }
    if (state.status == CalendarStatus::error && context) {
        // A missing and an empty message both get the general text, so the bar is not shown blank.
        const QString message = state.message && !state.message->isEmpty()
                                    ? *state.message
                                    : QStringLiteral("Es ist ein unbekannter Fehler aufgetreten");
        generateCustomFlushBar(context, message, QStringLiteral("Fehler"), true)->show();
    }
}

} // namespace

void calendarListener(QWidget *context, CalendarBloc &bloc, CalendarServices services,
                      std::function<void()> closeOnAppointment)
{
    // With the context as receiver, Qt ends the connection when that widget is destroyed.
    QObject::connect(&bloc, &BlocBase::stateChanged, context, [context, &bloc, services, closeOnAppointment] {
        // A copy and not a reference: consuming the request changes the holder's state, while the
        // request is still needed below.
        const CalendarState state = bloc.state();
        // Consume first, so that the request opens once; the state it produces runs here again.
        if (state.uiEvent)
            bloc.add(ConsumeUiEvent{});
        // Ends the second run, the one caused by consuming, as its state has no request left; an
        // error still goes on.
        if (!state.uiEvent && state.status != CalendarStatus::error)
            return;
        calendarReact(context, &bloc, services, state, closeOnAppointment);
    });
}

CalendarView::CalendarView(CalendarBloc &bloc, CalendarServices services, StoreBloc *store, HomeBloc *home,
                           std::function<void()> closeOnAppointment, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_home(home)
{
    setObjectName(QStringLiteral("calendarView"));
    // Read once while building, so a later change of mode does not rearrange this header.
    const bool narrow = store::inMobileMode(store);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto *header = new QHBoxLayout();
    if (narrow)
        header->addWidget(pageMenuButton(openHomeMenu(m_home)));
    header->addWidget(
        formHeading(QStringLiteral("Kalender"), {.scale = 1.8, .objectName = QStringLiteral("titleLabel")}));
    header->addStretch();

    QToolButton *reload = reloadToolButton(themeColors().onSurface);
    // Sent without a range, unlike the load in CalendarEventWidget::changeWeek, which names its
    // week.
    connect(reload, &QToolButton::clicked, this, [this] { m_bloc.add(LoadCalendarEvents{}); });
    header->addWidget(reload);

    ContainerIconButton *blocker =
        smallIconButton(IconKind::cancel, QStringLiteral("Blocker erstellen"), QStringLiteral("blockerButton"));
    connect(blocker, &QAbstractButton::clicked, this, [this] {
        // Entry, start and end are all left open; the last value alone tells a blocker from an
        // appointment.
        m_bloc.add(EditCalendarEvent{std::nullopt, std::nullopt, std::nullopt, true});
    });
    header->addWidget(blocker);

    ContainerIconButton::Options appointmentOptions{.icon = IconKind::add, .small = true};
    if (!narrow)
        appointmentOptions.text = QStringLiteral("Termin erstellen");
    auto *appointment = new ContainerIconButton(appointmentOptions);
    appointment->setObjectName(QStringLiteral("addAppointmentButton"));
    connect(appointment, &QAbstractButton::clicked, this, [this] {
        m_bloc.add(EditCalendarEvent{std::nullopt, std::nullopt, std::nullopt, false});
    });
    header->addWidget(appointment);
    layout->addLayout(header);

    // In place before its first page: a stack without a widget leaves the page it shows without a parent,
    // and shown like that, it opens as a window of its own.
    m_body = new QStackedLayout();
    layout->addLayout(m_body, 1);
    m_body->addWidget(centredBusyIndicator(QStringLiteral("calendarBusyIndicator")));

    // The callback is moved on to the listener, as the view itself does not need it again.
    calendarListener(this, m_bloc, m_services, std::move(closeOnAppointment));
    connect(&m_bloc, &BlocBase::stateChanged, this, &CalendarView::render);
    // The holder may already have a state, which would not be signalled again, so it is shown at
    // once.
    render();
}

void CalendarView::render()
{
    const CalendarState &state = m_bloc.state();
    // The week view is made once, after the first load ended, and then keeps its own view state.
    if (!m_week && state.status != CalendarStatus::loading) {
        // Any status but loading leads here, an error too, so a failed first load does not leave
        // the busy indicator standing. Later loads keep the week view in place.
        m_week = new CalendarEventWidget(m_bloc, *m_services.pickers, m_home);
        m_body->addWidget(m_week);
        m_body->setCurrentWidget(m_week);
    }
    if (m_week)
        m_week->setState(state);
}

} // namespace calendar
