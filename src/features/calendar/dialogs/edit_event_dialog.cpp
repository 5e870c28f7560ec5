#include "features/calendar/dialogs/edit_event_dialog.h"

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
#include "components/editor_page.h"
#include "components/form_dialog_column.h"
#include "components/form_fields.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "features/calendar/blocs/calendar_bloc.h"
#include "features/calendar/dialogs/calendar_dialog_parts.h"
#include "navigation/entry_points.h"

namespace calendar {

using namespace CalendarDialogParts;

namespace {

// The first non-empty value, in the order given.
QString appointmentFirstOf(std::initializer_list<std::optional<QString>> values)
{
    for (const auto &value : values) {
        if (value && !value->isEmpty())
            return *value;
    }
    return {};
}

std::optional<QString> appointmentOf(const std::optional<Customer> &customer, QString CustomerData::*field)
{
    if (!customer)
        return std::nullopt;
    return (*customer).*field;
}

} // namespace

EditEventDialog::EditEventDialog(CalendarBloc &bloc, CalendarServices services, ShowEditCalendarEventDialog request,
                                 QWidget *parent)
    : CalendarEditorDialog(bloc, std::move(services), parent)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("editEventDialog"));
    const std::optional<CalendarEvent> &event = m_request.event;
    takeTimes(event, m_request.start, m_request.end);
    m_date = m_startTime;

    QString title;
    if (event)
        title = event->title;
    else if (m_request.job)
        title = QStringLiteral("Termin für ") + m_request.job->jobNumber;

    QVBoxLayout *layout = buildHead(
        event ? QStringLiteral("Termin bearbeiten") : QStringLiteral("Termin hinzufügen"),
        event ? QStringLiteral("Bearbeiten Sie den ausgewählten Termin. Ist eine gültige E-Mail-Adresse angegeben, "
                               "wird der Kunde automatisch über die Änderungen informiert.")
              : QStringLiteral("Erstellen Sie einen neuen Termin. Ist eine gültige E-Mail-Adresse angegeben, wird "
                               "der Kunde automatisch über den Termin informiert."));

    if (event && !event->confirmed) {
        auto *acceptButton = new ContainerIconButton(ContainerIconButton::Options{
            .text = QStringLiteral("Termin akzeptieren"), .icon = IconKind::check, .small = true});
        acceptButton->setObjectName(QStringLiteral("acceptButton"));
        connect(acceptButton, &QAbstractButton::clicked, this, &EditEventDialog::accept);
        layout->addWidget(acceptButton, 0, Qt::AlignLeft);
    }

    CalendarEventData shown = event ? static_cast<const CalendarEventData &>(*event) : CalendarEventData{};
    shown.title = title;
    for (const auto &[member, field] : {std::pair{&CalendarEventData::email, &CustomerData::email},
                                        std::pair{&CalendarEventData::firstName, &CustomerData::firstName},
                                        std::pair{&CalendarEventData::lastName, &CustomerData::lastName},
                                        std::pair{&CalendarEventData::street, &CustomerData::street},
                                        std::pair{&CalendarEventData::zip, &CustomerData::plz},
                                        std::pair{&CalendarEventData::city, &CustomerData::city},
                                        std::pair{&CalendarEventData::telephone, &CustomerData::telephone}})
        shown.*member = prefill(field, event ? (*event).*member : std::nullopt);
    m_draft.load(shown);
    addTitleAndDescription(layout);

    QToolButton *dateButton = addPickerRow(layout, IconKind::calendar, QStringLiteral("Datum"),
                                           QStringLiteral("dateButton"), QStringLiteral("dateLabel"), &m_dateLabel);
    connect(dateButton, &QToolButton::clicked, this, [this] { askDate(); });
    QToolButton *startButton =
        addPickerRow(layout, IconKind::update, QStringLiteral("Startzeit"), QStringLiteral("startTimeButton"),
                     QStringLiteral("startTimeLabel"), &m_startLabel);
    connect(startButton, &QToolButton::clicked, this, [this] { askStartTime(); });
    QToolButton *endButton = addPickerRow(layout, IconKind::update, QStringLiteral("Endzeit"),
                                          QStringLiteral("endTimeButton"), QStringLiteral("endTimeLabel"), &m_endLabel);
    connect(endButton, &QToolButton::clicked, this, [this] { askEndTime(); });

    buildCustomerFields(layout);
    buildButtons(layout);
    showTimes();
    setMinimumWidth(560);

    if (!event)
        focusWhenShown(m_title);
}

