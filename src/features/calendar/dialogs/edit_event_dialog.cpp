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

    addTitleAndDescription(layout, title, event ? event->description.value_or(QString()) : QString());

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
    const std::optional<CalendarEvent> &event = m_request.event;
    m_email = textField(QStringLiteral("E-Mail"), QStringLiteral("emailField"),
                        prefill(&CustomerData::email, event ? event->email : std::nullopt), true);
    layout->addWidget(m_email);
    layout->addWidget(formExplanation(QStringLiteral("Geben Sie eine E-Mail-Adresse ein, die verwendet wird, um den "
                                                     "Kunden über den Termin oder Änderungen an dem Termin zu "
                                                     "benachrichtigen.")));

    layout->addWidget(formHeading(QStringLiteral("Kundendaten:")));
    auto addPair = [&](CustomTextField *left, CustomTextField *right) {
        auto *row = new QHBoxLayout();
        row->addWidget(left);
        row->addWidget(right);
        layout->addLayout(row);
    };
    m_firstName = textField(QStringLiteral("Vorname"), QStringLiteral("firstNameField"),
                            prefill(&CustomerData::firstName, event ? event->firstName : std::nullopt));
    m_lastName = textField(QStringLiteral("Nachname"), QStringLiteral("lastNameField"),
                           prefill(&CustomerData::lastName, event ? event->lastName : std::nullopt));
    addPair(m_firstName, m_lastName);
    m_street = textField(QStringLiteral("Straße"), QStringLiteral("streetField"),
                         prefill(&CustomerData::street, event ? event->street : std::nullopt));
    m_zip = textField(QStringLiteral("PLZ"), QStringLiteral("zipField"),
                      prefill(&CustomerData::plz, event ? event->zip : std::nullopt));
    addPair(m_street, m_zip);
    m_city = textField(QStringLiteral("Ort"), QStringLiteral("cityField"),
                       prefill(&CustomerData::city, event ? event->city : std::nullopt));
    m_telephone = textField(QStringLiteral("Telefon"), QStringLiteral("telephoneField"),
                            prefill(&CustomerData::telephone, event ? event->telephone : std::nullopt));
    addPair(m_city, m_telephone);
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
    // Both checks run so that both messages show; the first failing field takes the focus.
    const bool titleFails = m_title->validate().has_value();
    const bool emailFails = m_email->validate().has_value();
    if (titleFails || emailFails) {
        (titleFails ? m_title : m_email)->focusInput();
        return;
    }
    const std::optional<CalendarEvent> &event = m_request.event;
    CalendarEventData data = event ? static_cast<const CalendarEventData &>(*event) : CalendarEventData{};
    data.calendarEventId = event ? event->calendarEventId : QString();
    data.title = m_title->text();
    data.description = m_description->text();
    data.email = m_email->text();
    data.firstName = m_firstName->text();
    data.lastName = m_lastName->text();
    data.street = m_street->text();
    data.zip = m_zip->text();
    data.city = m_city->text();
    data.telephone = m_telephone->text();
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
    CustomerData data;
    data.firstName = m_firstName->text();
    data.lastName = m_lastName->text();
    data.street = m_street->text();
    data.plz = m_zip->text();
    data.city = m_city->text();
    data.email = m_email->text();
    data.telephone = m_telephone->text();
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
    const auto take = [](CustomTextField *field, const QString &value) {
        if (!value.isEmpty())
            field->setText(value);
    };
    take(m_firstName, created->firstName);
    take(m_lastName, created->lastName);
    take(m_street, created->street);
    take(m_zip, created->plz);
    take(m_city, created->city);
    take(m_email, created->email);
    take(m_telephone, created->telephone);
}

} // namespace calendar
