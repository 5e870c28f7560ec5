#pragma once

#include <QDateTime>
#include <QWidget>

#include "features/calendar/blocs/calendar_state.h"
#include "features/calendar/dialogs/calendar_editor_dialog.h"
#include "features/calendar/dialogs/calendar_services.h"

class QLabel;

namespace calendar {

class CalendarBloc;

// The blocker dialog's body: a period of the branch, possibly over several days, in which customers
// cannot book. Saves are always confirmed blockers without customer data.
class EditBlockerDialog : public CalendarEditorDialog {
    Q_OBJECT

public:
    EditBlockerDialog(CalendarBloc &bloc, CalendarServices services, ShowEditBlockerDialog request,
                      QWidget *parent = nullptr);

    void pickStartDate(const QDate &date);
    void pickEndDate(const QDate &date);
    void pickStartTime(const QTime &time);
    void pickEndTime(const QTime &time);

    void save() override;

private:
    QCoro::Task<void> ask(int which);
    void showTimes() override;

    ShowEditBlockerDialog m_request;
    QLabel *m_startDateLabel = nullptr;
    QLabel *m_endDateLabel = nullptr;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
};

} // namespace calendar
