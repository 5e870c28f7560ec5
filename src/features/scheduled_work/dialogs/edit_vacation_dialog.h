#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include "features/scheduled_work/blocs/scheduled_work_events.h"
#include "features/scheduled_work/blocs/scheduled_work_state.h"
#include "features/scheduled_work/dialogs/plan_editor_dialog.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"
#include "features/scheduled_work/dialogs/scheduled_work_services.h"

class CustomTextField;
class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace scheduled_work {

class ScheduledWorkBloc;
class WorkerPickerField;

// The absence editor ("Urlaub planen"): worker, type, all day or with times, the days and a note.
// It closes once the work plan's holder reports the absence stored; a failure keeps it open.
class EditVacationDialog : public PlanEditorDialog {
    Q_OBJECT

public:
    EditVacationDialog(ScheduledWorkBloc &bloc, ScheduledWorkServices services, std::optional<Vacation> vacation,
                       QWidget *parent = nullptr);

    std::optional<VacationType> type() const { return m_type; }
    void chooseType(std::optional<VacationType> type);
    void setAllDay(bool allDay);
    void pickStartDay(const QDate &day);
    void pickEndDay(const QDate &day);
    void pickStartTime(const QTime &time);
    void pickEndTime(const QTime &time);
    // The absence as it would be stored; none without worker or type.
    std::optional<Vacation> absence() const;
    void save() override;
    void remove() override;

private:
    QCoro::Task<void> askDay(bool start);
    QCoro::Task<void> askTime(bool start);
    void buildTypeField(QVBoxLayout *layout);
    void buildDayAndTimeRows(QVBoxLayout *layout);
    void showValues();

    std::optional<Vacation> m_vacation;
    QDate m_startDay;
    QDate m_endDay;
    QDateTime m_startTime;
    QDateTime m_endTime;
    std::optional<VacationType> m_type;
    CustomTextField *m_typeField = nullptr;
    CustomTextField *m_note = nullptr;
    QCheckBox *m_allDay = nullptr;
    QLabel *m_startDayLabel = nullptr;
    QLabel *m_endDayLabel = nullptr;
    ScheduledWorkParts::TimeRangePickers m_times;
};

QCoro::Task<void> showEditVacationDialog(QWidget *context, ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                                         std::optional<Vacation> vacation);

} // namespace scheduled_work