QString EditEventDialog::prefill(QString CustomerData::*field, const std::optional<QString> &fromEvent) const
{
    const std::optional<CalendarEvent> &event = m_request.event;
    const std::optional<Customer> jobCustomer = m_request.job ? m_request.job->customer : std::nullopt;
    const std::optional<Customer> &customer = m_request.customer;
    // An appointment that exists keeps the customer data it was stored with; only what it lacks
    // comes from the job or customer the calendar was opened for.
    if (event && fromEvent && !fromEvent->isEmpty())
        return *fromEvent;
    return appointmentFirstOf({appointmentOf(jobCustomer, field), appointmentOf(customer, field), fromEvent});
}

void EditEventDialog::buildCustomerFields(QVBoxLayout *layout)
{
    m_table->add(layout, {{.label = QStringLiteral("E-Mail"),
                           .objectName = QStringLiteral("emailField"),
                           .required = true,
                           .bind = m_draft.bindAlways(&CalendarEventData::email)}});
    layout->addWidget(formExplanation(QStringLiteral("Geben Sie eine E-Mail-Adresse ein, die verwendet wird, um den "
                                                     "Kunden über den Termin oder Änderungen an dem Termin zu "
                                                     "benachrichtigen.")));

    layout->addWidget(formHeading(QStringLiteral("Kundendaten:")));
    // In pairs, a line each.
    const auto row = [this](const QString &label, const QString &name,
                            std::optional<QString> CalendarEventData::*member, bool beside) {
        return FieldRow{.label = label, .objectName = name, .bind = m_draft.bindAlways(member), .beside = beside};
    };
    m_table->add(
        layout,
        {row(QStringLiteral("Vorname"), QStringLiteral("firstNameField"), &CalendarEventData::firstName, false),
         row(QStringLiteral("Nachname"), QStringLiteral("lastNameField"), &CalendarEventData::lastName, true),
         row(QStringLiteral("Straße"), QStringLiteral("streetField"), &CalendarEventData::street, false),
         row(QStringLiteral("PLZ"), QStringLiteral("zipField"), &CalendarEventData::zip, true),
         row(QStringLiteral("Ort"), QStringLiteral("cityField"), &CalendarEventData::city, false),
         row(QStringLiteral("Telefon"), QStringLiteral("telephoneField"), &CalendarEventData::telephone, true)});
}

void EditEventDialog::buildButtons(QVBoxLayout *layout)
{
    auto *customerButton =
        iconToolButton(kitIcon(IconKind::people, themeColors().primary), QStringLiteral("createCustomerButton"),
                       QStringLiteral("Kunde aus Termin erstellen"), 26);
    connect(customerButton, &QToolButton::clicked, this, [this] { createCustomer(); });
    addSaveDeleteRow(layout, m_request.event,
                     QStringLiteral("Der Kunde wird per E-Mail über\ndie Änderungen an dem Termin informiert."),
                     QStringLiteral("Der Kunde wird per E-Mail über die\nStornierung des Termins informiert."),
                     customerButton);
}

void EditEventDialog::showTimes()
{
    m_dateLabel->setText(germanDate(m_date));
    m_startLabel->setText(germanClock(m_startTime.time()));
    m_endLabel->setText(germanClock(m_endTime.time()));
}

void EditEventDialog::pickDate(const QDate &date)
{
    m_date = onDay(date, m_date.time());
    m_startTime = onDay(date, m_startTime.time());
    m_endTime = onDay(date, m_endTime.time());
    showTimes();
}

void EditEventDialog::pickStartTime(const QTime &time)
{
    moveStart(onDay(m_date.date(), time));
}

void EditEventDialog::pickEndTime(const QTime &time)
{
    moveEnd(onDay(m_date.date(), time));
}

