/*
 * Builds the dialog in which a customer confirms one slot, and carries the booking from the button
 * to the page's bloc and back. The constructor stacks heading, fact cards, an optional form, the
 * error line and the button; whether the form is built depends on what the cards step reports.
 * Inputs write into m_draft through the table's bindings, appointment() joins those texts with the
 * slot and the branch, and book() sends the result. m_pending ties book() to onState(): it is set
 * before the event goes out and cleared once the bloc no longer reports a booking, so state
 * changes with another cause leave the dialog alone.
 */
#include "features/public_calendar/dialogs/book_timeslot_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/body_dialog.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/flow_layout.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "core/utils/text_helpers.h"
#include "features/public_calendar/blocs/public_calendar_bloc.h"

namespace public_calendar {

QLabel *publicCalendarLabel(const QString &text, int pixelSize, bool bold, bool grey, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default; fixed to plain text, a job number or backend message
    // with angle brackets in it is shown literally instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(TextStyle{pixelSize, bold ? 700 : 400}.font(label->font()));
    // A label that is not grey keeps an empty style sheet and so follows the palette by itself.
    // PublicCalendar::changeEvent uses this difference to find the labels whose colour it has to
    // write again.
    if (grey)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    return label;
}

namespace book_timeslot_dialog {

// A card of the slot's facts: an icon badge, a bold line and a grey one.
QWidget *infoCard(const QString &name, IconKind icon, const QString &line, const QString &lineName,
                  const QString &detail, const QString &detailName, QWidget *parent)
{
    auto *card = new ShadowBox(parent);
    card->setObjectName(name);
    card->setPadding(14, 10);
    auto *row = new QHBoxLayout(card);
    auto *badge = new QLabel(card);
    badge->setPixmap(kitPixmap(icon, themeColors().primary, 28));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel *first = publicCalendarLabel(line, 15, true, false, card);
    first->setObjectName(lineName);
    // Undoes the wrapping the helper switched on: inside the flow a card should be as wide as its
    // text on one line, not broken to a narrower width.
    first->setWordWrap(false);
    texts->addWidget(first);
    QLabel *second = publicCalendarLabel(detail, 13, false, true, card);
    second->setObjectName(detailName);
    second->setWordWrap(false);
    texts->addWidget(second);
    row->addLayout(texts);
    return card;
}

// A booking whose texts are all given, empty until typed.
CalendarEventData blankBooking()
{
    // Each listed member ends up engaged with an empty text, so has_value() is true even when
    // nothing was typed. An optional text that is not in the list keeps the record's default.
    CalendarEventData data;
    for (std::optional<QString> CalendarEventData::*text :
         {&CalendarEventData::description, &CalendarEventData::email, &CalendarEventData::firstName,
          &CalendarEventData::lastName, &CalendarEventData::street, &CalendarEventData::zip, &CalendarEventData::city,
          &CalendarEventData::telephone})
        data.*text = QString();
    return data;
}

} // namespace book_timeslot_dialog

using namespace book_timeslot_dialog;

// m_draft is given m_table, which works because the header declares m_table first and its
// initialiser has therefore already run; swapping the two declarations would pass on an unset
// pointer. The bloc is held by reference and has to outlive the dialog.
BookTimeslotDialog::BookTimeslotDialog(PublicCalendarBloc &bloc, PublicCalendarTimeSlot slot, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_slot(std::move(slot))
    , m_draft(m_table, blankBooking())
{
    setObjectName(QStringLiteral("bookTimeslotDialog"));

    // One column, "Buchen" last: the dialog frame scrolls what lies between it and the heading where the
    // screen is too low.
    QWidget *content = this;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);

    auto *headingRow = new QHBoxLayout();
    QLabel *heading = publicCalendarLabel(QStringLiteral("Termin buchen"), 25, true, false, content);
    heading->setObjectName(QStringLiteral("bookingHeadingLabel"));
    headingRow->addWidget(heading, 1);
    auto *close = iconToolButton(kitIcon(IconKind::cancel, themeColors().onSurface), QStringLiteral("closeButton"),
                                 QString(), 26, content);
    connect(close, &QToolButton::clicked, this, &BookTimeslotDialog::closeRequested);
    headingRow->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(headingRow);
    layout->addWidget(
        publicCalendarLabel(QStringLiteral("Geben Sie hier weitere Informationen zu Ihrem Anliegen an, damit "
                                           "wir Ihnen vor Ort noch schneller helfen können."),
                            14, false, true, content));

    // The call has two effects: it adds the cards to the layout, so the form lands below them, and
    // it answers whether the booking is for a job. For a job m_form and m_contactGrid stay null,
    // which hasForm() and placeContactFields() depend on.
    if (!addInfoCards(layout, content))
        buildBookingForm(layout, content);

    m_error = publicCalendarLabel(QString(), 14, false, false, content);
    m_error->setObjectName(QStringLiteral("bookingErrorLabel"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().error.name()));
    // A hidden widget takes no room in the layout, so the line costs no height until onState() has
    // a message for it.
    m_error->hide();
    layout->addWidget(m_error);

    m_bookButton = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Buchen")}, content);
    m_bookButton->setObjectName(QStringLiteral("bookButton"));
    connect(m_bookButton, &QAbstractButton::clicked, this, &BookTimeslotDialog::book);
    layout->addSpacing(10);
    layout->addWidget(m_bookButton, 0, Qt::AlignLeft);

    // The minimum is capped by the limit so that it cannot exceed the maximum: a limit of 1000
    // gives 720 to 1000, a limit of 400 gives 400 for both.
    const QSize limits = dialogConstraits(parent);
    setMinimumWidth(qMin(limits.width(), 720));
    setMaximumWidth(limits.width());

    // The signal comes for every change of the page's state, week loads included; onState() sorts
    // out the ones that matter. Qt drops the connection when the dialog is destroyed.
    connect(&m_bloc, &BlocBase::stateChanged, this, &BookTimeslotDialog::onState);
}

bool BookTimeslotDialog::addInfoCards(QVBoxLayout *layout, QWidget *content)
{
    const PublicCalendarState &state = m_bloc.state();
    auto *cards = new QWidget(content);
    auto *flow = new FlowLayout(cards, 12, 12);
    // The calendar day is taken after the conversion to local time, on the same footing as the
    // bloc's today(). A start of 22:30 UTC is 00:30 on the following day at UTC+2, and the
    // unconverted date would be one day early.
    const QDateTime start = m_slot.startTime.toLocalTime();
    const QDate day = start.date();
    flow->addWidget(infoCard(QStringLiteral("dateCard"), IconKind::calendar, germanDate(day),
                             QStringLiteral("dateLabel"), daysAheadText(day, m_bloc.today()),
                             QStringLiteral("daysAheadLabel"), cards));
    flow->addWidget(infoCard(
        QStringLiteral("timeCard"), IconKind::update,
        formatTime(m_slot.startTime) + QStringLiteral(" – ") + formatTime(m_slot.endTime), QStringLiteral("timeLabel"),
        QString::number(m_slot.durationMinutes) + QStringLiteral(" Minuten"), QStringLiteral("durationLabel"), cards));
    // Both values must be present; a job without a postcode still gets the contact form. Only
    // presence is tested, so an empty text counts as given.
    const bool forJob = state.job && state.plz;
    if (forJob)
        flow->addWidget(infoCard(QStringLiteral("jobCard"), IconKind::receipt, QStringLiteral("Auftrag ") + *state.job,
                                 QStringLiteral("jobLabel"), QStringLiteral("PLZ: ") + *state.plz,
                                 QStringLiteral("plzLabel"), cards));
    layout->addWidget(cards);

    return forJob;
}

// Adds two batches of rows to the one table that book() validates. The first stays in the form's
// column and holds the required inputs; the second is kept in m_contactFields and moved to a grid
// that can change its column count.
void BookTimeslotDialog::buildBookingForm(QVBoxLayout *layout, QWidget *content)
{
    m_form = new QWidget(content);
    m_form->setObjectName(QStringLiteral("bookingForm"));
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    m_table->add(form, {{.label = QStringLiteral("Titel"),
                         .objectName = QStringLiteral("titleField"),
                         .required = true,
                         .description = QStringLiteral("Geben Sie hier eine kurze Beschreibung Ihres Problems an."),
                         .maxLength = 30,
                         .bind = m_draft.bind(&CalendarEventData::title)},
                        {.label = QStringLiteral("Beschreibung"),
                         .objectName = QStringLiteral("descriptionField"),
                         .keyboardType = CustomKeyboardType::multiline,
                         .required = true,
                         .minHeight = 90,
                         .description = QStringLiteral("Beschreiben Sie Ihr Problem etwas genauer, damit wir Ihnen "
                                                       "vor Ort schneller helfen können."),
                         .maxLength = 500,
                         .bind = m_draft.bindAlways(&CalendarEventData::description)},
                        {.label = QStringLiteral("E-Mail-Adresse"),
                         .objectName = QStringLiteral("emailField"),
                         .keyboardType = CustomKeyboardType::email,
                         .required = true,
                         .description = QStringLiteral("Geben Sie eine E-Mail-Adresse an, damit wir Ihnen die "
                                                       "Terminbestätigung und Benachrichtigungen über eventuelle "
                                                       "Änderungen senden können."),
                         .bind = m_draft.bindAlways(&CalendarEventData::email)}});
    // The contact rows differ only in label, name, keyboard and target member. The lambda sets
    // neither a required flag nor a length limit, unlike the rows above.
    const auto contact = [this](const QString &label, const QString &name, CustomKeyboardType keyboard,
                                std::optional<QString> CalendarEventData::*member) {
        return FieldRow{
            .label = label, .objectName = name, .keyboardType = keyboard, .bind = m_draft.bindAlways(member)};
    };
    m_contactFields = m_table->add(form, {contact(QStringLiteral("Vorname"), QStringLiteral("firstNameField"),
                                                  CustomKeyboardType::text, &CalendarEventData::firstName),
                                          contact(QStringLiteral("Nachname"), QStringLiteral("lastNameField"),
                                                  CustomKeyboardType::text, &CalendarEventData::lastName),
                                          contact(QStringLiteral("Straße"), QStringLiteral("streetField"),
                                                  CustomKeyboardType::text, &CalendarEventData::street),
                                          contact(QStringLiteral("PLZ"), QStringLiteral("zipField"),
                                                  CustomKeyboardType::integer, &CalendarEventData::zip),
                                          contact(QStringLiteral("Ort"), QStringLiteral("cityField"),
                                                  CustomKeyboardType::text, &CalendarEventData::city),
                                          contact(QStringLiteral("Telefonnummer"), QStringLiteral("telephoneField"),
                                                  CustomKeyboardType::phone, &CalendarEventData::telephone)});
    // The grid below places them, in one column or two as the width allows.
    for (CustomTextField *field : std::as_const(m_contactFields))
        form->removeWidget(field);
    m_contactGrid = new QGridLayout();
    m_contactGrid->setHorizontalSpacing(20);
    m_contactGrid->setContentsMargins(0, 0, 0, 0);
    form->addLayout(m_contactGrid);
    // The fields were just taken out of the form's layout, so they need a place before the first
    // resize. m_columns is still 0 here, which lets this call pass the unchanged check.
    placeContactFields(false);
    layout->addWidget(m_form);
}

// Works on dates alone, so a slot tomorrow at 08:00 is one day ahead even when seen at 23:00:
// daysTo() gives 1 and the text is "In 1 Tag". A difference of 2 gives "In 2 Tagen".
QString BookTimeslotDialog::daysAheadText(const QDate &slotDay, const QDate &today)
{
    const qint64 days = today.daysTo(slotDay);
    if (days == 0)
        return QStringLiteral("Heute");
    return QStringLiteral("In ") + QString::number(days) +
           (days == 1 ? QStringLiteral(" Tag") : QStringLiteral(" Tagen"));
}

// Runs on each resize, so it returns at once when the column count stays the same, and also when a
// job booking has no grid.
void BookTimeslotDialog::placeContactFields(bool twoColumns)
{
    if (!m_contactGrid || m_columns == (twoColumns ? 2 : 1))
        return;
    m_columns = twoColumns ? 2 : 1;
    // Read line by line, left to right, in the order Tab walks through them: Vorname, Nachname,
    // Straße, PLZ, Ort, Telefonnummer.
    const QList<CustomTextField *> &fields = m_contactFields;
    // Empties the grid before filling it, so no field still holds a cell of the old arrangement.
    // removeWidget() only detaches: the fields and what was typed in them remain.
    for (CustomTextField *field : fields)
        m_contactGrid->removeWidget(field);
    for (int i = 0; i < fields.size(); ++i) {
        // With two columns index 3 (PLZ) goes to row 1, column 1 and index 4 (Ort) to row 2,
        // column 0; with one column the index is the row.
        if (twoColumns)
            m_contactGrid->addWidget(fields[i], i / 2, i % 2);
        else
            m_contactGrid->addWidget(fields[i], i, 0);
    }
}

// The 48 are the layout's left and right margins of 24 each, so the switch to two columns comes at
// a dialog width of 648; at 647 there is one. Changing those margins means changing this number
// too.
void BookTimeslotDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content is the dialog less its margins.
    placeContactFields(event->size().width() - 48 >= 600);
}

