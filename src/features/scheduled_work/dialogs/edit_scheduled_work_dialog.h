#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include "features/scheduled_work/blocs/scheduled_work_events.h"
#include "features/scheduled_work/blocs/scheduled_work_state.h"
#include "features/scheduled_work/dialogs/plan_editor_dialog.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"
#include "features/scheduled_work/dialogs/scheduled_work_services.h"

class QCheckBox;
class QLabel;

namespace scheduled_work {

class ScheduledWorkBloc;
class WorkerPickerField;

// The shift editor ("Einsatz planen"): worker, day, start, end and remote. Saving hands the shift to
// the work plan's holder and closes; the holder stores it and reports failures on the plan.
class EditScheduledWorkDialog : public PlanEditorDialog {
    Q_OBJECT

public:
    EditScheduledWorkDialog(ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                            ShowEditScheduledWorkDialog request, QWidget *parent = nullptr);

    QDateTime startTime() const { return m_start; }
    QDateTime endTime() const { return m_end; }

    void pickDate(const QDate &day);
    void pickStartTime(const QTime &time);
    // An end before the start means the next day, so that a night shift can be entered.
    void pickEndTime(const QTime &time);
    void save() override;
    void remove() override;

private:
    QCoro::Task<void> askDate();
    QCoro::Task<void> askStart();
    QCoro::Task<void> askEnd();
    void showValues();

    std::optional<ScheduledWork> m_shift;
    QDateTime m_start;
    QDateTime m_end;
    QCheckBox *m_remote = nullptr;
    ScheduledWorkParts::TimeRangePickers m_pickers;
};

QCoro::Task<void> showEditScheduledWorkDialog(QWidget *context, ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                                              ShowEditScheduledWorkDialog request);

} // namespace scheduled_work
