#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "components/field_table.h"
#include "job_repository/models/calendar_event.h"
#include "shop_repository/models/public_calendar_time_slot.h"

class ContainerIconButton;
class CustomTextField;
class DialogService;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace public_calendar {

class PublicCalendarBloc;

// The public calendar's wrapping plain-text label: `pixelSize` high, bold or regular, muted when `grey`.
QLabel *publicCalendarLabel(const QString &text, int pixelSize, bool bold, bool grey, QWidget *parent);

// The booking form for one slot. Without both a job number and a postcode it asks for the problem
// and the contact data; "Buchen" checks the required inputs, sends the booking and keeps the dialog,
// with everything typed, open until the backend confirmed it. A failure is shown here and on the page.
class BookTimeslotDialog : public QWidget {
    Q_OBJECT

public:
    BookTimeslotDialog(PublicCalendarBloc &bloc, PublicCalendarTimeSlot slot, QWidget *parent = nullptr);

    // "Heute" for a slot on today's date, else "In 3 Tagen": calendar days, not 24-hour periods.
    static QString daysAheadText(const QDate &slotDay, const QDate &today);

    bool hasForm() const { return m_form != nullptr; }
    // The appointment "Buchen" sends, from the slot, the page's branch and the inputs.
    CalendarEvent appointment() const;

    void book();

Q_SIGNALS:
    // Closes the dialog: the close icon, or the booking confirmed.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The date, time and, for a job, the job cards; true when the booking is for a job (which needs no
    // contact form).
    bool addInfoCards(QVBoxLayout *layout, QWidget *content);
    void buildBookingForm(QVBoxLayout *layout, QWidget *content);
    void onState();
    void placeContactFields(bool twoColumns);

    PublicCalendarBloc &m_bloc;
    PublicCalendarTimeSlot m_slot;
    QWidget *m_form = nullptr;
    QGridLayout *m_contactGrid = nullptr;
    int m_columns = 0;
    // Vorname to Telefonnummer, in the order Tab walks through them.
    QList<CustomTextField *> m_contactFields;
    FieldTable *m_table = new FieldTable(this);
    // The booking's texts; without a form (a booking for a job) they go out empty.
    RecordDraft<CalendarEventData> m_draft;
    QLabel *m_error = nullptr;
    ContainerIconButton *m_bookButton = nullptr;
    bool m_pending = false;
};

// Shows the booking dialog for `slot` modally over `context`; completes when it closes.
QCoro::Task<void> showBookTimeslotDialog(QWidget *context, PublicCalendarBloc &bloc,
                                         std::shared_ptr<DialogService> dialogs, PublicCalendarTimeSlot slot);

} // namespace public_calendar