CalendarEvent BookTimeslotDialog::appointment() const
{
    // The draft comes first and the assignments after it, so slot, branch, category and
    // confirmation are set here whatever the draft holds for them.
    CalendarEventData data = m_draft.typed();
    data.category = std::nullopt;
    data.confirmed = false;
    data.startTime = m_slot.startTime;
    data.endTime = m_slot.endTime;
    data.branchNumber = m_bloc.state().branch;
    return CalendarEvent(data);
}

void BookTimeslotDialog::book()
{
    // Drops further clicks while a booking is under way, so one dialog does not send the same
    // appointment twice.
    if (m_pending)
        return;
    if (!m_table->validate())
        return;
    m_error->hide();
    // Must precede add(): the bloc may change its state while add() is still running, and
    // onState() ignores changes as long as m_pending is false.
    m_pending = true;
    m_bookButton->setBusy(true);
    m_bloc.add(BookTimeslot{appointment()});
    // The holder ignores a booking while another one runs; nothing started means nothing to wait for.
    if (!m_bloc.state().booking && m_bloc.state().status != PublicCalendarStatus::saved) {
        // If onState() already handled a failure during add(), this merely repeats its reset.
        m_pending = false;
        m_bookButton->setBusy(false);
    }
}

void BookTimeslotDialog::onState()
{
    const PublicCalendarState &state = m_bloc.state();
    // While the booking waits, its own first state change arrives with booking still true; the
    // outcome is the change that has it false.
    if (!m_pending || state.booking)
        return;
    m_pending = false;
    m_bookButton->setBusy(false);
    if (state.status == PublicCalendarStatus::saved) {
        // Returns straight after the signal, because its receivers may close the dialog; no member
        // is touched afterwards.
        Q_EMIT closeRequested();
        return;
    }
    // A missing message becomes an empty text, and the line then stays hidden. The inputs are not
    // reset, so the customer can press the button again.
    m_error->setText(state.message.value_or(QString()));
    m_error->setVisible(!m_error->text().isEmpty());
}

// The service and the slot are taken by value and live in the coroutine's frame across the wait.
// The bloc is only referred to and must exist until the dialog has closed.
QCoro::Task<void> showBookTimeslotDialog(QWidget *context, PublicCalendarBloc &bloc,
                                         std::shared_ptr<DialogService> dialogs, PublicCalendarTimeSlot slot)
{
    auto *body = new BookTimeslotDialog(bloc, std::move(slot), context);
    co_await showClosableDialog(context, dialogs, body, QStringLiteral("bookTimeslotDialogFrame"));
}

} // namespace public_calendar