QCoro::Task<void> EditEventDialog::askDate()
{
    QPointer<EditEventDialog> self(this);
    const QDate initial = m_request.event ? m_request.event->startTime.date() : m_services.now().date();
    const auto picked = co_await m_services.pickers->pickDate(this, initial, QDate(2023, 1, 1), QDate(2100, 1, 1));
    if (self && picked)
        self->pickDate(*picked);
}

QCoro::Task<void> EditEventDialog::askStartTime()
{
    QPointer<EditEventDialog> self(this);
    const auto picked = co_await m_services.pickers->pickTime(this, m_startTime.time());
    if (self && picked)
        self->pickStartTime(*picked);
}

QCoro::Task<void> EditEventDialog::askEndTime()
{
    QPointer<EditEventDialog> self(this);
    const auto picked = co_await m_services.pickers->pickTime(this, m_endTime.time());
    if (self && picked)
        self->pickEndTime(*picked);
}

void EditEventDialog::save()
{
    // Every check runs so that every message shows; the first failing field takes the focus.
    const std::optional<CalendarEventData> typed = m_draft.read();
    if (!typed)
        return;
    const std::optional<CalendarEvent> &event = m_request.event;
    CalendarEventData data = *typed;
    if (!event)
        data.category = m_request.job ? CalendarEventCategory::job : CalendarEventCategory::manual;
    data.confirmed = event ? event->confirmed : true;
    data.startTime = m_startTime;
    data.endTime = m_endTime;
    data.branchNumber =
        event && event->branchNumber ? event->branchNumber : std::optional<qint64>(m_bloc.state().branchNumber);
    // A stored appointment stays with the job it was made for.
    if (event && event->jobNumber && !event->jobNumber->isEmpty())
        data.jobNumber = event->jobNumber;
    else if (m_request.job)
        data.jobNumber = m_request.job->jobNumber;
    data.createdAt = std::nullopt;
    if (m_customerNumber)
        data.customerNumber = m_customerNumber;
    m_bloc.add(SaveCalendarEvent{CalendarEvent(data)});
    Q_EMIT closeRequested();
}

void EditEventDialog::accept()
{
    if (!m_request.event)
        return;
    m_bloc.add(SaveCalendarEvent{m_request.event->copyWith(true)});
    Q_EMIT closeRequested();
}

QCoro::Task<void> EditEventDialog::createCustomer()
{
    const CalendarEventData typed = m_draft.typed();
    CustomerData data;
    data.firstName = typed.firstName.value_or(QString());
    data.lastName = typed.lastName.value_or(QString());
    data.street = typed.street.value_or(QString());
    data.plz = typed.zip.value_or(QString());
    data.city = typed.city.value_or(QString());
    data.email = typed.email.value_or(QString());
    data.telephone = typed.telephone.value_or(QString());
    data.category = QStringLiteral("person");
    const Customer prefill(data);
    if (!m_services.createCustomer)
        co_return;
    QPointer<EditEventDialog> self(this);
    // The editor opens as a page of the window under this modal dialog: the dialog steps aside meanwhile
    // and comes back with its values.
    QPointer<QWidget> frame = window() != this ? window() : nullptr;
    if (frame)
        frame->hide();
    const std::optional<Customer> created = co_await m_services.createCustomer(this, prefill);
    if (frame)
        frame->show();
    if (!self || !created)
        co_return;
    // The appointment belongs to the new customer, with the data as saved in the editor.
    m_customerNumber = created->customerNumber;
    CalendarEventData shown = m_draft.typed();
    for (const auto &[member, field] : {std::pair{&CalendarEventData::firstName, &CustomerData::firstName},
                                        std::pair{&CalendarEventData::lastName, &CustomerData::lastName},
                                        std::pair{&CalendarEventData::street, &CustomerData::street},
                                        std::pair{&CalendarEventData::zip, &CustomerData::plz},
                                        std::pair{&CalendarEventData::city, &CustomerData::city},
                                        std::pair{&CalendarEventData::email, &CustomerData::email},
                                        std::pair{&CalendarEventData::telephone, &CustomerData::telephone}}) {
        if (!((*created).*field).isEmpty())
            shown.*member = (*created).*field;
    }
    m_draft.load(shown);
}

} // namespace calendar
