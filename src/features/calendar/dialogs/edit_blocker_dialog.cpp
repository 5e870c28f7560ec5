#include "features/calendar/dialogs/edit_blocker_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/form_dialog_column.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "features/calendar/blocs/calendar_bloc.h"
#include "features/calendar/dialogs/calendar_dialog_parts.h"

namespace calendar {

using namespace CalendarDialogParts;

EditBlockerDialog::EditBlockerDialog(CalendarBloc &bloc, CalendarServices services, ShowEditBlockerDialog request,
                                     QWidget *parent)
    : CalendarEditorDialog(bloc, std::move(services), parent)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("editBlockerDialog"));
    const std::optional<CalendarEvent> &event = m_request.event;
    takeTimes(event, m_request.start, m_request.end);

    QVBoxLayout *layout = buildHead(event ? QStringLiteral("Blocker bearbeiten") : QStringLiteral("Blocker hinzufügen"),
                                    event ? QStringLiteral("Bearbeiten Sie den ausgewählten Blocker.")
                                          : QStringLiteral("Erstellen Sie einen neuen Blocker."));

    // Of a stored blocker only its id and texts are kept; the rest is set anew on saving.
    CalendarEventData shown;
    shown.calendarEventId = event ? event->calendarEventId : QString();
    shown.title = event ? event->title : QStringLiteral("Blocker");
    shown.description = event ? event->description.value_or(QString()) : QString();
    m_draft.load(shown);
    addTitleAndDescription(layout);

    // In the order ask() numbers them; each row's button is "<name>Button", its value "<name>Label".
    const struct {
        IconKind icon;
        QString caption;
        QString name;
        QLabel **value;
    } pickers[] = {{IconKind::calendar, QStringLiteral("Startdatum"), QStringLiteral("startDate"), &m_startDateLabel},
                   {IconKind::calendar, QStringLiteral("Enddatum"), QStringLiteral("endDate"), &m_endDateLabel},
                   {IconKind::update, QStringLiteral("Startzeit"), QStringLiteral("startTime"), &m_startLabel},
                   {IconKind::update, QStringLiteral("Endzeit"), QStringLiteral("endTime"), &m_endLabel}};
    for (int which = 0; which < 4; ++which) {
        const auto &picker = pickers[which];
        connect(addPickerRow(layout, picker.icon, picker.caption, picker.name + QStringLiteral("Button"),
                             picker.name + QStringLiteral("Label"), picker.value),
                &QToolButton::clicked, this, [this, which] { ask(which); });
    }

    addSaveDeleteRow(
        layout, event,
        QStringLiteral("Der Blocker wird erstellt und Kunden\nkönnen in diesem Zeitraum keine Termine buchen."),
        QString());
    showTimes();
    setMinimumWidth(480);
    if (!event)
        focusWhenShown(m_title);
}

void EditBlockerDialog::showTimes()
{
    m_startDateLabel->setText(germanDate(m_startTime));
    m_endDateLabel->setText(germanDate(m_endTime));
    m_startLabel->setText(germanClock(m_startTime.time()));
    m_endLabel->setText(germanClock(m_endTime.time()));
}

void EditBlockerDialog::pickStartDate(const QDate &date)
{
    moveStart(onDay(date, m_startTime.time()));
}

void EditBlockerDialog::pickEndDate(const QDate &date)
{
    moveEnd(onDay(date, m_endTime.time()));
}

void EditBlockerDialog::pickStartTime(const QTime &time)
{
    moveStart(onDay(m_startTime.date(), time));
}

void EditBlockerDialog::pickEndTime(const QTime &time)
{
    moveEnd(onDay(m_endTime.date(), time));
}

QCoro::Task<void> EditBlockerDialog::ask(int which)
{
    QPointer<EditBlockerDialog> self(this);
    DateTimePickers &pickers = *m_services.pickers;
    const QDate today = m_services.now().date();
    const std::optional<CalendarEvent> event = m_request.event;
    if (which <= 1) {
        const QDate initial = event ? (which == 0 ? event->startTime : event->endTime).date() : today;
        const auto picked = co_await pickers.pickDate(this, initial, QDate(2023, 1, 1), QDate(2100, 1, 1));
        if (!self || !picked)
            co_return;
        which == 0 ? self->pickStartDate(*picked) : self->pickEndDate(*picked);
        co_return;
    }
    const QTime shown = (which == 2 ? m_startTime : m_endTime).time();
    const auto picked = co_await pickers.pickTime(this, shown);
    if (!self || !picked)
        co_return;
    which == 2 ? self->pickStartTime(*picked) : self->pickEndTime(*picked);
}

void EditBlockerDialog::save()
{
    std::optional<CalendarEventData> typed = m_draft.read();
    if (!typed)
        return;
    CalendarEventData data = *typed;
    data.email = QString();
    data.category = CalendarEventCategory::blocker;
    data.confirmed = true;
    data.startTime = m_startTime;
    data.endTime = m_endTime;
    data.branchNumber = m_request.event && m_request.event->branchNumber
                            ? m_request.event->branchNumber
                            : std::optional<qint64>(m_bloc.state().branchNumber);
    m_bloc.add(SaveCalendarEvent{CalendarEvent(data)});
    Q_EMIT closeRequested();
}

} // namespace calendar
