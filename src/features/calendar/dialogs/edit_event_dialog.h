#pragma once

#include <QDateTime>
#include <QWidget>

#include "features/calendar/blocs/calendar_state.h"
#include "features/calendar/dialogs/calendar_editor_dialog.h"
#include "features/calendar/dialogs/calendar_services.h"

class CustomTextField;
class QLabel;
class QVBoxLayout;

namespace calendar {

class CalendarBloc;

// The appointment dialog's body: creates, edits, accepts and deletes one appointment. It sends its
// save or delete to the calendar holder and closes at once; the holder reports failures.
class EditEventDialog : public CalendarEditorDialog {
    Q_OBJECT

public:
    EditEventDialog(CalendarBloc &bloc, CalendarServices services, ShowEditCalendarEventDialog request,
                    QWidget *parent = nullptr);

    QDateTime date() const { return m_date; }

    // The time choices as the buttons make them, after the picker answered.
    void pickDate(const QDate &date);
    void pickStartTime(const QTime &time);
    void pickEndTime(const QTime &time);

    void save() override;
    void accept();

private:
    QCoro::Task<void> askDate();
    QCoro::Task<void> askStartTime();
    QCoro::Task<void> askEndTime();
    QCoro::Task<void> createCustomer();
    void showTimes() override;
    void buildCustomerFields(QVBoxLayout *layout);
    void buildButtons(QVBoxLayout *layout);
    // The customer datum a new or stored appointment starts with.
    QString prefill(QString CustomerData::*field, const std::optional<QString> &fromEvent) const;

    ShowEditCalendarEventDialog m_request;
    // The customer created from the appointment's data.
    std::optional<QString> m_customerNumber;
    QDateTime m_date;
    QLabel *m_dateLabel = nullptr;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
};

} // namespace calendar
